// uibuilder: placement with and without a scaled parent, the squeeze step, images, labels, the
// three button forms and the older argument-list builders.
#include "UIBuilder.h"

#include <gtest/gtest.h>

#include <functional>

#include "ScaleManager.h"
#include "engine/director/Director.h"
#include "engine/sprites/SpriteFrame.h"
#include "support/UIToolkitFixture.h"

namespace {

using engine::Point;
using engine::Size;
using uibuilder::_ImageConfig;
using uibuilder::_LabelConfig;

constexpr const char* kFont = "EditUndoBRK.ttf";

// Stands in for the owner of a button. It counts calls and keeps the sender, so a test can check
// both that a press arrived once and which node it came from.
class PressTarget : public engine::Node {
  public:
    void pressed(engine::Node* sender) {
        ++presses;
        lastSender = sender;
    }
    int presses = 0;
    engine::Node* lastSender = nullptr;
};

// Reads the image name through describe, which works on a plain Node, so the normal and selected
// images of a menu item can be checked without casting them to sprites.
std::string imageOf(const engine::Node* node) {
    engine::NodeDescription description;
    node->describe(description);
    return description.image;
}

// Only the width is returned. The label test compares this one number with both axes, which holds
// as long as the square scale is uniform.
float squareScale() {
    return ScaleManager::getInstance()->getSquareScale().width;
}

class UIBuilderTest : public uitest::UIToolkitFixture {
  protected:
    // A container scaled by 2, as popups scale their boxes.
    engine::Node* scaledParent() {
        // A scale of 2 gives exact halves in the expected positions, and a builder that forgets to
        // divide by the parent's scale misses by a factor of two.
        engine::Node* parent = engine::Node::create();
        parent->setScale(2.f);
        scene()->addChild(parent);
        return parent;
    }
    PressTarget* target() {
        // The target is put in the scene so that it stays in the tree for as long as a button may
        // call back into it.
        auto* t = engine::createAndInit<PressTarget>();
        scene()->addChild(t);
        return t;
    }
};

// --- Placement and squeezing -----------------------------------------------------------------

TEST_F(UIBuilderTest, PlacementDividesByTheParentsScaleOnlyWhenThereIsAParent) {
    engine::Node* parent = scaledParent();
    // The fraction is taken of the area first and then divided by the parent's scale: 1080 * 0.5 /
    // 2 = 270 and 1920 * 0.5 / 2 = 480. Scaled up again by the parent, the child stands at the
    // middle of the window.
    EXPECT_EQ(uibuilder::placeInArea(Point(0.5f, 0.5f), screen_, parent), Point(270.f, 480.f));
    EXPECT_EQ(uibuilder::placeInArea(Point(0.5f, 0.5f), screen_, nullptr), Point(540.f, 960.f));
    parent->setScale(0.f);  // a collapsed parent divides nothing rather than giving infinity
    EXPECT_EQ(uibuilder::placeInArea(Point(0.5f, 0.5f), screen_, parent), Point(540.f, 960.f));
}

TEST_F(UIBuilderTest, TheSqueezedSizeIsTheLargestThatFits) {
    engine::Label* measuring =
        engine::Label::createWithSystemFont("A rather long caption", kFont, 60.f);
    const float wide = measuring->measureText().width;
    // The text must be wider than 200 at size 60, or the squeeze to 200 below would have nothing
    // to do and its checks would prove nothing.
    ASSERT_GT(wide, 200.f);

    // A box width of 0 yields 0, not the label's size. addLabel without a box still ends with the
    // size it was given, as the 40 in the first label test shows, so this 0 must not be used as a
    // font size.
    EXPECT_EQ(uibuilder::getSqueezedFontSize("A rather long caption", measuring, 0.f), 0.f);
    // The measuring label's own size is the upper limit: room to spare does not make the text
    // grow.
    EXPECT_EQ(uibuilder::getSqueezedFontSize("A rather long caption", measuring, wide + 1.f), 60.f)
        << "text that fits keeps its size";
    const float squeezed =
        uibuilder::getSqueezedFontSize("A rather long caption", measuring, 200.f);
    EXPECT_GT(squeezed, 10.f);
    EXPECT_LT(squeezed, 60.f);
    // The result is pinned from both sides: the text fits at the size returned but no longer at
    // half a point more. A smaller size that merely fits would fail the second check.
    EXPECT_LE(measuring->measureText(squeezed).width, 200.f);
    EXPECT_GT(measuring->measureText(squeezed + 0.5f).width, 200.f) << "not the largest size";
}

// --- Images and labels -----------------------------------------------------------------------

TEST_F(UIBuilderTest, AddLabelInAScaledParentLandsAtTheFractionOfTheWindow) {
    engine::Node* parent = scaledParent();
    engine::Label* label =
        uibuilder::addLabel("Score", Point(0.5f, 0.5f), 40.f, kFont, parent, _LabelConfig());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getPosition(), Point(270.f, 480.f));
    EXPECT_EQ(label->getParent(), parent);
    // The label's own scale is set from the screen alone; the parent's scale of 2 goes into the
    // position but not into this value.
    EXPECT_FLOAT_EQ(label->getScaleX(), squareScale());
    EXPECT_FLOAT_EQ(label->getScaleY(), squareScale());
    EXPECT_EQ(label->getSystemFontSize(), 40.f) << "no box: the squeeze keeps the size";
    // LEFT and BOTTOM come from an untouched record. The older builders tested further down start
    // from CENTER and TOP instead, so moving a call from one family to the other can shift its
    // text.
    EXPECT_EQ(label->getHorizontalAlignment(), engine::TextHAlignment::LEFT);
    EXPECT_EQ(label->getVerticalAlignment(), engine::TextVAlignment::BOTTOM);
}

