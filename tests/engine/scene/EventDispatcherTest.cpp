// Touch dispatch: drawing-order priority, claiming, swallowing and edits during dispatch.
#include "engine/scene/EventDispatcher.h"

#include <gtest/gtest.h>

#include "engine/scene/Layer.h"
#include "support/CoreTestSupport.h"

using namespace engine;
using enginetest::CoreTest;

namespace {

// Sends made-up touches straight to the director's event dispatcher and checks which handlers run
// and in what order. Set-up starts a scene, and the tests hang small node trees on it and attach
// listeners that append a line per call to the shared log_, so one comparison covers both order
// and silence. A touch has to begin before its later phases mean anything: the answers given to
// began settle which listeners hear moved, ended or cancelled for that id. Two tests look
// elsewhere, at the converted coordinates and at the list a layer keeps itself.
class EventDispatcherTest : public CoreTest {
  protected:
    void SetUp() override {
        CoreTest::SetUp();
        scene_ = runScene();
    }
    EventDispatcher* dispatcher() { return director()->getEventDispatcher(); }

    // A listener on `node` that logs "<name> <phase> <id>" and claims when told to.
    EventListenerTouchOneByOne* listen(Node* node, const std::string& name, bool claim,
                                       bool swallow) {
        // The listener hears nothing until it is registered with the dispatcher below, so the
        // order in which its handlers are set does not matter.
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        // The name and the answer are captured by value because the handlers run long after this
        // call has returned; only the log is reached through the fixture.
        listener->onTouchBegan = [this, name, claim](Touch* t, Event*) {
            log_.push_back(name + " began " + std::to_string(t->getId()));
            return claim;
        };
        listener->onTouchMoved = [this, name](Touch* t, Event*) {
            log_.push_back(name + " moved " + std::to_string(t->getId()));
        };
        listener->onTouchEnded = [this, name](Touch* t, Event*) {
            log_.push_back(name + " ended " + std::to_string(t->getId()));
        };
        listener->onTouchCancelled = [this, name](Touch* t, Event*) {
            log_.push_back(name + " cancelled " + std::to_string(t->getId()));
        };
        // With a node, the listener's turn follows where that node is drawn. A null node gives
        // fixed priority 1 instead, which is asked after the scene graph's listeners.
        if (node) {
            dispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
        } else {
            dispatcher()->addEventListenerWithFixedPriority(listener, 1);
        }
        return listener;
    }
    // Siblings of equal z are drawn in the order they were added, so the order of calls to this
    // helper is part of what a test sets up.
    Node* child(Node* parent, int z) {
        Node* node = Node::create();
        parent->addChild(node, z);
        return node;
    }

