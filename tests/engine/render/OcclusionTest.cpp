// The renderer leaves out what opaque pictures drawn later hide, and draws partly hidden quads
// in pieces: the frame must look exactly as if everything had been drawn.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "support/DrawingNode.h"
#include "support/HeadlessFixture.h"

namespace {

using engine::BlendFunc;
using engine::Color4B;
using engine::Point;
using engine::Rect;
using engine::Renderer;
using engine::Size;
using enginetest::colorNear;

constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kYellow{255, 255, 0, 255};
constexpr Color4B kWhite{255, 255, 255, 255};
constexpr Color4B kGrey{128, 128, 128, 255};
constexpr Color4B kClear{0, 0, 0, 0};

// uv for the corners BL, BR, TL, TR; upright is {0,1}, {1,1}, {0,0}, {1,0}.
using Corners = std::array<Point, 4>;
const Corners kUpright{{{0.f, 1.f}, {1.f, 1.f}, {0.f, 0.f}, {1.f, 0.f}}};
const Corners kTurned{{{1.f, 1.f}, {1.f, 0.f}, {0.f, 1.f}, {0.f, 0.f}}};

void drawPicture(Renderer& r, engine::Texture2D* texture, const Rect& at,
                 const Color4B& tint = kWhite, const Corners& uv = kUpright) {
    const engine::QuadVertex corners[4] = {
        {{at.getMinX(), at.getMinY()}, uv[0]},
        {{at.getMaxX(), at.getMinY()}, uv[1]},
        {{at.getMinX(), at.getMaxY()}, uv[2]},
        {{at.getMaxX(), at.getMaxY()}, uv[3]},
    };
    r.drawQuad(texture, corners, tint, BlendFunc::ALPHA_NON_PREMULTIPLIED);
}

// The picture turned a quarter clockwise on the screen: its bottom edge runs down the left side.
void drawQuarterTurned(Renderer& r, engine::Texture2D* texture, const Rect& at) {
    const engine::QuadVertex corners[4] = {
        {{at.getMinX(), at.getMaxY()}, kUpright[0]},
        {{at.getMinX(), at.getMinY()}, kUpright[1]},
        {{at.getMaxX(), at.getMaxY()}, kUpright[2]},
        {{at.getMaxX(), at.getMinY()}, kUpright[3]},
    };
    r.drawQuad(texture, corners, kWhite, BlendFunc::ALPHA_NON_PREMULTIPLIED);
}

void drawTilted(Renderer& r, engine::Texture2D* texture, const Point& centre, float half) {
    const engine::QuadVertex corners[4] = {
        {{centre.x, centre.y - half}, kUpright[0]},
        {{centre.x + half, centre.y}, kUpright[1]},
        {{centre.x - half, centre.y}, kUpright[2]},
        {{centre.x, centre.y + half}, kUpright[3]},
    };
    r.drawQuad(texture, corners, kWhite, BlendFunc::ALPHA_NON_PREMULTIPLIED);
}

class OcclusionTest : public enginetest::HeadlessFixture {
  protected:
    OcclusionTest() : HeadlessFixture(Size(256.f, 256.f)) {}

    void SetUp() override {
        HeadlessFixture::SetUp();
        // Four opaque quadrants (image rows: red, green on top; blue, yellow below): a piece
        // drawn with the wrong part of the texture shows the wrong colour.
        ASSERT_TRUE(
            enginetest::writePNG(writablePath() + "quadrants.png", 64, 64, [](int x, int y) {
                return y < 32 ? (x < 32 ? kRed : kGreen) : (x < 32 ? kBlue : kYellow);
            }));
        // A card: see-through 16-texel edges round an opaque white middle.
        ASSERT_TRUE(enginetest::writePNG(writablePath() + "card.png", 128, 128, [](int x, int y) {
            const bool edge = x < 16 || y < 16 || x >= 112 || y >= 112;
            return edge ? kClear : kWhite;
        }));
        auto* cache = engine::TextureCache::getInstance();
        quadrants_ = cache->addImage(writablePath() + "quadrants.png");
        card_ = cache->addImage(writablePath() + "card.png");
        ASSERT_TRUE(quadrants_ && card_);
    }

    enginetest::CapturedImage draw(std::function<void(Renderer&)> body) {
        engine::Scene* scene = runNewScene();
        scene->addChild(enginetest::DrawingNode::create(
            [body](Renderer& r, const engine::AffineTransform&) { body(r); }));
        return captureTo("frame.png");
    }

