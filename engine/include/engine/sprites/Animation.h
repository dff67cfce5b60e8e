// Frame animations and the action that plays one on a sprite.
#pragma once

#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Ref.h"

namespace engine {

class SpriteFrame;

class Animation : public Ref {
  public:
    // Null frames are skipped. loops: how many times Animate plays it.
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames,
                                             float delayPerUnit, unsigned loops = 1);
    ~Animation() override;
    const std::vector<SpriteFrame*>& getFrames() const { return frames_; }
    unsigned getLoops() const { return loops_; }
    float getDuration() const { return delayPerUnit_ * float(frames_.size()); }

  private:
    Animation() = default;
    std::vector<SpriteFrame*> frames_;  // retained
    float delayPerUnit_ = 0.f;
    unsigned loops_ = 1;
};

class Animate : public ActionInterval {
  public:
    static Animate* create(Animation* animation);
    ~Animate() override;
    Animate* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Animation* getAnimation() const { return animation_; }

  private:
    Animation* animation_ = nullptr;  // retained
    int lastFrame_ = -1;
};

}  // namespace engine
