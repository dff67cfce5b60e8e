// UIBuilder: one-call builders for the game's sprites, system-font labels and buttons. Each
// builder creates the node, anchors it, places it at a fraction of a reference area, colours
// and scales it, and adds it to a parent; what it returns belongs to that parent (or, without
// one, to the autorelease pool until the caller adds it somewhere this frame).
//
// Sections: outline enums; placement; current builders; buttons; the older argument-list
// builders (UIBuilderDeprecated.h, included at the end).
#pragma once

#include <string>
#include <type_traits>

#include "UIConfig.h"
#include "engine/base/Types.h"
#include "engine/director/Director.h"
#include "engine/scene/Node.h"
#include "engine/sprites/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/Menu.h"

namespace uibuilder {

// --- Outline enums ---------------------------------------------------------------------------

// Outline widths in pixels; the value is the width.
enum FontStrokeSize : int {
    FontStrokeSize3 = 3,
    FontStrokeSize4 = 4,
    FontStrokeSize7 = 7,
};

// Outline opacities, 0..255; the value is the opacity.
enum FontStrokeOpacity : int {
    FontStrokeOpacity100 = 100,
    FontStrokeOpacity255 = 255,
};

// --- Placement -------------------------------------------------------------------------------

// (area width x px, area height x py), divided by the parent's uniform scale when there is a
// parent, so a child of a scaled container lands at the fraction of the area on screen. A
// parent of scale 0 (or not finite) divides nothing rather than sending the node to infinity.
engine::Point placeInArea(const engine::Point& fraction, const engine::Size& area,
                          const engine::Node* parent);

// The largest font size, up to the measuring label's own, at which the text measured by that
// label fits the width; 0 when the width is 0 (or not positive), so callers keep their size.
float getSqueezedFontSize(const std::string& text, engine::Label* measuringLabel, float maxWidth);

namespace detail {
// The squeeze step shared by the label builders: measures the text with a label built at the
// requested size with no box (never shown) and returns the squeezed size when it is above the
// threshold, else the requested size.
float squeezedFontSize(const std::string& text, float fontSize, const std::string& fontName,
                       float boxWidth, engine::TextHAlignment hAlignment,
                       engine::TextVAlignment vAlignment, float threshold);
// What every label builder does once its label exists: anchor, place in the area, colour,
// scale, then add to the parent (when there is one) at the given z.
void placeLabel(engine::Node* label, engine::Point anchor, engine::Point position,
                engine::Size area, engine::Node* parent, engine::Color3B colour, bool applyScale,
                bool useSquareScale, int zOrder);
}  // namespace detail

// --- Current builders ------------------------------------------------------------------------

// A sprite-sheet frame (config.useSpriteFrame non-zero) or an image file. The parent is
// required; without one the sprite is placed and scaled but added nowhere.
engine::Sprite* addImage(const std::string& imageName, engine::Point position, engine::Node* parent,
                         _ImageConfig config);

// A system-font label, squeezed to its box width first when config.squeezeToFit is set.
engine::Label* addLabel(const std::string& text, engine::Point position, float fontSize,
                        const std::string& fontName, engine::Node* parent, _LabelConfig config);

// --- Buttons ---------------------------------------------------------------------------------

namespace detail {

engine::MenuItemSprite* addImageButton(const std::string& imageFile, engine::Point position,
                                       engine::Node* parent, engine::Node* target,
                                       engine::SEL_MenuHandler handler, bool applyScale,
                                       bool useSquareScale, int zOrder, engine::Point anchor);

engine::MenuItemSprite* addCaptionButton(const std::string& imageName, const std::string& caption,
                                         float fontSize, const std::string& fontName,
                                         engine::Color3B captionColor, engine::Point position,
                                         engine::Size relativeArea, engine::Node* parent,
                                         engine::Node* target, engine::SEL_MenuHandler handler,
                                         bool applyScale, bool useSquareScale, int zOrder,
                                         engine::Point anchor, bool noMenu, bool useSpriteFrame);

template <class T>
engine::SEL_MenuHandler toMenuHandler(void (T::*handler)(engine::Node*)) {
    static_assert(std::is_base_of_v<engine::Node, T>, "button targets are nodes");
    return static_cast<engine::SEL_MenuHandler>(handler);
}

}  // namespace detail

// The handler type is spelled through type_identity so that a null handler can be passed.
template <class T>
using ButtonHandler = std::type_identity_t<void (T::*)(engine::Node*)>;

// An image-only button from two standalone image files (the pressed one by the pressed-image
// rule), at (window width x px, window height x py) — the parent's scale does not divide —
// inside a new menu added to the parent at the z-order.
template <class T>
engine::MenuItemSprite* addButton(const std::string& imageFile, engine::Point position,
                                  engine::Node* parent, T* target, ButtonHandler<T> handler,
                                  bool applyScale, bool useSquareScale, int zOrder,
                                  engine::Point anchor) {
    return detail::addImageButton(imageFile, position, parent, target,
                                  detail::toMenuHandler<T>(handler), applyScale, useSquareScale,
                                  zOrder, anchor);
}

// The full form: images from sprite-sheet frames (useSpriteFrame) or files, placed by the
// placement rule in the reference area (a parent is required), a centred caption unless it is
// empty, and a menu of its own unless noMenu is set. The outline arguments are accepted and
// draw nothing: captions carry no outline.
template <class T>
engine::MenuItemSprite* addButton(
    const std::string& imageName, const std::string& caption, float fontSize,
    const std::string& fontName, engine::Color3B captionColor, engine::Point position,
    engine::Size relativeArea, engine::Node* parent, T* target, ButtonHandler<T> handler,
    bool applyScale, bool useSquareScale, int zOrder, engine::Point anchor,
    [[maybe_unused]] engine::Color3B outlineColor, [[maybe_unused]] FontStrokeSize outlineSize,
    [[maybe_unused]] FontStrokeOpacity outlineOpacity, bool noMenu, bool useSpriteFrame) {
    return detail::addCaptionButton(imageName, caption, fontSize, fontName, captionColor, position,
                                    relativeArea, parent, target, detail::toMenuHandler<T>(handler),
                                    applyScale, useSquareScale, zOrder, anchor, noMenu,
                                    useSpriteFrame);
}

// The full form with the window as reference area, a menu of its own and sprite-sheet frames.
template <class T>
engine::MenuItemSprite* addButton(const std::string& imageName, const std::string& caption,
                                  float fontSize, const std::string& fontName,
                                  engine::Color3B captionColor, engine::Point position,
                                  engine::Node* parent, T* target, ButtonHandler<T> handler,
                                  bool applyScale, bool useSquareScale, int zOrder,
                                  engine::Point anchor, engine::Color3B outlineColor,
                                  FontStrokeSize outlineSize, FontStrokeOpacity outlineOpacity) {
    return addButton<T>(imageName, caption, fontSize, fontName, captionColor, position,
                        engine::Director::getInstance()->getWinSize(), parent, target, handler,
                        applyScale, useSquareScale, zOrder, anchor, outlineColor, outlineSize,
                        outlineOpacity, false, true);
}

}  // namespace uibuilder

#include "UIBuilderDeprecated.h"
