// Two games on one data folder, as real processes. One presses M and is stopped inside that save
// (it stops itself there, holding the folder's lock with the file read, as a process stopped in
// a debugger or on a disk slow to fsync would be): nothing the other saves meanwhile is lost, the
// other is never held up, and the stopped one's own change lands once it goes on.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>

#include "engine/storage/Plist.h"
#include "engine/storage/SettingsStore.h"
#include "support/Zellivan.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using engine::SettingsStore;

const EnvChanges kHeadless = {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}};

class SharedDataFolder : public FolderTest {
  protected:
    SharedDataFolder() : FolderTest("shared-data") {}
    void SetUp() override {
        FolderTest::SetUp();
        fs::create_directories(path("data"));
        // A best score of 0, so that any game beats it; the pages were seen.
        writeFile(settingsFile(),
                  "<plist><dict><key>HighScore_RozeriRura</key><integer>0</integer>"
                  "<key>firstBootKey</key><true/></dict></plist>");
    }
    std::string settingsFile() const { return path("data/settings.plist"); }

    // A game that switches the music off and stops inside that save.
    void startStalledSave(BackgroundProcess& game) {
        writeFile(path("stalled.txt"), "key M\nframes 2\n");
        EnvChanges env = kHeadless;
        env[SettingsStore::kStopInSaveVariable] = "1";
        game.useOwnProcessGroup();
        ASSERT_TRUE(game.start({ZELLIVAN_EXE, "--headless", "--data-dir", path("data"), "--script",
                                path("stalled.txt")},
                               env, path("stalled.out"), path("stalled.err")));
        ASSERT_TRUE(game.waitUntilStopped(60s)) << readFile(path("stalled.err"));
    }

    // The settings file's value under the key: an integer, 1/0 for a boolean, -1 when absent.
    std::int64_t stored(const std::string& key) const {
        const std::string bytes = readFile(settingsFile());
        const auto parsed = engine::parsePlist(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                               bytes.size(), "settings.plist");
        const engine::PlistValue* value =
            parsed && parsed.value->isDict() ? parsed.value->find(key) : nullptr;
        if (!value)
            return -1;
        return value->type() == engine::PlistValue::Type::Bool ? value->boolean()
                                                               : value->integer();
    }
};

// The best of the "game N: level L, score S, ..." lines.
int bestScore(const std::string& out) {
    static const std::regex line("score ([0-9]+)");
    int best = 0;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator();
         ++it) {
        best = std::max(best, std::stoi((*it)[1]));
    }
    return best;
}

TEST_F(SharedDataFolder, TheOthersBestScoreSurvivesAStalledSaveWhichLandsAfterIt) {
    BackgroundProcess stalled;
    startStalledSave(stalled);
    if (HasFatalFailure())
        return;
    BackgroundProcess other;
    other.useOwnProcessGroup();
    ASSERT_TRUE(other.start(
        {ZELLIVAN_EXE, "--headless", "--autoplay", "--games", "2", "--data-dir", path("data")},
        kHeadless, path("other.out"), path("other.err")));
    // Its best score waits in memory; it is held at once so that its wait at exit cannot run
    // out before the stalled game goes on.
    ASSERT_TRUE(waitForText(path("other.err"), "another process is saving into", 60s))
        << readFile(path("other.err"));
    other.send(SIGSTOP);
    ASSERT_TRUE(other.waitUntilStopped(30s)) << readFile(path("other.err"));

    EXPECT_EQ(stalled.stop(SIGCONT, 60s), 0) << readFile(path("stalled.err"));
    EXPECT_EQ(stored("saveMusicKey"), 1) << "the stalled game's change landed";
    EXPECT_EQ(other.stop(SIGCONT, 120s), 0) << readFile(path("other.err"));
    const int best = bestScore(readFile(path("other.out")));
    ASSERT_GE(best, 2) << readFile(path("other.out"));
    EXPECT_EQ(stored("HighScore_RozeriRura"), best) << readFile(settingsFile());
    EXPECT_EQ(stored("saveMusicKey"), 1);
    EXPECT_EQ(readFile(path("other.err")).find("not saved"), std::string::npos);
}

// A writer that takes no lock (an older version after its second of waiting) saves a best score
// while the stalled game holds its stale read: the stalled game must read and merge again.
TEST_F(SharedDataFolder, AStalledSaveNeverRenamesAStaleReadOverANewerFile) {
    BackgroundProcess stalled;
    startStalledSave(stalled);
    if (HasFatalFailure())
        return;
    writeFile(path("data/theirs"),
              "<plist><dict><key>HighScore_RozeriRura</key><integer>10</integer>"
              "<key>firstBootKey</key><true/></dict></plist>");
    fs::rename(path("data/theirs"), settingsFile());

    EXPECT_EQ(stalled.stop(SIGCONT, 60s), 0) << readFile(path("stalled.err"));
    EXPECT_EQ(stored("HighScore_RozeriRura"), 10) << readFile(settingsFile());
    EXPECT_EQ(stored("saveMusicKey"), 1);
}

TEST_F(SharedDataFolder, AChangeStillWaitingAtExitIsGivenUpWithOneLine) {
    BackgroundProcess stalled;
    startStalledSave(stalled);
    if (HasFatalFailure())
        return;
    writeFile(path("other.txt"), "key S\nframes 2\n");
    BackgroundProcess other;
    ASSERT_TRUE(other.start(
        {ZELLIVAN_EXE, "--headless", "--data-dir", path("data"), "--script", path("other.txt")},
        kHeadless, path("other.out"), path("other.err")));
    EXPECT_EQ(other.stop(0, 120s), 0) << readFile(path("other.err"));
    const std::string err = readFile(path("other.err"));
    EXPECT_NE(err.find("not saved: saveSFXKey\n"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << "kept, then given up:\n" << err;
    EXPECT_EQ(stored("saveSFXKey"), -1);

    EXPECT_EQ(stalled.stop(SIGCONT, 60s), 0) << readFile(path("stalled.err"));
    EXPECT_EQ(stored("saveMusicKey"), 1);
}

}  // namespace
}  // namespace apptest
