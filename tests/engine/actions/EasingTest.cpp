// Easing curves at known points, and the wrappers that put them on an action's clock.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "engine/actions/ActionManager.h"
#include "engine/actions/Easing.h"
#include "engine/director/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// Checks easing curves twice: as plain functions from progress to eased progress, then as action
// wrappers driven by the director's clock. The first tests walk a table of known values and feed
// the parametrised curves unusable rates and periods. The fixture then puts a node in a running
// scene, and its tests advance frames by hand and compare position, opacity or scale with what the
// curve predicts. Those tests share the Director singleton, so each one builds its scene in SetUp
// and destroys the director in TearDown.
struct CurveCase {
    const char* name;
    // A std::function lets the table mix plain curves with lambdas that fix a rate or period.
    std::function<float(float)> curve;
    // Expected results at t = 0, 0.25, 0.5 and 1.
    float at0, at25, at50, at100;
};

const CurveCase kCurves[] = {
    {"easeIn rate 2", [](float t) { return tweenfunc::easeIn(t, 2.f); }, 0.f, 0.0625f, 0.25f, 1.f},
    {"easeOut rate 2", [](float t) { return tweenfunc::easeOut(t, 2.f); }, 0.f, 0.5f, 0.707107f,
     1.f},
    {"easeInOut rate 2", [](float t) { return tweenfunc::easeInOut(t, 2.f); }, 0.f, 0.125f, 0.5f,
     1.f},
    {"expoEaseIn", tweenfunc::expoEaseIn, 0.f, 0.005524f, 0.03125f, 1.f},
    {"expoEaseOut", tweenfunc::expoEaseOut, 0.f, 0.823223f, 0.96875f, 1.f},
    {"expoEaseInOut", tweenfunc::expoEaseInOut, 0.f, 0.015625f, 0.5f, 1.f},
    {"sineEaseIn", tweenfunc::sineEaseIn, 0.f, 0.076120f, 0.292893f, 1.f},
    {"sineEaseOut", tweenfunc::sineEaseOut, 0.f, 0.382683f, 0.707107f, 1.f},
    {"sineEaseInOut", tweenfunc::sineEaseInOut, 0.f, 0.146447f, 0.5f, 1.f},
    {"elasticEaseIn period 0.3", [](float t) { return tweenfunc::elasticEaseIn(t, 0.3f); }, 0.f,
     -0.005524f, -0.015625f, 1.f},
    {"elasticEaseOut period 0.3", [](float t) { return tweenfunc::elasticEaseOut(t, 0.3f); }, 0.f,
     0.911612f, 1.015625f, 1.f},
    {"elasticEaseOut period 0.4", [](float t) { return tweenfunc::elasticEaseOut(t, 0.4f); }, 0.f,
     1.125f, 1.f, 1.f},
    {"elasticEaseInOut period 0.3", [](float t) { return tweenfunc::elasticEaseInOut(t, 0.3f); },
     0.f, -0.0078125f, 0.5f, 1.f},
    {"bounceEaseIn", tweenfunc::bounceEaseIn, 0.f, 0.027344f, 0.234375f, 1.f},
    {"bounceEaseOut", tweenfunc::bounceEaseOut, 0.f, 0.472656f, 0.765625f, 1.f},
    {"backEaseIn", tweenfunc::backEaseIn, 0.f, -0.064137f, -0.087698f, 1.f},
    {"backEaseOut", tweenfunc::backEaseOut, 0.f, 0.817410f, 1.087697f, 1.f},
    {"backEaseInOut", tweenfunc::backEaseInOut, 0.f, -0.099682f, 0.5f, 1.f},
};

}  // namespace

TEST(EasingCurves, MatchTheStandardCurvesAtKnownPoints) {
    for (const CurveCase& c : kCurves) {
        SCOPED_TRACE(c.name);
        // The tolerance is tight enough to demand true end points. The bare exponential
        // 2^(10(t-1)) is about 0.00098 at t = 0, which would fail against the 0 expected of
        // expoEaseIn.
        EXPECT_NEAR(c.curve(0.f), c.at0, 1e-5f);
        EXPECT_NEAR(c.curve(0.25f), c.at25, 1e-5f);
        EXPECT_NEAR(c.curve(0.5f), c.at50, 1e-5f);
        EXPECT_NEAR(c.curve(1.f), c.at100, 1e-5f);
    }
}

