// ScriptPlayer: the frame-by-frame interpreter of script commands.
#include "ScriptPlayer.h"

#include <cstdio>

#include "OutputFile.h"
#include "SceneDump.h"
#include "Session.h"
#include "engine/render/ScreenCapture.h"
#include "engine/storage/FileUtils.h"

namespace runner {

ScriptPlayer::ScriptPlayer(Script script, std::string name)
    : script_(std::move(script)), name_(std::move(name)) {}

// Walks the whole script without running a command or moving the playback position, so it can be
// asked before the first frame. Empty when no output is refused.
std::string ScriptPlayer::refusedOutput() const {
    using Kind = ScriptCommand::Kind;
    std::string refused;
    for (const ScriptCommand& command : script_.commands) {
        const bool dump = command.kind == Kind::Dump;
        // Only dumps and screenshots write files, and one with an empty path names no file to
        // check.
        if ((!dump && command.kind != Kind::Screenshot) || command.path.empty())
            continue;
        const std::string path = engine::FileUtils::getInstance()->writablePathFor(command.path);
        std::string whyNot;
        if (path.empty()) {
            whyNot = "nowhere to write '" + command.path + "'";
        } else if (checkOutputFile(path, whyNot)) {
            continue;
        }
        const std::string text = (dump ? "dump " : "screenshot ") + command.path;
        refused +=
            (refused.empty() ? "" : "\n") + ParseError{command.line, text, whyNot}.format(name_);
    }
    return refused;
}

// Gives the delta of the next frame to run, or nullopt when there is none left. Commands that need
// no frame are worked through in the loop until one does, so two inputs followed by "frames 3" are
// both queued before the first of the three frames.
std::optional<float> ScriptPlayer::nextFrame(Session& session) {
    // Frames still owed come before the next command, so a dump placed after them sees the scene
    // they lead to.
    if (framesLeft_ > 0) {
        --framesLeft_;
        return kFixedFrameDelta;
    }
    while (!finished_ && next_ < script_.commands.size()) {
        // Moves on before the command runs: the returns below leave the loop, and the next call
        // must not meet the same command again.
        const ScriptCommand& command = script_.commands[next_++];
        switch (command.kind) {
            case ScriptCommand::Kind::Frames:
                // Leaves only the switch, and the loop takes the next command. Without this test
                // the subtraction below would leave a huge count in the unsigned framesLeft_.
                if (command.frames == 0)
                    break;
                // The frame returned here is the first of them: a count of 3 leaves 2 for later
                // calls.
                framesLeft_ = command.frames - 1;
                return kFixedFrameDelta;
            case ScriptCommand::Kind::Input:
                session.queue(command.input);
                break;
            case ScriptCommand::Kind::Screenshot:
                // The capture happens after the frame we run for it.
                requestScreenshot(command);
                return kFixedFrameDelta;
            case ScriptCommand::Kind::Dump:
                dump(command);
                break;
            case ScriptCommand::Kind::Quit:
                // Ends the loop as well, so commands after a quit are not run.
                finished_ = true;
                break;
        }
    }
    finished_ = true;
    // Input left at the end still reaches the game, in one last frame.
    if (session.hasPendingInput())
        return kFixedFrameDelta;
    // Input that the session holds back counts as pending too, so frames go on until it has been
    // delivered.
    return std::nullopt;
}

// Meant for after the last frame, since a capture whose callback has not run by then counts as a
// failure.
int ScriptPlayer::exitCode() const {
    if (captures_->pending > 0) {
        std::fprintf(stderr, "screenshot: %d capture(s) never happened\n", captures_->pending);
    }
    return failures_ > 0 || captures_->failed > 0 || captures_->pending > 0 ? 1 : 0;
}

void ScriptPlayer::requestScreenshot(const ScriptCommand& command) {
    std::shared_ptr<Captures> captures = captures_;
    // Counted before the request, so the callback finds its own capture in the count however early
    // it runs.
    ++captures->pending;
    int line = command.line;
    engine::utils::captureScreen(
        [captures, line](bool succeeded, const std::string& fullPath) {
            --captures->pending;
            if (!succeeded) {
                ++captures->failed;
                std::fprintf(stderr, "screenshot (line %d): could not write %s\n", line,
                             fullPath.c_str());
            }
        },
        command.path);
}

// A failure is counted for the exit code and the script plays on. An empty path goes to
// writeSceneDump as it is; only a named file is resolved to the writable folder.
void ScriptPlayer::dump(const ScriptCommand& command) {
    std::string path;
    if (!command.path.empty()) {
        path = engine::FileUtils::getInstance()->writablePathFor(command.path);
        // No writable folder, or a name that would leave it.
        if (path.empty()) {
            ++failures_;
            std::fprintf(stderr, "dump (line %d): nowhere to write '%s'\n", command.line,
                         command.path.c_str());
            return;
        }
    }
    std::string whyNot;
    if (!writeSceneDump(path, whyNot)) {
        ++failures_;
        std::fprintf(stderr, "dump (line %d): %s\n", command.line, whyNot.c_str());
    }
}

}  // namespace runner
