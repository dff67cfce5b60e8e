// PopupDispatcher: the one- and two-button message popups: their layout, the announcer's
// entrance, the upper-cased text, and callbacks that run only once the popup is gone.
#include "PopupDispatcher.h"

#include <gtest/gtest.h>

#include <string>

#include "ScaleManager.h"
#include "engine/text/Label.h"
#include "engine/ui/Menu.h"
#include "support/PopupFixture.h"

namespace {

using popuptest::DelegateScene;
using popuptest::pointNear;
using popuptest::PopupFixture;

int gData = 0;  // The address is the callback data.

// Opens message popups on a scene that records every callback it receives, with its node, its data
// and whether a popup was showing at the time. The tests press a button by its caption, step
// frames and compare that record with the dispatcher's own state.
class PopupDispatcherMessagesTest : public PopupFixture {
  protected:
    // A null callback is allowed and leaves a button that just closes the popup.
    void showOneButton(PopupDispatcher::Callback<DelegateScene> callback) {
        popups()->showOneButtonPopup("Hello", "Cats are near!", "Ok", callback, scene(), &gData);
    }
    void showTwoButtons(PopupDispatcher::Callback<DelegateScene> first,
                        PopupDispatcher::Callback<DelegateScene> second) {
        popups()->showTwoButtonPopup("Choose", "Stay or go?", "Stay", first, "Go", second, scene(),
                                     &gData);
    }
    // Null once the popup has closed, so tests look it up anew after opening another.
    engine::Sprite* bubble() { return childSprite(scene(), "ChatBubble2_01.png"); }
};

TEST_F(PopupDispatcherMessagesTest, TheOneButtonPopupIsLaidOutOverTheScene) {
    showOneButton(&DelegateScene::onFirst);
    EXPECT_EQ(popups()->getPopupState(), PopupStateOneButton);

    engine::Sprite* box = bubble();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(pointNear(box->getPosition(), engine::Point(375.f, 1334.f * 0.7f)));
    EXPECT_EQ(box->getLocalZOrder(), 5);
    const engine::Size boxSize = box->getContentSize();

    engine::Label* title = findLabel(box, "Hello");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getSystemFontName(), "EditUndoBRK.ttf");
    EXPECT_FLOAT_EQ(title->getSystemFontSize(), 80.f);
    EXPECT_TRUE(pointNear(title->getPosition(),
                          engine::Point(boxSize.width * 0.5f, boxSize.height * 0.8f)));
    EXPECT_EQ(title->getHorizontalAlignment(), engine::TextHAlignment::CENTER);
    EXPECT_EQ(title->getVerticalAlignment(), engine::TextVAlignment::TOP);

    // Searched for in capitals: the body was given as "Cats are near!" and is changed before it is
    // shown, the title is not.
    engine::Label* text = findLabel(box, "CATS ARE NEAR!");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getSystemFontName(), "OCRAStd");
    EXPECT_FLOAT_EQ(text->getSystemFontSize(), 27.f);
    EXPECT_EQ(text->getHorizontalAlignment(), engine::TextHAlignment::LEFT);
    EXPECT_TRUE(
        pointNear(text->getPosition(), engine::Point(boxSize.width * 0.5f, boxSize.height * 0.4f)));

    // The button sits below the box, to the right.
    engine::MenuItem* button = buttonCaptioned(box, "Ok");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(imageOf(dynamic_cast<engine::MenuItemSprite*>(button)->getNormalImage()),
              "button_01.png");
    // A negative height factor means below the lower edge of the box.
    EXPECT_TRUE(pointNear(button->getPosition(),
                          engine::Point(boxSize.width * 0.75f, boxSize.height * -0.1f)));
    // Unlike the buttons of the game-complete popup, this one takes presses from the start.
    EXPECT_TRUE(button->isEnabled());

    // The announcer slides in from one window width to the left.
    engine::Sprite* announcer = childSprite(scene(), "cat_lady3.png");
    ASSERT_NE(announcer, nullptr);
    // Higher than the box's 5, so the announcer is drawn over the box where they overlap.
    EXPECT_EQ(announcer->getLocalZOrder(), 10);
    // The start is 750 * (0.28 - 1) = -540 and the end 750 * 0.28 = 210, exactly 750 apart.
    EXPECT_FLOAT_EQ(announcer->getPositionX(), 750.f * (0.28f - 1.f));
    // A stop at 0.6 s serves two checks: the slide is over, while the box is still partway through
    // its fade.
    stepSeconds(0.6f);
    EXPECT_FLOAT_EQ(announcer->getPositionX(), 750.f * 0.28f);
    EXPECT_FLOAT_EQ(announcer->getPositionY(), 1334.f * 0.27f);

    // The box fades in between 0.5 s and 0.75 s; the title shows from the start.
    EXPECT_LT(box->getOpacity(), 255);
    EXPECT_EQ(title->getOpacity(), 255);
    stepSeconds(0.2f);
    EXPECT_EQ(box->getOpacity(), 255);
}

