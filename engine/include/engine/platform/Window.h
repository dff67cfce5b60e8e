// Window: the desktop window that shows the virtual device screen, and its event pump.
//
// The device screen is letterboxed into the window (aspect kept). Mouse and touch-screen
// fingers become touches in view coordinates (device pixels, origin top-left): the mouse is
// touch 0, fingers get ids from 1. Losing focus, minimising or hiding reports "background",
// regaining it "foreground". F11 toggles desktop fullscreen (without a window manager, the
// window covers the display instead); Escape or closing asks to quit.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/base/Types.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct KeyEvent {
    int keycode = 0;  // SDL_Keycode
    bool pressed = false;
    bool repeat = false;
};

class Window {
  public:
    // Opens a window sized to fit the device screen within about 90 % of the usable display
    // bounds. Null (with one line on standard error) when SDL cannot open it.
    static std::unique_ptr<Window> create(const std::string& title, const Size& deviceSize);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* getSDLWindow() const { return window_; }
    void setTitle(const std::string& title);
    const Size& getDeviceSize() const { return deviceSize_; }

    // Handlers; unset ones are skipped. Touch points are in view coordinates.
    std::function<void(int id, TouchPhase phase, const Point& viewPoint)> onTouch;
    std::function<void()> onEnterBackground;
    std::function<void()> onEnterForeground;
    std::function<void(const KeyEvent&)> onKey;
    std::function<void(int pixelWidth, int pixelHeight)> onResize;
    // The system lost some of what the window showed (an expose, a resize, a return): what
    // draws into it shows its last frame again.
    std::function<void()> onRepaint;
    // Render targets lost their pixels (a target or device reset): what draws into the window
    // may not count on what they held.
    std::function<void()> onRenderTargetsReset;

    // Handles every pending event; false once the user asked to quit.
    bool pumpEvents();
    bool isQuitRequested() const { return quitRequested_; }
    bool isInBackground() const { return background_; }

    void toggleFullscreen();
    bool isFullscreen() const;

    // The window's drawable size in pixels (larger than its size in points on HiDPI screens).
    Size getPixelSize() const;
    // Where the device screen lies in the drawable, in pixels (letterbox, aspect kept). The
    // renderer that draws the letterbox can supply it (in window coordinates, as its
    // getViewport gives it), so input maps to exactly what is shown.
    Rect getViewport() const;
    void setViewportSource(std::function<Rect()> source) { viewportSource_ = std::move(source); }
    // Window pixels -> view coordinates of the device screen.
    Point pixelToView(const Point& pixel) const;

    // Starts SDL video (offscreen when headless) and keeps it, with the GL driver, loaded until
    // the process ends. Unloading the driver at exit strands memory it never frees, which leak
    // checkers then report; the runner calls this once before it opens anything.
    static bool holdVideoUntilExit(bool headless);

    // Pure geometry, shared with the renderer and the tests.
    static Rect letterbox(const Size& outputPixels, const Size& deviceSize);
    static Size initialWindowSize(const Size& deviceSize, const Size& usableDisplay);

    // A button released while the window was away leaves SDL believing it is still down, and
    // SDL then drops the next press as no change. From the return until SDL sees a release, the
    // press is read from the real button instead: once it has been seen up, its next press is
    // the one SDL drops (pressNow).
    enum class StaleButton { None, WaitForRelease, WaitForPress };
    struct StaleButtonStep {
        StaleButton next = StaleButton::None;
        bool pressNow = false;
    };
    static StaleButtonStep stepStaleButton(StaleButton state, bool sdlDown, bool reallyDown);

  private:
    Window(SDL_Window* window, const Size& deviceSize);
    void handleEvent(const SDL_Event& event);
    void handleWindowEvent(const SDL_Event& event);
    void handleMouse(const SDL_Event& event);
    void handleFinger(const SDL_Event& event);
    void handleKey(const SDL_Event& event);
    void updateBackground();
    void touch(int id, TouchPhase phase, const Point& viewPoint);
    Point pointsToView(float x, float y) const;
    // Drawable pixels per window point on each axis (2 on most phones, 1 elsewhere).
    Size pixelsPerPoint() const;
    bool isOnDeviceScreen(const Point& viewPoint) const;
    Point clampToDeviceScreen(const Point& viewPoint) const;
    void cancelAllTouches();
    void readPressSdlDropped();
    void repaint();
    void toggleDisplayCover();

    SDL_Window* window_ = nullptr;
    Size deviceSize_;
    std::function<Rect()> viewportSource_;
    std::uint64_t createdAtMs_ = 0;
    bool quitRequested_ = false;
    bool focusLost_ = false;
    bool minimised_ = false;
    bool background_ = false;
    bool mouseDown_ = false;
    bool repaintAsked_ = false;  // the system lost some of what the window showed
    StaleButton staleButton_ = StaleButton::None;
    std::map<std::int64_t, int> fingerIds_;  // SDL finger id -> touch id (from 1)
    // Full screen without a window manager: the window covers the display, and goes back to
    // where it was (in window points).
    bool coversDisplay_ = false;
    struct Place {
        int x = 0, y = 0, w = 0, h = 0;
    } placeBeforeCover_;
};

}  // namespace engine
