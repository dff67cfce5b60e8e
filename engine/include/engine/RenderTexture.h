// RenderTexture: an off-screen picture that nodes can be drawn into, shown by its sprite.
#pragma once

#include "engine/Node.h"

struct SDL_Texture;

namespace engine {

class Sprite;
class Texture2D;

class RenderTexture : public Node {
public:
    // Null when the size is not positive or no renderer can make a target.
    static RenderTexture* create(int width, int height);
    bool initWithSize(int width, int height);
    ~RenderTexture() override;

    // Between begin and end, visit(node) draws a node (with its own transform relative to the
    // texture's bottom-left corner) into the texture.
    void beginWithClear(float r, float g, float b, float a);
    void begin();
    void drawNode(Node* node);
    void end();

    // The sprite showing the result; a child of this node.
    Sprite* getSprite() const { return sprite_; }
    void describe(NodeDescription& out) const override;

private:
    Sprite* sprite_ = nullptr;
    Texture2D* texture_ = nullptr;  // retained
    int width_ = 0;
    int height_ = 0;
};

}  // namespace engine
