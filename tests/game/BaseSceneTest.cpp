// BaseScene: what construction records, the off-screen sides, the master node's slides, the
// drifting backing, the background builders and the popup a dying scene takes down.
#include "BaseScene.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "PopupDispatcher.h"
#include "ScaleManager.h"
#include "ScreenManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrame.h"
#include "engine/storage/FileUtils.h"
#include "support/GameTeardown.h"
#include "support/TempWritableFolder.h"

namespace {

// Puts a bare BaseScene subclass through its construction, slides, backgrounds and popups,
// checking node positions and the state of the singletons it talks to. The window size is held by
// three of those singletons and is read when a scene is built, so it must be set before
// TestScene::create(). Tests of movement place the layer in a running engine scene and advance
// time by hand through the Director's main loop, so durations become counts of frames of this
// length.
constexpr float kFrame = 1.f / 60.f;

class TestScene : public BaseScene {
  public:
    // A failed init() deletes the object and gives null. On success the autorelease pool owns the
    // reference, so a scene that must outlive a drain needs a parent or a RefPtr.
    static TestScene* create() {
        auto* scene = new TestScene();
        if (!scene->init()) {
            delete scene;
            return nullptr;
        }
        scene->autorelease();
        return scene;
    }
    // Has the signature the slide expects of its callback, and keeps the arguments so a test can
    // check how often it ran and with what.
    void slideFinished(engine::Node* node, void* data) { slides.emplace_back(node, data); }
    std::vector<std::pair<engine::Node*, void*>> slides;
};

class BaseSceneTest : public ::testing::Test {
  protected:
    // The assets path must be in place before the sprite sheet is loaded, since the sheet is named
    // without a folder.
    void SetUp() override {
        auto* files = engine::FileUtils::getInstance();
        files->clearSearchPaths();
        files->addSearchPath(ZELLIVAN_ASSETS_DIR, true);
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
            "game_art-0001-default.plist");
        engine::AudioEngine::getInstance()->setBackend(nullptr);
        useWindow(engine::Size(750.f, 1334.f));
    }
    void TearDown() override {
        destroyGameSingletons();
        engine::FileUtils::getInstance()->clearSearchPaths();
    }

    // Sets the size in the Director, the ScreenManager and the ScaleManager together, so they do
    // not disagree. Scenes already built keep the size they recorded.
    void useWindow(engine::Size size) {
        engine::Director::getInstance()->setWinSize(size);
        ScreenManager::getInstance()->setScreenSize(size);
        ScaleManager::getInstance()->setScaleValues(size);
    }
    // The scene inside a running engine scene, so that its actions and updates tick.
    TestScene* runScene() {
        TestScene* layer = TestScene::create();
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(layer);
        engine::Director::getInstance()->runWithScene(scene);
        // One turn with no time passing makes the scene the running one, so the frames a test
        // counts afterwards start from zero.
        step(1, 0.f);
        return layer;
    }
    // Advances the engine by frames times dt seconds; long animations can pass a large dt in place
    // of thousands of frames.
    void step(int frames, float dt = kFrame) {
        for (int i = 0; i < frames; ++i) {
            engine::Director::getInstance()->mainLoop(dt);
        }
    }

    TempWritableFolder folder;
};

TEST_F(BaseSceneTest, ConstructionRecordsTheWindowAndWhetherItIsTall) {
    struct Case {
        engine::Size window;
        bool tall;
    };
    // A window is tall from a height to width ratio of 1.62, that value included: 1620 / 1000
    // counts, 1619 / 1000 (1.619) does not.
    const Case cases[] = {
        {{640.f, 1136.f}, true},                              // 1.775
        {{768.f, 1024.f}, false},                             // 1.33
        {{750.f, 1334.f}, true},   {{1000.f, 1620.f}, true},  // exactly 1.62
        {{1000.f, 1619.f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.window.width) + " x " + std::to_string(c.window.height));
        useWindow(c.window);
        TestScene* scene = TestScene::create();
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->getWinSize(), c.window);
        EXPECT_EQ(scene->isTallScreen(), c.tall);
        EXPECT_EQ(PopupDispatcher::getInstance()->getWindowSize(), c.window);
        engine::Node* master = scene->getMasterNode();
        ASSERT_NE(master, nullptr);
        EXPECT_EQ(master->getParent(), scene);
        EXPECT_EQ(master->getLocalZOrder(), 1);
        EXPECT_EQ(master->getPosition(), engine::Point::ZERO);
        EXPECT_FALSE(scene->isSlidingOff());
        EXPECT_EQ(scene->getBackingSprite(), nullptr);
    }
}

