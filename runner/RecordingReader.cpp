// RecordingReader: the line format of every version and its hostile-input checks, read from
// memory or streamed from a file a block at a time.
//
// Sections: lines; the header; the body (frames, input, checks, the end); the whole file.
#include "Recording.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include "Options.h"
#include "RecordingCodec.h"
#include "TextLines.h"

namespace runner {

namespace {

using InputKind = InputEvent::Kind;

bool isHex(std::string_view word, std::size_t digits) {
    return word.size() == digits && word.find_first_not_of("0123456789abcdef") == word.npos;
}

std::uint64_t hexValue(std::string_view word) {
    std::uint64_t value = 0;
    for (char c : word)
        value = value * 16 + static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    return value;
}

std::optional<int> touchId(std::string_view word) {
    auto id = parseInteger(word, 0, kMaxTouchId);
    return id ? std::optional<int>(static_cast<int>(*id)) : std::nullopt;
}

std::optional<float> coordinate(std::string_view word) {
    auto value = parseNumber(word, -kMaxCoordinate, kMaxCoordinate);
    return value ? std::optional<float>(static_cast<float>(*value)) : std::nullopt;
}

}  // namespace

FrameDigests truncatedDigests(const StateParts& parts) {
    return {parts.scene % kSceneDigestRange, parts.touches % kPartDigestRange,
            parts.settings % kPartDigestRange, parts.gameRandom % kPartDigestRange,
            parts.engineRandom % kPartDigestRange};
}

// --- Lines ----------------------------------------------------------------------------------

// The lines of the text or the file, numbered from 1. A file is read in blocks, so only the
// block and the line being read are ever held.
class RecordingReader::Lines {
  public:
    explicit Lines(std::string_view text) : text_(text) {}
    explicit Lines(int fd) : fd_(fd) {}
    ~Lines() {
        if (fd_ >= 0)
            ::close(fd_);
    }

    // The next line without its newline; false when there is none. `whole` is false for a
    // last line the file cut off before its newline.
    bool next(std::string_view& line, bool& whole) {
        if (fd_ >= 0)
            return nextFromFile(line, whole);
        textBefore_ = text_;
        if (text_.empty())
            return false;
        ++number_;
        const std::size_t end = text_.find('\n');
        whole = end != std::string_view::npos;
        line = text_.substr(0, end);
        text_ = whole ? text_.substr(end + 1) : std::string_view();
        return true;
    }
    // The line just read comes again from the next call.
    void unread() {
        --number_;
        if (fd_ >= 0)
            consumed_ = 0;
        else
            text_ = textBefore_;
    }
    int number() const { return number_; }
    const std::string& readError() const { return readError_; }

  private:
    bool nextFromFile(std::string_view& line, bool& whole) {
        // The lines read are dropped only when a block is added: dropping each one from the
        // front moved the rest of the block every line.
        start_ += consumed_;
        consumed_ = 0;
        std::size_t end = buffer_.find('\n', start_);
        // A line longer than any the format has is handed on as it is, to be refused.
        while (end == std::string::npos && !atEnd_ && buffer_.size() - start_ <= kMaxLineLength) {
            buffer_.erase(0, start_);
            start_ = 0;
            char block[64 * 1024];
            const ssize_t got = ::read(fd_, block, sizeof block);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                readError_ = std::strerror(errno);
                atEnd_ = true;
                break;
            }
            if (got == 0) {
                atEnd_ = true;
                break;
            }
            const std::size_t before = buffer_.size();
            buffer_.append(block, static_cast<std::size_t>(got));
            end = buffer_.find('\n', before);
        }
        if (start_ == buffer_.size())
            return false;
        ++number_;
        whole = end != std::string::npos;
        const std::size_t length = (whole ? end : buffer_.size()) - start_;
        line = std::string_view(buffer_).substr(start_, length);
        consumed_ = whole ? length + 1 : length;
        return true;
    }

