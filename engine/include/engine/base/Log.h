// Diagnostic output as whole lines on standard output, and the engine's assertion.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// printf-style; writes the formatted text and a line break to standard output, then flushes.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes the text as one line to standard output.
void logLine(const std::string& line);
// Writes one line to standard error (missing assets, back-end failures).
void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Text read from a file, made safe to print in a message: control bytes (ESC, BEL, CR...), DEL,
// the C1 controls and bytes that are not UTF-8 become \xNN, so a file cannot retitle or clear the
// terminal it is reported on. Printable text and UTF-8 letters are kept as they are.
std::string printableText(std::string_view text);

// Reports "Assertion failed in <source>: <message>" on standard error and aborts.
[[noreturn]] void assertionFailed(const char* source, int line, const char* message);

// Turns an absolute __FILE__ into a path relative to the project root.
const char* sourceName(const char* file);

}  // namespace engine

// Checks a programming error that cannot happen with the built-in data; names the caller's
// source file ("Classes/GameLevelDataController.cpp") in its message.
#define ENGINE_ASSERT(cond, message)                                                      \
    do {                                                                                  \
        if (!(cond)) {                                                                    \
            ::engine::assertionFailed(::engine::sourceName(__FILE__), __LINE__, message); \
        }                                                                                 \
    } while (0)
