// NodeAnimations: moves, pulses, fades, rotations, blinking, the shake and the star burst.
//
// Sections: helpers; action builders; one-shot animations; repeating animations.
#include "NodeAnimations.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "ScaleManager.h"
#include "engine/actions/Easing.h"

using engine::ActionInterval;
using engine::DelayTime;
using engine::Node;
using engine::Point;
using engine::RepeatForever;
using engine::Sequence;

// --- Helpers ---------------------------------------------------------------------------------

namespace {

// Shared by the two ease-in and ease-out move builders and by moveNodeToEaseInOut. The pulses pass
// rates of their own.
constexpr float kMoveEaseRate = 2.f;
constexpr float kElasticPeriod = 0.4f;
constexpr float kPulseOnceElasticPeriod = 0.8f;
// One sideways step of the shake; a vertical step takes half as long. shakeNode depends on that
// ratio to end at its starting point.
constexpr float kShakeStepSeconds = 0.07f;
constexpr int16_t kBlinkDarkening = 100;

// Opacities arrive as floats; anything outside 0..255 (or NaN) must not wrap around.
uint8_t toOpacity(float opacity) {
    // Written as a negation so that NaN, for which every comparison is false, also gives 0. Above
    // that, 300 becomes 255 and 127.9 is cut to 127.
    if (!(opacity > 0.f)) {
        return 0;
    }
    return static_cast<uint8_t>(std::min(opacity, 255.f));
}

// The stops go by tag: a second begin stacks a second loop, and a finish ends them all, so the
// node is left still.
bool stopEveryActionTagged(Node* node, int tag) {
    // False means that no such loop was running. The finish methods then leave scale, rotation and
    // colour alone, so calling one without its begin does not disturb the node.
    if (!node || !node->getActionByTag(tag)) {
        return false;
    }
    node->stopAllActionsByTag(tag);
    return true;
}

// Returns the action it was given, so the tag can be set inside a runAction call. The action must
// not be null.
engine::FiniteTimeAction* tagged(engine::FiniteTimeAction* action, int tag) {
    action->setTag(tag);
    return action;
}

}  // namespace

// Exponential-out is the fallback: its own case leaves the switch, and a value outside the enum
// ends at the same return.
ActionInterval* NodeAnimations::eased(ActionInterval* action, PopupStyle style) {
    switch (style) {
        case PopupStyleExponentialIn:
            return engine::EaseExponentialIn::create(action);
        case PopupStyleElasticOut:
            return engine::EaseElasticOut::create(action, kElasticPeriod);
        case PopupStyleBounceOut:
            return engine::EaseBounceOut::create(action);
        case PopupStyleSineOut:
            return engine::EaseSineOut::create(action);
        case PopupStyleSineIn:
            return engine::EaseSineIn::create(action);
        case PopupStyleBackOut:
            return engine::EaseBackOut::create(action);
        case PopupStyleBackIn:
            return engine::EaseBackIn::create(action);
        case PopupStyleExponentialOut:
            break;
    }
    return engine::EaseExponentialOut::create(action);
}

// The result lasts the delay plus the action's own time, so halves chained this way meet when the
// delay equals the length of the first half.
ActionInterval* NodeAnimations::withDelay(float delay, ActionInterval* action) {
    return Sequence::create(DelayTime::create(delay), action);
}

// --- Action builders -------------------------------------------------------------------------

ActionInterval* NodeAnimations::AnimMove(Point point, float duration, PopupStyle style) {
    return eased(engine::MoveTo::create(duration, point), style);
}

// Without a style the move is linear; the other overload goes through eased.
ActionInterval* NodeAnimations::AnimMove(Point point, float duration) {
    return engine::MoveTo::create(duration, point);
}

ActionInterval* NodeAnimations::AnimMoveEaseIn(Point point, float duration) {
    return engine::EaseIn::create(engine::MoveTo::create(duration, point), kMoveEaseRate);
}

ActionInterval* NodeAnimations::AnimMoveEaseOut(Point point, float duration) {
    return engine::EaseOut::create(engine::MoveTo::create(duration, point), kMoveEaseRate);
}

// The node is not read. The scale is a final value for both axes, not a factor on the node's
// current scale.
ActionInterval* NodeAnimations::AnimBounceIn(Node* /*node*/, PopupStyle style, float scale,
                                             float duration) {
    return eased(engine::ScaleTo::create(duration, scale), style);
}

// Fades to any opacity, down as well as up: fadeAndRepositionNode reaches it with 0 to hide a
// node. The flag picks exponential-out, and without it the fade uses exponential-in.
ActionInterval* NodeAnimations::AnimFadeIn(float opacity, float duration, bool easeOut) {
    ActionInterval* fade = engine::FadeTo::create(duration, toOpacity(opacity));
    if (easeOut) {
        return engine::EaseExponentialOut::create(fade);
    }
    return engine::EaseExponentialIn::create(fade);
}

