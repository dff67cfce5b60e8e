// RenderTexture: a target texture nodes are drawn into between begin and end, shown by a sprite.
#include "engine/sprites/RenderTexture.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/SceneHost.h"
#include "engine/sprites/Sprite.h"

namespace engine {

namespace {

// Turns a colour channel in 0..1 into a byte, clamping what lies outside: 0.5 * 255 is 127.5,
// which lround takes away from zero to 128.
uint8_t toByte(float unit) {
    // The clamp would let a NaN through, and lround of a NaN has no defined result. Infinities go
    // to 0 here as well, not to 255.
    if (!std::isfinite(unit)) {
        return 0;
    }
    return uint8_t(std::lround(std::clamp(unit, 0.f, 1.f) * 255.f));
}

}  // namespace

RenderTexture* RenderTexture::create(int width, int height) {
    auto* texture = new RenderTexture();
    if (!texture->initWithSize(width, height)) {
        // Deleted directly, since the object has not been handed to autorelease yet; the
        // destructor copes with a texture_ that was never set.
        delete texture;
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

bool RenderTexture::initWithSize(int width, int height) {
    if (!Node::init()) {
        return false;
    }
    Renderer* renderer = SceneHost::get().getRenderer();
    if (!renderer || width <= 0 || height <= 0) {
        return false;
    }
    texture_ =
        Texture2D::createRenderTarget(renderer->getSDLRenderer(), width, height, "RenderTexture");
    if (!texture_) {
        return false;
    }
    // This reference is the node's own and is given back in the destructor.
    texture_->retain();
    width_ = width;
    height_ = height;
    setContentSize(Size(float(width), float(height)));
    setAnchorPoint(Point::ANCHOR_MIDDLE);

    sprite_ = Sprite::createWithTexture(texture_);
    // Premultiplied blending expects colours already scaled by alpha, so the opacity must scale
    // the tint too: the flag set next makes Sprite::getQuadColor do that. Change the two together.
    sprite_->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
    sprite_->setOpacityModifyRGB(true);
    // The sprite's anchor is its middle, so placing it at half the size makes it cover the node's
    // box exactly: a 200 x 100 target puts it at (100, 50).
    sprite_->setPosition(Point(float(width) * 0.5f, float(height) * 0.5f));
    addChild(sprite_);

    // Goes last because begin needs texture_, width_ and height_. It leaves the new target fully
    // transparent.
    clear(0.f, 0.f, 0.f, 0.f);
    return true;
}

RenderTexture::~RenderTexture() {
    // An unbalanced begin must not leave the renderer drawing into a texture that is gone.
    SceneHost* host = SceneHost::getIfCreated();
    if (beginDepth_ > 0 && host) {
        Renderer* renderer = host->getRenderer();
        // One pop for each begin still open, and only on the renderer that received the pushes;
        // another renderer's target stack holds none of them.
        for (; beginDepth_ > 0 && renderer && renderer == beganOn_; --beginDepth_) {
            renderer->popRenderTarget();
        }
    }
    if (texture_) {
        texture_->release();
    }
}

// Pushes the texture as the render target and counts it, so calls may nest. When it returns early
// nothing is pushed or counted.
void RenderTexture::begin() {
    Renderer* renderer = SceneHost::get().getRenderer();
    if (!renderer || !texture_) {
        return;
    }
    SDL_Texture* target = texture_->getSDLTexture(renderer->getSDLRenderer());
    if (!target) {
        return;  // Made by a renderer that is gone: nothing can be drawn into it.
    }
    // Nested pushes must sit on one renderer, because beganOn_ remembers a single one for end and
    // the destructor to pop.
    if (beginDepth_ > 0 && beganOn_ != renderer) {
        return;
    }
    renderer->pushRenderTarget(target, Size(float(width_), float(height_)));
    beganOn_ = renderer;
    ++beginDepth_;
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    if (beginDepth_ > 0) {
        beganOn_->clearTarget(Color4B(toByte(r), toByte(g), toByte(b), toByte(a)));
    }
}

// Also works inside an open begin: the depth goes from 1 to 2 and back to 1, and the outer drawing
// carries on.
void RenderTexture::clear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a);
    end();
}

void RenderTexture::drawNode(Node* node) {
    // The node itself is refused because its sprite child shows the very texture being drawn into.
    if (!node || beginDepth_ == 0 || node == this) {
        return;
    }
    node->visit(*beganOn_, AffineTransform::IDENTITY);
}

void RenderTexture::end() {
    if (beginDepth_ == 0) {
        return;
    }
    Renderer* renderer = SceneHost::get().getRenderer();
    // If the renderer was replaced since begin, the new one has nothing to pop; the depth still
    // goes down so that begin and end stay paired.
    if (renderer == beganOn_) {
        renderer->popRenderTarget();
    }
    --beginDepth_;
    if (beginDepth_ == 0) {
        beganOn_ = nullptr;
    }
}

void RenderTexture::describe(NodeDescription& out) const {
    Node::describe(out);
    out.type = "RenderTexture";
}

}  // namespace engine
