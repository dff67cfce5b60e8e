// Recording: the state a session started from, every frame's delta and input, and digests of
// the state each frame left, written as lines and read back for a replay.
//
//   zellivan-recording 3
//   device 750 1334
//   assets 5f0c1e2d3a4b5c6d   a fingerprint of the assets folder (StartState.h)
//   settings 212              the settings file's size ("settings none": there was none)
//   data 3c3f786d6c...        its bytes in hex, up to 1024 a line
//   down 375 667              input delivered at the start of the next frame (touch 0
//   m+2Bc-1x                  unless an id follows); "m" moves a touch by the change of each
//   up 380.25 660.5           coordinate's float bits (signed base 62, RecordingCodec.h)
//   background / foreground / key M / cancel
//   3fGh0t1A0bd0.0166         one frame, in one word: the scene's digest after it (5 digits
//                             of base 62, the first a digit or a capital), then what changed:
//                             the touches' (t), the settings' (s), the random generators' (g:
//                             the game's, e: the engine's) digests of 4 digits, and the delta
//                             (d, last; else the frame before's, 1/60 s at first)
//   check 600                 every 600 frames and at the end, the fuller state, enough to
//   touches foreground 0 375 667   say what differs: the touches, every setting, the
//   setting saveMusicKey false     generators' states, the nodes whose digests changed since
//   random 00000000330e 5eed1234abcd  the last check (p: position, a: appearance, t: text;
//   n 12 3] p1a2B3c                   a new node all three) and those no longer there, each
//   gone 0 Scene/Sprite[4]            path as the length it shares with the one above and the
//                                     rest
//   end 9651 3fGh0            the number of frames and the last frame's digest
//
// A file without its end line, or whose last line is not whole, was cut short and is refused.
// Versions 1 (no start state, no checks) and 2 (checks every 60 frames, "frame SECONDS" and
// "move X Y ID" lines, no end line) still play. Readers treat the file as hostile: every line
// is checked, numbers and sizes are range-checked, and input that could never happen (moving
// a touch that is not down) is refused. A replay reads the file as it plays, so its memory does
// not grow with the file; anything the writer writes can be played, whatever its size.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Game.h"
#include "InputEvent.h"
#include "Script.h"
#include "StateDigest.h"
#include "TouchTracker.h"

namespace runner {

inline constexpr const char* kRecordingMagic = "zellivan-recording";
inline constexpr int kRecordingVersion = 3;
// One check's nodes and the paths they build, and the nodes the checks may describe at once.
inline constexpr std::size_t kMaxRecordedNodes = 200'000;
inline constexpr std::size_t kMaxNodePathLength = 4096;
inline constexpr std::size_t kMaxRecordedPathBytes = 16u << 20;
inline constexpr std::size_t kMaxRecordedSettings = 1000;
// The settings store reads no larger file.
inline constexpr std::size_t kMaxRecordedSettingsBytes = 1u << 20;
inline constexpr std::size_t kSettingsBytesPerLine = 1024;
// A fuller check every ten seconds of play (version 2 had one every second and nothing finer).
inline constexpr std::uint64_t kFramesPerCheck = 600;
// A frame longer than this is not something the window ever hands the game.
inline constexpr double kMaxRecordedDelta = 1.0;
// A frame's input is bounded as a script's is: it is all delivered inside the frame, where no
// stop signal is heard (the session never gives a frame more, so no recording holds more).
inline constexpr int kMaxInputBeforeAFrame = kMaxCommandsBeforeAFrame;
// Headless and scripted frames; a version 3 file's first frame has this delta unless it says.
inline constexpr float kFixedFrameDelta = 1.f / 60.f;

// The digests of the state a frame left (version 3): every part, as the frame line gave it or
// as the last frame that changed it did.
struct FrameDigests {
    std::uint64_t scene = 0;  // kSceneDigits digits
    std::uint64_t touches = 0;
    std::uint64_t settings = 0;
    std::uint64_t gameRandom = 0;
    std::uint64_t engineRandom = 0;
    bool operator==(const FrameDigests&) const = default;
};
// The state's digests as a recording keeps them.
FrameDigests truncatedDigests(const StateParts& parts);

struct RecordedFrame {
    std::vector<InputEvent> input;
    float delta = 0.f;
    std::optional<FrameDigests> digests;  // from version 3
};

// What the game read when the recording began.
struct StartState {
    std::optional<std::string> settings;  // the settings file's bytes; nullopt: there was none
    std::string assets;                   // the assets folder's fingerprint
    bool operator==(const StartState&) const = default;
};

// The state after `frame` frames: the rest of it (from version 3) and the scene as changes to
// the one at the check before.
struct RecordedCheck {
    std::uint64_t frame = 0;
    std::optional<StateDetail> state;
    std::vector<std::pair<std::string, NodeDigest>> changed;
    std::vector<std::string> gone;
};

struct RecordingEnd {
    std::uint64_t frames = 0;
    std::uint64_t scene = 0;
};

struct RecordingHeader {
    int version = 0;
    engine::Size device;
    std::optional<StartState> start;  // nullopt for a version 1 file
};

// Reads a recording a line at a time, from memory or streamed from a file.
class RecordingReader {
  public:
    enum class Item { Frame, Check, End, Done, Error };

    // The program's name is in the refusal of another file; its keys are the ones a line takes.
    RecordingReader(std::string_view text, const Program& program);
    ~RecordingReader();
    RecordingReader(const RecordingReader&) = delete;
    RecordingReader& operator=(const RecordingReader&) = delete;
    // Null (with the reason) when the file cannot be opened or is no regular file.
    static std::unique_ptr<RecordingReader> open(const std::string& path, const Program& program,
                                                 std::string& whyNot);

