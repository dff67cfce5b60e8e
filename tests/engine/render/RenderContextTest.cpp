// The render context. Frame captures: the PNG holds the drawn frame exactly (read back a strip at
// a time, the last strip short), as an 8-bit RGB file; a write that fails on the way leaves
// nothing behind. Frames nobody will see are skipped; a window shows the screen letterboxed.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/render/RenderContext.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/Sprite.h"
#include "support/HeadlessFixture.h"

namespace {

using engine::Color4B;
using engine::Rect;
using engine::Size;
using enginetest::RendererChoice;

// Every row and every column different, so a strip out of place, a flipped strip or a shifted
// row shows.
Color4B patternAt(int column, int row) {
    return Color4B(std::uint8_t(column * 7), std::uint8_t(row), std::uint8_t(column * 3 + row * 5),
                   255);
}

// Colours that deflate cannot squeeze: the file outgrows any write buffer.
Color4B noiseAt(int column, int row) {
    std::uint32_t x = std::uint32_t(column) * 73856093u ^ std::uint32_t(row) * 19349663u;
    x ^= x >> 13;
    x *= 0x5bd1e995u;
    x ^= x >> 15;
    return Color4B(std::uint8_t(x), std::uint8_t(x >> 8), std::uint8_t(x >> 16), 255);
}

// At most the first `limit` bytes (a name wrongly left pointing at a device must not hang us).
std::string fileBytes(const std::string& path, std::size_t limit = 64) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(limit, '\0');
    in.read(bytes.data(), std::streamsize(limit));
    bytes.resize(std::size_t(in.gcount()));
    return bytes;
}

struct Screen {
    const char* name;
    RendererChoice renderer;
    int width;
    int height;
};

void PrintTo(const Screen& screen, std::ostream* out) {
    *out << screen.name;
}

class PictureFixture : public enginetest::HeadlessFixture {
  protected:
    PictureFixture(int width, int height, RendererChoice renderer)
        : HeadlessFixture(Size(float(width), float(height)), renderer),
          width_(width),
          height_(height) {}

    // A scene showing a screen-size picture at one texel per pixel (a new name for each
    // picture: the texture cache keeps them by name).
    void showPicture(const std::string& name, const std::function<Color4B(int, int)>& pixel) {
        const std::string file = writablePath() + name;
        ASSERT_TRUE(enginetest::writePNG(file, width_, height_, pixel));
        engine::Sprite* picture = engine::Sprite::create(file);
        ASSERT_NE(picture, nullptr);
        picture->setAnchorPoint(engine::Point::ANCHOR_BOTTOM_LEFT);
        runNewScene()->addChild(picture);
    }

    int width_;
    int height_;
};

class FrameCaptureTest : public PictureFixture, public testing::WithParamInterface<Screen> {
  protected:
    FrameCaptureTest() : PictureFixture(GetParam().width, GetParam().height, GetParam().renderer) {}
};

class FailedCaptureTest : public PictureFixture {
  protected:
    FailedCaptureTest() : PictureFixture(200, 120, RendererChoice::Default) {}
};