// --- One-shot animations ---------------------------------------------------------------------

void NodeAnimations::moveNodeTo(Node* node, Point point, float duration, PopupStyle style) {
    if (node) {
        node->runAction(AnimMove(point, duration, style));
    }
}

void NodeAnimations::moveNodeToWithDelay(Node* node, float delay, Point point, float duration,
                                         PopupStyle style) {
    if (node) {
        node->runAction(withDelay(delay, AnimMove(point, duration, style)));
    }
}

void NodeAnimations::moveNodeToEaseInOut(Node* node, Point point, float duration) {
    if (node) {
        node->runAction(
            engine::EaseInOut::create(engine::MoveTo::create(duration, point), kMoveEaseRate));
    }
}

// Uses the exponential-out curve, so most of the change comes early; fadeImageLinear is the even
// version.
void NodeAnimations::fadeImage(Node* node, float opacity, float duration) {
    if (node) {
        node->runAction(AnimFadeIn(opacity, duration, true));
    }
}

void NodeAnimations::fadeImageLinear(Node* node, float opacity, float duration) {
    if (node) {
        node->runAction(engine::FadeTo::create(duration, toOpacity(opacity)));
    }
}

void NodeAnimations::fadeImageWithDelay(Node* node, float opacity, float delay, float duration,
                                        bool easeOut) {
    if (node) {
        node->runAction(withDelay(delay, AnimFadeIn(opacity, duration, easeOut)));
    }
}

void NodeAnimations::fadeImageLinearWithDelay(Node* node, float opacity, float delay,
                                              float duration) {
    if (node) {
        node->runAction(withDelay(delay, engine::FadeTo::create(duration, toOpacity(opacity))));
    }
}

// Shares its builder with expandImage, so the target scale alone decides whether the node shrinks
// or grows. This one starts at once, the other after a delay.
void NodeAnimations::shrinkImage(Node* node, float scale, float duration, PopupStyle style) {
    if (node) {
        node->runAction(AnimBounceIn(node, style, scale, duration));
    }
}

void NodeAnimations::expandImage(Node* node, float scale, float delay, float duration,
                                 PopupStyle style) {
    if (node) {
        node->runAction(withDelay(delay, AnimBounceIn(node, style, scale, duration)));
    }
}

void NodeAnimations::expandImageLinear(Node* node, float scale, float delay, float duration) {
    if (node) {
        node->runAction(withDelay(delay, engine::ScaleTo::create(duration, scale)));
    }
}

// A move of zero length is a jump once the delay is over. The combined animations below use it to
// change place while the node is hidden.
void NodeAnimations::repositionImage(Node* node, float delay, Point point) {
    if (node) {
        node->runAction(withDelay(delay, engine::MoveTo::create(0.f, point)));
    }
}

// The angle is absolute, so repeating the call with the same value does not turn the node further.
void NodeAnimations::rotateNodeWithDelay(Node* node, float delay, float angle, float duration) {
    if (node) {
        node->runAction(withDelay(delay, engine::RotateTo::create(duration, angle)));
    }
}

// Both axes are read, so a node scaled unevenly (full-screen factors) keeps its proportions.
void NodeAnimations::pulseImageOnce(Node* node, float duration, float factor, float delay) {
    if (!node) {
        return;
    }
    // The scale read here is the one the node returns to, so the node should be at rest when this
    // is called. With a scale of 0.5, a factor of 1.2 and a duration of 0.4, it grows to 0.6 in
    // 0.2 s and is back at 0.5 after another 0.2 s, all following the delay.
    const float sx = node->getScaleX();
    const float sy = node->getScaleY();
    const float half = duration / 2.f;
    node->runAction(Sequence::create(
        DelayTime::create(delay),
        engine::EaseElasticOut::create(engine::ScaleTo::create(half, sx * factor, sy * factor),
                                       kPulseOnceElasticPeriod),
        engine::ScaleTo::create(half, sx, sy)));
}

// Three separate actions run side by side and meet at the half. With a duration of 1, the node
// fades out until 0.5 s, jumps to the point, then fades in until 1 s. It ends at opacity 255
// whatever it had before. A null node is turned away by each helper.
void NodeAnimations::fadeAndRepositionNode(Node* node, Point point, float duration) {
    const float half = duration / 2.f;
    fadeImage(node, 0.f, half);
    fadeImageWithDelay(node, 255.f, half, half, true);
    repositionImage(node, half, point);
}