TEST(EasingCurves, NonsenseRatesAndPeriodsStayFinite) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float bad : {0.f, -2.f, nan, std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(bad);
        // Points strictly inside the range are used because a shortcut at t = 0 or 1 could hide a
        // division by a zero rate or period. They also reach both halves of the in-out curves.
        for (float t : {0.1f, 0.5f, 0.9f}) {
            EXPECT_TRUE(std::isfinite(tweenfunc::easeIn(t, bad)));
            EXPECT_TRUE(std::isfinite(tweenfunc::easeOut(t, bad)));
            EXPECT_TRUE(std::isfinite(tweenfunc::easeInOut(t, bad)));
            EXPECT_TRUE(std::isfinite(tweenfunc::elasticEaseIn(t, bad)));
            EXPECT_TRUE(std::isfinite(tweenfunc::elasticEaseOut(t, bad)));
            EXPECT_TRUE(std::isfinite(tweenfunc::elasticEaseInOut(t, bad)));
        }
    }
}

// --- Wrappers on a running node -----------------------------------------------------------------

class EaseActionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Director* director = Director::getInstance();
        Scene* scene = Scene::create();
        director->runWithScene(scene);
        // This zero-length frame runs before the node exists, so set-up adds no time to the
        // actions measured later.
        director->mainLoop(0.f);
        node_ = Node::create();
        scene->addChild(node_);
    }
    void TearDown() override { Director::destroyInstance(); }

    // Runs the action; the first frame is its start (t = 0), then `seconds` pass.
    void runFor(Action* action, float seconds) {
        node_->runAction(action);
        // The length of this frame does not count towards the action: runFor(a, 0.3f) leaves a
        // one-second action at 0.3, not 0.317. With a single frame the action would only have
        // started.
        Director::getInstance()->mainLoop(1.f / 60.f);
        Director::getInstance()->mainLoop(seconds);
    }

    // Set anew by SetUp and attached to the running scene; the tests never release it.
    Node* node_ = nullptr;
};

// Pairs a wrapper's factory with the bare curve it must follow, using the same rate or period on
// both sides.
struct WrapperCase {
    const char* name;
    std::function<ActionInterval*(ActionInterval*)> wrap;
    std::function<float(float)> curve;
};

