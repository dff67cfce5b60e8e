// PopupDispatcher: the singleton, the one-popup-at-a-time rule, hiding, the waiting popup and
// its spinning icon, the style names, and a scene destroyed under its popup.
#include "PopupDispatcher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ScaleManager.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/scene/Scheduler.h"
#include "engine/testing/Peek.h"
#include "support/PopupFixture.h"

namespace {

using engine::testing::Peek;

using popuptest::DelegateScene;
using popuptest::pointNear;
using popuptest::PopupFixture;

// Compared as a whole line with its line break, so a test can also count how many requests were
// refused.
constexpr const char* kRefusal = "ERROR: Trying to add popup while one is showing\n";

// Checks the state that outlives a single popup: the dispatcher is one shared object that joins
// the scene as a node while a popup shows and leaves it on hiding. Most tests compare the scene's
// child count before and after, which catches a node left behind whatever its kind.
class PopupDispatcherTest : public PopupFixture {
  protected:
    // The waiting icon is the scene's one sprite with the gem frame.
    engine::Sprite* waitingIcon() {
        // Gives null for two icons as well as for none, so a duplicate also fails the caller's
        // check.
        auto icons = spritesShowing(scene(), "powerupGemDestroyAllColor.png");
        return icons.size() == 1 ? icons[0] : nullptr;
    }
};

TEST_F(PopupDispatcherTest, StartsEmptyAndIsNeverLeftToThePool) {
    PopupDispatcher* dispatcher = popups();
    EXPECT_EQ(dispatcher, PopupDispatcher::getInstance());
    // An entry in the pool would cost the singleton a reference at the next drain, and with its
    // single reference it would be destroyed.
    EXPECT_FALSE(Peek::inAutoreleasePool(dispatcher));
    EXPECT_FALSE(dispatcher->isPopupShowing());
    EXPECT_EQ(dispatcher->getPopupState(), PopupStateNone);
    EXPECT_EQ(dispatcher->getDelegateScene(), nullptr);
    EXPECT_EQ(dispatcher->getPopupStyle(), PopupStyleExponentialOut);
    const PopupData data = dispatcher->getPopupData();
    EXPECT_EQ(data.title, "");
    EXPECT_EQ(data.text, "");
    EXPECT_EQ(data.firstCallback, nullptr);
    EXPECT_EQ(data.secondCallback, nullptr);
    EXPECT_EQ(data.callbackData, nullptr);

    // Survives frames and pool drains without anyone holding it but the singleton.
    stepFrames(2);
    EXPECT_EQ(PopupDispatcher::getInstance()->getReferenceCount(), 1u);
}

// Several styles share a name: "Back Out" is also the answer for the In variants and for a value
// like 42 that is none of the listed styles.
TEST_F(PopupDispatcherTest, StyleNames) {
    const struct {
        PopupStyle style;
        const char* name;
    } cases[] = {
        {PopupStyleExponentialOut, "Popups: Exponential"},
        {PopupStyleExponentialIn, "Popups: Back Out"},
        {PopupStyleElasticOut, "Popups: Elastic"},
        {PopupStyleBounceOut, "Popups: Bounce"},
        {PopupStyleSineOut, "Popups: Sine"},
        {PopupStyleSineIn, "Popups: Back Out"},
        {PopupStyleBackOut, "Popups: Back Out"},
        {PopupStyleBackIn, "Popups: Back Out"},
        {static_cast<PopupStyle>(42), "Popups: Back Out"},
    };
    for (const auto& c : cases) {
        popups()->setPopupStyle(c.style);
        EXPECT_EQ(popups()->getStyleString(), c.name) << "style " << int(c.style);
    }
}

TEST_F(PopupDispatcherTest, TheWaitingPopupDarkensTheScreenAndShowsItsText) {
    const std::size_t before = scene()->getChildrenCount();
    testing::internal::CaptureStdout();
    popups()->showWaitingPopup(scene(), "Loading, please wait");
    // Sound 32 has no file: the audio manager says so and the popup goes on.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: Couldn't find audio file\n");

    EXPECT_TRUE(popups()->isPopupShowing());
    EXPECT_EQ(popups()->getPopupState(), PopupStateWaiting);
    EXPECT_EQ(popups()->getDelegateScene(), scene());
    // The dispatcher is itself a node of the scene while its popup shows.
    EXPECT_EQ(popups()->getParent(), scene());
    EXPECT_EQ(popups()->getLocalZOrder(), 5);
    EXPECT_EQ(popups()->getPopupData().text, "Loading, please wait");
    EXPECT_GT(scene()->getChildrenCount(), before);

    // The plate is tinted black, stretched to the screen's factors and fades in to 150.
    auto plates = spritesShowing(scene(), "opaqueBackground_01.png");
    ASSERT_EQ(plates.size(), 1u);
    auto* background = dynamic_cast<engine::MenuItem*>(plates[0]->getParent());
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getColor(), engine::Color3B::BLACK);
    EXPECT_EQ(background->getLocalZOrder(), 0);
    EXPECT_EQ(background->getParent()->getLocalZOrder(), 5);
    EXPECT_TRUE(pointNear(background->getPosition(), engine::Point(375.f, 667.f)));
    EXPECT_FLOAT_EQ(background->getScaleX(), 1.f);
    EXPECT_FLOAT_EQ(background->getScaleY(), 1.f);
    // The fade starts from 0, so the plate is there but not yet visible.
    EXPECT_EQ(background->getOpacity(), 0);

