// Director: scene switching, the frame loop's order, stopped animation and teardown.
#include "engine/director/Director.h"

#include <gtest/gtest.h>

#include "engine/actions/ActionManager.h"
#include "engine/director/GLView.h"
#include "engine/scene/Scheduler.h"
#include "support/CoreTestSupport.h"

using namespace engine;
using enginetest::CoreTest;
using enginetest::LoggingNode;
using enginetest::ProbeAction;

namespace {

using DirectorTest = CoreTest;
using Log = std::vector<std::string>;

// A scene holding one logging node, so the scene's own notifications show up in the log.
Scene* loggingScene(const std::string& name, Log* log) {
    Scene* scene = Scene::create();
    // The node keeps the log pointer, so the log must outlive the scene.
    scene->addChild(LoggingNode::create(name, log));
    return scene;
}

TEST_F(DirectorTest, ReplacingASceneExitsTheOldOneBeforeEnteringTheNewOneAtTheNextFrame) {
    director()->runWithScene(loggingScene("first", &log_));
    EXPECT_EQ(director()->getRunningScene(), nullptr) << "the switch waits for a frame";
    director()->mainLoop(0.f);
    EXPECT_EQ(log_, (Log{"first enter", "first entered"}));

    log_.clear();
    Scene* second = loggingScene("second", &log_);
    director()->replaceScene(second);
    director()->mainLoop(0.f);
    // The old scene is both exited and cleaned up before the new one enters, so the two are never
    // active together. Replacing swaps the top of the stack, which is why its size stays 1.
    EXPECT_EQ(log_, (Log{"first exit", "first cleanup", "second enter", "second entered"}));
    EXPECT_EQ(director()->getRunningScene(), second);
    EXPECT_EQ(director()->getSceneStackSize(), 1u);
}

TEST_F(DirectorTest, PushAndPopKeepTheSceneBelowWithoutCleaningItUp) {
    director()->runWithScene(loggingScene("base", &log_));
    director()->mainLoop(0.f);
    director()->pushScene(loggingScene("top", &log_));
    director()->mainLoop(0.f);
    director()->popScene();
    director()->mainLoop(0.f);
    // The base scene exits when covered but has no cleanup entry, and it enters again after the
    // pop. The popped scene gets both exit and cleanup.
    EXPECT_EQ(log_, (Log{"base enter", "base entered", "base exit", "top enter", "top entered",
                         "top exit", "top cleanup", "base enter", "base entered"}));
    EXPECT_EQ(director()->getSceneStackSize(), 1u);
}

TEST_F(DirectorTest, TheSwitchHappensAfterTheSchedulerOfThatFrame) {
    Scene* first = runScene();
    auto* ticker = LoggingNode::create("ticker", nullptr);
    // The switch lets go of the old scene and its children, so this reference keeps the ticker
    // readable after the frame.
    RefPtr<LoggingNode> keep(ticker);
    first->addChild(ticker);
    ticker->scheduleUpdate();
    director()->replaceScene(Scene::create());
    director()->mainLoop(0.1f);
    EXPECT_EQ(ticker->updates.size(), 1u) << "the old scene still ticks in the switching frame";
}

TEST_F(DirectorTest, StoppedAnimationFreezesTicksButStillDrainsThePool) {
    Scene* scene = runScene();
    auto* node = LoggingNode::create("node", nullptr);
    scene->addChild(node);
    node->scheduleUpdate();
    node->schedule(&LoggingNode::tick);
    // The duration is long enough that the action is still running when the steps are counted
    // again after the restart.
    ProbeAction* action = ProbeAction::create(10.f);
    node->runAction(action);
    int inputs = 0;
    director()->setInputHook([&] { ++inputs; });
    int draws = 0;
    director()->setDrawHook([&](Scene*) { ++draws; });
    stepFrames(1);
    // Taken after one normal frame, so the stopped frames can be shown not to add to it.
    std::uint64_t frames = director()->getTotalFrames();

    director()->stopAnimation();
    Node* orphan = Node::create();
    // With the pool's reference this makes two. A count of 1 after the stopped frames shows that
    // the pool gave up its own.
    RefPtr<Node> watch(orphan);
    stepFrames(5);
    EXPECT_EQ(node->updates.size(), 1u);
    EXPECT_EQ(node->ticks.size(), 1u);
    EXPECT_EQ(action->steps(), 1);
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(director()->getTotalFrames(), frames);
    // One normal frame and five stopped ones each call the input hook, while the draw hook was
    // called in the first alone.
    EXPECT_EQ(inputs, 6) << "the back end still gets to read its input";
    EXPECT_EQ(orphan->getReferenceCount(), 1u) << "the pool is drained while stopped";

    director()->startAnimation();
    stepFrames(1);
    // Exactly one more update shows that the five stopped frames are not made up for on restart.
    EXPECT_EQ(node->updates.size(), 2u);
    EXPECT_EQ(action->steps(), 2);
    EXPECT_EQ(draws, 2);
}

TEST_F(DirectorTest, AFrameStartedInsideAFrameIsIgnored) {
    runScene();
    std::uint64_t before = director()->getTotalFrames();
    // The hook runs inside a frame and asks for another. If the inner call were carried out it
    // would reach the hook again and recurse without end, so it has to return at once and leave
    // the frame count alone.
    director()->setInputHook([this] { director()->mainLoop(1.f); });
    stepFrames(2);
    EXPECT_EQ(director()->getTotalFrames(), before + 2);
}

TEST_F(DirectorTest, AfterDrawCallbacksRunOnceAfterTheDraw) {
    runScene();
    director()->setDrawHook([&](Scene*) { log_.push_back("draw"); });
    director()->addAfterDrawCallback([&] {
        log_.push_back("after");
        // A callback added while callbacks run waits for the next frame. Frame one logs "draw" and
        // "after", frame two "draw" and "next frame", and frame three just "draw", as neither
        // callback is run twice.
        director()->addAfterDrawCallback([&] { log_.push_back("next frame"); });
    });
    stepFrames(3);
    EXPECT_EQ(log_, (Log{"draw", "after", "draw", "next frame", "draw"}));

    // Without anything drawing they still run, right after the scheduler.
    director()->setDrawHook(nullptr);
    bool ran = false;
    director()->addAfterDrawCallback([&] { ran = true; });
    stepFrames(1);
    EXPECT_TRUE(ran);
}

TEST_F(DirectorTest, TheViewSetsTheWindowSize) {
    GLView* view = GLView::createWithRect("Zellivan", Rect(0, 0, 1536, 2048));
    director()->setOpenGLView(view);
    EXPECT_EQ(director()->getOpenGLView(), view);
    // Both sizes come from the view's frame. A view made without a rectangle falls back to the
    // default frame size.
    EXPECT_EQ(director()->getWinSize(), Size(1536, 2048));
    EXPECT_EQ(director()->getVisibleSize(), Size(1536, 2048));
    EXPECT_EQ(GLView::create("x")->getFrameSize(), GLView::getDefaultFrameSize());
    EXPECT_EQ(GLView::getDefaultFrameSize(), Size(750, 1334));
}

TEST_F(DirectorTest, DestroyInstanceEndsTheRunningSceneAndResetsTheServices) {
    director()->runWithScene(loggingScene("only", &log_));
    director()->mainLoop(0.f);
    Node* survivor = Node::create();
    // The survivor is held by the pool, the scene, this pointer and whatever its action and timer
    // retain. After the teardown this pointer must be the last holder.
    RefPtr<Node> keep(survivor);
    director()->getRunningScene()->addChild(survivor);
    survivor->runAction(ProbeAction::create(10.f));
    survivor->schedule(&Node::update, 0.1f);

    Director::destroyInstance();
    EXPECT_EQ(log_, (Log{"only enter", "only entered", "only exit", "only cleanup"}));
    EXPECT_EQ(AutoreleasePool::getInstance().size(), 0u);
    // This has to come before the director() calls below, which work on a newly made instance with
    // no actions and no scene.
    EXPECT_EQ(Director::getInstanceIfCreated(), nullptr);
    EXPECT_EQ(survivor->getReferenceCount(), 1u) << "scene and action manager let go";
    EXPECT_EQ(director()->getActionManager()->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(director()->getRunningScene(), nullptr);
}

}  // namespace
