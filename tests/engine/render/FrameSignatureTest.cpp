// A frame that would draw what the last one drew is skipped: a scene taken through every kind of
// change is drawn with the skip on, and each frame must be skipped or drawn as the change says,
// with exactly the pixels the same frames get when every one is drawn.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/RenderTexture.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrame.h"
#include "support/DrawingNode.h"
#include "support/HeadlessFixture.h"

namespace {

using engine::Color4B;
using engine::Point;
using engine::Size;

constexpr int kWidth = 200;
constexpr int kHeight = 320;

struct Stage {
    engine::Scene* scene = nullptr;
    engine::Sprite* room = nullptr;
    engine::Sprite* cat = nullptr;
    engine::RenderTexture* board = nullptr;
    enginetest::DrawingNode* clipped = nullptr;
};

struct Step {
    const char* what;
    std::function<void(Stage&, engine::RenderContext&)> change;
    bool drawn;  // whether its frames are drawn (else all skipped)
    int frames = 1;
};

class UnchangedFrameTest : public enginetest::HeadlessFixture {
  protected:
    UnchangedFrameTest() : HeadlessFixture(Size(float(kWidth), float(kHeight))) {}

    engine::Texture2D* picture(const std::string& name, int seed) {
        EXPECT_TRUE(enginetest::writePNG(writablePath() + name, 50, 80, [seed](int x, int y) {
            const int v = (x * 31 + y * 17 + seed * 71) % 256;
            return Color4B(std::uint8_t(v), std::uint8_t(255 - v), std::uint8_t(seed * 40),
                           std::uint8_t(120 + (x + y) % 136));
        }));
        return engine::TextureCache::getInstance()->addImage(writablePath() + name);
    }

    Stage build() {
        Stage s;
        s.scene = engine::Scene::create();
        s.room = engine::Sprite::createWithTexture(picture("room.png", 1));
        s.room->setPosition(Point(kWidth / 2.f, kHeight / 2.f));
        s.room->setScale(4.1f);
        s.scene->addChild(s.room);
        s.cat = engine::Sprite::createWithTexture(picture("cat.png", 2));
        s.cat->setPosition(Point(60.f, 90.f));
        s.scene->addChild(s.cat);
        s.board = engine::RenderTexture::create(40, 40);
        s.board->setPosition(Point(150.f, 250.f));
        s.board->setVisible(false);
        s.scene->addChild(s.board);
        // A quad drawn under a clip of its own.
        s.clipped = enginetest::DrawingNode::create(
            [](engine::Renderer& renderer, const engine::AffineTransform&) {
                renderer.pushClipRect(engine::Rect(10.f, 10.f, 30.f, 30.f));
                const engine::QuadVertex corners[4] = {{Point(0.f, 0.f), Point(0.f, 0.f)},
                                                       {Point(60.f, 0.f), Point(0.f, 0.f)},
                                                       {Point(0.f, 60.f), Point(0.f, 0.f)},
                                                       {Point(60.f, 60.f), Point(0.f, 0.f)}};
                renderer.drawQuad(nullptr, corners, Color4B(250, 20, 90, 200),
                                  engine::BlendFunc::ALPHA_NON_PREMULTIPLIED);
                renderer.popClipRect();
            });
        s.clipped->setVisible(false);
        s.scene->addChild(s.clipped);
        return s;
    }

    std::vector<Step> steps() {
        using Context = engine::RenderContext;
        return {
            {"the first frame", nullptr, true},
            {"nothing changes", nullptr, false, 3},
            {"the cat moves by a pixel",
             [](Stage& s, Context&) { s.cat->setPosition(Point(61.f, 90.f)); }, true},
            {"and stays", nullptr, false, 2},
            {"the cat goes back where an older frame had it",
             [](Stage& s, Context&) { s.cat->setPosition(Point(60.f, 90.f)); }, true},
            {"it fades a little", [](Stage& s, Context&) { s.cat->setOpacity(200); }, true},
            {"it is tinted",
             [](Stage& s, Context&) { s.cat->setColor(engine::Color3B(255, 200, 200)); }, true},
            {"it blends another way",
             [](Stage& s, Context&) { s.cat->setBlendFunc(engine::BlendFunc::ADDITIVE); }, true},
            {"it turns a little", [](Stage& s, Context&) { s.cat->setRotation(0.5f); }, true},
            {"the room is another picture of the same size",
             [this](Stage& s, Context&) {
                 s.room->setSpriteFrame(
                     engine::SpriteFrame::createWithTexture(picture("room-b.png", 3)));
             },
             true},
            {"still", nullptr, false, 2},
            {"the room's upload is let go and made again",
             [](Stage& s, Context&) { s.room->getTexture()->releaseReloadableUpload(); }, true},
            {"the clear colour changes",
             [](Stage&, Context& c) { c.setClearColor(Color4B(0, 0, 90, 255)); }, true},
            {"the cat is hidden", [](Stage& s, Context&) { s.cat->setVisible(false); }, true},
            {"a render texture shows: its pixels may change behind its handle",
             [](Stage& s, Context&) {
                 s.board->setVisible(true);
                 s.board->clear(1.f, 0.5f, 0.f, 1.f);
             },
             true, 3},
            {"it is drawn into again",
             [](Stage& s, Context&) { s.board->clear(0.f, 0.5f, 1.f, 1.f); }, true},
            {"it goes", [](Stage& s, Context&) { s.board->setVisible(false); }, true},
            {"still", nullptr, false},
            {"a clip: the frame goes to its target before the end",
             [](Stage& s, Context&) { s.clipped->setVisible(true); }, true, 2},
            {"the clip goes", [](Stage& s, Context&) { s.clipped->setVisible(false); }, true},
            {"still", nullptr, false, 2},
            {"the target lost its pixels", [](Stage&, Context& c) { c.forgetTargetPixels(); },
             true},
            {"still after that", nullptr, false},
        };
    }