    Scene* scene_ = nullptr;
};

using Log = std::vector<std::string>;

TEST_F(EventDispatcherTest, WhatIsDrawnOnTopIsAskedFirst) {
    Node* back = child(scene_, 0);
    Node* front = child(scene_, 0);  // same z, later arrival: drawn after back
    Node* under = child(front, -1);  // drawn before front itself
    Node* over = child(back, 5);     // inside back, so still below front
    listen(nullptr, "fixed", false, false);
    listen(back, "back", false, false);
    listen(under, "under", false, false);
    listen(front, "front", false, false);
    listen(over, "over", false, false);
    listen(scene_, "scene", false, false);

    dispatcher()->dispatchTouchBegan(0, Point(1, 1));
    // The extra parentheses around Log{...} keep the macro from taking the commas in the list for
    // argument separators. The scene is drawn before its children, so it comes last of the nodes;
    // z 5 lifts "over" only among the children of back.
    EXPECT_EQ(log_, (Log{"front began 0", "under began 0", "over began 0", "back began 0",
                         "scene began 0", "fixed began 0"}));
}

TEST_F(EventDispatcherTest, ASwallowingClaimHidesTheTouchFromLaterListeners) {
    Node* back = child(scene_, 0);
    Node* middle = child(scene_, 1);
    Node* front = child(scene_, 2);
    listen(back, "back", true, false);
    listen(middle, "middle", true, true);
    listen(front, "front", false, true);  // swallows only what it claims

    dispatcher()->dispatchTouchBegan(3, Point(1, 1));
    dispatcher()->dispatchTouchMoved(3, Point(2, 2));
    dispatcher()->dispatchTouchEnded(3, Point(2, 2));
    // Front declines, so its swallow flag has no effect and middle is asked. Middle claims and
    // swallows, so back is never asked and hears no later phase, though it would have claimed.
    EXPECT_EQ(log_, (Log{"front began 3", "middle began 3", "middle moved 3", "middle ended 3"}));
    EXPECT_FALSE(dispatcher()->isTouchDown(3));
}

TEST_F(EventDispatcherTest, EachTouchGoesToTheListenersThatClaimedIt) {
    Node* a = child(scene_, 1);
    Node* b = child(scene_, 0);
    // Captured by reference, so that the same listener can claim touch 1 and decline touch 2.
    bool aClaims = true;
    auto* la = EventListenerTouchOneByOne::create();
    la->onTouchBegan = [&](Touch* t, Event*) {
        log_.push_back("a began " + std::to_string(t->getId()));
        return aClaims;
    };
    la->onTouchEnded = [&](Touch* t, Event*) {
        log_.push_back("a ended " + std::to_string(t->getId()));
    };
    la->setSwallowTouches(true);
    dispatcher()->addEventListenerWithSceneGraphPriority(la, a);
    listen(b, "b", true, false);

    dispatcher()->dispatchTouchBegan(1, Point(0, 0));  // a claims and swallows
    aClaims = false;
    dispatcher()->dispatchTouchBegan(2, Point(0, 0));  // a declines, b claims
    EXPECT_EQ(dispatcher()->getTouchIdsDown(), (std::vector<int>{1, 2}));
    dispatcher()->dispatchTouchMoved(1, Point(5, 5));
    dispatcher()->dispatchTouchMoved(2, Point(5, 5));
    // Both touches are still down here. Cancelling takes the place of ended, so neither listener
    // logs an end, and b hears of touch 2 only, the one it claimed.
    dispatcher()->cancelAllTouches();
    EXPECT_EQ(log_, (Log{"a began 1", "a began 2", "b began 2", "b moved 2", "b cancelled 2"}))
        << "a has no moved or cancelled handler, so only b shows up after the began calls";
    EXPECT_TRUE(dispatcher()->getTouchIdsDown().empty());
}

TEST_F(EventDispatcherTest, EveryClaimantHearsTheEndEvenAfterAReorder) {
    Node* top = child(scene_, 1);
    Node* bottom = child(scene_, 0);
    listen(top, "top", true, false);
    listen(bottom, "bottom", true, true);

    dispatcher()->dispatchTouchBegan(0, Point(0, 0));
    // Both claimed while top lay above. The new z changes who is told first from now on, but
    // swallowing matters only at began: bottom, now asked first, does not cut top off from moved
    // and ended.
    bottom->setLocalZOrder(2);  // the swallowing claimant now lies on top
    dispatcher()->dispatchTouchMoved(0, Point(1, 1));
    dispatcher()->dispatchTouchEnded(0, Point(1, 1));
    EXPECT_EQ(log_, (Log{"top began 0", "bottom began 0", "bottom moved 0", "top moved 0",
                         "bottom ended 0", "top ended 0"}));
}

TEST_F(EventDispatcherTest, AHandlerMayRemoveItsOwnNode) {
    Node* button = child(scene_, 1);
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [button](Touch*, Event*) {
        button->removeFromParent();  // the last reference: only the dispatcher's hold remains
        // The claim is made after the node has gone, so the ended call below would reach this
        // listener if the claim alone kept it.
        return true;
    };
    listener->onTouchEnded = [this](Touch*, Event*) { log_.push_back("ended"); };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, button);
    stepFrames(1);  // the frame's drain leaves the scene's reference only

    dispatcher()->dispatchTouchBegan(0, Point(0, 0));
    dispatcher()->dispatchTouchEnded(0, Point(0, 0));
    EXPECT_TRUE(log_.empty()) << "the removed node's listener went with it";
    EXPECT_FALSE(dispatcher()->hasListenersForTarget(button));
}

