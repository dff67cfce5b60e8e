// GameplayScene: the rules that whole games reach only slowly or not at all. The score past the
// level table, a game that ends twice, the countdown's rounding, the background draws, and the
// callout box on the large tablet. The scene runs logic only (nothing is drawn); its operations
// are called directly.
#include "GameplayScene.h"

#include <gtest/gtest.h>

#include "GameManager.h"
#include "PopupDispatcher.h"
#include "engine/audio/AudioEngine.h"
#include "engine/director/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Touch.h"
#include "engine/sprites/SpriteFrame.h"
#include "engine/storage/FileUtils.h"
#include "engine/text/Label.h"
#include "support/GameTeardown.h"
#include "support/Rand48Control.h"
#include "support/TempWritableFolder.h"

namespace {

// Starts a gameplay scene under the director without an audio backend and moves it by hand: time
// passes only through step() or through a time given to an operation. startGame() prepares the
// shared singletons and returns the scene's layer, and leaveTitle() sends the touch that ends the
// title. Score, explanation, hunters and background live partly in GameManager, so a test that
// plays several games has to call tearDownGame() between them.
constexpr float kFrame = 1.f / 60.f;

class GameplaySceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto* files = engine::FileUtils::getInstance();
        files->clearSearchPaths();
        files->addSearchPath(ZELLIVAN_ASSETS_DIR, true);
        // Starts every test from the same place in the random sequence, whatever earlier tests
        // have drawn.
        resetLrand48ToProcessStart();
    }
    void TearDown() override {
        // Tests that loop over games have already torn the last one down by now, so the teardown
        // has to work a second time with nothing left to destroy.
        tearDownGame();
        engine::FileUtils::getInstance()->clearSearchPaths();
    }

    GameplayScene* startGame(engine::Size window = engine::Size(750.f, 1334.f)) {
        // Sprite frames, audio and window size come before createScene(), which builds the scene
        // from them. A window set later would leave the layout at the old size.
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
            "game_art-0001-default.plist");
        engine::AudioEngine::getInstance()->setBackend(nullptr);
        engine::Director::getInstance()->setWinSize(window);
        engine::Scene* scene = GameplayScene::createScene();
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // recorded here and null goes back to the caller.
        EXPECT_NE(scene, nullptr);
        if (!scene) {
            return nullptr;
        }
        engine::Director::getInstance()->runWithScene(scene);
        // One pass with no elapsed time lets the director take up the scene without moving the
        // game on.
        step(1, 0.f);
        // The cast is unchecked and relies on the gameplay layer being the scene's first child.
        return static_cast<GameplayScene*>(scene->getChildren().front());
    }
    void tearDownGame() { destroyGameSingletons(); }
    void step(int frames, float dt = kFrame) {
        for (int i = 0; i < frames; ++i) {
            engine::Director::getInstance()->mainLoop(dt);
        }
    }
    // The title's first touch.
    void leaveTitle(GameplayScene* scene) {
        engine::Touch touch;
        // The middle of the default 750 x 1334 window.
        touch.setTouchInfo(0, engine::Point(375.f, 667.f));
        EXPECT_TRUE(scene->onTouchBegan(&touch, nullptr));
    }

    TempWritableFolder folder;
};

TEST_F(GameplaySceneTest, TheScoreIsTheLevelsCatsAndKeepsGrowingPastTheLevelTable) {
    struct Case {
        int levelsCompleted;
        int score;
    };
    // The score is the completed levels plus 2. The level table ends at index 7 with 9 hunters, so
    // the cases from 8 on show that the count does not stop there: 8 gives 10 and 12 gives 14.
    const Case cases[] = {{0, 2}, {1, 3}, {6, 8}, {7, 9}, {8, 10}, {9, 11}, {12, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.levelsCompleted) + " levels completed");
        GameplayScene* scene = startGame();
        ASSERT_NE(scene, nullptr);
        leaveTitle(scene);
        for (int level = 0; level < c.levelsCompleted; ++level) {
            scene->levelCompleted();
        }
        // The scene's own index is not clamped, unlike the level stored by the level controller,
        // which stays at 7.
        EXPECT_EQ(scene->getLevelIndex(), c.levelsCompleted);
        EXPECT_EQ(scene->getNumHunters(), c.score);
        EXPECT_EQ(static_cast<int>(GameManager::getInstance()->hunters.size()), c.score)
            << "one cat more for every level";
        // The final score has to be taken before the level index is reset. In the other order each
        // game would end with level 0's score.
        scene->processGameOver();
        EXPECT_EQ(scene->getFinalScore(), c.score);
        EXPECT_EQ(scene->getLevelIndex(), 0) << "the difficulty goes back at once";
        tearDownGame();
    }
}

