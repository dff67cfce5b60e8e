// Window: SDL window, letterbox geometry and the event pump that turns SDL events into touches,
// lifecycle changes and key presses.
#include "engine/platform/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/base/Log.h"
#include "platform/sdl/WindowManager.h"

namespace engine {

namespace {

// Focus changes this soon after opening are the window manager settling, not the user.
constexpr std::uint64_t kFocusSettleMs = 500;
constexpr float kDisplayShare = 0.9f;

// Without a display SDL falls back to its offscreen driver: a window there is one nobody sees,
// and the game would seem to hang. Only an explicit SDL_VIDEODRIVER may ask for that.
bool hasVisibleDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string name = driver ? driver : "";
    if (name != "offscreen" && name != "dummy")
        return true;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked && name == asked)
        return true;
    logError("Window: no display to open a window on (set DISPLAY, or run with --headless)");
    return false;
}

}  // namespace

std::unique_ptr<Window> Window::create(const std::string& title, const Size& deviceSize) {
    if (!(deviceSize.width >= 1.f && deviceSize.height >= 1.f)) {
        logError("Window: the device screen must be at least 1 x 1 pixel");
        return nullptr;
    }
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        logError("Window: SDL video failed to start: %s", SDL_GetError());
        return nullptr;
    }
    if (!hasVisibleDisplay())
        return nullptr;
    SDL_Rect usable{0, 0, 1280, 800};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        SDL_GetDisplayBounds(0, &usable);
    }
    Size size = initialWindowSize(deviceSize,
                                  Size(static_cast<float>(usable.w), static_cast<float>(usable.h)));
    // A finger must not also arrive as the mouse; we filter synthesised events ourselves too.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN;
#ifdef __EMSCRIPTEN__
    // WebGL 2 where the browser has it (RenderContext falls back to WebGL 1; both copy the
    // renderer's still layer through the driver). SDL's GLES renderer keeps a window that is made
    // for GL with an ES 3 context; otherwise it makes the window again for ES 2.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    flags |= SDL_WINDOW_OPENGL;
#endif
    SDL_Window* window =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         static_cast<int>(size.width), static_cast<int>(size.height), flags);
    if (!window) {
        logError("Window: SDL_CreateWindow failed: %s", SDL_GetError());
        return nullptr;
    }
    return std::unique_ptr<Window>(new Window(window, deviceSize));
}

bool Window::holdVideoUntilExit(bool headless) {
    static bool held = false;
    if (held)
        return true;
    if (headless) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        // Nobody reads SDL's quit event headless: Ctrl-C and SIGTERM must stop the process.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    }
    bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (headless)
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (!started) {
        logError("Window: SDL video failed to start: %s", SDL_GetError());
        return false;
    }
    // No GL driver is no error: drawing falls back to SDL's software renderer.
    if (SDL_GL_LoadLibrary(nullptr) != 0)
        SDL_ClearError();
    held = true;
    return true;
}

Window::Window(SDL_Window* window, const Size& deviceSize)
    : window_(window), deviceSize_(deviceSize), createdAtMs_(SDL_GetTicks64()) {}

Window::~Window() {
    if (window_)
        SDL_DestroyWindow(window_);
}

void Window::setTitle(const std::string& title) {
    SDL_SetWindowTitle(window_, title.c_str());
}

// --- Geometry ---------------------------------------------------------------------------

Size Window::initialWindowSize(const Size& deviceSize, const Size& usableDisplay) {
    float scale = std::min(usableDisplay.width * kDisplayShare / deviceSize.width,
                           usableDisplay.height * kDisplayShare / deviceSize.height);
    if (!(scale > 0.f))
        scale = 1.f;
    return Size(std::max(1.f, std::floor(deviceSize.width * scale)),
                std::max(1.f, std::floor(deviceSize.height * scale)));
}

Rect Window::letterbox(const Size& outputPixels, const Size& deviceSize) {
    if (!(outputPixels.width > 0.f && outputPixels.height > 0.f && deviceSize.width > 0.f &&
          deviceSize.height > 0.f)) {
        return Rect(0.f, 0.f, std::max(0.f, outputPixels.width),
                    std::max(0.f, outputPixels.height));
    }
    float scale =
        std::min(outputPixels.width / deviceSize.width, outputPixels.height / deviceSize.height);
    float w = std::round(deviceSize.width * scale);
    float h = std::round(deviceSize.height * scale);
    return Rect(std::floor((outputPixels.width - w) / 2.f),
                std::floor((outputPixels.height - h) / 2.f), w, h);
}

Size Window::getPixelSize() const {
    int w = 0;
    int h = 0;
    if (SDL_Renderer* renderer = SDL_GetRenderer(window_)) {
        SDL_GetRendererOutputSize(renderer, &w, &h);
    }
    if (w <= 0 || h <= 0)
        SDL_GetWindowSizeInPixels(window_, &w, &h);
    return Size(static_cast<float>(w), static_cast<float>(h));
}