    std::string_view text_;
    std::string_view textBefore_;
    int fd_ = -1;
    std::string buffer_;
    std::size_t start_ = 0;  // where the line being read begins in the buffer
    std::size_t consumed_ = 0;
    bool atEnd_ = false;
    int number_ = 0;
    std::string readError_;
};

RecordingReader::RecordingReader(std::string_view text, const Program& program)
    : lines_(std::make_unique<Lines>(text)),
      programName_(program.name),
      keys_(program.keys),
      lastDelta_(kFixedFrameDelta) {}

RecordingReader::~RecordingReader() = default;

std::unique_ptr<RecordingReader> RecordingReader::open(const std::string& path,
                                                       const Program& program,
                                                       std::string& whyNot) {
    // Without blocking: a FIFO with no writer would wait in open for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        whyNot = "cannot open " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        whyNot = path + " is not a regular file";
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    auto reader =
        std::unique_ptr<RecordingReader>(new RecordingReader(std::string_view(), program));
    reader->lines_ = std::make_unique<Lines>(fd);
    return reader;
}

int RecordingReader::linesRead() const {
    return lines_->number();
}

RecordingReader::Line RecordingReader::bad(std::string why) {
    why_ = std::move(why);
    return Line::Error;
}

RecordingReader::Item RecordingReader::fail(int line, std::string_view text, std::string reason) {
    error_ = parseErrorAt(line, text, std::move(reason));
    return Item::Error;
}

// Asked once every few thousand lines, so that the question costs nothing per line.
bool RecordingReader::stopRequestedAt(int line) {
    constexpr int kLinesPerAsk = 4096;
    if (!stopRequested_ || line % kLinesPerAsk != 0 || !stopRequested_())
        return false;
    stopped_ = true;
    fail(line, "", "the reading was stopped");
    return true;
}

// --- The header -----------------------------------------------------------------------------

bool RecordingReader::readHeader() {
    std::string_view raw;
    bool whole = true;
    bool done = false;
    while (!done && lines_->next(raw, whole)) {
        const int number = lines_->number();
        if (stopRequestedAt(number))
            return false;
        if (const char* why = unreadableLineReason(raw))
            return fail(number, raw, why), false;
        if (!whole)
            return fail(number, raw, "the recording is cut short: its last line is not whole"),
                   false;
        auto words = splitWords(stripComment(raw));
        if (words.empty())
            continue;
        std::string why = headerLine(words, done);
        if (!why.empty())
            return fail(number, raw, why), false;
    }
    if (!done) {
        fail(lines_->number() + 1, "",
             headerStep_ == 4 ? "the settings bytes are cut short" : "the recording has no header");
        return false;
    }
    return true;
}