TEST_F(UIBuilderTest, AddLabelWithoutAParentIsPlacedButAddedNowhere) {
    _LabelConfig config;
    config.fontColor = engine::Color3B(10, 20, 30);
    config.anchorPoint = Point(0.f, 1.f);
    // Switching the scale off should leave the label at exactly 1, which the last check compares
    // without tolerance.
    config.applyScale = false;
    engine::Label* label =
        uibuilder::addLabel("Alone", Point(0.25f, 0.75f), 30.f, kFont, nullptr, config);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getParent(), nullptr);
    // With no parent nothing is divided: 1080 * 0.25 = 270 and 1920 * 0.75 = 1440. The corner
    // anchor changes which point of the label lies there, not the position stored.
    EXPECT_EQ(label->getPosition(), Point(270.f, 1440.f));
    EXPECT_EQ(label->getAnchorPoint(), Point(0.f, 1.f));
    EXPECT_EQ(label->getColor(), engine::Color3B(10, 20, 30));
    EXPECT_EQ(label->getScale(), 1.f);
}

TEST_F(UIBuilderTest, AddLabelSqueezesLongTextIntoItsBox) {
    _LabelConfig config;
    config.dimensions = Size(150.f, 80.f);
    // addLabel passes this z-order on to the parent, unlike addTallyingLabel, which leaves the
    // record's value unused.
    config.zOrder = 4;
    engine::Label* label = uibuilder::addLabel("Far too long for the box", Point(0.5f, 0.5f), 60.f,
                                               kFont, scene(), config);
    ASSERT_NE(label, nullptr);
    EXPECT_LT(label->getSystemFontSize(), 60.f);
    // The text is measured in the label's own units, before the screen scale that this record
    // still applies, so the box width can be compared directly.
    EXPECT_LE(label->measureText().width, 150.f);
    // The content size is that of the box, not of the text inside it, so code that lays things out
    // around the label sees 150 x 80 whatever the wording.
    EXPECT_EQ(label->getContentSize(), Size(150.f, 80.f));
    EXPECT_EQ(label->getLocalZOrder(), 4);

    // The same record is used again with one flag changed, so any difference in font size comes
    // from the squeeze. Without it the text keeps 60 even though it is too wide for the box.
    config.squeezeToFit = false;
    engine::Label* unsqueezed = uibuilder::addLabel("Far too long for the box", Point(0.5f, 0.5f),
                                                    60.f, kFont, scene(), config);
    EXPECT_EQ(unsqueezed->getSystemFontSize(), 60.f);
}

TEST_F(UIBuilderTest, AStrokeSizeAboveZeroSwitchesTheEngineStrokeOn) {
    _LabelConfig config;
    // The default stroke size is 0, which leaves the stroke off; the size is the switch, and the
    // record needs no separate flag.
    engine::Label* plain =
        uibuilder::addLabel("A", Point(0.5f, 0.5f), 30.f, kFont, scene(), config);
    EXPECT_FALSE(plain->isStrokeEnabled());

    config.strokeSize = 2.5f;
    config.strokeColor = engine::Color3B(0, 0, 255);
    engine::Label* stroked =
        uibuilder::addLabel("A", Point(0.5f, 0.5f), 30.f, kFont, scene(), config);
    EXPECT_TRUE(stroked->isStrokeEnabled());
    EXPECT_EQ(stroked->getStrokeWidth(), 2.5f);
    EXPECT_EQ(stroked->getStrokeColor(), engine::Color3B(0, 0, 255));
}

