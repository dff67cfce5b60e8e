// DemoScene: a small scene that shows the engine at work until the game takes over: a
// coloured background, a title, a square circling the centre and a marker where you tap.
#pragma once

#include "engine/scene/Layer.h"

namespace engine {
class Label;
class Scene;
class Sprite;
class Texture2D;
}  // namespace engine

namespace runner {

class DemoScene : public engine::Layer {
  public:
    static engine::Scene* createScene();
    static DemoScene* create();
    bool init() override;
    void update(float dt) override;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    int getTapCount() const { return taps_; }

  private:
    // A flat-coloured rectangle: a white pixel scaled and tinted.
    engine::Sprite* makeBox(const engine::Size& size, const engine::Color3B& color);
    engine::Node* makePanel(const engine::Size& size, const engine::Color3B& color);
    void addResetButton(const engine::Size& screen);
    void onReset(engine::Node* sender);
    void showTaps();

    engine::Texture2D* white_ = nullptr;  // owned by the texture cache
    engine::Sprite* spinner_ = nullptr;
    engine::Sprite* marker_ = nullptr;
    engine::Label* tapsLabel_ = nullptr;
    float time_ = 0.f;
    int taps_ = 0;
};

}  // namespace runner
