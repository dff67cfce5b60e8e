// Recording: every frame's delta and input, written as lines and read back for a replay.
//
//   zellivan-recording 1
//   device 750 1334
//   down 375 667 0        input delivered at the start of the next frame
//   frame 0.016666668     one frame with its delta in seconds
//   up 375 667 0
//   background
//   key M                 a key the runner acts on
//   frame 0.016666668
//
// Readers treat the file as hostile: every line is checked, numbers are range-checked, and
// input that could never happen (moving a touch that is not down) is refused.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "InputEvent.h"
#include "Script.h"

namespace runner {

inline constexpr const char* kRecordingMagic = "zellivan-recording";
inline constexpr int kRecordingVersion = 1;
inline constexpr std::size_t kMaxRecordingBytes = 256u << 20;
// A frame longer than this is not something the window ever hands the game.
inline constexpr double kMaxRecordedDelta = 1.0;

struct RecordedFrame {
    std::vector<InputEvent> input;
    float delta = 0.f;
};

struct Recording {
    engine::Size device;
    std::vector<RecordedFrame> frames;
};

struct RecordingParseResult {
    Recording recording;
    std::optional<ParseError> error;
};
RecordingParseResult parseRecording(std::string_view text);

// Writes as frames run; each line is flushed so a crash keeps what led to it.
class RecordingWriter {
  public:
    ~RecordingWriter();
    // False (with the reason) when the file cannot be created.
    bool open(const std::string& path, const engine::Size& device, std::string& whyNot);
    void writeFrame(const std::vector<InputEvent>& input, float delta);
    // False if anything failed to reach the file.
    bool close();

  private:
    std::FILE* file_ = nullptr;
    bool failed_ = false;
};

}  // namespace runner
