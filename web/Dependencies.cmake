# The browser build's libraries: the ones scripts/build-wasm-deps made from Debian's source
# packages, found in its prefix only (never the machine's own), and the two header-only
# libraries the runner uses, copied from the Debian packages installed for the desktop build.
set(ZELLIVAN_WASM_PREFIX "" CACHE PATH "The prefix scripts/build-wasm-deps printed")
if(NOT EXISTS "${ZELLIVAN_WASM_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "No WebAssembly libraries at '${ZELLIVAN_WASM_PREFIX}': "
                      "configure through scripts/build-web")
endif()
# Another prefix (a dependency recipe changed): what CMake found in the old one is looked up
# again, or the game would link the old libraries with the new headers.
if(DEFINED CACHE{pkgcfg_lib_SDL2_SDL2})
  get_filename_component(found_in "$CACHE{pkgcfg_lib_SDL2_SDL2}/../.." ABSOLUTE)
  if(NOT found_in STREQUAL ZELLIVAN_WASM_PREFIX)
    get_cmake_property(cached CACHE_VARIABLES)
    foreach(var ${cached})
      string(FIND "$CACHE{${var}}" "${found_in}/" at)
      if(var MATCHES "^__pkg_config_" OR at GREATER_EQUAL 0)
        unset(${var} CACHE)
      endif()
    endforeach()
  endif()
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${ZELLIVAN_WASM_PREFIX}")
set(ENV{PKG_CONFIG_LIBDIR} "${ZELLIVAN_WASM_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ZLIB_INCLUDE_DIR "${ZELLIVAN_WASM_PREFIX}/include")
set(ZLIB_LIBRARY "${ZELLIVAN_WASM_PREFIX}/lib/libz.a")

set(host_headers "${CMAKE_BINARY_DIR}/host-headers")
foreach(dir CLI nlohmann)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/install-web-deps")
  endif()
  file(COPY "/usr/include/${dir}" DESTINATION "${host_headers}")
endforeach()
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE "${host_headers}")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${host_headers}")

# Floating-point std::from_chars, which Emscripten's libc++ lacks (web/compat).
add_compile_options("SHELL:-include ${CMAKE_SOURCE_DIR}/web/compat/FloatFromChars.h")