// Steps: 0 the magic line, 1 the device, 2 the assets, 3 the settings, 4 their data.
std::string RecordingReader::headerLine(const std::vector<std::string_view>& w, bool& done) {
    switch (headerStep_) {
        case 0: {
            if (w.size() != 2 || w[0] != kRecordingMagic)
                return "not a " + programName_ + " recording";
            auto number = parseInteger(w[1], 0, 1000000);
            if (!number || *number < 1 || *number > kRecordingVersion)
                return "unsupported recording version '" + std::string(w[1]) + "'";
            header_.version = static_cast<int>(*number);
            headerStep_ = 1;
            return {};
        }
        case 1: {
            if (w.size() != 3 || w[0] != "device")
                return "expected 'device WIDTH HEIGHT'";
            // The same screens the command line accepts: a hostile size could stall the game.
            auto size = parseDeviceSize(std::string(w[1]) + "x" + std::string(w[2]));
            if (!size)
                return "bad device size";
            header_.device = *size;
            headerStep_ = 2;
            done = header_.version == 1;
            return {};
        }
        case 2:
            if (w.size() != 2 || w[0] != "assets" || !isHex(w[1], 16))
                return "expected 'assets' and 16 hex digits";
            header_.start.emplace();
            header_.start->assets = std::string(w[1]);
            headerStep_ = 3;
            return {};
        case 3: {
            if (w.size() != 2 || w[0] != "settings")
                return "expected 'settings BYTES' or 'settings none'";
            done = true;
            if (w[1] == "none")
                return {};
            auto bytes = parseInteger(w[1], 0, kMaxRecordedSettingsBytes);
            if (!bytes)
                return "bad settings size '" + std::string(w[1]) + "'";
            header_.start->settings.emplace();
            settingsLeft_ = static_cast<std::size_t>(*bytes);
            if (settingsLeft_ > 0) {
                done = false;
                headerStep_ = 4;
            }
            return {};
        }
        default: {
            if (w.size() != 2 || w[0] != "data")
                return "expected 'data HEX' (" + std::to_string(settingsLeft_) +
                       " settings bytes to come)";
            std::string_view hex = w[1];
            const std::size_t bytes = hex.size() / 2;
            if (hex.size() % 2 != 0 || bytes == 0 || bytes > kSettingsBytesPerLine ||
                bytes > settingsLeft_ || hex.find_first_not_of("0123456789abcdef") != hex.npos) {
                return "bad settings data";
            }
            std::string& settings = *header_.start->settings;
            for (std::size_t i = 0; i < bytes; ++i)
                settings.push_back(static_cast<char>(hexValue(hex.substr(2 * i, 2))));
            settingsLeft_ -= bytes;
            done = settingsLeft_ == 0;
            return {};
        }
    }
}

// --- The body -------------------------------------------------------------------------------

RecordingReader::Item RecordingReader::next() {
    std::string_view raw;
    bool whole = true;
    while (lines_->next(raw, whole)) {
        const int number = lines_->number();
        if (stopRequestedAt(number))
            return Item::Error;
        if (const char* why = unreadableLineReason(raw))
            return fail(number, raw, why);
        // A cut can leave the start of a line that reads as a whole one ("frame 0.").
        if (!whole)
            return fail(number, raw, "the recording is cut short: its last line is not whole");
        auto words = splitWords(stripComment(raw));
        if (words.empty())
            continue;
        if (ended_)
            return fail(number, raw, "a line after the end line");
        if (inCheck_ && isCheckEntry(words[0])) {
            why_ = checkEntry(words);
            if (!why_.empty())
                return fail(number, raw, why_);
            continue;
        }
        if (inCheck_) {
            // The check ends where another kind of line begins; that line is read next time.
            why_ = finishCheck();
            if (!why_.empty())
                return fail(number, raw, why_);
            lines_->unread();
            return Item::Check;
        }
        switch (bodyLine(words)) {
            case Line::Consumed:
            case Line::CheckStarted:
                continue;
            case Line::Frame:
                return Item::Frame;
            case Line::End:
                return Item::End;
            case Line::Error:
                return fail(number, raw, why_);
        }
    }
    if (!lines_->readError().empty())
        return fail(lines_->number() + 1, "", "cannot read the recording: " + lines_->readError());
    if (header_.version >= 3 && !ended_)
        return fail(lines_->number() + 1, "", "the recording is cut short: it has no end line");
    if (inCheck_) {
        why_ = finishCheck();
        if (!why_.empty())
            return fail(lines_->number() + 1, "", why_);
        return Item::Check;
    }
    return Item::Done;
}

RecordingReader::Line RecordingReader::bodyLine(const std::vector<std::string_view>& w) {
    const char first = w[0][0];
    if (header_.version >= 3 && ((first >= '0' && first <= '9') || (first >= 'A' && first <= 'Z')))
        return digestsLine(w);
    if (header_.version < 3 && w[0] == "frame")
        return frameLine(w);
    if (w[0] == "check")
        return checkLine(w);
    if (header_.version >= 3 && w[0] == "end")
        return endLine(w);
    if (isCheckEntry(w[0]))
        return bad("'" + std::string(w[0]) + "' outside a check");
    return inputLine(w);
}

