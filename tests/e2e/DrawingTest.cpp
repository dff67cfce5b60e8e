// Drawing: the frames of a whole game are the same pixels however they are drawn. One tour of the
// game (GameTour) is run by the binary two ways at once, and every screenshot of one must match
// the other's to the pixel:
// - the fast way, every frame drawn as a window draws them (still layer, copies, culling), against
//   --plain-drawing, which draws only the captured frames and each of them whole;
// - headless twice (only the captured frames drawn), two runs that meet the machine's load
//   differently;
// - in a window under a private Xvfb, against headless.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <ostream>
#include <string>
#include <vector>

#include "support/GameRun.h"
#include "support/GameTour.h"
#include "support/Pictures.h"
#include "support/XvfbDesktop.h"

namespace e2e {
namespace {

enum class Way { Plain, Fast, Headless, Window };

struct Comparison {
    const char* name;
    int width;
    int height;
    bool medals;  // the tour survives the first level first, for a new best and its medals
    Way first;
    Way second;
};

// The test's name in CTest's list, not the bytes of the parameter.
void PrintTo(const Comparison& c, std::ostream* out) {
    *out << c.name;
}

std::string deviceText(const Comparison& c) {
    return std::to_string(c.width) + "x" + std::to_string(c.height);
}

class Drawing : public ::testing::TestWithParam<Comparison> {
  protected:
    void SetUp() override {
        const Comparison& c = GetParam();
        if (c.first == Way::Window || c.second == Way::Window) {
            if (!desktop_.findTools()) {
                GTEST_SKIP() << "needs Xvfb and xdotool (scripts/install-deps installs them)";
            }
            errFile_ = apptest::makeTempDir("drawing-xvfb") + "/xvfb.err";
            ASSERT_TRUE(desktop_.start(errFile_)) << apptest::readFile(errFile_);
        }
    }
    void TearDown() override {
        desktop_.stop();
        if (!errFile_.empty() && !HasFailure()) {
            std::filesystem::remove_all(std::filesystem::path(errFile_).parent_path());
        }
    }

    RunResult run(Way way, const DataFolder& data, const GameScript& script) {
        const std::string device = deviceText(GetParam());
        switch (way) {
            case Way::Plain:
                return runGame(data, script, {"--device", device, "--plain-drawing"});
            case Way::Fast:
                return runGame(data, script, {"--device", device, "--draw-every-frame"});
            case Way::Headless:
                return runGame(data, script, {"--device", device});
            case Way::Window:
                break;
        }
        apptest::writeFile(data.scriptFile(), script.text());
        apptest::ProcessResult window =
            apptest::runProcess({ZELLIVAN_EXE, "--mute", "--device", device, "--data-dir",
                                 data.path(), "--script", data.scriptFile()},
                                desktop_.windowEnv(), std::chrono::seconds(600));
        RunResult result;
        result.exitCode = window.exitCode;
        result.err = window.err;
        return result;
    }

    apptest::XvfbDesktop desktop_;
    std::string errFile_;
};

TEST_P(Drawing, EveryScreenshotIsTheSamePixelsBothWays) {
    const Comparison& c = GetParam();
    const GameTour tour = tourOfAGame(engine::Size(float(c.width), float(c.height)), c.medals);
    ASSERT_TRUE(tour.wentAsPlanned) << "the in-process game did not go where the tour meant";
    DataFolder first(std::string("drawing-") + c.name + "-1");
    DataFolder second(std::string("drawing-") + c.name + "-2");
    auto firstRun =
        std::async(std::launch::async, [&] { return run(c.first, first, tour.script); });
    const RunResult secondRun = run(c.second, second, tour.script);
    const RunResult firstResult = firstRun.get();
    ASSERT_EQ(firstResult.exitCode, 0) << firstResult.err;
    ASSERT_EQ(secondRun.exitCode, 0) << secondRun.err;
    for (const std::string& shot : tour.shots) {
        const PictureDifference d = comparePictures(first.file(shot), second.file(shot));
        ASSERT_TRUE(d.readable) << shot;
        EXPECT_EQ(d.pixels, 0u) << shot << ": channels differ by up to " << d.most;
    }
}

INSTANTIATE_TEST_SUITE_P(
    SizesAndWays, Drawing,
    ::testing::Values(Comparison{"phone", 750, 1334, true, Way::Fast, Way::Plain},
                      Comparison{"tablet", 1536, 2048, true, Way::Fast, Way::Plain},
                      Comparison{"large-tablet", 2048, 2732, false, Way::Fast, Way::Plain},
                      Comparison{"tablet-twice", 1536, 2048, false, Way::Headless, Way::Headless},
                      Comparison{"large-tablet-twice", 2048, 2732, false, Way::Headless,
                                 Way::Headless},
                      Comparison{"window", 750, 1334, false, Way::Window, Way::Plain},
                      Comparison{"window-tablet", 1536, 2048, false, Way::Window, Way::Plain}),
    [](const ::testing::TestParamInfo<Comparison>& info) {
        std::string name = info.param.name;
        for (char& ch : name) {
            ch = ch == '-' ? '_' : ch;
        }
        return name;
    });

}  // namespace
}  // namespace e2e
