// FrameDriver: fixed and real-time frames.
#include "FrameDriver.h"

#include <algorithm>
#include <cmath>

#include "Session.h"

namespace runner {

namespace {
constexpr double kLongestRealFrame = 0.1;
// Floor for a catch-up frame: owed_ may be below zero after steady steps that ran ahead, and the
// game must still get a positive delta.
constexpr double kShortestCatchUp = 0.0001;
}  // namespace

std::optional<float> FixedFrames::nextFrame(Session&) {
    if (left_ == 0)
        return std::nullopt;
    --left_;
    return kFixedFrameDelta;
}

float RealTimeFrames::deltaFor(double seconds) {
    // Written as a negation so that NaN is refused along with zero and negative times. A 0.25 s
    // stall becomes one fixed frame; 0.1 s exactly still passes.
    if (!(seconds > 0.0) || seconds > kLongestRealFrame)
        return kFixedFrameDelta;
    return static_cast<float>(seconds);
}

float RealTimeFrames::step(double seconds) {
    const double measured = deltaFor(seconds);
    owed_ += measured;
    measuredSum_ += measured;
    if (++measuredFrames_ == kRateFrames) {
        const double mean = measuredSum_ / kRateFrames;
        if (std::fabs(mean - steady_) > steady_ * kRateTolerance)
            steady_ = static_cast<float>(mean);
        measuredSum_ = 0.0;
        measuredFrames_ = 0;
    }
    float delta = steady_;
    // With steady_ at 1/60, owing 0.020 s hands out 1/60 and carries about 0.003 on; owing 0.030 s
    // is over kMaxLag and is handed out whole.
    if (std::fabs(owed_ - steady_) > kMaxLag)
        delta = static_cast<float>(std::clamp(owed_, kShortestCatchUp, kLongestRealFrame));
    owed_ -= delta;
    return delta;
}

std::optional<float> RealTimeFrames::nextFrame(Session&) {
    auto now = std::chrono::steady_clock::now();
    float delta = kFixedFrameDelta;
    if (last_)
        delta = step(std::chrono::duration<double>(now - *last_).count());
    last_ = now;
    return delta;
}

}  // namespace runner
