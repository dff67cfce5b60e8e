// ReplayFrames: the frame-by-frame comparison of a replay with its recording.
#include "ReplayFrames.h"

#include <cstdio>

#include "Session.h"

namespace runner {

namespace {

void printError(const ParseError& error, const std::string& fileName) {
    std::fprintf(stderr, "%s\n", error.format(fileName).c_str());
}

// "the scene", "the stored settings and the scene", ...
std::string joinParts(const std::vector<const char*>& parts) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            text += i + 1 == parts.size() ? " and " : ", ";
        text += parts[i];
    }
    return text;
}

}  // namespace

bool checkRecording(RecordingReader& reader, const std::string& fileName) {
    using Item = RecordingReader::Item;
    // A reading stopped by a signal says nothing: the run ends as the signal asked.
    if (!reader.readHeader()) {
        if (!reader.stopped())
            printError(reader.error(), fileName);
        return false;
    }
    for (Item item = reader.next(); item != Item::Done; item = reader.next()) {
        if (item == Item::Error) {
            if (!reader.stopped())
                printError(reader.error(), fileName);
            return false;
        }
    }
    // A header alone would replay nothing and pass for a good run.
    if (reader.framesRead() == 0) {
        printError(ParseError{reader.linesRead() + 1, "", "the recording holds no frame"},
                   fileName);
        return false;
    }
    return true;
}

ReplayFrames::ReplayFrames(std::unique_ptr<RecordingReader> reader, std::string fileName)
    : reader_(std::move(reader)),
      fileName_(std::move(fileName)),
      format_(reader_->header().version >= 3 ? DigestFormat::Version3 : DigestFormat::Version2) {}

std::optional<float> ReplayFrames::stop(int exitCode) {
    exitCode_ = exitCode;
    over_ = true;
    return std::nullopt;
}

std::optional<float> ReplayFrames::nextFrame(Session& session) {
    using Item = RecordingReader::Item;
    if (over_)
        return std::nullopt;
    if (framesRun_ > 0 && !matchesFrame(session))
        return stop(1);
    for (;;) {
        switch (reader_->next()) {
            case Item::Check:
                if (!matchesCheck(reader_->check(), session))
                    return stop(1);
                continue;
            case Item::Frame: {
                const RecordedFrame& frame = reader_->frame();
                for (const InputEvent& event : frame.input)
                    session.queue(event);
                expected_ = frame.digests;
                ++framesRun_;
                return frame.delta;
            }
            case Item::End:
                continue;
            case Item::Done:
                // A version 3 file always ends on a check; an older one may not.
                if (driftFrame_ > 0) {
                    std::fprintf(stderr, "replay: no check came after frame %llu to say more\n",
                                 static_cast<unsigned long long>(driftFrame_));
                    return stop(1);
                }
                return stop(0);
            case Item::Error:
                if (reader_->stopped())
                    return stop(0);
                // The file changed since it was checked.
                printError(reader_->error(), fileName_);
                return stop(2);
        }
    }
}

bool ReplayFrames::matchesFrame(Session& session) {
    if (!expected_ || driftFrame_ > 0)
        return true;
    const StateDetail here = readStateDetail(session.isInBackground());
    const FrameDigests now = truncatedDigests(digestRunningState(here));
    if (now == *expected_)
        return true;
    const auto frame = static_cast<unsigned long long>(framesRun_);
    // Touches change with the input alone, so the state here says all there is to say.
    if (now.touches != expected_->touches) {
        std::fprintf(stderr,
                     "replay: the game differs from the recording at frame %llu: the touches "
                     "differ (here: %s)\n",
                     frame, describeTouches(here).c_str());
        return false;
    }
    std::vector<const char*> parts;
    if (now.settings != expected_->settings)
        parts.push_back("the stored settings");
    if (now.gameRandom != expected_->gameRandom)
        parts.push_back("the game's random numbers");
    if (now.engineRandom != expected_->engineRandom)
        parts.push_back("the engine's random numbers");
    if (now.scene != expected_->scene)
        parts.push_back("the scene");
    // "the scene differs", "the stored settings and the scene differ"
    const char* verb = parts.size() == 1 && std::string(parts[0]) == "the scene" ? "s" : "";
    std::fprintf(stderr, "replay: the game differs from the recording at frame %llu: %s differ%s\n",
                 frame, joinParts(parts).c_str(), verb);
    // The next check names the node, the setting or the generator.
    driftFrame_ = framesRun_;
    return true;
}

bool ReplayFrames::matchesCheck(const RecordedCheck& check, Session& session) {
    std::string difference;
    if (check.state)
        difference = firstDifference(*check.state, readStateDetail(session.isInBackground()));
    if (difference.empty())
        difference = firstDifference(reader_->checkedScene(), digestRunningScene(format_));
    const auto frame = static_cast<unsigned long long>(check.frame);
    if (driftFrame_ > 0) {
        if (difference.empty()) {
            std::fprintf(stderr, "replay: by frame %llu the game is as recorded again\n", frame);
        } else {
            std::fprintf(stderr, "replay: at frame %llu: %s\n", frame, difference.c_str());
        }
        return false;
    }
    if (difference.empty())
        return true;
    std::fprintf(stderr, "replay: the game differs from the recording at frame %llu: %s\n", frame,
                 difference.c_str());
    return false;
}

}  // namespace runner