    engine::Texture2D* quadrants_ = nullptr;
    engine::Texture2D* card_ = nullptr;
};

const Rect kScreen(0, 0, 256, 256);
const Rect kCardPlace(64, 64, 128, 128);  // its opaque middle: 80..176 each way

struct Probe {
    int x, y;  // scene coordinates
    Color4B expected;
};

TEST_F(OcclusionTest, HiddenAndPartlyHiddenQuadsLookAsIfDrawnWhole) {
    struct Case {
        const char* name;
        std::function<void(Renderer&)> body;
        std::vector<Probe> probes;
    };
    auto* q = quadrants_;
    auto* c = card_;
    // Around the card, in its see-through edge, and in its middle.
    const std::vector<Probe> uprightAround = {
        {10, 246, kRed},    {246, 246, kGreen}, {10, 10, kBlue},
        {246, 10, kYellow}, {70, 100, kBlue},   {186, 160, kGreen},
        {120, 70, kBlue},   {120, 186, kRed},   {128, 128, kWhite}};
    const Case cases[] = {
        {"a card over a picture",
         [=](Renderer& r) {
             drawPicture(r, q, kScreen);
             drawPicture(r, c, kCardPlace);
         },
         uprightAround},
        {"a turned picture under a card",
         [=](Renderer& r) {
             drawPicture(r, q, kScreen, kWhite, kTurned);
             drawPicture(r, c, kCardPlace);
         },
         {{10, 246, kBlue},
          {246, 246, kRed},
          {10, 10, kYellow},
          {246, 10, kGreen},
          {70, 100, kYellow},
          {186, 160, kRed},
          {128, 128, kWhite}}},
        {"a picture turned a quarter under a card",
         [=](Renderer& r) {
             drawQuarterTurned(r, q, kScreen);
             drawPicture(r, c, kCardPlace);
         },
         {{10, 246, kBlue},
          {10, 10, kYellow},
          {246, 246, kRed},
          {246, 10, kGreen},
          {70, 100, kYellow},
          {186, 160, kRed},
          {128, 128, kWhite}}},
        {"what lies between is hidden in the middle only",
         [=](Renderer& r) {
             drawPicture(r, q, kScreen);
             drawPicture(r, nullptr, Rect(100, 100, 56, 56), kGrey);  // inside the middle
             drawPicture(r, nullptr, Rect(30, 120, 70, 10), kGrey);   // reaches past it
             drawPicture(r, c, kCardPlace);
         },
         {{128, 128, kWhite}, {40, 125, kGrey}, {72, 125, kGrey}, {90, 125, kWhite}}},
        {"a faded card hides nothing",
         [=](Renderer& r) {
             drawPicture(r, q, kScreen);
             drawPicture(r, c, kCardPlace, Color4B(255, 255, 255, 128));
         },
         {{100, 100, Color4B(128, 128, 255, 255)}, {10, 10, kBlue}}},
        {"a tilted card hides nothing it does not cover",
         [=](Renderer& r) {
             drawPicture(r, q, kScreen);
             drawTilted(r, c, Point(128, 128), 90.f);
         },
         {{128, 128, kWhite}, {10, 246, kRed}, {246, 10, kYellow}}},
        {"stacked cards each show their edges",
         [=](Renderer& r) {
             drawPicture(r, q, kScreen);
             drawPicture(r, c, Rect(40, 40, 128, 128), kGrey);
             drawPicture(r, c, kCardPlace);
         },
         {{60, 60, kGrey}, {70, 150, kGrey}, {128, 128, kWhite}, {10, 10, kBlue}}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        auto image = draw(each.body);
        for (const Probe& p : each.probes) {
            EXPECT_TRUE(colorNear(image.pixelAt(p.x, p.y), p.expected, 3))
                << "at (" << p.x << ", " << p.y << ")";
        }
    }
}

// The seams between the pieces of a cut quad fall on whole pixels: a gradient under a card shows
// no pixel out of line with its neighbours where the pieces meet.
TEST_F(OcclusionTest, PiecesOfACutQuadMeetWithoutASeam) {
    ASSERT_TRUE(enginetest::writePNG(writablePath() + "ramp.png", 256, 4, [](int x, int) {
        return Color4B(std::uint8_t(x), 0, std::uint8_t(255 - x), 255);
    }));
    engine::Texture2D* ramp =
        engine::TextureCache::getInstance()->addImage(writablePath() + "ramp.png");
    ASSERT_NE(ramp, nullptr);
    auto image = draw([=, this](Renderer& r) {
        drawPicture(r, ramp, Rect(0.5f, 0.f, 255.f, 256.f));
        drawPicture(r, card_, Rect(64.3f, 64.7f, 128.f, 128.f));
    });
    // Outside the card, every column is one colour from top to bottom and every row a straight
    // ramp, across the lines where the pieces meet.
    auto inCard = [](int x, int y) { return x >= 60 && x <= 196 && y >= 60 && y <= 196; };
    int faults = 0;
    for (int y = 1; y < 254; ++y) {
        for (int x = 2; x < 254; ++x) {
            if (inCard(x - 1, y) || inCard(x, y) || inCard(x + 1, y) || inCard(x, y + 1)) {
                continue;
            }
            const int here = image.pixelAt(x, y).r;
            const int below = image.pixelAt(x, y + 1).r;
            const int bend = 2 * here - image.pixelAt(x - 1, y).r - image.pixelAt(x + 1, y).r;
            if (std::abs(here - below) > 1 || std::abs(bend) > 3) {
                ADD_FAILURE() << "seam at (" << x << ", " << y << ")";
                if (++faults > 5) {
                    return;
                }
            }
        }
    }
}

}  // namespace
