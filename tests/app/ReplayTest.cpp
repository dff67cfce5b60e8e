// Replays as a bug report needs them: from the state the recording started in, in a folder of
// their own, stopping with the frame and the node where the game went another way, and
// refusing damaged files. The binary is run headless on the real game.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "Options.h"
#include "support/Zellivan.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A player who has seen the How to Play pages and whose best score is 4.
const char* const kPlayedSettings =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n<dict>\n"
    "\t<key>HighScore_RozeriRura</key>\n\t<integer>4</integer>\n"
    "\t<key>firstBootKey</key>\n\t<true/>\n"
    "</dict>\n</plist>\n";

class Replay : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = makeTempDir("replay");
        fs::create_directories(playerData());
        fs::create_directories(tmp());
    }
    void TearDown() override {
        if (!HasFailure())
            fs::remove_all(dir_);
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    // The player's own data folder, where the game keeps its records by default.
    std::string playerData() const { return path("home/.local/share/zellivan"); }
    std::string tmp() const { return path("tmp"); }

    // As the player runs it: their home, no --data-dir; temporary folders go to tmp().
    ProcessResult zellivan(const std::vector<std::string>& args) const {
        return runZellivan(
            args, {{"HOME", path("home")}, {"XDG_DATA_HOME", std::nullopt}, {"TMPDIR", tmp()}});
    }
    // One autoplayed game recorded in the player's folder, as it stood.
    std::string recordAGame(const std::string& dump) const {
        ProcessResult r = zellivan(
            {"--headless", "--autoplay", "--record", path("bug.rec"), "--dump", path(dump)});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return readFile(path("bug.rec"));
    }
    static json parse(const std::string& text) { return json::parse(text, nullptr, false); }
    bool tmpIsEmpty() const { return fs::is_empty(tmp()); }

    std::string dir_;
};

TEST_F(Replay, TheBugReportRecipePlaysTheSameGameAndLeavesThePlayersRecordsAlone) {
    writeFile(playerData() + "/settings.plist", kPlayedSettings);
    recordAGame("played.json");
    const std::string settingsAfterPlay = readFile(playerData() + "/settings.plist");
    ASSERT_NE(settingsAfterPlay, kPlayedSettings) << "the game played should change the records";

    ProcessResult replayed =
        zellivan({"--replay", path("bug.rec"), "--headless", "--dump", path("replayed.json")});
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_EQ(replayed.err.find("replay:"), std::string::npos) << replayed.err;
    json played = parse(readFile(path("played.json")));
    ASSERT_FALSE(played.is_discarded());
    EXPECT_TRUE(findNode(played, "text", "Cats caught your finger")) << "a whole game";
    EXPECT_EQ(parse(readFile(path("replayed.json"))), played);
    // The replay ran in a folder of its own, gone now; the player's is as the game left it.
    EXPECT_EQ(readFile(playerData() + "/settings.plist"), settingsAfterPlay);
    EXPECT_TRUE(tmpIsEmpty());
}

