// AppDelegate: the context attributes, the launch sequence, and leaving and coming back.
#include "AppDelegate.h"

#include <gtest/gtest.h>

#include "AudioManager.h"
#include "GameManager.h"
#include "GameplayScene.h"
#include "HunterBot.h"
#include "engine/audio/AudioEngine.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/SpriteFrame.h"
#include "engine/storage/FileUtils.h"
#include "support/GameTeardown.h"
#include "support/TempWritableFolder.h"

namespace {

// Runs a real AppDelegate against the engine's singletons, with the assets folder on the search
// path and a 750 by 1334 frame, and reads the results back from the Director, the GLView and the
// recorded audio calls. The singletons outlive a single method call, so SetUp puts them in a known
// state and TearDown destroys the game's before the search paths are cleared. A launch only queues
// its scene: tests that look at the running scene turn the main loop once first. Audio is judged
// by the names and counts of recorded calls, not by sound.
class AppDelegateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto* files = engine::FileUtils::getInstance();
        files->clearSearchPaths();
        files->addSearchPath(ZELLIVAN_ASSETS_DIR, true);
        engine::GLView::setDefaultFrameSize(engine::Size(750.f, 1334.f));
        engine::AudioEngine::getInstance()->setBackend(nullptr);
    }
    void TearDown() override {
        destroyGameSingletons();
        engine::FileUtils::getInstance()->clearSearchPaths();
    }
    // Dereferences the recording back end unchecked, so a test must not install another back end
    // before using it.
    engine::RecordingAudioBackend& audio() {
        return *engine::AudioEngine::getInstance()->getRecording();
    }

    // Members are built before SetUp and destroyed after TearDown, in reverse order, so the folder
    // is still there while the singletons and then the delegate go away.
    TempWritableFolder folder;
    AppDelegate app;
};

TEST_F(AppDelegateTest, AsksForAnRgba8SurfaceWithDepthAndStencil) {
    // Ones differ from the expected 8 and 24, so a field that initGLContextAttrs() left alone
    // would fail its check.
    engine::GLView::setGLContextAttrs(engine::GLContextAttrs{1, 1, 1, 1, 1, 1});
    app.initGLContextAttrs();
    const engine::GLContextAttrs attrs = engine::GLView::getGLContextAttrs();
    EXPECT_EQ(attrs.redBits, 8);
    EXPECT_EQ(attrs.greenBits, 8);
    EXPECT_EQ(attrs.blueBits, 8);
    EXPECT_EQ(attrs.alphaBits, 8);
    EXPECT_EQ(attrs.depthBits, 24);
    EXPECT_EQ(attrs.stencilBits, 8);
}

TEST_F(AppDelegateTest, LaunchRunsTheGameplaySceneWithTheSheetAndTheLoopingMusic) {
    engine::Director* director = engine::Director::getInstance();
    // Switched on first, so that the later check proves the launch itself turned it off.
    director->setDisplayStats(true);
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    engine::GLView* view = director->getOpenGLView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getViewName(), "Zellivan");
    EXPECT_EQ(director->getWinSize(), engine::Size(750.f, 1334.f));
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_EQ(director->getAnimationInterval(), 1.0 / 60.0);
    EXPECT_NE(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("Logo2.png"), nullptr);

    // The zero step lets the loop take up the scene without moving time forward.
    director->mainLoop(0.f);
    engine::Scene* running = director->getRunningScene();
    ASSERT_NE(running, nullptr);
    ASSERT_EQ(running->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<GameplayScene*>(running->getChildren().front()), nullptr);
    ASSERT_EQ(audio().count("playBackgroundMusic"), 1u);
    // The count above is exactly one, so this loop checks the loop flag of that single call.
    for (const engine::AudioCall& call : audio().calls()) {
        if (call.op == "playBackgroundMusic") {
            EXPECT_TRUE(call.loop);
        }
    }
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
}

TEST_F(AppDelegateTest, ASecondLaunchNoticeKeepsTheViewAndTheScene) {
    engine::Director* director = engine::Director::getInstance();
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    director->mainLoop(0.f);
    engine::GLView* view = director->getOpenGLView();
    engine::Scene* scene = director->getRunningScene();
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    director->mainLoop(0.f);
    EXPECT_EQ(director->getOpenGLView(), view);
    EXPECT_EQ(director->getRunningScene(), scene);
    EXPECT_EQ(director->getSceneStackSize(), 1u);
    // The hunters are reached through GameManager, not the scene, so this would catch a second
    // launch that had parented them to another layer while the running scene stayed the same.
    for (HunterBot* hunter : GameManager::getInstance()->hunters) {
        EXPECT_EQ(hunter->getParent(), scene->getChildren().front()) << "the cats are the scene's";
    }
}

TEST_F(AppDelegateTest, TheBackgroundStopsFramesAndMusicAndTheForegroundRestartsThem) {
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    engine::Director* director = engine::Director::getInstance();
    app.applicationDidEnterBackground();
    EXPECT_FALSE(director->isAnimating());
    // Nothing was cleared since the launch, so a count of one also shows that launching pauses no
    // music.
    EXPECT_EQ(audio().count("pauseBackgroundMusic"), 1u);
    app.applicationWillEnterForeground();
    EXPECT_TRUE(director->isAnimating());
    EXPECT_EQ(audio().count("resumeBackgroundMusic"), 1u);
}

TEST_F(AppDelegateTest, TheForegroundKeepsSwitchedOffMusicSilent) {
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    AudioManager::getInstance()->toggleMusic();
    ASSERT_FALSE(AudioManager::getInstance()->shouldPlayMusic());
    app.applicationDidEnterBackground();
    // Drops the calls made by the launch, the toggle and the pause; what is counted below comes
    // from the return to the foreground alone.
    audio().clear();
    app.applicationWillEnterForeground();
    EXPECT_TRUE(engine::Director::getInstance()->isAnimating());
    EXPECT_EQ(audio().count("resumeBackgroundMusic"), 0u);
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
}

}  // namespace
