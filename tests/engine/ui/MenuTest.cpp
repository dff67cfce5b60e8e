// Menus: pressing, releasing, cancelling and swallowing touches; item geometry and cascading.
#include <gtest/gtest.h>

#include <functional>

#include "engine/director/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Touch.h"
#include "engine/ui/Menu.h"

using namespace engine;

namespace {

constexpr float kWinW = 750.f;
constexpr float kWinH = 1334.f;
// The item's centre, in scene space; the item is 200 x 100 around it.
constexpr Point kOnItem{375.f, 667.f};
constexpr Point kOffItem{375.f, 900.f};

// Lies under the menu as a witness: its counters tell whether a touch got past the buttons.
class RecordingLayer : public Layer {
  public:
    static RecordingLayer* create() {
        auto* layer = new RecordingLayer();
        layer->init();
        layer->autorelease();
        return layer;
    }
    bool onTouchBegan(Touch*, Event*) override {
        ++began;
        // Claims the touch, so that the matching end is delivered here as well.
        return true;
    }
    void onTouchEnded(Touch*, Event*) override { ++ended; }
    int began = 0;
    int ended = 0;
};

// Owns a menu and handles its button the way game classes do: with a member function.
class MenuOwner : public Node {
  public:
    static MenuOwner* create() {
        auto* owner = new MenuOwner();
        owner->init();
        owner->autorelease();
        return owner;
    }
    void buttonPressed(Node* sender) {
        // Kept before the menu goes. The button may be destroyed with it, so the test only
        // compares this pointer with null.
        sender_ = sender;
        if (menu_)
            menu_->removeFromParent();  // the button's own menu goes away
        menu_ = nullptr;
    }
    Menu* menu_ = nullptr;
    Node* sender_ = nullptr;
};

// A bare node with a size serves as an image, so no file has to be loaded.
Node* picture(float width, float height) {
    Node* node = Node::create();
    node->setContentSize(Size(width, height));
    return node;
}

// Members are public so the table cases below can reach them.
class MenuTest : public ::testing::Test {
  public:
    void SetUp() override {
        Director* director = Director::getInstance();
        // Set before the menu is made, because the menu is expected to take its size from the
        // window.
        director->setWinSize(Size(kWinW, kWinH));
        scene_ = Scene::create();
        director->runWithScene(scene_);
        director->mainLoop(0.f);

        // Added before the menu, so that the menu lies above it and is offered touches first.
        beneath_ = RecordingLayer::create();
        scene_->addChild(beneath_);
        beneath_->enableTouchHandlers();

        normal_ = picture(200.f, 100.f);
        pressed_ = picture(200.f, 100.f);
        item_ = MenuItemSprite::create(normal_, pressed_, [this](Node* sender) {
            ++activations_;
            sender_ = sender;
        });
        item_->setPosition(kOnItem);
        menu_ = Menu::createWithItem(item_);
        scene_->addChild(menu_);
    }
    void TearDown() override { Director::destroyInstance(); }

    static EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }
    // Scene y grows upwards and view y downwards, so y is mirrored in the window height:
    // kOffItem's 900 becomes 1334 - 900 = 434.
    static Point toView(const Point& p) { return Point(p.x, kWinH - p.y); }
    // These helpers all use touch id 0, so they speak of the same finger and a test has one touch
    // at a time.
    static void down(const Point& p) { dispatcher()->dispatchTouchBegan(0, toView(p)); }
    static void move(const Point& p) { dispatcher()->dispatchTouchMoved(0, toView(p)); }
    static void up(const Point& p) { dispatcher()->dispatchTouchEnded(0, toView(p)); }
    static void cancel() { dispatcher()->dispatchTouchCancelled(0); }
    static void frame() { Director::getInstance()->mainLoop(1.f / 60.f); }

    // Both flags are read, so showing both images, or neither, fails this check and the next.
    bool showsPressedImage() const { return pressed_->isVisible() && !normal_->isVisible(); }
    bool showsNormalImage() const { return normal_->isVisible() && !pressed_->isVisible(); }

    // Plain pointers: the scene tree keeps the nodes alive, and a test that takes a node out must
    // retain it to go on using it.
    Scene* scene_ = nullptr;
    RecordingLayer* beneath_ = nullptr;
    Node* normal_ = nullptr;
    Node* pressed_ = nullptr;
    MenuItemSprite* item_ = nullptr;
    Menu* menu_ = nullptr;
    int activations_ = 0;
    Node* sender_ = nullptr;
};

}  // namespace

