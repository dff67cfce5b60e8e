// ScaleManager: the factors for common screens and how applyUniversalScale sets a node.
#include "ScaleManager.h"

#include <gtest/gtest.h>

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

namespace {

// Each test starts and ends without a ScaleManager, because the instance is shared by the whole
// process and would carry factors from one test into the next.
class ScaleManagerTest : public ::testing::Test {
  protected:
    void SetUp() override { ScaleManager::destroyInstance(); }
    void TearDown() override {
        ScaleManager::destroyInstance();
        // The tests never release the nodes they get from Node::create(), so the pool is drained
        // here to keep them from outliving the test.
        engine::AutoreleasePool::getInstance().drain();
    }
    ScaleManager* scale() { return ScaleManager::getInstance(); }
};

TEST_F(ScaleManagerTest, IsZeroUntilTheScreenIsKnown) {
    EXPECT_EQ(scale()->getFullscreenScale(), engine::Size(0.f, 0.f));
    EXPECT_EQ(scale()->getSquareScale(), engine::Size(0.f, 0.f));
}

TEST_F(ScaleManagerTest, FitsTheArtToTheScreen) {
    // In every row the square factor is the smaller of the two. For 750 x 2668 the factors are 750
    // / 750 = 1 and 2668 / 1334 = 2, so the square factor is the width's 1.
    const struct {
        engine::Size screen;
        float widthFactor, heightFactor;
        bool squareIsHeight;
    } cases[] = {
        {{750.f, 1334.f}, 1.f, 1.f, true},
        {{1080.f, 1920.f}, 1080.f / 750.f, 1920.f / 1334.f, true},
        {{720.f, 1280.f}, 0.96f, 1280.f / 1334.f, true},
        {{1536.f, 2048.f}, 1536.f / 750.f, 2048.f / 1334.f, true},  // Room at the sides.
        {{750.f, 2668.f}, 1.f, 2.f, false},                         // Taller than the art.
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.width << " x " << c.screen.height);
        scale()->setScaleValues(c.screen);
        EXPECT_EQ(scale()->getScreenSize(), c.screen);
        EXPECT_EQ(scale()->getFullscreenScale(), engine::Size(c.widthFactor, c.heightFactor));
        const float square = c.squareIsHeight ? c.heightFactor : c.widthFactor;
        EXPECT_EQ(scale()->getSquareScale(), engine::Size(square, square));
    }
    // The two factors nearly agree on this screen but are not interchangeable: 1920 / 1334 is
    // about 1.4393, just under 1080 / 750 = 1.44.
    scale()->setScaleValues(engine::Size(1080.f, 1920.f));
    EXPECT_LT(scale()->getFullscreenScale().height, 1.44f);
    EXPECT_FLOAT_EQ(scale()->getFullscreenScale().width, 1.44f);
}

TEST_F(ScaleManagerTest, SetsTheRequestedAxesOutright) {
    scale()->setScaleValues(engine::Size(1500.f, 4002.f));  // Factors 2 and 3.
    // The square factor here is 2, so a square scale with multiplier 2 on x alone gives 4 and
    // leaves y at 7.
    const struct {
        bool square;
        float multiplier;
        bool x, y;
        float expectedX, expectedY;
    } cases[] = {
        {true, 1.f, true, true, 2.f, 2.f},    {false, 1.f, true, true, 2.f, 3.f},
        {false, 0.5f, true, true, 1.f, 1.5f}, {false, 1.f, false, true, 7.f, 3.f},
        {true, 2.f, true, false, 4.f, 7.f},   {false, 1.f, false, false, 7.f, 7.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.square << " " << c.multiplier << c.x << c.y);
        engine::Node* node = engine::Node::create();
        node->setScale(7.f);  // Replaced, not multiplied.
        scale()->applyUniversalScale(node, c.square, c.multiplier, c.x, c.y);
        EXPECT_EQ(node->getScaleX(), c.expectedX);
        EXPECT_EQ(node->getScaleY(), c.expectedY);
    }
    scale()->applyUniversalScale(nullptr, true);  // Nothing to scale: nothing happens.
}

}  // namespace
