// UIBuilder: the current builders, the buttons, placement and the squeeze step.
//
// Sections: placement and squeezing; images and labels; buttons.
#include "UIBuilder.h"

#include <cmath>

#include "HelperFunctions.h"
#include "ScaleManager.h"
#include "engine/director/Director.h"

namespace uibuilder {

// --- Placement and squeezing -----------------------------------------------------------------

engine::Point placeInArea(const engine::Point& fraction, const engine::Size& area,
                          const engine::Node* parent) {
    // The fraction is not clamped, so values below 0 or above 1 land outside the area. Without a
    // parent the result is in the area's own units.
    engine::Point position(area.width * fraction.x, area.height * fraction.y);
    if (parent) {
        const float scale = parent->getScale();
        if (scale != 0.f && std::isfinite(scale)) {
            // Worked through: the fraction (0.5, 0.5) of a 960 x 640 area gives (480, 320), and a
            // parent at scale 2 turns that into (240, 160), which the parent's own scale brings
            // back to 480 and 320 when drawn.
            position = position / scale;
        }
    }
    return position;
}

// Bisects between size 0 and the label's own size, measuring the text at trial sizes. The
// measuring label's string is replaced on the way, so it should be one whose text nobody needs
// afterwards.
float getSqueezedFontSize(const std::string& text, engine::Label* measuringLabel, float maxWidth) {
    // Written as a negated comparison so that a NaN width is turned away along with 0 and negative
    // ones.
    if (!measuringLabel || !(maxWidth > 0.f)) {
        return 0.f;
    }
    measuringLabel->setString(text);
    const float requested = measuringLabel->getSystemFontSize();
    if (!(requested > 0.f)) {
        return 0.f;
    }
    auto fits = [&](float size) { return measuringLabel->measureText(size).width <= maxWidth; };
    // Text that already fits keeps its exact size; the search below could only come within its
    // precision of it.
    if (fits(requested)) {
        return requested;
    }
    // Widths grow with the size (up to the rounding of glyph metrics), so halve the interval
    // until it is finer than anything a screen shows.
    constexpr float kPrecision = 0.05f;
    // Throughout the loop tooWide is a size that was measured and did not fit, while fitting is
    // either 0 or a size that did. Returning fitting therefore errs on the small side, by at most
    // 0.05, and gives 0 when no trial size fitted.
    float fitting = 0.f;
    float tooWide = requested;
    // From a requested 40 with 25 as the largest fit, the trials run 20 (fits), 30 (too wide), 25
    // (fits), 32.5's half of the range is already gone, and ten halvings bring the gap to about
    // 0.04.
    while (tooWide - fitting > kPrecision) {
        const float middle = 0.5f * (fitting + tooWide);
        if (fits(middle)) {
            fitting = middle;
        } else {
            tooWide = middle;
        }
    }
    return fitting;
}

namespace detail {

float squeezedFontSize(const std::string& text, float fontSize, const std::string& fontName,
                       float boxWidth, engine::TextHAlignment hAlignment,
                       engine::TextVAlignment vAlignment, float threshold) {
    engine::Label* measuring = engine::Label::createWithSystemFont(
        text, fontName, fontSize, engine::Size::ZERO, hAlignment, vAlignment);
    const float squeezed = getSqueezedFontSize(text, measuring, boxWidth);
    // A squeezed size of 0 means there was no usable width or no size that fitted, and the strict
    // comparison then falls back to the requested size even though the text may overflow the box.
    return squeezed > threshold ? squeezed : fontSize;
}

// The position is a fraction of the area, not a point. The parent's scale is read here once, so a
// later change to it does not re-place the label.
void placeLabel(engine::Node* label, engine::Point anchor, engine::Point position,
                engine::Size area, engine::Node* parent, engine::Color3B colour, bool applyScale,
                bool useSquareScale, int zOrder) {
    label->setAnchorPoint(anchor);
    label->setPosition(placeInArea(position, area, parent));
    label->setColor(colour);
    if (applyScale) {
        ScaleManager::getInstance()->applyUniversalScale(label, useSquareScale, 1.f, true, true);
    }
    if (parent) {
        parent->addChild(label, zOrder);
    }
}

}  // namespace detail

// --- Images and labels -----------------------------------------------------------------------

engine::Sprite* addImage(const std::string& imageName, engine::Point position, engine::Node* parent,
                         _ImageConfig config) {
    engine::Sprite* sprite = config.useSpriteFrame != 0.f
                                 ? engine::Sprite::createWithSpriteFrameName(imageName)
                                 : engine::Sprite::create(imageName);
    if (!sprite) {
        return nullptr;
    }
    sprite->setAnchorPoint(config.anchorPoint);
    sprite->setPosition(placeInArea(position, config.relativeArea, parent));
    if (parent) {
        parent->addChild(sprite, config.zOrder);
    }
    if (config.applyScale) {
        ScaleManager::getInstance()->applyUniversalScale(sprite, config.useSquareScale, 1.f, true,
                                                         true);
    }
    return sprite;
}

// The label's colour is its node colour (a tint of white glyphs), so tint actions and later
// colour changes act on the text the way they act on sprites.
engine::Label* addLabel(const std::string& text, engine::Point position, float fontSize,
                        const std::string& fontName, engine::Node* parent, _LabelConfig config) {
    // Squeezing has to come before the label is created, because the size is passed to its
    // constructor function. A size found by bisection is either 0 or above 0.025, as halves are
    // tried only while the gap exceeds 0.05, so the 0.01 threshold turns away just the 0.
    if (config.squeezeToFit) {
        fontSize = detail::squeezedFontSize(text, fontSize, fontName, config.dimensions.width,
                                            config.hAlignment, config.vAlignment, 0.01f);
    }
    engine::Label* label = engine::Label::createWithSystemFont(
        text, fontName, fontSize, config.dimensions, config.hAlignment, config.vAlignment);
    if (!label) {
        return nullptr;
    }
    label->setAnchorPoint(config.anchorPoint);
    label->setPosition(placeInArea(position, config.relativeArea, parent));
    label->setColor(config.fontColor);
    if (config.strokeSize > 0.f) {
        label->enableStroke(config.strokeColor, config.strokeSize);
        label->updateContent();
    }
    if (config.applyScale) {
        ScaleManager::getInstance()->applyUniversalScale(label, config.useSquareScale, 1.f, true,
                                                         true);
    }
    if (parent) {
        parent->addChild(label, config.zOrder);
    }
    return label;
}

// --- Buttons ---------------------------------------------------------------------------------

namespace detail {

namespace {

// The item comes back without a parent; placing it and putting it in a menu is left to the two
// button builders.
engine::MenuItemSprite* makeMenuItem(const std::string& imageName, bool useSpriteFrame,
                                     engine::Node* target, engine::SEL_MenuHandler handler) {
    const std::string pressedName = HelperFunctions::getSelectedImageName(imageName);
    engine::MenuItemSprite* item = nullptr;
    if (useSpriteFrame) {
        item =
            engine::MenuItemSprite::create(engine::Sprite::createWithSpriteFrameName(imageName),
                                           engine::Sprite::createWithSpriteFrameName(pressedName));
    } else {
        item = engine::MenuItemImage::create(imageName, pressedName);
    }
    // The selector is connected only when both halves are present, so a button built with a null
    // target or handler is still returned, with no callback set here.
    if (item && target && handler) {
        item->setTargetSelector(target, handler);
    }
    return item;
}

// Without a parent there is no menu either: a menu nobody holds would take the button with it
// when the pool drains, behind the back of the caller who was handed the button.
void addInOwnMenu(engine::MenuItemSprite* item, engine::Node* parent, int zOrder) {
    if (!parent) {
        return;
    }
    engine::Menu* menu = engine::Menu::createWithItem(item);
    if (!menu) {
        return;
    }
    // The button's position was worked out against the parent, so the menu between them must sit
    // at the parent's origin and add no offset of its own.
    menu->setPosition(engine::Point::ZERO);
    parent->addChild(menu, zOrder);
}

}  // namespace

engine::MenuItemSprite* addImageButton(const std::string& imageFile, engine::Point position,
                                       engine::Node* parent, engine::Node* target,
                                       engine::SEL_MenuHandler handler, bool applyScale,
                                       bool useSquareScale, int zOrder, engine::Point anchor) {
    engine::MenuItemSprite* button = makeMenuItem(imageFile, false, target, handler);
    if (!button) {
        return nullptr;
    }
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    // In a 960 x 640 window, (0.5, 0.25) becomes (480, 160), whatever the parent's scale.
    button->setPosition(engine::Point(window.width * position.x, window.height * position.y));
    button->setAnchorPoint(anchor);
    if (applyScale) {
        ScaleManager::getInstance()->applyUniversalScale(button, useSquareScale, 1.f, true, true);
    }
    addInOwnMenu(button, parent, zOrder);
    return button;
}

engine::MenuItemSprite* addCaptionButton(const std::string& imageName, const std::string& caption,
                                         float fontSize, const std::string& fontName,
                                         engine::Color3B captionColor, engine::Point position,
                                         engine::Size relativeArea, engine::Node* parent,
                                         engine::Node* target, engine::SEL_MenuHandler handler,
                                         bool applyScale, bool useSquareScale, int zOrder,
                                         engine::Point anchor, bool noMenu, bool useSpriteFrame) {
    engine::MenuItemSprite* button = makeMenuItem(imageName, useSpriteFrame, target, handler);
    if (!button) {
        return nullptr;
    }
    button->setPosition(placeInArea(position, relativeArea, parent));
    button->setAnchorPoint(anchor);
    if (!caption.empty()) {
        // The box is taken before the button is scaled, and the caption is added with its own
        // scaling off, because as a child it inherits the button's scale. Taken after a scaling by
        // 2, a 200 x 80 button would report 400 x 160 and the caption's box would be twice too
        // wide for it.
        const engine::Size box = button->getBoundingBox().size;
        addLabel_deprecated(caption, engine::Point(0.5f, 0.5f), fontSize, fontName, box,
                            engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER,
                            captionColor, box, engine::Point::ANCHOR_MIDDLE, button, false, false,
                            false, 0);
    }
    if (applyScale) {
        ScaleManager::getInstance()->applyUniversalScale(button, useSquareScale, 1.f, true, true);
    }
    // With noMenu the parent serves only to work out the position; the button is not added to it,
    // and the caller has to put the button into a menu.
    if (!noMenu) {
        addInOwnMenu(button, parent, zOrder);
    }
    return button;
}

}  // namespace detail

}  // namespace uibuilder
