// Pictures on the GPU: decoded when first drawn, uploaded again after they were let go, kept
// pictures going up in rows, large ones in bands, and textures outliving their renderer.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/director/Director.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/Sprite.h"
#include "engine/testing/Peek.h"
#include "support/QuadFixture.h"

namespace {

using engine::BlendFunc;
using engine::Color4B;
using engine::Rect;
using engine::Renderer;
using engine::Size;
using engine::testing::Peek;
using enginetest::colorNear;
using enginetest::drawRect;
using enginetest::kBlack;
using enginetest::kBlue;
using enginetest::kRed;
using enginetest::kWhite;

class Texture2DTest : public enginetest::QuadFixture {};

// A picture is decoded when first drawn: one whose body is broken still has the size its header
// gives, is reported once, and draws nothing.
TEST_F(Texture2DTest, APictureBrokenAfterItsHeaderIsReportedOnceWhenDrawn) {
    const std::string path = writablePath() + "cut.png";
    ASSERT_TRUE(enginetest::writePNG(path, 6, 5, [](int, int) { return kRed; }));
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(bytes.size(), 40u);
    ASSERT_TRUE(enginetest::writeTextFile(path, bytes.substr(0, 40)));
    engine::Texture2D* cut = engine::TextureCache::getInstance()->addImage(path);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->getPixelsWide(), 6);
    EXPECT_EQ(cut->getPixelsHigh(), 5);

    testing::internal::CaptureStderr();
    context().setClearColor(kBlue);
    auto image = drawAndCapture([cut](Renderer& r, const engine::AffineTransform&) {
        drawRect(r, Rect(0, 0, 32, 32), kWhite, BlendFunc::ALPHA_NON_PREMULTIPLIED, cut);
    });
    stepFrames(2);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(colorNear(image.pixelAt(16, 16), kBlue));
    std::size_t reports = 0;
    for (std::size_t at = errors.find("cut.png"); at != std::string::npos;
         at = errors.find("cut.png", at + 1)) {
        ++reports;
    }
    EXPECT_EQ(reports, 1u) << errors;
}

// A picture no node shows any more gives its GPU memory back at the end of the frame, and comes
// back from its file when shown again.
TEST_F(Texture2DTest, AnUnusedPictureIsUploadedAgainWhenShownAgain) {
    engine::Texture2D* picture = checkedTexture("again.png", kRed, Color4B(254, 0, 0, 255));
    ASSERT_NE(picture, nullptr);
    auto show = [this, picture]() {
        engine::Scene* scene = runNewScene();
        engine::Sprite* sprite = engine::Sprite::createWithTexture(picture);
        sprite->setPosition(engine::Point(16, 16));
        sprite->setScale(8.f);
        scene->addChild(sprite);
        return captureTo("again-frame.png");
    };
    EXPECT_TRUE(colorNear(show().pixelAt(16, 16), kRed));
    EXPECT_TRUE(picture->isUploaded());
    runNewScene();
    stepFrames(2);
    EXPECT_FALSE(picture->isUploaded()) << "only the cache holds it";
    EXPECT_TRUE(colorNear(show().pixelAt(16, 16), kRed));
}

