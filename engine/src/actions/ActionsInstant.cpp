// Instant actions: call a function, show, hide, place, remove self.
//
// An instant action does its work once per start: update(t) does nothing if it already ran
// since startWithTarget, so a composition that hands it update(1) twice (an overshooting ease
// around a sequence, say) cannot call a function twice.
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"

#include "actions/ActionsSupport.h"

namespace engine {

using actions_detail::autoreleased;

// --- ActionInstant ----------------------------------------------------------------------------

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float /*dt*/) {
    update(1.f);
    done_ = true;
}

// --- CallFunc -----------------------------------------------------------------------------------

CallFunc* CallFunc::create(std::function<void()> function) {
    auto* action = new CallFunc();
    action->function_ = std::move(function);
    return autoreleased(action);
}

CallFunc* CallFunc::clone() const {
    return create(function_);
}

void CallFunc::update(float /*t*/) {
    if (done_) {
        return;
    }
    done_ = true;
    if (!function_) {
        return;
    }
    // The function may stop this action (and so release it): keep it and its closure alive.
    RefPtr<CallFunc> keepAlive(this);
    function_();
}

// --- CallFuncN ----------------------------------------------------------------------------------

CallFuncN* CallFuncN::create(std::function<void(Node*)> function) {
    auto* action = new CallFuncN();
    action->function_ = std::move(function);
    return autoreleased(action);
}

CallFuncN* CallFuncN::clone() const {
    return create(function_);
}

void CallFuncN::update(float /*t*/) {
    if (done_) {
        return;
    }
    done_ = true;
    if (!function_) {
        return;
    }
    RefPtr<CallFuncN> keepAlive(this);
    RefPtr<Node> keepTarget(target_);
    function_(target_);
}

// --- CallFuncND ---------------------------------------------------------------------------------

CallFuncND* CallFuncND::create(Node* target, SEL_CallFuncND selector, void* data) {
    auto* action = new CallFuncND();
    action->callTarget_ = target;
    action->selector_ = selector;
    action->data_ = data;
    if (target) {
        target->retain();
    }
    return autoreleased(action);
}

CallFuncND::~CallFuncND() {
    if (callTarget_) {
        callTarget_->release();
    }
}

CallFuncND* CallFuncND::clone() const {
    return create(callTarget_, selector_, data_);
}

void CallFuncND::update(float /*t*/) {
    if (done_) {
        return;
    }
    done_ = true;
    if (!callTarget_ || !selector_) {
        return;
    }
    RefPtr<CallFuncND> keepAlive(this);
    RefPtr<Node> keepCallTarget(callTarget_);
    RefPtr<Node> keepTarget(target_);
    (callTarget_->*selector_)(target_, data_);
}

// --- Show, Hide ---------------------------------------------------------------------------------

Show* Show::create() {
    return autoreleased(new Show());
}

Show* Show::clone() const {
    return create();
}

void Show::update(float /*t*/) {
    if (done_) {
        return;
    }
    done_ = true;
    if (target_) {
        target_->setVisible(true);
    }
}

Hide* Hide::create() {
    return autoreleased(new Hide());
}

Hide* Hide::clone() const {
    return create();
}

void Hide::update(float /*t*/) {
    if (done_) {
        return;
    }
    done_ = true;
    if (target_) {
        target_->setVisible(false);
    }
}

// --- Place --------------------------------------------------------------------------------------

Place* Place::create(const Point& position) {
    auto* action = new Place();
    action->position_ = position;
    return autoreleased(action);
}

Place* Place::clone() const {
    return create(position_);
}

void Place::update(float /*t*/) {
    if (done_) {
        return;
    }
    done_ = true;
    if (target_) {
        target_->setPosition(position_);
    }
}

// --- RemoveSelf ---------------------------------------------------------------------------------

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* action = new RemoveSelf();
    action->cleanup_ = cleanup;
    return autoreleased(action);
}

RemoveSelf* RemoveSelf::clone() const {
    return create(cleanup_);
}

void RemoveSelf::update(float /*t*/) {
    if (done_) {
        return;
    }
    done_ = true;
    if (!target_) {
        return;
    }
    // Removal with clean-up stops this very action; both must outlive the call.
    RefPtr<RemoveSelf> keepAlive(this);
    RefPtr<Node> keepTarget(target_);
    target_->removeFromParentAndCleanup(cleanup_);
}

}  // namespace engine
