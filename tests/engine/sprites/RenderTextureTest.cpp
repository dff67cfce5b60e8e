// Render textures: drawing nodes into them, showing the result through their sprite, and the
// cases where none can be made.
#include <gtest/gtest.h>

#include <string>

#include "engine/director/Director.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/RenderTexture.h"
#include "engine/sprites/Sprite.h"
#include "support/HeadlessFixture.h"

namespace {

using engine::Color4B;
using engine::Point;
using engine::RenderTexture;
using engine::Size;
using engine::Sprite;
using enginetest::colorNear;

// What the window shows where nothing is drawn, unless a test sets another clear colour.
constexpr Color4B kBlack{0, 0, 0, 255};
constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};

class RenderTextureTest : public enginetest::HeadlessFixture {
  protected:
    // With a 64 x 64 window one point is one captured pixel, so node positions can be used
    // directly as pixelAt() coordinates. Both count y upwards from the bottom.
    RenderTextureTest() : HeadlessFixture(Size(64.f, 64.f)) {}

    // A sprite of a solid w x h picture, anchored at its bottom-left corner.
    Sprite* solidSprite(const std::string& name, int w, int h, const Color4B& color) {
        // EXPECT is used because a fatal ASSERT needs a function that returns void. The picture
        // has to be on disk before the sprite is created from it.
        EXPECT_TRUE(
            enginetest::writePNG(writablePath() + name, w, h, [color](int, int) { return color; }));
        Sprite* sprite = Sprite::create(writablePath() + name);
        sprite->setAnchorPoint(Point::ANCHOR_BOTTOM_LEFT);
        return sprite;
    }
};

TEST_F(RenderTextureTest, NodesAreDrawnRelativeToTheTexturesBottomLeft) {
    engine::Scene* scene = runNewScene();
    RenderTexture* texture = RenderTexture::create(20, 10);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getContentSize(), Size(20.f, 10.f));

    // Red 4 x 4 at (2, 3) of a texture cleared to blue, filled outside any frame.
    Sprite* red = solidSprite("red.png", 4, 4, kRed);
    red->setPosition(2.f, 3.f);
    // The sprite never gets a parent, so the test holds it itself until the texture has been drawn
    // and closed.
    red->retain();
    texture->beginWithClear(0.f, 0.f, 1.f, 1.f);
    texture->drawNode(red);
    texture->end();
    red->release();

    // The node's centre is its anchor: bottom-left of the picture at (30, 40).
    texture->setPosition(40.f, 45.f);
    scene->addChild(texture);
    ASSERT_NE(texture->getSprite(), nullptr);
    EXPECT_EQ(texture->getSprite()->getParent(), texture);

    auto image = captureTo("rt.png");
    // Half of 20 x 10 is taken off the centre (40, 45), so the texture covers x 30 to 49 and y 40
    // to 49. The checks look at its corners and just beyond its edges.
    EXPECT_TRUE(colorNear(image.pixelAt(30, 40), kBlue));
    EXPECT_TRUE(colorNear(image.pixelAt(49, 49), kBlue));
    EXPECT_TRUE(colorNear(image.pixelAt(29, 40), kBlack)) << "left of the texture";
    EXPECT_TRUE(colorNear(image.pixelAt(49, 50), kBlack)) << "above the texture";
    EXPECT_TRUE(colorNear(image.pixelAt(32, 43), kRed)) << "the red square's first pixel";
    EXPECT_TRUE(colorNear(image.pixelAt(35, 46), kRed)) << "its last";
    // The square covers 32 to 35 by 43 to 46, from the offset (2, 3) plus its size of 4. This
    // pixel is one step to its right and the next check is one step below it, so a shift by a
    // single pixel would show.
    EXPECT_TRUE(colorNear(image.pixelAt(36, 46), kBlue));
    EXPECT_TRUE(colorNear(image.pixelAt(32, 42), kBlue));
}

TEST_F(RenderTextureTest, TranslucentContentLooksAsIfDrawnDirectly) {
    // Half-transparent red drawn into a transparent texture, then shown over blue, must give
    // what drawing it straight over blue gives; and the sprite's opacity still fades it.
    context().setClearColor(kBlue);
    engine::Scene* scene = runNewScene();
    Sprite* direct = solidSprite("half.png", 8, 8, Color4B(255, 0, 0, 128));
    direct->setPosition(2.f, 2.f);
    scene->addChild(direct);

    RenderTexture* texture = RenderTexture::create(8, 8);
    ASSERT_NE(texture, nullptr);
    // A second sprite of the same picture, because direct is already a child of the scene and
    // drawn there.
    Sprite* inside = Sprite::create(writablePath() + "half.png");
    inside->setAnchorPoint(Point::ANCHOR_BOTTOM_LEFT);
    inside->retain();
    texture->begin();  // starts transparent
    texture->drawNode(inside);
    texture->end();
    inside->release();
    texture->setPosition(24.f, 6.f);
    scene->addChild(texture);

    RenderTexture* faded = RenderTexture::create(8, 8);
    faded->beginWithClear(1.f, 0.f, 0.f, 1.f);
    faded->end();
    // The texture is opaque red here, so the half transparency comes from the sprite alone and
    // must blend to the same colour as the other two.
    faded->getSprite()->setOpacity(128);
    faded->setPosition(44.f, 6.f);
    scene->addChild(faded);

    auto image = captureTo("translucent.png");
    // Red at alpha 128 over blue gives 128 of red and 255 - 128 = 127 of blue. Applying the alpha
    // twice, once into the texture and once onto the screen, would leave red near 64. The
    // tolerance of 2 allows for rounding.
    const Color4B expected{128, 0, 127, 255};
    EXPECT_TRUE(colorNear(image.pixelAt(5, 5), expected, 2));
    EXPECT_TRUE(colorNear(image.pixelAt(24, 6), expected, 2));
    EXPECT_TRUE(colorNear(image.pixelAt(44, 6), expected, 2));
}

