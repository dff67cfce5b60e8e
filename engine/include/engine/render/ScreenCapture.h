// Screen capture: after the next frame is drawn, write it as a PNG into the writable folder.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace engine::utils {

// A bare name goes into the writable folder. The frame drawn next is read back at once; its
// compression (tens of milliseconds for a phone-sized screen) is spread over the frames after
// it, about kCaptureTimePerFrame of each, so a capture never makes the game miss a frame, and
// over kCaptureFramesAtMost of them at most (a slow machine gives each more time). The
// picture is written under a temporary name and renamed, so a half-written file never exists
// under the real name. The callback gets the success flag and the full path once the file is
// complete; a failed write (or no renderer) calls it with false. Captures finish in the order
// they were asked for.
void captureScreen(std::function<void(bool succeeded, const std::string& fullPath)> callback,
                   const std::string& filename);

// Writes the rest of every capture still under way now, calling their callbacks: for a program
// about to end (the Director does it when it is destroyed).
void finishPendingCaptures();

inline constexpr std::chrono::microseconds kCaptureTimePerFrame{2000};
inline constexpr int kCaptureFramesAtMost = 30;

}  // namespace engine::utils
