// QuadFixture: a 32 x 32 headless screen for drawing quads and pictures and reading back what
// they drew, shared by the renderer's and the textures' tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "support/DrawingNode.h"
#include "support/HeadlessFixture.h"

namespace enginetest {

inline constexpr engine::Color4B kBlack{0, 0, 0, 255};
inline constexpr engine::Color4B kWhite{255, 255, 255, 255};
inline constexpr engine::Color4B kRed{255, 0, 0, 255};
inline constexpr engine::Color4B kGreen{0, 255, 0, 255};
inline constexpr engine::Color4B kBlue{0, 0, 255, 255};

inline void drawRect(engine::Renderer& renderer, const engine::Rect& r,
                     const engine::Color4B& color,
                     const engine::BlendFunc& blend = engine::BlendFunc::ALPHA_NON_PREMULTIPLIED,
                     engine::Texture2D* texture = nullptr) {
    const engine::QuadVertex corners[4] = {
        {{r.getMinX(), r.getMinY()}, {0.f, 1.f}},
        {{r.getMaxX(), r.getMinY()}, {1.f, 1.f}},
        {{r.getMinX(), r.getMaxY()}, {0.f, 0.f}},
        {{r.getMaxX(), r.getMaxY()}, {1.f, 0.f}},
    };
    renderer.drawQuad(texture, corners, color, blend);
}

class QuadFixture : public HeadlessFixture {
  protected:
    explicit QuadFixture(RendererChoice choice = RendererChoice::Default)
        : HeadlessFixture(engine::Size(32.f, 32.f), choice) {}

    // Runs a scene whose only node draws with `body`, and captures it.
    CapturedImage drawAndCapture(DrawingNode::Body body) {
        engine::Scene* scene = runNewScene();
        scene->addChild(DrawingNode::create(std::move(body)));
        return captureTo("frame.png");
    }

    engine::Texture2D* solidTexture(const std::string& name, const engine::Color4B& color) {
        EXPECT_TRUE(writePNG(writablePath() + name, 4, 4, [color](int, int) { return color; }));
        return engine::TextureCache::getInstance()->addImage(writablePath() + name);
    }
    // Two colours in a checkerboard: a picture the renderer has to sample.
    engine::Texture2D* checkedTexture(const std::string& name, const engine::Color4B& a,
                                      const engine::Color4B& b) {
        EXPECT_TRUE(writePNG(writablePath() + name, 4, 4,
                             [a, b](int x, int y) { return (x + y) % 2 ? a : b; }));
        return engine::TextureCache::getInstance()->addImage(writablePath() + name);
    }
};

}  // namespace enginetest