    engine::Sprite* icon = waitingIcon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getParent(), scene());
    EXPECT_TRUE(pointNear(icon->getPosition(), engine::Point(375.f, 667.f)));
    EXPECT_FLOAT_EQ(icon->getScale(), 0.4f);
    EXPECT_EQ(icon->getOpacity(), 0);

    // The text is not upper-cased and shows at once.
    engine::Label* label = findLabel(scene(), "Loading, please wait");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getParent(), scene());
    EXPECT_EQ(label->getSystemFontName(), "Arial");
    EXPECT_FLOAT_EQ(label->getSystemFontSize(), 30.f);
    EXPECT_TRUE(pointNear(label->getPosition(), engine::Point(375.f, 1334.f * 0.4f)));
    EXPECT_EQ(label->getOpacity(), 255);

    stepSeconds(0.6f);
    // It stops at 150 of 255, about 59 %, so the scene stays faintly visible behind the popup,
    // while the icon becomes fully opaque.
    EXPECT_EQ(background->getOpacity(), 150);
    EXPECT_EQ(icon->getOpacity(), 255);
}

TEST_F(PopupDispatcherTest, TheWaitingIconTurnsOnceEveryOneAndAHalfSeconds) {
    popups()->showWaitingPopup(scene(), "Wait");
    engine::Sprite* icon = waitingIcon();
    ASSERT_NE(icon, nullptr);
    stepSeconds(0.5f);
    // One turn in 1.5 s is 240 degrees per second, so 0.5 s gives 120 and 1.25 s gives 300. At 2.0
    // s the sum is 480, which wraps to 120.
    EXPECT_NEAR(icon->getRotation(), 120.f, 0.05f);
    stepSeconds(0.75f);
    EXPECT_NEAR(icon->getRotation(), 300.f, 0.05f);
    stepSeconds(0.75f);  // 2.0 s: 0.5 s into the second turn.
    EXPECT_NEAR(icon->getRotation(), 120.f, 0.05f);
}

TEST_F(PopupDispatcherTest, ALongStallStillLeavesTheIconWithinOneTurn) {
    popups()->showWaitingPopup(scene(), "Wait");
    engine::Sprite* icon = waitingIcon();
    ASSERT_NE(icon, nullptr);
    stepFrames(1, 4.0f);  // 2 2/3 turns in one frame
    // 4 s at 240 degrees per second is 960 degrees. Taking off a single turn would leave 600, so
    // the wrap has to remove both full turns to reach 240.
    EXPECT_NEAR(icon->getRotation(), 240.f, 0.05f);
}

TEST_F(PopupDispatcherTest, ASecondRequestIsRefusedAndTheFirstPopupStays) {
    popups()->showWaitingPopup(scene(), "First");
    const std::size_t children = scene()->getChildrenCount();

    testing::internal::CaptureStdout();
    // Three kinds of popup are tried, since each has its own way in and each must refuse by
    // itself.
    popups()->showWaitingPopup(scene(), "Second");
    popups()->showOneButtonPopup("Title", "Text", "Ok", &DelegateScene::onFirst, scene(), nullptr);
    popups()->showGameCompletePopup("Game Over", "Ok", 4, &DelegateScene::onFirst, scene(),
                                    nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(kRefusal) + kRefusal + kRefusal);

    EXPECT_EQ(popups()->getPopupState(), PopupStateWaiting);
    // The refusal comes before any data is written: text, title and callback are still those of
    // the first popup.
    EXPECT_EQ(popups()->getPopupData().text, "First");
    EXPECT_EQ(popups()->getPopupData().title, "");
    EXPECT_EQ(popups()->getPopupData().firstCallback, nullptr);
    EXPECT_EQ(scene()->getChildrenCount(), children);
    EXPECT_NE(findLabel(scene(), "First"), nullptr);
    EXPECT_EQ(findLabel(scene(), "Second"), nullptr);
}

