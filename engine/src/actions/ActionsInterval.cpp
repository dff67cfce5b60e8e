// Interval actions: the timing base class, then move, scale, rotate, fade, tint and delay.
//
// ActionInterval::step turns elapsed time into t in [0, 1]: the first step after a start sees
// elapsed 0 (t = 0), every later one adds its delta; a zero duration gives t = 1 at once.
#include <cfloat>
#include <cmath>

#include "engine/actions/Actions.h"

#include "actions/ActionsSupport.h"

namespace engine {

using actions_detail::autoreleased;
using actions_detail::lerpToByte;
using actions_detail::sanitizedDuration;

// --- ActionInterval -----------------------------------------------------------------------------

bool ActionInterval::initWithDuration(float duration) {
    // Each create() below calls this before it hands out the object. The last three fields are
    // reset again by startWithTarget, so one object can be started many times. The result is
    // always true.
    duration_ = sanitizedDuration(duration);
    elapsed_ = 0.f;
    firstTick_ = true;
    done_ = false;
    return true;
}

// Rewinds the clock on each start. Repeat and RepeatForever rely on this: they stop and restart
// the same inner object for each round instead of cloning it.
void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0.f;
    firstTick_ = true;
    done_ = false;
}

// With duration 2 and frames of 0.5, the steps give t = 0, 0.25, 0.5 and so on. Only the manager
// or RepeatForever comes through here; Sequence, Spawn and Repeat drive their children through
// update(), so a child's elapsed_ and done_ stay as startWithTarget left them.
void ActionInterval::step(float dt) {
    if (firstTick_) {
        // The delta of this first call is discarded. That is why RepeatForever sends step(0)
        // before the overshoot of the last round, which would otherwise be lost.
        firstTick_ = false;
        elapsed_ = 0.f;
    } else if (dt > 0.f) {  // NaN and negative deltas do not move time
        // Not capped at the duration: RepeatForever takes the surplus as the start of its next
        // round. At duration 1, 0.75 + 0.5 gives 1.25, so t is held at 1 and 0.25 carries over.
        elapsed_ += dt;
    }
    // A zero duration is over on its first step.
    float t = duration_ > 0.f ? elapsed_ / std::max(duration_, FLT_EPSILON) : 1.f;
    update(std::clamp(t, 0.f, 1.f));
    // Set after update(), so an action is never done before it has received t = 1. The update may
    // have stopped this action, so the caller must keep the object alive until step() returns.
    done_ = elapsed_ >= duration_;
}

bool ActionInterval::isDone() const {
    return done_;
}

// --- MoveBy, MoveTo -----------------------------------------------------------------------------

MoveBy* MoveBy::create(float duration, const Point& delta) {
    auto* action = new MoveBy();
    action->initWithDuration(duration);
    action->delta_ = delta;
    return autoreleased(action);
}

// Copies the settings but no progress; the clone reads its start position when it is started
// itself.
MoveBy* MoveBy::clone() const {
    return create(duration_, delta_);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) {
        return;
    }
    // startPosition_ is the base the delta is added to, and shifts with outside movement.
    // previousPosition_ is the position this action last wrote, used to detect that movement.
    startPosition_ = target->getPosition();
    previousPosition_ = startPosition_;
}

void MoveBy::update(float t) {
    if (!target_) {
        return;
    }
    // Whatever moved the node since our last step (another move, the game) is kept: moves
    // running together add up.
    Point moved = target_->getPosition() - previousPosition_;
    // Two moves by (100, 0) and (0, 50) from the origin: at t = 0.5 the first writes (50, 0), and
    // the second sees that shift and writes (50, 25). At t = 1 they write (100, 25), then (100,
    // 50).
    startPosition_ += moved;
    Point position = startPosition_ + delta_ * t;
    target_->setPosition(position);
    // Without this the action would take its own last step for outside movement and add it again.
    previousPosition_ = position;
}

MoveTo* MoveTo::create(float duration, const Point& position) {
    auto* action = new MoveTo();
    action->initWithDuration(duration);
    action->endPosition_ = position;
    return autoreleased(action);
}

MoveTo* MoveTo::clone() const {
    return create(duration_, endPosition_);
}

// Turns the end position into a delta and leaves the rest to MoveBy::update. Another move running
// alongside therefore shifts the end point too: going from (20, 0) to (100, 0) while something
// adds (0, 30) ends at (100, 30).
void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    if (!target) {
        return;
    }
    delta_ = endPosition_ - target->getPosition();
}

// --- ScaleTo, ScaleBy ---------------------------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scale) {
    return create(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    auto* action = new ScaleTo();
    action->initWithDuration(duration);
    action->endX_ = scaleX;
    action->endY_ = scaleY;
    return autoreleased(action);
}

ScaleTo* ScaleTo::clone() const {
    return create(duration_, endX_, endY_);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) {
        return;
    }
    // Read at start rather than in create(), so a later step of a sequence continues from the
    // scale the earlier steps left.
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!target_) {
        return;
    }
    // Writes absolute values, so unlike MoveBy it overwrites scale changes made by others while it
    // runs.
    target_->setScaleX(startX_ + (endX_ - startX_) * t);
    target_->setScaleY(startY_ + (endY_ - startY_) * t);
}

ScaleBy* ScaleBy::create(float duration, float scale) {
    return create(duration, scale, scale);
}

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY) {
    auto* action = new ScaleBy();
    action->initWithDuration(duration);
    action->byX_ = scaleX;
    action->byY_ = scaleY;
    return autoreleased(action);
}

ScaleBy* ScaleBy::clone() const {
    return create(duration_, byX_, byY_);
}

