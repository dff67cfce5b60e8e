// DrawingNode: a node whose drawing is whatever the test says, handed its world transform.
#pragma once

#include <functional>
#include <utility>

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace enginetest {

class DrawingNode : public engine::Node {
  public:
    using Body = std::function<void(engine::Renderer&, const engine::AffineTransform&)>;
    static DrawingNode* create(Body body) {
        auto* node = new DrawingNode();
        node->init();
        node->body_ = std::move(body);
        node->autorelease();
        return node;
    }
    void draw(engine::Renderer& renderer, const engine::AffineTransform& transform) override {
        body_(renderer, transform);
    }

  private:
    Body body_;
};

}  // namespace enginetest
