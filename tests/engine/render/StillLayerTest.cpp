// The renderer's still layer against drawing every frame the plain way: the same scripted scene
// (a room scaled to the screen, a cat, a dimming plate, a card, a render texture on top) is drawn
// both ways frame by frame, with every kind of change under the layer, and the frames must match
// exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/RenderTexture.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrame.h"
#include "engine/testing/Peek.h"
#include "support/HeadlessFixture.h"

namespace {

using engine::Color4B;
using engine::Point;
using engine::Size;
using engine::testing::Peek;

constexpr int kWidth = 270;
constexpr int kHeight = 480;

// The pieces of the scene a step changes.
struct Stage {
    engine::Scene* scene = nullptr;
    engine::Sprite* room = nullptr;
    engine::Sprite* cat = nullptr;
    engine::Sprite* dimming = nullptr;
    engine::Sprite* card = nullptr;
    engine::RenderTexture* board = nullptr;
    engine::Sprite* spark = nullptr;  // on top of everything
    engine::Sprite* veil = nullptr;   // a dimming plate over all of it, hidden at first
};

// A change, then `frames` frames drawn.
struct Step {
    const char* what;
    std::function<void(Stage&)> change;
    bool reusesLayer;  // whether the fast way takes anything from the layer in its last frame
    int frames = 1;
};

// Long enough for what stayed to go into the layer: six frames alike, then a band of it composed
// in each of four frames.
constexpr int kSettle = 12;

class StillLayerTest : public enginetest::HeadlessFixture {
  protected:
    StillLayerTest() : HeadlessFixture(Size(float(kWidth), float(kHeight))) {}

    engine::Texture2D* picture(const std::string& name, int w, int h,
                               const std::function<Color4B(int, int)>& pixel) {
        EXPECT_TRUE(enginetest::writePNG(writablePath() + name, w, h, pixel));
        return engine::TextureCache::getInstance()->addImage(writablePath() + name);
    }

    // Rooms drawn small and scaled up, as the game's are: fine detail, so filtering shows.
    engine::Texture2D* room(const std::string& name, int seed) {
        return picture(name, 188, 334, [seed](int x, int y) {
            const int v = (x * 37 + y * 91 + seed * 53 + (x * y) % 29) % 256;
            return Color4B(std::uint8_t(v), std::uint8_t(255 - v), std::uint8_t((v * 7) % 256),
                           255);
        });
    }

    Stage build() {
        Stage s;
        s.scene = engine::Scene::create();
        s.room = engine::Sprite::createWithTexture(room("room-a.png", 1));
        s.room->setPosition(Point(kWidth / 2.f, kHeight / 2.f));
        s.room->setScale(1.44f);  // a little over the screen, as the game's rooms are
        s.scene->addChild(s.room);
        s.cat = engine::Sprite::createWithTexture(picture("cat.png", 40, 30, [](int x, int y) {
            const bool inside = (x - 20) * (x - 20) + (y - 15) * (y - 15) < 14 * 14;
            return inside ? Color4B(240, 140, 40, 255) : Color4B(0, 0, 0, 0);
        }));
        s.cat->setPosition(Point(80.f, 60.f));
        s.scene->addChild(s.cat);
        s.dimming = engine::Sprite::createWithTexture(
            picture("plate.png", 8, 8, [](int, int) { return Color4B(0, 0, 0, 255); }));
        s.dimming->setPosition(Point(kWidth / 2.f, kHeight / 2.f));
        s.dimming->setScale(float(kWidth) / 8.f, float(kHeight) / 8.f);
        s.dimming->setVisible(false);
        s.scene->addChild(s.dimming);
        // A card with soft edges and an opaque middle, which hides part of what is under it.
        s.card = engine::Sprite::createWithTexture(picture("card.png", 180, 200, [](int x, int y) {
            const int edge = std::min(std::min(x, 179 - x), std::min(y, 199 - y));
            return Color4B(250, 240, std::uint8_t(200 + (x + y) % 50),
                           std::uint8_t(std::min(255, edge * 40)));
        }));
        s.card->setPosition(Point(kWidth / 2.f, kHeight / 2.f));
        s.card->setVisible(false);
        s.scene->addChild(s.card);
        // Drawn into between frames: its pixels change while its handle stays.
        s.board = engine::RenderTexture::create(64, 64);
        s.board->setPosition(Point(60.f, 400.f));
        s.scene->addChild(s.board);
        s.board->clear(0.f, 0.5f, 1.f, 1.f);
        s.spark = engine::Sprite::createWithTexture(picture("spark.png", 24, 24, [](int x, int y) {
            return Color4B(255, 255, std::uint8_t(x * 10), std::uint8_t(100 + y * 6));
        }));
        s.spark->setPosition(Point(40.f, 40.f));
        s.scene->addChild(s.spark);
        s.veil = engine::Sprite::createWithTexture(s.dimming->getTexture());
        s.veil->setPosition(Point(kWidth / 2.f, kHeight / 2.f));
        s.veil->setScale(float(kWidth) / 8.f, float(kHeight) / 8.f);
        s.veil->setOpacity(150);
        s.veil->setVisible(false);
        s.scene->addChild(s.veil);
        return s;
    }

