// FramePacer: where vsync does not pace the window (no vsync, a hidden or minimised window),
// frames start on deadlines one interval apart, whatever each frame took.
#pragma once

namespace runner {

// Seconds of a monotonic clock, for frame deadlines and frame costs.
double steadySeconds();

class FramePacer {
  public:
    // Seconds to sleep after a frame that started at `frameStart` and ended at `now` (seconds
    // of a monotonic clock), so that the next one starts on its deadline. A frame that runs late
    // is followed by frames without sleep until they are back on time; one late by more than
    // an interval starts the deadlines afresh, so that a stall is not followed by a burst.
    double sleepAfterFrame(double frameStart, double now, double interval);

  private:
    double deadline_ = 0.0;  // when the frame after the last one was to start
    bool started_ = false;
};

}  // namespace runner
