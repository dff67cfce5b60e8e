// Script: timed input read from a text file, checked as a whole before anything runs.
//
//   wait S            advance S seconds of 1/60 s frames (ceil(S * 60) frames)
//   frames N          advance N frames
//   down X Y [ID]     a touch goes down (view coordinates: device pixels, origin top-left)
//   move X Y [ID]     it moves
//   up [ID]           it lifts where it last was
//   cancel [ID]       it is cancelled
//   background        the app leaves the screen (touches that are down are cancelled)
//   foreground        the app comes back
//   key K             a key press: M switches the music, S the sound effects (as in the window)
//   screenshot FILE   capture the next frame (a bare name goes into the writable folder)
//   dump [FILE]       the scene as JSON: one line on standard output, or an indented file
//   quit              stop here
//
// One touch (id 0) unless an id is given. Input is delivered at the start of the next frame;
// input still pending at the end is delivered by one last frame. "#" starts a comment. A line
// holding a control character (other than a tab) is refused, the whole script may run at most
// 24 hours of frames, and at most kMaxCommandsBeforeAFrame inputs and dumps come before each
// frame (their work is all done inside that frame).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "InputEvent.h"

namespace runner {

struct ScriptCommand {
    enum class Kind { Frames, Input, Screenshot, Dump, Quit };
    Kind kind = Kind::Frames;
    std::uint64_t frames = 0;  // Frames
    InputEvent input;          // Input
    std::string path;          // Screenshot, Dump ("" = standard output)
    int line = 0;
};

struct ParseError {
    int line = 0;
    std::string text;
    std::string reason;
    // "script.txt:3: bad number in 'wait x': ..."
    std::string format(const std::string& fileName) const;
};

// The error for a line, showing its first 200 characters without a carriage return.
ParseError parseErrorAt(int line, std::string_view rawLine, std::string reason);
// Why no parser should read this line (too long, a NUL byte), or null when it can be read.
const char* unreadableLineReason(std::string_view rawLine);

struct Script {
    std::vector<ScriptCommand> commands;
};

// The frames that `wait seconds` advances at 60 frames per second.
std::uint64_t framesForSeconds(double seconds);

// The whole script, or the first line that is wrong; "key" takes one of keys (Program::keys).
struct ScriptParseResult {
    Script script;
    std::optional<ParseError> error;
};
ScriptParseResult parseScript(std::string_view text, const std::string& keys);

// Limits that keep a hostile script from running for ever or exhausting memory: a line, a wait,
// the whole script's frames (kMaxFrames, 24 hours at 60 frames a second) and the commands done
// before one frame (a key press saves the settings: a hundred take a moment, a million hours).
inline constexpr std::size_t kMaxScriptBytes = 16u << 20;
inline constexpr std::size_t kMaxLineLength = 4096;
inline constexpr double kMaxWaitSeconds = 24.0 * 3600.0;
inline constexpr std::int64_t kMaxFrames = 24 * 3600 * 60;
inline constexpr int kMaxCommandsBeforeAFrame = 100;

}  // namespace runner
