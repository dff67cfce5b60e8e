// FramePacer: frame deadlines for a window that vsync does not pace.
#include "FramePacer.h"

#include <chrono>

namespace runner {

double steadySeconds() {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

double FramePacer::sleepAfterFrame(double frameStart, double now, double interval) {
    if (!(interval > 0.0)) {
        return 0.0;
    }
    // The first frame, or one that started off the deadlines (a stall, a long sleep of the
    // process): they start from here.
    if (!started_ || frameStart > deadline_ + interval || frameStart < deadline_ - interval) {
        deadline_ = frameStart;
        started_ = true;
    }
    deadline_ += interval;
    const double sleep = deadline_ - now;
    if (sleep < -interval) {
        deadline_ = now;  // too late to catch up
    }
    return sleep > 0.0 ? sleep : 0.0;
}

}  // namespace runner
