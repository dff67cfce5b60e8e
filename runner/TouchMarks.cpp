// TouchMarks: one disc per finger, drawn as flat horizontal strips.
#include "TouchMarks.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/director/Director.h"
#include "engine/render/Renderer.h"

namespace runner {

namespace {

// A fingertip on a phone is about this share of the screen's shorter side.
constexpr float kRadiusShare = 0.04f;
// Each strip is one quad, so a finger's three discs cost 48 quads a frame. Raising this smooths
// the edge and raises that cost in step.
constexpr int kStrips = 16;
// A dark rim keeps the light disc visible on light backgrounds.
const engine::Color4B kRim(0, 0, 0, 70);
const engine::Color4B kOuter(255, 255, 255, 90);
const engine::Color4B kInner(255, 255, 255, 150);

}  // namespace

// The node comes back autoreleased: a caller that wants it beyond the current pool must retain it
// or give it a parent. The name set here is half of what isTouchMarks() looks for.
TouchMarks* TouchMarks::create() {
    auto* marks = new TouchMarks();
    marks->init();
    marks->setName(kName);
    marks->autorelease();
    return marks;
}

// Name and type must both match, so a game node that merely bears the same name is not taken for
// the marks. Null gives false.
bool isTouchMarks(const engine::Node* node) {
    return node && node->getName() == TouchMarks::kName &&
           dynamic_cast<const TouchMarks*>(node) != nullptr;
}

void TouchMarks::follow(const InputEvent& event) {
    using Kind = InputEvent::Kind;
    switch (event.kind) {
        case Kind::Down:
        case Kind::Move:
            // Down and Move share this assignment, so a Move for an id not yet in the map adds a
            // finger. The point is converted once here, and draw() then applies only the node's
            // own transform.
            fingers_[event.touchId] = engine::Node::convertViewToWorld(event.point);
            break;
        case Kind::Up:
        case Kind::Cancel:
            fingers_.erase(event.touchId);
            break;
        case Kind::Background:
            // Background ends all touches at once without an Up for each, so the whole map goes;
            // otherwise discs would stay where fingers no longer are.
            fingers_.clear();
            break;
        case Kind::Foreground:
        case Kind::Key:
            break;
    }
}

void TouchMarks::keepOnTopOf(engine::Node* scene) {
    if (!scene || getParent() == scene)
        return;
    // Held by the runner, so leaving the old scene does not free it.
    retain();
    if (getParent())
        removeFromParentAndCleanup(false);
    scene->addChild(this, INT_MAX);
    release();
}

void TouchMarks::describe(engine::NodeDescription& out) const {
    out.type = "TouchMarks";
}

void TouchMarks::draw(engine::Renderer& renderer, const engine::AffineTransform& transform) {
    if (fingers_.empty())
        return;
    const engine::Size screen = engine::Director::getInstance()->getVisibleSize();
    // Taking the shorter side gives the same disc in portrait and landscape. On a 320 by 480
    // screen the radius is 12.8, with the rim at 14.72 and the inner disc at 5.76.
    const float radius = kRadiusShare * std::min(screen.width, screen.height);
    for (const auto& [id, at] : fingers_) {
        // Drawn from largest to smallest, since each disc blends over those before it; the rim
        // shows by itself only in the ring beyond the outer disc.
        drawDisc(renderer, transform, at, radius * 1.15f, kRim);
        drawDisc(renderer, transform, at, radius, kOuter);
        drawDisc(renderer, transform, at, radius * 0.45f, kInner);
    }
}

void TouchMarks::drawDisc(engine::Renderer& renderer, const engine::AffineTransform& transform,
                          const engine::Point& centre, float radius, const engine::Color4B& color) {
    const float strip = 2.f * radius / kStrips;
    for (int i = 0; i < kStrips; ++i) {
        const float y0 = -radius + strip * static_cast<float>(i);
        const float middle = y0 + strip * 0.5f;
        // Half the chord at the strip's middle height. With radius 16 a strip is 2 high: strip 0
        // has its middle at -15 and half width sqrt(31), about 5.6, while strip 7 has its middle
        // at -1 and reaches almost 16. The max keeps rounding from putting a negative number under
        // the root.
        const float half = std::sqrt(std::max(radius * radius - middle * middle, 0.f));
        const engine::Point bottomLeft = centre + engine::Point(-half, y0);
        const engine::Point topRight = centre + engine::Point(half, y0 + strip);
        const engine::QuadVertex corners[4] = {
            {transform.apply(bottomLeft), {0.f, 1.f}},
            {transform.apply({topRight.x, bottomLeft.y}), {1.f, 1.f}},
            {transform.apply({bottomLeft.x, topRight.y}), {0.f, 0.f}},
            {transform.apply(topRight), {1.f, 0.f}},
        };
        renderer.drawQuad(nullptr, corners, color, engine::BlendFunc::ALPHA_NON_PREMULTIPLIED);
    }
}

}  // namespace runner
