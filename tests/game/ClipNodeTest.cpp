// ClipNode: the scaled copy of the region, the log line of a uniform scale, and the clip of
// its children while clipsToBounds is set.
#include "ClipNode.h"

#include <gtest/gtest.h>

#include "engine/sprites/Sprite.h"
#include "support/UIToolkitFixture.h"

namespace {

using engine::Rect;

class ClipNodeTest : public uitest::UIToolkitFixture {};

TEST_F(ClipNodeTest, TheScaledRegionFollowsTheUniformScale) {
    ClipNode* clip = ClipNode::create();
    EXPECT_FALSE(clip->getClipsToBounds());
    EXPECT_EQ(clip->getClippingRegion(), Rect::ZERO);
    EXPECT_EQ(clip->getScaledClippingRegion(), Rect::ZERO);

    ::testing::internal::CaptureStdout();
    clip->setScale(2.f);
    clip->setClippingRegion(Rect(10.f, 20.f, 100.f, 50.f));
    EXPECT_EQ(clip->getScaledClippingRegion(), Rect(20.f, 40.f, 200.f, 100.f));
    EXPECT_EQ(clip->getContentSize(), engine::Size(100.f, 50.f));

    clip->setScale(0.5f);
    EXPECT_EQ(clip->getScaledClippingRegion(), Rect(5.f, 10.f, 50.f, 25.f));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "ClipNode::setScale 2.000000\nClipNode::setScale 0.500000\n");

    clip->setScaleX(3.f);  // per axis: the copy waits for the next update
    EXPECT_EQ(clip->getScaledClippingRegion(), Rect(5.f, 10.f, 50.f, 25.f));
    clip->setClippingRegion(clip->getClippingRegion());
    EXPECT_EQ(clip->getScaledClippingRegion(), Rect(30.f, 10.f, 300.f, 25.f));
}

class ClipNodeDrawingTest : public uitest::UIDrawingFixture {};

TEST_F(ClipNodeDrawingTest, ChildrenAreCutToTheRegionOnlyWhileClipping) {
    // A clip node at (100, 200), scale 2, region (10, 20, 50, 40): on screen x 120..220 and
    // y 240..320. Its child, a big white square, covers all of that and more.
    ClipNode* clip = ClipNode::create();
    clip->setAnchorPoint(engine::Point::ZERO);
    clip->setPosition(100.f, 200.f);
    clip->setScale(2.f);
    clip->setClippingRegion(Rect(10.f, 20.f, 50.f, 40.f));
    engine::Sprite* square = engine::Sprite::createWithSpriteFrameName("starburst.png");
    square->setAnchorPoint(engine::Point::ZERO);
    square->setScale(2.f);  // 128 x 128 in the clip node: 256 x 256 on screen from (100, 200)
    clip->addChild(square);
    scene()->addChild(clip);

    uitest::Capture open = capture("open.png");
    ASSERT_TRUE(open.valid());
    EXPECT_EQ(open.pixelAt(110, 210).r, 255) << "no clip: the square shows everywhere";

    clip->setClipsToBounds(true);
    uitest::Capture cut = capture("cut.png");
    EXPECT_EQ(cut.pixelAt(170, 280).r, 255) << "inside the region";
    EXPECT_EQ(cut.pixelAt(125, 245).r, 255);
    EXPECT_EQ(cut.pixelAt(110, 210).r, 0) << "below and left of the region";
    EXPECT_EQ(cut.pixelAt(230, 280).r, 0) << "right of the region";
    EXPECT_EQ(cut.pixelAt(170, 330).r, 0) << "above the region";

    engine::Sprite* outside = engine::Sprite::createWithSpriteFrameName("starburst.png");
    outside->setAnchorPoint(engine::Point::ZERO);
    outside->setPosition(600.f, 600.f);
    scene()->addChild(outside);
    EXPECT_EQ(capture("after.png").pixelAt(620, 620).r, 255) << "the clip ends with the node";
}

}  // namespace