    // Every frame of the steps, as RGB rows from the top.
    std::vector<std::vector<std::uint8_t>> drawSteps(const std::vector<Step>& steps, bool fast,
                                                     std::vector<std::size_t>* reused) {
        context().getRenderer().setPlainDrawing(!fast);
        // Anything the frame leaves unpainted shows in blue.
        context().setClearColor(Color4B(0, 0, 255, 255));
        Stage stage = build();
        std::vector<std::vector<std::uint8_t>> frames;
        for (const Step& step : steps) {
            if (step.change) {
                step.change(stage);
            }
            for (int i = 0; i < step.frames; ++i) {
                context().drawScene(stage.scene);
                engine::FramePixels pixels;
                EXPECT_TRUE(context().readLastFrame(pixels));
                std::vector<std::uint8_t> rgb;
                for (int y = 0; y < pixels.height; ++y) {
                    rgb.insert(rgb.end(), pixels.row(y), pixels.row(y) + pixels.width * 3);
                }
                frames.push_back(std::move(rgb));
            }
            if (reused) {
                reused->push_back(Peek::stillQuadsLastFrame(context().getRenderer()));
            }
        }
        return frames;
    }
};

TEST_F(StillLayerTest, FramesMatchTheOnesDrawnThePlainWay) {
    ASSERT_TRUE(Peek::supportsCustomBlending(context().getRenderer())) << "needs the GL renderer";
    const std::vector<Step> steps = {
        {"first frame", nullptr, false},
        {"a few frames alike are not enough", nullptr, false, 3},
        {"nothing changes", nullptr, true, kSettle},
        {"the cat moves", [](Stage& s) { s.cat->setPosition(Point(120.f, 61.5f)); }, true},
        {"dimming comes", [](Stage& s) { s.dimming->setVisible(true); }, true},
        {"dimming fades", [](Stage& s) { s.dimming->setOpacity(150); }, true},
        {"the card opens small",
         [](Stage& s) {
             s.card->setVisible(true);
             s.card->setScale(0.5f);
         },
         true},
        {"the card grows", [](Stage& s) { s.card->setScale(1.f); }, true},
        {"all still", nullptr, true, kSettle},
        {"the spark moves over the still scene",
         [](Stage& s) { s.spark->setPosition(Point(90.f, 300.5f)); }, true},
        {"it moves again: its old place is the layer's again",
         [](Stage& s) { s.spark->setPosition(Point(200.f, 100.f)); }, true},
        {"it grows across many tiles", [](Stage& s) { s.spark->setScale(6.f); }, true},
        {"it fades", [](Stage& s) { s.spark->setOpacity(90); }, true, 3},
        {"it goes", [](Stage& s) { s.spark->setVisible(false); }, true},
        {"it comes back small",
         [](Stage& s) {
             s.spark->setVisible(true);
             s.spark->setScale(1.f);
         },
         true, 2},
        {"the dimming fades further over the still room and cat: the copy dims",
         [](Stage& s) { s.dimming->setOpacity(120); }, true, 3},
        {"and goes on fading", [](Stage& s) { s.dimming->setOpacity(60); }, true},
        {"settles", nullptr, true, kSettle},
        {"the render texture is drawn again, its handle the same",
         [](Stage& s) { s.board->clear(1.f, 0.2f, 0.f, 1.f); }, true},
        {"the cat moves under the card", [](Stage& s) { s.cat->setPosition(Point(130.f, 250.f)); },
         true},
        {"the card turns", [](Stage& s) { s.card->setRotation(10.f); }, true},
        {"the room is another picture of the same size",
         [this](Stage& s) {
             s.room->setSpriteFrame(engine::SpriteFrame::createWithTexture(room("room-b.png", 2)));
         },
         false},
        {"the room's upload is let go and made again",
         [](Stage& s) { s.room->getTexture()->releaseReloadableUpload(); }, false},
        {"still", nullptr, true, kSettle},
        {"still longer", nullptr, true, kSettle},
        {"the plate goes: the layer keeps the room and the cat",
         [](Stage& s) { s.dimming->setVisible(false); }, true, 2},
        {"the plate comes back", [](Stage& s) { s.dimming->setVisible(true); }, true},
        {"the room shrinks: it no longer covers the screen",
         [](Stage& s) { s.room->setScale(1.f); }, false},
        {"the room goes", [](Stage& s) { s.room->setVisible(false); }, false},
        {"still without it: the plate covers the screen", nullptr, true, kSettle},
        {"the board and the spark go: the layer holds the whole frame",
         [](Stage& s) {
             s.board->setVisible(false);
             s.spark->setVisible(false);
             s.room->setVisible(true);
             s.room->setScale(1.44f);
         },
         true, kSettle},
        {"a plate comes over it all, nothing else drawn on top since",
         [](Stage& s) { s.veil->setVisible(true); }, true, 2},
    };
    std::vector<std::size_t> reused;
    const auto fast = drawSteps(steps, true, &reused);
    const auto plain = drawSteps(steps, false, nullptr);
    ASSERT_EQ(fast.size(), plain.size());
    std::size_t frame = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps[i].what);
        for (int k = 0; k < steps[i].frames; ++k, ++frame) {
            ASSERT_EQ(fast[frame].size(), plain[frame].size());
            int worst = 0;
            std::size_t differing = 0;
            for (std::size_t b = 0; b < fast[frame].size(); ++b) {
                const int d = std::abs(int(fast[frame][b]) - int(plain[frame][b]));
                worst = std::max(worst, d);
                differing += d > 0 ? 1 : 0;
            }
            EXPECT_EQ(differing, 0u)
                << "frame " << k << ": channel values differ by up to " << worst;
        }
        EXPECT_EQ(reused[i] > 0, steps[i].reusesLayer) << reused[i] << " quads reused";
    }
}

