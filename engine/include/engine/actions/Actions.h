// Timed actions: the base classes, instant actions, interval actions and their compositions.
//
// Sections: base classes; instant actions (call a function, show/hide, place, remove self);
// interval actions (move, scale, rotate, fade, tint, delay); compositions (sequence, spawn,
// repeat, repeat forever). Easings are in Easing.h.
//
// Interval actions map elapsed time to t in [0, 1] and call update(t): the first step after a
// start is t = 0 (a zero duration ends there, at t = 1), later steps add their delta. Sequences
// and repeats always deliver each step's final update(1) before the next step starts.
#pragma once

#include <functional>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/scene/Node.h"

namespace engine {

// --- Base classes ---------------------------------------------------------------------------

class Action : public Ref {
  public:
    // Each abstract layer narrows the return type, so a clone made through a FiniteTimeAction or
    // ActionInterval pointer needs no cast. A new concrete action has to supply its own clone.
    virtual Action* clone() const = 0;
    virtual void startWithTarget(Node* target);
    virtual void stop();
    // Advances by dt seconds.
    virtual void step(float dt) = 0;
    // t in [0, 1] for interval actions.
    virtual void update(float t);
    virtual bool isDone() const;

    Node* getTarget() const { return target_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

  protected:
    Action() = default;
    // Not marked as retained, unlike the inner actions further down. While the ActionManager runs
    // an action it holds the target itself.
    Node* target_ = nullptr;
    int tag_ = INVALID_TAG;
};

// The common type of instant and interval actions, and what Sequence, Spawn and Repeat accept, so
// a CallFunc can stand between two moves.
class FiniteTimeAction : public Action {
  public:
    float getDuration() const { return duration_; }
    // Stores the number and nothing else: elapsed_ keeps its value, and so does the ends_ table of
    // a Sequence that holds this action.
    void setDuration(float duration) { duration_ = duration; }
    FiniteTimeAction* clone() const override = 0;

  protected:
    float duration_ = 0.f;
};

class ActionInterval : public FiniteTimeAction {
  public:
    bool initWithDuration(float duration);
    // A start makes the next step a first tick again, which lets one object run several times, as
    // Repeat needs of its inner action.
    void startWithTarget(Node* target) override;
    // With a duration of 2 and steps of 0.5, t runs 0, 0.25, 0.5, 0.75, 1, so the action takes
    // five steps, not four.
    void step(float dt) override;
    bool isDone() const override;
    float getElapsed() const { return elapsed_; }
    ActionInterval* clone() const override = 0;

  protected:
    float elapsed_ = 0.f;
    // The first dt covers time from before the start. Counting it would make the motion jump
    // ahead.
    bool firstTick_ = true;
    bool done_ = false;
};

// The concrete classes put their effect in update(t), so a composition can fire them without going
// through step.
class ActionInstant : public FiniteTimeAction {
  public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }
    ActionInstant* clone() const override = 0;

  protected:
    bool done_ = false;
};

// --- Instant actions ------------------------------------------------------------------------

class CallFunc : public ActionInstant {
  public:
    static CallFunc* create(std::function<void()> function);
    CallFunc* clone() const override;
    void update(float t) override;

  protected:
    // Captured values live as long as the action, but a captured raw pointer is not retained.
    // Whatever it points to must outlive the last call.
    std::function<void()> function_;
};

// Calls the function with the action's target.
class CallFuncN : public ActionInstant {
  public:
    static CallFuncN* create(std::function<void(Node*)> function);
    CallFuncN* clone() const override;
    void update(float t) override;