TEST_F(EaseActionTest, EachWrapperRunsItsOwnCurve) {
    using namespace tweenfunc;
    const WrapperCase cases[] = {
        {"EaseIn", [](ActionInterval* a) { return EaseIn::create(a, 3.f); },
         [](float t) { return easeIn(t, 3.f); }},
        {"EaseOut", [](ActionInterval* a) { return EaseOut::create(a, 3.f); },
         [](float t) { return easeOut(t, 3.f); }},
        {"EaseInOut", [](ActionInterval* a) { return EaseInOut::create(a, 3.f); },
         [](float t) { return easeInOut(t, 3.f); }},
        {"EaseExponentialIn", [](ActionInterval* a) { return EaseExponentialIn::create(a); },
         expoEaseIn},
        {"EaseExponentialOut", [](ActionInterval* a) { return EaseExponentialOut::create(a); },
         expoEaseOut},
        {"EaseExponentialInOut", [](ActionInterval* a) { return EaseExponentialInOut::create(a); },
         expoEaseInOut},
        {"EaseSineIn", [](ActionInterval* a) { return EaseSineIn::create(a); }, sineEaseIn},
        {"EaseSineOut", [](ActionInterval* a) { return EaseSineOut::create(a); }, sineEaseOut},
        {"EaseSineInOut", [](ActionInterval* a) { return EaseSineInOut::create(a); },
         sineEaseInOut},
        {"EaseElasticIn", [](ActionInterval* a) { return EaseElasticIn::create(a, 0.4f); },
         [](float t) { return elasticEaseIn(t, 0.4f); }},
        {"EaseElasticOut", [](ActionInterval* a) { return EaseElasticOut::create(a, 0.4f); },
         [](float t) { return elasticEaseOut(t, 0.4f); }},
        {"EaseElasticInOut", [](ActionInterval* a) { return EaseElasticInOut::create(a, 0.4f); },
         [](float t) { return elasticEaseInOut(t, 0.4f); }},
        {"EaseBounceIn", [](ActionInterval* a) { return EaseBounceIn::create(a); }, bounceEaseIn},
        {"EaseBounceOut", [](ActionInterval* a) { return EaseBounceOut::create(a); },
         bounceEaseOut},
        {"EaseBackIn", [](ActionInterval* a) { return EaseBackIn::create(a); }, backEaseIn},
        {"EaseBackOut", [](ActionInterval* a) { return EaseBackOut::create(a); }, backEaseOut},
        {"EaseBackInOut", [](ActionInterval* a) { return EaseBackInOut::create(a); },
         backEaseInOut},
    };
    for (const WrapperCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row must start idle at x = 0. MoveTo travels from the current position, so a node
        // left at 1000 by the previous row would not move and the curve could not be seen.
        node_->stopAllActions();
        node_->setPosition(0.f, 0.f);
        // A one-second move over 1000 units makes x read as eased progress times 1000: EaseIn with
        // rate 3 should be at 1000 * 0.027 = 27 after 0.3 s.
        ActionInterval* ease = c.wrap(MoveTo::create(1.f, Point(1000.f, 0.f)));
        ASSERT_NE(ease, nullptr);
        EXPECT_FLOAT_EQ(ease->getDuration(), 1.f);
        // A clone must carry the same curve and parameter.
        runFor(ease->clone(), 0.3f);
        EXPECT_NEAR(node_->getPositionX(), 1000.f * c.curve(0.3f), 0.05f);
        // Brings the elapsed time to exactly the full second, where the node must be on target and
        // the finished action already removed.
        Director::getInstance()->mainLoop(0.7f);
        EXPECT_NEAR(node_->getPositionX(), 1000.f, 1e-3f);
        EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(EaseActionTest, NothingToEaseGivesNull) {
    EXPECT_EQ(EaseSineOut::create(nullptr), nullptr);
    EXPECT_EQ(EaseElasticOut::create(nullptr, 0.3f), nullptr);
}

TEST_F(EaseActionTest, OvershootingFadeClampsInsteadOfWrapping) {
    // Unclamped, 255 * 1.0877 is about 277, which would wrap to 21 in eight bits.
    node_->setOpacity(0);
    // Back-out passes 1 (about 1.09 at half time): the opacity must stop at 255, not wrap.
    runFor(EaseBackOut::create(FadeTo::create(1.f, 255)), 0.5f);
    EXPECT_EQ(node_->getOpacity(), 255);
    node_->stopAllActions();
    node_->setOpacity(255);
    runFor(EaseBackIn::create(FadeTo::create(1.f, 0)), 0.3f);  // dips below 0 the other way
    // At 0.3 the back-in curve is about -0.08, so a fade from 255 to 0 first heads for about 275.
    // The upper limit is therefore the one tested here too.
    EXPECT_EQ(node_->getOpacity(), 255);
}

TEST_F(EaseActionTest, ElasticScaleOvershootsThenSettles) {
    node_->setScale(1.f);
    runFor(EaseElasticOut::create(ScaleTo::create(1.f, 2.f), 0.4f), 0.25f);
    // The curve is 1.125 at a quarter of the time with period 0.4, as in the table above, so going
    // from 1 to 2 gives 1 + 1 * 1.125 = 2.125.
    EXPECT_NEAR(node_->getScale(), 1.f + 1.125f, 1e-3f);
    Director::getInstance()->mainLoop(0.75f);
    EXPECT_FLOAT_EQ(node_->getScale(), 2.f);
}
