// Session: input delivery to the event dispatcher and the application's lifecycle handlers.
#include "Session.h"

#include <algorithm>
#include <cstdio>

#include "Recording.h"
#include "TouchMarks.h"
#include "engine/director/Application.h"
#include "engine/director/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"

namespace runner {

Session::Session(engine::Application& app, bool verbose) : app_(app), verbose_(verbose) {}

Session::~Session() {
    if (auto* director = engine::Director::getInstanceIfCreated())
        director->setInputHook({});
}

void Session::installInputHook() {
    engine::Director::getInstance()->setInputHook([this] { deliverPending(); });
}

void Session::queue(const InputEvent& event) {
    const bool lifecycle =
        event.kind == InputEvent::Kind::Background || event.kind == InputEvent::Kind::Foreground;
    if (inputHeld_ && !lifecycle) {
        held_.push_back(event);
        return;
    }
    pending_.push_back(event);
}

void Session::queueFromDevice(const InputEvent& event) {
    using Kind = InputEvent::Kind;
    const bool lifecycle = event.kind == Kind::Background || event.kind == Kind::Foreground;
    std::vector<InputEvent>& into = inputHeld_ && !lifecycle ? held_ : pending_;
    if (event.kind == Kind::Move && !into.empty() && into.back().kind == Kind::Move &&
        into.back().touchId == event.touchId) {
        into.back().point = event.point;
        return;
    }
    queue(event);
}

void Session::setInputHeld(bool held) {
    inputHeld_ = held;
    if (held || held_.empty())
        return;
    held_.insert(held_.end(), pending_.begin(), pending_.end());
    pending_.swap(held_);
    held_.clear();
}

void Session::runFrame(float delta) {
    dropWhatTheGameIgnores();
    // A frame's input is all delivered inside it, where no stop signal is heard: past the
    // bound it waits, in order, for the frames after (a replay refuses a frame given more).
    std::vector<InputEvent> later;
    if (pending_.size() > static_cast<std::size_t>(kMaxInputBeforeAFrame)) {
        later.assign(pending_.begin() + kMaxInputBeforeAFrame, pending_.end());
        pending_.resize(static_cast<std::size_t>(kMaxInputBeforeAFrame));
    }
    if (recorder_)
        recorder_->writeFrame(pending_, delta);
    engine::Director* director = engine::Director::getInstance();
    // A stopped frame loop may skip the input hook; the app must still hear "foreground".
    if (!director->isAnimating())
        deliverPending();
    director->mainLoop(delta);
    pending_.insert(pending_.begin(), later.begin(), later.end());
    if (recorder_)
        recorder_->frameDone(background_);
}

// A move or an end of a touch that is not down, or a second "background", changes nothing, and
// a recording could not replay it (a mouse let go after the window lost the focus); a second
// "down" of a touch is the cancel and the down that the dispatcher makes of it.
void Session::dropWhatTheGameIgnores() {
    using Kind = InputEvent::Kind;
    std::vector<int> down =
        engine::Director::getInstance()->getEventDispatcher()->getTouchIdsDown();
    bool background = background_;
    std::vector<InputEvent> kept;
    for (const InputEvent& event : pending_) {
        auto touch = std::find(down.begin(), down.end(), event.touchId);
        const bool isDown = touch != down.end();
        switch (event.kind) {
            case Kind::Down:
                if (isDown)
                    kept.push_back(InputEvent{Kind::Cancel, event.touchId, {}});
                else
                    down.push_back(event.touchId);
                kept.push_back(event);
                break;
            case Kind::Move:
                if (isDown)
                    kept.push_back(event);
                break;
            case Kind::Up:
            case Kind::Cancel:
                if (isDown) {
                    down.erase(touch);
                    kept.push_back(event);
                }
                break;
            case Kind::Background:
            case Kind::Foreground:
                if (background != (event.kind == Kind::Background)) {
                    background = !background;
                    if (background)
                        down.clear();
                    kept.push_back(event);
                }
                break;
            case Kind::Key:
                kept.push_back(event);
                break;
        }
    }
    pending_.swap(kept);
}

void Session::deliverPending() {
    // Handlers may queue nothing themselves, but take the queue first all the same so that
    // anything added while delivering waits for the next frame instead of being walked now.
    std::vector<InputEvent> events;
    events.swap(pending_);
    for (const InputEvent& event : events)
        deliver(event);
    if (marks_) {
        for (const InputEvent& event : events)
            marks_->follow(event);
        marks_->keepOnTopOf(engine::Director::getInstance()->getRunningScene());
    }
}

void Session::deliver(const InputEvent& event) {
    using Kind = InputEvent::Kind;
    if (verbose_)
        std::fprintf(stderr, "input: %s\n", describe(event).c_str());
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    switch (event.kind) {
        case Kind::Down:
            dispatcher->dispatchTouchBegan(event.touchId, event.point);
            break;
        case Kind::Move:
            dispatcher->dispatchTouchMoved(event.touchId, event.point);
            break;
        case Kind::Up:
            dispatcher->dispatchTouchEnded(event.touchId, event.point);
            break;
        case Kind::Cancel:
            dispatcher->dispatchTouchCancelled(event.touchId);
            break;
        case Kind::Background:
            if (background_)
                break;
            background_ = true;
            // A touch that is down cannot survive leaving the screen.
            dispatcher->cancelAllTouches();
            app_.applicationDidEnterBackground();
            break;
        case Kind::Foreground:
            if (!background_)
                break;
            background_ = false;
            app_.applicationWillEnterForeground();
            break;
        case Kind::Key:
            if (onKey_)
                onKey_(event.key);
            break;
    }
}

}  // namespace runner