// A button's pressed picture that is one colour like its normal one (the game's dimming plates)
// draws the same pixels: the layer keeps everything it held.
TEST_F(StillLayerTest, AnotherPlateOfTheSameColourKeepsTheLayer) {
    Stage stage = build();
    stage.dimming->setVisible(true);
    stage.dimming->setOpacity(200);
    stage.card->setVisible(true);
    for (int i = 0; i < kSettle; ++i) {
        context().drawScene(stage.scene);
    }
    const std::size_t held = Peek::stillQuadsLastFrame(context().getRenderer());
    stage.dimming->setSpriteFrame(engine::SpriteFrame::createWithTexture(
        picture("plate-pressed.png", 4, 4, [](int, int) { return Color4B(0, 0, 0, 255); })));
    stage.dimming->setScale(float(kWidth) / 4.f, float(kHeight) / 4.f);
    context().drawScene(stage.scene);
    EXPECT_GT(held, 2u);
    EXPECT_EQ(Peek::stillQuadsLastFrame(context().getRenderer()), held);
}

// A frame that draws what the last one drew draws nothing: the target already shows it. One
// where a cat moves under the dimming draws only around the cat.
TEST_F(StillLayerTest, AFrameDrawsOnlyWhereItDiffersFromTheLastOne) {
    Stage stage = build();
    stage.board->setVisible(false);  // its picture may change under the same handle
    stage.dimming->setVisible(true);
    stage.dimming->setOpacity(150);
    // Long enough for the layer to be composed.
    for (int i = 0; i < 2 * kSettle; ++i) {
        context().drawScene(stage.scene);
    }
    EXPECT_GT(Peek::stillQuadsLastFrame(context().getRenderer()), 0u);
    context().drawScene(stage.scene);
    EXPECT_EQ(Peek::drawCallsLastFrame(context().getRenderer()), 0);
    stage.cat->setPosition(Point(100.f, 70.f));
    context().drawScene(stage.scene);
    const int aroundTheCat = Peek::drawCallsLastFrame(context().getRenderer());
    EXPECT_GT(aroundTheCat, 0);
    EXPECT_LE(aroundTheCat, 8) << "the cat's tiles: the room, the cat, the plate, the card";
}