TEST_F(PopupDispatcherTest, HidingTheWaitingPopupRemovesEverythingAndStopsTheIcon) {
    const std::size_t before = scene()->getChildrenCount();
    popups()->showWaitingPopup(scene(), "Wait");
    // Holds the icon beyond its removal, so that its parent can still be read afterwards.
    engine::RefPtr<engine::Sprite> icon(waitingIcon());
    stepSeconds(0.25f);

    popups()->hideWaitingPopup();
    EXPECT_FALSE(popups()->isPopupShowing());
    EXPECT_EQ(popups()->getDelegateScene(), nullptr);
    EXPECT_EQ(popups()->getParent(), nullptr);
    // No empty menu is left behind either.
    EXPECT_EQ(scene()->getChildrenCount(), before);
    EXPECT_EQ(icon->getParent(), nullptr);
    // The update is what turns the icon; left scheduled, it would go on running for an icon that
    // is no longer on the scene.
    EXPECT_FALSE(engine::Director::getInstance()->getScheduler()->isUpdateScheduled(popups()));
    // The last text can still be read after hiding; it is replaced when another popup opens.
    EXPECT_EQ(popups()->getPopupData().text, "Wait");

    // Another popup may open at once.
    popups()->showWaitingPopup(scene(), "Again");
    EXPECT_EQ(popups()->getPopupState(), PopupStateWaiting);
}

TEST_F(PopupDispatcherTest, HidingWithNothingShowingChangesNothing) {
    const std::size_t before = scene()->getChildrenCount();
    testing::internal::CaptureStdout();
    // Both ways of hiding are tried with no popup up, and neither may print, fail or touch the
    // scene.
    popups()->hidePopup();
    popups()->hideWaitingPopup();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(popups()->isPopupShowing());
    EXPECT_EQ(popups()->getParent(), nullptr);
    EXPECT_EQ(scene()->getChildrenCount(), before);
}

TEST_F(PopupDispatcherTest, HideWaitingPopupLeavesOtherPopupsAlone) {
    popups()->showGameCompletePopup("Game Over", "Ok", 3, &DelegateScene::onFirst, scene(),
                                    nullptr);
    const std::size_t children = scene()->getChildrenCount();
    // This call acts on a waiting popup alone, so code that ends a wait cannot close a
    // game-complete popup that has taken its place.
    popups()->hideWaitingPopup();
    EXPECT_EQ(popups()->getPopupState(), PopupStateGameComplete);
    EXPECT_EQ(popups()->getDelegateScene(), scene());
    // The popup stores callbacks in the engine's general type; the member pointer of the scene
    // class is cast to it so that the two can be compared.
    EXPECT_EQ(popups()->getPopupData().firstCallback,
              static_cast<engine::SEL_CallFuncND>(&DelegateScene::onFirst));
    EXPECT_EQ(scene()->getChildrenCount(), children);
}

TEST_F(PopupDispatcherTest, ARequestWithoutASceneIsDropped) {
    testing::internal::CaptureStdout();
    // Dropped without a message, unlike a refusal, and before the text is stored. Otherwise the
    // dispatcher would count as showing with no scene to hide from.
    popups()->showWaitingPopup(nullptr, "Nowhere");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(popups()->isPopupShowing());
    EXPECT_EQ(popups()->getPopupData().text, "");
}

// A scene that is not a base scene may be destroyed with its popup up: the dispatcher must
// neither touch it afterwards nor refuse every later popup.
TEST_F(PopupDispatcherTest, ASceneDestroyedUnderItsPopupIsForgotten) {
    // A second scene is used so that it can be destroyed while the fixture's own scene lives on
    // for the next popup.
    engine::RefPtr<DelegateScene> doomed(DelegateScene::create());
    popups()->showGameCompletePopup("Game Over", "Ok", 5, &DelegateScene::onFirst, doomed.get(),
                                    nullptr);
    ASSERT_EQ(popups()->getDelegateScene(), doomed.get());
    doomed.reset();
    // Letting go of the pointer is not enough while the pool may still hold a reference; after the
    // drain the scene is gone.
    engine::AutoreleasePool::getInstance().drain();

    EXPECT_FALSE(popups()->isPopupShowing());
    EXPECT_EQ(popups()->getDelegateScene(), nullptr);
    stepSeconds(1.f);  // The medal and button timers must not fire on the lost popup.

    testing::internal::CaptureStdout();
    popups()->showWaitingPopup(scene(), "Next");
    // A dispatcher that still believed in the lost popup would refuse this request with an ERROR
    // line.
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("ERROR"), std::string::npos);
    EXPECT_EQ(popups()->getDelegateScene(), scene());
    popups()->hidePopup();
    EXPECT_FALSE(popups()->isPopupShowing());
}

TEST_F(PopupDispatcherTest, DestroyingTheInstanceTakesItsPopupOffTheScene) {
    const std::size_t before = scene()->getChildrenCount();
    popups()->showOneButtonPopup("Hi", "There", "Ok", nullptr, scene(), nullptr);
    // The popup's nodes belong to the scene, which lives on, so they must be taken off before the
    // dispatcher goes; otherwise the scene would keep a popup that nobody can close.
    PopupDispatcher::destroyInstance();
    EXPECT_EQ(scene()->getChildrenCount(), before);
    // getInstance() makes a new dispatcher here, which must start with nothing showing.
    EXPECT_FALSE(PopupDispatcher::getInstance()->isPopupShowing());
}

}  // namespace