TEST_P(FrameCaptureTest, TheFileHoldsTheDrawnFramePixelForPixel) {
    showPicture("pattern.png", patternAt);
    const enginetest::CapturedImage image = captureTo("frame.png");
    ASSERT_EQ(image.width(), GetParam().width);
    ASSERT_EQ(image.height(), GetParam().height);
    int wrong = 0;
    for (int row = 0; row < image.height(); ++row) {
        for (int column = 0; column < image.width(); ++column) {
            const Color4B got = image.imagePixelAt(column, row);
            const Color4B want = patternAt(column, row);
            if (got.r != want.r || got.g != want.g || got.b != want.b || got.a != 255) {
                if (++wrong <= 3) {
                    ADD_FAILURE() << "pixel (" << column << ", " << row << ") is (" << int(got.r)
                                  << ", " << int(got.g) << ", " << int(got.b) << ", " << int(got.a)
                                  << ")";
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0);

    // 8 bits a channel, colour type 2 (RGB, no alpha).
    const std::string bytes = fileBytes(writablePath() + "frame.png");
    ASSERT_GT(bytes.size(), 26u);
    EXPECT_EQ(bytes.substr(12, 4), "IHDR");
    EXPECT_EQ(int(bytes[24]), 8);
    EXPECT_EQ(int(bytes[25]), 2);
}

TEST_F(FailedCaptureTest, AWriteThatFailsLeavesNoFileAndTheOldOneIntact) {
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full to fail the writes";
    }
    struct Case {
        const char* name;
        Color4B (*pixel)(int, int);
    };
    // A small file fails when it is closed, a large one while rows are still coming.
    const Case cases[] = {{"fails on closing", [](int, int) { return Color4B(9, 99, 199, 255); }},
                          {"fails while writing rows", noiseAt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        showPicture(std::string(c.name) + ".png", c.pixel);
        const std::string path = writablePath() + "shot.png";
        const std::string partial = path + ".partial";
        std::filesystem::remove(path);
        captureTo("shot.png");
        const auto fullSize = std::filesystem::file_size(path);
        if (c.pixel == noiseAt) {
            ASSERT_GT(fullSize, 64u * 1024u) << "too small to fail before the end";
        } else {
            ASSERT_LT(fullSize, 2048u) << "too large to reach the end";
        }

        ASSERT_TRUE(enginetest::writeTextFile(path, "old"));
        std::filesystem::create_symlink("/dev/full", partial);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(context().writeLastFrameToPNG(path));
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(errors.find("shot.png.partial"), std::string::npos) << errors;
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(partial)));
        EXPECT_EQ(fileBytes(path), "old");
    }
}

// Heights around the readback's strip (a multiple of 8 rows): under one strip, a strip and a
// short one, several and a short one.
const Screen kScreens[] = {
    {"Accelerated37x157", RendererChoice::Default, 37, 157},
    {"Software37x157", RendererChoice::Software, 37, 157},
    {"Accelerated301x5", RendererChoice::Default, 301, 5},
    {"Accelerated64x33", RendererChoice::Default, 64, 33},
    {"Software64x33", RendererChoice::Software, 64, 33},
};

INSTANTIATE_TEST_SUITE_P(Screens, FrameCaptureTest, testing::ValuesIn(kScreens),
                         [](const testing::TestParamInfo<Screen>& info) {
                             return std::string(info.param.name);
                         });

// --- Frames and windows ---------------------------------------------------------------------

class RenderContextTest : public enginetest::HeadlessFixture {
  protected:
    RenderContextTest() : HeadlessFixture(Size(32.f, 32.f)) {}
};

TEST_F(RenderContextTest, FramesNobodyWillSeeCanBeSkipped) {
    runNewScene();
    std::uint64_t drawn = context().getFramesDrawn();
    stepFrames(2);
    EXPECT_EQ(context().getFramesDrawn(), drawn + 2);
    context().setDrawEveryFrame(false);
    stepFrames(3);
    EXPECT_EQ(context().getFramesDrawn(), drawn + 2);
    context().requestDraw();
    stepFrames(2);
    EXPECT_EQ(context().getFramesDrawn(), drawn + 3) << "one requested frame, then none";
}

TEST_F(RenderContextTest, NothingToWriteBeforeTheFirstFrame) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(context().writeLastFrameToPNG(writablePath() + "early.png"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("early.png"), std::string::npos);
}

TEST_F(RenderContextTest, AWindowShowsTheScreenLetterboxed) {
    struct Case {
        int windowW, windowH;
        Size screen;
        Rect viewport;
    };
    const Case cases[] = {
        {300, 200, Size(100.f, 100.f), Rect(50, 0, 200, 200)},
        {200, 300, Size(100.f, 100.f), Rect(0, 50, 200, 200)},
        {375, 667, Size(750.f, 1334.f), Rect(0, 0, 375, 667)},
        {400, 400, Size(100.f, 200.f), Rect(100, 0, 200, 400)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.windowW) + "x" + std::to_string(c.windowH));
        SDL_Window* window = SDL_CreateWindow("letterbox", 0, 0, c.windowW, c.windowH, 0);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        {
            auto windowed = engine::RenderContext::createForWindow(window, c.screen, false);
            ASSERT_NE(windowed, nullptr);
            windowed->drawScene(nullptr);
            EXPECT_EQ(windowed->getViewport(), c.viewport);
            EXPECT_EQ(windowed->getFramesDrawn(), 1u);
        }
        SDL_DestroyWindow(window);
    }
    EXPECT_EQ(engine::RenderContext::createForWindow(nullptr, Size(1, 1), false), nullptr);
}

}  // namespace
