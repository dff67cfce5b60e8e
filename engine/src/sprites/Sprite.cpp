// Sprite: one textured quad from a sprite frame, with trim offset, rotation in the sheet, flips,
// tint, opacity and blending.
#include "engine/sprites/Sprite.h"

#include <utility>

#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/sprites/SpriteFrame.h"

namespace engine {

// --- Creation -------------------------------------------------------------------------------

namespace {

// Shared tail of the create functions: the caller's init decides whether the new sprite is handed
// out autoreleased or deleted and reported as null.
template <class Init>
Sprite* makeSprite(Init&& init) {
    auto* sprite = new Sprite();
    if (!init(sprite)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

}  // namespace

Sprite* Sprite::create() {
    return makeSprite([](Sprite* s) { return s->init(); });
}

Sprite* Sprite::create(const std::string& filename) {
    return makeSprite([&](Sprite* s) { return s->initWithFile(filename); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    return makeSprite([&](Sprite* s) { return s->initWithSpriteFrameName(frameName); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return makeSprite([&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return makeSprite([&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite::~Sprite() {
    if (frame_) {
        frame_->release();
    }
}

bool Sprite::init() {
    if (!Node::init()) {
        return false;
    }
    // Set before any frame arrives, so a sprite turns and scales about its centre whatever size
    // setSpriteFrame gives it later.
    setAnchorPoint(Point::ANCHOR_MIDDLE);
    return true;
}

// A missing file or frame has been reported by its cache; the sprite stays empty but valid,
// and remembers the name for the scene dump.
bool Sprite::initWithFile(const std::string& filename) {
    if (!init()) {
        return false;
    }
    imageName_ = filename;
    // setSpriteFrame retains the autoreleased frame, and the frame retains the texture, so the
    // sprite needs no texture reference of its own.
    if (Texture2D* texture = TextureCache::getInstance()->addImage(filename)) {
        setSpriteFrame(SpriteFrame::createWithTexture(texture));
    }
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& frameName) {
    if (!init()) {
        return false;
    }
    imageName_ = frameName;
    if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName)) {
        setSpriteFrame(frame);
    }
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!init()) {
        return false;
    }
    // Null is accepted: the sprite is still valid, merely without a frame, and draw returns early
    // until one is set.
    if (frame) {
        setSpriteFrame(frame);
    }
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!init()) {
        return false;
    }
    if (texture) {
        // A frame made from a whole texture is given no name, so setSpriteFrame leaves this key in
        // place as the image name for describe.
        imageName_ = texture->getKey();
        setSpriteFrame(SpriteFrame::createWithTexture(texture));
    }
    return true;
}

// --- Frame ----------------------------------------------------------------------------------

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    // A null frame is ignored rather than clearing the sprite, which is what lets the overload
    // taking a name pass on a failed lookup unchecked.
    if (!frame || frame == frame_) {
        return;
    }
    // The new frame is retained before the old one is released, so nothing the old frame's release
    // sets off can take the new one with it.
    frame->retain();
    if (frame_) {
        frame_->release();
    }
    frame_ = frame;
    if (!frame->getName().empty()) {
        imageName_ = frame->getName();
    }
    // The untrimmed size is used, so the anchor and layout stay put when frames of one animation
    // are trimmed differently; draw places the trimmed picture inside it.
    setContentSize(frame->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    // A missing frame is reported by the cache; the sprite keeps what it shows.
    setSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName));
}

Texture2D* Sprite::getTexture() const {
    return frame_ ? frame_->getTexture() : nullptr;
}

// --- Drawing --------------------------------------------------------------------------------

void Sprite::draw(Renderer& renderer, const AffineTransform& transform) {
    Texture2D* texture = getTexture();
    // Besides skipping a sprite without a picture, this keeps the divisions by texture width and
    // height below from dividing by zero. A non-null texture also implies that frame_ is set.
    if (!texture || texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0) {
        return;
    }
    const Rect& rect = frame_->getRect();
    const bool rotated = frame_->isRotated();
    const Size& original = frame_->getOriginalSize();
    const Point& offset = frame_->getOffset();

    // The trimmed picture inside the untrimmed one, upright, in content space (y up).
    const float w = rotated ? rect.size.height : rect.size.width;
    // For a rotated frame the rect is the turned footprint, so its sides are exchanged to get the
    // upright size: a 60 x 40 footprint is drawn 40 wide and 60 high.
    const float h = rotated ? rect.size.width : rect.size.height;
    // The offset runs from the centre of the untrimmed picture to the centre of the trimmed one.
    // With a width of 100, w = 40 and offset.x = 10, x0 is 30 + 10 = 40.
    float x0 = (original.width - w) * 0.5f + offset.x;
    float y0 = (original.height - h) * 0.5f + offset.y;
    if (flippedX_) {
        // Mirrors the place of the trimmed picture within the untrimmed one: x0 = 40 and w = 40 in
        // a width of 100 become 20. The picture itself is mirrored by the texture corner swaps
        // below; a flip needs both.
        x0 = original.width - x0 - w;
    }
    if (flippedY_) {
        y0 = original.height - y0 - h;
    }

    const float tw = float(texture->getPixelsWide());
    const float th = float(texture->getPixelsHigh());
    const float u0 = rect.getMinX() / tw, u1 = rect.getMaxX() / tw;
    // v grows downwards in the texture while content space has y up, so v1 belongs to the lower
    // edge of an upright frame.
    const float v0 = rect.getMinY() / th, v1 = rect.getMaxY() / th;

    // Texture corners for the upright picture's BL, BR, TL, TR. A rotated frame is stored
    // turned clockwise: its upright bottom-left is the footprint's top-left, and so on.
    Point uv[4];
    if (rotated) {
        // Going right along the upright picture means going down the footprint, so v changes
        // between BL and BR; going up means going right, so u changes between BL and TL.
        uv[0] = {u0, v0};
        uv[1] = {u0, v1};
        uv[2] = {u1, v0};
        uv[3] = {u1, v1};
    } else {
        uv[0] = {u0, v1};
        uv[1] = {u1, v1};
        uv[2] = {u0, v0};
        uv[3] = {u1, v0};
    }
    // The corners are already in upright order, so the same swaps serve rotated and unrotated
    // frames, and the two flips can be combined.
    if (flippedX_) {
        std::swap(uv[0], uv[1]);
        std::swap(uv[2], uv[3]);
    }
    if (flippedY_) {
        std::swap(uv[0], uv[2]);
        std::swap(uv[1], uv[3]);
    }

    // The order BL, BR, TL, TR must match that of uv. The transform is applied to each corner, so
    // rotation and skew need no special case.
    const QuadVertex corners[4] = {
        {transform.apply({x0, y0}), uv[0]},
        {transform.apply({x0 + w, y0}), uv[1]},
        {transform.apply({x0, y0 + h}), uv[2]},
        {transform.apply({x0 + w, y0 + h}), uv[3]},
    };
    renderer.drawQuad(texture, corners, getQuadColor(), blend_);
}

// The tint sent with the quad. Plain colours go out with the opacity as alpha; with the
// opacity-modifies-RGB flag the channels are scaled by it as well, as premultiplied blending
// needs.
Color4B Sprite::getQuadColor() const {
    const Color3B& c = getDisplayedColor();
    const uint8_t a = getDisplayedOpacity();
    if (!isOpacityModifyRGB()) {
        return Color4B(c, a);
    }
    // Adding 127 rounds to the nearest value instead of down: 3 at opacity 128 gives (384 + 127) /
    // 255 = 2, where plain division gives 1. Opacity 255 leaves a channel unchanged.
    auto premultiply = [a](uint8_t v) { return uint8_t((unsigned(v) * a + 127u) / 255u); };
    return Color4B(premultiply(c.r), premultiply(c.g), premultiply(c.b), a);
}

void Sprite::describe(NodeDescription& out) const {
    Node::describe(out);
    out.type = "Sprite";
    out.image = imageName_;
}

}  // namespace engine