TEST_F(Replay, FromAnotherStartItStopsAtTheFirstCheckAndSaysWhatDiffers) {
    writeFile(playerData() + "/settings.plist", kPlayedSettings);
    std::string recording = recordAGame("played.json");
    // As if it had been recorded on a fresh start: the How to Play pages come first.
    std::string fresh = std::regex_replace(recording, std::regex("settings [0-9]+\n(data .*\n)+"),
                                           "settings none\n");
    ASSERT_NE(fresh, recording);
    writeFile(path("fresh.rec"), fresh);
    ProcessResult r = zellivan({"--replay", path("fresh.rec"), "--headless"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(std::regex_search(
        r.err, std::regex("replay: the game differs from the recording at frame 60: node \\S+")))
        << r.err;
}

// The frame (from 1) whose input holds the line, and the recording with that line replaced.
struct Edit {
    std::size_t frame = 0;
    std::string text;
};
Edit replaceLine(const std::string& recording, const std::regex& line, int occurrence,
                 const std::string& with) {
    Edit edit;
    std::istringstream in(recording);
    std::size_t frames = 0;
    int seen = 0;
    for (std::string text; std::getline(in, text);) {
        if (text.rfind("frame ", 0) == 0)
            ++frames;
        if (std::regex_match(text, line) && seen++ == occurrence) {
            edit.frame = frames + 1;
            text = with;
        }
        edit.text += text + "\n";
    }
    return edit;
}

TEST_F(Replay, AnEditedInputEventIsReportedAtTheFirstCheckAfterIt) {
    const std::string recording = recordAGame("played.json");
    const std::regex up("up [0-9.]+ [0-9.]+ 0");
    // Lifting the finger of a tap becomes a cancel: the tap never happened.
    for (int occurrence : {0, 3}) {
        Edit edit = replaceLine(recording, up, occurrence, "cancel 0");
        ASSERT_GT(edit.frame, 0u);
        writeFile(path("edited.rec"), edit.text);
        ProcessResult r = zellivan({"--replay", path("edited.rec"), "--headless"});
        EXPECT_EQ(r.exitCode, 1) << "tap " << occurrence;
        // Checks come every 60 frames; the one after the edit sees the other game.
        const std::size_t check = (edit.frame + 59) / 60 * 60;
        EXPECT_NE(r.err.find("at frame " + std::to_string(check) + ": node "), std::string::npos)
            << "tap " << occurrence << " in frame " << edit.frame << ": " << r.err;
    }
}

TEST_F(Replay, ADamagedRecordingIsAnErrorNamingTheLine) {
    const std::string v2 =
        "zellivan-recording 2\ndevice 750 1334\nassets 0123456789abcdef\nsettings none\n";
    struct Case {
        std::string text;
        const char* where;
    };
    const Case cases[] = {
        {std::string("\x7f"
                     "ELF\x02\x01\x01",
                     7) +
             std::string(64, '\0'),
         "bad.rec:1:"},
        {v2, "bad.rec:5:"},  // a header and no frame
        {"zellivan-recording 1\ndevice 750 1334\n", "bad.rec:3:"},
        {v2.substr(0, v2.size() - 14) + "settings 999999999999\nframe 0.1\n", "bad.rec:4:"},
        {v2.substr(0, v2.size() - 14) + "settings 40\ndata 41\nframe 0.1\n", "bad.rec:6:"},
        {v2 + "frame 0.1\ncheck 1\nnode 99 x 00000000 00000000 00000000\n", "bad.rec:7:"},
        {v2 + "frame 0.1\nnode 0 x 00000000 00000000 00000000\n", "bad.rec:6:"},
    };
    for (const Case& c : cases) {
        writeFile(path("bad.rec"), c.text);
        ProcessResult r = zellivan({"--replay", path("bad.rec"), "--headless"});
        EXPECT_EQ(r.exitCode, 2) << c.where << " " << r.err;
        EXPECT_NE(r.err.find(c.where), std::string::npos) << r.err;
    }
    EXPECT_TRUE(tmpIsEmpty());
}

TEST_F(Replay, AnOlderRecordingStillPlaysAndSaysItsStartIsUnknown) {
    ProcessResult r = zellivan({"--replay", ZELLIVAN_SOURCE_DIR "/bench/data/autoplay.rec",
                                "--headless", "--dump", path("end.json")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("replay: this recording does not hold the state it started from"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(findNode(parse(readFile(path("end.json"))), "text", "Cats caught your finger"));
    EXPECT_TRUE(tmpIsEmpty());
}

TEST_F(Replay, ARecordingMadeWithOtherAssetsSaysSoFirst) {
    recordAGame("played.json");
    fs::copy(ZELLIVAN_ASSETS_DIR, path("assets"), fs::copy_options::recursive);
    writeFile(path("assets/unused.txt"), "one more file");
    ProcessResult r = zellivan({"--replay", path("bug.rec"), "--headless", "--assets",
                                path("assets"), "--dump", path("replayed.json")});
    EXPECT_NE(r.err.find("replay: this recording was made with other assets"), std::string::npos)
        << r.err;
    // Nothing the game reads changed, so it plays the same game.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readFile(path("replayed.json")), readFile(path("played.json")));
}

TEST_F(Replay, IntoAGivenDataFolderWithTheRecordedSettings) {
    writeFile(playerData() + "/settings.plist", kPlayedSettings);
    recordAGame("played.json");
    const std::string given = path("given");
    fs::create_directories(given);
    writeFile(given + "/settings.plist", "not the recorded settings");
    ProcessResult r = zellivan({"--replay", path("bug.rec"), "--headless", "--data-dir", given,
                                "--dump", path("replayed.json")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readFile(path("replayed.json")), readFile(path("played.json")));
    // The game played on from the recorded records: they end as the player's did.
    EXPECT_EQ(readFile(given + "/settings.plist"), readFile(playerData() + "/settings.plist"));
}

TEST_F(Replay, OptionsAReplayWouldOverrideAreRefused) {
    for (const char* option : {"--device", "--autoplay"}) {
        std::vector<std::string> args = {"--headless", "--replay", path("bug.rec"), option};
        if (std::string(option) == "--device")
            args.push_back("750x1334");
        ProcessResult r = zellivan(args);
        EXPECT_EQ(r.exitCode, 2) << option;
        EXPECT_NE(r.err.find(std::string(option) + " cannot be combined with --replay: "),
                  std::string::npos)
            << r.err;
    }
}

}  // namespace
}  // namespace apptest

namespace runner {
namespace {

Options parsed(std::vector<const char*> args) {
    args.insert(args.begin(), "zellivan");
    Options options;
    EXPECT_FALSE(parseOptions(static_cast<int>(args.size()), args.data(), options));
    return options;
}

TEST(WatchedOptions, AWatchedDemoOrReplayShowsTheTouchesAndLeavesThePopupUp) {
    struct Case {
        std::vector<const char*> args;
        bool touches;
        float popupSeconds;
    };
    const Case cases[] = {
        {{}, false, 0.f},
        {{"--autoplay"}, true, kWatchedPopupSeconds},
        {{"--replay", "r.rec"}, true, 0.f},
        {{"--headless", "--autoplay"}, false, 0.f},
        {{"--headless", "--replay", "r.rec"}, false, 0.f},
        {{"--show-touches"}, true, 0.f},
        {{"--headless", "--show-touches", "--frames", "1"}, true, 0.f},
        {{"--autoplay", "--hide-touches"}, false, kWatchedPopupSeconds},
    };
    for (const Case& c : cases) {
        Options o = parsed(c.args);
        std::string shown;
        for (const char* arg : c.args)
            shown += std::string(arg) + " ";
        EXPECT_EQ(o.showTouches, c.touches) << shown;
        EXPECT_EQ(o.popupReadingSeconds, c.popupSeconds) << shown;
    }
    EXPECT_FALSE(parsed({}).dataDirGiven);
    EXPECT_TRUE(parsed({"--data-dir", "d"}).dataDirGiven);
}

}  // namespace
}  // namespace runner