TEST_F(UIBuilderTest, AddImageTakesAFrameOrAFileAndIsDividedByTheParentsScale) {
    engine::Node* parent = scaledParent();
    _ImageConfig config;
    config.zOrder = 3;
    config.anchorPoint = Point(0.f, 0.f);
    // By default the name is looked up as a sprite frame, so the sprite must carry a frame of that
    // name.
    engine::Sprite* frame =
        uibuilder::addImage("starburst.png", Point(0.5f, 0.25f), parent, config);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->getSpriteFrame(), nullptr);
    EXPECT_EQ(frame->getSpriteFrame()->getName(), "starburst.png");
    // The two axes use different fractions, so swapped axes would show: 1080 * 0.5 / 2 = 270 and
    // 1920 * 0.25 / 2 = 240.
    EXPECT_EQ(frame->getPosition(), Point(270.f, 240.f));
    EXPECT_EQ(frame->getAnchorPoint(), Point(0.f, 0.f));
    EXPECT_EQ(frame->getLocalZOrder(), 3);
    EXPECT_FLOAT_EQ(frame->getScaleX(), squareScale());

    // This option is a float used as a switch: 1 looks for a sprite frame and 0 loads the name as
    // a file.
    config.useSpriteFrame = 0.f;
    config.useSquareScale = false;
    engine::Sprite* file =
        uibuilder::addImage("plainButton_01.png", Point(0.f, 0.f), parent, config);
    EXPECT_EQ(imageOf(file), "plainButton_01.png");
    EXPECT_EQ(file->getContentSize(), Size(100.f, 40.f));
    // The fullscreen scale has a factor for each axis, so width and height are checked apart,
    // where the square scale needs a single number.
    EXPECT_FLOAT_EQ(file->getScaleX(), ScaleManager::getInstance()->getFullscreenScale().width);
    EXPECT_FLOAT_EQ(file->getScaleY(), ScaleManager::getInstance()->getFullscreenScale().height);
}

// --- Buttons ---------------------------------------------------------------------------------

TEST_F(UIBuilderTest, TheImageOnlyButtonIgnoresTheParentsScale) {
    engine::Node* parent = scaledParent();
    PressTarget* t = target();
    engine::MenuItemSprite* button =
        uibuilder::addButton("plainButton_01.png", Point(0.5f, 0.5f), parent, t,
                             &PressTarget::pressed, true, true, 6, Point(0.5f, 0.f));
    ASSERT_NE(button, nullptr);
    // This form takes the fraction of the window and does not divide it: 540 x 960, where
    // placeInArea with the same parent gives 270 x 480.
    EXPECT_EQ(button->getPosition(), Point(540.f, 960.f));
    EXPECT_EQ(button->getAnchorPoint(), Point(0.5f, 0.f));
    EXPECT_FLOAT_EQ(button->getScaleX(), squareScale());
    EXPECT_EQ(imageOf(button->getNormalImage()), "plainButton_01.png");
    // The caller names one image and the pressed one is derived from it by putting OFF before the
    // number: plainButton_01.png becomes plainButton_OFF_01.png. Both must exist under that naming
    // pattern.
    EXPECT_EQ(imageOf(button->getSelectedImage()), "plainButton_OFF_01.png");

    // The button is not a direct child of the parent but sits in a menu of its own. The z-order
    // therefore belongs to the menu, and code that wants to restack or remove the whole button has
    // to go one level up.
    auto* menu = dynamic_cast<engine::Menu*>(button->getParent());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getParent(), parent);
    EXPECT_EQ(menu->getLocalZOrder(), 6);
    // The menu must lie on the parent's origin, since the button's position is counted from the
    // menu; any offset here would shift the button by the same amount.
    EXPECT_EQ(menu->getPosition(), Point::ZERO);

    // Activating the item directly runs the callback without simulating a touch. The sender has to
    // be the button returned, because handlers may use it to tell their buttons apart.
    button->activate();
    EXPECT_EQ(t->presses, 1);
    EXPECT_EQ(t->lastSender, button);
}

