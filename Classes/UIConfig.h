// The option records the UI builders take by value: label, image and stroke-label settings.
// The reference areas are read when a record is constructed.
#pragma once

#include "engine/base/Types.h"

namespace uibuilder {

struct _LabelConfig {
    _LabelConfig();

    engine::TextHAlignment hAlignment = engine::TextHAlignment::LEFT;
    engine::TextVAlignment vAlignment = engine::TextVAlignment::BOTTOM;
    engine::Color3B fontColor = engine::Color3B::WHITE;
    float strokeSize = 0.f;  // The engine's own stroke; on only when above 0.
    engine::Color3B strokeColor = engine::Color3B::BLACK;
    engine::Size dimensions;    // 0 x 0: the label sizes itself to its text.
    engine::Size relativeArea;  // The window size at construction.
    engine::Point anchorPoint = engine::Point::ANCHOR_MIDDLE;
    bool applyScale = true;
    bool useSquareScale = true;
    bool squeezeToFit = true;
    int zOrder = 0;
};

struct _ImageConfig {
    _ImageConfig();

    engine::Size relativeArea;  // The screen manager's screen size at construction.
    engine::Point anchorPoint = engine::Point::ANCHOR_MIDDLE;
    bool applyScale = true;
    bool useSquareScale = true;
    int zOrder = 0;
    float useSpriteFrame = 1.f;  // Non-zero: a sprite-sheet frame; zero: an image file.
};

struct _StrokeLabelConfig {
    engine::Color3B strokeColor = engine::Color3B::BLACK;
    bool strokeEnabled = true;
    int strokeSize = 3;       // Pixels.
    int strokeOpacity = 100;  // 0..255.
};

}  // namespace uibuilder
