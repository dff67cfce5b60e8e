// UIBuilderDeprecated: the older builders, taking their options as argument lists. Each shorter
// form fills in its defaults and calls the next longer one; the longest forms behave as the
// current builders (labels: squeeze answers above 0 are used, and there is no engine stroke).
// Included by UIBuilder.h.
#pragma once

#include <string>

#include "engine/base/Types.h"
#include "engine/scene/Node.h"
#include "engine/sprites/Sprite.h"
#include "engine/text/Label.h"

namespace uibuilder {

// --- Images ----------------------------------------------------------------------------------

// Reference area = the window; anchor (0.5, 0.5).
engine::Sprite* addImage_deprecated(const std::string& imageName, engine::Point position,
                                    engine::Node* parent, bool applyScale, bool useSquareScale,
                                    int zOrder, bool useSpriteFrame);
// Anchor (0.5, 0.5).
engine::Sprite* addImage_deprecated(const std::string& imageName, engine::Point position,
                                    engine::Size relativeArea, engine::Node* parent,
                                    bool applyScale, bool useSquareScale, int zOrder,
                                    bool useSpriteFrame);
// The full form: as addImage.
engine::Sprite* addImage_deprecated(const std::string& imageName, engine::Point position,
                                    engine::Size relativeArea, engine::Point anchor,
                                    engine::Node* parent, bool applyScale, bool useSquareScale,
                                    int zOrder, bool useSpriteFrame);

// --- Labels ----------------------------------------------------------------------------------

// The short form builds its own label: no box, centred, aligned to the top, anchor (0.5, 0.5),
// the window as reference area, no squeeze; the parent is required and the label goes in at
// the default z-order (zOrder is not used).
engine::Label* addLabel_deprecated(const std::string& text, engine::Point position, float fontSize,
                                   const std::string& fontName, engine::Color3B color,
                                   engine::Node* parent, bool applyScale, bool useSquareScale,
                                   int zOrder);
// Reference area = the window; anchor (0.5, 0.5); aligned to the top.
engine::Label* addLabel_deprecated(const std::string& text, engine::Point position, float fontSize,
                                   const std::string& fontName, engine::Size box,
                                   engine::TextHAlignment hAlignment, engine::Color3B color,
                                   engine::Node* parent, bool applyScale, bool useSquareScale,
                                   bool squeezeToFit, int zOrder);
// Anchor (0.5, 0.5); aligned to the top.
engine::Label* addLabel_deprecated(const std::string& text, engine::Point position, float fontSize,
                                   const std::string& fontName, engine::Size box,
                                   engine::TextHAlignment hAlignment, engine::Color3B color,
                                   engine::Size relativeArea, engine::Node* parent, bool applyScale,
                                   bool useSquareScale, bool squeezeToFit, int zOrder);
// Aligned to the top.
engine::Label* addLabel_deprecated(const std::string& text, engine::Point position, float fontSize,
                                   const std::string& fontName, engine::Size box,
                                   engine::TextHAlignment hAlignment, engine::Color3B color,
                                   engine::Size relativeArea, engine::Point anchor,
                                   engine::Node* parent, bool applyScale, bool useSquareScale,
                                   bool squeezeToFit, int zOrder);
// The full older label form.
engine::Label* addLabel_deprecated(const std::string& text, engine::Point position, float fontSize,
                                   const std::string& fontName, engine::Size box,
                                   engine::TextHAlignment hAlignment,
                                   engine::TextVAlignment vAlignment, engine::Color3B color,
                                   engine::Size relativeArea, engine::Point anchor,
                                   engine::Node* parent, bool applyScale, bool useSquareScale,
                                   bool squeezeToFit, int zOrder);

}  // namespace uibuilder
