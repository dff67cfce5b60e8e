// Recording: the line format, its hostile-input checks and the writer.
#include "Recording.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Options.h"
#include "OutputFile.h"
#include "TextLines.h"
#include "TouchTracker.h"

namespace runner {

namespace {

using InputKind = InputEvent::Kind;

// Only lower-case digits pass, as the writer produces them. hex32 relies on this and has no check
// of its own.
bool isHexDigest(std::string_view word, std::size_t digits) {
    return word.size() == digits && word.find_first_not_of("0123456789abcdef") == word.npos;
}

// Needs lower-case hex digits, at most eight, or the top bits are shifted out. "1f" gives 1 * 16 +
// 15 = 31.
std::uint32_t hex32(std::string_view word) {
    std::uint32_t value = 0;
    for (char c : word)
        value = value * 16 + static_cast<std::uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    return value;
}

// Takes a recording one line at a time, already split into at least one word. `expect` names the
// header line due next and ends at Body, where frames, input and checks may mix. Input gathers in
// `pending` until a frame line closes it.
struct Reader {
    enum class Expect { Magic, Device, Assets, Settings, SettingsData, Body };

    Recording recording;
    // Carries the state of the fingers from event to event through the whole recording, so it
    // isn't reset at a frame.
    TouchTracker touches;
    RecordedFrame pending;
    Expect expect = Expect::Magic;
    int version = 0;
    std::size_t settingsLeft = 0;
    // These three totals run over the whole recording, not one frame or check, so many small
    // entries can't get past the limits.
    std::size_t events = 0;
    std::size_t nodes = 0;
    std::size_t pathBytes = 0;
    bool inCheck = false;  // node and gone lines belong to the check above them

    // Empty on success, else why the line is wrong.
    std::string line(const std::vector<std::string_view>& w) {
        switch (expect) {
            case Expect::Magic:
                return magic(w);
            case Expect::Device:
                return device(w);
            case Expect::Assets:
                return assets(w);
            case Expect::Settings:
                return settings(w);
            case Expect::SettingsData:
                return settingsData(w);
            case Expect::Body:
                break;
        }
        // Handled before `inCheck` is cleared, so a run of these lines stays attached to its
        // check. Any other body line ends the run.
        if (w[0] == "node" || w[0] == "gone")
            return checkEntry(w);
        inCheck = false;
        if (w[0] == "check")
            return check(w);
        return body(w);
    }

    bool headerDone() const { return expect == Expect::Body; }

    std::string magic(const std::vector<std::string_view>& w) {
        if (w.size() != 2 || w[0] != kRecordingMagic)
            return "not a zellivan recording";
        auto number = parseInteger(w[1], 0, 1000000);
        if (!number || *number < 1 || *number > kRecordingVersion) {
            return "unsupported recording version '" + std::string(w[1]) + "'";
        }
        // Kept because device() chooses the next header line by it.
        version = static_cast<int>(*number);
        expect = Expect::Device;
        return {};
    }

    std::string device(const std::vector<std::string_view>& w) {
        if (w.size() != 3 || w[0] != "device")
            return "expected 'device WIDTH HEIGHT'";
        // The same screens the command line accepts: a hostile size could stall the game.
        auto size = parseDeviceSize(std::string(w[1]) + "x" + std::string(w[2]));
        if (!size)
            return "bad device size";
        recording.device = *size;
        // Version 1 has no start state: its frames follow the device line at once and
        // `recording.start` stays empty.
        expect = version >= 2 ? Expect::Assets : Expect::Body;
        return {};
    }

    std::string assets(const std::vector<std::string_view>& w) {
        if (w.size() != 2 || w[0] != "assets" || !isHexDigest(w[1], 16))
            return "expected 'assets' and 16 hex digits";
        // settings() and settingsData() dereference `start` unchecked. They are reached only
        // through this line.
        recording.start.emplace();
        recording.start->assets = std::string(w[1]);
        expect = Expect::Settings;
        return {};
    }

    std::string settings(const std::vector<std::string_view>& w) {
        if (w.size() != 2 || w[0] != "settings")
            return "expected 'settings BYTES' or 'settings none'";
        // The body follows unless a positive byte count changes that below. "settings none" leaves
        // the settings absent, while "settings 0" makes them present but empty.
        expect = Expect::Body;
        if (w[1] == "none")
            return {};
        auto bytes = parseInteger(w[1], 0, kMaxRecordedSettingsBytes);
        if (!bytes)
            return "bad settings size '" + std::string(w[1]) + "'";
        recording.start->settings.emplace();
        settingsLeft = static_cast<std::size_t>(*bytes);
        if (settingsLeft > 0)
            expect = Expect::SettingsData;
        return {};
    }