// A picture kept uploaded goes up a share of rows each drawn frame without being shown, stays
// up though no node uses it, and then draws as any other; a kept plate of one colour goes up
// as one pixel.
TEST_F(Texture2DTest, AKeptPictureGoesUpInRowsAndStays) {
    // Noise does not compress: far more rows than one frame's share can decode.
    constexpr int side = 1024;
    ASSERT_TRUE(enginetest::writePNG(writablePath() + "kept.png", side, side, [](int x, int y) {
        const unsigned h = (unsigned(x) * 73856093u) ^ (unsigned(y) * 19349663u);
        const std::uint8_t noise = std::uint8_t(h >> 13);
        return y < side / 2 ? Color4B(255, noise & 7, 0, 255) : Color4B(noise & 7, 0, 255, 255);
    }));
    ASSERT_TRUE(enginetest::writePNG(writablePath() + "plate.png", 300, 300,
                                     [](int, int) { return kWhite; }));
    auto* cache = engine::TextureCache::getInstance();
    cache->keepUploaded(writablePath() + "kept.png");
    cache->keepUploaded(writablePath() + "plate.png");
    engine::Texture2D* kept = cache->getTextureForKey(writablePath() + "kept.png");
    engine::Texture2D* plate = cache->getTextureForKey(writablePath() + "plate.png");
    ASSERT_TRUE(kept && plate);
    runNewScene();
    captureTo("first.png");
    EXPECT_FALSE(kept->isUploaded()) << "one frame takes up only part of it";
    for (int frame = 0; frame < 2000 && !plate->isUploaded(); ++frame) {
        captureTo("next.png");
    }
    ASSERT_TRUE(kept->isUploaded());
    ASSERT_TRUE(plate->isUploaded());
    EXPECT_TRUE(kept->isOpaque());
    EXPECT_TRUE(plate->isOneColour());
    stepFrames(2);
    EXPECT_TRUE(kept->isUploaded()) << "kept, though no node shows it";

    engine::Scene* scene = runNewScene();
    engine::Sprite* sprite = engine::Sprite::createWithTexture(kept);
    sprite->setAnchorPoint(engine::Point(0, 0));
    sprite->setScale(32.f / float(side));
    scene->addChild(sprite);
    auto image = captureTo("shown.png");
    EXPECT_TRUE(colorNear(image.pixelAt(16, 28), kRed, 8));
    EXPECT_TRUE(colorNear(image.pixelAt(16, 4), kBlue, 8));
}

// A card with soft edges taken up a band of rows at a time (kept ahead, or drawn) learns its
// opaque middle as one decoded whole does: a large box of texels that are all opaque, which
// decides what the card hides of what is under it.
TEST_F(Texture2DTest, APictureUpInRowsKnowsItsOpaqueMiddle) {
    constexpr int w = 300, h = 420;
    auto alphaAt = [](int x, int y) {
        const int edge = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
        const bool notch = x < 60 && y > 100 && y < 140;  // the box must keep out of it
        return notch ? 0 : std::min(255, edge * 30);
    };
    ASSERT_TRUE(enginetest::writePNG(writablePath() + "card.png", w, h, [&](int x, int y) {
        return Color4B(200, std::uint8_t(x % 7), 90, std::uint8_t(alphaAt(x, y)));
    }));
    auto* cache = engine::TextureCache::getInstance();
    cache->keepUploaded(writablePath() + "card.png");
    engine::Texture2D* card = cache->getTextureForKey(writablePath() + "card.png");
    ASSERT_NE(card, nullptr);
    runNewScene();
    for (int frame = 0; frame < 500 && !card->isUploaded(); ++frame) {
        captureTo("frame.png");
    }
    ASSERT_TRUE(card->isUploaded());
    EXPECT_FALSE(card->isOpaque());
    const engine::Rect& box = card->getOpaqueArea();
    EXPECT_GT(box.size.width * box.size.height, 0.6f * float(w * h));
    int seeThrough = 0;
    for (int y = int(box.getMinY()); y < int(box.getMaxY()); ++y) {
        for (int x = int(box.getMinX()); x < int(box.getMaxX()); ++x) {
            seeThrough += alphaAt(x, y) < 255 ? 1 : 0;
        }
    }
    EXPECT_EQ(seeThrough, 0) << "the box holds texels that let the screen through";
}