// The base call must come first, as it reads the start scale. The factors multiply: a node at 2
// with factor 1.5 ends at 3, and repeating a factor of 2 from 1 gives 2, then 4.
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    endX_ = startX_ * byX_;
    endY_ = startY_ * byY_;
}

// --- RotateTo, RotateBy -------------------------------------------------------------------------

RotateTo* RotateTo::create(float duration, float degrees) {
    auto* action = new RotateTo();
    action->initWithDuration(duration);
    action->destination_ = degrees;
    return autoreleased(action);
}

RotateTo* RotateTo::clone() const {
    return create(duration_, destination_);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) {
        return;
    }
    // Whole turns the node has made are dropped (the sign is kept), so the node ends within
    // a turn of where it started and never spins through them again.
    start_ = std::fmod(target->getRotation(), 360.f);
    // The shorter way: a turn of more than half a circle goes round the other side.
    delta_ = std::fmod(destination_ - start_, 360.f);
    // Brings the turn into (-180, 180]. From 350 to 10 the difference is -340, which becomes 20,
    // so the node turns on to 370. An exact half turn is always made in the positive direction.
    if (delta_ > 180.f) {
        delta_ -= 360.f;
    }
    if (delta_ <= -180.f) {
        delta_ += 360.f;
    }
    // An infinite destination makes fmod return NaN, which passes both comparisons above; a zero
    // turn then holds the start angle.
    if (!std::isfinite(delta_)) {
        delta_ = 0.f;
    }
}

void RotateTo::update(float t) {
    if (target_) {
        target_->setRotation(start_ + delta_ * t);
    }
}

RotateBy* RotateBy::create(float duration, float degrees) {
    auto* action = new RotateBy();
    action->initWithDuration(duration);
    action->delta_ = degrees;
    return autoreleased(action);
}

RotateBy* RotateBy::clone() const {
    return create(duration_, delta_);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) {
        // Whole turns are kept here, and so are those in the delta: 720 really spins the node
        // twice.
        start_ = target->getRotation();
    }
}

void RotateBy::update(float t) {
    if (target_) {
        target_->setRotation(start_ + delta_ * t);
    }
}

// --- FadeTo, FadeIn, FadeOut --------------------------------------------------------------------

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* action = new FadeTo();
    action->initWithDuration(duration);
    action->toOpacity_ = opacity;
    return autoreleased(action);
}

FadeTo* FadeTo::clone() const {
    return create(duration_, toOpacity_);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) {
        // Only the end value is fixed in create(). FadeIn and FadeOut share this start, so a node
        // that is already opaque shows no change under FadeIn.
        fromOpacity_ = target->getOpacity();
    }
}

void FadeTo::update(float t) {
    if (target_) {
        target_->setOpacity(lerpToByte(fromOpacity_, toOpacity_, t));
    }
}

FadeIn* FadeIn::create(float duration) {
    auto* action = new FadeIn();
    action->initWithDuration(duration);
    action->toOpacity_ = 255;
    return autoreleased(action);
}

FadeIn* FadeIn::clone() const {
    return create(duration_);
}

FadeOut* FadeOut::create(float duration) {
    auto* action = new FadeOut();
    action->initWithDuration(duration);
    action->toOpacity_ = 0;
    return autoreleased(action);
}

FadeOut* FadeOut::clone() const {
    return create(duration_);
}

// --- TintTo, TintBy -----------------------------------------------------------------------------

TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue) {
    auto* action = new TintTo();
    action->initWithDuration(duration);
    action->to_ = Color3B(red, green, blue);
    return autoreleased(action);
}

TintTo* TintTo::clone() const {
    return create(duration_, to_.r, to_.g, to_.b);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) {
        from_ = target->getColor();
    }
}

void TintTo::update(float t) {
    if (!target_) {
        return;
    }
    target_->setColor(Color3B(lerpToByte(from_.r, to_.r, t), lerpToByte(from_.g, to_.g, t),
                              lerpToByte(from_.b, to_.b, t)));
}

TintBy* TintBy::create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue) {
    auto* action = new TintBy();
    action->initWithDuration(duration);
    // Signed and wider than a byte, so a channel can be lowered as well as raised.
    action->deltaR_ = deltaRed;
    action->deltaG_ = deltaGreen;
    action->deltaB_ = deltaBlue;
    return autoreleased(action);
}

TintBy* TintBy::clone() const {
    return create(duration_, deltaR_, deltaG_, deltaB_);
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) {
        return;
    }
    // The deltas apply to the colour found at each start, so repeated tints build on one another.
    const Color3B& color = target->getColor();
    fromR_ = color.r;
    fromG_ = color.g;
    fromB_ = color.b;
}

void TintBy::update(float t) {
    if (!target_) {
        return;
    }
    // A darkening blink on a dark node stops at black instead of wrapping round to white.
    auto channel = [t](int16_t from, int16_t delta) {
        // The end value may lie outside the byte range and is passed on as it is, which keeps the
        // rate of change. From 40 with delta -100, the channel reaches 0 at t = 0.4 and stays
        // there.
        return lerpToByte(from, static_cast<float>(from) + delta, t);
    };
    target_->setColor(
        Color3B(channel(fromR_, deltaR_), channel(fromG_, deltaG_), channel(fromB_, deltaB_)));
}

// --- DelayTime ----------------------------------------------------------------------------------

DelayTime* DelayTime::create(float duration) {
    auto* action = new DelayTime();
    action->initWithDuration(duration);
    return autoreleased(action);
}

DelayTime* DelayTime::clone() const {
    return create(duration_);
}

// Nothing to apply: the wait comes from the duration alone. Spawn uses this to pad its shorter
// actions to the length of the longest.
void DelayTime::update(float /*t*/) {}

}  // namespace engine