// --- Pressing and releasing
// -----------------------------------------------------------------------

TEST_F(MenuTest, PressedImageShowsWhileTheFingerIsOnTheItem) {
    EXPECT_TRUE(showsNormalImage());
    down(kOnItem);
    EXPECT_TRUE(item_->isSelected());
    EXPECT_TRUE(showsPressedImage());
    move(kOffItem);
    EXPECT_FALSE(item_->isSelected());
    EXPECT_TRUE(showsNormalImage());
    move(kOnItem + Point(90.f, 40.f));  // back on, near a corner
    EXPECT_TRUE(showsPressedImage());
    EXPECT_EQ(activations_, 0);
    up(kOnItem + Point(90.f, 40.f));
    EXPECT_EQ(activations_, 1);
    EXPECT_EQ(sender_, item_);
    EXPECT_TRUE(showsNormalImage());
}

// Three ways to end a press without activation: a release after moving off, a release off the item
// with no move before it, and a cancel. The second shows that the release point itself is tested:
// the half width is 100 and the offset 101.
TEST_F(MenuTest, ReleaseOutsideOrCancelActivatesNothing) {
    down(kOnItem);
    move(kOffItem);
    up(kOffItem);
    down(kOnItem);
    up(kOnItem + Point(101.f, 0.f));  // released just past the right edge, without a move
    down(kOnItem);
    cancel();
    EXPECT_EQ(activations_, 0);
    EXPECT_FALSE(item_->isSelected());
    EXPECT_TRUE(showsNormalImage());
    down(kOnItem);  // and the menu is ready for the next press
    up(kOnItem);
    EXPECT_EQ(activations_, 1);
}

TEST_F(MenuTest, TouchOffEveryItemIsLeftToWhatLiesBeneath) {
    down(kOffItem);
    up(kOffItem);
    EXPECT_EQ(beneath_->began, 1);
    EXPECT_EQ(beneath_->ended, 1);
    EXPECT_EQ(activations_, 0);
}

// The claim is made at the press and lasts to the release, wherever the finger goes, so the layer
// beneath hears of neither.
TEST_F(MenuTest, ClaimedTouchIsSwallowed) {
    down(kOnItem);
    move(kOffItem);
    up(kOffItem);
    EXPECT_EQ(beneath_->began, 0);
    EXPECT_EQ(beneath_->ended, 0);
}