TEST_F(UIBuilderTest, TheFullButtonHasACentredCaptionInItsOwnMenu) {
    engine::Node* parent = scaledParent();
    PressTarget* t = target();
    // The long form takes an area of its own and does divide by the parent's scale: 400 * 0.5 / 2
    // = 100 and 200 * 0.5 / 2 = 50. The last argument asks for the menu.
    engine::MenuItemSprite* button = uibuilder::addButton(
        "button_01.png", "Play Again", 35.f, kFont, engine::Color3B::BLACK, Point(0.5f, 0.5f),
        Size(400.f, 200.f), parent, t, &PressTarget::pressed, false, true, 5, Point(0.5f, 0.5f),
        engine::Color3B::BLACK, uibuilder::FontStrokeSize3, uibuilder::FontStrokeOpacity100, false,
        true);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getPosition(), Point(100.f, 50.f)) << "the area's middle, over scale 2";
    EXPECT_EQ(button->getScale(), 1.f);
    EXPECT_EQ(imageOf(button->getNormalImage()), "button_01.png");
    EXPECT_EQ(imageOf(button->getSelectedImage()), "button_OFF_01.png");
    ASSERT_NE(button->getParent(), nullptr);
    EXPECT_EQ(button->getParent()->getParent(), parent);
    EXPECT_EQ(button->getParent()->getLocalZOrder(), 5);

    engine::Label* caption = nullptr;
    // The caption is searched for by type because a button may have children that are not labels.
    // If there were several labels, the last one would be kept.
    for (engine::Node* child : button->getChildren()) {
        if (auto* label = dynamic_cast<engine::Label*>(child)) {
            caption = label;
        }
    }
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->getString(), "Play Again");
    // The caption's box covers the whole button, 120 x 64, and its middle lies at half of that, 60
    // x 32. With both alignments centred, the text stays in the middle whatever its length.
    EXPECT_EQ(caption->getDimensions(), Size(120.f, 64.f)) << "the button's size";
    EXPECT_EQ(caption->getPosition(), Point(60.f, 32.f));
    EXPECT_EQ(caption->getHorizontalAlignment(), engine::TextHAlignment::CENTER);
    EXPECT_EQ(caption->getVerticalAlignment(), engine::TextVAlignment::CENTER);
    EXPECT_EQ(caption->getSystemFontSize(), 35.f) << "captions are not squeezed";
    EXPECT_EQ(caption->getScale(), 1.f);
    // The stroke size and opacity passed above leave the caption's stroke off, in contrast to
    // addLabel, where a size above 0 turns it on.
    EXPECT_FALSE(caption->isStrokeEnabled());
}

TEST_F(UIBuilderTest, TheFullButtonWithoutCaptionOrMenu) {
    engine::Node* parent = scaledParent();
    PressTarget* t = target();
    engine::MenuItemSprite* button = uibuilder::addButton(
        "plainButton_01.png", "", 35.f, kFont, engine::Color3B::BLACK, Point(0.5f, 0.5f),
        Size(400.f, 200.f), parent, t, &PressTarget::pressed, true, false, 5, Point(0.5f, 0.5f),
        engine::Color3B::BLACK, uibuilder::FontStrokeSize7, uibuilder::FontStrokeOpacity100, true,
        false);
    ASSERT_NE(button, nullptr);
    // With the last argument false neither a menu nor the button is added to the parent. The
    // button comes back without a parent, so the caller has to add it to a menu for it to appear.
    EXPECT_EQ(parent->getChildrenCount(), 0u) << "no menu: the caller places the button";
    EXPECT_EQ(button->getParent(), nullptr);
    EXPECT_EQ(imageOf(button->getNormalImage()), "plainButton_01.png");
    EXPECT_EQ(imageOf(button->getSelectedImage()), "plainButton_OFF_01.png");
    // The loop passes for a button without children as well as for one whose children are all
    // images; what it rules out is a label made from the empty string.
    for (engine::Node* child : button->getChildren()) {
        EXPECT_EQ(dynamic_cast<engine::Label*>(child), nullptr) << "an empty caption adds no label";
    }
    // Scaling is on but the square scale is off, so the height follows the fullscreen factor.
    EXPECT_FLOAT_EQ(button->getScaleY(), ScaleManager::getInstance()->getFullscreenScale().height);
}

