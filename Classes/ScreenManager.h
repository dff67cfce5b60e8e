// ScreenManager: the screen size, the finger's recent positions, the caught flag and the
// end-of-game screenshot file. No scene-graph presence; main thread only.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "engine/base/Types.h"

class ScreenManager {
  public:
    using TimePoint = std::chrono::system_clock::time_point;
    using Clock = std::function<TimePoint()>;

    static ScreenManager* getInstance();
    // Forgets the instance (tests); the next getInstance starts afresh.
    static void destroyInstance();

    void setScreenSize(engine::Size size);
    engine::Size getScreenSize() const { return screenSize; }

    // A touch location in view space (origin top left, y down).
    void storeLastTouchPosition(engine::Point viewPoint);
    void storeCurrentVectorAndVelocity();
    // In scene space (origin bottom left, y up).
    engine::Point getLastTouchPosition() const { return newestTouch; }
    engine::Point predictNextTouchPosition() const;

    void cursorCaught(bool caught) { caughtFlag = caught; }
    bool wasCursorCaught() const { return caughtFlag; }

    void generateNextCaptureFilename();
    std::string getCaptureFilename() const { return nextCaptureFilename; }
    void captureScreenshot();
    void screenshotComplete(bool succeeded, const std::string& fullPath);
    void removeCaptureFileIfExists();
    std::string getLastScreenshotFilename() const;
    void shareLastScreenshotToFacebook();
    void shareLastScreenshotToTwitter(std::string message);

    // Compared against the 750 x 1334 screen the art is drawn for.
    bool largerResolutionThaniPhone6() const;

    // Replaces the wall clock (tests) and restamps the time of the last store with it.
    void setClockForTesting(Clock clock);

  private:
    ScreenManager();
    friend std::default_delete<ScreenManager>;
    ~ScreenManager() = default;

    TimePoint now() const { return clock ? clock() : std::chrono::system_clock::now(); }
    // Whole milliseconds since the last store, truncated.
    float millisecondsSinceLastStore() const;

    engine::Size screenSize;
    engine::Point newestTouch;
    engine::Point previousTouch;
    bool caughtFlag = false;
    TimePoint lastStoreTime;
    engine::Point movementVector;
    float storeIntervalMs = 0.f;
    bool screenshotAvailable = false;
    std::string lastScreenshotPath;
    std::string nextCaptureFilename;
    int captureCounter = 0;
    Clock clock;
};
