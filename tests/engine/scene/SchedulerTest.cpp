// Scheduler: per-node updates and member-function timers, driven through Director::mainLoop.
#include "engine/scene/Scheduler.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/CoreTestSupport.h"

using namespace engine;
using enginetest::CoreTest;
using enginetest::kFrame;
using enginetest::LoggingNode;

namespace {

// Puts a running scene in place before each test, so nodes made with addNode() receive time as
// soon as frames are stepped. Tests that need a node outside the scene create it directly.
class SchedulerTest : public CoreTest {
  protected:
    // The scene holds the node, so the returned pointer needs no extra reference as long as the
    // node stays a child.
    LoggingNode* addNode(const std::string& name = "n") {
        LoggingNode* node = LoggingNode::create(name, nullptr);
        scene_->addChild(node);
        return node;
    }
    void SetUp() override {
        // The base fixture comes first, so that runScene() works on an engine that is already set
        // up.
        CoreTest::SetUp();
        scene_ = runScene();
    }
    Scene* scene_ = nullptr;
};

TEST_F(SchedulerTest, OneShotFiresOnceAtItsDelayWithTheElapsedTime) {
    LoggingNode* node = addNode();
    node->scheduleOnce(&LoggingNode::tick, 0.5f);
    EXPECT_TRUE(node->isScheduled(&LoggingNode::tick));

    stepFrames(29);
    EXPECT_TRUE(node->ticks.empty());
    stepFrames(1);  // 30 frames of 1/60 s = 0.5 s
    ASSERT_EQ(node->ticks.size(), 1u);
    // The callback gets the whole time since scheduling, not the length of the last frame, which
    // would be about 0.017.
    EXPECT_NEAR(node->ticks[0], 0.5f, 1e-4f);
    EXPECT_FALSE(node->isScheduled(&LoggingNode::tick));

    // Two more seconds, four times the delay, would expose a timer that repeats.
    stepFrames(120);
    EXPECT_EQ(node->ticks.size(), 1u);
}

TEST_F(SchedulerTest, ReschedulingAPendingOneShotRestartsItFromZero) {
    LoggingNode* node = addNode();
    node->scheduleOnce(&LoggingNode::tick, 0.5f);
    stepFrames(20);
    node->scheduleOnce(&LoggingNode::tick, 0.5f);
    // Now 49 frames have passed since the first call but only 29 since the second. The original
    // schedule would have fired at frame 30.
    stepFrames(29);
    EXPECT_TRUE(node->ticks.empty()) << "the first schedule must not fire at its old time";
    stepFrames(1);
    ASSERT_EQ(node->ticks.size(), 1u);
    // The elapsed time restarts as well. Counted from the first call it would be 50 / 60 = 0.83.
    EXPECT_NEAR(node->ticks[0], 0.5f, 1e-4f);
    stepFrames(60);
    EXPECT_EQ(node->ticks.size(), 1u);
}

TEST_F(SchedulerTest, UnscheduleAndIsScheduled) {
    LoggingNode* node = addNode();
    EXPECT_FALSE(node->isScheduled(&LoggingNode::tick));
    node->schedule(&LoggingNode::tick, 0.1f);
    node->schedule(&LoggingNode::other);
    EXPECT_TRUE(node->isScheduled(&LoggingNode::tick));
    EXPECT_TRUE(node->isScheduled(&LoggingNode::other));
    node->unschedule(&LoggingNode::tick);
    EXPECT_FALSE(node->isScheduled(&LoggingNode::tick));
    EXPECT_TRUE(node->isScheduled(&LoggingNode::other));
    // Half a second is several times tick's interval of 0.1, so silence means it was removed and
    // is not merely waiting. other has no interval and runs in each of the 30 frames.
    stepFrames(30);
    EXPECT_TRUE(node->ticks.empty());
    EXPECT_EQ(node->others.size(), 30u);
    node->unscheduleAllCallbacks();
    EXPECT_FALSE(node->isScheduled(&LoggingNode::other));
}

// One row of the timer table. repeat counts the runs after the first, so 2 means three runs in
// total. A delay replaces the wait before the first run and the interval applies from then on.
struct TimerCase {
    const char* name;
    float interval;
    unsigned repeat;
    float delay;
    int frames;
    std::vector<int> fireFrames;  // 1-based frame numbers at which the timer fires
};

TEST_F(SchedulerTest, IntervalRepeatAndDelay) {
    // At 60 frames a second 0.05 s is 3 frames and 0.1 s is 6. "delay then interval" therefore
    // fires at frame 6, once more at 6 + 3 = 9, and then stops because its single repeat is used
    // up.
    const TimerCase cases[] = {
        {"every frame, forever", 0.f, REPEAT_FOREVER, 0.f, 3, {1, 2, 3}},
        {"every frame, two repeats", 0.f, 2, 0.f, 6, {1, 2, 3}},
        {"every 0.05 s", 0.05f, REPEAT_FOREVER, 0.f, 10, {3, 6, 9}},
        {"delay then interval", 0.05f, 1, 0.1f, 20, {6, 9}},
        {"delay then every frame", 0.f, 2, 0.05f, 10, {3, 4, 5}},
    };
    for (const TimerCase& c : cases) {
        LoggingNode* node = addNode(c.name);
        std::vector<int> fired;
        // Declared outside the loop because the callback reads it through a reference to learn
        // which frame it is in.
        int frame = 0;
        node->onTick = [&] { fired.push_back(frame); };
        node->schedule(&LoggingNode::tick, c.interval, c.repeat, c.delay);
        for (frame = 1; frame <= c.frames; ++frame) {
            director()->mainLoop(kFrame);
        }
        EXPECT_EQ(fired, c.fireFrames) << c.name;
        // The callback refers to this iteration's fired and frame. An endless timer left in the
        // scene would keep running during the next row and write to variables that no longer
        // exist.
        node->removeFromParent();
    }
}

TEST_F(SchedulerTest, IntervalTimerReceivesTheTimeSinceItsLastRun) {
    LoggingNode* node = addNode();
    node->schedule(&LoggingNode::tick, 0.25f);
    stepFrames(3, 0.1f);  // 0.1, 0.2, 0.3 -> fires with 0.3
    stepFrames(3, 0.1f);  // fires again after 0.3 more
    ASSERT_EQ(node->ticks.size(), 2u);
    EXPECT_NEAR(node->ticks[0], 0.3f, 1e-5f);
    // The 0.05 by which the first run overshot is not carried over. If it were, the second run
    // would come after two frames, with 0.2.
    EXPECT_NEAR(node->ticks[1], 0.3f, 1e-5f);
}

TEST_F(SchedulerTest, ABrokenFrameDeltaCountsAsNoTime) {
    LoggingNode* node = addNode();
    node->scheduleOnce(&LoggingNode::tick, 0.25f);
    // Added to the elapsed time, NaN would spoil every later comparison, -1 would push the timer
    // back by a second and infinity would fire it at once.
    for (float broken : {std::nanf(""), -1.f, INFINITY}) {
        director()->mainLoop(broken);
    }
    EXPECT_TRUE(node->ticks.empty());
    stepFrames(3, 0.1f);
    ASSERT_EQ(node->ticks.size(), 1u);
    // Exactly the three good frames are counted, so the broken ones left nothing behind.
    EXPECT_NEAR(node->ticks[0], 0.3f, 1e-5f);
}

TEST_F(SchedulerTest, CallbacksScheduledDuringATickStartNextFrameAndRemovedOnesAreSkipped) {
    LoggingNode* a = addNode("a");
    LoggingNode* b = addNode("b");
    a->onTick = [a, b] {
        // Limits the hook to the first tick, so the second frame does not schedule other again.
        if (a->ticks.size() == 1) {
            b->unschedule(&LoggingNode::tick);  // b comes later in this frame: skipped
            a->schedule(&LoggingNode::other);   // new: first run next frame
        }
    };
    // a is scheduled before b and so runs first, which is what lets its hook stop b within the
    // same frame.
    a->schedule(&LoggingNode::tick);
    b->schedule(&LoggingNode::tick);
    stepFrames(1);
    EXPECT_EQ(a->ticks.size(), 1u);
    EXPECT_TRUE(b->ticks.empty());
    EXPECT_TRUE(a->others.empty());
    stepFrames(1);
    EXPECT_EQ(a->others.size(), 1u);
}

TEST_F(SchedulerTest, OneShotMayScheduleItselfAgainFromItsOwnCallback) {
    LoggingNode* node = addNode();
    node->onTick = [node] {
        // The tick is recorded before the hook runs, so the hook sees sizes 1, 2 and 3. It
        // schedules again after the first two and stops at the third.
        if (node->ticks.size() < 3) {
            node->scheduleOnce(&LoggingNode::tick, 0.1f);
        }
    };
    node->scheduleOnce(&LoggingNode::tick, 0.1f);
    // Ten frames leave room for more than three runs, so the final count shows that the chain
    // really ended.
    stepFrames(10, 0.1f);
    EXPECT_EQ(node->ticks.size(), 3u);
}

TEST_F(SchedulerTest, UpdatesRunByPriorityThenOrderOfScheduling) {
    std::vector<std::string> order;
    LoggingNode* late = addNode("late");
    LoggingNode* first = addNode("first");
    LoggingNode* second = addNode("second");
    for (LoggingNode* node : {late, first, second}) {
        node->onUpdate = [&order, node] { order.push_back(node->getName()); };
    }
    // late is scheduled first and still runs last, because lower priority values go first. The
    // other two share the default priority and keep the order in which they were scheduled.
    late->scheduleUpdateWithPriority(5);
    first->scheduleUpdate();
    second->scheduleUpdate();
    stepFrames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "late"}));
    EXPECT_TRUE(director()->getScheduler()->isUpdateScheduled(first));
    first->unscheduleUpdate();
    EXPECT_FALSE(director()->getScheduler()->isUpdateScheduled(first));
}