TEST_F(UIBuilderTest, TheShortFullButtonUsesTheWindowAMenuAndSheetFrames) {
    PressTarget* t = target();
    // No area and no trailing flags are passed. The place is taken from the window, 1080 * 0.25 =
    // 270 and 1920 * 0.5 = 960, and the scene's scale leaves it undivided.
    engine::MenuItemSprite* button = uibuilder::addButton(
        "button_01.png", "Ok", 50.f, kFont, engine::Color3B::BLACK, Point(0.25f, 0.5f), scene(), t,
        &PressTarget::pressed, false, true, 2, Point(0.5f, 0.5f), engine::Color3B::BLACK,
        uibuilder::FontStrokeSize3, uibuilder::FontStrokeOpacity255);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getPosition(), Point(270.f, 960.f));
    ASSERT_NE(button->getNormalImage(), nullptr);
    // The frame's name shows that this form takes its image from a sheet by default. The cast
    // relies on the normal image being a sprite.
    EXPECT_EQ(static_cast<engine::Sprite*>(button->getNormalImage())->getSpriteFrame()->getName(),
              "button_01.png");
    ASSERT_NE(dynamic_cast<engine::Menu*>(button->getParent()), nullptr);
    EXPECT_EQ(button->getParent()->getLocalZOrder(), 2);
}

// --- Older builders --------------------------------------------------------------------------

TEST_F(UIBuilderTest, OlderImageFormsFillInTheWindowAndTheMiddleAnchor) {
    engine::Node* parent = scaledParent();
    engine::Sprite* shortest = uibuilder::addImage_deprecated("starburst.png", Point(0.25f, 0.75f),
                                                              parent, false, true, 2, true);
    // The shortest form measures against the window: 1080 * 0.25 / 2 = 135 and 1920 * 0.75 / 2 =
    // 720.
    EXPECT_EQ(shortest->getPosition(), Point(135.f, 720.f));
    EXPECT_EQ(shortest->getAnchorPoint(), Point(0.5f, 0.5f));
    EXPECT_EQ(shortest->getLocalZOrder(), 2);
    EXPECT_EQ(shortest->getScale(), 1.f);

    engine::Sprite* withArea = uibuilder::addImage_deprecated(
        "plainButton_01.png", Point(0.5f, 0.5f), Size(100.f, 60.f), parent, true, true, 1, false);
    // The area given replaces the window: 100 * 0.5 / 2 = 25 and 60 * 0.5 / 2 = 15. The last
    // argument, false here, loads the name as a file.
    EXPECT_EQ(withArea->getPosition(), Point(25.f, 15.f));
    EXPECT_EQ(imageOf(withArea), "plainButton_01.png");
    EXPECT_FLOAT_EQ(withArea->getScaleX(), squareScale());

    engine::Sprite* full =
        uibuilder::addImage_deprecated("starburst.png", Point(1.f, 1.f), Size(100.f, 60.f),
                                       Point(1.f, 0.f), nullptr, false, false, 0, true);
    // A fraction of 1 gives the far corner of the area, and with no parent there is no division.
    // The anchor at the image's lower right leaves the position as it is.
    EXPECT_EQ(full->getPosition(), Point(100.f, 60.f));
    EXPECT_EQ(full->getAnchorPoint(), Point(1.f, 0.f));
    EXPECT_EQ(full->getParent(), nullptr);
}

// One row for each overload of addLabel_deprecated: how to call it and what the label must then
// look like. The parent is handed in by the loop, so that rows cannot see each other's labels.
struct OlderLabelCase {
    const char* name;
    std::function<engine::Label*(engine::Node* parent)> build;
    Point position;
    Point anchor;
    engine::TextHAlignment hAlignment;
    engine::TextVAlignment vAlignment;
    int zOrder;
};

