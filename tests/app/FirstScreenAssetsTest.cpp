// The browser starts the game with the assets web/first-screen-assets.txt names and fetches the
// rest behind the first frame, holding the player's input until they are there. So until the
// first touch the game must open nothing else: with only those files, the first screen (the
// title, or on a first start the How to Play pages over it) must look and run as with all of
// them, saying nothing more.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

const char* const kWaitedFor =
    "TextureCache: image file 'background2.png' not found\n"
    "TextureCache: image file 'background3.png' not found\n"
    "Audio: cannot find sound file \"game_music2.mp3\"\n";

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
        EXPECT_EQ(first.err, all.err + kWaitedFor) << "the first screen asks for more files";
        EXPECT_EQ(fileBytes(path(start + "-first.json")), fileBytes(path(start + "-all.json")));
        const std::string picture = fileBytes(path(start + "-all.png"));
        ASSERT_FALSE(picture.empty());
        EXPECT_TRUE(fileBytes(path(start + "-first.png")) == picture)
            << "the first screen looks different without the later files";
    }
}

}  // namespace
}  // namespace apptest