void NodeAnimations::shrinkThenExpandImage(Node* node, Point point, float duration,
                                           PopupStyle style) {
    if (!node) {
        return;
    }
    const float half = duration / 2.f;
    // Read before any action starts, because both halves are worked out from it: a node at 0.8
    // shrinks to 0.08 and grows back to 0.8. A single value is used for both axes, so this suits
    // evenly scaled nodes.
    const float scale = node->getScale();
    fadeImage(node, 0.f, half);
    shrinkImage(node, scale * 0.1f, half, style);
    expandImage(node, scale, half, half, style);
    fadeImageWithDelay(node, 255.f, half, half, true);
    repositionImage(node, half, point);
}

// Returns null when the frame is missing, so callers must check. Without a parent the sprite is
// returned unattached and the caller has to add it.
engine::Sprite* NodeAnimations::createStarburstAnimation(Point point, Node* parent) {
    engine::Sprite* burst = engine::Sprite::createWithSpriteFrameName("starburst.png");
    if (!burst) {
        return nullptr;
    }
    burst->setAnchorPoint(Point::ANCHOR_MIDDLE);
    burst->setPosition(point);
    burst->setOpacity(0);
    if (parent) {
        parent->addChild(burst);
    }
    // Must come before the actions, since the shrink to 0 starts from the scale set here.
    ScaleManager::getInstance()->applyUniversalScale(burst, true, 1.f, true, true);
    // The two sequences run together and both end at 0.24 s: a flash up to opacity 100 in 0.04 s,
    // then a fade to 10 while the star shrinks to nothing. Nothing here removes the sprite
    // afterwards, so that is left to whoever holds it.
    burst->runAction(
        Sequence::create(engine::FadeTo::create(0.04f, 100), engine::FadeTo::create(0.2f, 10)));
    burst->runAction(
        Sequence::create(DelayTime::create(0.04f), engine::ScaleTo::create(0.2f, 0.f)));
    return burst;
}

// --- Repeating animations --------------------------------------------------------------------

void NodeAnimations::moveBackAndForthRepeating(Node* node, Point point, float duration) {
    if (!node) {
        return;
    }
    // Taken once, at the call. Both legs are moves to fixed points, so the loop does not drift
    // however long it runs.
    const Point home = node->getPosition();
    const float half = duration / 2.f;
    node->runAction(RepeatForever::create(Sequence::create(
        AnimMove(point, half, PopupStyleSineIn), AnimMove(home, half, PopupStyleSineOut))));
}

void NodeAnimations::pulseImageRepeating(Node* node, float duration, float factor, bool ease) {
    if (!node) {
        return;
    }
    // As in pulseImageOnce, the current scale becomes the resting one. Here duration covers the
    // whole cycle, whereas beginPulsing spends its duration on each half. This loop gets no tag,
    // so finishPulsing does not stop it.
    const float sx = node->getScaleX();
    const float sy = node->getScaleY();
    const float half = duration / 2.f;
    ActionInterval* grow = engine::ScaleTo::create(half, sx * factor, sy * factor);
    ActionInterval* shrink = engine::ScaleTo::create(half, sx, sy);
    if (ease) {
        grow = engine::EaseInOut::create(grow, 1.f);
        shrink = engine::EaseInOut::create(shrink, 1.f);
    }
    node->runAction(RepeatForever::create(Sequence::create(grow, shrink)));
}

void NodeAnimations::fadeImageRepeating(Node* node, float opacityA, float opacityB, float period) {
    if (!node) {
        return;
    }
    // The node goes to opacityB first and then to opacityA. Its opacity is not set beforehand, so
    // the first half starts from whatever it has.
    const float half = period / 2.f;
    node->runAction(
        RepeatForever::create(Sequence::create(engine::FadeTo::create(half, toOpacity(opacityB)),
                                               engine::FadeTo::create(half, toOpacity(opacityA)))));
}

void NodeAnimations::beginPulsing(Node* node, float baseScale, float factor, bool slow, bool ease,
                                  float duration) {
    if (!node) {
        return;
    }
    // The slow flag matters only when duration is exactly 0.5, a value a float holds exactly; it
    // then becomes 1, making a cycle of 2 s. Any other duration is used as given, slow or not.
    if (slow && duration == 0.5f) {
        duration = 1.f;
    }
    // Works from the baseScale passed in and not from the node's present scale, so starting in the
    // middle of a pulse does not shift the resting size.
    ActionInterval* grow = engine::ScaleTo::create(duration, baseScale * factor);
    ActionInterval* shrink = engine::ScaleTo::create(duration, baseScale);
    if (ease) {
        grow = engine::EaseInOut::create(grow, 2.f);
        shrink = engine::EaseInOut::create(shrink, 2.f);
    }
    node->runAction(tagged(RepeatForever::create(Sequence::create(grow, shrink)), kPulseTag));
}

