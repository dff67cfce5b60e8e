// Emscripten's libc++ has no floating-point std::from_chars yet; the engine, the game and the
// runner read numbers with it. Force-included in the browser build only (web/Dependencies.cmake),
// this declares the double overload, which FloatFromChars.cpp implements with the same rules.
#pragma once

#ifdef __cplusplus
#include <charconv>

namespace std {
from_chars_result from_chars(const char* first, const char* last, double& value,
                             chars_format format = chars_format::general);
}  // namespace std
#endif