  protected:
    std::function<void(Node*)> function_;
};

// Calls a member function of `target` with the action's node and an opaque pointer.
// The target is retained while the action lives.
class CallFuncND : public ActionInstant {
  public:
    static CallFuncND* create(Node* target, SEL_CallFuncND selector, void* data);
    template <class T>
    static CallFuncND* create(T* target, void (T::*selector)(Node*, void*), void* data) {
        // The member pointer of T is cast to the common Node form, which is valid to call because
        // target really is a T; the two must stay paired. The inner call picks the non-template
        // overload, so it does not recurse.
        static_assert(std::is_base_of_v<Node, T>);
        return create(static_cast<Node*>(target), static_cast<SEL_CallFuncND>(selector), data);
    }
    ~CallFuncND() override;
    CallFuncND* clone() const override;
    void update(float t) override;

  protected:
    // The receiver of the call. It may differ from target_, the node the action runs on, which is
    // passed as the first argument.
    Node* callTarget_ = nullptr;
    SEL_CallFuncND selector_ = nullptr;
    // A void pointer has no type to release or copy by, so the caller keeps the data alive until
    // the last call, including calls made by clones.
    void* data_ = nullptr;
};

class Show : public ActionInstant {
  public:
    static Show* create();
    Show* clone() const override;
    void update(float t) override;
};

class Hide : public ActionInstant {
  public:
    static Hide* create();
    Hide* clone() const override;
    void update(float t) override;
};

class Place : public ActionInstant {
  public:
    static Place* create(const Point& position);
    Place* clone() const override;
    void update(float t) override;

  protected:
    Point position_;
};

// Removal may drop the last other reference to the node. The manager's own hold on the target
// keeps it alive until the action is over.
class RemoveSelf : public ActionInstant {
  public:
    static RemoveSelf* create(bool cleanup = true);
    RemoveSelf* clone() const override;
    void update(float t) override;

  protected:
    bool cleanup_ = true;
};

// --- Interval actions -----------------------------------------------------------------------

class MoveBy : public ActionInterval {
  public:
    static MoveBy* create(float duration, const Point& delta);
    MoveBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    Point delta_;
    Point startPosition_;
    // Comparing this with the node's present position shows how far other code has moved it since
    // the last update.
    Point previousPosition_;
};

// Inherits update from MoveBy, so the start has to turn the end position into delta_: from (10, 0)
// to (40, 20) gives (30, 20). The duration is fixed, so a longer way means a faster move.
class MoveTo : public MoveBy {
  public:
    static MoveTo* create(float duration, const Point& position);
    MoveTo* clone() const override;
    void startWithTarget(Node* target) override;

  protected:
    Point endPosition_;
};

class ScaleTo : public ActionInterval {
  public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    ScaleTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    float startX_ = 1.f, startY_ = 1.f, endX_ = 1.f, endY_ = 1.f;
};

// The end scale depends on the node's scale at the start: 0.5 with a factor of 2 ends at 1.
// Running it again multiplies again.
class ScaleBy : public ScaleTo {
  public:
    static ScaleBy* create(float duration, float scale);
    static ScaleBy* create(float duration, float scaleX, float scaleY);
    ScaleBy* clone() const override;
    void startWithTarget(Node* target) override;

