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
using enginetest::DrawingNode;
using enginetest::drawRect;
using enginetest::kBlack;
using enginetest::kBlue;
using enginetest::kGreen;
using enginetest::kRed;
using enginetest::kWhite;

// The inherited constructors let a subclass choose the renderer, as SoftwareRendererTest does
// further down; the plain tests run with the fixture's default.
class RendererTest : public enginetest::QuadFixture {
  protected:
    using QuadFixture::QuadFixture;
};

// --- Batching -------------------------------------------------------------------------------

TEST_F(RendererTest, ConsecutiveQuadsOfOneTextureAndBlendShareADrawCall) {
    engine::Texture2D* a = checkedTexture("a.png", kRed, kBlue);
    engine::Texture2D* b = checkedTexture("b.png", kGreen, kBlue);
    ASSERT_TRUE(a && b);
    const BlendFunc alpha = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    const BlendFunc add = BlendFunc::ADDITIVE;
    const BlendFunc premultiplied = BlendFunc::ALPHA_PREMULTIPLIED;
    // Full colour with no alpha. Blending that weighs the source by its alpha leaves the target as
    // it was, while a source factor of one would still add 255 to each colour channel, so the last
    // two cases expect different counts for the same colour.
    const Color4B clear(255, 255, 255, 0);
    struct Quad {
        engine::Texture2D* texture;
        BlendFunc blend;
        Color4B color = kWhite;
    };
    struct Case {
        const char* name;
        std::vector<Quad> quads;
        // One call for each run of neighbouring quads with equal texture and blend, counted after
        // the quads that change nothing are left out. In the faded-out case the two middle quads
        // vanish, the outer two become neighbours and join, hence 1. The interleaved case stays at
        // 3 because quads are not reordered to make longer runs.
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
        // A scene of its own for each case keeps the quads of the case before out of the count.
        engine::Scene* scene = runNewScene();
        for (const Quad& q : c.quads) {
            // One node for each quad, added in the order of the case, which is the order they are
            // drawn in. The lambda runs later, inside stepFrames, and holds its own copy of the
            // quad. All quads cover the same rectangle, so swapping two of them could change the
            // picture.
            scene->addChild(DrawingNode::create([q](Renderer& r, const engine::AffineTransform&) {
                drawRect(r, Rect(1, 1, 4, 4), q.color, q.blend, q.texture);
            }));
        }
        stepFrames(1);
        EXPECT_EQ(Peek::drawCallsLastFrame(context().getRenderer()), c.drawCalls);
    }
}

// Red and blue are both flat quads with the same blend. The count of 1 at the end shows that the
// dropped quad between them neither takes a call of its own nor splits their batch.
TEST_F(RendererTest, AQuadWithANonFinitePositionIsDroppedAlone) {
    const float nan = std::nanf("");
    auto image = drawAndCapture([nan](Renderer& r, const engine::AffineTransform&) {
        drawRect(r, Rect(0, 0, 8, 8), kRed);
        drawRect(r, Rect(nan, 0, 8, 8), kGreen);
        drawRect(r, Rect(16, 16, 8, 8), kBlue);
    });
    EXPECT_TRUE(colorNear(image.pixelAt(4, 4), kRed));
    EXPECT_TRUE(colorNear(image.pixelAt(20, 20), kBlue));
    EXPECT_EQ(Peek::drawCallsLastFrame(context().getRenderer()), 1);
}

// --- Coordinates ----------------------------------------------------------------------------

TEST_F(RendererTest, SceneYUpLandsAtTheBottomOfTheImage) {
    auto image = drawAndCapture([](Renderer& r, const engine::AffineTransform&) {
        drawRect(r, Rect(0, 0, 4, 4), kRed);     // bottom left
        drawRect(r, Rect(28, 28, 4, 4), kBlue);  // top right
    });
    ASSERT_EQ(image.width(), 32);
    ASSERT_EQ(image.height(), 32);
    // imagePixelAt counts rows from the top and pixelAt from the bottom, so in an image 32 high,
    // row 31 of the first is row 0 of the second. Reading the same corner both ways checks the
    // flip in the renderer and in the helper.
    EXPECT_TRUE(colorNear(image.imagePixelAt(0, 31), kRed));
    EXPECT_TRUE(colorNear(image.imagePixelAt(31, 0), kBlue));
    EXPECT_TRUE(colorNear(image.pixelAt(0, 0), kRed));
    EXPECT_TRUE(colorNear(image.pixelAt(3, 3), kRed));
    // A rectangle from 0 with size 4 covers pixels 0 to 3, so 4 is the first one outside it.
    EXPECT_TRUE(colorNear(image.pixelAt(4, 4), kBlack));
    // With the flip missing, the red square would be here, in the top left corner.
    EXPECT_TRUE(colorNear(image.imagePixelAt(0, 0), kBlack));
}

// --- Blending -------------------------------------------------------------------------------

struct BlendCase {
    const char* name;
    BlendFunc blend;
    Color4B source;
    // Used as the clear colour, so it is what the quad is blended over.
    Color4B background;
    Color4B expected;
};

// Expected values follow from source * factor + background * factor. Alpha: red 255 * 128 / 255 =
// 128, blue 255 * 127 / 255 = 127. Multiply: green 128 * 200 / 255 = 100. Replace expects alpha
// 255 although its source has 128, since a captured frame is opaque. The first two rows must stay
// alpha and additive, because the software renderer's test picks them by index.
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
        // Has to come before the capture: the frame is cleared to this colour before the quad is
        // drawn over it.
        context().setClearColor(c.background);
        auto image = drawAndCapture([&c](Renderer& r, const engine::AffineTransform&) {
            drawRect(r, Rect(0, 0, 32, 32), c.source, c.blend);
        });
        // The tolerance of 2 leaves room for rounding, which may differ between renderers.
        EXPECT_TRUE(colorNear(image.pixelAt(16, 16), c.expected, 2));
    }
}

