// The browser starts the game with the assets web/first-screen-assets.txt names and fetches the
// rest behind the first frame, holding the player's input until they are there. So until the
// first touch the game must open nothing else: with only those files, the first screen (the
// title, or on a first start the How to Play pages over it) must look and run as with all of
// them, saying nothing more. The pictures of the pages under the first one are waited for
// (added when they arrive): here they are simply missing, and nothing else is.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/Zellivan.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> firstScreenAssets() {
    std::ifstream in(std::string(ZELLIVAN_SOURCE_DIR) + "/web/first-screen-assets.txt");
    std::vector<std::string> paths;
    for (std::string line; std::getline(in, line);) {
        line = line.substr(0, line.find('#'));
        line.erase(line.find_last_not_of(" \t\r") + 1);
        if (!line.empty())
            paths.push_back(line);
    }
    return paths;
}

const char* const kRoomsWaitedFor =
    "TextureCache: image file 'background2.png' not found\n"
    "TextureCache: image file 'background3.png' not found\n";
const char* const kMusicWaitedFor = "Audio: cannot find sound file \"game_music2.mp3\"\n";

// The pictures of the How to Play pages under the first one.
const std::vector<std::string> kPicturesWaitedFor = {"Welcome_Flow2.png", "Welcome_Flow3.png",
                                                     "Welcome_Flow4.png"};

std::string picturesMissing() {
    std::string lines;
    for (const std::string& name : kPicturesWaitedFor)
        lines += "TextureCache: image file '" + name + "' not found\n";
    return lines;
}

// The scene without the nodes that show those pictures.
nlohmann::json withoutPicturesWaitedFor(nlohmann::json node) {
    nlohmann::json kept = nlohmann::json::array();
    for (nlohmann::json& child : node["children"]) {
        const std::string image = child.value("image", "");
        if (std::find(kPicturesWaitedFor.begin(), kPicturesWaitedFor.end(), image) ==
            kPicturesWaitedFor.end())
            kept.push_back(withoutPicturesWaitedFor(std::move(child)));
    }
    node["children"] = std::move(kept);
    return node;
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class FirstScreenAssets : public FolderTest {
  protected:
    FirstScreenAssets() : FolderTest("first-screen") {}

    // Two seconds of the first screen without a touch, a screenshot at the end and the scene.
    ProcessResult show(const std::string& assets, const std::string& data, const std::string& tag) {
        const std::string shot = path(tag + ".png");
        return runZellivan({"--headless", "--assets", assets, "--data-dir", path(data), "--script",
                            script("wait 2\nscreenshot " + shot + "\n"), "--dump",
                            path(tag + ".json")});
    }
};

TEST_F(FirstScreenAssets, TheFirstScreenNeedsNothingElse) {
    const std::vector<std::string> listed = firstScreenAssets();
    ASSERT_GT(listed.size(), 5u);
    const fs::path only = path("first-only");
    for (const std::string& relative : listed) {
        const fs::path from = fs::path(ZELLIVAN_ASSETS_DIR) / relative;
        ASSERT_TRUE(fs::is_regular_file(from)) << relative << " is listed but is no asset";
        fs::create_directories((only / relative).parent_path());
        fs::copy_file(from, only / relative);
    }
    // A first start shows the How to Play pages; a later one the title alone.
    fs::create_directories(path("later-all"));
    const std::string seen =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "\t<key>firstBootKey</key>\n\t<true/>\n</dict>\n</plist>\n";
    writeFile(path("later-all/settings.plist"), seen);
    fs::create_directories(path("later-first"));
    writeFile(path("later-first/settings.plist"), seen);

    for (const std::string start : {"first", "later"}) {
        SCOPED_TRACE(start + " start");
        const ProcessResult all = show(ZELLIVAN_ASSETS_DIR, start + "-all", start + "-all");
        const ProcessResult first = show(only.string(), start + "-first", start + "-first");
        ASSERT_EQ(all.exitCode, 0) << all.err;
        ASSERT_EQ(first.exitCode, 0) << first.err;
        EXPECT_EQ(first.out, all.out);
        // Asked ahead, and waited for in the browser until they arrive (the other rooms are
        // looked up, the music starts when there): here they are simply missing.
        const bool pages = start == "first";
        EXPECT_EQ(first.err,
                  all.err + kRoomsWaitedFor + (pages ? picturesMissing() : "") + kMusicWaitedFor)
            << "the first screen asks for more files";
        const nlohmann::json allScene =
            nlohmann::json::parse(fileBytes(path(start + "-all.json")), nullptr, false);
        ASSERT_FALSE(allScene.is_discarded());
        if (pages) {
            ASSERT_NE(withoutPicturesWaitedFor(allScene), allScene) << "no page shows a picture";
        }
        EXPECT_EQ(withoutPicturesWaitedFor(nlohmann::json::parse(
                      fileBytes(path(start + "-first.json")), nullptr, false)),
                  withoutPicturesWaitedFor(allScene));
        const std::string picture = fileBytes(path(start + "-all.png"));
        ASSERT_FALSE(picture.empty());
        EXPECT_TRUE(fileBytes(path(start + "-first.png")) == picture)
            << "the first screen looks different without the later files";
    }
}

}  // namespace
}  // namespace apptest
