// Node: tree and z-order, geometry and coordinate spaces, opacity/colour cascading, clean-up.
#include "engine/scene/Node.h"

#include <gtest/gtest.h>

#include "engine/actions/ActionManager.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Touch.h"
#include "support/CoreTestSupport.h"

using namespace engine;
using enginetest::CoreTest;
using enginetest::LoggingNode;
using enginetest::ProbeAction;

namespace {

using NodeTest = CoreTest;

// Names come back in the order getChildren() holds them and are not sorted here, so comparing the
// result with a literal list checks the order of the children as well as their presence.
std::vector<std::string> childNames(const Node* parent) {
    std::vector<std::string> names;
    for (const Node* child : parent->getChildren()) {
        names.push_back(child->getName());
    }
    return names;
}

// The node is returned without being retained, so callers pass it straight to a parent.
Node* namedNode(const std::string& name) {
    Node* node = Node::create();
    node->setName(name);
    return node;
}

// Each component is compared on its own within 0.001, because rotations go through floating-point
// trigonometry and rarely land on exact values. A mismatch does not stop the test, so one bad
// rectangle can report up to four failures.
void expectRectNear(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-3f);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-3f);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-3f);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-3f);
}

void expectPointNear(const Point& actual, const Point& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

TEST_F(NodeTest, ChildrenAreOrderedByZThenArrival) {
    Node* parent = Node::create();
    parent->addChild(namedNode("a"), 1);
    parent->addChild(namedNode("b"), -1);
    parent->addChild(namedNode("c"), 1);
    parent->addChild(namedNode("d"), 0);
    parent->addChild(namedNode("e"), -1);
    // Sorted by z, with ties kept in order of arrival: b and e at -1, d at 0, a and c at 1.
    EXPECT_EQ(childNames(parent), (std::vector<std::string>{"b", "e", "d", "a", "c"}));

    // A reordered child goes after the siblings already at its new z.
    parent->getChildByName("a")->setLocalZOrder(0);
    // After a's move the order is b, e, d, a, c. Sending b to 1 then puts it behind c, although b
    // was added to the parent before c.
    parent->getChildByName("b")->setLocalZOrder(1);
    EXPECT_EQ(childNames(parent), (std::vector<std::string>{"e", "d", "a", "c", "b"}));
    EXPECT_EQ(parent->getChildByName("b")->getLocalZOrder(), 1);
}

// Records the order of draw calls and the transform each one received.
class DrawProbe : public Node {
  public:
    // The order vector is borrowed, not owned. It has to outlive every visit, and several probes
    // share one vector so that their names end up in a single sequence.
    static DrawProbe* create(const std::string& name, std::vector<std::string>* order) {
        auto* node = createAndInit<DrawProbe>();
        node->setName(name);
        node->order_ = order;
        return node;
    }
    // The name is logged before the hook runs, so a node whose hook changes the tree still appears
    // in the order.
    void draw(Renderer&, const AffineTransform& transform) override {
        order_->push_back(getName());
        // Applying the transform to (0,0) gives the node's own origin in the space that visit()
        // was started in.
        drawnAt = transform.apply(Point::ZERO);
        // Calling an empty std::function throws, so probes without a hook have to skip this.
        if (onDraw) {
            onDraw();
        }
    }
    Point drawnAt;
    // Runs in the middle of the tree walk, which lets a test change the children while they are
    // being visited.
    std::function<void()> onDraw;

  private:
    std::vector<std::string>* order_ = nullptr;
};

TEST_F(NodeTest, VisitDrawsNegativeZThenItselfThenTheRestAndSkipsHiddenSubtrees) {
    Renderer renderer(nullptr, Size(750, 1334));  // never touched: the probes draw nothing
    std::vector<std::string> order;
    DrawProbe* root = DrawProbe::create("root", &order);
    DrawProbe* back = DrawProbe::create("back", &order);
    DrawProbe* front = DrawProbe::create("front", &order);
    DrawProbe* hidden = DrawProbe::create("hidden", &order);
    DrawProbe* under = DrawProbe::create("under", &order);
    root->addChild(front, 1);
    root->addChild(back, -1);
    root->addChild(hidden, 0);
    // This probe is visible itself. Only its parent is hidden, so its absence from the order shows
    // that the whole subtree was skipped.
    hidden->addChild(DrawProbe::create("inside hidden", &order));
    hidden->setVisible(false);
    // The z of -5 counts only among front's own children. It puts under just before front, not
    // before back or root.
    front->addChild(under, -5);
    root->setPosition(100, 0);
    front->setPosition(0, 10);
    under->setPosition(1, 1);

    root->visit(renderer, AffineTransform::IDENTITY);
    EXPECT_EQ(order, (std::vector<std::string>{"back", "root", "under", "front"}));
    // The positions add up down the tree: x is 100 + 0 + 1 and y is 0 + 10 + 1.
    expectPointNear(under->drawnAt, Point(101, 11));

    // A draw that removes a later sibling must not crash the walk.
    order.clear();
    // back is drawn first because of its z of -1, so front is removed while root is still being
    // visited. Neither front nor its child under may then turn up in the order.
    back->onDraw = [root, front] { root->removeChild(front); };
    root->visit(renderer, AffineTransform::IDENTITY);
    EXPECT_EQ(order, (std::vector<std::string>{"back", "root"}));
}

TEST_F(NodeTest, AddFindAndRemoveChildren) {
    Node* parent = Node::create();
    Node* tagged = Node::create();
    parent->addChild(tagged, 2, 42);
    // A string as third argument sets the child's name and replaces the "x" it was created with,
    // while an integer in the same place sets the tag.
    parent->addChild(namedNode("x"), 0, "named");
    EXPECT_EQ(parent->getChildByTag(42), tagged);
    EXPECT_EQ(tagged->getParent(), parent);
    EXPECT_EQ(parent->getChildByName("named")->getName(), "named");
    EXPECT_EQ(parent->getChildByTag(7), nullptr);

    parent->removeChildByTag(42);
    // Looked up by tag again, not through the tagged pointer, because the parent may have held the
    // last reference to that node.
    EXPECT_EQ(parent->getChildByTag(42), nullptr);
    parent->removeAllChildren();
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

// One row of the bounding box table. The content size is the same 100 x 50 for each row and is set
// in the loop. The anchor is a fraction of that size, the rotation is in degrees clockwise, and
// expected is in the parent's coordinates.
struct BoxCase {
    const char* name;
    Point position;
    Point anchor;
    float scaleX, scaleY, rotation;
    Rect expected;
};

TEST_F(NodeTest, BoundingBoxIsTheContentRectInParentSpace) {
    // In "scaled" the box becomes 200 x 25 around (100,100), so its origin is (100 - 100, 100 -
    // 12.5) = (0, 87.5). The last row fixes the order of operations: scaling first gives 200 x 50,
    // and the turn makes that 50 x 200 with origin (75, 0). Turning first would give 100 x 100. A
    // negative scale mirrors the box, but its width stays positive.
    const BoxCase cases[] = {
        {"plain", {10, 20}, {0, 0}, 1, 1, 0, {10, 20, 100, 50}},
        {"centred anchor", {100, 100}, {0.5f, 0.5f}, 1, 1, 0, {50, 75, 100, 50}},
        {"scaled", {100, 100}, {0.5f, 0.5f}, 2, 0.5f, 0, {0, 87.5f, 200, 25}},
        {"negative scale", {0, 0}, {0, 0}, -1, 1, 0, {-100, 0, 100, 50}},
        {"quarter turn clockwise", {0, 0}, {0, 0}, 1, 1, 90, {0, -100, 50, 100}},
        {"turned and scaled about its centre",
         {100, 100},
         {0.5f, 0.5f},
         2,
         1,
         90,
         {75, 0, 50, 200}},
    };
    for (const BoxCase& c : cases) {
        // Failures are raised inside expectRectNear, where the line number is the same for every
        // row, so the trace adds the name of the row.
        SCOPED_TRACE(c.name);
        Node* node = Node::create();
        node->setContentSize(Size(100, 50));
        node->setPosition(c.position);
        node->setAnchorPoint(c.anchor);
        node->setScale(c.scaleX, c.scaleY);
        node->setRotation(c.rotation);
        expectRectNear(node->getBoundingBox(), c.expected);
    }
}

TEST_F(NodeTest, ClockwiseRotationTurnsTheUpAxisTowardsPlusX) {
    Node* node = Node::create();
    node->setRotation(90);
    // A counter-clockwise turn would give (-10, 0). The node has no parent, so its world space is
    // the space it is positioned in.
    expectPointNear(node->convertToWorldSpace(Point(0, 10)), Point(10, 0));
}

TEST_F(NodeTest, WorldAndViewConversionsRoundTripThroughNestedTransforms) {
    Scene* scene = runScene();
    Node* outer = Node::create();
    outer->setPosition(100, 200);
    outer->setScale(2.f);
    Node* inner = Node::create();
    inner->setContentSize(Size(40, 20));
    inner->setAnchorPoint(Point::ANCHOR_MIDDLE);
    inner->setPosition(10, 10);
    inner->setRotation(180);
    outer->addChild(inner);
    scene->addChild(outer);

    // inner's (0,0) is its bottom-left corner: anchor offset (20,10), turned 180 -> (+20,+10).
    expectPointNear(inner->convertToWorldSpace(Point::ZERO), Point(100 + 2 * 30, 200 + 2 * 20));
    // The AR variants measure from the anchor point instead of the bottom-left corner. The anchor
    // sits at inner's position (10,10), which outer doubles and shifts: 100 + 20 and 200 + 20.
    expectPointNear(inner->convertToWorldSpaceAR(Point::ZERO), Point(120, 220));
    Point world(333, 444);
    // An arbitrary point outside the node has to survive the way in and back out, which shows that
    // the two conversions are inverses through scale, rotation and offset together.
    expectPointNear(inner->convertToWorldSpace(inner->convertToNodeSpace(world)), world);
    expectPointNear(inner->convertToNodeSpaceAR(Point(120, 220)), Point::ZERO);

    // View space: origin top-left, y down, on the 1334-high window.
    expectPointNear(Node::convertViewToWorld(Point(5, 34)), Point(5, 1300));
    expectPointNear(Node::convertWorldToView(Point(5, 1300)), Point(5, 34));
    // View y 1134 is world y 200, which is outer's own origin.
    expectPointNear(outer->convertViewToNodeSpace(Point(100, 1334 - 200)), Point::ZERO);
    Touch touch;
    // Touches are stored in view coordinates. This one is world (120, 220), inner's anchor, and
    // seen from the bottom-left corner of a 40 x 20 node the middle is (20, 10).
    touch.setTouchInfo(1, Point(120, 1334 - 220));
    expectPointNear(inner->convertTouchToNodeSpace(&touch), Point(20, 10));
}

TEST_F(NodeTest, CascadingOpacityAndColourMultiplyDownTheTree) {
    Node* root = Node::create();
    Node* middle = Node::create();
    Node* leaf = Node::create();
    root->addChild(middle);
    middle->addChild(leaf);
    leaf->setOpacity(128);
    root->setOpacity(128);
    EXPECT_EQ(leaf->getDisplayedOpacity(), 128) << "nothing cascades by default";

    root->setCascadeOpacityEnabled(true);
    // middle's own opacity is still the full 255, so it shows exactly what root passes down.
    EXPECT_EQ(middle->getDisplayedOpacity(), 128);
    EXPECT_EQ(leaf->getDisplayedOpacity(), 128) << "middle does not pass it on";
    middle->setCascadeOpacityEnabled(true);
    // Integer arithmetic: 16384 / 255 gives 64.
    EXPECT_EQ(leaf->getDisplayedOpacity(), 128 * 128 / 255);
    root->setOpacity(0);
    EXPECT_EQ(leaf->getDisplayedOpacity(), 0);
    // The cascade changes only the displayed value. The node's own opacity stays as set, so it can
    // be used again when the parent fades back in.
    EXPECT_EQ(leaf->getOpacity(), 128);

    root->setOpacity(255);
    Node* late = Node::create();
    late->setOpacity(200);
    // The opacity is set before late is attached, so no later setter on root can bring the value
    // to it. addChild itself has to, and the result is 200 * 51 / 255 = 40.
    root->setOpacity(51);
    middle->addChild(late);
    EXPECT_EQ(late->getDisplayedOpacity(), 200 * 51 / 255) << "a new child joins the cascade";
    middle->removeChild(late);

    root->setCascadeColorEnabled(true);
    root->setColor(Color3B(255, 128, 0));
    middle->setColor(Color3B(128, 255, 255));
    // Each channel is multiplied separately: 255 * 128 / 255 = 128, 128 * 255 / 255 = 128, and 0 *
    // 255 / 255 = 0.
    EXPECT_EQ(middle->getDisplayedColor(), Color3B(128, 128, 0));
    EXPECT_EQ(leaf->getDisplayedColor(), Color3B::WHITE) << "middle does not cascade colour";
    root->setCascadeColorEnabled(false);
    // Switching the cascade off takes effect at once and gives middle its own colour back, without
    // another setColor call.
    EXPECT_EQ(middle->getDisplayedColor(), Color3B(128, 255, 255));
}

TEST_F(NodeTest, RemovalWithCleanupStopsActionsAndTimersOfTheWholeSubtree) {
    Scene* scene = runScene();
    auto* parent = LoggingNode::create("parent", nullptr);
    auto* child = LoggingNode::create("child", nullptr);
    auto* grandchild = LoggingNode::create("grandchild", nullptr);
    parent->addChild(child);
    child->addChild(grandchild);
    scene->addChild(parent);
    // child and grandchild are read after the removal, so the test holds references to them.
    // parent is not held and must not be touched once it has been removed.
    RefPtr<LoggingNode> keepChild(child);
    RefPtr<LoggingNode> keepGrandchild(grandchild);
    for (LoggingNode* node : {parent, child, grandchild}) {
        // At 100 seconds the action cannot finish by itself in the few frames run here, so a count
        // of zero can only come from the clean-up.
        node->runAction(ProbeAction::create(100.f));
        node->schedule(&LoggingNode::tick);
        node->scheduleUpdate();
    }
    stepFrames(1);
    EXPECT_EQ(grandchild->ticks.size(), 1u);

    scene->removeChild(parent, true);
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(grandchild->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(grandchild->isScheduled(&LoggingNode::tick));
    // The manager's total also covers the actions of parent, which can no longer be asked
    // directly.
    EXPECT_EQ(director()->getActionManager()->getNumberOfRunningActions(), 0u);

    // Back in the scene, nothing resumes: the callbacks are gone, not paused.
    scene->addChild(child);
    stepFrames(2);
    EXPECT_EQ(grandchild->ticks.size(), 1u);
    EXPECT_EQ(grandchild->updates.size(), 1u);
}

TEST_F(NodeTest, RemovalWithoutCleanupPausesAndReAddingResumes) {
    Scene* scene = runScene();
    auto* node = LoggingNode::create("node", nullptr);
    // Keeps the node alive between leaving the scene and being added again, when it has no parent
    // to hold it.
    RefPtr<LoggingNode> keep(node);
    scene->addChild(node);
    ProbeAction* action = ProbeAction::create(100.f);
    node->runAction(action);
    node->schedule(&LoggingNode::tick);
    stepFrames(1);

    scene->removeChild(node, false);
    EXPECT_FALSE(node->isRunning());
    // These frames must leave no trace: the tick count and the action's step count both stay at 1.
    stepFrames(3);
    EXPECT_EQ(node->ticks.size(), 1u);
    EXPECT_EQ(action->steps(), 1);

    // Nothing is scheduled or run again here. The kept timer and action simply carry on, and the
    // next frame brings each count to 2.
    scene->addChild(node);
    stepFrames(1);
    EXPECT_EQ(node->ticks.size(), 2u);
    EXPECT_EQ(action->steps(), 2);
}

TEST_F(NodeTest, EnterAndExitReachTheWholeSubtreeAndRemovalDuringExitIsSafe) {
    Scene* scene = runScene();
    auto* parent = LoggingNode::create("parent", &log_);
    auto* first = LoggingNode::create("first", &log_);
    auto* second = LoggingNode::create("second", &log_);
    parent->addChild(first);
    parent->addChild(second);
    scene->addChild(parent);
    EXPECT_TRUE(second->isRunning());
    // Entering takes two passes over the subtree. The "entered" calls start only after each node
    // has had its "enter", and within both passes children come before their parent.
    EXPECT_EQ(log_,
              (std::vector<std::string>{"first enter", "second enter", "parent enter",
                                        "first entered", "second entered", "parent entered"}));

    // first's exit removes its sibling: second exits and is cleaned up exactly once.
    log_.clear();
    // Removed by the hook and then inspected at the end, so second needs a reference of its own.
    RefPtr<LoggingNode> keepSecond(second);
    first->onExitHook = [parent, second] { parent->removeChild(second, true); };
    scene->removeChild(parent);
    // Exit runs from the parent down, unlike enter. The hook fires within first's exit, so
    // second's exit and clean-up fall in the middle, and the outer removal must then pass over
    // second instead of repeating them.
    EXPECT_EQ(log_,
              (std::vector<std::string>{"parent exit", "first exit", "second exit",
                                        "second cleanup", "parent cleanup", "first cleanup"}));
    EXPECT_FALSE(second->isRunning());
    EXPECT_EQ(second->getParent(), nullptr);
}

TEST_F(NodeTest, DescriptionsNameTheNodeType) {
    NodeDescription node, scene, layer;
    Node::create()->describe(node);
    Scene::create()->describe(scene);
    Layer::create()->describe(layer);
    EXPECT_EQ(node.type, "Node");
    EXPECT_EQ(scene.type, "Scene");
    EXPECT_EQ(layer.type, "Layer");
}

TEST_F(NodeTest, SceneIsFoundFromAnyDescendant) {
    Scene* scene = runScene();
    Node* child = Node::create();
    Node* loose = Node::create();
    Node* grandchild = Node::create();
    // grandchild is attached before child reaches the scene, so getScene() has to give the right
    // answer even though the link to the scene was made later and higher up.
    child->addChild(grandchild);
    scene->addChild(child);
    EXPECT_EQ(grandchild->getScene(), scene);
    EXPECT_EQ(loose->getScene(), nullptr);
    EXPECT_EQ(scene->getContentSize(), Size(750, 1334));
}

}  // namespace

namespace {

// Assertions abort with a message that names the caller's source file relative to the root.
TEST(NodeDeathTest, AddingAChildThatAlreadyHasAParentAborts) {
    // The block runs in a child process, so the abort does not end the test program. The pattern
    // is matched against what that process writes to stderr, and it accepts any line number so
    // that edits to Node.cpp do not break it.
    EXPECT_DEATH(
        {
            engine::Node* child = engine::Node::create();
            engine::Node::create()->addChild(child);
            engine::Node::create()->addChild(child);
        },
        "Assertion failed in engine/src/scene/Node.cpp:[0-9]+: addChild: the child already has a "
        "parent");
}

}  // namespace
