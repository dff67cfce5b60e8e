// Whole-line diagnostics on standard output / standard error, and the engine's assertion.
#include "engine/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

void writeLine(std::FILE* stream, const char* format, va_list args) {
    // Format into one buffer so the line reaches the stream in a single write.
    char small[512];
    // The first vsnprintf uses up the list it is given, so it works on a copy and args stays fresh
    // for the second pass.
    va_list copy;
    va_copy(copy, args);
    int needed = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    // A negative count means the formatting failed, and the line is dropped.
    if (needed < 0) {
        return;
    }
    // The count leaves out the terminating null: 511 characters still fit in small, while 512 take
    // the other branch.
    if (static_cast<std::size_t>(needed) < sizeof small) {
        std::fprintf(stream, "%s\n", small);
    } else {
        // The extra byte gives vsnprintf room for its terminator, and resize() then cuts it off
        // again.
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

// Takes finished text, not a format, so a percent sign in line is printed as it stands.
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

// Flushes stdout first, so ordinary lines still buffered are not lost when abort() ends the
// process.
void assertionFailed(const char* source, int line, const char* message) {
    std::fflush(stdout);
    std::fprintf(stderr, "Assertion failed in %s:%d: %s\n", source ? source : "?", line,
                 message ? message : "");
    std::fflush(stderr);
    std::abort();
}

const char* sourceName(const char* file) {
    if (!file) {
        return "";
    }
#ifdef ZELLIVAN_SOURCE_ROOT
    const char* root = ZELLIVAN_SOURCE_ROOT;
    std::size_t length = std::strlen(root);
    if (std::strncmp(file, root, length) == 0) {
        // Points into file itself, so the result lives only as long as that string.
        return file + length;
    }
#endif
    return file;
}

}  // namespace engine
