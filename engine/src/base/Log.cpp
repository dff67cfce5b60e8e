// Whole-line diagnostics on standard output / standard error, and the engine's assertion.
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

// Lays the message out in a 512-byte stack buffer and turns to the heap only when it does not fit.
// A formatting error drops the line without a word. The flush on each call puts the line out even
// if the process dies right after.
void writeLine(std::FILE* stream, const char* format, va_list args) {
    // Format into one buffer so the line reaches the stream in a single write.
    char small[512];
    va_list copy;
    // A pass of vsnprintf uses up its argument list, so measuring runs on a copy and args stays
    // fresh for the second pass.
    va_copy(copy, args);
    int needed = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (needed < 0) {
        return;
    }
    // The count leaves out the terminator: 511 characters still fit, 512 take the other branch.
    if (static_cast<std::size_t>(needed) < sizeof small) {
        std::fprintf(stream, "%s\n", small);
    } else {
        std::string big(static_cast<std::size_t>(needed) + 1, '\0');
        std::vsnprintf(big.data(), big.size(), format, args);
        big.resize(static_cast<std::size_t>(needed));
        std::fprintf(stream, "%s\n", big.c_str());
    }
    std::fflush(stream);
}

}  // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    writeLine(stdout, format, args);
    va_end(args);
}

// The text is never treated as a format, so percent signs come out as they are.
void logLine(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void logError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    writeLine(stderr, format, args);
    va_end(args);
}

namespace {

// The length of the UTF-8 sequence at `at` (2 to 4 bytes), or 0 when none starts there. Overlong
// forms and surrogates count as none.
std::size_t utf8SequenceAt(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned min = 0;
    unsigned code = 0;
    // 0xc0 and 0xc1 are left out because they could only start overlong forms of ASCII.
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        code = lead & 0x1fu;
        min = 0x80;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        code = lead & 0x0fu;
        min = 0x800;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        code = lead & 0x07u;
        min = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0u) != 0x80u) {
            return 0;
        }
        // Each continuation byte adds six bits: e2 82 ac goes 0x2, 0x82, 0x20ac.
        code = (code << 6) | (byte(i) & 0x3fu);
    }
    // The minimum catches overlong forms: e0 80 80 decodes to 0, below 0x800.
    if (code < min || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) {
        return 0;
    }
    return code <= 0x9f ? 0 : length;  // U+0080 to U+009F are controls
}

}  // namespace

std::string printableText(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c >= 0x20 && c < 0x7f) {
            shown += static_cast<char>(c);
            ++at;
            continue;
        }
        if (const std::size_t length = c >= 0x80 ? utf8SequenceAt(text, at) : 0) {
            shown.append(text.substr(at, length));
            at += length;
            continue;
        }
        // Only one byte is escaped before scanning resumes, so c2 85, a control, becomes \xc2\x85.
        shown += "\\x";
        shown += kHex[c >> 4];
        shown += kHex[c & 15];
        ++at;
    }
    return shown;
}

// Flushing standard output first keeps earlier log lines ahead of the message; abort() does not
// return.
void assertionFailed(const char* source, int line, const char* message) {
    std::fflush(stdout);
    std::fprintf(stderr, "Assertion failed in %s:%d: %s\n", source ? source : "?", line,
                 message ? message : "");
    std::fflush(stderr);
    std::abort();
}

// The result points into the argument or to a literal, so nothing is allocated and nothing needs
// freeing.
const char* sourceName(const char* file) {
    if (!file) {
        return "";
    }
#ifdef ENGINE_SOURCE_ROOT
    const char* root = ENGINE_SOURCE_ROOT;
    std::size_t length = std::strlen(root);
    if (std::strncmp(file, root, length) == 0) {
        return file + length;
    }
#endif
    return file;
}

}  // namespace engine