  protected:
    float byX_ = 1.f, byY_ = 1.f;
};

// Turns the shorter way to the angle (degrees, clockwise).
class RotateTo : public ActionInterval {
  public:
    static RotateTo* create(float duration, float degrees);
    RotateTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    float destination_ = 0.f;
    float start_ = 0.f;
    // Signed turn from start_, at most half a circle: from 350 to 10 degrees it is +20, not -340.
    float delta_ = 0.f;
};

class RotateBy : public ActionInterval {
  public:
    static RotateBy* create(float duration, float degrees);
    RotateBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    float delta_ = 0.f;
    float start_ = 0.f;
};

class FadeTo : public ActionInterval {
  public:
    static FadeTo* create(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    uint8_t toOpacity_ = 255;
    uint8_t fromOpacity_ = 255;
};

// Adds no start of its own, so the fade begins at the node's present opacity, not at 0. A node
// that is already opaque shows no change.
class FadeIn : public FadeTo {
  public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
};

// The inherited toOpacity_ defaults to 255, so create has to set the end value. The fade changes
// opacity alone; follow it with Hide or RemoveSelf to take the node away.
class FadeOut : public FadeTo {
  public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
};

class TintTo : public ActionInterval {
  public:
    static TintTo* create(float duration, uint8_t red, uint8_t green, uint8_t blue);
    TintTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    Color3B to_;
    Color3B from_;
};

// Deltas may be negative; the colour is clamped to 0..255 on the way.
class TintBy : public ActionInterval {
  public:
    static TintBy* create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);
    TintBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    int16_t deltaR_ = 0, deltaG_ = 0, deltaB_ = 0;
    // Wider than a colour byte so that sums can leave 0..255 before clamping: 200 with a delta of
    // 100 gives 250 halfway, then 300, shown as 255.
    int16_t fromR_ = 0, fromG_ = 0, fromB_ = 0;
};

// Its effect is its duration, which pushes back the later steps of a Sequence.
class DelayTime : public ActionInterval {
  public:
    static DelayTime* create(float duration);
    DelayTime* clone() const override;
    void update(float t) override;
};

// --- Compositions ---------------------------------------------------------------------------

class Sequence : public ActionInterval {
  public:
    // Null entries are skipped. A one-step sequence is allowed.
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... A>
    static Sequence* create(FiniteTimeAction* first, A*... rest) {
        // No closing null is needed, and a bare nullptr does not even match A*. A typed null
        // pointer does, and is skipped.
        return create(
            std::vector<FiniteTimeAction*>{first, static_cast<FiniteTimeAction*>(rest)...});
    }
    ~Sequence() override;
    // Steps carry their target and start values, so two running sequences cannot share them.
    Sequence* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    // The total t is turned back into time and looked up in ends_. With steps of 1 and 3 seconds,
    // t = 0.5 is second 2, one third into the second step.
    void update(float t) override;

  protected:
    std::vector<FiniteTimeAction*> actions_;  // retained
    // An instant step repeats the previous end: 2 s, a call, then 1 s gives 2, 2, 3. Its own span
    // is zero, so it must not be divided by.
    std::vector<float> ends_;                 // cumulative end time of each step
    // Index into actions_; -1 while no step has been started.
    int current_ = -1;
};

class Spawn : public ActionInterval {
  public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... A>
    static Spawn* create(FiniteTimeAction* first, A*... rest) {
        return create(
            std::vector<FiniteTimeAction*>{first, static_cast<FiniteTimeAction*>(rest)...});
    }
    ~Spawn() override;
    Spawn* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    // Parts may differ in length, so t is rescaled for each: with parts of 1 and 4 seconds, the
    // short one is finished at t = 0.25.
    void update(float t) override;

  protected:
    std::vector<FiniteTimeAction*> actions_;  // retained
};

class Repeat : public ActionInterval {
  public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;
    Repeat* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    // With an inner action of 2 s and three rounds, t = 0.5 is second 3: one round finished, the
    // next half done.
    void update(float t) override;
    // Around an instant action the whole duration is 0, so time alone cannot tell whether all
    // rounds have run; total_ can.
    bool isDone() const override;

  protected:
    FiniteTimeAction* inner_ = nullptr;  // retained
    unsigned times_ = 1;
    unsigned total_ = 0;         // rounds finished
    bool innerRunning_ = false;  // started and not yet stopped
};

class RepeatForever : public ActionInterval {
  public:
    static RepeatForever* create(ActionInterval* action);
    ~RepeatForever() override;
    RepeatForever* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    // Overrides step, not update, because an endless run has no total to take a fraction of. Run
    // it by itself, not inside a Sequence or Spawn, which hand their parts t.
    void step(float dt) override;
    bool isDone() const override { return false; }
    ActionInterval* getInnerAction() const { return inner_; }

  protected:
    ActionInterval* inner_ = nullptr;  // retained
};

}  // namespace engine
