// UIBuilderDeprecated: the older argument-list builders; each shorter form calls the next one.
#include "UIBuilder.h"

#include "engine/director/Director.h"

namespace uibuilder {

namespace {

// Builds sprites and labels from long argument lists, as thin adapters over addImage and
// detail::placeLabel. The overloads differ in argument count, and a shorter one inserts one
// default and calls the next, so control runs down a chain to the longest form, where the work
// happens. Images end by packing their arguments into an _ImageConfig; labels end by creating a
// system-font label and placing it. The nine-argument label form stands outside the chain and
// creates its own label, so a change to the longest label form doesn't reach it. No state is kept
// between calls.
engine::Size windowSize() {
    // Read afresh on each call, so a changed window size affects later builds but not nodes
    // already placed.
    return engine::Director::getInstance()->getWinSize();
}

}  // namespace

// --- Images ----------------------------------------------------------------------------------

engine::Sprite* addImage_deprecated(const std::string& imageName, engine::Point position,
                                    engine::Node* parent, bool applyScale, bool useSquareScale,
                                    int zOrder, bool useSpriteFrame) {
    // The inserted area makes this an eight-argument call; without it the seven arguments would
    // match this same overload and recurse without end.
    return addImage_deprecated(imageName, position, windowSize(), parent, applyScale,
                               useSquareScale, zOrder, useSpriteFrame);
}

engine::Sprite* addImage_deprecated(const std::string& imageName, engine::Point position,
                                    engine::Size relativeArea, engine::Node* parent,
                                    bool applyScale, bool useSquareScale, int zOrder,
                                    bool useSpriteFrame) {
    // The anchor goes between area and parent, giving the nine arguments that select the full
    // form.
    return addImage_deprecated(imageName, position, relativeArea, engine::Point::ANCHOR_MIDDLE,
                               parent, applyScale, useSquareScale, zOrder, useSpriteFrame);
}

engine::Sprite* addImage_deprecated(const std::string& imageName, engine::Point position,
                                    engine::Size relativeArea, engine::Point anchor,
                                    engine::Node* parent, bool applyScale, bool useSquareScale,
                                    int zOrder, bool useSpriteFrame) {
    // The constructor asks ScreenManager for its screen size even though the area is replaced just
    // below. All six fields are overwritten, so the record's defaults never show through; a field
    // added to _ImageConfig would keep its default here unless it is also set.
    _ImageConfig config;
    config.relativeArea = relativeArea;
    config.anchorPoint = anchor;
    config.applyScale = applyScale;
    config.useSquareScale = useSquareScale;
    config.zOrder = zOrder;
    // The record holds this choice as a float, so true becomes 1 and false 0.
    config.useSpriteFrame = useSpriteFrame ? 1.f : 0.f;
    return addImage(imageName, position, parent, config);
}

// --- Labels ----------------------------------------------------------------------------------

engine::Label* addLabel_deprecated(const std::string& text, engine::Point position, float fontSize,
                                   const std::string& fontName, engine::Color3B color,
                                   engine::Node* parent, bool applyScale, bool useSquareScale,
                                   int /*zOrder*/) {
    engine::Label* label = engine::Label::createWithSystemFont(
        text, fontName, fontSize, engine::Size::ZERO, engine::TextHAlignment::CENTER,
        engine::TextVAlignment::TOP);
    // This must come before the placement, whose last argument reads the z-order from the label
    // itself.
    if (!label) {
        return nullptr;
    }
    // Passing the label's own current z-order keeps it at the value it was created with.
    detail::placeLabel(label, engine::Point::ANCHOR_MIDDLE, position, windowSize(), parent, color,
                       applyScale, useSquareScale, label->getLocalZOrder());
    return label;
}

engine::Label* addLabel_deprecated(const std::string& text, engine::Point position, float fontSize,
                                   const std::string& fontName, engine::Size box,
                                   engine::TextHAlignment hAlignment, engine::Color3B color,
                                   engine::Node* parent, bool applyScale, bool useSquareScale,
                                   bool squeezeToFit, int zOrder) {
    // Twelve arguments become thirteen; such a call passes through two more forwards before a
    // label is created.
    return addLabel_deprecated(text, position, fontSize, fontName, box, hAlignment, color,
                               windowSize(), parent, applyScale, useSquareScale, squeezeToFit,
                               zOrder);
}

engine::Label* addLabel_deprecated(const std::string& text, engine::Point position, float fontSize,
                                   const std::string& fontName, engine::Size box,
                                   engine::TextHAlignment hAlignment, engine::Color3B color,
                                   engine::Size relativeArea, engine::Node* parent, bool applyScale,
                                   bool useSquareScale, bool squeezeToFit, int zOrder) {
    return addLabel_deprecated(text, position, fontSize, fontName, box, hAlignment, color,
                               relativeArea, engine::Point::ANCHOR_MIDDLE, parent, applyScale,
                               useSquareScale, squeezeToFit, zOrder);
}

engine::Label* addLabel_deprecated(const std::string& text, engine::Point position, float fontSize,
                                   const std::string& fontName, engine::Size box,
                                   engine::TextHAlignment hAlignment, engine::Color3B color,
                                   engine::Size relativeArea, engine::Point anchor,
                                   engine::Node* parent, bool applyScale, bool useSquareScale,
                                   bool squeezeToFit, int zOrder) {
    // The vertical alignment must sit directly after the horizontal one, ahead of the colour, to
    // match the fifteen-argument form.
    return addLabel_deprecated(text, position, fontSize, fontName, box, hAlignment,
                               engine::TextVAlignment::TOP, color, relativeArea, anchor, parent,
                               applyScale, useSquareScale, squeezeToFit, zOrder);
}

engine::Label* addLabel_deprecated(const std::string& text, engine::Point position, float fontSize,
                                   const std::string& fontName, engine::Size box,
                                   engine::TextHAlignment hAlignment,
                                   engine::TextVAlignment vAlignment, engine::Color3B color,
                                   engine::Size relativeArea, engine::Point anchor,
                                   engine::Node* parent, bool applyScale, bool useSquareScale,
                                   bool squeezeToFit, int zOrder) {
    // The size has to be settled before creation, since the label is built with it. fontSize is a
    // by-value parameter, so the caller's variable stays as it was. Only the box's width is handed
    // over; its height plays no part in the squeeze.
    if (squeezeToFit) {
        fontSize = detail::squeezedFontSize(text, fontSize, fontName, box.width, hAlignment,
                                            vAlignment, 0.f);
    }
    engine::Label* label =
        engine::Label::createWithSystemFont(text, fontName, fontSize, box, hAlignment, vAlignment);
    // On failure nothing has been placed under the parent, and the null travels back unchanged
    // through the shorter forms, so their callers must check for it too.
    if (!label) {
        return nullptr;
    }
    detail::placeLabel(label, anchor, position, relativeArea, parent, color, applyScale,
                       useSquareScale, zOrder);
    return label;
}

}  // namespace uibuilder
