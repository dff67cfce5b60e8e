// Easing curves and the wrappers that run an inner interval action on an eased clock.
//
// Sections: the curves (tweenfunc); ActionEase; one short block per wrapper.
#include "engine/actions/Easing.h"

#include <cmath>
#include <numbers>

#include "actions/ActionsSupport.h"
#include "engine/base/PortableMath.h"

namespace engine {

using actions_detail::autoreleased;

// --- Curves -------------------------------------------------------------------------------------

namespace tweenfunc {

namespace {

// Turns linear progress t, nominally 0 to 1, into eased progress and drives a wrapped interval
// action with it. The curves are plain functions without state. The base wrapper keeps one
// retained inner action, takes over its duration and forwards start, stop and update to it;
// update() asks the virtual ease() for the eased value, and the macros at the end give each
// wrapper a create(), clone() and ease() tied to one curve. The inner action is used unchecked
// after setup, so initWithAction() has to succeed first; create() deletes the object when it does
// not.
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBackOvershoot = 1.70158f;
constexpr float kDefaultElasticPeriod = 0.3f;

// Rates and periods come from callers; a non-positive or non-finite one would turn positions
// into NaN, so it falls back to a harmless value.
float usableRate(float rate) {
    // NaN already fails the comparison, so isfinite() is there for infinity. The fallback of 1
    // makes the power curves linear.
    return rate > 0.f && std::isfinite(rate) ? rate : 1.f;
}

// The elastic curves divide by the period, so zero must not get through.
float usablePeriod(float period) {
    return period > 0.f && std::isfinite(period) ? period : kDefaultElasticPeriod;
}

}  // namespace

// A rate above 1 starts slowly: rate 2 turns 0.5 into 0.25.
float easeIn(float t, float rate) {
    return math::pow(t, usableRate(rate));
}

// Inverse of easeIn() for the same rate: with rate 2, 0.25 becomes 0.5.
float easeOut(float t, float rate) {
    return math::pow(t, 1.f / usableRate(rate));
}

// Doubles t and gives each half its own power curve, the second mirrored. With rate 2, 0.25 gives
// 0.125 and 0.75 gives 0.875.
float easeInOut(float t, float rate) {
    rate = usableRate(rate);
    t *= 2.f;
    if (t < 1.f) {
        return 0.5f * math::pow(t, rate);
    }
    return 1.f - 0.5f * math::pow(2.f - t, rate);
}

float expoEaseIn(float t) {
    // The power alone would start at 2^-10, about 0.001, so 0 is answered exactly.
    return t == 0.f ? 0.f : math::pow(2.f, 10.f * (t - 1.f));
}

float expoEaseOut(float t) {
    // Without the special case the curve would end near 0.999 and the inner action would stop just
    // short of its goal.
    return t == 1.f ? 1.f : 1.f - math::pow(2.f, -10.f * t);
}

float expoEaseInOut(float t) {
    if (t == 0.f || t == 1.f) {
        return t;
    }
    t *= 2.f;
    if (t < 1.f) {
        return 0.5f * math::pow(2.f, 10.f * (t - 1.f));
    }
    // At the midpoint the doubled t is 1 and this gives 0.5 * (2 - 1) = 0.5, where the first half
    // also arrives.
    return 0.5f * (2.f - math::pow(2.f, -10.f * (t - 1.f)));
}

float sineEaseIn(float t) {
    return 1.f - math::cos(t * kPi / 2.f);
}

float sineEaseOut(float t) {
    return math::sin(t * kPi / 2.f);
}

float sineEaseInOut(float t) {
    // The cosine runs from 1 down to -1, so the result runs from 0 to 1 and is flat at both ends.
    return -0.5f * (math::cos(kPi * t) - 1.f);
}

float elasticEaseIn(float t, float period) {
    if (t == 0.f || t == 1.f) {
        return t;
    }
    period = usablePeriod(period);
    // A shift of a quarter period puts the sine at -1 when the shifted t reaches 0, so the negated
    // product ends at 1.
    const float s = period / 4.f;
    t -= 1.f;
    return -math::pow(2.f, 10.f * t) * math::sin((t - s) * 2.f * kPi / period);
}

float elasticEaseOut(float t, float period) {
    if (t == 0.f || t == 1.f) {
        return t;
    }
    period = usablePeriod(period);
    const float s = period / 4.f;
    // Near t = 0 the power is 1 and the sine -1, so the curve leaves from 0; the decaying wave
    // then settles around 1.
    return math::pow(2.f, -10.f * t) * math::sin((t - s) * 2.f * kPi / period) + 1.f;
}

float elasticEaseInOut(float t, float period) {
    if (t == 0.f || t == 1.f) {
        return t;
    }
    period = usablePeriod(period);
    const float s = period / 4.f;
    // Maps t to -1..1 so that the sign picks the half. At 0 the sine is -1 and both formulas give
    // 0.5, so there is no jump.
    t = t * 2.f - 1.f;
    const float wave = math::sin((t - s) * 2.f * kPi / period);
    if (t < 0.f) {
        return -0.5f * math::pow(2.f, 10.f * t) * wave;
    }
    return 0.5f * math::pow(2.f, -10.f * t) * wave + 1.f;
}

float bounceEaseOut(float t) {
    // k is 2.75 squared, so the first arc reaches exactly 1 at t = 1 / 2.75. Each later arc is
    // centred by its subtraction and lifted so that it touches 1 at its ends: the second dips to
    // 0.75 and adds 0.25 there. Change these numbers only together.
    constexpr float k = 7.5625f;
    if (t < 1.f / 2.75f) {
        return k * t * t;
    }
    if (t < 2.f / 2.75f) {
        t -= 1.5f / 2.75f;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return k * t * t + 0.984375f;
}

float bounceEaseIn(float t) {
    // The same bounces reversed in both time and value, so they come at the start.
    return 1.f - bounceEaseOut(1.f - t);
}

float backEaseIn(float t) {
    constexpr float s = kBackOvershoot;
    // Negative until t reaches s / (s + 1), about 0.63: t = 0.5 gives about -0.088.
    return t * t * ((s + 1.f) * t - s);
}

float backEaseOut(float t) {
    constexpr float s = kBackOvershoot;
    t -= 1.f;
    // Mirror of backEaseIn(): it passes 1 before settling, with about 1.088 at t = 0.5.
    return t * t * ((s + 1.f) * t + s) + 1.f;
}

float backEaseInOut(float t) {
    // Both halves are scaled by 0.5, which would halve the overshoot; the larger factor keeps it
    // at about a tenth of the range, as in backEaseIn().
    constexpr float s = kBackOvershoot * 1.525f;
    t *= 2.f;
    if (t < 1.f) {
        return t * t * ((s + 1.f) * t - s) / 2.f;
    }
    t -= 2.f;
    return t * t * ((s + 1.f) * t + s) / 2.f + 1.f;
}

}  // namespace tweenfunc

// --- ActionEase ---------------------------------------------------------------------------------

ActionEase::~ActionEase() {
    // inner_ is still null when create() deletes an object whose setup was refused.
    if (inner_) {
        inner_->release();
    }
}

// Takes its own reference, which the destructor gives back. Call it once per object, since inner_
// is overwritten without a release. The duration is read here, so the wrapper does not follow
// later changes to it.
bool ActionEase::initWithAction(ActionInterval* action) {
    if (!action) {
        return false;
    }
    initWithDuration(action->getDuration());
    inner_ = action;
    inner_->retain();
    return true;
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

// Undoes startWithTarget() in reverse order: inner action first, then the base.
void ActionEase::stop() {
    inner_->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    // Back and elastic curves leave 0..1, so the inner action has to cope with values slightly
    // below 0 or above 1.
    inner_->update(ease(t));
}

// --- Wrappers -----------------------------------------------------------------------------------

// Each wrapper's create() makes the object itself (initWithAction is protected); a null
// inner action means there is nothing to ease, and create() returns null.
#define ENGINE_DEFINE_EASE(Name, curve)          \
    Name* Name::create(ActionInterval* action) { \
        auto* ease = new Name();                 \
        if (!ease->initWithAction(action)) {     \
            delete ease;                         \
            return nullptr;                      \
        }                                        \
        return autoreleased(ease);               \
    }                                            \
    Name* Name::clone() const {                  \
        return create(inner_->clone());          \
    }                                            \
    float Name::ease(float t) const {            \
        return tweenfunc::curve(t);              \
    }

// As above, for curves with one parameter. The value is stored as given and the curve replaces
// unusable ones on each call, so clone() passes on the caller's original number.
#define ENGINE_DEFINE_EASE_WITH(Name, Param, curve)           \
    Name* Name::create(ActionInterval* action, float Param) { \
        auto* ease = new Name();                              \
        if (!ease->initWithAction(action)) {                  \
            delete ease;                                      \
            return nullptr;                                   \
        }                                                     \
        ease->Param##_ = Param;                               \
        return autoreleased(ease);                            \
    }                                                         \
    Name* Name::clone() const {                               \
        return create(inner_->clone(), Param##_);             \
    }                                                         \
    float Name::ease(float t) const {                         \
        return tweenfunc::curve(t, Param##_);                 \
    }

// The second argument names both the parameter of create() and, with an underscore added, the
// field it fills: rate goes to rate_.
ENGINE_DEFINE_EASE_WITH(EaseIn, rate, easeIn)
ENGINE_DEFINE_EASE_WITH(EaseOut, rate, easeOut)
ENGINE_DEFINE_EASE_WITH(EaseInOut, rate, easeInOut)
ENGINE_DEFINE_EASE(EaseExponentialIn, expoEaseIn)
ENGINE_DEFINE_EASE(EaseExponentialOut, expoEaseOut)
ENGINE_DEFINE_EASE(EaseExponentialInOut, expoEaseInOut)
ENGINE_DEFINE_EASE(EaseSineIn, sineEaseIn)
ENGINE_DEFINE_EASE(EaseSineOut, sineEaseOut)
ENGINE_DEFINE_EASE(EaseSineInOut, sineEaseInOut)
ENGINE_DEFINE_EASE_WITH(EaseElasticIn, period, elasticEaseIn)
ENGINE_DEFINE_EASE_WITH(EaseElasticOut, period, elasticEaseOut)
ENGINE_DEFINE_EASE_WITH(EaseElasticInOut, period, elasticEaseInOut)
ENGINE_DEFINE_EASE(EaseBounceIn, bounceEaseIn)
ENGINE_DEFINE_EASE(EaseBounceOut, bounceEaseOut)
ENGINE_DEFINE_EASE(EaseBackIn, backEaseIn)
ENGINE_DEFINE_EASE(EaseBackOut, backEaseOut)
ENGINE_DEFINE_EASE(EaseBackInOut, backEaseInOut)

#undef ENGINE_DEFINE_EASE
#undef ENGINE_DEFINE_EASE_WITH

}  // namespace engine
