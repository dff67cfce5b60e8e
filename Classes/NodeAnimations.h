// NodeAnimations: ready-made animations for any node. The Anim* builders return an action for
// the caller to combine; every other operation runs its actions on the node at once. Nothing
// is kept between calls: what lives on is the actions the engine runs.
//
// Sections: popup styles and tags; action builders; one-shot animations; repeating animations.
#pragma once

#include "engine/actions/Actions.h"
#include "engine/base/Types.h"
#include "engine/scene/Node.h"
#include "engine/sprites/Sprite.h"

// The easing of a move or a scale change. Any value outside the list eases exponentially out.
enum PopupStyle : int {
    PopupStyleExponentialOut = 0,
    PopupStyleExponentialIn = 1,
    PopupStyleElasticOut = 2,
    PopupStyleBounceOut = 3,
    PopupStyleSineOut = 4,
    PopupStyleSineIn = 5,
    PopupStyleBackOut = 6,
    PopupStyleBackIn = 7,
};

class NodeAnimations {
  public:
    // Tags of the repeating animations that have a matching stop.
    static constexpr int kShakeTag = 109;  // the horizontal part of a shake
    static constexpr int kWiggleTag = 151;
    static constexpr int kBlinkTag = 152;
    static constexpr int kPulseTag = 153;

    NodeAnimations() = delete;

    // --- Action builders (nothing runs) -------------------------------------------------------
    // Opacities are floats clamped to 0..255 and truncated to a byte.
    static engine::ActionInterval* AnimMove(engine::Point point, float duration, PopupStyle style);
    static engine::ActionInterval* AnimMove(engine::Point point, float duration);
    static engine::ActionInterval* AnimMoveEaseIn(engine::Point point, float duration);
    static engine::ActionInterval* AnimMoveEaseOut(engine::Point point, float duration);
    // A scale-to in the style's easing; the node is not touched.
    static engine::ActionInterval* AnimBounceIn(engine::Node* node, PopupStyle style, float scale,
                                                float duration);
    static engine::ActionInterval* AnimFadeIn(float opacity, float duration, bool easeOut);

    // --- One-shot animations ------------------------------------------------------------------
    static void moveNodeTo(engine::Node* node, engine::Point point, float duration,
                           PopupStyle style);
    static void moveNodeToWithDelay(engine::Node* node, float delay, engine::Point point,
                                    float duration, PopupStyle style);
    static void moveNodeToEaseInOut(engine::Node* node, engine::Point point, float duration);
    static void fadeImage(engine::Node* node, float opacity, float duration);
    static void fadeImageLinear(engine::Node* node, float opacity, float duration);
    static void fadeImageWithDelay(engine::Node* node, float opacity, float delay, float duration,
                                   bool easeOut);
    static void fadeImageLinearWithDelay(engine::Node* node, float opacity, float delay,
                                         float duration);
    static void shrinkImage(engine::Node* node, float scale, float duration, PopupStyle style);
    static void expandImage(engine::Node* node, float scale, float delay, float duration,
                            PopupStyle style);
    static void expandImageLinear(engine::Node* node, float scale, float delay, float duration);
    // After the delay, a jump to the point.
    static void repositionImage(engine::Node* node, float delay, engine::Point point);
    static void rotateNodeWithDelay(engine::Node* node, float delay, float angle, float duration);
    // Up to the present scale x factor (elastic) over half the duration, back over the other
    // half; it always ends at the scale the node had when it was called.
    static void pulseImageOnce(engine::Node* node, float duration, float factor, float delay);
    // Fades out where it is, jumps to the point at half time and fades in there.
    static void fadeAndRepositionNode(engine::Node* node, engine::Point point, float duration);
    // Shrinks to a tenth while fading out, jumps to the point, grows back while fading in.
    static void shrinkThenExpandImage(engine::Node* node, engine::Point point, float duration,
                                      PopupStyle style);
    // A "starburst.png" flash at the point, left in the parent at scale 0; returns the sprite.
    static engine::Sprite* createStarburstAnimation(engine::Point point, engine::Node* parent);

    // --- Repeating animations (until stopped) -------------------------------------------------
    // The begin operations do not look for a loop already running: calling one twice stacks
    // two loops (the finish operations stop every loop of their tag). Only the shake refuses
    // to start while one runs.
    static void moveBackAndForthRepeating(engine::Node* node, engine::Point point, float duration);
    static void pulseImageRepeating(engine::Node* node, float duration, float factor, bool ease);
    static void fadeImageRepeating(engine::Node* node, float opacityA, float opacityB,
                                   float period);
    // With the slow flag a duration of exactly 0.5 becomes 1.0. Tag 153.
    static void beginPulsing(engine::Node* node, float baseScale, float factor, bool slow,
                             bool ease, float duration);
    static void finishPulsing(engine::Node* node, float scale);
    // +-15 degrees every 0.5 s, or +-4 degrees every 1.0 s when gentle. Tag 151.
    static void beginWiggling(engine::Node* node, bool gentle);
    static void finishWiggling(engine::Node* node);
    // Darker by 100 per channel and back, each over half the period. Tag 152.
    static void beginBlinking(engine::Node* node, float period);
    static void finishBlinking(engine::Node* node);
    // A full clockwise turn per duration; the flag does not change the turn.
    static void rotateNode(engine::Node* node, bool flag, float duration);
    // A 0.28 s shake ending where it started; does nothing while one runs. Tag 109.
    static void shakeNode(engine::Node* node, float magnitude, float delay);

  private:
    static engine::ActionInterval* eased(engine::ActionInterval* action, PopupStyle style);
    static engine::ActionInterval* withDelay(float delay, engine::ActionInterval* action);
};
