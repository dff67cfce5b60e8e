// Emscripten's libc++ has no floating-point std::from_chars yet; the engine, the game and the
// runner read numbers with it. Force-included in the browser build only (web/Dependencies.cmake),
// this declares the double overload there, which FloatFromChars.cpp implements with the same
// rules through web::parseDouble (tested on the desktop against the standard library's own).
#pragma once

#ifdef __cplusplus
#include <charconv>

namespace web {
std::from_chars_result parseDouble(const char* first, const char* last, double& value,
                                   std::chars_format format = std::chars_format::general);
}  // namespace web

#ifdef __EMSCRIPTEN__
namespace std {
from_chars_result from_chars(const char* first, const char* last, double& value,
                             chars_format format = chars_format::general);
}  // namespace std
#endif
#endif
