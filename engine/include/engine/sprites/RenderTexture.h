// RenderTexture: an off-screen picture that nodes can be drawn into, shown by its sprite.
#pragma once

#include "engine/scene/Node.h"

struct SDL_Texture;

namespace engine {

class Renderer;
class Sprite;
class Texture2D;

class RenderTexture : public Node {
  public:
    // Null when the size is not positive or no renderer can make a target (Director has no
    // renderer). Starts transparent. The node's anchor is its centre, where its sprite lies.
    static RenderTexture* create(int width, int height);
    bool initWithSize(int width, int height);
    ~RenderTexture() override;

    // Between begin and end, visit(node) draws a node (with its own transform relative to the
    // texture's bottom-left corner) into the texture. Colours are 0..1. Pairs may nest; an end
    // without a begin does nothing.
    void beginWithClear(float r, float g, float b, float a);
    void begin();
    void drawNode(Node* node);
    void end();
    void clear(float r, float g, float b, float a);

    // The sprite showing the result; a child of this node. What is drawn in carries
    // premultiplied alpha, so the sprite blends as premultiplied with opacity modifying colour.
    Sprite* getSprite() const { return sprite_; }
    void describe(NodeDescription& out) const override;

  private:
    Sprite* sprite_ = nullptr;
    Texture2D* texture_ = nullptr;  // retained
    int width_ = 0;
    int height_ = 0;
    int beginDepth_ = 0;  // targets pushed by begin and not yet popped
    Renderer* beganOn_ = nullptr;
};

}  // namespace engine
