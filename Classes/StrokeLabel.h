// StrokeLabel: a container holding a TallyingLabel and, behind it, an outline image of the
// text (a render texture). It drives the count of its label itself, rebuilding the outline
// every frame while the count runs, and can fly off, fade and remove itself.
//
// Sections: StrokeLabel; the builders and the outline maker (namespace uibuilder).
#pragma once

#include <cstdint>
#include <string>

#include "TallyingLabel.h"
#include "UIConfig.h"
#include "engine/base/Types.h"
#include "engine/scene/Node.h"
#include "engine/sprites/RenderTexture.h"
#include "engine/sprites/Sprite.h"
#include "engine/text/Label.h"

class StrokeLabel;

namespace uibuilder::detail {
// Fills in the container's label and outline; shared by the two stroke-label builders.
void adoptStrokeLabelParts(StrokeLabel* container, TallyingLabel* label,
                           engine::RenderTexture* stroke);
}  // namespace uibuilder::detail

class StrokeLabel : public engine::Node {
  public:
    // An empty container with cascading opacity; the builders fill it in.
    static StrokeLabel* create();

    // Starts (or restarts) a count of the label, stepped by this container every frame.
    void tallyLabel(int target, float duration);
    void update(float dt) override;

    // Moves to the point (ease-in), then removes itself; the text and outline fade to 10 over
    // 0.85 of the time on the way.
    void flyFadeAndDelete(engine::Point point, float duration);
    // Removes the sender from its parent when it is a stroke label; ignores anything else.
    void removeScoreLabel(engine::Node* sender);

    // Both set the opacity, as given, on the text and on the outline and nothing else, so a
    // cascading parent's opacity reaches them as an absolute value.
    void setOpacity(uint8_t opacity) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;

    TallyingLabel* getLabel() const { return label; }
    engine::RenderTexture* getStroke() const { return stroke; }
    bool getIsTallying() const { return isTallying; }

  protected:
    StrokeLabel() = default;

  private:
    friend void uibuilder::detail::adoptStrokeLabelParts(StrokeLabel*, TallyingLabel*,
                                                         engine::RenderTexture*);
    void replaceStroke();

    TallyingLabel* label = nullptr;           // child
    engine::RenderTexture* stroke = nullptr;  // child, or none
    bool isTallying = false;
};

namespace uibuilder {

// A StrokeLabel: the container takes the box, anchor and place; the label sits in it at the
// anchor; an outline (unless disabled or the text is empty) lies behind the text. Squeeze
// answers above 0 are used; the container is scaled after it is added to the parent.
StrokeLabel* addStrokeLabel(const std::string& text, engine::Point position, float fontSize,
                            const std::string& fontName, engine::Node* parent, _LabelConfig config,
                            _StrokeLabelConfig strokeConfig);

// The same with its options as arguments; the parent is required and the container goes in at
// the default z-order.
StrokeLabel* addStrokeLabel_deprecated(const std::string& text, engine::Point position,
                                       float fontSize, const std::string& fontName,
                                       engine::Size box, engine::TextHAlignment hAlignment,
                                       engine::TextVAlignment vAlignment, engine::Color3B color,
                                       engine::Size relativeArea, engine::Point anchor,
                                       engine::Node* parent, bool applyScale, bool useSquareScale,
                                       bool squeezeToFit, engine::Color3B strokeColor,
                                       int strokeSize, int strokeOpacity, bool strokeEnabled);

// A render texture showing the label's text widened by the width, in the colour and opacity,
// placed (in the label's parent's coordinates) to lie under the text. Null when nothing can be
// drawn: no renderer, no text or an empty label.
engine::RenderTexture* createStroke(engine::Label* label, float width, engine::Color3B color,
                                    uint8_t opacity);
// The same for a sprite's picture (tinted, so pale pictures outline best).
engine::RenderTexture* createStroke(engine::Sprite* sprite, float width, engine::Color3B color,
                                    uint8_t opacity);
// Draws the sprite's outline into a render texture of the caller's, at the sprite's place in
// it; returns that texture, or null when it is missing.
engine::RenderTexture* createStroke(engine::RenderTexture* target, engine::Sprite* sprite,
                                    float width, engine::Color3B color, uint8_t opacity);

}  // namespace uibuilder
