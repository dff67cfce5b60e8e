// Real-time frames: the display's steady step, the game kept to the real time, stalls dropped.
#include "FrameDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>

namespace runner {
namespace {

// Frame times of a display at `hertz`, each off by up to `jitter` seconds (a fixed sequence).
class Display {
  public:
    Display(double hertz, double jitter) : period_(1.0 / hertz), jitter_(jitter) {}
    double next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        const double unit = static_cast<double>(state_ >> 11) / 9007199254740992.0;
        return period_ + jitter_ * (2.0 * unit - 1.0);
    }

  private:
    double period_;
    double jitter_;
    std::uint64_t state_ = 1;
};

TEST(RealTimeFrames, TheGameGetsTheDisplaysStepAndKeepsToTheRealTime) {
    struct Case {
        double hertz;
        double jitter;
        int mostChanges;   // of 3600 frames, after the first second
        int steadyFrames;  // of the last 600, with the step the display keeps
    };
    // Vsync at 60 and 59.94 Hz, a sleeping loop's jitter, and a 144 Hz screen.
    const Case cases[] = {{60.0, 0.0002, 40, 550},
                          {59.94, 0.0002, 40, 550},
                          {60.0, 0.001, 200, 100},
                          {144.0, 0.0002, 40, 550}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hertz);
        RealTimeFrames frames;
        Display display(c.hertz, c.jitter);
        double real = 0.0;
        double game = 0.0;
        float last = 0.f;
        int changes = 0;
        std::map<float, int> lateDeltas;
        for (int i = 0; i < 3600; ++i) {
            const double seconds = display.next();
            const float delta = frames.step(seconds);
            real += seconds;
            game += delta;
            ASSERT_LE(std::fabs(game - real), RealTimeFrames::kMaxLag + 1.0 / c.hertz) << i;
            if (i >= 60 && delta != last)
                ++changes;
            if (i >= 3000)
                ++lateDeltas[delta];
            last = delta;
        }
        // A recording writes a delta only when it changes.
        EXPECT_LE(changes, c.mostChanges);
        auto mostOften = lateDeltas.begin();
        for (auto it = lateDeltas.begin(); it != lateDeltas.end(); ++it)
            mostOften = it->second > mostOften->second ? it : mostOften;
        EXPECT_NEAR(mostOften->first, 1.0 / c.hertz, 1.0 / c.hertz * 0.01);
        EXPECT_GE(mostOften->second, c.steadyFrames);
    }
}

TEST(RealTimeFrames, AStallDoesNotMakeTheGameJump) {
    RealTimeFrames frames;
    for (int i = 0; i < 100; ++i)
        frames.step(1.0 / 60.0);
    EXPECT_LE(frames.step(2.0), 0.1f);
    EXPECT_NEAR(frames.step(1.0 / 60.0), 1.0 / 60.0, 1e-6);
}

}  // namespace
}  // namespace runner