TEST_F(UIBuilderTest, OlderLabelFormsReachTheFullFormWithTheirDefaults) {
    // The lambdas below hold these three values by reference, so they have to stay in this
    // function for as long as the rows are used.
    const engine::Color3B red(255, 0, 0);
    const Size box(300.f, 100.f);
    const Size area(200.f, 400.f);
    const OlderLabelCase cases[] = {
        {"colour form",
         [&](engine::Node* p) {
             // The trailing 9 does not become the z-order: this row expects 0, while the other
             // four expect the 7 they pass. Alignment is not an argument here either and falls to
             // CENTER and TOP.
             return uibuilder::addLabel_deprecated("Hi", Point(0.5f, 0.25f), 30.f, kFont, red, p,
                                                   false, true, 9);
         },
         Point(270.f, 240.f), Point(0.5f, 0.5f), engine::TextHAlignment::CENTER,
         engine::TextVAlignment::TOP, 0},
        {"box form",
         [&](engine::Node* p) {
             // This form still has no area, so the window applies: 1080 * 0.5 / 2 = 270 and 1920 *
             // 0.25 / 2 = 240.
             return uibuilder::addLabel_deprecated("Hi", Point(0.5f, 0.25f), 30.f, kFont, box,
                                                   engine::TextHAlignment::RIGHT, red, p, false,
                                                   true, true, 7);
         },
         Point(270.f, 240.f), Point(0.5f, 0.5f), engine::TextHAlignment::RIGHT,
         engine::TextVAlignment::TOP, 7},
        {"area form",
         [&](engine::Node* p) {
             // From here on an area is passed: 200 * 0.5 / 2 = 50 and 400 * 0.25 / 2 = 50. Equal
             // numbers on both axes come from the values chosen, not from a rule.
             return uibuilder::addLabel_deprecated("Hi", Point(0.5f, 0.25f), 30.f, kFont, box,
                                                   engine::TextHAlignment::RIGHT, red, area, p,
                                                   false, true, true, 7);
         },
         Point(50.f, 50.f), Point(0.5f, 0.5f), engine::TextHAlignment::RIGHT,
         engine::TextVAlignment::TOP, 7},
        {"anchor form",
         [&](engine::Node* p) {
             // The anchor is now an argument, and the expected position stays the same as in the
             // row before.
             return uibuilder::addLabel_deprecated("Hi", Point(0.5f, 0.25f), 30.f, kFont, box,
                                                   engine::TextHAlignment::RIGHT, red, area,
                                                   Point(0.f, 1.f), p, false, true, true, 7);
         },
         Point(50.f, 50.f), Point(0.f, 1.f), engine::TextHAlignment::RIGHT,
         engine::TextVAlignment::TOP, 7},
        {"full form",
         [&](engine::Node* p) {
             // BOTTOM is chosen because the shorter forms give TOP; a form that dropped this
             // argument would fail.
             return uibuilder::addLabel_deprecated("Hi", Point(0.5f, 0.25f), 30.f, kFont, box,
                                                   engine::TextHAlignment::RIGHT,
                                                   engine::TextVAlignment::BOTTOM, red, area,
                                                   Point(0.f, 1.f), p, false, true, true, 7);
         },
         Point(50.f, 50.f), Point(0.f, 1.f), engine::TextHAlignment::RIGHT,
         engine::TextVAlignment::BOTTOM, 7},
    };
    for (const OlderLabelCase& c : cases) {
        // Adds the form's name to a failure message; without it the shared checks would not tell
        // which row failed.
        SCOPED_TRACE(c.name);
        engine::Node* parent = scaledParent();
        engine::Label* label = c.build(parent);
        // A failed assertion leaves the whole test, so the rows after a null label are not run;
        // the expectations below let the loop carry on.
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getParent(), parent);
        EXPECT_EQ(label->getPosition(), c.position);
        EXPECT_EQ(label->getAnchorPoint(), c.anchor);
        EXPECT_EQ(label->getHorizontalAlignment(), c.hAlignment);
        EXPECT_EQ(label->getVerticalAlignment(), c.vAlignment);
        EXPECT_EQ(label->getLocalZOrder(), c.zOrder);
        EXPECT_EQ(label->getColor(), red);
        EXPECT_EQ(label->getSystemFontSize(), 30.f) << "short text fits its box";
        EXPECT_FALSE(label->isStrokeEnabled());
        EXPECT_EQ(label->getScale(), 1.f);
    }
}

TEST_F(UIBuilderTest, OlderLabelsSqueezeOnlyWhenAsked) {
    const std::string text = "Much too long to fit in the box";
    // The two calls in this test differ only in their third flag, the squeeze, so the font size is
    // the one thing that may change between them.
    engine::Label* squeezed = uibuilder::addLabel_deprecated(
        text, Point(0.5f, 0.5f), 60.f, kFont, Size(120.f, 50.f), engine::TextHAlignment::CENTER,
        engine::Color3B::WHITE, scene(), true, true, true, 0);
    EXPECT_LT(squeezed->getSystemFontSize(), 60.f);
    EXPECT_LE(squeezed->measureText().width, 120.f);
    // The squeeze lowers the font size and the screen scale is set on top of it; the two work
    // independently.
    EXPECT_FLOAT_EQ(squeezed->getScaleX(), squareScale());

    engine::Label* kept = uibuilder::addLabel_deprecated(
        text, Point(0.5f, 0.5f), 60.f, kFont, Size(120.f, 50.f), engine::TextHAlignment::CENTER,
        engine::Color3B::WHITE, scene(), true, true, false, 0);
    EXPECT_EQ(kept->getSystemFontSize(), 60.f);
}

}  // namespace
