// Ref counting and the autorelease pool: factories, retain/release and per-frame draining.
#include "engine/base/Ref.h"

#include <gtest/gtest.h>

#include "engine/scene/Node.h"
#include "engine/testing/Peek.h"
#include "support/CoreTestSupport.h"

using namespace engine;
using engine::testing::Peek;
using enginetest::CoreTest;

namespace {

using RefTest = CoreTest;

// Counts live instances so the tests can see exactly when one dies.
class Counted : public Ref {
  public:
    explicit Counted(int* alive, Counted* releaseOnDeath = nullptr)
        : alive_(alive), releaseOnDeath_(releaseOnDeath) {
        // The counter belongs to the test and must outlive the object, as the destructor writes to
        // it.
        ++*alive_;
    }
    ~Counted() override {
        --*alive_;
        if (releaseOnDeath_) {
            // The pointer was taken without a retain. This hands the reference from its creation
            // over to the pool, so nothing else may release it.
            releaseOnDeath_->autorelease();  // joins the pool while it is draining
        }
    }

  private:
    int* alive_;
    Counted* releaseOnDeath_;
};

class FailingNode : public Node {
  public:
    // Failing here makes createAndInit return null instead of a half-made node.
    bool init() override { return false; }
};

TEST_F(RefTest, ObjectsStartWithOneReferenceAndDieWithTheLast) {
    int alive = 0;
    auto* object = new Counted(&alive);
    EXPECT_EQ(object->getReferenceCount(), 1u);
    object->retain();
    object->release();
    EXPECT_EQ(alive, 1);
    object->release();
    EXPECT_EQ(alive, 0);
}

TEST_F(RefTest, DrainReleasesAutoreleasedObjectsAndDefersThoseAddedWhileDraining) {
    int alive = 0;
    auto* late = new Counted(&alive);
    // The dying object takes late's only reference to the pool: the first drain brings alive from
    // 2 to 1, the second from 1 to 0.
    auto* first = new Counted(&alive, late);
    first->autorelease();
    EXPECT_TRUE(Peek::inAutoreleasePool(first));
    AutoreleasePool::getInstance().drain();
    EXPECT_EQ(alive, 1) << "the object autoreleased during the drain waits";
    EXPECT_TRUE(Peek::inAutoreleasePool(late));
    AutoreleasePool::getInstance().drain();
    EXPECT_EQ(alive, 0);
}

TEST_F(RefTest, FactoriesAutoreleaseAndFailedSetUpYieldsNull) {
    Node* node = Node::create();
    EXPECT_EQ(node->getReferenceCount(), 1u);
    EXPECT_TRUE(Peek::inAutoreleasePool(node));
    EXPECT_EQ(createAndInit<FailingNode>(), nullptr);
}

TEST_F(RefTest, ParentsOwnTheirChildren) {
    RefPtr<Node> parent(Node::create());
    Node* child = Node::create();
    parent->addChild(child);
    // One reference is the factory's, still waiting in the pool, and the other is the parent's.
    EXPECT_EQ(child->getReferenceCount(), 2u);
    director()->mainLoop(0.f);  // the frame's drain leaves the parent's reference only
    EXPECT_EQ(child->getReferenceCount(), 1u);
    // Watching adds a second reference. Without it the removal would drop the last one and the
    // count below would be read from a destroyed node.
    RefPtr<Node> watch(child);
    parent->removeChild(child);
    EXPECT_EQ(child->getReferenceCount(), 1u);
}

}  // namespace
