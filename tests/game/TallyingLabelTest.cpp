// TallyingLabel: the count steps, its end (text, burst, pulse), restarts, owner-driven counts
// and the two builders.
#include "TallyingLabel.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "ScaleManager.h"
#include "engine/particles/ParticleSystem.h"
#include "support/UIToolkitFixture.h"

namespace {

using engine::Point;

constexpr const char* kFont = "EditUndoBRK.ttf";

class TallyingLabelTest : public uitest::UIToolkitFixture {
  protected:
    // The text given here is also where a count starts: the tests below begin from "0", "50" or
    // "5". The label joins the scene so that stepFrames can run its pulse and, when asked for, the
    // count itself.
    TallyingLabel* label(const std::string& text) {
        TallyingLabel* l =
            TallyingLabel::create(text, kFont, 40.f, engine::Size::ZERO,
                                  engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
        scene()->addChild(l);
        return l;
    }
    // Looks at direct children alone; a burst nested deeper would not be counted.
    static int particleSystemsIn(const engine::Node* node) {
        int count = 0;
        for (const engine::Node* child : node->getChildren()) {
            count += dynamic_cast<const engine::ParticleSystem*>(child) ? 1 : 0;
        }
        return count;
    }
};

TEST_F(TallyingLabelTest, CountsInWholeStepsAndCelebratesTheEnd) {
    TallyingLabel* l = label("0");
    l->setColor(engine::Color3B(0, 255, 0));
    // The third argument decides who drives the count. With false the test calls update itself;
    // with true the label runs on the scene's frames, as the self-updating test shows.
    l->tallyLabel(100, 1.f, false, TallySFXVersionA);
    std::vector<std::string> shown;
    // Each step is a tenth of the one-second count, so the text grows by 100 * 0.1 = 10 and the
    // tenth step must land on the target exactly.
    for (int i = 0; i < 10; ++i) {
        l->update(0.1f);
        shown.push_back(l->getString());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"10", "20", "30", "40", "50", "60", "70", "80", "90",
                                               "100"}));
    EXPECT_EQ(l->getTallyDuration(), 0.f);
    ASSERT_EQ(particleSystemsIn(l), 1);
    // The burst is expected as the front child, so the count of one above also guards against
    // reading an empty child list.
    auto* burst = dynamic_cast<engine::ParticleSun*>(l->getChildren().front());
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->getTotalParticles(), 20);
    // The burst takes the label's own colour, turned from bytes to the 0 to 1 range: 255 / 255 = 1
    // for green, with full alpha.
    EXPECT_EQ(burst->getStartColor(), engine::Color4F(0.f, 1.f, 0.f, 1.f));
    const engine::Size size = l->getContentSize();
    EXPECT_EQ(burst->getPosition(), Point(size.width / 2.f, size.height / 2.f));
    EXPECT_EQ(l->getNumberOfRunningActions(), 1u) << "the pulse";
    // The scale is read only after enough frames for the pulse to end; read earlier, it could be
    // caught in mid-pulse.
    stepFrames(60);
    EXPECT_FLOAT_EQ(l->getScale(), 1.f) << "the pulse comes back";
}

// The builders scale labels to the screen; the burst must still leave from the text's middle,
// so it is placed by the label's own size, not by its size as scaled in its parent.
TEST_F(TallyingLabelTest, AScaledLabelBurstsFromTheMiddleOfItsText) {
    TallyingLabel* l = label("0");
    l->setScale(1.44f);
    l->pulseOnTallyComplete(false);
    l->tallyLabel(8, 0.f, false, TallySFXVersionA);
    l->update(0.f);
    ASSERT_EQ(particleSystemsIn(l), 1);
    // A child's position is in the label's unscaled space. For text 100 wide the middle is 50;
    // taking the size as scaled in the parent, 144, would give 72 and put the burst off centre.
    const engine::Size size = l->getContentSize();
    EXPECT_EQ(l->getChildren().front()->getPosition(), Point(size.width / 2.f, size.height / 2.f));
}

