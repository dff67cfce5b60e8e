// std::from_chars for double (web::parseDouble): the subject sequence is matched here exactly as
// from_chars defines it (no blanks, no '+', no hex prefix; "inf", "infinity", "nan"), then
// converted by strtod, whose "C" locale decimal point is the game's (it never changes the locale).
#include "FloatFromChars.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace {

bool startsWithNoCase(const char* first, const char* last, const char* word) {
    std::size_t n = std::strlen(word);
    if (static_cast<std::size_t>(last - first) < n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = first[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i])
            return false;
    }
    return true;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The end of the longest number at first (after any '-'), or first when there is none.
const char* matchNumber(const char* first, const char* last, std::chars_format format) {
    const char* p = first;
    if (startsWithNoCase(p, last, "infinity"))
        return p + 8;
    if (startsWithNoCase(p, last, "inf"))
        return p + 3;
    if (startsWithNoCase(p, last, "nan")) {
        p += 3;
        // nan(n-char-sequence)
        if (p < last && *p == '(') {
            const char* q = p + 1;
            while (q < last && (isDigit(*q) || (*q >= 'a' && *q <= 'z') ||
                                (*q >= 'A' && *q <= 'Z') || *q == '_'))
                ++q;
            if (q < last && *q == ')')
                p = q + 1;
        }
        return p;
    }
    bool digits = false;
    while (p < last && isDigit(*p)) {
        ++p;
        digits = true;
    }
    if (p < last && *p == '.') {
        const char* q = p + 1;
        while (q < last && isDigit(*q)) {
            ++q;
            digits = true;
        }
        if (digits)
            p = q;
    }
    if (!digits)
        return first;
    const bool allowExponent = format != std::chars_format::fixed;
    if (allowExponent && p < last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q < last && (*q == '+' || *q == '-'))
            ++q;
        if (q < last && isDigit(*q)) {
            while (q < last && isDigit(*q))
                ++q;
            p = q;
        }
    }
    return p;
}

}  // namespace

namespace web {

std::from_chars_result parseDouble(const char* first, const char* last, double& value,
                                   std::chars_format format) {
    const char* start = first;
    if (start < last && *start == '-')
        ++start;
    const char* end = matchNumber(start, last, format);
    if (end == start)
        return {first, std::errc::invalid_argument};
    // strtod needs a terminated string; numbers in the game's files are short.
    std::string text(first, end);
    errno = 0;
    char* stop = nullptr;
    double parsed = std::strtod(text.c_str(), &stop);
    if (errno == ERANGE)
        return {end, std::errc::result_out_of_range};
    value = parsed;
    return {first + (stop - text.c_str()), std::errc()};
}

}  // namespace web

#ifdef __EMSCRIPTEN__
namespace std {

from_chars_result from_chars(const char* first, const char* last, double& value,
                             chars_format format) {
    return web::parseDouble(first, last, value, format);
}

}  // namespace std
#endif