TEST_F(RenderTextureTest, BeginAndEndNestAndToleratesMisuse) {
    engine::Scene* scene = runNewScene();
    RenderTexture* outer = RenderTexture::create(16, 16);
    RenderTexture* inner = RenderTexture::create(8, 8);
    ASSERT_TRUE(outer && inner);
    inner->end();  // without begin: nothing happens

    Sprite* red = solidSprite("red.png", 16, 16, kRed);
    red->retain();
    outer->beginWithClear(0.f, 0.f, 1.f, 1.f);
    // Opened while outer is still open. Closing inner has to send drawing back to outer, or the
    // later drawNode(inner) would miss it.
    inner->beginWithClear(0.f, 0.f, 0.f, 0.f);
    inner->drawNode(red);
    inner->drawNode(inner);  // itself: ignored
    inner->end();
    outer->drawNode(inner);  // inner is a 8 x 8 red square centred on (0, 0)
    outer->end();
    outer->end();  // one too many: ignored
    red->release();

    outer->setPosition(32.f, 32.f);  // covers 24..40
    scene->addChild(outer);
    auto image = captureTo("nested.png");
    // inner is centred on outer's bottom-left corner, so only its upper right quarter lands
    // inside, at 24 to 27 on screen. (28, 28) is just past that quarter, and (20, 20) would be red
    // if drawing were not cut off at outer's edge.
    EXPECT_TRUE(colorNear(image.pixelAt(25, 25), kRed));
    EXPECT_TRUE(colorNear(image.pixelAt(28, 28), kBlue));
    EXPECT_TRUE(colorNear(image.pixelAt(20, 20), kBlack));
}

TEST_F(RenderTextureTest, NoneWithoutARendererOrAUsableSize) {
    // The renderer is still installed for these three, so it is the zero, negative or oversized
    // width or height alone that makes create() return null.
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
    EXPECT_EQ(RenderTexture::create(10, -1), nullptr);
    EXPECT_EQ(RenderTexture::create(100000, 10), nullptr);
    context().uninstall();
    ASSERT_EQ(engine::Director::getInstance()->getRenderer(), nullptr);
    // The size is a usable one this time, which leaves the absent renderer as the reason for the
    // null.
    EXPECT_EQ(RenderTexture::create(10, 10), nullptr);
}

TEST_F(RenderTextureTest, DescribesItself) {
    RenderTexture* texture = RenderTexture::create(4, 4);
    ASSERT_NE(texture, nullptr);
    engine::NodeDescription d;
    texture->describe(d);
    EXPECT_EQ(d.type, "RenderTexture");
}

TEST_F(RenderTextureTest, ARenderTextureOutlivingItsRendererDrawsNothing) {
    RenderTexture* texture = RenderTexture::create(4, 4);
    ASSERT_NE(texture, nullptr);
    // Made with the fixture's own context and kept across the switch to another one, to be used
    // again at the end.
    texture->retain();
    {
        auto other = engine::RenderContext::createHeadless(Size(8.f, 8.f));
        ASSERT_NE(other, nullptr);
        // Has to come before the orphan is created, so that its target belongs to this second
        // renderer.
        other->install();
        RenderTexture* orphan = RenderTexture::create(4, 4);
        ASSERT_NE(orphan, nullptr);
        orphan->retain();
        other.reset();  // its renderer takes the orphan's target with it
        // The fixture's context has to be current again before any more drawing, since the other
        // one is gone.
        context().install();
        orphan->beginWithClear(1.f, 0.f, 0.f, 1.f);
        orphan->end();
        engine::Scene* scene = runNewScene();
        // Drawing into the orphan was tried above. This covers the other use, showing it as part
        // of a frame.
        scene->addChild(orphan);
        stepFrames(1);
        orphan->release();
    }
    // The first texture's renderer is still alive, so it must remain usable after the other
    // context has come and gone.
    texture->beginWithClear(1.f, 1.f, 1.f, 1.f);
    texture->end();
    texture->release();
}

}  // namespace