TEST_F(TallyingLabelTest, CountsDownToZero) {
    TallyingLabel* l = label("50");
    l->tallyLabel(0, 1.f, false, TallySFXVersionB);
    int previous = 50;
    // 50 falls by about 5 a step, far enough that dropping fractions cannot make two neighbouring
    // texts equal, so the strict comparison holds for the nine steps before the end.
    for (int i = 0; i < 9; ++i) {
        l->update(0.1f);
        const int now = std::stoi(l->getString());
        EXPECT_LT(now, previous);
        previous = now;
    }
    l->update(0.1f);
    EXPECT_EQ(l->getString(), "0");
}

TEST_F(TallyingLabelTest, AZeroDurationShowsTheTargetOnTheFirstStep) {
    TallyingLabel* l = label("7 points");
    // Elapsed time over duration would be 0 / 0 here, so the end has to be reached without relying
    // on that quotient. The start text also shows that words after a number do no harm.
    l->tallyLabel(-42, 0.f, false, TallySFXVersionA);
    l->update(0.f);
    EXPECT_EQ(l->getString(), "-42");
    EXPECT_EQ(l->getTallyDuration(), 0.f);
}

TEST_F(TallyingLabelTest, AnOwnerDrivenCountWaitsForItsOwner) {
    TallyingLabel* l = label("5");
    l->tallyLabel(500, 1.f, false, TallySFXVersionA);
    // Frames pass, but a count started with false is not moved by them, and getIsTallying stays
    // false for it even though a target is set.
    stepFrames(30);
    EXPECT_EQ(l->getString(), "5");
    EXPECT_FALSE(l->getIsTallying());
    l->update(0.5f);
    // Halfway from 5 to 500 is 5 + 495 * 0.5 = 252.5, and the label shows 252, so the half is not
    // rounded up.
    EXPECT_EQ(l->getString(), "252");
}

TEST_F(TallyingLabelTest, TextThatIsNotANumberCountsFromZero) {
    TallyingLabel* l = label("Score");
    l->tallyLabel(10, 1.f, false, TallySFXVersionA);
    // With no number to read, the start is 0, and half of the way to 10 is 5.
    l->update(0.5f);
    EXPECT_EQ(l->getString(), "5");
}

TEST_F(TallyingLabelTest, AnEndlessCountStaysOnItsFirstNumber) {
    TallyingLabel* l = label("5");
    l->tallyLabel(100, std::numeric_limits<float>::infinity(), false, TallySFXVersionA);
    // Any finite step divided by an infinite duration is 0, so the count makes no progress and
    // never reaches its end.
    l->update(0.1f);
    EXPECT_EQ(l->getString(), "5");
}

TEST_F(TallyingLabelTest, ALargeCountEndsInPlainDigits) {
    TallyingLabel* l = label("0");
    // The target has seven digits because default stream formatting of a float turns to exponents
    // there and would print 1.2e+06. Steps of 0.25 are exact in binary, so two of them make up the
    // 0.5 seconds.
    l->tallyLabel(1200000, 0.5f, false, TallySFXVersionA);
    l->update(0.25f);
    EXPECT_EQ(l->getString(), "600000");
    l->update(0.25f);
    EXPECT_EQ(l->getString(), "1200000");
}

TEST_F(TallyingLabelTest, ASelfUpdatingCountRunsOnFramesAndStops) {
    TallyingLabel* l = label("0");
    l->useParticleFx(TallyCompleteParticleFXNone);
    l->tallyLabel(30, 0.5f, true, TallySFXVersionA);
    EXPECT_TRUE(l->getIsTallying());
    stepFrames(3, 0.1f);
    const int midway = std::stoi(l->getString());
    // 0.3 of 0.5 seconds gives 30 * 0.6 = 18, but the sum of three float steps may fall just
    // short, and dropping the fraction then shows 17.
    EXPECT_GE(midway, 17);
    EXPECT_LE(midway, 18);
    // Three more steps bring the total to 0.6 seconds, past the 0.5 needed, so rounding in the
    // steps cannot leave the count unfinished.
    stepFrames(3, 0.1f);
    EXPECT_EQ(l->getString(), "30");
    EXPECT_FALSE(l->getIsTallying());
    EXPECT_EQ(particleSystemsIn(l), 0) << "no burst, the pulse only";
    EXPECT_EQ(l->getNumberOfRunningActions(), 1u);
}

