// The game in a window under a private Xvfb, played by a synthetic mouse: the welcome pages,
// the title, a level held until a cat catches the still finger, and the game-complete popup.
// Each state is photographed from the X server (when ImageMagick's `import` is there) into
// <build>/tests/app/window-game/ for a person to look at; the checks read the game's output,
// its files and its final scene.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <set>
#include <thread>

#include "support/XvfbDesktop.h"
#include "support/Zellivan.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

class WindowGame : public ::testing::Test {
  protected:
    void SetUp() override {
        import_ = findProgram("import");
        if (!desktop_.findTools()) {
            GTEST_SKIP() << "needs Xvfb and xdotool (scripts/install-deps installs them)";
        }
        dir_ = makeTempDir("window-game");
        shots_ = ZELLIVAN_BINARY_DIR "/tests/app/window-game";
        fs::remove_all(shots_);
        fs::create_directories(shots_);
        ASSERT_TRUE(desktop_.start(dir_ + "/xvfb.err")) << readFile(dir_ + "/xvfb.err");
    }

    void TearDown() override {
        game_.stop(SIGTERM, 10s);
        desktop_.stop();
        if (!dir_.empty() && !HasFailure())
            fs::remove_all(dir_);
    }

    std::string xdotool(std::vector<std::string> args) { return desktop_.xdotool(std::move(args)); }
    std::string waitForWindow(const std::string& title) {
        return desktop_.waitForWindow(title, game_);
    }
    std::pair<int, int> windowSize(const std::string& window) {
        return desktop_.windowSize(window);
    }

    // Waits until the game's standard output holds the line.
    bool waitForOutput(const std::string& line, std::chrono::seconds timeout) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline && game_.isRunning()) {
            if (readFile(dir_ + "/game.out").find(line + "\n") != std::string::npos)
                return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    void moveTo(int x, int y) {
        xdotool({"mousemove", "--window", window_, std::to_string(x), std::to_string(y)});
    }
    void click(int x, int y) {
        moveTo(x, y);
        xdotool({"click", "1"});
    }

    // The window as the X server shows it, for a person to look at afterwards.
    void photograph(const std::string& name) {
        if (import_.empty())
            return;
        const std::string path = shots_ + "/" + name + ".png";
        runProcess({import_, "-window", window_, path}, {{"DISPLAY", desktop_.display()}}, 30s);
        if (pngSize(path).first > 0)
            photos_.push_back(readFile(path));
    }

    XvfbDesktop desktop_;
    std::string import_, dir_, shots_, window_;
    std::vector<std::string> photos_;
    BackgroundProcess game_;
};

TEST_F(WindowGame, TheMouseTapsThroughTheTitlePlaysALevelAndIsCaught) {
    ASSERT_TRUE(game_.start(
        {ZELLIVAN_EXE, "--mute", "--data-dir", dir_ + "/data", "--dump", dir_ + "/end.json"},
        desktop_.windowEnv(), dir_ + "/game.out", dir_ + "/game.err"));
    window_ = waitForWindow("Zellivan");
    ASSERT_FALSE(window_.empty()) << readFile(dir_ + "/game.err");
    auto [width, height] = windowSize(window_);
    ASSERT_GT(width, 0);
    const int middleX = width / 2;
    const int middleY = height / 2;

    // A fresh data folder: the four How to Play pages, one tap each.
    std::this_thread::sleep_for(1500ms);
    photograph("1-welcome-page");
    for (int page = 0; page < 4; ++page) {
        click(middleX, middleY);
        std::this_thread::sleep_for(700ms);
    }
    photograph("2-title");

    // The title's tap brings the first level's presentation; its tap asks for a held finger.
    click(middleX, middleY);
    std::this_thread::sleep_for(1500ms);
    photograph("3-level-presentation");
    click(middleX, middleY);
    std::this_thread::sleep_for(800ms);
    photograph("4-hold-finger-down");

    // Held still low in the middle: the first leap at it catches it, well within the level.
    moveTo(middleX, height * 4 / 5);
    xdotool({"mousedown", "1"});
    std::this_thread::sleep_for(400ms);
    photograph("5-playing");
    ASSERT_TRUE(waitForOutput("Taking Screenshot...", 30s))
        << "no cat caught the still finger\n"
        << readFile(dir_ + "/game.out") << readFile(dir_ + "/game.err");
    photograph("6-caught");
    ASSERT_TRUE(waitForOutput("Showing Gameover popup!", 10s)) << readFile(dir_ + "/game.out");
    xdotool({"mouseup", "1"});
    // The popup fades in and wakes its buttons.
    std::this_thread::sleep_for(2000ms);
    photograph("7-game-complete-popup");

    EXPECT_EQ(game_.stop(SIGTERM, 30s), 0) << readFile(dir_ + "/game.err");
    json scene = json::parse(readFile(dir_ + "/end.json"), nullptr, false);
    ASSERT_TRUE(scene.is_object()) << readFile(dir_ + "/game.err");
    EXPECT_TRUE(findNode(scene, "text", "Cats caught your finger")) << scene.dump();
    EXPECT_TRUE(findNode(scene, "text", "Play Again"));
    // The end of the game was captured into the data folder, at the device's size.
    EXPECT_EQ(pngSize(dir_ + "/data/Capture0.png"), std::make_pair(750, 1334));
    EXPECT_TRUE(std::regex_search(readFile(dir_ + "/data/settings.plist"),
                                  std::regex("<key>firstBootKey</key>\\s*<true/>")));
    // Every photograph shows something new.
    EXPECT_EQ(std::set<std::string>(photos_.begin(), photos_.end()).size(), photos_.size());
}

}  // namespace
}  // namespace apptest
