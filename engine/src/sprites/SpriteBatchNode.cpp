// SpriteBatchNode: a parent naming the texture its sprites share.
#include "engine/render/Texture2D.h"
#include "engine/sprites/Sprite.h"

namespace engine {

SpriteBatchNode* SpriteBatchNode::create(const std::string& textureFile, int capacity) {
    auto* node = new SpriteBatchNode();
    if (!node->initWithFile(textureFile, capacity)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool SpriteBatchNode::initWithFile(const std::string& textureFile, int capacity) {
    if (!Node::init()) {
        return false;
    }
    file_ = textureFile;
    // The capacity is only a hint: children beyond it are drawn all the same.
    capacity_ = capacity > 0 ? capacity : 0;
    texture_ = TextureCache::getInstance()->addImage(textureFile);
    if (texture_) {
        texture_->retain();
    }
    return true;
}

SpriteBatchNode::~SpriteBatchNode() {
    if (texture_) {
        texture_->release();
    }
}

void SpriteBatchNode::describe(NodeDescription& out) const {
    Node::describe(out);
    out.type = "SpriteBatchNode";
    out.image = file_;
}

}  // namespace engine
