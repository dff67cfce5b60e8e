// Recording: the line format, its hostile-input checks and the writer.
#include "Recording.h"

#include <cerrno>
#include <cstring>

#include "TextLines.h"
#include "TouchTracker.h"

namespace runner {

namespace {

using InputKind = InputEvent::Kind;

struct Reader {
    Recording recording;
    TouchTracker touches;
    RecordedFrame pending;
    int headerLines = 0;  // 0: expect the magic, 1: expect the device, 2: body

    // Empty on success, else why the line is wrong.
    std::string line(const std::vector<std::string_view>& w) {
        if (headerLines == 0)
            return magic(w);
        if (headerLines == 1)
            return device(w);
        return body(w);
    }

    std::string magic(const std::vector<std::string_view>& w) {
        if (w.size() != 2 || w[0] != kRecordingMagic)
            return "not a zellivan recording";
        auto version = parseInteger(w[1], 0, 1000000);
        if (!version || *version != kRecordingVersion) {
            return "unsupported recording version '" + std::string(w[1]) + "'";
        }
        headerLines = 1;
        return {};
    }

    std::string device(const std::vector<std::string_view>& w) {
        if (w.size() != 3 || w[0] != "device")
            return "expected 'device WIDTH HEIGHT'";
        auto width = parseInteger(w[1], 1, 16384);
        auto height = parseInteger(w[2], 1, 16384);
        if (!width || !height)
            return "bad device size";
        recording.device = engine::Size(static_cast<float>(*width), static_cast<float>(*height));
        headerLines = 2;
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
            pending.delta = static_cast<float>(*delta);
            recording.frames.push_back(std::move(pending));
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
            char key = w.size() == 2 && w[1].size() == 1 ? desktopKey(w[1][0]) : 0;
            if (!key)
                return "expected 'key' and one of " + std::string(kDesktopKeys);
            event.kind = InputKind::Key;
            event.key = key;
        } else {
            return "unknown line '" + std::string(name) + "'";
        }
        std::string why = touches.apply(event);
        if (!why.empty())
            return why;
        pending.input.push_back(event);
        return {};
    }
};

}  // namespace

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
        if (const char* why = unreadableLineReason(rawLine))
            return fail(why);
        auto words = splitWords(stripComment(rawLine));
        if (words.empty())
            return true;
        std::string why = reader.line(words);
        return why.empty() ? true : fail(why);
    });
    if (!result.error && reader.headerLines < 2) {
        result.error = ParseError{lastLine + 1, "", "the recording has no header"};
    }
    // Input after the last frame never reached the game when it was recorded; drop it.
    if (!result.error)
        result.recording = std::move(reader.recording);
    return result;
}

RecordingWriter::~RecordingWriter() {
    close();
}

bool RecordingWriter::open(const std::string& path, const engine::Size& device,
                           std::string& whyNot) {
    close();
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        whyNot = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    failed_ = std::fprintf(file_, "%s %d\ndevice %d %d\n", kRecordingMagic, kRecordingVersion,
                           static_cast<int>(device.width), static_cast<int>(device.height)) < 0;
    return true;
}

void RecordingWriter::writeFrame(const std::vector<InputEvent>& input, float delta) {
    if (!file_)
        return;
    for (const InputEvent& event : input) {
        failed_ |= std::fprintf(file_, "%s\n", describe(event).c_str()) < 0;
    }
    failed_ |= std::fprintf(file_, "frame %.9g\n", static_cast<double>(delta)) < 0;
    failed_ |= std::fflush(file_) != 0;
}

bool RecordingWriter::close() {
    if (!file_)
        return !failed_;
    failed_ |= std::fclose(file_) != 0;
    file_ = nullptr;
    return !failed_;
}

}  // namespace runner
