// TextureCopier: each of the driver's ways of copying (the one each GL renderer and each WebGL
// version has) puts exactly the source's pixels in the rectangles and leaves the rest alone,
// whatever clip SDL was left with.
#include "render/sdl/TextureCopier.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/HeadlessFixture.h"

namespace {

using Method = engine::TextureCopier::Method;

// Odd sizes: no rectangle lines up with anything by chance.
constexpr int kW = 97;
constexpr int kH = 61;

class TextureCopierTest : public enginetest::HeadlessFixture,
                          public ::testing::WithParamInterface<Method> {
  protected:
    TextureCopierTest() : HeadlessFixture(engine::Size(float(kW), float(kH))) {}

    void TearDown() override {
        SDL_ResetHint("ENGINE_TEXTURE_COPY");
        HeadlessFixture::TearDown();
    }

    SDL_Renderer* sdl() { return context().getSDLRenderer(); }

    // A target texture holding a pattern of the seed, drawn through SDL.
    SDL_Texture* patterned(int seed) {
        SDL_Texture* picture =
            SDL_CreateTexture(sdl(), SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, kW, kH);
        std::vector<std::uint8_t> pixels(std::size_t(kW) * kH * 4);
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                std::uint8_t* p = &pixels[(std::size_t(y) * kW + x) * 4];
                p[0] = std::uint8_t(x * 3 + seed * 50);
                p[1] = std::uint8_t(y * 4 + seed * 20);
                p[2] = std::uint8_t((x * y + seed) % 256);
                p[3] = 255;
            }
        }
        SDL_UpdateTexture(picture, nullptr, pixels.data(), kW * 4);
        SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_NONE);
        SDL_Texture* target =
            SDL_CreateTexture(sdl(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kW, kH);
        SDL_SetRenderTarget(sdl(), target);
        SDL_RenderCopy(sdl(), picture, nullptr, nullptr);
        SDL_SetRenderTarget(sdl(), nullptr);
        SDL_DestroyTexture(picture);
        return target;
    }

    std::vector<std::uint8_t> pixelsOf(SDL_Texture* texture) {
        std::vector<std::uint8_t> rgba(std::size_t(kW) * kH * 4);
        SDL_SetRenderTarget(sdl(), texture);
        EXPECT_EQ(
            SDL_RenderReadPixels(sdl(), nullptr, SDL_PIXELFORMAT_ABGR8888, rgba.data(), kW * 4), 0);
        SDL_SetRenderTarget(sdl(), nullptr);
        return rgba;
    }
};

// With SDL_RENDER_DRIVER set (the suite's GLES run), that is the renderer under test.
TEST_F(TextureCopierTest, TheRendererIsTheOneTheEnvironmentNames) {
    SDL_RendererInfo info;
    ASSERT_EQ(SDL_GetRendererInfo(sdl(), &info), 0);
    const char* asked = std::getenv("SDL_RENDER_DRIVER");
    if (asked) {
        EXPECT_STREQ(info.name, asked);
    }
    // Both of SDL's GL renderers copy through the driver where llvmpipe draws, the way the
    // environment names when it names one (the runs of the suite that stand for WebGL).
    const std::string name = info.name;
    if (name == "opengl" || name == "opengles2") {
        const engine::TextureCopier copier(sdl());
        EXPECT_TRUE(copier.available());
        if (const char* way = std::getenv("ENGINE_TEXTURE_COPY")) {
            EXPECT_STREQ(engine::TextureCopier::nameOf(copier.method()), way);
        }
    }
}

TEST_P(TextureCopierTest, CopiesExactlyTheRectanglesWhateverTheClip) {
    SDL_SetHintWithPriority("ENGINE_TEXTURE_COPY", engine::TextureCopier::nameOf(GetParam()),
                            SDL_HINT_OVERRIDE);
    engine::TextureCopier copier(sdl());
    if (!copier.available()) {
        GTEST_SKIP() << "this driver has no " << engine::TextureCopier::nameOf(GetParam());
    }
    EXPECT_EQ(copier.method(), GetParam());
    SDL_Texture* from = patterned(1);
    SDL_Texture* to = patterned(2);
    const std::vector<std::uint8_t> source = pixelsOf(from);
    const std::vector<std::uint8_t> before = pixelsOf(to);
    // SDL is left with a clip on the destination, applied by a draw: the copy ignores it.
    SDL_SetRenderTarget(sdl(), to);
    const SDL_Rect clip{40, 20, 5, 5};
    SDL_RenderSetClipRect(sdl(), &clip);
    SDL_SetRenderDrawColor(sdl(), 9, 9, 9, 255);
    SDL_RenderDrawPoint(sdl(), 41, 21);
    SDL_RenderFlush(sdl());
    std::vector<std::uint8_t> expected = before;
    expected[(std::size_t(21) * kW + 41) * 4 + 0] = 9;
    expected[(std::size_t(21) * kW + 41) * 4 + 1] = 9;
    expected[(std::size_t(21) * kW + 41) * 4 + 2] = 9;
    const std::vector<SDL_Rect> rects = {{0, 0, 1, 1},
                                         {kW - 1, kH - 1, 1, 1},
                                         {10, 5, 30, 20},
                                         {50, 0, kW - 50, kH},
                                         {0, 40, 9, 21}};
    ASSERT_TRUE(copier.copy(from, to, rects));
    // SDL draws on where it was, as the renderer does after a copy: the driver's bindings are
    // as SDL left them.
    SDL_RenderSetClipRect(sdl(), nullptr);
    const SDL_Rect drawn{20, 45, 10, 10};
    SDL_RenderCopy(sdl(), from, &drawn, &drawn);
    SDL_SetRenderTarget(sdl(), nullptr);
    std::vector<SDL_Rect> changed = rects;
    changed.push_back(drawn);
    for (const SDL_Rect& r : changed) {
        for (int y = r.y; y < r.y + r.h; ++y) {
            for (int x = r.x; x < r.x + r.w; ++x) {
                for (int c = 0; c < 4; ++c) {
                    const std::size_t i = (std::size_t(y) * kW + x) * 4 + c;
                    expected[i] = source[i];
                }
            }
        }
    }
    const std::vector<std::uint8_t> after = pixelsOf(to);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < after.size(); i += 4) {
        differing += (after[i] != expected[i] || after[i + 1] != expected[i + 1] ||
                      after[i + 2] != expected[i + 2])
                         ? 1
                         : 0;
    }
    EXPECT_EQ(differing, 0u) << "pixels differ after the copy and the draw after it";
    SDL_DestroyTexture(from);
    SDL_DestroyTexture(to);
}

INSTANTIATE_TEST_SUITE_P(EachWay, TextureCopierTest,
                         ::testing::Values(Method::CopyImage, Method::Blit, Method::CopyTexImage),
                         [](const ::testing::TestParamInfo<Method>& info) {
                             std::string name = engine::TextureCopier::nameOf(info.param);
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

}  // namespace
