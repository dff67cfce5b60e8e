// Script: parsing and checking of script lines.
#include "Script.h"

#include <algorithm>
#include <cmath>

#include "TextLines.h"
#include "TouchTracker.h"
#include "engine/base/Log.h"

namespace runner {

namespace {

// Holds one script line while it is parsed: parseScript makes a fresh one per line. The words are
// views into the script text and keys is a reference, so neither may go away while the parser is
// in use. A helper that fails leaves its message in reason.
struct LineParser {
    std::vector<std::string_view> words;
    std::string reason;
    const std::string& keys;  // the game's, for "key"

    // The command's name is words[0] and is not counted. The subtraction needs at least one word,
    // or it would wrap round to a huge count; parseScript skips lines without words before it gets
    // here.
    bool expectArgs(std::size_t minimum, std::size_t maximum) {
        std::size_t args = words.size() - 1;
        if (args < minimum) {
            reason = "missing argument";
        } else if (args > maximum) {
            // The first surplus word is quoted: for "up 1 2" the maximum is 1, so words[2], the
            // "2", is named.
            reason = "extra argument '" + std::string(words[maximum + 1]) + "'";
        } else {
            return true;
        }
        return false;
    }
    // The word at index must exist, so expectArgs has to come first with a minimum that covers it.
    std::optional<double> coordinate(std::size_t index) {
        auto value = parseNumber(words[index], -kMaxCoordinate, kMaxCoordinate);
        if (!value)
            reason = "bad coordinate '" + std::string(words[index]) + "'";
        return value;
    }
    // The optional touch id at index (0 when absent).
    std::optional<int> touchId(std::size_t index) {
        if (index >= words.size())
            return 0;
        auto value = parseInteger(words[index], 0, kMaxTouchId);
        if (!value) {
            reason = "bad touch id '" + std::string(words[index]) + "' (0 to " +
                     std::to_string(kMaxTouchId) + ")";
            return std::nullopt;
        }
        return static_cast<int>(*value);
    }
};

using Kind = ScriptCommand::Kind;
using InputKind = InputEvent::Kind;

// Fills command from the words, or leaves the reason in parser.
bool parseCommand(LineParser& p, const TouchTracker& touches, ScriptCommand& command) {
    std::string_view name = p.words[0];
    if (name == "wait") {
        if (!p.expectArgs(1, 1))
            return false;
        // Zero is accepted: "wait 0" becomes a Frames command that runs no frames.
        auto seconds = parseNumber(p.words[1], 0.0, kMaxWaitSeconds);
        if (!seconds) {
            p.reason = "bad number of seconds '" + std::string(p.words[1]) + "'";
            return false;
        }
        command.kind = Kind::Frames;
        command.frames = framesForSeconds(*seconds);
        return true;
    }
    if (name == "frames") {
        if (!p.expectArgs(1, 1))
            return false;
        auto frames = parseInteger(p.words[1], 0, kMaxFrames);
        if (!frames) {
            p.reason = "bad number of frames '" + std::string(p.words[1]) + "'";
            return false;
        }
        command.kind = Kind::Frames;
        // The range check above has ruled out negative numbers, which would turn into enormous
        // counts here.
        command.frames = static_cast<std::uint64_t>(*frames);
        return true;
    }
    if (name == "down" || name == "move") {
        if (!p.expectArgs(2, 3))
            return false;
        auto x = p.coordinate(1);
        // Each value is read only if the one before it was good, so reason names the first bad
        // word, and the single test of id below also vouches for x and y.
        auto y = x ? p.coordinate(2) : std::nullopt;
        auto id = y ? p.touchId(3) : std::nullopt;
        if (!id)
            return false;
        command.kind = Kind::Input;
        command.input.kind = name == "down" ? InputKind::Down : InputKind::Move;
        command.input.touchId = *id;
        command.input.point = engine::Point(static_cast<float>(*x), static_cast<float>(*y));
        return true;
    }
    if (name == "up" || name == "cancel") {
        if (!p.expectArgs(0, 1))
            return false;
        auto id = p.touchId(1);
        if (!id)
            return false;
        command.kind = Kind::Input;
        command.input.kind = name == "up" ? InputKind::Up : InputKind::Cancel;
        command.input.touchId = *id;
        // These commands carry no coordinates, so the point comes from what the tracker learned
        // from earlier lines. It is read before parseScript applies this command to the tracker.
        command.input.point = touches.lastPoint(*id);
        return true;
    }
    if (name == "background" || name == "foreground") {
        if (!p.expectArgs(0, 0))
            return false;
        command.kind = Kind::Input;
        command.input.kind = name == "background" ? InputKind::Background : InputKind::Foreground;
        return true;
    }
    if (name == "key") {
        if (!p.expectArgs(1, 1))
            return false;
        // Only a one-character word can be a key; a longer word gives 0 and is refused like a
        // character that desktopKey turns down.
        char key = p.words[1].size() == 1 ? desktopKey(p.words[1][0], p.keys) : 0;
        if (!key) {
            p.reason = "unknown key '" + std::string(p.words[1]) + "' (one of " + p.keys + ")";
            return false;
        }
        command.kind = Kind::Input;
        command.input.kind = InputKind::Key;
        command.input.key = key;
        return true;
    }
    if (name == "screenshot") {
        if (!p.expectArgs(1, 1))
            return false;
        command.kind = Kind::Screenshot;
        command.path = std::string(p.words[1]);
        return true;
    }
    if (name == "dump") {
        if (!p.expectArgs(0, 1))
            return false;
        // Without an argument the path stays empty, which stands for standard output.
        command.kind = Kind::Dump;
        if (p.words.size() > 1)
            command.path = std::string(p.words[1]);
        return true;
    }
    if (name == "quit") {
        if (!p.expectArgs(0, 0))
            return false;
        command.kind = Kind::Quit;
        return true;
    }
    p.reason = "unknown command '" + std::string(name) + "'";
    return false;
}

}  // namespace

// Escaped here, once: a file's text never reaches the terminal raw.
std::string ParseError::format(const std::string& fileName) const {
    return engine::printableText(fileName) + ":" + std::to_string(line) + ": " +
           engine::printableText(reason) + " in '" + engine::printableText(text) + "'";
}

std::uint64_t framesForSeconds(double seconds) {
    // The small allowance keeps 0.1 * 60 (6.000000000000001) from becoming 7 frames.
    double frames = std::ceil(seconds * 60.0 - 1e-6);
    // For 0 seconds the allowance makes ceil return negative zero, which fails this test and gives
    // 0 frames. A wait of 0.01 seconds is 0.6 of a frame and is rounded up to 1.
    return frames > 0.0 ? static_cast<std::uint64_t>(frames) : 0;
}

ParseError parseErrorAt(int line, std::string_view rawLine, std::string reason) {
    // A copy, so the error can outlive the script text, and cut short so that an overlong line
    // does not flood the message.
    std::string shown(rawLine.substr(0, 200));
    if (!shown.empty() && shown.back() == '\r')
        shown.pop_back();
    return ParseError{line, shown, std::move(reason)};
}

const char* unreadableLineReason(std::string_view rawLine) {
    // Checked first, so the scans below only run over a line of bounded length. A trailing
    // carriage return still counts towards the length here.
    if (rawLine.size() > kMaxLineLength)
        return "line too long";
    if (rawLine.find('\0') != std::string_view::npos)
        return "NUL byte";
    // No word of ours holds one. Refused for that alone, so that the message shows the line
    // once (escaped) rather than also quoting the word in its reason.
    if (!rawLine.empty() && rawLine.back() == '\r')
        rawLine.remove_suffix(1);
    for (char c : rawLine) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
        // text would be refused as control characters.
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == '\x7f')
            return "control character";
    }
    // The C1 controls, and bytes that a terminal not set to UTF-8 would take for them (tabs are
    // the only bytes left that printableText escapes).
    for (std::string_view rest = rawLine; !rest.empty();) {
        // The piece up to the next tab, or all that is left when there is none.
        const std::string_view piece = rest.substr(0, rest.find('\t'));
        if (engine::printableText(piece) != piece)
            return "not printable UTF-8";
        // The extra 1 steps over the tab. The last piece has no tab after it, and removing more
        // than is left would be undefined: for "a\tb" this removes 2 characters, then 1.
        rest.remove_prefix(std::min(rest.size(), piece.size() + 1));
    }
    return nullptr;
}

