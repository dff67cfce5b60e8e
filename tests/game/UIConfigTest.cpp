// The uibuilder option records: defaults and reference areas read at construction.
#include "UIConfig.h"

#include <gtest/gtest.h>

#include "ScreenManager.h"
#include "UIBuilder.h"
#include "engine/director/Director.h"
#include "engine/sprites/Sprite.h"
#include "support/UIToolkitFixture.h"

namespace {

// Built on the plain test class and not on the toolkit fixture, so no screen size is set
// beforehand. Destroying both singletons after each test keeps a size set in one from reaching the
// next, which the 0 x 0 check further down depends on.
class UIConfigTest : public ::testing::Test {
  protected:
    void TearDown() override {
        ScreenManager::destroyInstance();
        engine::Director::destroyInstance();
    }
};

TEST_F(UIConfigTest, ALabelConfigStartsWithTheDefaults) {
    // The size has to be set before the record is made, because the record reads its area while it
    // is constructed.
    engine::Director::getInstance()->setWinSize(engine::Size(640.f, 960.f));
    const uibuilder::_LabelConfig config;
    // The numbers are pinned along with the names, so reordering the alignment enums would show up
    // here.
    EXPECT_EQ(static_cast<int>(config.hAlignment), 0);
    EXPECT_EQ(config.hAlignment, engine::TextHAlignment::LEFT);
    EXPECT_EQ(static_cast<int>(config.vAlignment), 2);
    EXPECT_EQ(config.vAlignment, engine::TextVAlignment::BOTTOM);
    EXPECT_EQ(config.fontColor, engine::Color3B(255, 255, 255));
    EXPECT_EQ(config.strokeSize, 0.f);
    EXPECT_EQ(config.strokeColor, engine::Color3B(0, 0, 0));
    EXPECT_EQ(config.dimensions, engine::Size(0.f, 0.f));
    EXPECT_EQ(config.relativeArea, engine::Size(640.f, 960.f));
    EXPECT_EQ(config.anchorPoint, engine::Point(0.5f, 0.5f));
    EXPECT_TRUE(config.applyScale);
    EXPECT_TRUE(config.useSquareScale);
    EXPECT_TRUE(config.squeezeToFit);
    EXPECT_EQ(config.zOrder, 0);
}

TEST_F(UIConfigTest, AnImageConfigStartsWithTheDefaults) {
    ScreenManager::getInstance()->setScreenSize(engine::Size(720.f, 1280.f));
    const uibuilder::_ImageConfig config;
    // Image records take their area from ScreenManager, label records from the Director's window.
    // Where the two sizes differ, the same fraction lands in different places.
    EXPECT_EQ(config.relativeArea, engine::Size(720.f, 1280.f));
    EXPECT_EQ(config.anchorPoint, engine::Point(0.5f, 0.5f));
    EXPECT_TRUE(config.applyScale);
    EXPECT_TRUE(config.useSquareScale);
    EXPECT_EQ(config.zOrder, 0);
    EXPECT_EQ(config.useSpriteFrame, 1.f);
}

TEST_F(UIConfigTest, AStrokeLabelConfigStartsWithTheDefaults) {
    // No size is set first, since none of the fields checked here depends on the screen.
    const uibuilder::_StrokeLabelConfig config;
    EXPECT_EQ(config.strokeColor, engine::Color3B(0, 0, 0));
    EXPECT_TRUE(config.strokeEnabled);
    EXPECT_EQ(config.strokeSize, 3);
    EXPECT_EQ(config.strokeOpacity, 100);
}

TEST_F(UIConfigTest, ReferenceAreasAreTakenAtConstruction) {
    const uibuilder::_ImageConfig early;  // Before the screen size is known.
    EXPECT_EQ(early.relativeArea, engine::Size(0.f, 0.f));

    // The two sources get different sizes so that each record shows which one it read. Shrinking
    // both to 1 x 1 afterwards proves that the records kept their values and do not look them up
    // later.
    engine::Director::getInstance()->setWinSize(engine::Size(100.f, 200.f));
    ScreenManager::getInstance()->setScreenSize(engine::Size(300.f, 400.f));
    uibuilder::_LabelConfig label;
    const uibuilder::_ImageConfig image;
    engine::Director::getInstance()->setWinSize(engine::Size(1.f, 1.f));
    ScreenManager::getInstance()->setScreenSize(engine::Size(1.f, 1.f));
    EXPECT_EQ(label.relativeArea, engine::Size(100.f, 200.f));
    EXPECT_EQ(image.relativeArea, engine::Size(300.f, 400.f));

    // Copies are independent values.
    uibuilder::_LabelConfig copy = label;
    copy.zOrder = 5;
    EXPECT_EQ(label.zOrder, 0);
    EXPECT_EQ(copy.relativeArea, label.relativeArea);
}

// An image record made before the screen size is known keeps its 0 x 0 area, so whatever is
// placed with it lands on its parent's origin, even once the size is known.
using UIConfigPlacementTest = uitest::UIToolkitFixture;

TEST_F(UIConfigPlacementTest, AnEarlyImageConfigPlacesAtTheParentsOrigin) {
    // The fixture has already set a real size. It is saved, replaced by 0 x 0 just while the early
    // record is made, and put back before anything is placed.
    const engine::Size screen = ScreenManager::getInstance()->getScreenSize();
    ScreenManager::getInstance()->setScreenSize(engine::Size(0.f, 0.f));
    const uibuilder::_ImageConfig early;
    ScreenManager::getInstance()->setScreenSize(screen);

    engine::Node* parent = engine::Node::create();
    parent->setPosition(engine::Point(200.f, 300.f));
    scene()->addChild(parent);
    // Two different fractions are tried because a fraction of a 0 x 0 area is 0 either way; the
    // sprite then lies where its parent does, at 200 x 300.
    for (const engine::Point at : {engine::Point(0.5f, 0.5f), engine::Point(1.f, 0.25f)}) {
        engine::Sprite* sprite = uibuilder::addImage("starburst.png", at, parent, early);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getPosition(), engine::Point::ZERO);
    }
    // The same call with a record made now lands at the fraction of the screen.
    const uibuilder::_ImageConfig later;
    engine::Sprite* placed =
        uibuilder::addImage("starburst.png", engine::Point(0.5f, 0.5f), parent, later);
    ASSERT_NE(placed, nullptr);
    // The parent has no scale to divide by, and its own position is not subtracted: the sprite
    // gets half of the screen size as its position inside the parent.
    EXPECT_EQ(placed->getPosition(), engine::Point(screen.width / 2.f, screen.height / 2.f));
}

}  // namespace