// Versions 1 and 2: "frame SECONDS".
RecordingReader::Line RecordingReader::frameLine(const std::vector<std::string_view>& w) {
    if (w.size() != 2)
        return bad("expected 'frame SECONDS'");
    auto delta = parseNumber(w[1], 0.0, kMaxRecordedDelta);
    if (!delta)
        return bad("bad frame delta '" + std::string(w[1]) + "'");
    return takeFrame(static_cast<float>(*delta), std::nullopt);
}

// The input read since the frame before becomes this frame's.
RecordingReader::Line RecordingReader::takeFrame(float delta,
                                                 const std::optional<FrameDigests>& digests) {
    pending_.delta = delta;
    pending_.digests = digests;
    frame_ = std::move(pending_);
    pending_ = RecordedFrame{};
    ++framesRead_;
    return Line::Frame;
}

// Version 3: one word, the scene's digest and then, when they changed, the touches' (t), the
// settings' (s), the generators' (g, e) and the delta (d, last): "Ab3dE", "Ab3dEt1x2Yd0.0167".
RecordingReader::Line RecordingReader::digestsLine(const std::vector<std::string_view>& w) {
    const std::string_view word = w[0];
    auto scene = parseBase62(word.substr(0, kSceneDigits), kSceneDigits);
    if (w.size() != 1 || !scene) {
        return bad("expected a frame's digests: " + std::to_string(kSceneDigits) +
                   " digits of base 62 and what changed, in one word");
    }
    FrameDigests digests = lastDigests_.value_or(FrameDigests{});
    digests.scene = *scene;
    float delta = lastDelta_;
    std::string seen;
    std::string_view rest = word.substr(kSceneDigits);
    while (!rest.empty()) {
        const char tag = rest[0];
        if (seen.find(tag) != std::string::npos)
            return bad(std::string("a second '") + tag + "' on one frame");
        seen += tag;
        if (tag == 'd') {
            auto seconds = parseNumber(rest.substr(1), 0.0, kMaxRecordedDelta);
            if (!seconds)
                return bad("bad frame delta '" + std::string(rest) + "'");
            delta = static_cast<float>(*seconds);
            break;
        }
        std::uint64_t* part = tag == 't'   ? &digests.touches
                              : tag == 's' ? &digests.settings
                              : tag == 'g' ? &digests.gameRandom
                              : tag == 'e' ? &digests.engineRandom
                                           : nullptr;
        auto value = parseBase62(rest.substr(1, kPartDigits), kPartDigits);
        if (!part || !value)
            return bad("bad digest '" + std::string(rest.substr(0, 1 + kPartDigits)) + "'");
        *part = *value;
        rest.remove_prefix(1 + kPartDigits);
    }
    // The first frame gives every part: later ones only what changed.
    if (!lastDigests_ &&
        (seen.find('t') == std::string::npos || seen.find('s') == std::string::npos ||
         seen.find('g') == std::string::npos || seen.find('e') == std::string::npos)) {
        return bad("the first frame must give every digest");
    }
    lastDigests_ = digests;
    lastDelta_ = delta;
    return takeFrame(delta, digests);
}

RecordingReader::Line RecordingReader::endLine(const std::vector<std::string_view>& w) {
    if (w.size() != 3)
        return bad("expected 'end FRAMES DIGEST'");
    auto frames = parseInteger(w[1], 0, std::numeric_limits<std::int64_t>::max());
    auto scene = parseBase62(w[2], kSceneDigits);
    if (!frames || !scene)
        return bad("expected 'end FRAMES DIGEST'");
    if (static_cast<std::uint64_t>(*frames) != framesRead_) {
        return bad("the end line counts " + std::to_string(*frames) +
                   " frames, the recording holds " + std::to_string(framesRead_));
    }
    if (!pending_.input.empty())
        return bad("input after the last frame");
    if (framesRead_ == 0)
        return bad("the recording holds no frame");
    if (!lastDigests_ || lastDigests_->scene != *scene)
        return bad("the end line's digest is not the last frame's");
    end_ = {framesRead_, *scene};
    ended_ = true;
    return Line::End;
}

