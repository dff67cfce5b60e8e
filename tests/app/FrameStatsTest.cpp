// FrameStats: the first frame apart, then the mean, the 99th percentile and the busiest frame of
// the others, as the browser's page and the desktop benchmark beside it report them.
#include "FrameStats.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <vector>

namespace runner {
namespace {

FrameStats statsOf(const std::vector<double>& seconds) {
    FrameStats stats;
    for (std::size_t i = 0; i < seconds.size(); ++i)
        stats.add(FrameTiming{i, seconds[i], i % 2 == 0});
    return stats;
}

TEST(FrameStats, TheFirstFrameIsApartAndTheRestGiveMeanP99AndBusiest) {
    // A slow first frame, then 200 frames: 198 of 1 ms, one of 9 ms and one of 30 ms.
    std::vector<double> seconds = {0.5};
    for (int i = 0; i < 198; ++i)
        seconds.push_back(0.001);
    seconds.push_back(0.009);
    seconds.push_back(0.030);
    const FrameStats stats = statsOf(seconds);
    EXPECT_EQ(stats.frames(), 200u);
    EXPECT_DOUBLE_EQ(stats.firstSeconds(), 0.5);
    EXPECT_NEAR(stats.meanSeconds(), (0.198 + 0.009 + 0.030) / 200.0, 1e-12);
    EXPECT_DOUBLE_EQ(stats.p99Seconds(), 0.009);
    EXPECT_DOUBLE_EQ(stats.maxSeconds(), 0.030);

    const nlohmann::json json = nlohmann::json::parse(stats.toJson());
    EXPECT_EQ(json["frames"], 200);
    EXPECT_EQ(json["drawn"], 100);
    EXPECT_NEAR(json["meanMs"].get<double>(), 1.185, 1e-4);
    EXPECT_NEAR(json["p99Ms"].get<double>(), 9.0, 1e-4);
    EXPECT_NEAR(json["maxMs"].get<double>(), 30.0, 1e-4);
    EXPECT_NEAR(json["firstMs"].get<double>(), 500.0, 1e-4);
}

TEST(FrameStats, NothingCountedGivesZeros) {
    for (const std::vector<double>& seconds : {std::vector<double>{}, std::vector<double>{0.2}}) {
        const FrameStats stats = statsOf(seconds);
        EXPECT_EQ(stats.frames(), 0u);
        EXPECT_EQ(stats.meanSeconds(), 0.0);
        EXPECT_EQ(stats.p99Seconds(), 0.0);
        EXPECT_EQ(stats.maxSeconds(), 0.0);
    }
}

}  // namespace
}  // namespace runner
