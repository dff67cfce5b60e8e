// SpriteFrame: a rectangle of a texture, with the trim offset and rotation of a sheet frame.
#include "engine/sprites/SpriteFrame.h"

#include "engine/render/Texture2D.h"

namespace engine {

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated,
                                 const Point& offset, const Size& originalSize) {
    auto* frame = new SpriteFrame();
    frame->texture_ = texture;
    if (texture) {
        texture->retain();
    }
    frame->rect_ = rect;
    frame->rotated_ = rotated;
    frame->offset_ = offset;
    frame->originalSize_ = originalSize;
    frame->autorelease();
    return frame;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture) {
    Size size = texture ? texture->getContentSize() : Size::ZERO;
    return create(texture, Rect(Point::ZERO, size), false, Point::ZERO, size);
}

SpriteFrame::~SpriteFrame() {
    if (texture_) {
        texture_->release();
    }
}

}  // namespace engine
