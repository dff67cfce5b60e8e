// RecordingWriter: a version 3 recording, written as the frames run.
#include <algorithm>
#include <cstdio>

#include "OutputFile.h"
#include "Recording.h"
#include "RecordingCodec.h"

namespace runner {

namespace {

// Pads with zeros to at least the given digits and cuts nothing off: 10 with 2 digits gives "0a".
// The buffer holds the 16 digits of a full 64-bit value with room to spare.
std::string hex(std::uint64_t value, int digits) {
    char text[24];
    std::snprintf(text, sizeof text, "%0*llx", digits, static_cast<unsigned long long>(value));
    return text;
}

std::string point(const engine::Point& at) {
    return shortestDecimal(at.x) + " " + shortestDecimal(at.y);
}

// " 3" for touch 3; nothing for touch 0.
std::string idSuffix(int touchId) {
    return touchId == 0 ? "" : " " + std::to_string(touchId);
}

}  // namespace

RecordingWriter::~RecordingWriter() {
    close();
}

// Resets whatever the previous recording left, so one writer can serve several files in turn. On
// failure file_ stays null, and the writing methods then do nothing.
bool RecordingWriter::open(const std::string& path, const engine::Size& device,
                           const StartState& start, std::string& whyNot) {
    close();
    file_ = openOutputStream(path, whyNot);
    if (!file_)
        return false;
    path_ = path;
    failed_ = ended_ = false;
    framesDone_ = lastCheckFrame_ = 0;
    written_.reset();
    // A recording that keeps to this delta from its first frame gets no "d" field.
    writtenDelta_ = kFixedFrameDelta;
    touches_ = TouchTracker();
    lastChecked_.clear();
    char head[96];
    std::snprintf(head, sizeof head, "%s %d\ndevice %d %d\n", kRecordingMagic, kRecordingVersion,
                  static_cast<int>(device.width), static_cast<int>(device.height));
    write(head);
    writeStart(start);
    return true;
}

// Failures gather in failed_ instead of stopping the run; the caller learns of them from close().
void RecordingWriter::write(const std::string& text) {
    if (file_)
        failed_ |= std::fputs(text.c_str(), file_) < 0;
}

// "settings none" means there were no stored settings; an empty string gives "settings 0" with no
// data lines.
void RecordingWriter::writeStart(const StartState& start) {
    write("assets " + start.assets + "\n");
    if (!start.settings) {
        write("settings none\n");
        return;
    }
    const std::string& bytes = *start.settings;
    write("settings " + std::to_string(bytes.size()) + "\n");
    for (std::size_t at = 0; at < bytes.size(); at += kSettingsBytesPerLine) {
        std::string line = "data ";
        // The cast to unsigned char matters: a negative char would widen to sixteen hex digits
        // instead of two.
        for (std::size_t i = at; i < bytes.size() && i < at + kSettingsBytesPerLine; ++i)
            line += hex(static_cast<unsigned char>(bytes[i]), 2);
        write(line + "\n");
    }
}

std::string RecordingWriter::inputLine(const InputEvent& event) {
    using Kind = InputEvent::Kind;
    switch (event.kind) {
        case Kind::Move: {
            // A move of a touch that is down: how far each coordinate's bits went.
            if (!touches_.isDown(event.touchId))
                break;
            // This is the touch's point before the event, because writeFrame() applies an event to
            // touches_ only after its line is made.
            const engine::Point from = touches_.lastPoint(event.touchId);
            std::string line = "m";
            appendSigned(line, orderedBits(event.point.x) - orderedBits(from.x));
            appendSigned(line, orderedBits(event.point.y) - orderedBits(from.y));
            return line + idSuffix(event.touchId);
        }
        case Kind::Down:
        case Kind::Up:
            return std::string(kindName(event.kind)) + " " + point(event.point) +
                   idSuffix(event.touchId);
        case Kind::Cancel:
            return "cancel" + idSuffix(event.touchId);
        case Kind::Background:
        case Kind::Foreground:
        case Kind::Key:
            break;
    }
    // A move the reader could not place is written whole (and refused by it as today).
    if (event.kind == Kind::Move)
        return "move " + point(event.point) + idSuffix(event.touchId);
    return describe(event);
}

// Runs before frameDone() for the same frame, so the input lines stand above that frame's digest
// line.
void RecordingWriter::writeFrame(const std::vector<InputEvent>& input, float delta) {
    if (!file_ || ended_)
        return;
    for (const InputEvent& event : input) {
        write(inputLine(event) + "\n");
        touches_.apply(event);
    }
    // Kept for writeFrameDigests(), which puts it on the digest line if it changed.
    delta_ = delta;
}

void RecordingWriter::frameDone(bool background) {
    if (!file_ || ended_)
        return;
    // One reading of the state serves both the digest line and the check, so the two agree.
    const StateDetail state = readStateDetail(background);
    writeFrameDigests(digestRunningState(state));
    // writeFrameDigests() has just counted this frame, so checks fall on whole multiples of
    // kFramesPerCheck, and the first comes only after that many frames.
    if (framesDone_ % kFramesPerCheck == 0)
        writeCheck(state, digestRunningScene(DigestFormat::Version3));
}

// The scene digest is written for each frame, the other parts only when they differ from the line
// before. If only the game's random state moved, the line is the scene digits, then "g" and its
// digits.
void RecordingWriter::writeFrameDigests(const StateParts& parts) {
    if (!file_)
        return;
    ++framesDone_;
    const FrameDigests digests = truncatedDigests(parts);
    std::string line = base62(digests.scene, kSceneDigits);
    auto part = [&](char tag, std::uint64_t value, std::uint64_t before) {
        if (!written_ || value != before)
            line += tag + base62(value, kPartDigits);
    };
    // The default is never compared: with written_ empty, part() writes all four fields.
    const FrameDigests before = written_.value_or(FrameDigests{});
    part('t', digests.touches, before.touches);
    part('s', digests.settings, before.settings);
    part('g', digests.gameRandom, before.gameRandom);
    part('e', digests.engineRandom, before.engineRandom);
    if (delta_ != writtenDelta_) {
        line += "d" + shortestDecimal(delta_);
        writtenDelta_ = delta_;
    }
    written_ = digests;
    write(line + "\n");
    // Flushing per frame keeps the finished frames in the file if the process dies later.
    failed_ |= std::fflush(file_) != 0;
}

// Describes the state in full but the scene only as changes since lastChecked_, so checks build on
// one another and must be read in order.
std::string RecordingWriter::checkText(const StateDetail& state, const SceneDigest& scene) const {
    std::string text = "check " + std::to_string(framesDone_) + "\n";
    text += state.background ? "touches background" : "touches foreground";
    for (const auto& [id, at] : state.touches)
        text += " " + std::to_string(id) + " " + point(at);
    text += "\n";
    for (const auto& [key, value] : state.settings)
        text += "setting " + key + " " + value + "\n";
    text += "random " + hex(state.gameRandom, 12) + " " + hex(state.engineRandom, 16) + "\n";
    // Paths come in order, so each mostly repeats the one above: only the rest is written.
    auto shortened = [](const std::string& path, const std::string* previous) {
        std::size_t shared = 0;
        if (previous) {
            // The limit leaves at least one character to write. After "a/b/c", the path "a/b/d"
            // shares 4 and becomes "4 d"; the first path has nothing above it and starts with 0.
            const std::size_t most = std::min(previous->size(), path.size() - 1);
            while (shared < most && (*previous)[shared] == path[shared])
                ++shared;
        }
        return std::to_string(shared) + " " + path.substr(shared);
    };
    const std::string* previous = nullptr;
    for (const auto& [path, digest] : scene) {
        auto last = lastChecked_.find(path);
        const bool known = last != lastChecked_.end();
        if (known && last->second == digest)
            continue;
        // Only the digests that changed; all three for a node new since the last check.
        std::string fields;
        if (!known || last->second.position != digest.position)
            fields += "p" + base62(digest.position, kNodeDigits);
        if (!known || last->second.appearance != digest.appearance)
            fields += "a" + base62(digest.appearance, kNodeDigits);
        if (!known || last->second.text != digest.text)
            fields += "t" + base62(digest.text, kNodeDigits);
        text += "n " + shortened(path, previous) + " " + fields + "\n";
        // Set only for written nodes: the shared count refers to the line above in the file, not
        // to a skipped neighbour in the scene.
        previous = &path;
    }
    // The "gone" lines count afresh, so the first of them carries its whole path.
    previous = nullptr;
    for (const auto& [path, digest] : lastChecked_) {
        if (scene.count(path))
            continue;
        text += "gone " + shortened(path, previous) + "\n";
        previous = &path;
    }
    return text;
}

void RecordingWriter::writeCheck(const StateDetail& state, const SceneDigest& scene) {
    if (!file_)
        return;
    write(checkText(state, scene));
    failed_ |= std::fflush(file_) != 0;
    // Must follow checkText(), which compares against the old value.
    lastChecked_ = scene;
    lastCheckFrame_ = framesDone_;
}

// Adds a last check unless the latest frame already has one: after a check at frame 600, ending at
// 600 gives just the "end" line, ending at 601 puts a check of 601 before it. Without frames there
// is no check and the digest is 0.
std::string RecordingWriter::endLines(const StateDetail& state, const SceneDigest& scene) const {
    std::string text;
    if (framesDone_ > 0 && lastCheckFrame_ != framesDone_)
        text = checkText(state, scene);
    const std::uint64_t last = written_ ? written_->scene : 0;
    return text + "end " + std::to_string(framesDone_) + " " + base62(last, kSceneDigits) + "\n";
}

void RecordingWriter::writeEnd(const StateDetail& state, const SceneDigest& scene) {
    if (!file_ || ended_)
        return;
    write(endLines(state, scene));
    failed_ |= std::fflush(file_) != 0;
    lastCheckFrame_ = framesDone_;
    // From here writeFrame(), frameDone() and writeEnd() do nothing, so no frame follows the end
    // line.
    ended_ = true;
}

void RecordingWriter::writeEnd(bool background) {
    if (file_ && !ended_)
        writeEnd(readStateDetail(background), digestRunningScene(DigestFormat::Version3));
}

// Gives the ending the file would get now, without writing it or changing the writer; recording
// can go on afterwards.
std::string RecordingWriter::endText(bool background) const {
    if (!file_ || ended_)
        return {};
    return endLines(readStateDetail(background), digestRunningScene(DigestFormat::Version3));
}

// Does not write the end lines; writeEnd() must come first. A second call returns the same result
// again.
bool RecordingWriter::close() {
    if (!file_)
        return !failed_;
    failed_ |= std::fclose(file_) != 0;
    file_ = nullptr;
    return !failed_;
}

}  // namespace runner
