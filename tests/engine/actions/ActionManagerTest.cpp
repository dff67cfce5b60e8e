// ActionManager: stepping, finishing, tags, pausing and edits made while actions step.
#include "engine/actions/ActionManager.h"

#include <gtest/gtest.h>

#include "support/CoreTestSupport.h"

using namespace engine;
using enginetest::CoreTest;
using enginetest::ProbeAction;

namespace {

// Puts one node into a running scene before each test. `scene_` and `node_` are plain pointers
// that hold no reference, so a test that takes the node out of the scene must not use `node_`
// afterwards unless something else keeps it.
class ActionManagerTest : public CoreTest {
  protected:
    void SetUp() override {
        CoreTest::SetUp();
        scene_ = runScene();
        node_ = Node::create();
        scene_->addChild(node_);
    }
    ActionManager* manager() { return director()->getActionManager(); }
    Scene* scene_ = nullptr;
    Node* node_ = nullptr;
};

TEST_F(ActionManagerTest, StepsUntilDoneThenStopsAndDropsTheAction) {
    std::vector<std::string> log;
    ProbeAction* action = ProbeAction::create(1.f, &log);
    // The manager drops a finished action, so the test needs its own reference to read the action
    // afterwards.
    RefPtr<ProbeAction> keep(action);
    node_->runAction(action);
    EXPECT_EQ(action->getTarget(), node_);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 1u);

    // Four steps of 0.25 s use up the 1 s duration. The fifth frame must find nothing to step,
    // which is why the count stays at 4.
    stepFrames(5, 0.25f);
    EXPECT_EQ(action->steps(), 4);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "stop"}));
    EXPECT_EQ(action->getTarget(), nullptr);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(action->getReferenceCount(), 1u) << "the manager let go of it";
}

TEST_F(ActionManagerTest, TagsFindAndStopActions) {
    ProbeAction* a = ProbeAction::create(10.f);
    ProbeAction* b = ProbeAction::create(10.f);
    ProbeAction* c = ProbeAction::create(10.f);
    a->setTag(1);
    b->setTag(2);
    c->setTag(2);
    node_->runAction(a);
    node_->runAction(b);
    node_->runAction(c);
    EXPECT_EQ(node_->getActionByTag(2), b);
    EXPECT_EQ(node_->getActionByTag(3), nullptr);

    // Stops only the first match: `b` goes, and `c` with the same tag stays.
    node_->stopActionByTag(2);
    EXPECT_EQ(node_->getActionByTag(2), c);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 2u);
    // `runAction` returns the action, so the tag can be set in place. Two actions now carry tag 2,
    // and stopping both leaves just `a`.
    node_->runAction(ProbeAction::create(10.f))->setTag(2);
    node_->stopAllActionsByTag(2);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 1u);
    node_->stopAction(a);
    EXPECT_EQ(manager()->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, PausedTargetsDoNotStep) {
    ProbeAction* action = ProbeAction::create(10.f);
    node_->runAction(action);
    node_->pause();
    stepFrames(3);
    EXPECT_EQ(action->steps(), 0);
    node_->resume();
    stepFrames(1);
    EXPECT_EQ(action->steps(), 1);
}

TEST_F(ActionManagerTest, AnActionStoppingItselfAndRemovingItsNodeMidStepIsSafe) {
    ProbeAction* action = ProbeAction::create(10.f);
    Node* node = node_;
    // The second statement reads a capture stored inside the very action that the first one stops,
    // so that action has to outlive its own step.
    action->onStep = [node] {
        node->stopAllActions();    // removes the action that is stepping
        node->removeFromParent();  // and the node it runs on
    };
    ProbeAction* sibling = ProbeAction::create(10.f);
    RefPtr<ProbeAction> keepSibling(sibling);
    // The order counts: `action` is added first and steps first, so `sibling` is still waiting
    // when the node goes.
    node_->runAction(action);
    node_->runAction(sibling);
    stepFrames(3);  // ASan reports a use after free if either outlived its last reference
    EXPECT_EQ(sibling->steps(), 0) << "removed with its target before its turn";
    EXPECT_EQ(sibling->getReferenceCount(), 1u);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
    EXPECT_EQ(manager()->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, ActionsAddedWhileSteppingStartNextFrame) {
    ProbeAction* added = ProbeAction::create(10.f);
    RefPtr<ProbeAction> keep(added);
    ProbeAction* first = ProbeAction::create(10.f);
    Node* node = node_;
    first->onStep = [node, added, first] {
        // The step count has already risen when `onStep` runs, so this holds in the first step
        // only and `added` is started once.
        if (first->steps() == 1) {
            node->runAction(added);
        }
    };
    node_->runAction(first);
    stepFrames(1);
    EXPECT_EQ(added->steps(), 0);
    EXPECT_EQ(added->getTarget(), node_);
    stepFrames(1);
    EXPECT_EQ(added->steps(), 1);
}

TEST_F(ActionManagerTest, RunActionKeepsTheTargetAlive) {
    Node* loose = Node::create();
    RefPtr<Node> watch(loose);
    loose->runAction(ProbeAction::create(0.05f));
    EXPECT_EQ(loose->getReferenceCount(), 3u);  // pool, watch, manager
    scene_->addChild(loose);
    loose->removeFromParent();  // cleanup drops the action and the manager's reference
    // Removal took away the scene's and the manager's references. This frame releases the pool's,
    // leaving only `watch`.
    stepFrames(1);
    EXPECT_EQ(loose->getReferenceCount(), 1u);
}

}  // namespace
