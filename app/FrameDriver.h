// FrameDriver: decides how long each frame is and when the run ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "Recording.h"

namespace runner {

class Session;

inline constexpr float kFixedFrameDelta = 1.f / 60.f;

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

// The window's own loop: the real time between frames, for ever.
class RealTimeFrames : public FrameDriver {
  public:
    std::optional<float> nextFrame(Session& session) override;
    // A stall (a dragged window, a debugger) must not make the game jump.
    static float deltaFor(double seconds);

  private:
    std::optional<std::chrono::steady_clock::time_point> last_;
};

// A recording, frame by frame with its recorded deltas. At each of the recording's checks the
// scene must be the one recorded; the first that differs ends the run, naming the frame and
// the node, with exit code 1.
class ReplayFrames : public FrameDriver {
  public:
    explicit ReplayFrames(Recording recording) : recording_(std::move(recording)) {}
    std::optional<float> nextFrame(Session& session) override;
    int exitCode() const override { return drifted_ ? 1 : 0; }

  private:
    // False when the scene after the frames run so far is not the recorded one.
    bool matchesCheck();

    Recording recording_;
    std::size_t next_ = 0;
    std::size_t nextCheck_ = 0;
    SceneDigest expected_;
    bool drifted_ = false;
};

}  // namespace runner
