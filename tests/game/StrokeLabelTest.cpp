// StrokeLabel: building (placement, outline or none), the outline drawn under the text, the
// count with its per-frame outline, opacity reaching text and outline, and self-removal.
#include "StrokeLabel.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "NodeAnimations.h"
#include "ParticleFX.h"
#include "ScaleManager.h"
#include "UIBuilder.h"
#include "engine/sprites/SpriteFrame.h"
#include "support/UIToolkitFixture.h"

namespace {

using engine::Point;
using engine::Size;

constexpr const char* kFont = "EditUndoBRK.ttf";

// The tests place labels on a screen of 1080 x 1920, so the relative position (0.5, 0.5) used by
// build() means (540, 960).
class StrokeLabelTest : public uitest::UIDrawingFixture {
  protected:
    // Labels go to the middle of the screen at one font size, so a test states only what it
    // varies: text, parent and the two configs. The parent may be null, which leaves the container
    // unattached.
    StrokeLabel* build(const std::string& text, engine::Node* parent,
                       uibuilder::_LabelConfig config = {},
                       uibuilder::_StrokeLabelConfig stroke = {}) {
        return uibuilder::addStrokeLabel(text, Point(0.5f, 0.5f), 60.f, kFont, parent, config,
                                         stroke);
    }
    // The node must have a parent. Siblings with the same z order are drawn in list order, so a
    // lower index means further below.
    static int indexOf(const engine::Node* child) {
        const auto& siblings = child->getParent()->getChildren();
        return int(std::find(siblings.begin(), siblings.end(), child) - siblings.begin());
    }
};

TEST_F(StrokeLabelTest, BuildsAContainerWithTheOutlineUnderTheText) {
    uibuilder::_LabelConfig config;
    config.fontColor = engine::Color3B(255, 255, 0);
    config.zOrder = 3;
    StrokeLabel* container = build("123", scene(), config);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->getParent(), scene());
    EXPECT_EQ(container->getLocalZOrder(), 3);
    EXPECT_EQ(container->getPosition(), Point(540.f, 960.f));
    // On this screen the square factor is 1920 / 1334, about 1.439. The scale sits on the
    // container, so text and outline grow together.
    EXPECT_FLOAT_EQ(container->getScaleX(), ScaleManager::getInstance()->getSquareScale().width);
    EXPECT_TRUE(container->isCascadeOpacityEnabled());

    TallyingLabel* label = container->getLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getParent(), container);
    EXPECT_EQ(label->getString(), "123");
    EXPECT_EQ(label->getColor(), engine::Color3B(255, 255, 0));
    engine::RenderTexture* outline = container->getStroke();
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->getParent(), container);
    EXPECT_LT(indexOf(outline), indexOf(label)) << "drawn first, so under the text";
    EXPECT_TRUE(outline->getSprite()->isOpacityModifyRGB());
    EXPECT_EQ(outline->getPosition(), label->getPosition()) << "centred on the text";
    const Size text = label->getContentSize();
    EXPECT_GE(outline->getContentSize().width, text.width + 6.f) << "3 px wider on each side";
}

TEST_F(StrokeLabelTest, PlacementFollowsTheParentsScale) {
    engine::Node* parent = engine::Node::create();
    parent->setScale(2.f);
    scene()->addChild(parent);
    // The position is divided by the parent's scale so that the label lands on the same spot of
    // the screen: 270 x 2 = 540 and 480 x 2 = 960. Without a parent there is nothing to divide by.
    EXPECT_EQ(build("5", parent)->getPosition(), Point(270.f, 480.f));
    EXPECT_EQ(build("5", nullptr)->getPosition(), Point(540.f, 960.f));
}

