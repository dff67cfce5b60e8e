// ScreenManager: touch history, movement prediction and the numbered screenshot files.
#include "ScreenManager.h"

#include <string>

#include "HostBridge.h"
#include "engine/base/Log.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Texture2D.h"
#include "engine/storage/FileUtils.h"

namespace {

// Holds one shared record of the finger's last two positions and of the last screenshot. Each
// touch goes through storeLastTouchPosition, which leaves the movement and timing that
// predictNextTouchPosition extrapolates from. A capture deletes the old file, picks a new numbered
// name and ends in screenshotComplete, whose path the getter and the Facebook share then use.
// setScreenSize has to come before the first touch, because flipping y needs the height.
constexpr float kMaxPredictionAgeMs = 20.f;
constexpr float kIPhone6Side = 750.f;

std::unique_ptr<ScreenManager>& instanceSlot() {
    static std::unique_ptr<ScreenManager> instance;
    return instance;
}

}  // namespace

ScreenManager* ScreenManager::getInstance() {
    auto& slot = instanceSlot();
    if (!slot) {
        slot.reset(new ScreenManager());
    }
    return slot.get();
}

void ScreenManager::destroyInstance() {
    instanceSlot().reset();
}

ScreenManager::ScreenManager() : lastStoreTime(std::chrono::system_clock::now()) {}

void ScreenManager::setClockForTesting(Clock replacement) {
    clock = std::move(replacement);
    // Without a new stamp the next interval would be measured from a time read off the other
    // clock.
    lastStoreTime = now();
}

void ScreenManager::setScreenSize(engine::Size size) {
    screenSize = size;
}

void ScreenManager::storeLastTouchPosition(engine::Point viewPoint) {
    previousTouch = newestTouch;
    // With a screen height of 1334, a view y of 100 becomes 1234.
    newestTouch = engine::Point(viewPoint.x, screenSize.height - viewPoint.y);
    storeCurrentVectorAndVelocity();
    lastStoreTime = now();
}

void ScreenManager::storeCurrentVectorAndVelocity() {
    movementVector = newestTouch - previousTouch;
    // Measured before the store moves the time on: the gap between the last two stores.
    storeIntervalMs = millisecondsSinceLastStore();
}

float ScreenManager::millisecondsSinceLastStore() const {
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(now() - lastStoreTime);
    // Two stores within the same millisecond give 0, which predictNextTouchPosition must check
    // before dividing.
    return static_cast<float>(elapsed.count());
}

engine::Point ScreenManager::predictNextTouchPosition() const {
    const float elapsedMs = millisecondsSinceLastStore();
    float factor = 0.f;
    if (storeIntervalMs != 0.f) {
        // If the last two stores were 16 ms apart and 8 ms have passed, the factor is 0.5 and a
        // movement of (10, -4) adds (5, -2).
        factor = elapsedMs / storeIntervalMs;
    }
    if (elapsedMs > kMaxPredictionAgeMs) {
        factor = 0.f;  // Too old to extrapolate from.
    }
    return engine::Point(newestTouch.x + movementVector.x * factor,
                         newestTouch.y + movementVector.y * factor);
}

void ScreenManager::generateNextCaptureFilename() {
    // Numbering starts at Capture0.png, and the rising counter gives the next file a different
    // name from the one before.
    nextCaptureFilename = "Capture" + std::to_string(captureCounter) + ".png";
    ++captureCounter;
}

void ScreenManager::captureScreenshot() {
    engine::logLine("Taking Screenshot...");
    // This must come before the new capture: lastScreenshotPath is the only record of the old
    // file, and screenshotComplete overwrites it.
    removeCaptureFileIfExists();
    generateNextCaptureFilename();
    // Reached through getInstance so a completion after a reset never sees a dead instance.
    engine::utils::captureScreen(
        [](bool succeeded, const std::string& fullPath) {
            ScreenManager::getInstance()->screenshotComplete(succeeded, fullPath);
        },
        nextCaptureFilename);
}

void ScreenManager::screenshotComplete(bool succeeded, const std::string& fullPath) {
    if (!lastScreenshotPath.empty()) {
        engine::TextureCache::getInstance()->removeTextureForKey(lastScreenshotPath);
    }
    // A failed capture leaves the flag and path as they were.
    if (succeeded) {
        screenshotAvailable = true;
        lastScreenshotPath = fullPath;
    }
}

void ScreenManager::removeCaptureFileIfExists() {
    if (lastScreenshotPath.empty()) {
        return;
    }
    engine::logLine("Removing Filename: " + lastScreenshotPath);
    engine::FileUtils::getInstance()->removeFile(lastScreenshotPath);
    lastScreenshotPath.clear();
}

std::string ScreenManager::getLastScreenshotFilename() const {
    return screenshotAvailable ? lastScreenshotPath : std::string();
}

void ScreenManager::shareLastScreenshotToFacebook() {
    if (!screenshotAvailable) {
        return;
    }
    HostBridge::shareFacebookPhoto(lastScreenshotPath);
}

void ScreenManager::shareLastScreenshotToTwitter(std::string) {}

bool ScreenManager::largerResolutionThaniPhone6() const {
    return screenSize.width > kIPhone6Side && screenSize.height > kIPhone6Side;
}