TEST_F(PopupDispatcherMessagesTest, TheBodyTextIsStoredUpperCased) {
    showOneButton(nullptr);
    EXPECT_EQ(popups()->getPopupData().text, "CATS ARE NEAR!");
    EXPECT_EQ(popups()->getPopupData().title, "Hello");
}

TEST_F(PopupDispatcherMessagesTest, TheFirstCallbackRunsOnTheSceneOnceThePopupIsGone) {
    // Counted before opening, so that an equal count afterwards shows that closing left no node of
    // the popup on the scene.
    const std::size_t before = scene()->getChildrenCount();
    showOneButton(&DelegateScene::onFirst);
    tap(buttonCaptioned(bubble(), "Ok"));
    // Closed at once; the callback waits for the scene's next action update.
    EXPECT_FALSE(popups()->isPopupShowing());
    EXPECT_EQ(scene()->getChildrenCount(), before);
    EXPECT_TRUE(scene()->calls.empty());

    stepFrames(1);
    ASSERT_EQ(scene()->calls.size(), 1u);
    EXPECT_EQ(scene()->calls[0].callback, "first");
    EXPECT_EQ(scene()->calls[0].node, scene());
    EXPECT_EQ(scene()->calls[0].data, &gData);
    // Recorded by the scene while the callback ran, so it tells the order of closing and calling,
    // which the state after the frame could not.
    EXPECT_FALSE(scene()->calls[0].popupShowingThen);

    // Texts and data stay; the callbacks are cleared.
    const PopupData data = popups()->getPopupData();
    EXPECT_EQ(data.title, "Hello");
    EXPECT_EQ(data.text, "CATS ARE NEAR!");
    EXPECT_EQ(data.firstButtonText, "Ok");
    EXPECT_EQ(data.callbackData, &gData);
    EXPECT_EQ(data.firstCallback, nullptr);
    EXPECT_EQ(data.secondCallback, nullptr);
}

