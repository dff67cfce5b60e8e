// NodeAnimations: the style easings, the tagged loops and their stops, the shake, the pulses,
// the combined fades and the star burst, all run through the Director's frames.
#include "NodeAnimations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <typeinfo>

#include "ScaleManager.h"
#include "engine/actions/Easing.h"
#include "support/UIToolkitFixture.h"

namespace {

using engine::Point;

class NodeAnimationsTest : public uitest::UIToolkitFixture {
  protected:
    engine::Node* node(Point at = Point(100.f, 200.f)) {
        engine::Node* n = engine::Node::create();
        n->setPosition(at);
        scene()->addChild(n);
        return n;
    }
    // Enough frames for an action of this length to finish (its first step sees no time).
    void run(float seconds) { stepFrames(int(std::ceil(seconds * 60.f)) + 2); }
};

// Maps an angle into the range from 0 up to 360, so that equal headings compare equal. fmod keeps
// the sign of its input: -15 stays -15 and then becomes 345.
float normalisedDegrees(float degrees) {
    float d = std::fmod(degrees, 360.f);
    return d < 0.f ? d + 360.f : d;
}

TEST_F(NodeAnimationsTest, EachStyleWrapsMovesAndScalesInItsEasing) {
    struct Case {
        int style;
        // A reference, because type_info cannot be copied; the objects typeid refers to live until
        // the program ends.
        const std::type_info& easing;
    };
    // Styles 0 to 7 each have their own easing. The last two rows, 8 and -1, lie just outside that
    // range and must fall back to the easing of style 0.
    const Case cases[] = {
        {0, typeid(engine::EaseExponentialOut)}, {1, typeid(engine::EaseExponentialIn)},
        {2, typeid(engine::EaseElasticOut)},     {3, typeid(engine::EaseBounceOut)},
        {4, typeid(engine::EaseSineOut)},        {5, typeid(engine::EaseSineIn)},
        {6, typeid(engine::EaseBackOut)},        {7, typeid(engine::EaseBackIn)},
        {8, typeid(engine::EaseExponentialOut)}, {-1, typeid(engine::EaseExponentialOut)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        const auto style = static_cast<PopupStyle>(c.style);
        engine::ActionInterval* move = NodeAnimations::AnimMove(Point(1.f, 2.f), 0.5f, style);
        // Dereferencing the pointer makes typeid report the object's dynamic type. The match is
        // exact, so a class derived from the expected easing would fail.
        EXPECT_EQ(typeid(*move), c.easing);
        // The node may be null here because the action is only built and inspected, never run.
        engine::ActionInterval* scale = NodeAnimations::AnimBounceIn(nullptr, style, 2.f, 0.5f);
        EXPECT_EQ(typeid(*scale), c.easing);
        EXPECT_FLOAT_EQ(scale->getDuration(), 0.5f);
    }
    // typeid of a call's result would be evaluated for its side effects: name each first.
    engine::Action* move = NodeAnimations::AnimMove(Point(), 1.f);
    // With no style given, the move comes back bare, without an easing around it.
    EXPECT_EQ(typeid(*move), typeid(engine::MoveTo));
    engine::Action* easeIn = NodeAnimations::AnimMoveEaseIn(Point(), 1.f);
    EXPECT_EQ(typeid(*easeIn), typeid(engine::EaseIn));
    engine::Action* easeOut = NodeAnimations::AnimMoveEaseOut(Point(), 1.f);
    EXPECT_EQ(typeid(*easeOut), typeid(engine::EaseOut));
    engine::Action* fadeInFast = NodeAnimations::AnimFadeIn(255.f, 1.f, true);
    EXPECT_EQ(typeid(*fadeInFast), typeid(engine::EaseExponentialOut));
    engine::Action* fadeInSlow = NodeAnimations::AnimFadeIn(255.f, 1.f, false);
    EXPECT_EQ(typeid(*fadeInSlow), typeid(engine::EaseExponentialIn));
}

TEST_F(NodeAnimationsTest, OpacitiesOutsideTheByteRangeAreClampedNotWrapped) {
    engine::Node* high = node();
    // Starts from transparent, so that reaching 255 shows the fade really ran.
    high->setOpacity(0);
    // Cut down to a byte, 300 would wrap to 44 and the -20 below to 236, so the end values of 255
    // and 0 tell clamping from wrapping.
    NodeAnimations::fadeImageLinear(high, 300.f, 0.1f);
    engine::Node* low = node();
    NodeAnimations::fadeImageLinear(low, -20.f, 0.1f);
    run(0.1f);
    EXPECT_EQ(high->getOpacity(), 255);
    EXPECT_EQ(low->getOpacity(), 0);
}

TEST_F(NodeAnimationsTest, SlowPulsingDoublesOnlyAHalfSecondStep) {
    struct Case {
        bool slow;
        float duration;
        // Length of one half of the pulse, out or back; the loop's inner action holds two of them.
        float stepSeconds;
    };
    // Only the slow flag together with 0.5 s doubles the step: the loop's cycle is then 2 s. Slow
    // with 0.6 s stays at 1.2 s, and 0.5 s without the flag at 1 s.
    for (const Case c : {Case{true, 0.5f, 1.f}, Case{true, 0.6f, 0.6f}, Case{false, 0.5f, 0.5f}}) {
        SCOPED_TRACE(c.duration);
        engine::Node* n = node();
        NodeAnimations::beginPulsing(n, 1.f, 1.2f, c.slow, true, c.duration);
        // The lookup returns the base action type. The cast gives null both when nothing carries
        // the tag and when the action is not an endless loop, and the assertion then stops before
        // it is dereferenced.
        auto* loop = dynamic_cast<engine::RepeatForever*>(n->getActionByTag(153));
        ASSERT_NE(loop, nullptr);
        EXPECT_FLOAT_EQ(loop->getInnerAction()->getDuration(), 2.f * c.stepSeconds);
    }
}

TEST_F(NodeAnimationsTest, PulsingSwingsBetweenTheScalesUntilFinished) {
    engine::Node* n = node();
    // The second scale is a factor on the first: 2 times 0.5 gives the turning point of 1 checked
    // below.
    NodeAnimations::beginPulsing(n, 2.f, 0.5f, false, false, 0.5f);
    stepFrames(31);  // 0.5 s after the first step
    EXPECT_NEAR(n->getScale(), 1.f, 1e-4f);
    stepFrames(30);
    EXPECT_NEAR(n->getScale(), 2.f, 1e-4f);

    // The closing scale differs from both ends of the swing, so it can only come from this call.
    NodeAnimations::finishPulsing(n, 3.f);
    EXPECT_EQ(n->getActionByTag(153), nullptr);
    EXPECT_EQ(n->getScale(), 3.f);
    // Longer than half a cycle, so a loop still running would have moved the scale away from 3.
    run(1.f);
    EXPECT_EQ(n->getScale(), 3.f);

    engine::Node* idle = node();
    idle->setScale(0.7f);
    NodeAnimations::finishPulsing(idle, 3.f);
    EXPECT_EQ(idle->getScale(), 0.7f) << "not pulsing: left alone";
}

TEST_F(NodeAnimationsTest, FinishingStopsEveryStackedLoop) {
    engine::Node* n = node();
    NodeAnimations::beginPulsing(n, 1.f, 1.5f, false, false, 0.5f);
    // A second start on the same node adds to the first. If finishing stopped just one loop, the
    // other would go on scaling the node.
    NodeAnimations::beginPulsing(n, 1.f, 1.5f, false, false, 0.5f);
    stepFrames(10);
    NodeAnimations::finishPulsing(n, 1.f);
    run(1.f);
    EXPECT_EQ(n->getScale(), 1.f);
    // A loop could pass through scale 1 by chance, so the count of actions is checked as well.
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(NodeAnimationsTest, AShakeEndsWhereItStartedAndNeverRestartsItself) {
    engine::Node* n = node(Point(100.f, 200.f));
    NodeAnimations::shakeNode(n, 20.f, 0.f);
    EXPECT_NE(n->getActionByTag(109), nullptr);
    // One shake accounts for two running actions, so an unchanged 2 after the next call shows that
    // nothing was added.
    EXPECT_EQ(n->getNumberOfRunningActions(), 2u);
    stepFrames(4);
    EXPECT_NE(n->getPosition(), Point(100.f, 200.f)) << "the shake starts at once";
    NodeAnimations::shakeNode(n, 80.f, 0.f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 2u) << "a second shake is refused";
    run(0.28f);
    EXPECT_EQ(n->getActionByTag(109), nullptr);
    EXPECT_NEAR(n->getPositionX(), 100.f, 1e-3f);
    EXPECT_NEAR(n->getPositionY(), 200.f, 1e-3f);

    // The first shake has ended, so a new one is accepted. After 20 frames about 0.32 s have
    // passed, still inside the 0.5 s delay.
    NodeAnimations::shakeNode(n, 20.f, 0.5f);
    stepFrames(20);
    EXPECT_EQ(n->getPosition(), Point(100.f, 200.f)) << "still waiting out the delay";
    run(0.28f + 0.5f);
    EXPECT_NEAR(n->getPositionX(), 100.f, 1e-3f);
    EXPECT_NEAR(n->getPositionY(), 200.f, 1e-3f);
}

TEST_F(NodeAnimationsTest, PulseImageOnceEndsAtTheScaleItFound) {
    engine::Node* n = node();
    // Six of the seven frames below advance time, 0.1 s of the 0.2 s, which leaves the scale about
    // halfway between 1 and 2.
    n->runAction(engine::ScaleTo::create(0.2f, 2.f));
    stepFrames(7);  // part-way through the other scale change
    const float found = n->getScale();
    // The scale found must differ from both ends, or the final check could not tell it from the
    // default or from the other action's target.
    ASSERT_GT(found, 1.f);
    ASSERT_LT(found, 2.f);
    NodeAnimations::pulseImageOnce(n, 0.8f, 1.15f, 0.f);
    stepFrames(20);
    EXPECT_GT(n->getScale(), found * 1.05f) << "it pulses up first";
    run(0.8f);
    // Ending here and not at 2 also shows that the earlier scale change no longer has a say.
    EXPECT_FLOAT_EQ(n->getScale(), found);
}

TEST_F(NodeAnimationsTest, WigglingSwingsBothWaysAndFinishesUpright) {
    engine::Node* n = node();
    NodeAnimations::beginWiggling(n, false);
    stepFrames(31);
    EXPECT_NEAR(n->getRotation(), 15.f, 1e-3f);
    stepFrames(30);
    // The swing to the other side may be reported as -15 or 345; normalising accepts both.
    EXPECT_NEAR(normalisedDegrees(n->getRotation()), 345.f, 1e-3f);
    NodeAnimations::finishWiggling(n);
    EXPECT_EQ(n->getActionByTag(151), nullptr);
    run(0.1f);
    // An angle a hair below zero would normalise to almost 360 and fail against 0. Shifting by
    // half a turn first moves the comparison away from that seam.
    EXPECT_NEAR(normalisedDegrees(n->getRotation() + 180.f), 180.f, 1e-3f);

    engine::Node* gentle = node();
    NodeAnimations::beginWiggling(gentle, true);
    // The gentle wiggle takes a full second to reach its first peak, twice as long as the other,
    // and swings only 4 degrees.
    stepFrames(61);
    EXPECT_NEAR(gentle->getRotation(), 4.f, 1e-3f);
}

TEST_F(NodeAnimationsTest, BlinkingDarkensAndFinishesWhite) {
    engine::Node* n = node();
    NodeAnimations::beginBlinking(n, 1.f);
    stepFrames(31);
    EXPECT_EQ(n->getColor(), engine::Color3B(155, 155, 155));
    // Moves off the darkest point, so finishing has to restore white from a colour in mid-change,
    // and without a further frame.
    stepFrames(10);
    NodeAnimations::finishBlinking(n);
    EXPECT_EQ(n->getActionByTag(152), nullptr);
    EXPECT_EQ(n->getColor(), engine::Color3B::WHITE);
}

TEST_F(NodeAnimationsTest, FadeAndRepositionJumpsAtHalfTime) {
    engine::Node* n = node(Point(10.f, 10.f));
    NodeAnimations::fadeAndRepositionNode(n, Point(300.f, 400.f), 1.f);
    // 24 timed frames are 0.4 s, just short of the jump at 0.5 s. A linear fade over that half
    // would have the opacity at about 51 by now.
    stepFrames(25);
    EXPECT_EQ(n->getPosition(), Point(10.f, 10.f));
    EXPECT_LT(n->getOpacity(), 100);
    run(1.f);
    EXPECT_EQ(n->getPosition(), Point(300.f, 400.f));
    EXPECT_EQ(n->getOpacity(), 255);
}

TEST_F(NodeAnimationsTest, ShrinkThenExpandComesBackAtItsScaleElsewhere) {
    engine::Node* n = node(Point(10.f, 10.f));
    n->setScale(1.5f);
    NodeAnimations::shrinkThenExpandImage(n, Point(50.f, 60.f), 1.f, PopupStyleSineOut);
    stepFrames(31);
    // At half time the node is down to about a tenth of its own scale, 1.5 to 0.15, not to a fixed
    // size.
    EXPECT_NEAR(n->getScale(), 0.15f, 0.05f);
    run(1.f);
    EXPECT_FLOAT_EQ(n->getScale(), 1.5f);
    EXPECT_EQ(n->getPosition(), Point(50.f, 60.f));
    EXPECT_EQ(n->getOpacity(), 255);
}

TEST_F(NodeAnimationsTest, BackAndForthReturnsToWhereItBegan) {
    engine::Node* n = node(Point(0.f, 0.f));
    // The duration covers the whole round trip: 0.5 s out and 0.5 s back.
    NodeAnimations::moveBackAndForthRepeating(n, Point(100.f, 0.f), 1.f);
    stepFrames(31);
    EXPECT_NEAR(n->getPositionX(), 100.f, 1e-3f);
    stepFrames(30);
    EXPECT_NEAR(n->getPositionX(), 0.f, 1e-3f);
    // Still one action after a full cycle, so the movement goes on as a loop.
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
}

TEST_F(NodeAnimationsTest, TheStarBurstFlashesAndStaysAtScaleZero) {
    engine::Node* parent = node();
    engine::Sprite* burst = NodeAnimations::createStarburstAnimation(Point(30.f, 40.f), parent);
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->getParent(), parent);
    EXPECT_EQ(burst->getPosition(), Point(30.f, 40.f));
    EXPECT_EQ(burst->getOpacity(), 0);
    EXPECT_FLOAT_EQ(burst->getScaleX(), ScaleManager::getInstance()->getSquareScale().width);
    stepFrames(4);
    EXPECT_GT(burst->getOpacity(), 50);
    run(0.24f);
    // The opacity stops at 10 and not at 0; it is the zero scale that hides the sprite.
    EXPECT_EQ(burst->getOpacity(), 10);
    EXPECT_EQ(burst->getScale(), 0.f);
    // The burst does not remove itself, so it stays a child until other code takes it out.
    EXPECT_EQ(burst->getParent(), parent);
}

TEST_F(NodeAnimationsTest, RotateNodeTurnsClockwiseForever) {
    engine::Node* n = node();
    NodeAnimations::rotateNode(n, true, 2.f);
    stepFrames(31);
    // A full turn takes the given 2 s, so 0.5 s gives a quarter of 360 degrees; positive rotation
    // is clockwise.
    EXPECT_NEAR(n->getRotation(), 90.f, 1e-2f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
}

}  // namespace