TEST_F(RendererTest, AnUnknownBlendNumberFallsBackToAlphaBlendingAndSaysSo) {
    context().setClearColor(kBlue);
    // Stderr is held back just around the draw, so the text searched below comes from this frame.
    testing::internal::CaptureStderr();
    auto image = drawAndCapture([](Renderer& r, const engine::AffineTransform&) {
        drawRect(r, Rect(0, 0, 32, 32), Color4B(255, 0, 0, 128), BlendFunc{0x9999, 7});
    });
    std::string errors = testing::internal::GetCapturedStderr();
    // The same source and background as the alpha row of kBlendCases, and so the same result.
    EXPECT_TRUE(colorNear(image.pixelAt(16, 16), Color4B(128, 0, 127, 255), 2));
    // The search is for a single lower-case word, so the message can be reworded as long as it
    // keeps it.
    EXPECT_NE(errors.find("blend"), std::string::npos) << errors;
}

// One-colour pictures are drawn as flat colour and opaque ones without blending: both must look
// exactly as a blended, sampled picture would.
TEST_F(RendererTest, OneColourAndOpaquePicturesDrawAsSampledBlendedOnes) {
    engine::Texture2D* halfRed = solidTexture("half-red.png", Color4B(255, 0, 0, 128));
    engine::Texture2D* white = solidTexture("white.png", kWhite);
    // Two reds one step apart: the picture is not one colour, so it is drawn as a picture, yet
    // whichever of the two is sampled lies within the tolerance of kRed.
    engine::Texture2D* opaque = checkedTexture("opaque.png", kRed, Color4B(254, 0, 0, 255));
    ASSERT_TRUE(halfRed && white && opaque);
    struct Case {
        const char* name;
        engine::Texture2D* texture;
        Color4B tint;
        BlendFunc blend;
        Color4B expected;  // over blue
    };
    // The tint multiplies the picture before blending. The dimming plate becomes black with alpha
    // 150 and leaves 255 * 105 / 255 = 105 of the blue. The faded and added rows use an opaque
    // picture that must be blended all the same, because the tint's alpha or the blend function
    // asks for it.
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
    // Pixels alone cannot tell which way a picture was drawn, so its classification is checked
    // here as well.
    EXPECT_TRUE(white->isOneColour());
    EXPECT_TRUE(opaque->isOpaque());
    EXPECT_FALSE(halfRed->isOpaque());
}

// --- Clipping -------------------------------------------------------------------------------

TEST_F(RendererTest, ClipRectsNestByIntersection) {
    auto image = drawAndCapture([](Renderer& r, const engine::AffineTransform&) {
        // Covers 4..14 both ways, the upper edge excluded.
        r.pushClipRect(Rect(4, 4, 10, 10));
        drawRect(r, Rect(0, 0, 32, 32), kWhite);
        r.pushClipRect(Rect(8, 8, 20, 20));  // leaves 8..14
        drawRect(r, Rect(0, 0, 32, 32), kRed);
        r.popClipRect();
        // The inner rectangle is popped and the outer one holds again, so a quad over 0..6 is cut
        // at its lower end.
        drawRect(r, Rect(0, 0, 6, 6), kGreen);  // only 4..6 shows
        r.popClipRect();
        drawRect(r, Rect(20, 20, 4, 4), kBlue);
    });
    EXPECT_TRUE(colorNear(image.pixelAt(2, 2), kBlack));
    EXPECT_TRUE(colorNear(image.pixelAt(5, 5), kGreen));
    // Inside the outer clip, left of the inner one and beyond the green quad, so the first white
    // fill is still there.
    EXPECT_TRUE(colorNear(image.pixelAt(6, 12), kWhite));
    EXPECT_TRUE(colorNear(image.pixelAt(9, 9), kRed));
    EXPECT_TRUE(colorNear(image.pixelAt(13, 13), kRed));
    // Inside the second rectangle, which reaches 28, but just outside the first: red here would
    // mean that the second had replaced the first.
    EXPECT_TRUE(colorNear(image.pixelAt(14, 14), kBlack));
    EXPECT_TRUE(colorNear(image.pixelAt(21, 21), kBlue));
}

// --- The software renderer ------------------------------------------------------------------

class SoftwareRendererTest : public RendererTest {
  protected:
    SoftwareRendererTest() : RendererTest(enginetest::RendererChoice::Software) {}
};

TEST_F(SoftwareRendererTest, DrawsBlendsAndClipsLikeTheAcceleratedOne) {
    // Checked first, since on the accelerated renderer the comparisons below would pass without
    // testing anything new.
    EXPECT_FALSE(Peek::isAccelerated(context()));
    EXPECT_FALSE(Peek::supportsCustomBlending(context().getRenderer()));
    // SDL's software blending knows alpha and additive blending exactly.
    for (const BlendCase& c : {kBlendCases[0], kBlendCases[1]}) {
        SCOPED_TRACE(c.name);
        context().setClearColor(c.background);
        auto image = drawAndCapture([&c](Renderer& r, const engine::AffineTransform&) {
            // Clips to the left half, so one frame shows both results: x = 8 is blended and x = 24
            // keeps the clear colour.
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