namespace {

// The frames a command runs: a screenshot's frame is one too.
std::uint64_t framesRunBy(const ScriptCommand& command) {
    // Inputs, dumps and quit never set frames, so its default of 0 is right for them.
    return command.kind == Kind::Screenshot ? 1 : command.frames;
}

}  // namespace

// Each line is checked for readability, split, parsed, applied to the touch tracker and counted
// against the limits, in that order; the first failure becomes the error. An empty text gives an
// empty script and no error.
ScriptParseResult parseScript(std::string_view text, const std::string& keys) {
    ScriptParseResult result;
    TouchTracker touches;
    std::uint64_t totalFrames = 0;
    int commandsBeforeAFrame = 0;
    forEachLine(text, [&](int number, std::string_view rawLine) {
        auto fail = [&](std::string reason) {
            result.error = parseErrorAt(number, rawLine, std::move(reason));
            return false;
        };
        // This looks at the raw line, so a control character inside a comment is refused too.
        if (const char* why = unreadableLineReason(rawLine))
            return fail(why);
        LineParser parser{splitWords(stripComment(rawLine)), {}, keys};
        if (parser.words.empty())
            return true;
        ScriptCommand command;
        command.line = number;
        if (!parseCommand(parser, touches, command))
            return fail(parser.reason);
        if (command.kind == Kind::Input) {
            // Applied in script order, so each input is judged against the touches left by the
            // lines before it, and a later "up" finds its last point.
            std::string why = touches.apply(command.input);
            if (!why.empty())
                return fail(why);
        }
        // The whole script is bounded as each line is, or many lines ask for years of frames.
        const std::uint64_t frames = framesRunBy(command);
        // One command adds at most kMaxFrames and the total is tested after every addition, so the
        // sum cannot overflow.
        totalFrames += frames;
        if (totalFrames > static_cast<std::uint64_t>(kMaxFrames))
            return fail("the script would run longer than 24 hours in all");
        // And so is each frame's work: a stop signal is only heard between frames.
        if (frames > 0) {
            // Any command that runs a frame, a screenshot included, starts the count again. A
            // "wait 0" or "frames 0" neither resets nor adds to it, so it cannot be used to split
            // up a long row: the 101st input, dump or quit without a real frame between is
            // refused.
            commandsBeforeAFrame = 0;
        } else if (command.kind != Kind::Frames &&
                   ++commandsBeforeAFrame > kMaxCommandsBeforeAFrame) {
            return fail("more than " + std::to_string(kMaxCommandsBeforeAFrame) +
                        " commands before a frame; put 'frames 1' between them");
        }
        result.script.commands.push_back(std::move(command));
        return true;
    });
    // The lines before the bad one were already stored; they are dropped so that no caller can run
    // part of a refused script.
    if (result.error)
        result.script.commands.clear();
    return result;
}

}  // namespace runner