    // The lines up to the first frame; false with error() set when they are wrong.
    bool readHeader();
    const RecordingHeader& header() const { return header_; }
    // The next frame (its input and delta), check or end line; Done when the lines are over
    // (a version 3 file is Done only after its end line), Error with error() set.
    Item next();
    const RecordedFrame& frame() const { return frame_; }
    const RecordedCheck& check() const { return check_; }
    const RecordingEnd& end() const { return end_; }
    // The scene as the checks so far describe it: each node's latest digests.
    const SceneDigest& checkedScene() const { return checkedScene_; }
    const ParseError& error() const { return error_; }
    // Asked every few thousand lines: true stops the reading there with an error, and
    // stopped() true (a stop signal is heard while a long file is read through).
    void setStopRequest(std::function<bool()> requested) { stopRequested_ = std::move(requested); }
    bool stopped() const { return stopped_; }
    std::uint64_t framesRead() const { return framesRead_; }
    int linesRead() const;

  private:
    class Lines;
    enum class Line { Consumed, Frame, CheckStarted, End, Error };

    Item fail(int line, std::string_view text, std::string reason);
    bool stopRequestedAt(int line);
    Line bad(std::string why);  // why_ set
    Line bodyLine(const std::vector<std::string_view>& w);
    Line frameLine(const std::vector<std::string_view>& w);
    Line takeFrame(float delta, const std::optional<FrameDigests>& digests);
    Line digestsLine(const std::vector<std::string_view>& w);
    Line endLine(const std::vector<std::string_view>& w);
    Line inputLine(const std::vector<std::string_view>& w);
    Line checkLine(const std::vector<std::string_view>& w);
    bool isCheckEntry(std::string_view word) const;
    std::string checkEntry(const std::vector<std::string_view>& w);
    std::string finishCheck();
    std::string headerLine(const std::vector<std::string_view>& w, bool& done);

    std::unique_ptr<Lines> lines_;
    std::string programName_;
    std::string keys_;
    RecordingHeader header_;
    TouchTracker touches_;
    RecordedFrame pending_;
    RecordedFrame frame_;
    RecordedCheck check_;
    RecordingEnd end_;
    ParseError error_;
    std::optional<FrameDigests> lastDigests_;
    SceneDigest checkedScene_;
    float lastDelta_;
    std::uint64_t framesRead_ = 0;
    std::size_t settingsLeft_ = 0;
    std::size_t checkPathBytes_ = 0;
    int headerStep_ = 0;
    bool inCheck_ = false;
    bool checkHasTouches_ = false;
    bool checkHasRandom_ = false;
    bool ended_ = false;
    bool stopped_ = false;
    std::function<bool()> stopRequested_;
    std::string why_;
};

// A whole recording in memory (tests, small tools): its header and every frame and check.
struct Recording {
    int version = 0;
    engine::Size device;
    std::optional<StartState> start;
    std::vector<RecordedFrame> frames;
    std::vector<RecordedCheck> checks;  // in frame order
    std::optional<RecordingEnd> end;    // from version 3
};

struct RecordingParseResult {
    Recording recording;
    std::optional<ParseError> error;
};
RecordingParseResult parseRecording(std::string_view text, const Program& program);

// Writes as frames run; each frame's lines are flushed so that a crash keeps what led to it.
class RecordingWriter {
  public:
    ~RecordingWriter();
    // False (with the reason) when the file cannot be created.
    bool open(const std::string& path, const engine::Size& device, const StartState& start,
              std::string& whyNot);
    // Before a frame runs: the input it is given and its delta.
    void writeFrame(const std::vector<InputEvent>& input, float delta);
    // After it has run: its line, with the digests of the running state it left, and every
    // kFramesPerCheck frames a check of it.
    void frameDone(bool background);
    // The same from given digests and states.
    void writeFrameDigests(const StateParts& parts);
    void writeCheck(const StateDetail& state, const SceneDigest& scene);
    // The end: a check of the state as the last frame left it (unless that frame had one) and
    // the end line. The running state's, or the one given.
    void writeEnd(bool background);
    void writeEnd(const StateDetail& state, const SceneDigest& scene);
    // What writeEnd would add now, without writing it: the browser offers the recording while
    // the game goes on.
    std::string endText(bool background) const;
    // False if anything failed to reach the file.
    bool close();
    std::uint64_t framesWritten() const { return framesDone_; }
    bool hasEnded() const { return ended_; }
    const std::string& path() const { return path_; }

  private:
    void writeStart(const StartState& start);
    void write(const std::string& text);
    std::string inputLine(const InputEvent& event);
    std::string checkText(const StateDetail& state, const SceneDigest& scene) const;
    std::string endLines(const StateDetail& state, const SceneDigest& scene) const;

    std::FILE* file_ = nullptr;
    std::string path_;
    bool failed_ = false;
    bool ended_ = false;
    std::uint64_t framesDone_ = 0;
    std::uint64_t lastCheckFrame_ = 0;
    std::optional<FrameDigests> written_;  // the parts as the file has them so far
    float delta_ = kFixedFrameDelta;
    float writtenDelta_ = kFixedFrameDelta;
    TouchTracker touches_;  // where each touch was last written, for the moves
    SceneDigest lastChecked_;
};

}  // namespace runner
