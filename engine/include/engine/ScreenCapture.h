// Screen capture: after the next frame is drawn, write it as a PNG into the writable folder.
#pragma once

#include <functional>
#include <string>

namespace engine::utils {

// A bare name goes into the writable folder. The picture is written under a temporary name and
// renamed, so a half-written file never exists under the real name. The callback gets the
// success flag and the full path; a failed write (or no renderer) calls it with false.
void captureScreen(std::function<void(bool succeeded, const std::string& fullPath)> callback,
                   const std::string& filename);

}  // namespace engine::utils