TEST_F(GameplaySceneTest, AGameEndsOnceEvenWhenASecondEndComesBeforeThePopup) {
    GameplayScene* scene = startGame();
    leaveTitle(scene);
    scene->levelCompleted();
    GameManager::getInstance()->setGameoverExplanation("Finger left screen area");
    scene->processGameOver();
    // One completed level gives 1 + 2 = 3. A second run of the game-over steps would take the
    // score from the reset level and report 2.
    ASSERT_EQ(scene->getFinalScore(), 3);
    ASSERT_TRUE(scene->isInLevelTransition());
    // Half a second, which is still inside the transition, so the cancel below arrives between the
    // end of the game and its popup.
    step(30);
    // The app leaves the screen with a finger still down: the cancel changes nothing.
    scene->onTouchCancelled(nullptr, nullptr);
    EXPECT_EQ(scene->getFinalScore(), 3);
    EXPECT_EQ(GameManager::getInstance()->getGameoverExplanation(), "Finger left screen area");
    // Together with the first 30 this makes 91 frames, a little over 1.5 s, enough for the
    // transition to finish and hand the score to the popup.
    step(61);
    EXPECT_FALSE(scene->isInLevelTransition());
    EXPECT_EQ(PopupDispatcher::getInstance()->getScore(), 3);
}

TEST_F(GameplaySceneTest, ACancelledGameDoesNotTellTheLastGamesReason) {
    GameplayScene* scene = startGame();
    GameManager::getInstance()->setGameoverExplanation("Cats caught your finger");
    // Both arguments are null, so the handler must not look into the touch or the event. The old
    // reason has to be cleared because GameManager keeps it from one game to the next.
    scene->onTouchCancelled(nullptr, nullptr);
    EXPECT_TRUE(scene->isGameOver());
    EXPECT_EQ(GameManager::getInstance()->getGameoverExplanation(), "");
}

TEST_F(GameplaySceneTest, TheTimerShowsTheRoundedUpSecondsAndZeroAtTheEnd) {
    GameplayScene* scene = startGame();
    leaveTitle(scene);
    scene->enteringGameplay(nullptr);
    engine::Label* timer = scene->getTimerLabel();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->getString(), "8") << "7.99 s show as 8";
    int frame = 0;
    // 59 frames take about 0.983 s and leave 7.007 s, which still rounds up to 8. The 60th brings
    // the time to 6.99 s and the label to 7.
    for (; frame < 59; ++frame) {
        scene->updateTimer(kFrame);
    }
    EXPECT_EQ(timer->getString(), "8");
    scene->updateTimer(kFrame);
    EXPECT_EQ(timer->getString(), "7") << "more than 0.99 s have passed";
    while (scene->getTimeRemaining() > 0.5f) {
        scene->updateTimer(kFrame);
    }
    EXPECT_EQ(timer->getString(), "1") << "the last second";
    // Zero is passed in directly. While any time is left, rounding up shows at least 1.
    scene->updateTimerIfRequired(0);
    EXPECT_EQ(timer->getString(), "0");
    EXPECT_EQ(scene->getDisplayedSeconds(), 0);
}

TEST_F(GameplaySceneTest, TheTitleShowsBackgroundOneAndANewGameNeverRepeatsTheLastOne) {
    // The title's draw would give background 3.
    setNextLrand48(2);
    GameplayScene* scene = startGame();
    // Reads the picture's name from the node's description, so no drawing is needed.
    auto shownImage = [&] {
        engine::NodeDescription description;
        scene->getBackgroundImage()->describe(description);
        return description.image;
    };
    EXPECT_EQ(shownImage(), "background1.png");
    EXPECT_EQ(GameManager::getInstance()->currentBackground, 1);
    leaveTitle(scene);
    // Draws of 1, 1 and then 3: the two that repeat the last picture are drawn again.
    ASSERT_TRUE(setNextLrand48Draws(3, {remainderIs(3, 0), remainderIs(3, 2)}));
    scene->performBackgroundChange(0.f);
    EXPECT_EQ(shownImage(), "background3.png");
    EXPECT_EQ(GameManager::getInstance()->currentBackground, 3);
    // 4 % 3 + 1 = 2 differs from the last background, 3, so the first draw is accepted and no
    // further ones are prepared.
    ASSERT_TRUE(setNextLrand48Draws(4, {}));
    scene->performBackgroundChange(0.f);
    EXPECT_EQ(shownImage(), "background2.png");
}

TEST_F(GameplaySceneTest, TheCalloutBoxIsHalvedOnTheLargeTabletOnly) {
    struct Case {
        engine::Size window;
        engine::Size box;
    };
    // The box is 0.7 of the width by a quarter of the height: 750 x 1334 gives 525 x 333.5. On
    // 1536 x 2048 that would be 1075.2 x 512, and both sides are halved.
    const Case cases[] = {
        {{750.f, 1334.f}, {525.f, 333.5f}},
        {{1536.f, 2048.f}, {537.6f, 256.f}},
        {{1080.f, 1920.f}, {756.f, 480.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.window.width));
        GameplayScene* scene = startGame(c.window);
        ASSERT_NE(scene, nullptr);
        scene->showCalloutText("Dodge the Cats", true);
        engine::Label* callout = scene->getCalloutLabel();
        ASSERT_NE(callout, nullptr);
        EXPECT_FLOAT_EQ(callout->getDimensions().width, c.box.width);
        EXPECT_FLOAT_EQ(callout->getDimensions().height, c.box.height);
        // A second callout replaces the first at once.
        scene->showCalloutText("Finger Released", true);
        EXPECT_NE(scene->getCalloutLabel(), callout);
        EXPECT_EQ(scene->getCalloutLabel()->getString(), "Finger Released");
        // The next case needs a game built for its own window, so the singletons go at the end of
        // each round.
        tearDownGame();
    }
}

}  // namespace
