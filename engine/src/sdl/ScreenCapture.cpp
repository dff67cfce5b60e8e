// Screen capture: the next drawn frame, written as a PNG into the writable folder.
#include "engine/ScreenCapture.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/RenderContext.h"

namespace engine::utils {

void captureScreen(std::function<void(bool succeeded, const std::string& fullPath)> callback,
                   const std::string& filename) {
    const std::string fullPath = FileUtils::getInstance()->writablePathFor(filename);
    if (RenderContext* context = RenderContext::getInstalled()) {
        // A context that skips unseen frames must draw this one.
        context->requestDraw();
    }
    // Success or failure is told after the frame, on the main thread, never from inside the
    // caller's own call.
    Director::getInstance()->addAfterDrawCallback([callback = std::move(callback), fullPath]() {
        bool succeeded = false;
        RenderContext* context = RenderContext::getInstalled();
        if (!context || !Director::getInstance()->getRenderer()) {
            logError("captureScreen: nothing is drawn; '%s' not written", fullPath.c_str());
        } else if (fullPath.empty()) {
            logError("captureScreen: no writable folder for the capture");
        } else {
            succeeded = context->writeLastFrameToPNG(fullPath);
        }
        if (callback) {
            callback(succeeded, fullPath);
        }
    });
}

}  // namespace engine::utils