TEST_F(EventDispatcherTest, ListenersOfStoppedOrPausedNodesAreSkipped) {
    Node* loose = Node::create();
    Node* paused = child(scene_, 0);
    Node* active = child(scene_, 0);
    listen(loose, "loose", true, false);
    listen(paused, "paused", true, false);
    listen(active, "active", true, false);
    // Paused after its listener was attached: the node's state counts when the touch arrives. None
    // of the three swallows, so a missing line can't be put down to another listener's claim.
    paused->pause();

    dispatcher()->dispatchTouchBegan(0, Point(0, 0));
    EXPECT_EQ(log_, (Log{"active began 0"}));
}

TEST_F(EventDispatcherTest, ListenersRemovedDuringDispatchAreSkippedAndAddedOnesWait) {
    Node* front = child(scene_, 1);
    Node* back = child(scene_, 0);
    EventListenerTouchOneByOne* backListener = listen(back, "back", true, false);
    auto* frontListener = EventListenerTouchOneByOne::create();
    frontListener->onTouchBegan = [&](Touch*, Event*) {
        log_.push_back("front began");
        // Back lies below front, so its turn in this same dispatch is still to come when its
        // listener is taken away.
        dispatcher()->removeEventListener(backListener);
        listen(scene_, "late", false, false);
        return false;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(frontListener, front);

    dispatcher()->dispatchTouchBegan(0, Point(0, 0));
    EXPECT_EQ(log_, (Log{"front began"}));
    // Front's handler would add another "late" listener on each touch, so it goes before the
    // second one is sent.
    dispatcher()->removeEventListener(frontListener);
    dispatcher()->dispatchTouchBegan(1, Point(0, 0));
    EXPECT_EQ(log_, (Log{"front began", "late began 1"}));
}

TEST_F(EventDispatcherTest, TouchLocationsAreConvertedToSceneSpace) {
    Point began, moved, start, delta;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch* t, Event*) {
        began = t->getLocation();
        return true;
    };
    listener->onTouchMoved = [&](Touch* t, Event*) {
        moved = t->getLocation();
        start = t->getStartLocation();
        delta = t->getDelta();
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, scene_);
    dispatcher()->dispatchTouchBegan(0, Point(10, 34));
    dispatcher()->dispatchTouchMoved(0, Point(15, 24));
    // Input y runs down from the top and scene y up from the bottom of a scene 1334 high: 1334 -
    // 34 = 1300, and 1334 - 24 = 1310. The delta is taken after the conversion, so a move up the
    // screen gives +10.
    EXPECT_EQ(began, Point(10, 1300));
    EXPECT_EQ(moved, Point(15, 1310));
    EXPECT_EQ(start, Point(10, 1300));
    EXPECT_EQ(delta, Point(5, 10));
}

// Claims every touch and keeps its own record, apart from the fixture's log, so the layer's calls
// and the scene's can be compared separately.
class TouchLayer : public Layer {
  public:
    bool onTouchBegan(Touch* touch, Event*) override {
        seen.push_back("began " + std::to_string(touch->getId()));
        return true;
    }
    void onTouchEnded(Touch* touch, Event*) override {
        seen.push_back("ended " + std::to_string(touch->getId()));
    }
    std::vector<std::string> seen;
};

TEST_F(EventDispatcherTest, LayerTouchHandlersDoNotSwallow) {
    auto* layer = createAndInit<TouchLayer>();
    layer->enableTouchHandlers();
    layer->enableTouchHandlers();  // once is enough
    scene_->addChild(layer, 1);
    listen(scene_, "scene", true, false);

    dispatcher()->dispatchTouchBegan(4, Point(0, 0));
    dispatcher()->dispatchTouchEnded(4, Point(0, 0));
    // A second registration would show here as each entry twice. The scene lies under the layer
    // and still logs the touch, so the layer's claim did not swallow it.
    EXPECT_EQ(layer->seen, (Log{"began 4", "ended 4"}));
    EXPECT_EQ(log_, (Log{"scene began 4", "scene ended 4"}));

    auto* plain = Layer::create();
    plain->enableTouchHandlers();
    // At z 2 the plain layer is asked before the TouchLayer at z 1, which must still receive touch
    // 5.
    scene_->addChild(plain, 2);
    dispatcher()->dispatchTouchBegan(5, Point(0, 0));
    EXPECT_EQ(layer->seen.back(), "began 5") << "a plain layer declines the touch";
}

}  // namespace