TEST_F(StrokeLabelTest, NoOutlineForAnEmptyTextOrWhenDisabled) {
    StrokeLabel* empty = build("", scene());
    ASSERT_NE(empty->getLabel(), nullptr);
    EXPECT_EQ(empty->getStroke(), nullptr);
    // The one child is the label itself, which is built even when it has no text, so callers can
    // fill it in later.
    EXPECT_EQ(empty->getChildrenCount(), 1u);

    uibuilder::_StrokeLabelConfig off;
    off.strokeEnabled = false;
    EXPECT_EQ(build("12", scene(), {}, off)->getStroke(), nullptr);

    StrokeLabel* older = uibuilder::addStrokeLabel_deprecated(
        "12", Point(0.5f, 0.5f), 40.f, kFont, Size(200.f, 80.f), engine::TextHAlignment::CENTER,
        engine::TextVAlignment::CENTER, engine::Color3B::WHITE, Size(1080.f, 1920.f),
        Point(0.f, 0.f), scene(), false, true, false, engine::Color3B::RED, 4, 255, true);
    ASSERT_NE(older->getStroke(), nullptr);
    EXPECT_EQ(older->getLocalZOrder(), 0);
    // In this older form the container takes the size of the text box passed in, 200 x 80, instead
    // of being placed around the text.
    EXPECT_EQ(older->getContentSize(), Size(200.f, 80.f));
    EXPECT_EQ(older->getLabel()->getPosition(), Point(0.f, 0.f)) << "at the anchor of its box";
}

TEST_F(StrokeLabelTest, TheOutlineShowsAroundTheTextInItsColour) {
    uibuilder::_LabelConfig config;
    // Without the screen scale one unit of the container is one pixel of the picture, so the pixel
    // test below needs only an offset and no factor.
    config.applyScale = false;
    uibuilder::_StrokeLabelConfig stroke;
    stroke.strokeColor = engine::Color3B(255, 0, 0);
    stroke.strokeSize = 4;
    stroke.strokeOpacity = 255;
    StrokeLabel* container = build("88", scene(), config, stroke);
    const engine::Rect box = container->getLabel()->getBoundingBox();
    uitest::Capture image = capture("stroke.png");
    ASSERT_TRUE(image.valid());
    int red = 0;
    int white = 0;
    int redOutsideText = 0;
    // The area searched is 200 x 120 pixels around the label's centre at (540, 960). It leaves
    // room on every side for an outline of 4.
    for (int y = 900; y < 1020; ++y) {
        for (int x = 440; x < 640; ++x) {
            const engine::Color4B c = image.pixelAt(x, y);
            // The limits accept nearly pure red and nearly pure white only. Blended pixels where
            // text, outline and background meet count as neither.
            const bool isRed = c.r > 200 && c.g < 60 && c.b < 60;
            red += isRed;
            white += c.r > 200 && c.g > 200 && c.b > 200;
            // The text's box is in the container's coordinates, whose origin is at the screen
            // position (540, 960), so that point is subtracted before the comparison.
            const Point world(x - 540.f, y - 960.f);
            redOutsideText += isRed && !box.containsPoint(world);
        }
    }
    EXPECT_GT(white, 100) << "the text";
    EXPECT_GT(red, 100) << "the outline";
    EXPECT_GT(redOutsideText, 0) << "the outline reaches past the text's own box";
}

TEST_F(StrokeLabelTest, ACascadingParentsOpacityReachesTextAndOutline) {
    engine::Node* parent = engine::Node::create();
    parent->setCascadeOpacityEnabled(true);
    scene()->addChild(parent);
    StrokeLabel* container = build("42", parent);
    ASSERT_NE(container->getStroke(), nullptr);
    parent->setOpacity(128);
    EXPECT_EQ(container->getLabel()->getOpacity(), 128);
    EXPECT_EQ(container->getStroke()->getSprite()->getOpacity(), 128);
    // The value replaces what came from the parent and is not multiplied with it: the label ends
    // at 30, not at 30 x 128 / 255, about 15.
    container->setOpacity(30);
    EXPECT_EQ(container->getLabel()->getOpacity(), 30);
    EXPECT_EQ(container->getStroke()->getSprite()->getOpacity(), 30);
}

