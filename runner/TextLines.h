// TextLines: the small, exception-free pieces that scripts and recordings are parsed with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace runner {

// Splits on spaces and tabs; empty words are dropped.
std::vector<std::string_view> splitWords(std::string_view line);

// The line without a trailing carriage return, and with a "#" comment removed.
std::string_view stripComment(std::string_view line);

// Whole-word numbers only ("1.5", "-3", "2e1"); NaN and infinities are refused, and so is
// anything outside [minimum, maximum].
std::optional<double> parseNumber(std::string_view word, double minimum, double maximum);
std::optional<std::int64_t> parseInteger(std::string_view word, std::int64_t minimum,
                                         std::int64_t maximum);

// Calls visit(lineNumber, line) for each line (numbered from 1); stops when it returns false.
template <class Visit>
void forEachLine(std::string_view text, Visit&& visit) {
    int number = 0;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!visit(++number, line))
            return;
    }
}

// Reads a whole file, refusing one larger than maxBytes; nullopt with a reason otherwise.
std::optional<std::string> readTextFile(const std::string& path, std::size_t maxBytes,
                                        std::string& whyNot);

}  // namespace runner