RecordingReader::Line RecordingReader::inputLine(const std::vector<std::string_view>& w) {
    const std::string_view name = w[0];
    // Version 3 lets the id of touch 0 go unsaid.
    const bool v3 = header_.version >= 3;
    auto idAt = [&](std::size_t at, int& id) {
        if (w.size() == at && v3)
            return true;
        if (w.size() != at + 1)
            return false;
        auto parsed = touchId(w[at]);
        if (parsed)
            id = *parsed;
        return parsed.has_value();
    };
    InputEvent event;
    if (name == "down" || name == "move" || name == "up") {
        if (w.size() < 3 || w.size() > 4 || (!v3 && w.size() != 4))
            return bad("expected '" + std::string(name) + " X Y ID'");
        auto x = coordinate(w[1]);
        auto y = coordinate(w[2]);
        if (!x || !y)
            return bad("bad coordinate");
        if (!idAt(3, event.touchId))
            return bad("bad touch id '" + std::string(w.back()) + "'");
        event.kind = name == "down"   ? InputKind::Down
                     : name == "move" ? InputKind::Move
                                      : InputKind::Up;
        event.point = engine::Point(*x, *y);
    } else if (v3 && name[0] == 'm' && name.size() > 1) {
        std::string_view rest = name.substr(1);
        auto dx = takeSigned(rest);
        auto dy = takeSigned(rest);
        if (!dx || !dy || !rest.empty() || w.size() > 2)
            return bad("expected 'm' and two signed base-62 numbers");
        if (!idAt(1, event.touchId))
            return bad("bad touch id '" + std::string(w.back()) + "'");
        if (!touches_.isDown(event.touchId))
            return bad("touch " + std::to_string(event.touchId) + " is not down");
        const engine::Point from = touches_.lastPoint(event.touchId);
        auto x = fromOrderedBits(orderedBits(from.x) + *dx);
        auto y = fromOrderedBits(orderedBits(from.y) + *dy);
        if (!x || !y || std::fabs(*x) > kMaxCoordinate || std::fabs(*y) > kMaxCoordinate)
            return bad("bad coordinate");
        event.kind = InputKind::Move;
        event.point = engine::Point(*x, *y);
    } else if (name == "cancel") {
        if (!idAt(1, event.touchId))
            return bad(w.size() == 2 ? "bad touch id '" + std::string(w[1]) + "'"
                                     : "expected 'cancel ID'");
        event.kind = InputKind::Cancel;
    } else if (name == "background" || name == "foreground") {
        if (w.size() != 1)
            return bad("extra argument '" + std::string(w[1]) + "'");
        event.kind = name == "background" ? InputKind::Background : InputKind::Foreground;
    } else if (name == "key") {
        char key = w.size() == 2 && w[1].size() == 1 ? desktopKey(w[1][0], keys_) : 0;
        if (!key)
            return bad("expected 'key' and one of " + keys_);
        event.kind = InputKind::Key;
        event.key = key;
    } else {
        return bad("unknown line '" + std::string(name) + "'");
    }
    // The session never gives a frame more, and all of it is delivered inside the frame.
    if (pending_.input.size() >= static_cast<std::size_t>(kMaxInputBeforeAFrame)) {
        return bad("more than " + std::to_string(kMaxInputBeforeAFrame) +
                   " inputs before one frame, which no recording holds");
    }
    std::string why = touches_.apply(event);
    if (!why.empty())
        return bad(why);
    pending_.input.push_back(event);
    return Line::Consumed;
}

