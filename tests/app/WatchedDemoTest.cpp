// What someone watching a demo or a replay sees: the game's popup left up long enough to read,
// and a mark where each finger is, in screenshots too, but never in the scene dump.
#include <gtest/gtest.h>

#include <filesystem>

#include "GameFrontEnd.h"
#include "Options.h"
#include "PopupDispatcher.h"
#include "Runner.h"
#include "support/Zellivan.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

TEST(WatchedDemo, TheGamesPopupStaysUpForReadingOnceItIsStill) {
    const std::string dir = makeTempDir("watched");
    std::vector<const char*> args = {"zellivan", "--headless", "--autoplay", "--data-dir",
                                     dir.c_str()};
    runner::Options options;
    ASSERT_FALSE(runner::parseOptions(static_cast<int>(args.size()), args.data(),
                                      app::gameProgram(), options));
    // What a window sets, on the headless clock: 1/60 s a frame.
    options.popupReadingSeconds = runner::kWatchedPopupSeconds;
    runner::Runner runner(options);
    int popupFrames = 0;
    runner.setFrameObserver([&](const runner::FrameTiming&) {
        if (PopupDispatcher::getInstance()->getPopupState() == PopupStateGameComplete)
            ++popupFrames;
    });
    const int exitCode = runner.run(app::makeGame());
    EXPECT_EQ(exitCode, 0);
    EXPECT_GE(popupFrames, static_cast<int>(runner::kWatchedPopupSeconds * 60.f));
    fs::remove_all(dir);
}

TEST(WatchedDemo, TouchMarksShowInScreenshotsButNotInTheDump) {
    const std::string dir = makeTempDir("marks");
    writeFile(dir + "/script.txt",
              "wait 0.3\ndown 300 400\nframes 2\nscreenshot down.png\ndump down.json\n"
              "up\nframes 2\nscreenshot up.png\n");
    auto run = [&](const std::string& data, const char* marks) {
        ProcessResult r = runDemo(
            {"--headless", "--data-dir", dir + "/" + data, "--script", dir + "/script.txt", marks});
        EXPECT_EQ(r.exitCode, 0) << r.err;
    };
    run("plain", "--hide-touches");
    run("marked", "--show-touches");
    EXPECT_NE(readFile(dir + "/marked/down.png"), readFile(dir + "/plain/down.png"))
        << "no mark under the finger";
    EXPECT_EQ(readFile(dir + "/marked/up.png"), readFile(dir + "/plain/up.png"))
        << "the mark outlived the touch";
    EXPECT_EQ(readFile(dir + "/marked/down.json"), readFile(dir + "/plain/down.json"));
    if (!::testing::Test::HasFailure())
        fs::remove_all(dir);
}

}  // namespace
}  // namespace apptest