    std::string settingsData(const std::vector<std::string_view>& w) {
        if (w.size() != 2 || w[0] != "data")
            return "expected 'data HEX' (" + std::to_string(settingsLeft) +
                   " settings bytes to come)";
        std::string_view hex = w[1];
        const std::size_t bytes = hex.size() / 2;
        // Each data line must hold whole bytes, at least one, and no more than are still to come,
        // so `settingsLeft` can't wrap below zero.
        if (hex.size() % 2 != 0 || bytes == 0 || bytes > kSettingsBytesPerLine ||
            bytes > settingsLeft || hex.find_first_not_of("0123456789abcdef") != hex.npos) {
            return "bad settings data";
        }
        std::string& settings = *recording.start->settings;
        // Two digits make one byte: "4142" appends 0x41 and 0x42.
        for (std::size_t i = 0; i < bytes; ++i)
            settings.push_back(static_cast<char>(hex32(hex.substr(2 * i, 2))));
        settingsLeft -= bytes;
        if (settingsLeft == 0)
            expect = Expect::Body;
        return {};
    }

    std::string check(const std::vector<std::string_view>& w) {
        if (w.size() != 2)
            return "expected 'check FRAME'";
        auto frame = parseInteger(w[1], 1, static_cast<std::int64_t>(kMaxRecordedFrames));
        if (!frame)
            return "bad check frame '" + std::string(w[1]) + "'";
        // A check has to stand right after the frame it names: "check 60" is accepted only when
        // exactly 60 frames have been read.
        if (static_cast<std::size_t>(*frame) != recording.frames.size())
            return "check of frame " + std::to_string(*frame) + " after " +
                   std::to_string(recording.frames.size()) + " frames";
        // Waiting input belongs to the next frame, so a check here would split that frame.
        if (!pending.input.empty())
            return "check between a frame's input";
        // The number already equals the frame count, so what this catches is a second check of the
        // same frame.
        if (!recording.checks.empty() &&
            recording.checks.back().frame >= static_cast<std::uint64_t>(*frame)) {
            return "check out of order";
        }
        recording.checks.push_back({static_cast<std::uint64_t>(*frame), {}, {}});
        inCheck = true;
        return {};
    }

    std::string checkEntry(const std::vector<std::string_view>& w) {
        if (!inCheck)
            return "'" + std::string(w[0]) + "' outside a check";
        // Counts node and gone lines together.
        if (++nodes > kMaxRecordedNodes)
            return "too many node digests";
        RecordedCheck& check = recording.checks.back();
        if (w[0] == "gone") {
            if (w.size() != 2)
                return "expected 'gone PATH'";
            if ((pathBytes += w[1].size()) > kMaxRecordedPathBytes)
                return "too many node paths";
            check.gone.emplace_back(w[1]);
            return {};
        }
        if (w.size() != 6 || !isHexDigest(w[3], 8) || !isHexDigest(w[4], 8) ||
            !isHexDigest(w[5], 8)) {
            return "expected 'node SHARED PATH' and three digests of 8 hex digits";
        }
        // Paths are shortened against the node line before, within the same check. The first one
        // has nothing to share, so its shared length must be 0.
        const std::string* last = check.changed.empty() ? nullptr : &check.changed.back().first;
        auto shared = parseInteger(w[1], 0, last ? static_cast<std::int64_t>(last->size()) : 0);
        if (!shared)
            return "bad shared length '" + std::string(w[1]) + "'";
        // After "a/cat1", the words "5 2" keep the five characters "a/cat" and build "a/cat2".
        // This is a copy, so the append below may move the vector that `last` points into.
        std::string path = last ? last->substr(0, static_cast<std::size_t>(*shared)) : "";
        path += w[2];
        if (path.size() > kMaxNodePathLength)
            return "node path too long";
        // A short line can repeat a long path: count what is built, not what is read.
        if ((pathBytes += path.size()) > kMaxRecordedPathBytes)
            return "too many node paths";
        check.changed.emplace_back(std::move(path),
                                   NodeDigest{hex32(w[3]), hex32(w[4]), hex32(w[5])});
        return {};
    }

