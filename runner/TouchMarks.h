// TouchMarks: a small translucent disc where each finger is, so that a watched demo or replay
// shows what the cats leap at. The runner keeps it on top of whatever scene runs; it is not
// part of the game, so the scene dump and the replay's checks leave it out.
#pragma once

#include <map>

#include "InputEvent.h"
#include "engine/scene/Node.h"

namespace runner {

class TouchMarks : public engine::Node {
  public:
    static constexpr const char* kName = "runner.touch-marks";

    static TouchMarks* create();

    // Follows the input the game was given this frame.
    void follow(const InputEvent& event);
    // Moves onto the scene when the scene has changed, above everything in it.
    void keepOnTopOf(engine::Node* scene);
    std::size_t getFingerCount() const { return fingers_.size(); }

    void draw(engine::Renderer& renderer, const engine::AffineTransform& transform) override;
    void describe(engine::NodeDescription& out) const override;

  private:
    void drawDisc(engine::Renderer& renderer, const engine::AffineTransform& transform,
                  const engine::Point& centre, float radius, const engine::Color4B& color);

    std::map<int, engine::Point> fingers_;  // scene coordinates
};

bool isTouchMarks(const engine::Node* node);

}  // namespace runner