TEST_F(TallyingLabelTest, ARestartCountsOnFromTheNumberOnScreen) {
    TallyingLabel* l = label("0");
    // Pulse and burst are both off so that the final check for zero running actions speaks about
    // the count alone.
    l->pulseOnTallyComplete(false);
    l->useParticleFx(TallyCompleteParticleFXNone);
    l->tallyLabel(100, 1.f, true, TallySFXVersionA);
    stepFrames(5, 0.1f);
    ASSERT_EQ(l->getString(), "50");
    // The second call comes while the first count is still running. It must start from the 50 on
    // screen, not from the old target of 100.
    l->tallyLabel(0, 1.f, true, TallySFXVersionA);
    EXPECT_EQ(l->getString(), "50") << "no jump to the old target";
    stepFrames(5, 0.1f);
    const int midway = std::stoi(l->getString());
    // Half of the second count gives 50 - 50 * 0.5 = 25, or 24 when float error falls just below
    // it.
    EXPECT_GE(midway, 24);
    EXPECT_LE(midway, 25);
    stepFrames(6, 0.1f);
    EXPECT_EQ(l->getString(), "0");
    EXPECT_EQ(l->getNumberOfRunningActions(), 0u);
}

TEST_F(TallyingLabelTest, TheCurrencyBurstIsUnscaled) {
    TallyingLabel* l = label("1");
    l->useParticleFx(TallyCompleteParticleFXCurrencyExplosion);
    l->tallyLabel(2, 0.f, false, TallySFXVersionA);
    l->update(0.1f);
    ASSERT_EQ(particleSystemsIn(l), 1);
    // This cast is unchecked and leans on the assertion above: the one particle system found must
    // also be the front child.
    auto* burst = static_cast<engine::ParticleSystem*>(l->getChildren().front());
    EXPECT_EQ(burst->getSourceFile(), "teal_explosion.plist");
    EXPECT_EQ(burst->getScale(), 1.f);
}

TEST_F(TallyingLabelTest, BuildersPlaceLikeAddLabel) {
    uibuilder::_LabelConfig config;
    // A z-order other than 0 is set so that the check further down can tell an ignored value from
    // a default one.
    config.zOrder = 5;
    TallyingLabel* alone =
        uibuilder::addTallyingLabel("0", Point(0.5f, 0.5f), 40.f, kFont, nullptr, config);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->getPosition(), Point(540.f, 960.f));
    EXPECT_EQ(alone->getParent(), nullptr);
    EXPECT_FLOAT_EQ(alone->getScaleX(), ScaleManager::getInstance()->getSquareScale().width);

    engine::Node* parent = engine::Node::create();
    parent->setScale(2.f);
    scene()->addChild(parent);
    TallyingLabel* inside =
        uibuilder::addTallyingLabel("0", Point(0.5f, 0.5f), 40.f, kFont, parent, config);
    // The scaled parent halves the place: 1080 * 0.5 / 2 = 270 and 1920 * 0.5 / 2 = 480.
    EXPECT_EQ(inside->getPosition(), Point(270.f, 480.f));
    EXPECT_EQ(inside->getParent(), parent);
    EXPECT_EQ(inside->getLocalZOrder(), 0) << "the z-order of the record is not used";

    TallyingLabel* older = uibuilder::addTallyingLabel_deprecated(
        "A label too wide for its box", Point(0.5f, 0.25f), 60.f, kFont, engine::Size(100.f, 40.f),
        engine::TextHAlignment::RIGHT, engine::TextVAlignment::TOP, engine::Color3B(1, 2, 3),
        engine::Size(200.f, 400.f), Point(0.f, 0.f), parent, false, true, true);
    // The area passed in replaces the window: 200 * 0.5 / 2 = 50 and 400 * 0.25 / 2 = 50. The
    // anchor does not change these numbers.
    EXPECT_EQ(older->getPosition(), Point(50.f, 50.f));
    EXPECT_EQ(older->getColor(), engine::Color3B(1, 2, 3));
    EXPECT_EQ(older->getAnchorPoint(), Point(0.f, 0.f));
    EXPECT_LT(older->getSystemFontSize(), 60.f);
    EXPECT_LE(older->measureText().width, 100.f);
    EXPECT_EQ(older->getScale(), 1.f);
}

}  // namespace