TEST_F(BaseSceneTest, OffscreenPositionsAreOneWindowAwayAndAnUnknownSideIsTheRight) {
    TestScene* scene = TestScene::create();
    // An offset from the origin shows that the result is relative to the scene's own position: up
    // gives y = 20 + 1334 = 1354, left gives x = 10 - 750 = -740.
    scene->setPosition(engine::Point(10.f, 20.f));
    struct Case {
        int side;
        engine::Point expected;
    };
    const Case cases[] = {
        {FlyOffScreenUp, {10.f, 20.f + 1334.f}},
        {FlyOffScreenRight, {10.f + 750.f, 20.f}},
        {FlyOffScreenDown, {10.f, 20.f - 1334.f}},
        {FlyOffScreenLeft, {10.f - 750.f, 20.f}},
        {4, {10.f + 750.f, 20.f}},
        {-1, {10.f + 750.f, 20.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("side " + std::to_string(c.side));
        const auto side = static_cast<FlyOffScreen>(c.side);
        EXPECT_EQ(scene->getOffscreenPosition(side), c.expected);
        scene->initMasterNodePositionOffScreen(side);
        EXPECT_EQ(scene->getMasterNode()->getPosition(), c.expected);
    }
}

TEST_F(BaseSceneTest, TheMasterNodeSlidesOffThenCallsBackAndSlidesOnAgain) {
    TestScene* scene = runScene();
    // Only the address matters: the callback must receive this same pointer back.
    int data = 7;
    scene->slideMasterNodeOffScreen(FlyOffScreenLeft, &TestScene::slideFinished, &data);
    EXPECT_TRUE(scene->isSlidingOff());
    // 33 frames are 0.55 s: the 0.5 s move is over, but the callback is not due until 0.6 s. The
    // six frames after that reach 0.65 s.
    step(33);  // past the 0.5 s move
    EXPECT_EQ(scene->getMasterNode()->getPosition(), engine::Point(-750.f, 0.f));
    EXPECT_TRUE(scene->slides.empty()) << "the call waits for the 0.1 s pause";
    step(6);
    ASSERT_EQ(scene->slides.size(), 1u);
    EXPECT_EQ(scene->slides[0].first, scene->getMasterNode());
    EXPECT_EQ(scene->slides[0].second, &data);

    scene->slideMasterNodeOnScreen();
    step(6);
    EXPECT_EQ(scene->getMasterNode()->getPosition(), engine::Point(-750.f, 0.f))
        << "it waits 0.1 s first";
    // 38 frames in all, about 0.63 s, which covers the 0.1 s wait and a 0.5 s move.
    step(32);
    EXPECT_EQ(scene->getMasterNode()->getPosition(), engine::Point::ZERO);
    // Still the one call from sliding off; sliding on reports to nobody.
    EXPECT_EQ(scene->slides.size(), 1u);
}

TEST_F(BaseSceneTest, TheSpaceBackingCrossesOneWindowWidthIn400SecondsAndStops) {
    TestScene* scene = runScene();
    scene->addSpaceBacking(128.f);
    engine::Sprite* backing = scene->getBackingSprite();
    ASSERT_NE(backing, nullptr);
    EXPECT_EQ(backing->getParent(), scene);
    EXPECT_EQ(backing->getOpacity(), 128);
    EXPECT_EQ(backing->getAnchorPoint(), engine::Point(0.3f, 0.5f));
    EXPECT_EQ(backing->getPosition(), engine::Point(375.f, 667.f));
    // Two steps make 200 s, half of the 400, where x is half of the 750 width, 375. The three
    // steps after them bring the total to 500 s, past the end, and x must stay at 750.
    step(2, 100.f);
    EXPECT_FLOAT_EQ(backing->getPositionX(), 375.f);
    EXPECT_FLOAT_EQ(backing->getPositionY(), 667.f);
    step(3, 100.f);
    EXPECT_FLOAT_EQ(backing->getPositionX(), 750.f) << "it stops after a whole width";
}

TEST_F(BaseSceneTest, BackgroundBuildersCentreTheirFrame) {
    struct Case {
        void (*build)(TestScene*);
        const char* frame;
    };
    // The lambdas capture nothing, so they convert to the plain function pointer. The last row
    // casts a number outside the named windows and expects the gameplay frame as the fallback.
    const Case cases[] = {
        {[](TestScene* s) { s->addStandardBackgroundImage(); }, "ScreenBackground_Teal.png"},
        {[](TestScene* s) { s->addBackgroundImageLines(); }, "background_01.png"},
        {[](TestScene* s) { s->addBackgroundWindow(BackgroundWindowStore); }, "storeWindow_01.png"},
        {[](TestScene* s) { s->addBackgroundWindow(BackgroundWindowBoostSelection); },
         "boostSelectionWindow_01.png"},
        {[](TestScene* s) { s->addBackgroundWindow(static_cast<BackgroundWindow>(9)); },
         "gameplayWindow_01.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        TestScene* scene = TestScene::create();
        c.build(scene);
        engine::Sprite* sprite = nullptr;
        // The scene also holds its master node, so the cast picks out the sprite among the
        // children.
        for (engine::Node* child : scene->getChildren()) {
            if (auto* found = dynamic_cast<engine::Sprite*>(child)) {
                sprite = found;
            }
        }
        ASSERT_NE(sprite, nullptr);
        engine::NodeDescription description;
        sprite->describe(description);
        EXPECT_EQ(description.image, c.frame);
        EXPECT_EQ(sprite->getPosition(), engine::Point(375.f, 667.f));
        EXPECT_EQ(sprite->getAnchorPoint(), engine::Point::ANCHOR_MIDDLE);
    }
}

TEST_F(BaseSceneTest, PopCurrentScenePopsTheEnginesScene) {
    // A first scene lies underneath, so the stack goes from two to one and the pop does not empty
    // it.
    runScene();
    engine::Director* director = engine::Director::getInstance();
    TestScene* top = TestScene::create();
    engine::Scene* pushed = engine::Scene::create();
    pushed->addChild(top);
    director->pushScene(pushed);
    step(1);
    ASSERT_EQ(director->getSceneStackSize(), 2u);
    // The stack size is read straight after the pop, with no turn of the main loop between.
    top->popCurrentScene(nullptr);
    EXPECT_EQ(director->getSceneStackSize(), 1u);
}

TEST_F(BaseSceneTest, ASceneDestroyedUnderItsPopupTakesThePopupDown) {
    PopupDispatcher* popups = PopupDispatcher::getInstance();
    {
        engine::RefPtr<TestScene> scene(TestScene::create());
        scene->showWaitingPopup("Waiting...");
        ASSERT_TRUE(popups->isPopupShowing());
        EXPECT_EQ(popups->getDelegateScene(), scene.get());
        // Drops the pool's reference from create(), leaving the RefPtr's as the last one. The
        // scene then dies at the end of this block; without the drain it would live on and its
        // popup would still be showing.
        engine::AutoreleasePool::getInstance().drain();
    }
    EXPECT_FALSE(popups->isPopupShowing());
    EXPECT_EQ(popups->getDelegateScene(), nullptr);

    // Another scene's popup is that scene's business.
    engine::RefPtr<TestScene> owner(TestScene::create());
    owner->showWaitingPopup("Still waiting...");
    {
        engine::RefPtr<TestScene> other(TestScene::create());
        // This drain also releases the pool's hold on owner, which survives through its own
        // RefPtr, so only the other scene is destroyed here.
        engine::AutoreleasePool::getInstance().drain();
    }
    EXPECT_TRUE(popups->isPopupShowing());
    EXPECT_EQ(popups->getDelegateScene(), owner.get());
    // Taken down while owner, its delegate, is still alive.
    popups->hidePopup();
}

}  // namespace
