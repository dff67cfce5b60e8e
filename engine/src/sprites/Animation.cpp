// Animation: frames with a delay each; Animate: shows the frame of the elapsed time on a sprite.
#include "engine/sprites/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrame.h"

namespace engine {

// --- Animation ------------------------------------------------------------------------------

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames,
                                             float delayPerUnit, unsigned loops) {
    auto* animation = new Animation();
    for (SpriteFrame* frame : frames) {
        if (frame) {
            frame->retain();
            animation->frames_.push_back(frame);
        }
    }
    animation->delayPerUnit_ =
        std::isfinite(delayPerUnit) && delayPerUnit > 0.f ? delayPerUnit : 0.f;
    animation->loops_ = std::max(loops, 1u);
    animation->autorelease();
    return animation;
}

Animation::~Animation() {
    for (SpriteFrame* frame : frames_) {
        frame->release();
    }
}

// --- Animate --------------------------------------------------------------------------------

Animate* Animate::create(Animation* animation) {
    if (!animation) {
        return nullptr;
    }
    auto* animate = new Animate();
    // Loops are bounded so the duration stays finite.
    const float duration = animation->getDuration() * float(animation->getLoops());
    animate->initWithDuration(std::isfinite(duration) ? duration : 0.f);
    animate->animation_ = animation;
    animation->retain();
    animate->autorelease();
    return animate;
}

Animate::~Animate() {
    if (animation_) {
        animation_->release();
    }
}

Animate* Animate::clone() const {
    Animate* copy = Animate::create(animation_);
    copy->setTag(getTag());
    return copy;
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    lastFrame_ = -1;
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    const auto& frames = animation_->getFrames();
    if (!sprite || frames.empty()) {
        return;
    }
    // Frame k of loop l is shown from (l * n + k) / (n * loops) of the duration on.
    const std::size_t n = frames.size();
    const std::size_t units = n * animation_->getLoops();
    const float clamped = std::clamp(std::isfinite(t) ? t : 0.f, 0.f, 1.f);
    // The small bias keeps a frame boundary that falls on a tick (0.1 s frames at 1/60 s
    // ticks) from slipping to the next tick through rounding.
    std::size_t unit = std::min(std::size_t(double(clamped) * double(units) + 1e-4), units - 1);
    int index = int(unit % n);
    if (index != lastFrame_) {
        lastFrame_ = index;
        sprite->setSpriteFrame(frames[std::size_t(index)]);
    }
}

}  // namespace engine
