// TextLines: word splitting and range-checked number parsing without exceptions.
#include "TextLines.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "SignalStop.h"
#include "engine/base/Log.h"

namespace runner {

std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

std::string_view stripComment(std::string_view line) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    std::size_t hash = line.find('#');
    if (hash != std::string_view::npos)
        line = line.substr(0, hash);
    return line;
}

std::optional<double> parseNumber(std::string_view word, double minimum, double maximum) {
    // from_chars takes no leading '+'; accept it since people write "+0.5".
    if (!word.empty() && word.front() == '+')
        word.remove_prefix(1);
    double value = 0.0;
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, value, std::chars_format::general);
    if (ec != std::errc() || ptr != end || word.empty())
        return std::nullopt;
    if (!std::isfinite(value) || value < minimum || value > maximum)
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> parseInteger(std::string_view word, std::int64_t minimum,
                                         std::int64_t maximum) {
    if (!word.empty() && word.front() == '+')
        word.remove_prefix(1);
    std::int64_t value = 0;
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, value);
    if (ec != std::errc() || ptr != end || word.empty())
        return std::nullopt;
    if (value < minimum || value > maximum)
        return std::nullopt;
    return value;
}

namespace {

// How often a wait for a pipe's writer looks at the stop flag.
constexpr int kStopLookMs = 100;

// Waits until the pipe has something to read or its writer is gone; false once a stop signal
// came, before the wait or during it. The flag is looked at again every kStopLookMs: a signal
// that came just before poll began (no EINTR then) still ends the wait.
bool waitForInput(int fd) {
    while (stopSignal() == 0) {
        pollfd ready{fd, POLLIN, 0};
        const int result = ::poll(&ready, 1, kStopLookMs);
        if (result > 0 || (result < 0 && errno != EINTR))
            return true;
    }
    return false;
}

}  // namespace

std::optional<std::string> readTextFile(const std::string& path, std::size_t maxBytes,
                                        std::string& whyNot) {
    // A name is quoted escaped, as a line is: it may come from anywhere (a received file).
    const std::string shown = engine::printableText(path);
    // Opened without waiting: a FIFO that nothing writes would hold open(2) for ever, deaf to
    // Ctrl-C. A pipe or a terminal is then waited on with poll, which a stop signal interrupts.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        whyNot = "cannot open " + shown + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::string text;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
            if (text.size() > maxBytes) {
                ::close(fd);
                whyNot = shown + " is larger than " + std::to_string(maxBytes) + " bytes";
                return std::nullopt;
            }
            continue;
        }
        if (got == 0)
            break;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!waitForInput(fd)) {
                ::close(fd);
                whyNot = "stopped while reading " + shown;
                return std::nullopt;
            }
            continue;
        }
        // A folder opens but cannot be read.
        const int error = errno;
        ::close(fd);
        whyNot = "cannot read " + shown + ": " + std::strerror(error);
        return std::nullopt;
    }
    ::close(fd);
    return text;
}

}  // namespace runner
