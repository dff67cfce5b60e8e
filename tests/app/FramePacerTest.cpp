// The window's frame pacing without vsync: frames start one interval apart whatever each took,
// a late frame is caught up, and a stall starts the deadlines afresh.
#include <gtest/gtest.h>

#include <vector>

#include "FramePacer.h"

namespace {

constexpr double kInterval = 1.0 / 60.0;

// Runs frames of the given lengths back to back, sleeping as told; the start of each frame.
std::vector<double> frameStarts(const std::vector<double>& lengths) {
    runner::FramePacer pacer;
    std::vector<double> starts;
    double now = 100.0;
    for (double length : lengths) {
        starts.push_back(now);
        const double start = now;
        now += length;
        now += pacer.sleepAfterFrame(start, now, kInterval);
    }
    return starts;
}

TEST(FramePacerTest, FramesStartOneIntervalApartWhateverTheyTake) {
    // Short frames, and frames over half the interval, which went unpaced before.
    for (double length : {0.002, 0.009, 0.012, 0.016}) {
        SCOPED_TRACE(length);
        const std::vector<double> starts = frameStarts(std::vector<double>(6, length));
        for (std::size_t i = 1; i < starts.size(); ++i) {
            EXPECT_NEAR(starts[i] - starts[i - 1], kInterval, 1e-9);
        }
    }
}

TEST(FramePacerTest, ALateFrameIsCaughtUpByTheNextOnes) {
    const std::vector<double> starts = frameStarts({0.004, 0.020, 0.004, 0.004, 0.004});
    // The second frame ends 3.3 ms past its deadline: the third starts at once, the fourth is
    // back on the deadlines.
    EXPECT_NEAR(starts[2] - starts[0], 0.004 + kInterval - 0.004 + 0.020, 1e-9);
    EXPECT_NEAR(starts[3] - starts[0], 3 * kInterval, 1e-9);
    EXPECT_NEAR(starts[4] - starts[0], 4 * kInterval, 1e-9);
}

TEST(FramePacerTest, AStallStartsTheDeadlinesAfresh) {
    const std::vector<double> starts = frameStarts({0.004, 0.200, 0.004, 0.004, 0.004});
    // No burst of frames after the stall: one interval between the frames that follow it.
    EXPECT_NEAR(starts[3] - starts[2], kInterval, 1e-9);
    EXPECT_NEAR(starts[4] - starts[3], kInterval, 1e-9);
}

}  // namespace
