// ReplayFrames: a recording played back frame by frame with its recorded deltas and input,
// read from the file as it plays.
//
// After every frame the state must have the recorded digests (version 3): the first frame
// that differs is named at once, with which part of the state differs; the replay then plays on
// to the next check, where the fuller state says what it is (a node and its field, a touch, a
// setting), and stops with exit code 1. Versions 1 and 2 are checked at their checks only.
#pragma once

#include <memory>
#include <string>

#include "FrameDriver.h"
#include "Recording.h"

namespace runner {

// Reads the whole recording once, as the replay would, without playing it: false (with the
// line and why printed) for a damaged file or one cut short.
bool checkRecording(RecordingReader& reader, const std::string& fileName);

class ReplayFrames : public FrameDriver {
  public:
    // The reader has read the header.
    ReplayFrames(std::unique_ptr<RecordingReader> reader, std::string fileName);
    std::optional<float> nextFrame(Session& session) override;
    // 1 when the game differed from the recording, 2 when the file could not be read on.
    int exitCode() const override { return exitCode_; }

  private:
    // False when the run stops here.
    bool matchesFrame(Session& session);
    bool matchesCheck(const RecordedCheck& check, Session& session);
    std::optional<float> stop(int exitCode);

    std::unique_ptr<RecordingReader> reader_;
    std::string fileName_;
    DigestFormat format_;
    std::uint64_t framesRun_ = 0;
    std::optional<FrameDigests> expected_;  // after the frame just run
    std::uint64_t driftFrame_ = 0;          // the first frame that differed, 0 for none
    int exitCode_ = 0;
    bool over_ = false;
};

}  // namespace runner
