// The window build under a private Xvfb: it shows the demo, and a synthetic mouse click
// becomes a touch at the right device coordinates, also after the window is resized.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <thread>

#include "support/XvfbDesktop.h"
#include "support/Zellivan.h"

namespace apptest {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr auto kStartTimeout = 60s;

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!desktop_.findTools()) {
            GTEST_SKIP() << "needs Xvfb and xdotool (scripts/install-deps installs them)";
        }
        dir_ = makeTempDir("window");
        ASSERT_TRUE(desktop_.start(dir_ + "/xvfb.err")) << readFile(dir_ + "/xvfb.err");
    }

    void TearDown() override {
        game_.stop(SIGTERM, 10s);
        desktop_.stop();
        if (!dir_.empty() && !HasFailure())
            std::filesystem::remove_all(dir_);
    }

    std::string xdotool(std::vector<std::string> args) { return desktop_.xdotool(std::move(args)); }
    std::string waitForWindow(const std::string& title) {
        return desktop_.waitForWindow(title, game_);
    }
    std::pair<int, int> windowSize(const std::string& window) {
        return desktop_.windowSize(window);
    }

    // Waits until the recording holds `count` lines starting with the prefix.
    bool waitForLines(const std::string& prefix, int count) {
        auto deadline = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < deadline) {
            std::string text = readFile(dir_ + "/window.rec");
            int found = 0;
            for (std::size_t at = text.find("\n" + prefix); at != std::string::npos;
                 at = text.find("\n" + prefix, at + 1)) {
                ++found;
            }
            if (found >= count)
                return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    void click(const std::string& window, int x, int y) {
        xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y)});
        xdotool({"click", "1"});
    }

    // The demo in a window, recording its input; the window's id ("" when none appears).
    std::string startRecordedDemo() {
        if (!game_.start({ZELLIVAN_DEMO_EXE, "--mute", "--data-dir", dir_ + "/data", "--record",
                          dir_ + "/window.rec"},
                         desktop_.windowEnv(), dir_ + "/game.out", dir_ + "/game.err")) {
            return {};
        }
        return waitForWindow("Zellivan engine demo");
    }

    // Where each press of the mouse (touch 0) went down, in device coordinates, as recorded.
    std::vector<std::pair<double, double>> recordedDowns() {
        const std::string rec = readFile(dir_ + "/window.rec");
        // Touch 0's id goes unsaid.
        static const std::regex down("\ndown ([-0-9.e]+) ([-0-9.e]+)\n");
        std::vector<std::pair<double, double>> downs;
        for (auto it = std::sregex_iterator(rec.begin(), rec.end(), down);
             it != std::sregex_iterator(); ++it) {
            downs.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
        }
        return downs;
    }

    XvfbDesktop desktop_;
    std::string dir_;
    BackgroundProcess game_;
};

TEST_F(WindowTest, ShowsTheDemoAndAClickBecomesATouchAtTheRightPlace) {
    ASSERT_TRUE(game_.start({ZELLIVAN_DEMO_EXE, "--mute", "--data-dir", dir_ + "/data", "--record",
                             dir_ + "/window.rec", "--dump", dir_ + "/end.json"},
                            desktop_.windowEnv(), dir_ + "/game.out", dir_ + "/game.err"));
    // The title comes from the application's view.
    std::string window = waitForWindow("Zellivan engine demo");
    ASSERT_FALSE(window.empty()) << readFile(dir_ + "/game.err");
    auto [width, height] = windowSize(window);
    ASSERT_GT(width, 0);
    // Fitted to 90 % of the 1280 x 1024 screen, aspect kept.
    EXPECT_LE(height, 1024 * 0.9 + 1);
    EXPECT_NEAR(double(width) / height, 750.0 / 1334.0, 0.01);

    // A quarter across, three quarters down: device (187.5, 1000.5).
    click(window, width / 4, height * 3 / 4);
    ASSERT_TRUE(waitForLines("up ", 1)) << readFile(dir_ + "/window.rec");

    // Twice as wide: the screen is letterboxed in the middle, so the middle is its middle.
    xdotool({"windowsize", window, std::to_string(width * 2), std::to_string(height)});
    std::this_thread::sleep_for(500ms);
    click(window, width, height / 2);
    ASSERT_TRUE(waitForLines("up ", 2)) << readFile(dir_ + "/window.rec");

    EXPECT_EQ(game_.stop(SIGTERM, 30s), 0) << readFile(dir_ + "/game.err");
    json scene = json::parse(readFile(dir_ + "/end.json"), nullptr, false);
    ASSERT_TRUE(scene.is_object());
    EXPECT_TRUE(findNode(scene, "text", "Zellivan engine demo"));
    EXPECT_TRUE(findNode(scene, "text", "Taps: 2"));

    const auto downs = recordedDowns();
    ASSERT_EQ(downs.size(), 2u) << readFile(dir_ + "/window.rec");
    // Within a window pixel or two of where the clicks were aimed.
    double tolerance = 2.0 * 1334.0 / height;
    EXPECT_NEAR(downs[0].first, 187.5, tolerance);
    EXPECT_NEAR(downs[0].second, 1000.5, tolerance);
    EXPECT_NEAR(downs[1].first, 375.0, tolerance);
    EXPECT_NEAR(downs[1].second, 667.0, tolerance);
}

