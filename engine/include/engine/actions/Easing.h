// Easing wrappers: each runs an inner interval action with its time remapped by a curve.
// The curves are the standard ones (rate-based in/out/in-out, exponential, sine, elastic with
// period, bounce, back); tweenfunc exposes them for tests and for code that eases by hand.
#pragma once

#include "engine/actions/Actions.h"

namespace engine {

namespace tweenfunc {
// Raises t to the power of rate: t = 0.5 with rate 2 gives 0.25.
float easeIn(float t, float rate);
float easeOut(float t, float rate);
float easeInOut(float t, float rate);
float expoEaseIn(float t);
float expoEaseOut(float t);
float expoEaseInOut(float t);
float sineEaseIn(float t);
float sineEaseOut(float t);
float sineEaseInOut(float t);
// The period is the length of one swing in units of t, so a smaller one swings more often. It is a
// divisor and must not be 0. The result leaves [0, 1] on the way.
float elasticEaseIn(float t, float period);
float elasticEaseOut(float t, float period);
float elasticEaseInOut(float t, float period);
float bounceEaseIn(float t);
float bounceEaseOut(float t);
// Dips below 0 before rising, so an inner move first backs away from its goal.
float backEaseIn(float t);
float backEaseOut(float t);
float backEaseInOut(float t);
}  // namespace tweenfunc

// Time is counted here, and update passes the eased t to the inner action. The inner action must
// not also be run by itself, since both runs would share its state.
class ActionEase : public ActionInterval {
  public:
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* getInnerAction() const { return inner_; }

  protected:
    // The create functions take no duration, so it has to come from the inner action.
    bool initWithAction(ActionInterval* action);
    // Depends on t and the fixed parameter alone, so the curve is the same at any frame rate.
    // Mapping 1 to 1 is what lands the inner action on its end value.
    virtual float ease(float t) const = 0;
    ActionInterval* inner_ = nullptr;  // retained
};

// Declares a curve without a parameter. The class still needs create, clone and ease defined
// elsewhere. The closing semicolon is part of the macro, so uses have none.
#define ENGINE_DECLARE_EASE(Name)                    \
    class Name : public ActionEase {                 \
      public:                                        \
        static Name* create(ActionInterval* action); \
        Name* clone() const override;                \
                                                     \
      protected:                                     \
        float ease(float t) const override;          \
    };

// Param names both the create argument and, with an underscore pasted on, the field: rate becomes
// rate_.
#define ENGINE_DECLARE_EASE_WITH(Name, Param)                     \
    class Name : public ActionEase {                              \
      public:                                                     \
        static Name* create(ActionInterval* action, float Param); \
        Name* clone() const override;                             \
                                                                  \
      protected:                                                  \
        float ease(float t) const override;                       \
        float Param##_ = 0.f;                                     \
    };

// Around a move of 100 with rate 2, half the time covers 25.
ENGINE_DECLARE_EASE_WITH(EaseIn, rate)
ENGINE_DECLARE_EASE_WITH(EaseOut, rate)
ENGINE_DECLARE_EASE_WITH(EaseInOut, rate)
ENGINE_DECLARE_EASE(EaseExponentialIn)
ENGINE_DECLARE_EASE(EaseExponentialOut)
ENGINE_DECLARE_EASE(EaseExponentialInOut)
ENGINE_DECLARE_EASE(EaseSineIn)
ENGINE_DECLARE_EASE(EaseSineOut)
ENGINE_DECLARE_EASE(EaseSineInOut)
ENGINE_DECLARE_EASE_WITH(EaseElasticIn, period)
ENGINE_DECLARE_EASE_WITH(EaseElasticOut, period)
ENGINE_DECLARE_EASE_WITH(EaseElasticInOut, period)
ENGINE_DECLARE_EASE(EaseBounceIn)
ENGINE_DECLARE_EASE(EaseBounceOut)
ENGINE_DECLARE_EASE(EaseBackIn)
ENGINE_DECLARE_EASE(EaseBackOut)
ENGINE_DECLARE_EASE(EaseBackInOut)

#undef ENGINE_DECLARE_EASE
#undef ENGINE_DECLARE_EASE_WITH

}  // namespace engine