TEST_F(SchedulerTest, NodesOutsideTheRunningSceneAndPausedNodesDoNotTick) {
    LoggingNode* loose = LoggingNode::create("loose", nullptr);
    RefPtr<LoggingNode> keep(loose);  // the scheduler does not own its targets
    // Scheduling outside the scene is accepted but stays idle. Joining the running scene below is
    // enough to start both callbacks.
    loose->scheduleUpdate();
    loose->schedule(&LoggingNode::tick);
    stepFrames(3);
    EXPECT_TRUE(loose->updates.empty());
    EXPECT_TRUE(loose->ticks.empty());

    scene_->addChild(loose);
    stepFrames(2);
    EXPECT_EQ(loose->updates.size(), 2u);
    EXPECT_EQ(loose->ticks.size(), 2u);

    loose->pause();
    stepFrames(2);
    EXPECT_EQ(loose->updates.size(), 2u);
    loose->resume();
    // One frame adds one call. The two paused frames are not made up for, which would give 5.
    stepFrames(1);
    EXPECT_EQ(loose->updates.size(), 3u);
    EXPECT_EQ(loose->ticks.size(), 3u);
}

TEST_F(SchedulerTest, ANodeRemovingItselfFromItsOwnUpdateIsSafe) {
    // No RefPtr is taken here, unlike in the test above. The scene's reference may be the last
    // one, so the removal can destroy the node while its update is still on the stack.
    LoggingNode* node = addNode();
    node->onUpdate = [node] { node->removeFromParent(); };
    node->scheduleUpdate();
    stepFrames(3);  // ASan reports a use after free if the scheduler touched the dead node
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
}

TEST_F(SchedulerTest, FunctionTimersByKeyAndTimeScale) {
    Scheduler* scheduler = director()->getScheduler();
    // Only the address matters: a timer is identified by its key together with a target pointer,
    // and the target need not be a node.
    int owner = 0;
    std::vector<float> calls;
    scheduler->schedule([&](float dt) { calls.push_back(dt); }, &owner, 0.f, REPEAT_FOREVER, 0.f,
                        false, "tick");
    EXPECT_TRUE(scheduler->isScheduled("tick", &owner));
    EXPECT_FALSE(scheduler->isScheduled("tock", &owner));
    scheduler->setTimeScale(2.f);
    // A frame of 0.1 s at time scale 2 reaches the callback as 0.2.
    stepFrames(1, 0.1f);
    scheduler->setTimeScale(1.f);
    // The second frame must add no call. Unscheduling also matters for the end of the test, since
    // the callback refers to the local calls vector.
    scheduler->unschedule("tick", &owner);
    stepFrames(1, 0.1f);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NEAR(calls[0], 0.2f, 1e-6f);
    EXPECT_FALSE(scheduler->isScheduled("tick", &owner));
}

}  // namespace
