// The desktop keys, through the binary: M and S flip the stored sound switches, a note over the
// scene says what changed and goes again, and the switches survive a restart.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "support/Zellivan.h"

namespace apptest {
namespace {

using nlohmann::json;

class DesktopKeys : public ::testing::Test {
  protected:
    void SetUp() override { dir_ = makeTempDir("keys"); }
    void TearDown() override {
        if (!HasFailure())
            std::filesystem::remove_all(dir_);
    }

    // Runs a script headless in the test's data folder; the last dump is the result.
    json runScript(const std::string& text) {
        writeFile(dir_ + "/script.txt", text);
        ProcessResult r = runZellivan(
            {"--headless", "--data-dir", dir_ + "/data", "--script", dir_ + "/script.txt"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return json::parse(readFile(dir_ + "/data/last.json"), nullptr, false);
    }

    // The stored value of a switch: "true", "false" or "" when absent.
    std::string stored(const std::string& key) {
        std::string plist = readFile(dir_ + "/data/settings.plist");
        std::smatch m;
        if (!std::regex_search(plist, m, std::regex("<key>" + key + "</key>\\s*<(true|false)/>")))
            return "";
        return m[1];
    }

    // The note's text, "" when there is none; it must sit above everything else in the scene.
    static std::string note(const json& scene) {
        const json* found = findNode(scene, "name", "keyNote");
        if (!found)
            return "";
        for (const json& sibling : scene["children"]) {
            if (sibling["name"] != "keyNote") {
                EXPECT_LT(sibling["zOrder"].get<int>(), (*found)["zOrder"].get<int>());
            }
        }
        EXPECT_TRUE((*found)["visible"]);
        return (*found)["text"];
    }

    std::string dir_;
};

TEST_F(DesktopKeys, SwitchTheSoundsShowWhatChangedAndPersist) {
    // The first frame brings the scene on; keys go to the frame after their line.
    json scene = runScript(
        "frames 2\nkey M\nframes 1\ndump music.json\n"
        "key S\nwait 1.0\ndump effects.json\n"
        "wait 0.6\ndump last.json\n");
    ASSERT_TRUE(scene.is_object());
    EXPECT_EQ(note(json::parse(readFile(dir_ + "/data/music.json"))), "Music off");
    EXPECT_EQ(note(json::parse(readFile(dir_ + "/data/effects.json"))), "Sound effects off");
    EXPECT_EQ(note(scene), "") << "the note goes after about 1.5 s";
    EXPECT_EQ(stored("saveMusicKey"), "true");
    EXPECT_EQ(stored("saveSFXKey"), "true");

    // A new run reads the switches back: the same keys now switch the sounds on again.
    scene = runScript("frames 2\nkey m\nframes 1\ndump last.json\n");
    EXPECT_EQ(note(scene), "Music on");
    EXPECT_EQ(stored("saveMusicKey"), "false");
    EXPECT_EQ(stored("saveSFXKey"), "true");
    scene = runScript("frames 2\nkey s\nframes 1\ndump last.json\n");
    EXPECT_EQ(note(scene), "Sound effects on");
    EXPECT_EQ(stored("saveSFXKey"), "false");
}

TEST_F(DesktopKeys, ANewNoteReplacesTheOldOne) {
    json scene = runScript("frames 2\nkey M\nframes 30\nkey M\nframes 1\ndump last.json\n");
    int notes = 0;
    for (const json& child : scene["children"])
        notes += child["name"] == "keyNote";
    EXPECT_EQ(notes, 1);
    EXPECT_EQ(note(scene), "Music on");
    EXPECT_EQ(stored("saveMusicKey"), "false");
}

}  // namespace
}  // namespace apptest