RecordingReader::Line RecordingReader::checkLine(const std::vector<std::string_view>& w) {
    if (w.size() != 2)
        return bad("expected 'check FRAME'");
    auto frame = parseInteger(w[1], 1, std::numeric_limits<std::int64_t>::max());
    if (!frame)
        return bad("bad check frame '" + std::string(w[1]) + "'");
    if (static_cast<std::uint64_t>(*frame) != framesRead_) {
        return bad("check of frame " + std::to_string(*frame) + " after " +
                   std::to_string(framesRead_) + " frames");
    }
    if (!pending_.input.empty())
        return bad("check between a frame's input");
    if (check_.frame >= static_cast<std::uint64_t>(*frame))
        return bad("check out of order");
    check_ = RecordedCheck{static_cast<std::uint64_t>(*frame), std::nullopt, {}, {}};
    if (header_.version >= 3)
        check_.state.emplace();
    inCheck_ = true;
    checkHasTouches_ = checkHasRandom_ = false;
    checkPathBytes_ = 0;
    return Line::CheckStarted;
}

bool RecordingReader::isCheckEntry(std::string_view word) const {
    if (word == "gone")
        return true;
    if (header_.version < 3)
        return word == "node";
    return word == "n" || word == "touches" || word == "setting" || word == "random";
}

std::string RecordingReader::checkEntry(const std::vector<std::string_view>& w) {
    RecordedCheck& check = check_;
    if (w[0] == "touches") {
        StateDetail& state = *check.state;
        if (checkHasTouches_ || w.size() < 2 || (w[1] != "foreground" && w[1] != "background") ||
            (w.size() - 2) % 3 != 0) {
            return "expected one 'touches foreground|background' and ID X Y for each touch";
        }
        checkHasTouches_ = true;
        state.background = w[1] == "background";
        for (std::size_t i = 2; i < w.size(); i += 3) {
            auto id = touchId(w[i]);
            auto x = coordinate(w[i + 1]);
            auto y = coordinate(w[i + 2]);
            if (!id || !x || !y)
                return "bad touch '" + std::string(w[i]) + " " + std::string(w[i + 1]) + " " +
                       std::string(w[i + 2]) + "'";
            state.touches.emplace_back(*id, engine::Point(*x, *y));
        }
        return {};
    }
    if (w[0] == "setting") {
        if (w.size() != 3)
            return "expected 'setting KEY VALUE'";
        if (check.state->settings.size() >= kMaxRecordedSettings)
            return "too many settings";
        if (!check.state->settings.emplace(std::string(w[1]), std::string(w[2])).second)
            return "setting " + std::string(w[1]) + " given twice";
        return {};
    }
    if (w[0] == "random") {
        if (checkHasRandom_ || w.size() != 3 || !isHex(w[1], 12) || !isHex(w[2], 16))
            return "expected one 'random' with 12 and 16 hex digits";
        checkHasRandom_ = true;
        check.state->gameRandom = hexValue(w[1]);
        check.state->engineRandom = hexValue(w[2]);
        return {};
    }
    if (check.changed.size() + check.gone.size() >= kMaxRecordedNodes)
        return "too many node digests";
    const bool v3 = header_.version >= 3;
    const bool gone = w[0] == "gone";
    // Paths are written as the length they share with the one above and the rest; version 2
    // wrote its gone paths whole.
    const bool sharing = !gone || v3;
    const std::size_t words = std::size_t{sharing ? 3u : 2u} + (gone ? 0u : v3 ? 1u : 3u);
    if (w.size() != words) {
        if (gone)
            return v3 ? "expected 'gone SHARED PATH'" : "expected 'gone PATH'";
        return v3 ? "expected 'n SHARED PATH' and the digests that changed"
                  : "expected 'node SHARED PATH' and three digests of 8 hex digits";
    }
    std::string path;
    if (sharing) {
        const std::string* last = nullptr;
        if (gone && !check.gone.empty())
            last = &check.gone.back();
        if (!gone && !check.changed.empty())
            last = &check.changed.back().first;
        auto shared = parseInteger(w[1], 0, last ? static_cast<std::int64_t>(last->size()) : 0);
        if (!shared)
            return "bad shared length '" + std::string(w[1]) + "'";
        path = last ? last->substr(0, static_cast<std::size_t>(*shared)) : "";
        path += w[2];
    } else {
        path = std::string(w[1]);
    }
    if (path.size() > kMaxNodePathLength)
        return "node path too long";
    // A short line can repeat a long path: count what is built, not what is read.
    if ((checkPathBytes_ += path.size()) > kMaxRecordedPathBytes)
        return "too many node paths";
    if (gone) {
        if (checkedScene_.erase(path) == 0 && v3)
            return "node " + path + " was not there";
        check.gone.push_back(std::move(path));
        return {};
    }
    auto known = checkedScene_.find(path);
    NodeDigest digest = known != checkedScene_.end() ? known->second : NodeDigest{};
    if (v3) {
        // "p1a2B3c", "p1a2B3ca00fF0ft9abCde": the fields that changed, a new node's all three.
        std::string_view fields = w[3];
        std::string seen;
        while (!fields.empty()) {
            const char tag = fields[0];
            std::uint32_t* field = tag == 'p'   ? &digest.position
                                   : tag == 'a' ? &digest.appearance
                                   : tag == 't' ? &digest.text
                                                : nullptr;
            auto value = parseBase62(fields.substr(1, kNodeDigits), kNodeDigits);
            if (!field || !value || *value > 0xffffffffu || seen.find(tag) != std::string::npos)
                return "bad node digests '" + std::string(w[3]) + "'";
            seen += tag;
            *field = static_cast<std::uint32_t>(*value);
            fields.remove_prefix(1 + kNodeDigits);
        }
        if (known == checkedScene_.end() && seen.size() != 3)
            return "node " + path + " is new: all three digests are needed";
    } else {
        for (int i = 0; i < 3; ++i) {
            const std::string_view word = w[3 + static_cast<std::size_t>(i)];
            if (!isHex(word, 8))
                return "expected 'node SHARED PATH' and three digests of 8 hex digits";
            (i == 0   ? digest.position
             : i == 1 ? digest.appearance
                      : digest.text) = static_cast<std::uint32_t>(hexValue(word));
        }
    }
    if (known == checkedScene_.end() && checkedScene_.size() >= kMaxRecordedNodes)
        return "more than " + std::to_string(kMaxRecordedNodes) + " nodes";
    checkedScene_[path] = digest;
    check.changed.emplace_back(std::move(path), digest);
    return {};
}

