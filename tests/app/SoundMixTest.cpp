// The game's sound as the mixer makes it. Three windows, each under a private Xvfb of its own (a
// window that opens beside another may take the focus and send the other to the background,
// which cancels its held finger), play the same scripted session while SDL's disk audio driver
// writes the mixer's output to a file: one with
// every sound at the game's own volumes, one with the effects switched off (the music alone)
// and one with the music switched off (the effects alone). The checks read those files.
//
// The title music is louder than the effects (about 6 dB): effects as loud as it clip once three
// of them meet, and the music cannot be quieter and still be heard at 0.12 (see
// assets-src/README.md). That figure is printed, not checked.
//
// To measure other sounds (say the assets of an older commit), point ZELLIVAN_SOUND_ASSETS at
// their folder; the figures are printed either way.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <thread>

#include "support/MixedAudio.h"
#include "support/XvfbDesktop.h"
#include "support/Zellivan.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The title, then three games. Each dismisses the level's presentation, holds a still finger
// where the first leaps of the two cats catch it (within 1.7 s), and presses Play Again once the
// game-complete popup is up. Frames are 1/60 s whatever the window's pace, so every run plays
// the same games with the same sounds.
std::string sessionScript() {
    std::string script = "wait 3\ndown 375 667\nup\n";  // the title's tap: a yowl, music lowered
    const std::pair<int, int> holds[] = {{375, 1100}, {200, 900}, {550, 700}};
    for (auto [x, y] : holds) {
        script += "wait 1.2\ndown 375 667\nup\nwait 0.6\n";
        script += "down " + std::to_string(x) + " " + std::to_string(y) + "\nwait 2.5\nup\n";
        script += "wait 2.6\ndown 600 894\nup\n";
    }
    return script + "wait 1.5\n";
}
constexpr int kGamesInSession = 3;
// A window runs slower than 60 frames a second under the sanitizers.
constexpr auto kSessionTimeout = 240s;

// A level this far under the loudest second of the music-only run is the music at 0.12, not
// the title's full volume (which is 18.6 dB louder).
constexpr double kLoweredMusicGapDb = 9.0;
// Windows quieter than this hold no effect (the music-off run is digital silence between them).
constexpr double kEffectFloorDb = -50.0;
constexpr double kMusicInPlayMinimumDb = -34.0;

std::string settingsWith(const std::string& keys) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
           "\t<key>firstBootKey</key>\n\t<true/>\n" +
           keys + "</dict>\n</plist>\n";
}

int countLines(const std::string& text, const std::string& line) {
    int count = 0;
    for (auto at = text.find(line + "\n"); at != std::string::npos;
         at = text.find(line + "\n", at + 1)) {
        ++count;
    }
    return count;
}