TEST_F(MenuTest, DisabledHiddenOrOffStageButtonsClaimNothing) {
    // Each row breaks one condition and puts it back, so that a failure in the next row has its
    // own cause. The functions take the fixture as an argument, which lets the table capture
    // nothing.
    struct Case {
        const char* name;
        std::function<void(MenuTest&)> spoil;
        std::function<void(MenuTest&)> mend;
    };
    const Case cases[] = {
        {"disabled item", [](MenuTest& t) { t.item_->setEnabled(false); },
         [](MenuTest& t) { t.item_->setEnabled(true); }},
        {"disabled menu", [](MenuTest& t) { t.menu_->setEnabled(false); },
         [](MenuTest& t) { t.menu_->setEnabled(true); }},
        {"hidden item", [](MenuTest& t) { t.item_->setVisible(false); },
         [](MenuTest& t) { t.item_->setVisible(true); }},
        {"hidden menu", [](MenuTest& t) { t.menu_->setVisible(false); },
         [](MenuTest& t) { t.menu_->setVisible(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The layer's count grows by one per row, reaching 4 after the table, so each row compares
        // with its own starting value.
        const int began = beneath_->began;
        c.spoil(*this);
        down(kOnItem);
        up(kOnItem);
        EXPECT_EQ(beneath_->began, began + 1);
        EXPECT_EQ(activations_, 0);
        c.mend(*this);
    }
    down(kOnItem);
    up(kOnItem);
    EXPECT_EQ(activations_, 1);
}

TEST_F(MenuTest, HiddenAncestorHidesTheMenu) {
    Node* panel = Node::create();
    scene_->addChild(panel);
    Menu* inner = Menu::create();
    panel->addChild(inner);
    int pressed = 0;
    // The 50 x 50 button covers 75 to 125 on both axes, well clear of the fixture's item, which
    // starts at x 275.
    MenuItemSprite* button =
        MenuItemSprite::create(picture(50.f, 50.f), nullptr, [&](Node*) { ++pressed; });
    button->setPosition(100.f, 100.f);
    inner->addChild(button);
    // Only the panel's own flag changes; the menu and button are left visible themselves, so the
    // hit test has to take ancestors into account.
    panel->setVisible(false);
    down(Point(100.f, 100.f));
    up(Point(100.f, 100.f));
    EXPECT_EQ(pressed, 0);
    panel->setVisible(true);
    down(Point(100.f, 100.f));
    up(Point(100.f, 100.f));
    EXPECT_EQ(pressed, 1);
}

TEST_F(MenuTest, TopmostItemGetsThePress) {
    int lowerPressed = 0;
    int upperPressed = 0;
    Menu* menu = Menu::create();
    MenuItemSprite* lower =
        MenuItemSprite::create(picture(100.f, 100.f), nullptr, [&](Node*) { ++lowerPressed; });
    MenuItemSprite* upper =
        MenuItemSprite::create(picture(100.f, 100.f), nullptr, [&](Node*) { ++upperPressed; });
    lower->setPosition(100.f, 100.f);
    upper->setPosition(100.f, 100.f);
    // The upper item is added first, so the order of adding alone would put the lower one on top;
    // only the z order of 1 against 0 gives the expected result.
    menu->addChild(upper, 1);
    menu->addChild(lower, 0);
    scene_->addChild(menu);
    down(Point(100.f, 100.f));
    up(Point(100.f, 100.f));
    EXPECT_EQ(upperPressed, 1);
    EXPECT_EQ(lowerPressed, 0);
}

// --- Handlers that change the scene
// ---------------------------------------------------------------

TEST_F(MenuTest, HandlerThatRemovesItsOwnMenuIsSafe) {
    MenuOwner* owner = MenuOwner::create();
    scene_->addChild(owner);
    owner->menu_ = Menu::create();
    owner->addChild(owner->menu_);
    MenuItemSprite* button = MenuItemSprite::create(picture(60.f, 60.f), picture(60.f, 60.f), owner,
                                                    &MenuOwner::buttonPressed);
    button->setPosition(50.f, 50.f);
    owner->menu_->addChild(button);
    frame();  // nothing but the scene holds the menu and the button now

    down(Point(50.f, 50.f));
    up(Point(50.f, 50.f));
    EXPECT_EQ(owner->menu_, nullptr);
    EXPECT_NE(owner->sender_, nullptr);
    EXPECT_EQ(owner->getChildrenCount(), 0u);
    frame();
    down(Point(50.f, 50.f));  // the menu is gone: the touch reaches the layer beneath
    up(Point(50.f, 50.f));
    // One, not two: the first press was claimed by the button, and only the second got through.
    EXPECT_EQ(beneath_->began, 1);
}

TEST_F(MenuTest, CallbackThatRemovesItsMenuIsSafe) {
    // Replaces the fixture's callback. Removing the menu is its last act, so it uses none of its
    // captures once the item may be gone.
    item_->setCallback([this](Node*) {
        ++activations_;
        menu_->removeFromParent();
    });
    frame();
    down(kOnItem);
    up(kOnItem);
    EXPECT_EQ(activations_, 1);
    EXPECT_EQ(scene_->getChildrenCount(), 1u);  // only the layer beneath is left
}

TEST_F(MenuTest, ItemRemovedWhilePressedIsNotActivated) {
    // Without this reference the removal could destroy the item, and isSelected() below would read
    // freed memory. The release at the end balances it.
    item_->retain();
    down(kOnItem);
    item_->removeFromParent();
    up(kOnItem);
    EXPECT_EQ(activations_, 0);
    EXPECT_FALSE(item_->isSelected());
    item_->release();
}

TEST_F(MenuTest, MenuLeavingTheStageDropsThePress) {
    // Holds the menu while it has no parent; the reference is given up only once the scene has
    // taken the menu back.
    menu_->retain();
    down(kOnItem);
    menu_->removeFromParentAndCleanup(false);
    EXPECT_FALSE(item_->isSelected());
    up(kOnItem);
    EXPECT_EQ(activations_, 0);
    scene_->addChild(menu_);  // back on stage, it works again
    menu_->release();
    down(kOnItem);
    up(kOnItem);
    EXPECT_EQ(activations_, 1);
}

TEST_F(MenuTest, MenuPausedDuringAPressTakesTheNextOne) {
    down(kOnItem);
    menu_->pause();
    up(kOnItem);  // a paused menu hears nothing of this
    menu_->resume();
    // The menu did not hear the first press end. That unfinished press must not block this one,
    // and it must not add an activation of its own.
    down(kOnItem);
    up(kOnItem);
    EXPECT_EQ(activations_, 1);
    EXPECT_FALSE(item_->isSelected());
}

// --- Geometry and looks
// ---------------------------------------------------------------------------

TEST_F(MenuTest, MenuCoversTheWindowFromTheOrigin) {
    EXPECT_EQ(menu_->getPosition(), Point::ZERO);
    EXPECT_EQ(menu_->getContentSize(), Size(kWinW, kWinH));
    EXPECT_EQ(menu_->convertToWorldSpace(Point(10.f, 20.f)), Point(10.f, 20.f));
}

TEST_F(MenuTest, ItemTakesItsNormalImagesSizeAroundItsMiddle) {
    EXPECT_EQ(item_->getContentSize(), Size(200.f, 100.f));
    EXPECT_EQ(item_->getAnchorPoint(), Point::ANCHOR_MIDDLE);
    // The position marks the middle, so the box starts at 375 - 100 = 275 and 667 - 50 = 617.
    EXPECT_EQ(item_->rect(), Rect(275.f, 617.f, 200.f, 100.f));
    EXPECT_EQ(normal_->getParent(), item_);
    EXPECT_EQ(pressed_->getParent(), item_);
}

TEST_F(MenuTest, ScaledItemIsHitOverItsScaledBox) {
    item_->setScale(2.f);  // 400 x 200 around the centre
    // Outside the unscaled box, which reaches 100 and 50 from the centre, but inside the doubled
    // one, which reaches 200 and 100.
    down(kOnItem + Point(190.f, 90.f));
    up(kOnItem + Point(190.f, 90.f));
    EXPECT_EQ(activations_, 1);
}

TEST_F(MenuTest, CaptionFadesAndTintsWithItsButton) {
    Node* caption = picture(10.f, 10.f);
    item_->addChild(caption);
    item_->setOpacity(100);
    item_->setColor(Color3B::BLACK);
    EXPECT_EQ(caption->getDisplayedOpacity(), 100);
    EXPECT_EQ(normal_->getDisplayedOpacity(), 100);
    EXPECT_EQ(normal_->getDisplayedColor(), Color3B::BLACK);
    menu_->setOpacity(51);  // a menu fades its buttons too
    // Opacities multiply down the tree: 100 * 51 / 255 = 20.
    EXPECT_EQ(normal_->getDisplayedOpacity(), 20);
}

TEST_F(MenuTest, DisabledItemShowsItsNormalImage) {
    down(kOnItem);
    // Disabling in mid-press must undo the pressed look at once, and the later release must find
    // nothing to activate.
    item_->setEnabled(false);
    EXPECT_TRUE(showsNormalImage());
    up(kOnItem);
    EXPECT_EQ(activations_, 0);
}

TEST_F(MenuTest, DescribesItselfForTheDump) {
    NodeDescription menu;
    menu_->describe(menu);
    EXPECT_EQ(menu.type, "Menu");
    NodeDescription item;
    item_->describe(item);
    EXPECT_EQ(item.type, "MenuItem");
}

TEST_F(MenuTest, ImageItemWithMissingFilesIsAnEmptyButValidButton) {
    // Neither file is there, yet the item still gets two image nodes and a size of zero. The frame
    // at the end runs the main loop with the item in the menu.
    MenuItemImage* item =
        MenuItemImage::create("no_such_button_01.png", "no_such_button_OFF_01.png", [](Node*) {});
    ASSERT_NE(item, nullptr);
    EXPECT_NE(item->getNormalImage(), nullptr);
    EXPECT_NE(item->getSelectedImage(), nullptr);
    EXPECT_EQ(item->getContentSize(), Size::ZERO);
    menu_->addChild(item);
    frame();
}