TEST_F(PopupDispatcherMessagesTest, ANullCallbackOnlyClosesThePopup) {
    const struct {
        const char* press;
        bool twoButtons;
    } cases[] = {{"Ok", false}, {"Stay", true}, {"Go", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.press);
        // The other button gets a real callback: pressing "Go" has onFirst beside it, pressing
        // "Stay" has onSecond. Running the wrong one would leave an entry in calls.
        if (c.twoButtons) {
            // Only the pressed button's callback is null.
            showTwoButtons(std::string(c.press) == "Go" ? &DelegateScene::onFirst : nullptr,
                           std::string(c.press) == "Go" ? nullptr : &DelegateScene::onSecond);
        } else {
            showOneButton(nullptr);
        }
        // The passes share one scene and one dispatcher, so a popup left open by the pass before
        // would make this request be refused.
        ASSERT_TRUE(popups()->isPopupShowing());
        tap(buttonCaptioned(bubble(), c.press));
        EXPECT_FALSE(popups()->isPopupShowing());
        stepFrames(2);
        EXPECT_TRUE(scene()->calls.empty());
        // A callback waits as an action on the scene; no running action means that nothing was
        // queued for the null one.
        EXPECT_EQ(scene()->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(PopupDispatcherMessagesTest, TheSecondButtonRunsTheSecondCallback) {
    const std::size_t before = scene()->getChildrenCount();
    showTwoButtons(&DelegateScene::onFirst, &DelegateScene::onSecond);
    EXPECT_EQ(popups()->getPopupState(), PopupStateTwoButton);
    engine::MenuItem* second = buttonCaptioned(bubble(), "Go");
    ASSERT_NE(second, nullptr);
    const engine::Size boxSize = bubble()->getContentSize();
    // Same x as the button of a one-button popup, but further down, at -0.35 instead of -0.1 of
    // the box height.
    EXPECT_TRUE(pointNear(second->getPosition(),
                          engine::Point(boxSize.width * 0.75f, boxSize.height * -0.35f)));
    EXPECT_EQ(findLabel(second, "Go")->getSystemFontName(), "AmericanTypewriter-CondensedBold");

    tap(second);
    stepFrames(1);
    ASSERT_EQ(scene()->calls.size(), 1u);
    EXPECT_EQ(scene()->calls[0].callback, "second");
    EXPECT_EQ(scene()->calls[0].data, &gData);
    EXPECT_EQ(scene()->getChildrenCount(), before);
    EXPECT_EQ(popups()->getPopupData().secondButtonText, "Go");
}

// Works because the first popup is fully cleared before its callback runs. Were it still counted
// as showing, the new request would be refused with an ERROR line.
TEST_F(PopupDispatcherMessagesTest, ACallbackMayOpenTheNextPopup) {
    showOneButton(&DelegateScene::onFirst);
    // Runs inside the frame stepped below, in the middle of the first callback. It has to be in
    // place before that frame.
    scene()->whenFirstRuns = [this] {
        popups()->showOneButtonPopup("Again", "Once more", "Sure", nullptr, scene(), nullptr);
    };
    tap(buttonCaptioned(bubble(), "Ok"));
    testing::internal::CaptureStdout();
    stepFrames(1);
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("ERROR"), std::string::npos);
    EXPECT_EQ(popups()->getPopupState(), PopupStateOneButton);
    // The new title also shows that no clearing for the first popup came after the second one was
    // stored.
    EXPECT_EQ(popups()->getPopupData().title, "Again");
    ASSERT_NE(bubble(), nullptr);
    EXPECT_NE(findLabel(bubble(), "ONCE MORE"), nullptr);
    // Only the new popup's nodes are there.
    EXPECT_EQ(spritesShowing(scene(), "ChatBubble2_01.png").size(), 1u);
}

TEST_F(PopupDispatcherMessagesTest, TheBoxScalesWithTheSquareFactorAndTheBackgroundFillsTheScreen) {
    // The factors are set before the popup opens, because it is built with the values of that
    // moment.
    ScaleManager::getInstance()->setScaleValues(engine::Size(1080.f, 1920.f));
    showOneButton(nullptr);
    const float square = ScaleManager::getInstance()->getSquareScale().width;
    // The box takes one factor on both axes and keeps its proportions.
    EXPECT_FLOAT_EQ(bubble()->getScaleX(), square);
    EXPECT_FLOAT_EQ(bubble()->getScaleY(), square);
    auto plates = spritesShowing(scene(), "opaqueBackground_01.png");
    ASSERT_EQ(plates.size(), 1u);
    // The background is stretched per axis instead: 1080 / 750 = 1.44 across and 1920 / 1334 =
    // about 1.439 up. The scale sits on the menu item that holds the plate sprite.
    EXPECT_FLOAT_EQ(plates[0]->getParent()->getScaleX(), 1080.f / 750.f);
    EXPECT_FLOAT_EQ(plates[0]->getParent()->getScaleY(), 1920.f / 1334.f);
}

}  // namespace
