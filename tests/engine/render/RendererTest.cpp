// The renderer: batching, blend functions, clipping, the y flip, pictures going up, renderer
// changes under live textures and the software renderer.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/Sprite.h"
#include "support/DrawingNode.h"
#include "support/HeadlessFixture.h"

namespace {

using engine::BlendFunc;
using engine::Color4B;
using engine::Rect;
using engine::Renderer;
using engine::Size;
using enginetest::colorNear;

constexpr Color4B kBlack{0, 0, 0, 255};
constexpr Color4B kWhite{255, 255, 255, 255};
constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};

using enginetest::DrawingNode;

void drawRect(Renderer& renderer, const Rect& r, const Color4B& color,
              const BlendFunc& blend = BlendFunc::ALPHA_NON_PREMULTIPLIED,
              engine::Texture2D* texture = nullptr) {
    const engine::QuadVertex corners[4] = {
        {{r.getMinX(), r.getMinY()}, {0.f, 1.f}},
        {{r.getMaxX(), r.getMinY()}, {1.f, 1.f}},
        {{r.getMinX(), r.getMaxY()}, {0.f, 0.f}},
        {{r.getMaxX(), r.getMaxY()}, {1.f, 0.f}},
    };
    renderer.drawQuad(texture, corners, color, blend);
}

class RendererTest : public enginetest::HeadlessFixture {
  protected:
    explicit RendererTest(enginetest::RendererChoice choice = enginetest::RendererChoice::Default)
        : HeadlessFixture(Size(32.f, 32.f), choice) {}

    // Runs a scene whose only node draws with `body`, and captures it.
    enginetest::CapturedImage drawAndCapture(DrawingNode::Body body) {
        engine::Scene* scene = runNewScene();
        scene->addChild(DrawingNode::create(std::move(body)));
        return captureTo("frame.png");
    }

    engine::Texture2D* solidTexture(const std::string& name, const Color4B& color) {
        EXPECT_TRUE(
            enginetest::writePNG(writablePath() + name, 4, 4, [color](int, int) { return color; }));
        return engine::TextureCache::getInstance()->addImage(writablePath() + name);
    }
    // Two colours in a checkerboard: a picture the renderer has to sample.
    engine::Texture2D* checkedTexture(const std::string& name, const Color4B& a, const Color4B& b) {
        EXPECT_TRUE(enginetest::writePNG(writablePath() + name, 4, 4,
                                         [a, b](int x, int y) { return (x + y) % 2 ? a : b; }));
        return engine::TextureCache::getInstance()->addImage(writablePath() + name);
    }
};

// --- Batching -------------------------------------------------------------------------------