Rect Window::getViewport() const {
    if (viewportSource_) {
        Rect viewport = viewportSource_();
        if (viewport.size.width > 0.f && viewport.size.height > 0.f) {
            // The renderer's letterbox is in window coordinates; a high-DPI drawable has more
            // pixels (twice as many on most phones).
            const Size scale = pixelsPerPoint();
            return Rect(viewport.origin.x * scale.width, viewport.origin.y * scale.height,
                        viewport.size.width * scale.width, viewport.size.height * scale.height);
        }
    }
    return letterbox(getPixelSize(), deviceSize_);
}

Point Window::pixelToView(const Point& pixel) const {
    Rect viewport = getViewport();
    if (viewport.size.width <= 0.f || viewport.size.height <= 0.f)
        return Point::ZERO;
    return Point((pixel.x - viewport.origin.x) * deviceSize_.width / viewport.size.width,
                 (pixel.y - viewport.origin.y) * deviceSize_.height / viewport.size.height);
}

// Mouse positions are in window points; the drawable may have more pixels (HiDPI).
Point Window::pointsToView(float x, float y) const {
    const Size scale = pixelsPerPoint();
    return pixelToView(Point(x * scale.width, y * scale.height));
}

Size Window::pixelsPerPoint() const {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const Size pixels = getPixelSize();
    return Size(w > 0 ? pixels.width / static_cast<float>(w) : 1.f,
                h > 0 ? pixels.height / static_cast<float>(h) : 1.f);
}

bool Window::isOnDeviceScreen(const Point& p) const {
    return p.x >= 0.f && p.y >= 0.f && p.x <= deviceSize_.width && p.y <= deviceSize_.height;
}

Point Window::clampToDeviceScreen(const Point& p) const {
    return Point(std::clamp(p.x, 0.f, deviceSize_.width), std::clamp(p.y, 0.f, deviceSize_.height));
}

// --- Fullscreen -------------------------------------------------------------------------

bool Window::isFullscreen() const {
    return coversDisplay_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void Window::toggleFullscreen() {
    // Nobody would answer SDL's request (no window manager): the window covers the display
    // itself, as only a window without one may.
    if (coversDisplay_ || !honoursFullscreenRequests(window_)) {
        toggleDisplayCover();
        return;
    }
    if (SDL_SetWindowFullscreen(window_, isFullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        logError("Window: fullscreen switch failed: %s", SDL_GetError());
    }
}

void Window::toggleDisplayCover() {
    if (coversDisplay_) {
        coversDisplay_ = false;
        SDL_SetWindowSize(window_, placeBeforeCover_.w, placeBeforeCover_.h);
        SDL_SetWindowPosition(window_, placeBeforeCover_.x, placeBeforeCover_.y);
        return;
    }
    SDL_Rect display{};
    const int index = SDL_GetWindowDisplayIndex(window_);
    if (index < 0 || SDL_GetDisplayBounds(index, &display) != 0) {
        logError("Window: cannot show full screen: %s", SDL_GetError());
        return;
    }
    SDL_GetWindowPosition(window_, &placeBeforeCover_.x, &placeBeforeCover_.y);
    SDL_GetWindowSize(window_, &placeBeforeCover_.w, &placeBeforeCover_.h);
    coversDisplay_ = true;
    SDL_SetWindowPosition(window_, display.x, display.y);
    SDL_SetWindowSize(window_, display.w, display.h);
}

// --- Event pump -------------------------------------------------------------------------

bool Window::pumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event))
        handleEvent(event);
    if (staleButton_ != StaleButton::None)
        readPressSdlDropped();
    if (repaintAsked_)
        repaint();
    return !quitRequested_;
}

// A frame that changes nothing is not presented again, so what the system lost of the window
// (covered, resized, hidden) is shown again now, paused or not.
void Window::repaint() {
    repaintAsked_ = false;
    if (onRepaint)
        onRepaint();
}

Window::StaleButtonStep Window::stepStaleButton(StaleButton state, bool sdlDown, bool reallyDown) {
    // SDL saw a release: its idea of the button is right again.
    if (!sdlDown || state == StaleButton::None)
        return {StaleButton::None, false};
    if (state == StaleButton::WaitForRelease)
        return {reallyDown ? StaleButton::WaitForRelease : StaleButton::WaitForPress, false};
    if (reallyDown)
        return {StaleButton::None, true};
    return {StaleButton::WaitForPress, false};
}

void Window::readPressSdlDropped() {
    int x = 0;
    int y = 0;
    const bool sdlDown = (SDL_GetMouseState(&x, &y) & SDL_BUTTON_LMASK) != 0;
    int globalX = 0;
    int globalY = 0;
    const bool reallyDown = (SDL_GetGlobalMouseState(&globalX, &globalY) & SDL_BUTTON_LMASK) != 0;
    StaleButtonStep step = stepStaleButton(staleButton_, sdlDown, reallyDown);
    staleButton_ = step.next;
    if (!step.pressNow || mouseDown_ || background_)
        return;
    // SDL's release of this press arrives as usual and ends the touch.
    Point p = pointsToView(static_cast<float>(x), static_cast<float>(y));
    if (!isOnDeviceScreen(p))
        return;
    mouseDown_ = true;
    touch(0, TouchPhase::Began, p);
}