// Frames drawn only to be captured do not follow one another: nothing is kept of one for the
// next, and a kept picture no node shows is let go as any other.
TEST_F(Texture2DTest, FramesDrawnOnlyWhenCapturedKeepNothingAhead) {
    ASSERT_TRUE(enginetest::writePNG(writablePath() + "room.png", 64, 64, [](int x, int) {
        return Color4B(std::uint8_t(x), 9, 9, 255);
    }));
    auto* cache = engine::TextureCache::getInstance();
    cache->keepUploaded(writablePath() + "room.png");
    engine::Texture2D* kept = cache->getTextureForKey(writablePath() + "room.png");
    context().setDrawEveryFrame(false);
    engine::Scene* scene = runNewScene();
    engine::Sprite* sprite = engine::Sprite::createWithTexture(kept);
    sprite->setScale(8.f);
    scene->addChild(sprite);
    for (int i = 0; i < 10; ++i) {
        context().requestDraw();
        stepFrames(1);
        EXPECT_EQ(Peek::stillQuadsLastFrame(context().getRenderer()), 0u);
    }
    ASSERT_TRUE(kept->isUploaded());
    sprite->removeFromParent();
    stepFrames(1);
    EXPECT_FALSE(kept->isUploaded()) << "kept ahead, though frames are drawn only to be captured";
}

// A picture as large as the main sheet goes up in bands when first drawn, so that it is never
// held decoded and in the driver at once; it shows as one decoded whole would.
TEST_F(Texture2DTest, ALargePictureGoesUpInBandsWhenFirstDrawn) {
    constexpr int w = 1600, h = 1400;  // 8.5 MB decoded
    ASSERT_TRUE(enginetest::writePNG(writablePath() + "large.png", w, h, [](int x, int y) {
        const bool top = y < h / 2;
        return Color4B(top ? 255 : 0, std::uint8_t(x % 2), top ? 0 : 255, x < 8 ? 128 : 255);
    }));
    engine::Texture2D* large =
        engine::TextureCache::getInstance()->addImage(writablePath() + "large.png");
    ASSERT_NE(large, nullptr);
    engine::Scene* scene = runNewScene();
    engine::Sprite* sprite = engine::Sprite::createWithTexture(large);
    sprite->setAnchorPoint(engine::Point(0, 0));
    sprite->setScale(32.f / float(h));
    scene->addChild(sprite);
    auto image = captureTo("large-shown.png");
    ASSERT_TRUE(large->isUploaded());
    EXPECT_EQ(large->getSurface(), nullptr);
    EXPECT_FALSE(large->isOpaque()) << "its left edge lets the screen through";
    EXPECT_FALSE(large->isOneColour());
    EXPECT_TRUE(colorNear(image.pixelAt(16, 28), kRed, 8));
    EXPECT_TRUE(colorNear(image.pixelAt(16, 4), kBlue, 8));
}

// --- Renderer changes -----------------------------------------------------------------------

TEST_F(Texture2DTest, TexturesSurviveTheRendererTheyWereUploadedTo) {
    engine::Texture2D* red = solidTexture("red.png", kRed);
    ASSERT_NE(red, nullptr);
    auto body = [red](Renderer& r, const engine::AffineTransform&) {
        drawRect(r, Rect(0, 0, 8, 8), kWhite, BlendFunc::ALPHA_NON_PREMULTIPLIED, red);
    };
    EXPECT_TRUE(colorNear(drawAndCapture(body).pixelAt(4, 4), kRed));
    // Once uploaded, a picture from a file keeps no second copy of its pixels.
    EXPECT_EQ(red->getSurface(), nullptr);
    stepFrames(1);  // the scene starts running

    {
        auto other = engine::RenderContext::createHeadless(Size(32.f, 32.f));
        ASSERT_NE(other, nullptr);
        other->install();
        EXPECT_EQ(engine::Director::getInstance()->getRenderer(), &other->getRenderer());
        EXPECT_EQ(engine::RenderContext::getInstalled(), other.get());
        other->drawScene(engine::Director::getInstance()->getRunningScene());
        ASSERT_TRUE(other->writeLastFrameToPNG(writablePath() + "other.png"));
        auto image = enginetest::CapturedImage::load(writablePath() + "other.png");
        EXPECT_TRUE(colorNear(image.pixelAt(4, 4), kRed));
    }
    // The other context is gone (and uninstalled itself); ours takes the texture back.
    EXPECT_EQ(engine::Director::getInstance()->getRenderer(), nullptr);
    context().install();
    EXPECT_TRUE(colorNear(captureTo("again.png").pixelAt(4, 4), kRed));
}

}  // namespace