TEST_F(StrokeLabelTest, TheCountRebuildsTheOutlineEveryFrameThenPulsesIt) {
    StrokeLabel* container = build("0", scene());
    container->getLabel()->useParticleFx(TallyCompleteParticleFXNone);
    container->tallyLabel(90, 0.3f);
    EXPECT_TRUE(container->getIsTallying());
    engine::RenderTexture* before = container->getStroke();
    stepFrames(1, 0.1f);
    EXPECT_NE(container->getStroke(), before);
    ASSERT_NE(container->getStroke(), nullptr);
    // A rebuilt outline is added after the label, so list order would put it on top. Being one z
    // order lower is what keeps it under the text.
    EXPECT_EQ(container->getStroke()->getLocalZOrder(),
              container->getLabel()->getLocalZOrder() - 1);
    EXPECT_NE(container->getLabel()->getString(), "0");
    // With the first step this makes 0.4 s for a count of 0.3 s. The spare step makes sure the end
    // is reached whatever the rounding of the added times.
    stepFrames(3, 0.1f);
    EXPECT_EQ(container->getLabel()->getString(), "90");
    EXPECT_FALSE(container->getIsTallying());
    engine::RenderTexture* last = container->getStroke();
    EXPECT_EQ(last->getNumberOfRunningActions(), 1u) << "the outline pulses";
    stepFrames(2, 0.1f);
    // Once the count has ended the outline has to stay the same object, because a rebuild would
    // throw away the pulse running on it.
    EXPECT_EQ(container->getStroke(), last) << "no more rebuilding";
    // Each frame of the count makes a new outline, so if the old ones were not removed they would
    // pile up as children and show here.
    std::size_t outlines = 0;
    for (engine::Node* child : container->getChildren()) {
        outlines += dynamic_cast<engine::RenderTexture*>(child) != nullptr;
    }
    EXPECT_EQ(outlines, 1u) << "old outlines are removed";
}

TEST_F(StrokeLabelTest, FlyFadeAndDeleteEndsRemoved) {
    StrokeLabel* container = build("7", scene());
    // The container removes itself from the scene at the end of the flight, which could drop the
    // last reference. Holding one here keeps it valid for the checks that follow.
    container->retain();
    container->flyFadeAndDelete(Point(100.f, 100.f), 0.5f);
    // At 1/60 s a frame this is about 0.33 s into a flight of 0.5 s, so the fade has begun.
    // Another 20 frames reach 0.67 s, past the end.
    stepFrames(20);
    EXPECT_LT(container->getLabel()->getOpacity(), 255);
    EXPECT_LT(container->getStroke()->getSprite()->getOpacity(), 255);
    stepFrames(20);
    EXPECT_EQ(container->getParent(), nullptr);
    EXPECT_EQ(container->getPosition(), Point(100.f, 100.f));
    container->release();
}

// The outline is rebuilt every frame of a count; each new one must go on fading with the text
// rather than stay at the opacity the first rebuilt one happened to have.
TEST_F(StrokeLabelTest, AnOutlineRebuiltDuringTheFlightFadesWithTheText) {
    StrokeLabel* container = build("0", scene());
    container->getLabel()->useParticleFx(TallyCompleteParticleFXNone);
    container->retain();
    // The count lasts 2 s and the flight 1 s, so at the 0.8 s examined below both still run and
    // the outline is being replaced while the text fades.
    container->tallyLabel(500, 2.f);
    container->flyFadeAndDelete(Point(100.f, 100.f), 1.f);
    stepFrames(48);  // 0.8 s: the text is well into its fade, the count still runs
    ASSERT_TRUE(container->getIsTallying());
    ASSERT_NE(container->getStroke(), nullptr);
    const int text = container->getLabel()->getOpacity();
    EXPECT_LT(text, 200);
    // Text and outline are compared with each other and not with a fixed number, because the rule
    // is that they match at every moment of the fade.
    EXPECT_EQ(container->getStroke()->getSprite()->getOpacity(), text);

    // Set outright (as a cascading parent does), the next outline keeps the opacity too.
    container->setOpacity(40);
    // A fade still running on the label could overwrite the 40 during the next step, so its
    // actions are stopped first.
    container->getLabel()->stopAllActions();
    stepFrames(1);
    EXPECT_EQ(container->getStroke()->getSprite()->getOpacity(), 40);
    container->release();
}