void Window::handleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            quitRequested_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.windowID == SDL_GetWindowID(window_))
                handleWindowEvent(event);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
            handleMouse(event);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            handleFinger(event);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            handleKey(event);
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            if (onRenderTargetsReset)
                onRenderTargetsReset();
            break;
        default:
            break;
    }
}

void Window::handleWindowEvent(const SDL_Event& event) {
    bool settled = SDL_GetTicks64() - createdAtMs_ >= kFocusSettleMs;
    switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            quitRequested_ = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (settled)
                focusLost_ = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (settled)
                focusLost_ = false;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:  // a browser page hidden: another tab, a locked phone
            minimised_ = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            minimised_ = false;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (onResize) {
                Size pixels = getPixelSize();
                onResize(static_cast<int>(pixels.width), static_cast<int>(pixels.height));
            }
            break;
        default:
            break;
    }
    switch (event.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            repaintAsked_ = true;
            break;
        default:
            break;
    }
    updateBackground();
}

void Window::updateBackground() {
    bool background = focusLost_ || minimised_;
    if (background == background_)
        return;
    background_ = background;
    if (background) {
        // The touches are cancelled by whoever handles the background notice; we only forget
        // them so that a later release is not reported for a touch that no longer exists.
        cancelAllTouches();
        if (onEnterBackground)
            onEnterBackground();
    } else {
        const bool sdlDown = (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) != 0;
        staleButton_ = sdlDown ? StaleButton::WaitForRelease : StaleButton::None;
        if (onEnterForeground)
            onEnterForeground();
    }
}

void Window::cancelAllTouches() {
    mouseDown_ = false;
    fingerIds_.clear();
}

void Window::touch(int id, TouchPhase phase, const Point& viewPoint) {
    if (onTouch)
        onTouch(id, phase, viewPoint);
}

void Window::handleMouse(const SDL_Event& event) {
    // Mouse events that SDL makes from fingers would make one finger two touches.
    if (event.type == SDL_MOUSEMOTION) {
        if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_)
            return;
        Point p =
            pointsToView(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
        touch(0, TouchPhase::Moved, clampToDeviceScreen(p));
        return;
    }
    if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
        return;
    Point p = pointsToView(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
    if (event.type == SDL_MOUSEBUTTONDOWN) {
        // A press on the letterbox bars is not on the device screen.
        if (mouseDown_ || background_ || !isOnDeviceScreen(p))
            return;
        mouseDown_ = true;
        touch(0, TouchPhase::Began, p);
    } else if (mouseDown_) {
        mouseDown_ = false;
        touch(0, TouchPhase::Ended, clampToDeviceScreen(p));
    } else if (staleButton_ == StaleButton::WaitForPress && !background_ && isOnDeviceScreen(p)) {
        // A click quicker than a frame: SDL dropped its press, and this is its release.
        staleButton_ = StaleButton::None;
        touch(0, TouchPhase::Began, p);
        touch(0, TouchPhase::Ended, p);
    }
}

void Window::handleFinger(const SDL_Event& event) {
    Size pixels = getPixelSize();
    // Finger positions are fractions of the window.
    Point p = pixelToView(Point(event.tfinger.x * pixels.width, event.tfinger.y * pixels.height));
    std::int64_t finger = static_cast<std::int64_t>(event.tfinger.fingerId);
    auto known = fingerIds_.find(finger);
    if (event.type == SDL_FINGERDOWN) {
        if (known != fingerIds_.end() || background_ || !isOnDeviceScreen(p))
            return;
        int id = 1;  // the lowest free id: ids stay small however many fingers come and go
        while (std::any_of(fingerIds_.begin(), fingerIds_.end(),
                           [id](const auto& entry) { return entry.second == id; })) {
            ++id;
        }
        fingerIds_[finger] = id;
        touch(id, TouchPhase::Began, p);
        return;
    }
    if (known == fingerIds_.end())
        return;
    int id = known->second;
    if (event.type == SDL_FINGERMOTION) {
        touch(id, TouchPhase::Moved, clampToDeviceScreen(p));
    } else {
        fingerIds_.erase(known);
        touch(id, TouchPhase::Ended, clampToDeviceScreen(p));
    }
}

void Window::handleKey(const SDL_Event& event) {
    KeyEvent key{static_cast<int>(event.key.keysym.sym), event.type == SDL_KEYDOWN,
                 event.key.repeat != 0};
    if (onKey)
        onKey(key);
    if (!key.pressed || key.repeat)
        return;
    if (key.keycode == SDLK_F11) {
        toggleFullscreen();
    } else if (key.keycode == SDLK_ESCAPE) {
        quitRequested_ = true;
    }
}

}  // namespace engine
