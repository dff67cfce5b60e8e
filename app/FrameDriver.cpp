// FrameDriver: fixed, real-time and replayed frames.
#include "FrameDriver.h"

#include "Session.h"

namespace runner {

namespace {
constexpr double kLongestRealFrame = 0.1;
}

std::optional<float> FixedFrames::nextFrame(Session&) {
    if (left_ == 0)
        return std::nullopt;
    --left_;
    return kFixedFrameDelta;
}

float RealTimeFrames::deltaFor(double seconds) {
    if (!(seconds > 0.0) || seconds > kLongestRealFrame)
        return kFixedFrameDelta;
    return static_cast<float>(seconds);
}

std::optional<float> RealTimeFrames::nextFrame(Session&) {
    auto now = std::chrono::steady_clock::now();
    float delta = kFixedFrameDelta;
    if (last_)
        delta = deltaFor(std::chrono::duration<double>(now - *last_).count());
    last_ = now;
    return delta;
}

std::optional<float> ReplayFrames::nextFrame(Session& session) {
    if (next_ >= recording_.frames.size())
        return std::nullopt;
    const RecordedFrame& frame = recording_.frames[next_++];
    for (const InputEvent& event : frame.input)
        session.queue(event);
    return frame.delta;
}

}  // namespace runner