TEST_F(RendererTest, ConsecutiveQuadsOfOneTextureAndBlendShareADrawCall) {
    engine::Texture2D* a = checkedTexture("a.png", kRed, kBlue);
    engine::Texture2D* b = checkedTexture("b.png", kGreen, kBlue);
    ASSERT_TRUE(a && b);
    const BlendFunc alpha = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    const BlendFunc add = BlendFunc::ADDITIVE;
    const BlendFunc premultiplied = BlendFunc::ALPHA_PREMULTIPLIED;
    const Color4B clear(255, 255, 255, 0);
    struct Quad {
        engine::Texture2D* texture;
        BlendFunc blend;
        Color4B color = kWhite;
    };
    struct Case {
        const char* name;
        std::vector<Quad> quads;
        int drawCalls;
    };
    const Case cases[] = {
        {"nothing", {}, 0},
        {"one texture", {{a, alpha}, {a, alpha}, {a, alpha}, {a, alpha}}, 1},
        {"two runs", {{a, alpha}, {a, alpha}, {b, alpha}, {b, alpha}}, 2},
        {"interleaved", {{a, alpha}, {b, alpha}, {a, alpha}}, 3},
        {"blend change", {{a, alpha}, {a, add}, {a, alpha}}, 3},
        {"flat quads batch too", {{nullptr, alpha}, {nullptr, alpha}, {a, alpha}}, 2},
        // Weighed by its alpha of zero, a quad changes no pixel; premultiplied, it still adds.
        {"a faded-out quad is not drawn",
         {{a, alpha}, {b, alpha, clear}, {a, add, clear}, {a, alpha}},
         1},
        {"unless premultiplied", {{a, alpha}, {b, premultiplied, clear}, {a, alpha}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Scene* scene = runNewScene();
        for (const Quad& q : c.quads) {
            scene->addChild(DrawingNode::create([q](Renderer& r, const engine::AffineTransform&) {
                drawRect(r, Rect(1, 1, 4, 4), q.color, q.blend, q.texture);
            }));
        }
        stepFrames(1);
        EXPECT_EQ(context().getRenderer().getDrawCallsLastFrame(), c.drawCalls);
    }
}

TEST_F(RendererTest, AQuadWithANonFinitePositionIsDroppedAlone) {
    const float nan = std::nanf("");
    auto image = drawAndCapture([nan](Renderer& r, const engine::AffineTransform&) {
        drawRect(r, Rect(0, 0, 8, 8), kRed);
        drawRect(r, Rect(nan, 0, 8, 8), kGreen);
        drawRect(r, Rect(16, 16, 8, 8), kBlue);
    });
    EXPECT_TRUE(colorNear(image.pixelAt(4, 4), kRed));
    EXPECT_TRUE(colorNear(image.pixelAt(20, 20), kBlue));
    EXPECT_EQ(context().getRenderer().getDrawCallsLastFrame(), 1);
}

// --- Coordinates ----------------------------------------------------------------------------

TEST_F(RendererTest, SceneYUpLandsAtTheBottomOfTheImage) {
    auto image = drawAndCapture([](Renderer& r, const engine::AffineTransform&) {
        drawRect(r, Rect(0, 0, 4, 4), kRed);     // bottom left
        drawRect(r, Rect(28, 28, 4, 4), kBlue);  // top right
    });
    ASSERT_EQ(image.width(), 32);
    ASSERT_EQ(image.height(), 32);
    EXPECT_TRUE(colorNear(image.imagePixelAt(0, 31), kRed));
    EXPECT_TRUE(colorNear(image.imagePixelAt(31, 0), kBlue));
    EXPECT_TRUE(colorNear(image.pixelAt(0, 0), kRed));
    EXPECT_TRUE(colorNear(image.pixelAt(3, 3), kRed));
    EXPECT_TRUE(colorNear(image.pixelAt(4, 4), kBlack));
    EXPECT_TRUE(colorNear(image.imagePixelAt(0, 0), kBlack));
}

// --- Blending -------------------------------------------------------------------------------

struct BlendCase {
    const char* name;
    BlendFunc blend;
    Color4B source;
    Color4B background;
    Color4B expected;
};

const BlendCase kBlendCases[] = {
    {"alpha", BlendFunc::ALPHA_NON_PREMULTIPLIED, Color4B(255, 0, 0, 128), kBlue,
     Color4B(128, 0, 127, 255)},
    {"additive", BlendFunc::ADDITIVE, Color4B(255, 0, 0, 128), kBlue, Color4B(128, 0, 255, 255)},
    {"premultiplied", BlendFunc::ALPHA_PREMULTIPLIED, Color4B(128, 0, 0, 128), kBlue,
     Color4B(128, 0, 127, 255)},
    {"multiply",
     {engine::blend::ZERO, engine::blend::SRC_COLOR},
     Color4B(255, 128, 0, 255),
     Color4B(200, 200, 200, 255),
     Color4B(200, 100, 0, 255)},
    {"replace",
     {engine::blend::ONE, engine::blend::ZERO},
     Color4B(10, 20, 30, 128),
     kBlue,
     Color4B(10, 20, 30, 255)},
};

TEST_F(RendererTest, BlendFunctionsComposeLikeTheirGLNumbersSay) {
    for (const BlendCase& c : kBlendCases) {
        SCOPED_TRACE(c.name);
        context().setClearColor(c.background);
        auto image = drawAndCapture([&c](Renderer& r, const engine::AffineTransform&) {
            drawRect(r, Rect(0, 0, 32, 32), c.source, c.blend);
        });
        EXPECT_TRUE(colorNear(image.pixelAt(16, 16), c.expected, 2));
    }
}

TEST_F(RendererTest, AnUnknownBlendNumberFallsBackToAlphaBlendingAndSaysSo) {
    context().setClearColor(kBlue);
    testing::internal::CaptureStderr();
    auto image = drawAndCapture([](Renderer& r, const engine::AffineTransform&) {
        drawRect(r, Rect(0, 0, 32, 32), Color4B(255, 0, 0, 128), BlendFunc{0x9999, 7});
    });
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(colorNear(image.pixelAt(16, 16), Color4B(128, 0, 127, 255), 2));
    EXPECT_NE(errors.find("blend"), std::string::npos) << errors;
}

// One-colour pictures are drawn as flat colour and opaque ones without blending: both must look
// exactly as a blended, sampled picture would.
TEST_F(RendererTest, OneColourAndOpaquePicturesDrawAsSampledBlendedOnes) {
    engine::Texture2D* halfRed = solidTexture("half-red.png", Color4B(255, 0, 0, 128));
    engine::Texture2D* white = solidTexture("white.png", kWhite);
    engine::Texture2D* opaque = checkedTexture("opaque.png", kRed, Color4B(254, 0, 0, 255));
    ASSERT_TRUE(halfRed && white && opaque);
    struct Case {
        const char* name;
        engine::Texture2D* texture;
        Color4B tint;
        BlendFunc blend;
        Color4B expected;  // over blue
    };
    const Case cases[] = {
        {"see-through colour", halfRed, kWhite, BlendFunc::ALPHA_NON_PREMULTIPLIED,
         Color4B(128, 0, 127, 255)},
        {"tinted dimming plate", white, Color4B(0, 0, 0, 150), BlendFunc::ALPHA_NON_PREMULTIPLIED,
         Color4B(0, 0, 105, 255)},
        {"tinted colour", white, Color4B(0, 255, 0, 255), BlendFunc::ALPHA_NON_PREMULTIPLIED,
         kGreen},
        {"colour added", halfRed, kWhite, BlendFunc::ADDITIVE, Color4B(128, 0, 255, 255)},
        {"opaque picture", opaque, kWhite, BlendFunc::ALPHA_NON_PREMULTIPLIED, kRed},
        {"opaque picture faded", opaque, Color4B(255, 255, 255, 128),
         BlendFunc::ALPHA_NON_PREMULTIPLIED, Color4B(128, 0, 127, 255)},
        {"opaque picture added", opaque, kWhite, BlendFunc::ADDITIVE, Color4B(255, 0, 255, 255)},
    };
    context().setClearColor(kBlue);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = drawAndCapture([&c](Renderer& r, const engine::AffineTransform&) {
            drawRect(r, Rect(0, 0, 32, 32), c.tint, c.blend, c.texture);
        });
        EXPECT_TRUE(colorNear(image.pixelAt(16, 16), c.expected, 2));
    }
    EXPECT_TRUE(white->isOneColour());
    EXPECT_TRUE(opaque->isOpaque());
    EXPECT_FALSE(halfRed->isOpaque());
}

// A picture is decoded when first drawn: one whose body is broken still has the size its header
// gives, is reported once, and draws nothing.
TEST_F(RendererTest, APictureBrokenAfterItsHeaderIsReportedOnceWhenDrawn) {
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
TEST_F(RendererTest, AnUnusedPictureIsUploadedAgainWhenShownAgain) {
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
TEST_F(RendererTest, AKeptPictureGoesUpInRowsAndStays) {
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
TEST_F(RendererTest, APictureUpInRowsKnowsItsOpaqueMiddle) {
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
TEST_F(RendererTest, FramesDrawnOnlyWhenCapturedKeepNothingAhead) {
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
        EXPECT_EQ(context().getRenderer().getStillQuadsLastFrame(), 0u);
    }
    ASSERT_TRUE(kept->isUploaded());
    sprite->removeFromParent();
    stepFrames(1);
    EXPECT_FALSE(kept->isUploaded()) << "kept ahead, though frames are drawn only to be captured";
}

// A picture as large as the main sheet goes up in bands when first drawn, so that it is never
// held decoded and in the driver at once; it shows as one decoded whole would.
TEST_F(RendererTest, ALargePictureGoesUpInBandsWhenFirstDrawn) {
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

// --- Clipping -------------------------------------------------------------------------------

TEST_F(RendererTest, ClipRectsNestByIntersection) {
    auto image = drawAndCapture([](Renderer& r, const engine::AffineTransform&) {
        r.pushClipRect(Rect(4, 4, 10, 10));
        drawRect(r, Rect(0, 0, 32, 32), kWhite);
        r.pushClipRect(Rect(8, 8, 20, 20));  // leaves 8..14
        drawRect(r, Rect(0, 0, 32, 32), kRed);
        r.popClipRect();
        drawRect(r, Rect(0, 0, 6, 6), kGreen);  // only 4..6 shows
        r.popClipRect();
        drawRect(r, Rect(20, 20, 4, 4), kBlue);
    });
    EXPECT_TRUE(colorNear(image.pixelAt(2, 2), kBlack));
    EXPECT_TRUE(colorNear(image.pixelAt(5, 5), kGreen));
    EXPECT_TRUE(colorNear(image.pixelAt(6, 12), kWhite));
    EXPECT_TRUE(colorNear(image.pixelAt(9, 9), kRed));
    EXPECT_TRUE(colorNear(image.pixelAt(13, 13), kRed));
    EXPECT_TRUE(colorNear(image.pixelAt(14, 14), kBlack));
    EXPECT_TRUE(colorNear(image.pixelAt(21, 21), kBlue));
}

// --- Renderer changes -----------------------------------------------------------------------

TEST_F(RendererTest, TexturesSurviveTheRendererTheyWereUploadedTo) {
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

// --- The software renderer ------------------------------------------------------------------

class SoftwareRendererTest : public RendererTest {
  protected:
    SoftwareRendererTest() : RendererTest(enginetest::RendererChoice::Software) {}
};

TEST_F(SoftwareRendererTest, DrawsBlendsAndClipsLikeTheAcceleratedOne) {
    EXPECT_FALSE(context().isAccelerated());
    EXPECT_FALSE(context().getRenderer().supportsCustomBlending());
    // SDL's software blending knows alpha and additive blending exactly.
    for (const BlendCase& c : {kBlendCases[0], kBlendCases[1]}) {
        SCOPED_TRACE(c.name);
        context().setClearColor(c.background);
        auto image = drawAndCapture([&c](Renderer& r, const engine::AffineTransform&) {
            r.pushClipRect(Rect(0, 0, 16, 32));
            drawRect(r, Rect(0, 0, 32, 32), c.source, c.blend);
            r.popClipRect();
        });
        EXPECT_TRUE(colorNear(image.pixelAt(8, 16), c.expected, 2));
        EXPECT_TRUE(colorNear(image.pixelAt(24, 16), c.background));
    }
    engine::Texture2D* red = solidTexture("red.png", kRed);
    context().setClearColor(kBlack);
    auto image = drawAndCapture([red](Renderer& r, const engine::AffineTransform&) {
        drawRect(r, Rect(0, 0, 8, 8), kWhite, BlendFunc::ALPHA_NON_PREMULTIPLIED, red);
    });
    EXPECT_TRUE(colorNear(image.pixelAt(4, 4), kRed));
    EXPECT_TRUE(colorNear(image.pixelAt(12, 12), kBlack));
}

}  // namespace