std::string RecordingReader::finishCheck() {
    inCheck_ = false;
    if (check_.state && (!checkHasTouches_ || !checkHasRandom_))
        return "the check of frame " + std::to_string(check_.frame) +
               " lacks its 'touches' or 'random' line";
    return {};
}

// --- The whole file -------------------------------------------------------------------------

RecordingParseResult parseRecording(std::string_view text, const Program& program) {
    RecordingParseResult result;
    RecordingReader reader(text, program);
    auto failed = [&] {
        result.error = reader.error();
        result.recording = Recording{};
        return result;
    };
    if (!reader.readHeader())
        return failed();
    Recording& recording = result.recording;
    recording.version = reader.header().version;
    recording.device = reader.header().device;
    recording.start = reader.header().start;
    for (;;) {
        const RecordingReader::Item item = reader.next();
        if (item == RecordingReader::Item::Error)
            return failed();
        if (item == RecordingReader::Item::Frame)
            recording.frames.push_back(reader.frame());
        else if (item == RecordingReader::Item::Check)
            recording.checks.push_back(reader.check());
        else if (item == RecordingReader::Item::End)
            recording.end = reader.end();
        else
            break;
    }
    // A header alone would replay nothing and pass for a good run.
    if (recording.frames.empty()) {
        result.error = ParseError{reader.linesRead() + 1, "", "the recording holds no frame"};
        result.recording = Recording{};
    }
    return result;
}

}  // namespace runner
