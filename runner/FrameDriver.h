// FrameDriver: decides how long each frame is and when the run ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "Recording.h"

namespace runner {

class Session;

class FrameDriver {
  public:
    virtual ~FrameDriver() = default;
    // Queues the input of the next frame and returns its delta; nullopt when the run is over.
    virtual std::optional<float> nextFrame(Session& session) = 0;
    // The process's exit code once the run is over.
    virtual int exitCode() const { return 0; }
    // Why files the run is to write cannot be, a line each, looked at before the first frame
    // (once the data folder is made); "" when every one can be.
    virtual std::string refusedOutput() const { return {}; }
};

// Headless without a script: a fixed number of 1/60 s frames.
class FixedFrames : public FrameDriver {
  public:
    explicit FixedFrames(std::uint64_t count) : left_(count) {}
    std::optional<float> nextFrame(Session& session) override;

  private:
    std::uint64_t left_;
};

// The window's own loop, for ever. Frames come at the display's rate with a little jitter; the
// game is given that rate's steady step instead of each frame's measured time, and a frame
// that catches up whenever the two have drifted more than kMaxLag apart. Motion stays smooth,
// the game keeps to the real time, and a recording writes a delta only when it changes.
class RealTimeFrames : public FrameDriver {
  public:
    // Half a frame: nobody sees the game run that much ahead of the clock or behind it.
    static constexpr double kMaxLag = 0.008;
    // The mean of this many frames is the rate, taken when it moved more than kRateTolerance.
    static constexpr int kRateFrames = 60;
    static constexpr double kRateTolerance = 0.005;

    std::optional<float> nextFrame(Session& session) override;
    // A stall (a dragged window, a debugger) must not make the game jump.
    static float deltaFor(double seconds);
    // The delta for a frame that took this long (clock-free, for tests).
    float step(double seconds);

  private:
    std::optional<std::chrono::steady_clock::time_point> last_;
    float steady_ = kFixedFrameDelta;
    double owed_ = 0.0;  // real time not yet given to the game
    double measuredSum_ = 0.0;
    int measuredFrames_ = 0;
};

}  // namespace runner
