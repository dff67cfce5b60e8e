// FrameDriver: fixed, real-time and replayed frames.
#include "FrameDriver.h"

#include <cstdio>

#include "Session.h"

namespace runner {

namespace {
// Supplies frame lengths from a countdown, the steady clock or a recording, which also queues its
// input. The countdown and the recording can end the run; the clock never does. A replay checks
// the scene before taking a frame, so it judges the frames already run.
constexpr double kLongestRealFrame = 0.1;
}

std::optional<float> FixedFrames::nextFrame(Session&) {
    if (left_ == 0)
        return std::nullopt;
    --left_;
    return kFixedFrameDelta;
}

float RealTimeFrames::deltaFor(double seconds) {
    // Written as a negation so that NaN fails it too. A 0.25 s stall becomes one 1/60 s frame, not
    // 0.1 s.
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

bool ReplayFrames::matchesCheck() {
    if (nextCheck_ >= recording_.checks.size() || recording_.checks[nextCheck_].frame != next_)
        return true;
    RecordedCheck& check = recording_.checks[nextCheck_++];
    // Checks list only what changed, so expected_ builds up from one to the next.
    for (auto& [path, digest] : check.changed)
        expected_[path] = digest;
    for (const std::string& path : check.gone)
        expected_.erase(path);
    std::string difference = firstDifference(expected_, digestRunningScene());
    if (difference.empty())
        return true;
    std::fprintf(stderr, "replay: the game differs from the recording at frame %zu: %s\n", next_,
                 difference.c_str());
    drifted_ = true;
    return false;
}

std::optional<float> ReplayFrames::nextFrame(Session& session) {
    // The check precedes the end test, so one placed after the last frame still runs.
    if (drifted_ || !matchesCheck() || next_ >= recording_.frames.size())
        return std::nullopt;
    const RecordedFrame& frame = recording_.frames[next_++];
    for (const InputEvent& event : frame.input)
        session.queue(event);
    return frame.delta;
}

}  // namespace runner