    std::string body(const std::vector<std::string_view>& w) {
        std::string_view name = w[0];
        if (name == "frame") {
            if (w.size() != 2)
                return "expected 'frame SECONDS'";
            auto delta = parseNumber(w[1], 0.0, kMaxRecordedDelta);
            if (!delta)
                return "bad frame delta '" + std::string(w[1]) + "'";
            if (recording.frames.size() >= kMaxRecordedFrames)
                return "too many frames";
            pending.delta = static_cast<float>(*delta);
            // The frame takes all input read since the previous frame line, so events stand above
            // the frame they belong to.
            recording.frames.push_back(std::move(pending));
            // Starts the next frame with no input and a default delta.
            pending = RecordedFrame{};
            return {};
        }
        InputEvent event;
        if (name == "down" || name == "move" || name == "up") {
            if (w.size() != 4)
                return "expected '" + std::string(name) + " X Y ID'";
            auto x = parseNumber(w[1], -kMaxCoordinate, kMaxCoordinate);
            auto y = parseNumber(w[2], -kMaxCoordinate, kMaxCoordinate);
            auto id = parseInteger(w[3], 0, kMaxTouchId);
            if (!x || !y)
                return "bad coordinate";
            if (!id)
                return "bad touch id '" + std::string(w[3]) + "'";
            event.kind = name == "down"   ? InputKind::Down
                         : name == "move" ? InputKind::Move
                                          : InputKind::Up;
            event.touchId = static_cast<int>(*id);
            event.point = engine::Point(static_cast<float>(*x), static_cast<float>(*y));
        } else if (name == "cancel") {
            if (w.size() != 2)
                return "expected 'cancel ID'";
            auto id = parseInteger(w[1], 0, kMaxTouchId);
            if (!id)
                return "bad touch id '" + std::string(w[1]) + "'";
            event.kind = InputKind::Cancel;
            event.touchId = static_cast<int>(*id);
        } else if (name == "background" || name == "foreground") {
            if (w.size() != 1)
                return "extra argument '" + std::string(w[1]) + "'";
            event.kind = name == "background" ? InputKind::Background : InputKind::Foreground;
        } else if (name == "key") {
            // Exactly one character is allowed, and a 0 from desktopKey() counts as no such key.
            char key = w.size() == 2 && w[1].size() == 1 ? desktopKey(w[1][0]) : 0;
            if (!key)
                return "expected 'key' and one of " + std::string(kDesktopKeys);
            event.kind = InputKind::Key;
            event.key = key;
        } else {
            return "unknown line '" + std::string(name) + "'";
        }
        // Well-formed words aren't enough: the event must also fit the touches before it. A
        // non-empty answer rejects the line.
        std::string why = touches.apply(event);
        if (!why.empty())
            return why;
        if (++events > kMaxRecordedEvents)
            return "too many input events";
        pending.input.push_back(event);
        return {};
    }
};

}  // namespace

// Feeds each line that has words to a Reader, and the first complaint becomes the error with its
// line number. The recording is handed over only when no error was found, so a caller never gets a
// partial one.
RecordingParseResult parseRecording(std::string_view text) {
    RecordingParseResult result;
    Reader reader;
    int lastLine = 0;
    forEachLine(text, [&](int number, std::string_view rawLine) {
        lastLine = number;
        auto fail = [&](std::string reason) {
            result.error = parseErrorAt(number, rawLine, std::move(reason));
            return false;
        };
        // Looks at the raw line, so text inside a comment has to be readable too.
        if (const char* why = unreadableLineReason(rawLine))
            return fail(why);
        auto words = splitWords(stripComment(rawLine));
        if (words.empty())
            return true;
        std::string why = reader.line(words);
        return why.empty() ? true : fail(why);
    });
    if (!result.error && !reader.headerDone()) {
        result.error = ParseError{lastLine + 1, "",
                                  reader.expect == Reader::Expect::SettingsData
                                      ? "the settings bytes are cut short"
                                      : "the recording has no header"};
    }
    // A header alone would replay nothing and pass for a good run.
    if (!result.error && reader.recording.frames.empty()) {
        result.error = ParseError{lastLine + 1, "", "the recording holds no frame"};
    }
    // Input after the last frame never reached the game when it was recorded; drop it.
    if (!result.error)
        result.recording = std::move(reader.recording);
    return result;
}

// The result of close() is dropped here. A caller who wants to know whether the recording was
// written must call close() first.
RecordingWriter::~RecordingWriter() {
    close();
}

bool RecordingWriter::open(const std::string& path, const engine::Size& device,
                           const StartState& start, std::string& whyNot) {
    // A writer can be used again: an earlier recording is finished before the new file is opened.
    close();
    file_ = openOutputStream(path, whyNot);
    if (!file_)
        return false;
    // Assigned rather than or-ed, which clears a failure left by an earlier recording. From here
    // on `failed_` only gathers failures, and close() reports them.
    failed_ = std::fprintf(file_, "%s %d\ndevice %d %d\n", kRecordingMagic, kRecordingVersion,
                           static_cast<int>(device.width), static_cast<int>(device.height)) < 0;
    writeStart(start);
    framesDone_ = 0;
    // With nothing to compare against, the first check lists every node of the scene.
    lastChecked_.clear();
    return true;
}

void RecordingWriter::writeStart(const StartState& start) {
    failed_ |= std::fprintf(file_, "assets %s\n", start.assets.c_str()) < 0;
    // "none" and a size of 0 differ: the reader restores the first as absent settings and the
    // second as empty ones.
    if (!start.settings) {
        failed_ |= std::fputs("settings none\n", file_) < 0;
        return;
    }
    const std::string& bytes = *start.settings;
    failed_ |= std::fprintf(file_, "settings %zu\n", bytes.size()) < 0;
    for (std::size_t at = 0; at < bytes.size(); at += kSettingsBytesPerLine) {
        std::string line = "data ";
        for (std::size_t i = at; i < bytes.size() && i < at + kSettingsBytesPerLine; ++i) {
            static constexpr char kHex[] = "0123456789abcdef";
            // A plain char may be negative and would then index outside kHex. Byte 0xe9 gives 14
            // and 9, written as "e9".
            const auto byte = static_cast<unsigned char>(bytes[i]);
            line += kHex[byte >> 4];
            line += kHex[byte & 15];
        }
        line += '\n';
        failed_ |= std::fputs(line.c_str(), file_) < 0;
    }
}

// Call this once after each writeFrame(). The count kept here becomes the check's number, and the
// reader refuses a check whose number isn't that of the frames above it.
void RecordingWriter::frameDone() {
    if (!file_)
        return;
    if (++framesDone_ % kFramesPerCheck == 0)
        writeCheck(framesDone_, digestRunningScene());
}

void RecordingWriter::writeCheck(std::uint64_t frame, const SceneDigest& scene) {
    if (!file_)
        return;
    failed_ |= std::fprintf(file_, "check %llu\n", static_cast<unsigned long long>(frame)) < 0;
    // Starts empty for each check, just as the reader compares only within one check.
    const std::string* previous = nullptr;
    for (const auto& [path, digest] : scene) {
        // Only nodes that are new or changed since the last check are written.
        auto last = lastChecked_.find(path);
        if (last != lastChecked_.end() && last->second == digest)
            continue;
        // Paths come in order, so each mostly repeats the one above: only the rest is written.
        std::size_t shared = 0;
        if (previous) {
            // The limit of size() - 1 leaves at least one character to write; otherwise the line
            // would lack a word and the reader would refuse it. "a/cat1" after "a/cat" shares 5
            // and writes "1".
            const std::size_t most = std::min(previous->size(), path.size() - 1);
            while (shared < most && (*previous)[shared] == path[shared])
                ++shared;
        }
        failed_ |=
            std::fprintf(file_, "node %zu %s %08x %08x %08x\n", shared, path.c_str() + shared,
                         digest.position, digest.appearance, digest.text) < 0;
        // Moves on only for nodes actually written. A skipped node never reaches the reader, so
        // its path can't serve as the base for the next.
        previous = &path;
    }
    // Nodes that were in the last check but have left the scene. This must run before
    // `lastChecked_` is replaced.
    for (const auto& [path, digest] : lastChecked_) {
        if (!scene.count(path))
            failed_ |= std::fprintf(file_, "gone %s\n", path.c_str()) < 0;
    }
    failed_ |= std::fflush(file_) != 0;
    // Stores the whole scene, unchanged nodes included, as the base for the next check.
    lastChecked_ = scene;
}

void RecordingWriter::writeFrame(const std::vector<InputEvent>& input, float delta) {
    if (!file_)
        return;
    // Input goes above its frame line, because the reader gives a frame the events it has met
    // since the one before. The text from describe() must therefore be what Reader::body()
    // accepts.
    for (const InputEvent& event : input) {
        failed_ |= std::fprintf(file_, "%s\n", describe(event).c_str()) < 0;
    }
    // Nine significant digits bring back the same float when read: 1/60 is written as
    // 0.0166666675.
    failed_ |= std::fprintf(file_, "frame %.9g\n", static_cast<double>(delta)) < 0;
    // Flushing after every frame leaves the finished frames in the file even if the program
    // crashes later.
    failed_ |= std::fflush(file_) != 0;
}

// May be called again: with no file open it repeats the earlier result. fclose() counts too, since
// a write can still fail while the buffer empties, and clearing `file_` keeps the destructor from
// closing twice.
bool RecordingWriter::close() {
    if (!file_)
        return !failed_;
    failed_ |= std::fclose(file_) != 0;
    file_ = nullptr;
    return !failed_;
}

}  // namespace runner