// The loop can be stopped at any point of its cycle, so the resting scale has to be set
// explicitly. It applies to both axes.
void NodeAnimations::finishPulsing(Node* node, float scale) {
    if (stopEveryActionTagged(node, kPulseTag)) {
        node->setScale(scale);
    }
}

void NodeAnimations::beginWiggling(Node* node, bool gentle) {
    if (!node) {
        return;
    }
    // The second target, 360 minus the angle, lies just as far on the other side of upright: 15
    // pairs with 345, and the gentle 4 with 356.
    const float angle = gentle ? 4.f : 15.f;
    const float step = gentle ? 1.f : 0.5f;
    node->runAction(tagged(
        RepeatForever::create(Sequence::create(engine::RotateTo::create(step, angle),
                                               engine::RotateTo::create(step, 360.f - angle))),
        kWiggleTag));
}

// Turns the node to 0 over 0.1 s instead of snapping. The angle it had before the wiggle is not
// remembered.
void NodeAnimations::finishWiggling(Node* node) {
    if (stopEveryActionTagged(node, kWiggleTag)) {
        node->runAction(engine::RotateTo::create(0.1f, 0.f));
    }
}

void NodeAnimations::beginBlinking(Node* node, float period) {
    if (!node) {
        return;
    }
    // The two tints cancel out, so each period ends at the colour it began with: a channel at 255
    // goes to 155 and back.
    const float half = period / 2.f;
    node->runAction(tagged(
        RepeatForever::create(Sequence::create(
            engine::TintBy::create(half, -kBlinkDarkening, -kBlinkDarkening, -kBlinkDarkening),
            engine::TintBy::create(half, kBlinkDarkening, kBlinkDarkening, kBlinkDarkening))),
        kBlinkTag));
}

// A stop halfway would leave the node darkened, so the colour is reset to white. A node with a
// tint of its own must have it set again afterwards.
void NodeAnimations::finishBlinking(Node* node) {
    if (stopEveryActionTagged(node, kBlinkTag)) {
        node->setColor(engine::Color3B::WHITE);
    }
}

// Turns by a relative 360 degrees, one full turn per duration, without end. The flag is ignored
// and no tag is set.
void NodeAnimations::rotateNode(Node* node, bool /*flag*/, float duration) {
    if (node) {
        node->runAction(RepeatForever::create(engine::RotateBy::create(duration, 360.f)));
    }
}

void NodeAnimations::shakeNode(Node* node, float magnitude, float delay) {
    // A second shake is refused while one is running. It would otherwise read a displaced position
    // as its origin and leave the node there.
    if (!node || node->getActionByTag(kShakeTag)) {
        return;
    }
    const Point origin = node->getPosition();
    const float stepX = kShakeStepSeconds;
    const float stepY = kShakeStepSeconds / 2.f;
    const float m = magnitude;
    std::vector<engine::FiniteTimeAction*> across;
    std::vector<engine::FiniteTimeAction*> upDown;
    // Both lists get the same delay, which keeps them in step with each other.
    if (delay > 0.f) {
        across.push_back(DelayTime::create(delay));
        upDown.push_back(DelayTime::create(delay));
    }
    // For a magnitude of 10 the node is at +5, -5 and +5 across, after which the last step moves
    // it to the stored origin. That step is absolute and covers both axes, so it also takes up the
    // height left over by the vertical list.
    across.insert(across.end(), {engine::MoveBy::create(stepX, Point(m / 2.f, 0.f)),
                                 engine::MoveBy::create(stepX, Point(-m, 0.f)),
                                 engine::MoveBy::create(stepX, Point(m, 0.f)),
                                 engine::MoveTo::create(stepX, origin)});
    // These steps add up to minus half the magnitude: +5, -5, +5, -5 for 10. They are done after
    // 0.14 s, before the absolute move across begins at 0.21 s, and that move brings the node back
    // to its height. With longer vertical steps the two would overlap.
    upDown.insert(upDown.end(), {engine::MoveBy::create(stepY, Point(0.f, m / 2.f)),
                                 engine::MoveBy::create(stepY, Point(0.f, -m)),
                                 engine::MoveBy::create(stepY, Point(0.f, m)),
                                 engine::MoveBy::create(stepY, Point(0.f, -m))});
    // Only the sideways sequence carries the tag. At 0.28 s it outlasts the vertical one, so the
    // check at the top covers the whole shake.
    node->runAction(tagged(Sequence::create(across), kShakeTag));
    node->runAction(Sequence::create(upDown));
}
