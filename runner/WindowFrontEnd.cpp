// WindowFrontEnd: the window, its input as the session's events, and the pacing.
#include "WindowFrontEnd.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>

#include "FrameDriver.h"
#include "InputEvent.h"
#include "Options.h"
#include "Session.h"
#include "engine/audio/AudioEngine.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Renderer.h"

namespace runner {

WindowFrontEnd::WindowFrontEnd(Program program) : FrontEnd(std::move(program)) {}

WindowFrontEnd::~WindowFrontEnd() = default;

// The window comes first because the context is built on its SDL window. If the context cannot be
// made, window_ stays set and opened() already answers true, until close() resets it.
bool WindowFrontEnd::open(const Options& options, bool /*drawEveryFrame*/) {
    if (!engine::Window::holdVideoUntilExit(false))
        return false;
    // The title comes from the application's view once it has launched.
    window_ = engine::Window::create(program_.title, options.device);
    if (!window_)
        return false;
    context_ =
        engine::RenderContext::createForWindow(window_->getSDLWindow(), options.device, true);
    if (!context_) {
        std::fprintf(stderr, "%s: cannot draw into the window\n", program_.name.c_str());
        return false;
    }
    // The handlers below borrow this plain pointer while context_ keeps the ownership, so they may
    // run only as long as the context lives.
    engine::RenderContext* context = context_.get();
    window_->setViewportSource([context] { return context->getViewport(); });
    window_->onRepaint = [context] { context->presentAgain(); };
    window_->onRenderTargetsReset = [context] { context->forgetTargetPixels(); };
    // A frame that repeats the last one is neither drawn nor presented.
    context_->setSkipsUnchangedFrames(!options.drawEveryFrame);
    context_->getRenderer().setPlainDrawing(options.plainDrawing);
    context_->install();
    return true;
}

void WindowFrontEnd::configureAudio(const Options& options) {
    // A muted run keeps the default back end, which records the calls.
    if (options.mute)
        return;
    // A null mixer is not fatal: the back end already in place stays, and the game runs on without
    // sound.
    std::unique_ptr<engine::AudioBackend> mixer = engine::createMixerAudioBackend();
    if (mixer) {
        engine::AudioEngine::getInstance()->setBackend(std::move(mixer));
    } else {
        std::fprintf(stderr, "%s: no sound device; playing silently\n", program_.name.c_str());
    }
}

std::unique_ptr<FrameDriver> WindowFrontEnd::clock(const Options&) {
    return std::make_unique<RealTimeFrames>();
}

std::unique_ptr<FrameDriver> WindowFrontEnd::endlessClock() {
    return std::make_unique<RealTimeFrames>();
}

// The handlers hold the session by reference, so disconnect() must come before the session is
// destroyed. The key table is copied into its handler instead.
void WindowFrontEnd::connect(Session& session, bool verbose, bool acceptKeys, bool acceptTouches) {
    if (!window_)
        return;
    window_->onKey = [verbose, acceptKeys, &session,
                      keys = program_.keys](const engine::KeyEvent& key) {
        if (verbose && key.pressed && !key.repeat) {
            std::fprintf(stderr, "key: %d\n", key.keycode);
        }
        // Through the queue like a touch, so a recording holds the key at its frame.
        if (acceptKeys && key.pressed && !key.repeat) {
            // A zero character means the key has no command, and nothing is queued. Repeats were
            // dropped above, so holding a key down gives one command, not a stream of them.
            if (char command = desktopKey(key.keycode, keys))
                session.queue(InputEvent{InputEvent::Kind::Key, 0, {}, command});
        }
    };
    // Refusing touches also leaves the background and foreground handlers below unset, so such a
    // session hears at most keys from this window.
    if (!acceptTouches)
        return;
    window_->onTouch = [&session](int id, engine::TouchPhase phase, const engine::Point& p) {
        using Kind = InputEvent::Kind;
        InputEvent event;
        event.touchId = id;
        event.point = p;
        switch (phase) {
            case engine::TouchPhase::Began:
                event.kind = Kind::Down;
                break;
            case engine::TouchPhase::Moved:
                event.kind = Kind::Move;
                break;
            case engine::TouchPhase::Ended:
                event.kind = Kind::Up;
                break;
            case engine::TouchPhase::Cancelled:
                event.kind = Kind::Cancel;
                break;
        }
        session.queueFromDevice(event);
    };
    window_->onEnterBackground = [&session] {
        // Id 0 and the empty point are only fillers: for lifecycle events TouchTracker and
        // TouchMarks read neither.
        session.queue(InputEvent{InputEvent::Kind::Background, 0, {}});
    };
    window_->onEnterForeground = [&session] {
        session.queue(InputEvent{InputEvent::Kind::Foreground, 0, {}});
    };
}

// Clears the four handlers that connect() can set, which are those that reach the session. The
// repaint and render target handlers from open() stay, so the window can still be redrawn until
// close().
void WindowFrontEnd::disconnect() {
    if (!window_)
        return;
    window_->onKey = nullptr;
    window_->onTouch = nullptr;
    window_->onEnterBackground = nullptr;
    window_->onEnterForeground = nullptr;
}

void WindowFrontEnd::retitle() {
    if (!window_)
        return;
    // With no view yet, or a view without a name, the title given in open() stays.
    if (engine::GLView* view = engine::Director::getInstance()->getOpenGLView()) {
        if (!view->getViewName().empty())
            window_->setTitle(view->getViewName());
    }
}

bool WindowFrontEnd::pumpEvents() {
    // Without a window there is nothing to pump, and the answer is true, as when the window's own
    // pump says so.
    return !window_ || window_->pumpEvents();
}

// Vsync paces the window; where there is none (or the window is hidden) sleep instead of
// spinning, to the application's frame deadlines.
void WindowFrontEnd::pace(double frameStartSeconds) {
    double interval = engine::Director::getInstance()->getAnimationInterval();
    // Written as a negated range so that NaN, which fails both comparisons, also falls back to
    // 1/60 s. An interval of 1/30 is kept; 0, a negative one or 2 s is replaced.
    if (!(interval > 0.0 && interval <= 1.0))
        interval = 1.0 / 60.0;
    double sleep = pacer_.sleepAfterFrame(frameStartSeconds, steadySeconds(), interval);
    // Zero or less means there is nothing to wait for, and the next frame starts at once.
    if (sleep > 0.0)
        std::this_thread::sleep_for(std::chrono::duration<double>(sleep));
}

// The context was built on the window's SDL window, so the base class closes before the window is
// reset. The base close runs even when no window was ever made.
void WindowFrontEnd::close() {
    // The handlers point at the context, which goes first.
    if (window_) {
        window_->onRepaint = nullptr;
        window_->onRenderTargetsReset = nullptr;
    }
    FrontEnd::close();
    window_.reset();
}

}  // namespace runner