TEST_F(WindowTest, AScriptRunsInTheWindowFrameByFrameAndEnds) {
    writeFile(dir_ + "/script.txt",
              "frames 3\ndown 375 667\nwait 0.1\nup\ndump " + dir_ + "/script.json\n");
    ProcessResult r = runProcess({ZELLIVAN_DEMO_EXE, "--mute", "--data-dir", dir_ + "/data",
                                  "--script", dir_ + "/script.txt"},
                                 desktop_.windowEnv(), kStartTimeout);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    json scene = json::parse(readFile(dir_ + "/script.json"), nullptr, false);
    EXPECT_TRUE(findNode(scene, "text", "Taps: 1")) << scene.dump();
}

// A button released while the window is away (unmapped here, as a minimised window is) leaves
// SDL believing it is still down; the first click after the return must still be a touch.
//
// The focus is taken away first, and the return waited for by its line in the recording: SDL
// reports a focus change 200 ms late, so a focus lost at the unmap could otherwise reach the game
// after the window is back and send it away again, just as the click comes.
TEST_F(WindowTest, TheFirstClickAfterAReturnFromTheBackgroundIsATouch) {
    const std::string window = startRecordedDemo();
    ASSERT_FALSE(window.empty()) << readFile(dir_ + "/game.err");
    // Focus changes in the first half second after the window is made are taken for the window
    // manager settling; it was made before it could be found.
    std::this_thread::sleep_for(700ms);
    const std::string root = desktop_.rootWindow();
    ASSERT_FALSE(root.empty());
    xdotool({"windowfocus", "--sync", window});
    xdotool({"mousemove", "--window", window, "100", "300"});
    xdotool({"mousedown", "1"});
    ASSERT_TRUE(waitForLines("down ", 1)) << readFile(dir_ + "/window.rec");
    // Away: the focus goes (heard by the game once SDL reports it), then the window.
    xdotool({"windowfocus", "--sync", root});
    ASSERT_TRUE(waitForLines("background", 1)) << readFile(dir_ + "/window.rec");
    xdotool({"windowunmap", "--sync", window});
    // Released while unmapped, then back: one connection, so the X server takes them in order.
    xdotool({"mouseup", "1", "windowmap", "--sync", window, "windowfocus", "--sync", window});
    ASSERT_TRUE(waitForLines("foreground", 1)) << readFile(dir_ + "/window.rec");
    click(window, 120, 320);
    EXPECT_TRUE(waitForLines("up ", 1)) << readFile(dir_ + "/window.rec");
    EXPECT_TRUE(waitForLines("down ", 2)) << "the click after the return was lost";
}

// Xvfb has no window manager to answer a request for full screen: F11 must still show the
// game over the whole display, and a second F11 put the window back, with clicks landing where
// they are aimed each time.
TEST_F(WindowTest, F11WithoutAWindowManagerCoversTheDisplayAndComesBack) {
    const std::string window = startRecordedDemo();
    ASSERT_FALSE(window.empty()) << readFile(dir_ + "/game.err");
    const auto windowed = windowSize(window);
    ASSERT_GT(windowed.first, 0);
    auto waitForSize = [&](std::pair<int, int> size) {
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (windowSize(window) != size && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(100ms);
        return windowSize(window) == size;
    };

    xdotool({"key", "--window", window, "F11"});
    ASSERT_TRUE(waitForSize({1280, 1024})) << "F11 left the window at " << windowSize(window).first
                                           << " x " << windowSize(window).second;
    // The middle of the display is the middle of the device screen.
    xdotool({"mousemove", "640", "512"});
    xdotool({"click", "1"});
    ASSERT_TRUE(waitForLines("up ", 1)) << readFile(dir_ + "/window.rec");

    xdotool({"key", "--window", window, "F11"});
    ASSERT_TRUE(waitForSize(windowed)) << "the second F11 did not give the window back its size";
    click(window, windowed.first / 4, windowed.second * 3 / 4);
    ASSERT_TRUE(waitForLines("up ", 2)) << readFile(dir_ + "/window.rec");
    EXPECT_EQ(game_.stop(SIGTERM, 30s), 0) << readFile(dir_ + "/game.err");

    const auto downs = recordedDowns();
    ASSERT_EQ(downs.size(), 2u) << readFile(dir_ + "/window.rec");
    // Within a pixel or two of the display, then of the window given back.
    EXPECT_NEAR(downs[0].first, 375.0, 2.0 * 1334.0 / 1024);
    EXPECT_NEAR(downs[0].second, 667.0, 2.0 * 1334.0 / 1024);
    const double tolerance = 2.0 * 1334.0 / windowed.second;
    EXPECT_NEAR(downs[1].first, 187.5, tolerance);
    EXPECT_NEAR(downs[1].second, 1000.5, tolerance);
}

}  // namespace
}  // namespace apptest
