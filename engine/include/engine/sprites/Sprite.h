// Sprite: a textured quad from a sprite frame or an image file, with flips, tint, opacity and
// blending; SpriteBatchNode: a parent that draws same-texture sprites together.
#pragma once

#include <string>

#include "engine/scene/Node.h"

namespace engine {

class SpriteFrame;
class Texture2D;

class Sprite : public Node {
  public:
    static Sprite* create();
    // Missing file or frame: one line on standard error and an empty but valid sprite.
    static Sprite* create(const std::string& filename);
    static Sprite* createWithSpriteFrameName(const std::string& frameName);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithTexture(Texture2D* texture);
    ~Sprite() override;

    bool init() override;
    bool initWithFile(const std::string& filename);
    bool initWithSpriteFrameName(const std::string& frameName);
    bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithTexture(Texture2D* texture);

    void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& frameName);
    SpriteFrame* getSpriteFrame() const { return frame_; }
    Texture2D* getTexture() const;

    void setFlippedX(bool flipped) { flippedX_ = flipped; }
    void setFlippedY(bool flipped) { flippedY_ = flipped; }
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }

    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    void draw(Renderer& renderer, const AffineTransform& transform) override;
    void describe(NodeDescription& out) const override;

  protected:
    // Displayed colour and opacity; premultiplied when opacity modifies the colour.
    Color4B getQuadColor() const;

    SpriteFrame* frame_ = nullptr;  // retained
    std::string imageName_;         // frame name or file name, for the dump
    bool flippedX_ = false;
    bool flippedY_ = false;
    BlendFunc blend_;
};

// Its sprites draw as children do; the renderer batches their quads anyway. A missing texture
// file is reported once and leaves a valid node without a texture.
class SpriteBatchNode : public Node {
  public:
    static SpriteBatchNode* create(const std::string& textureFile, int capacity = 29);
    bool initWithFile(const std::string& textureFile, int capacity);
    ~SpriteBatchNode() override;
    int getCapacity() const { return capacity_; }
    Texture2D* getTexture() const { return texture_; }
    void describe(NodeDescription& out) const override;

  private:
    Texture2D* texture_ = nullptr;  // retained
    std::string file_;
    int capacity_ = 0;
};

}  // namespace engine