// The container is removed only when it is itself the sender. Another node or null leaves it in
// place, and the other node is not removed either.
TEST_F(StrokeLabelTest, RemoveScoreLabelIgnoresOtherSenders) {
    StrokeLabel* container = build("7", scene());
    engine::Node* other = engine::Node::create();
    scene()->addChild(other);
    container->removeScoreLabel(other);
    EXPECT_EQ(other->getParent(), scene());
    EXPECT_EQ(container->getParent(), scene());
    container->removeScoreLabel(nullptr);
    EXPECT_EQ(container->getParent(), scene());
}

TEST_F(StrokeLabelTest, NothingToOutlineGivesNoOutline) {
    engine::Label* label = engine::Label::createWithSystemFont("9", kFont, 30.f);
    EXPECT_EQ(uibuilder::createStroke(static_cast<engine::Label*>(nullptr), 3.f,
                                      engine::Color3B::BLACK, 100),
              nullptr);
    // This is the label made above with its text cleared, so the missing text alone is the reason
    // for the null result. Callers must expect null and add no outline then.
    label->setString("");
    EXPECT_EQ(uibuilder::createStroke(label, 3.f, engine::Color3B::BLACK, 100), nullptr);
}

}  // namespace

namespace {

// The toolkit together on the game's art: an outlined label, a label counting, a pulsing
// button and a burst. Set ZELLIVAN_UI_SHOWCASE to a file path to keep the picture.
TEST_F(StrokeLabelTest, AShowcaseSceneDrawsEveryPiece) {
    // The art is asserted before anything is built, since a picture drawn without it would say
    // nothing about the toolkit.
    ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
        "game_art-0001-default.plist"));
    uibuilder::_ImageConfig backdrop;
    backdrop.useSpriteFrame = 0.f;
    backdrop.useSquareScale = false;
    uibuilder::addImage("background1.png", Point(0.5f, 0.5f), scene(), backdrop);

    uibuilder::_LabelConfig title;
    title.fontColor = engine::Color3B(255, 255, 255);
    uibuilder::_StrokeLabelConfig outline;
    outline.strokeColor = engine::Color3B(200, 0, 0);
    outline.strokeSize = 4;
    outline.strokeOpacity = 255;
    uibuilder::addStrokeLabel("Zellivan", Point(0.5f, 0.82f), 90.f, kFont, scene(), title, outline);

    uibuilder::_LabelConfig counting;
    counting.fontColor = engine::Color3B(255, 230, 0);
    counting.strokeSize = 3.f;
    TallyingLabel* tally =
        uibuilder::addTallyingLabel("0", Point(0.5f, 0.62f), 80.f, kFont, scene(), counting);
    // The count runs for 2 s and the picture is taken after 30 frames, or 0.5 s. The text is then
    // somewhere between the two ends, which the checks on the string rely on.
    tally->tallyLabel(1200000, 2.f, true, TallySFXVersionA);

    engine::MenuItemSprite* button = uibuilder::addButton(
        "button_01.png", "Play Again", 35.f, kFont, engine::Color3B::BLACK, Point(0.5f, 0.4f),
        scene(), scene(), nullptr, true, true, 2, Point(0.5f, 0.5f), engine::Color3B::BLACK,
        uibuilder::FontStrokeSize3, uibuilder::FontStrokeOpacity100);
    NodeAnimations::beginPulsing(button, button->getScale(), 1.1f, true, true, 0.5f);

    ParticleFX::fireExplosion(Point(540.f, 420.f), engine::Color3B(255, 120, 0), scene(), 200, 4);
    // The steps are split so that the two bursts differ in age when the picture is taken: the
    // explosion has run for 30 frames and the second burst for 10.
    stepFrames(20);
    ParticleFX::fingerCaught(Point(540.f, 250.f), scene(), 4, true);  // a short burst
    stepFrames(10);
    const std::string shown = tally->getString();
    EXPECT_NE(shown, "0");
    EXPECT_NE(shown, "1200000") << "captured mid-count";
    const char* keep = std::getenv("ZELLIVAN_UI_SHOWCASE");
    // An unset variable gives a null pointer, and the default name is used in its place.
    uitest::Capture image = capture(keep ? keep : "showcase.png");
    ASSERT_TRUE(image.valid());
    EXPECT_EQ(image.width(), 1080);
    EXPECT_EQ(image.height(), 1920);
}

}  // namespace