    // Every frame of the steps as RGB bytes, and for each step whether its frames were drawn.
    std::vector<std::vector<std::uint8_t>> drawSteps(bool skip, std::vector<bool>& drawn) {
        context().setSkipsUnchangedFrames(skip);
        context().setClearColor(Color4B(0, 0, 255, 255));
        Stage stage = build();
        std::vector<std::vector<std::uint8_t>> frames;
        for (const Step& step : steps()) {
            if (step.change) {
                step.change(stage, context());
            }
            const std::uint64_t before = context().getFramesDrawn();
            for (int i = 0; i < step.frames; ++i) {
                context().drawScene(stage.scene);
                frames.push_back(lastFrame());
            }
            const std::uint64_t count = context().getFramesDrawn() - before;
            EXPECT_TRUE(count == 0 || count == std::uint64_t(step.frames)) << step.what;
            drawn.push_back(count > 0);
        }
        return frames;
    }

    std::vector<std::uint8_t> lastFrame() {
        engine::FramePixels pixels;
        EXPECT_TRUE(context().readLastFrame(pixels));
        std::vector<std::uint8_t> rgb;
        for (int y = 0; y < pixels.height; ++y) {
            rgb.insert(rgb.end(), pixels.row(y), pixels.row(y) + pixels.width * 3);
        }
        return rgb;
    }
};

TEST_F(UnchangedFrameTest, OnlyFramesThatRepeatTheLastAreSkippedAndAllHaveTheirPixels) {
    std::vector<bool> drawnWithSkip, drawnWithout;
    const auto skipping = drawSteps(true, drawnWithSkip);
    const auto every = drawSteps(false, drawnWithout);
    ASSERT_EQ(skipping.size(), every.size());
    const std::vector<Step> table = steps();
    std::size_t frame = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(table[i].what);
        EXPECT_EQ(drawnWithSkip[i], table[i].drawn);
        EXPECT_TRUE(drawnWithout[i]);
        for (int k = 0; k < table[i].frames; ++k, ++frame) {
            EXPECT_TRUE(skipping[frame] == every[frame]) << "frame " << k << " differs";
        }
    }
    EXPECT_GT(context().getFramesSkipped(), 0u);
}

// A screenshot asked for on a frame that is skipped gets the pixels that frame shows.
TEST_F(UnchangedFrameTest, AScreenshotOfASkippedFrameHasItsPixels) {
    context().setSkipsUnchangedFrames(true);
    engine::Sprite* cat = engine::Sprite::createWithTexture(picture("cat.png", 2));
    cat->setPosition(Point(60.f, 90.f));
    runNewScene()->addChild(cat);
    stepFrames(3);
    const std::vector<std::uint8_t> shown = lastFrame();
    const std::uint64_t skippedBefore = context().getFramesSkipped();
    bool written = false;
    std::string path;
    engine::utils::captureScreen(
        [&](bool ok, const std::string& fullPath) {
            written = ok;
            path = fullPath;
        },
        "skipped.png");
    stepFrames(1);
    engine::utils::finishPendingCaptures();
    EXPECT_EQ(context().getFramesSkipped(), skippedBefore + 1);
    ASSERT_TRUE(written);
    const enginetest::CapturedImage image = enginetest::CapturedImage::load(path);
    ASSERT_EQ(image.width(), kWidth);
    ASSERT_EQ(image.height(), kHeight);
    std::size_t differing = 0;
    for (int row = 0; row < kHeight; ++row) {
        for (int column = 0; column < kWidth; ++column) {
            const Color4B c = image.imagePixelAt(column, row);
            const std::uint8_t* p = shown.data() + (std::size_t(row) * kWidth + column) * 3;
            differing += (c.r != p[0] || c.g != p[1] || c.b != p[2]) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0u);
}

}  // namespace
