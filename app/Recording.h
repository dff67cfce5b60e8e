// Recording: the state a session started from, every frame's delta and input, and now and
// then a digest of the scene, written as lines and read back for a replay.
//
//   zellivan-recording 2
//   device 750 1334
//   assets 5f0c1e2d3a4b5c6d   a fingerprint of the assets folder (StartState.h)
//   settings 212              the settings file's size ("settings none": there was none)
//   data 3c3f786d6c...        its bytes in hex, up to 1024 a line
//   down 375 667 0            input delivered at the start of the next frame
//   frame 0.016666668         one frame with its delta in seconds
//   up 375 667 0
//   background
//   key M                     a key the runner acts on
//   frame 0.016666668
//   check 60                  the scene after 60 frames: the nodes changed since the last
//   node 0 Scene/Label[2] 1a2b3c4d 00ff00ff 12345678     check, with their digests; the
//   node 12 3] 1a2b3c4d 00ff00ff 9abcdef0                 number is how much of the path
//   gone Scene/Sprite[4]                                  above it this one repeats; and
//                                                         the nodes no longer there
//
// Version 1 files (no assets, settings or checks) still play. Readers treat the file as
// hostile: every line is checked, numbers and sizes are range-checked, and input that could
// never happen (moving a touch that is not down) is refused.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "InputEvent.h"
#include "Script.h"
#include "StateDigest.h"

namespace runner {

inline constexpr const char* kRecordingMagic = "zellivan-recording";
inline constexpr int kRecordingVersion = 2;
// About six hours of play; what the reader builds from it stays a few times its size.
inline constexpr std::size_t kMaxRecordingBytes = 64u << 20;
inline constexpr std::size_t kMaxRecordedFrames = 2'000'000;
inline constexpr std::size_t kMaxRecordedEvents = 4'000'000;
inline constexpr std::size_t kMaxRecordedNodes = 2'000'000;
inline constexpr std::size_t kMaxNodePathLength = 4096;
inline constexpr std::size_t kMaxRecordedPathBytes = 64u << 20;
// The settings store reads no larger file.
inline constexpr std::size_t kMaxRecordedSettingsBytes = 1u << 20;
inline constexpr std::size_t kSettingsBytesPerLine = 1024;
// A check about once a second.
inline constexpr std::uint64_t kFramesPerCheck = 60;
// A frame longer than this is not something the window ever hands the game.
inline constexpr double kMaxRecordedDelta = 1.0;

struct RecordedFrame {
    std::vector<InputEvent> input;
    float delta = 0.f;
};

// What the game read when the recording began.
struct StartState {
    std::optional<std::string> settings;  // the settings file's bytes; nullopt: there was none
    std::string assets;                   // the assets folder's fingerprint
    bool operator==(const StartState&) const = default;
};

// The scene after `frame` frames, as changes to the one at the check before.
struct RecordedCheck {
    std::uint64_t frame = 0;
    std::vector<std::pair<std::string, NodeDigest>> changed;
    std::vector<std::string> gone;
};

struct Recording {
    engine::Size device;
    std::optional<StartState> start;  // nullopt for a version 1 file
    std::vector<RecordedFrame> frames;
    std::vector<RecordedCheck> checks;  // in frame order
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
    bool open(const std::string& path, const engine::Size& device, const StartState& start,
              std::string& whyNot);
    void writeFrame(const std::vector<InputEvent>& input, float delta);
    // After each frame has run: every kFramesPerCheck frames, a check of the running scene.
    void frameDone();
    void writeCheck(std::uint64_t frame, const SceneDigest& scene);
    // False if anything failed to reach the file.
    bool close();

  private:
    void writeStart(const StartState& start);

    std::FILE* file_ = nullptr;
    bool failed_ = false;
    std::uint64_t framesDone_ = 0;
    SceneDigest lastChecked_;
};

}  // namespace runner