// The frame as it will be once the card on top goes is composed ahead over quiet frames; the
// frame it goes in copies it and draws the pixels the plain way draws.
TEST_F(StillLayerTest, TheFrameUnderTheCardOnTopIsComposedAhead) {
    auto draw = [this](bool fast) {
        context().getRenderer().setPlainDrawing(!fast);
        context().composeAheadWithout({});
        Stage stage = build();
        stage.board->setVisible(false);
        stage.spark->setVisible(false);
        stage.dimming->setVisible(true);
        stage.dimming->setOpacity(200);
        stage.card->setVisible(true);
        engine::Sprite* top = engine::Sprite::createWithTexture(stage.card->getTexture());
        top->setPosition(Point(kWidth / 2.f + 20.f, kHeight / 2.f - 30.f));
        top->setRotation(4.f);
        stage.scene->addChild(top);
        context().composeAheadWithout({top});
        for (int i = 0; i < 6; ++i) {
            context().drawScene(stage.scene);
        }
        const bool ready = context().getRenderer().composedAheadReady();
        top->removeFromParent();
        context().drawScene(stage.scene);
        if (fast) {
            EXPECT_EQ(Peek::drawCallsLastFrame(context().getRenderer()), 1)
                << "one copy of what was composed, where the card was";
        }
        engine::FramePixels pixels;
        EXPECT_TRUE(context().readLastFrame(pixels));
        std::vector<std::uint8_t> rgb;
        for (int y = 0; y < pixels.height; ++y) {
            rgb.insert(rgb.end(), pixels.row(y), pixels.row(y) + pixels.width * 3);
        }
        // Named, then nothing named any more: a new start is taken into the layer again once it
        // stays.
        context().composeAheadWithout({stage.card});
        context().drawScene(stage.scene);
        context().composeAheadWithout({});
        stage.room->setSpriteFrame(engine::SpriteFrame::createWithTexture(room("room-b.png", 2)));
        for (int i = 0; i < 2 * kSettle; ++i) {
            context().drawScene(stage.scene);
        }
        if (fast) {
            EXPECT_GT(Peek::stillQuadsLastFrame(context().getRenderer()), 0u);
        }
        return std::make_pair(ready, rgb);
    };
    const auto fast = draw(true);
    const auto plain = draw(false);
    EXPECT_TRUE(fast.first) << "composed within four quiet frames";
    EXPECT_FALSE(plain.first) << "the plain way composes nothing";
    EXPECT_TRUE(fast.second == plain.second);
}

TEST_F(StillLayerTest, ThePlainWayAndAResetTakeNothingFromTheLayer) {
    Stage stage = build();
    context().getRenderer().setReusesStillStart(false);
    for (int i = 0; i < 3; ++i) {
        context().drawScene(stage.scene);
        EXPECT_EQ(Peek::stillQuadsLastFrame(context().getRenderer()), 0u);
    }
    context().getRenderer().setReusesStillStart(true);
    for (int i = 0; i < kSettle; ++i) {
        context().drawScene(stage.scene);
    }
    EXPECT_GT(Peek::stillQuadsLastFrame(context().getRenderer()), 0u);
    // Render targets that lost their pixels (a driver reset) are not counted on.
    context().getRenderer().forgetTargetPixels();
    context().drawScene(stage.scene);
    EXPECT_EQ(Peek::stillQuadsLastFrame(context().getRenderer()), 0u);
}

}  // namespace