class SoundMix : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!XvfbDesktop().findTools()) {
            GTEST_SKIP() << "needs Xvfb and xdotool (scripts/install-deps installs them)";
        }
        dir_ = makeTempDir("sound-mix");
        writeFile(dir_ + "/session.txt", sessionScript());
    }

    void TearDown() override {
        for (auto& [name, game] : games_)
            game.stop(SIGTERM, 10s);
        for (auto& [name, desktop] : desktops_)
            desktop.stop();
        if (!dir_.empty() && !HasFailure())
            fs::remove_all(dir_);
    }

    // Starts the session in a window of a display of its own; its mixed sound goes to
    // <name>.raw.
    void startSession(const std::string& name, const std::string& settingsKeys) {
        const std::string data = dir_ + "/" + name;
        fs::create_directories(data);
        writeFile(data + "/settings.plist", settingsWith(settingsKeys));
        XvfbDesktop& desktop = desktops_[name];
        ASSERT_TRUE(desktop.findTools());
        ASSERT_TRUE(desktop.start(data + ".xvfb.err")) << readFile(data + ".xvfb.err");
        EnvChanges env = desktop.windowEnv();
        env["SDL_AUDIODRIVER"] = "disk";
        env["SDL_DISKAUDIOFILE"] = dir_ + "/" + name + ".raw";
        std::vector<std::string> args = {ZELLIVAN_EXE, "--script", dir_ + "/session.txt",
                                         "--data-dir", data};
        if (const char* assets = std::getenv("ZELLIVAN_SOUND_ASSETS")) {
            args.insert(args.end(), {"--assets", assets});
        }
        ASSERT_TRUE(games_[name].start(args, env, data + ".out", data + ".err"));
    }

    // Waits for every session to end; each must have played its three games.
    void finishSessions() {
        const auto deadline = std::chrono::steady_clock::now() + kSessionTimeout;
        for (auto& [name, game] : games_) {
            while (game.isRunning() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(100ms);
            const std::string err = readFile(dir_ + "/" + name + ".err");
            ASSERT_EQ(game.stop(SIGTERM, 10s), 0) << name << ": " << err;
            ASSERT_EQ(countLines(readFile(dir_ + "/" + name + ".out"), "Showing Gameover popup!"),
                      kGamesInSession)
                << name << ": the script no longer plays the games it was written for\n"
                << err;
        }
    }

    MixedAudio output(const std::string& name) {
        return MixedAudio::read(dir_ + "/" + name + ".raw");
    }

    std::map<std::string, XvfbDesktop> desktops_;
    std::string dir_;
    std::map<std::string, BackgroundProcess> games_;
};

TEST_F(SoundMix, NothingClipsAndTheMusicIsHeardInPlay) {
    startSession("all", "");
    startSession("music", "\t<key>saveSFXKey</key>\n\t<true/>\n");
    startSession("effects", "\t<key>saveMusicKey</key>\n\t<true/>\n");
    finishSessions();
    if (HasFatalFailure())
        return;

    // Every sound at the game's volumes: nothing the mixer adds up reaches full scale. Nor does
    // the title's music alone at full volume.
    const MixedAudio all = output("all");
    const MixedAudio music = output("music");
    ASSERT_GT(all.seconds(), 20.0) << "no mixed sound: " << readFile(dir_ + "/all.err");
    const std::size_t clipped = all.clippedSamples();

    // The music alone: the title at full volume, then lowered for play.
    const std::vector<double> seconds = music.windowLevels(1.0, 1.0);
    ASSERT_FALSE(seconds.empty());
    const double loudest = *std::max_element(seconds.begin(), seconds.end());
    std::vector<double> title, play;
    for (double level : seconds)
        (level >= loudest - kLoweredMusicGapDb ? title : play).push_back(level);

    // The effects alone: each stretch of sound (overlapping effects are one) by its loudest 0.4 s.
    const std::vector<double> effects =
        loudestOfEachRunAbove(output("effects").windowLevels(0.4, 0.05), kEffectFloorDb);

    const double quietestEffect = effects.empty()
                                      ? -std::numeric_limits<double>::infinity()
                                      : *std::min_element(effects.begin(), effects.end());
    std::printf(
        "sound mix: %zu clipped samples in %.1f s (peak %.1f dBFS); music in play %.1f dBFS "
        "(median of %zu s), title %.1f dBFS (median of %zu s); %zu effect stretches, quietest "
        "%.1f dBFS, median %.1f dBFS\n",
        clipped, all.seconds(), all.peakDb(), median(play), play.size(), median(title),
        title.size(), effects.size(), quietestEffect, median(effects));

    EXPECT_EQ(clipped, 0u);
    EXPECT_EQ(music.clippedSamples(), 0u);
    ASSERT_GE(title.size(), 2u);
    ASSERT_GE(play.size(), 15u);
    EXPECT_GE(median(play), kMusicInPlayMinimumDb);
    // The yowl and each game's leaps and catch were all measured.
    EXPECT_GE(effects.size(), 1u + kGamesInSession);
}

}  // namespace
}  // namespace apptest
