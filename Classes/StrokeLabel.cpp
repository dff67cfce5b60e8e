// StrokeLabel: the outlined counting label, its builders and the outline maker.
//
// Sections: StrokeLabel; outlines; builders.
#include "StrokeLabel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "NodeAnimations.h"
#include "ScaleManager.h"
#include "UIBuilder.h"
#include "engine/actions/Actions.h"
#include "engine/base/PortableMath.h"

namespace {

// Builds text with an outline drawn into a render texture behind it, and keeps the two in step
// while a number counts. The builders fill a StrokeLabel container with a TallyingLabel and a
// createStroke texture, and adoptStrokeLabelParts records both in the container for its methods to
// use. tallyLabel then schedules update, which redraws the outline after each step, because the
// texture is only a picture of the text at one moment. Each createStroke overload tints a copy of
// its source and leaves the drawing to drawOutline.
constexpr float kRestrokeWidth = 4.f;
constexpr engine::Color3B kRestrokeColor{0, 0, 255};
constexpr uint8_t kRestrokeOpacity = 100;
constexpr float kPulseSeconds = 0.8f;
constexpr float kPulseFactor = 1.15f;
constexpr float kFadedOpacity = 10.f;
constexpr float kFadeShareOfFlight = 0.85f;

}  // namespace

// --- StrokeLabel -----------------------------------------------------------------------------

StrokeLabel* StrokeLabel::create() {
    auto* container = new StrokeLabel();
    // autorelease is called only after init succeeds, so a container that fails here still belongs
    // to this function and has to be deleted by hand.
    if (!container->init()) {
        delete container;
        return nullptr;
    }
    container->isTallying = false;
    container->autorelease();
    container->setCascadeOpacityEnabled(true);
    return container;
}

void StrokeLabel::tallyLabel(int target, float duration) {
    if (!label) {
        return;
    }
    // Restarting in the middle of a count drops the running schedule first, so the new count
    // starts from a single fresh one.
    if (isTallying) {
        unscheduleUpdate();
    }
    label->tallyLabel(target, duration, false, TallySFXVersionA);
    scheduleUpdate();
    isTallying = true;
}

void StrokeLabel::update(float dt) {
    if (!label) {
        unscheduleUpdate();
        isTallying = false;
        return;
    }
    // The label has to advance first, since the outline is drawn from the text it shows now; in
    // the other order the outline would trail one step behind.
    label->update(dt);
    replaceStroke();
    // A tally duration of zero marks the end of the count. The last outline is in place by then,
    // so the pulse can run to its end; started earlier, it would be lost when the next update
    // replaced the outline.
    if (label->getTallyDuration() == 0.f) {
        if (stroke) {
            NodeAnimations::pulseImageOnce(stroke, kPulseSeconds, kPulseFactor, 0.f);
        }
        unscheduleUpdate();
        isTallying = false;
    }
}

// The new outline takes the text's present opacity: the text and the outline are always given
// the same one, and a fade running on the old outline dies with it while the text's goes on.
void StrokeLabel::replaceStroke() {
    if (stroke) {
        removeChild(stroke, true);
        // createStroke can return null, for instance for an empty text, and the method then leaves
        // early. Clearing the pointer here keeps later calls from touching the removed outline.
        stroke = nullptr;
    }
    const uint8_t opacity = label->getOpacity();
    engine::RenderTexture* outline =
        uibuilder::createStroke(label, kRestrokeWidth, kRestrokeColor, kRestrokeOpacity);
    if (!outline) {
        return;
    }
    // This fade comes on top of kRestrokeOpacity, which is already drawn into the pixels: at a
    // text opacity of 128 the outline shows at about 100/255 x 128/255, or 0.2.
    outline->getSprite()->setOpacity(opacity);
    addChild(outline, label->getLocalZOrder() - 1);
    stroke = outline;
}

void StrokeLabel::flyFadeAndDelete(engine::Point point, float duration) {
    runAction(engine::Sequence::create(
        NodeAnimations::AnimMoveEaseIn(point, duration),
        engine::CallFuncN::create([this](engine::Node* sender) { removeScoreLabel(sender); })));
    // The fades are shorter than the move: a flight of 2 s fades for 1.7 s, so both are done
    // before the sequence reaches the callback that removes the container. Callers should not
    // count on the label still existing after the flight.
    const float fadeSeconds = kFadeShareOfFlight * duration;
    if (label) {
        label->runAction(NodeAnimations::AnimFadeIn(kFadedOpacity, fadeSeconds, false));
    }
    if (stroke) {
        stroke->getSprite()->runAction(
            NodeAnimations::AnimFadeIn(kFadedOpacity, fadeSeconds, false));
    }
}

void StrokeLabel::removeScoreLabel(engine::Node* sender) {
    if (auto* strokeLabel = dynamic_cast<StrokeLabel*>(sender)) {
        strokeLabel->removeFromParentAndCleanup(true);
    }
}

// The text and the outline's sprite get the same value, which replaceStroke relies on when it
// copies the text's opacity to a new outline. Either part may be absent.
void StrokeLabel::setOpacity(uint8_t opacity) {
    if (label) {
        label->setOpacity(opacity);
    }
    if (stroke) {
        stroke->getSprite()->setOpacity(opacity);
    }
}

void StrokeLabel::updateDisplayedOpacity(uint8_t parentOpacity) {
    setOpacity(parentOpacity);
}

// --- Outlines --------------------------------------------------------------------------------
//
// How an outline is drawn: a copy of the text (or picture) in the outline colour is drawn
// into a scratch render texture at its own place and at 16 points on a circle whose radius is
// the outline width, which widens every glyph by that width in every direction while keeping
// the original's line breaks. The scratch picture is then drawn once into the outline texture
// at the outline opacity, so overlapping copies do not add up: the outline has one even
// opacity. The texture is rendered at the text's size on screen (up to 4x) and scaled back,
// so the outline is as sharp as the text.

namespace {

constexpr int kOutlineSamples = 16;
constexpr float kMaxOversample = 4.f;
constexpr float kEdgeMarginPixels = 2.f;

float shownScale(const engine::AffineTransform& t) {
    // Each hypot is the length of one transformed axis, so rotation does not change the result. A
    // node scaled 2 x 3 and turned by 90 degrees has a = 0, b = 2, c = -3, d = 0 and gives 3, the
    // larger axis.
    const float scale = std::max(engine::math::hypot(t.a, t.b), engine::math::hypot(t.c, t.d));
    return std::isfinite(scale) ? scale : 1.f;
}

float validWidth(float width) {
    // A width of -3 becomes 0 and 300 becomes 256. NaN and infinity are caught first and give 0,
    // as clamp would let NaN through into the texture size.
    return std::isfinite(width) ? std::clamp(width, 0.f, 256.f) : 0.f;
}

// Draws the copy (anchored and scaled by the caller) at `at` and around it at full opacity,
// then the result into `into` at the opacity. False when no scratch texture can be made.
bool drawOutline(engine::RenderTexture* into, const engine::Size& canvas, engine::Node* copy,
                 engine::Point at, float radius, uint8_t opacity) {
    const int w = int(std::ceil(canvas.width));
    const int h = int(std::ceil(canvas.height));
    engine::RenderTexture* scratch = engine::RenderTexture::create(w, h);
    if (!scratch) {
        return false;
    }
    scratch->beginWithClear(0.f, 0.f, 0.f, 0.f);
    copy->setPosition(at);
    scratch->drawNode(copy);
    for (int i = 0; i < kOutlineSamples; ++i) {
        // The samples are 22.5 degrees apart: i = 0 shifts the copy by (radius, 0) and i = 4 by
        // (0, radius).
        const float angle = 2.f * std::numbers::pi_v<float> * float(i) / float(kOutlineSamples);
        copy->setPosition(at + engine::Point(engine::math::cos(angle), engine::math::sin(angle)) *
                                   radius);
        scratch->drawNode(copy);
    }
    scratch->end();
    engine::Sprite* picture = scratch->getSprite();
    picture->setOpacity(opacity);
    // The target is opened without a clear, because the overload that takes a target may be handed
    // a texture that already holds a picture.
    into->begin();
    into->drawNode(picture);
    into->end();
    return true;
}

// A fresh outline texture for a node of the given content size, and the placement that lays
// it over the node in the node's parent.
engine::RenderTexture* outlineFor(engine::Node* original, engine::Node* copy, float width,
                                  uint8_t opacity) {
    const engine::Size content = original->getContentSize();
    // Written as "not greater than zero" so that NaN is rejected along with zero and negative
    // sizes.
    if (!(content.width > 0.f) || !(content.height > 0.f)) {
        return nullptr;
    }
    // The factor never drops below 1, so shrunken text is still drawn at its full size, and the
    // upper limit keeps the texture of a hugely scaled node from growing without bound.
    const float k =
        std::clamp(shownScale(original->getNodeToWorldTransform()), 1.f, kMaxOversample);
    // The width and margin are added on both sides before scaling. Content of 100 x 40 with width
    // 4 and k = 2 needs (100 + 8 + 4) x 2 = 224 by (40 + 8 + 4) x 2 = 104 pixels.
    const engine::Size canvas((content.width + 2.f * width + 2.f * kEdgeMarginPixels) * k,
                              (content.height + 2.f * width + 2.f * kEdgeMarginPixels) * k);
    engine::RenderTexture* outline =
        engine::RenderTexture::create(int(std::ceil(canvas.width)), int(std::ceil(canvas.height)));
    if (!outline) {
        return nullptr;
    }
    copy->setAnchorPoint(engine::Point::ANCHOR_MIDDLE);
    copy->setScale(k);
    const engine::Size drawn = outline->getContentSize();
    if (!drawOutline(outline, drawn, copy, engine::Point(drawn.width / 2.f, drawn.height / 2.f),
                     width * k, opacity)) {
        return nullptr;
    }
    const engine::Point middle(content.width / 2.f, content.height / 2.f);
    // Sending the content's middle through the node's own transform finds its centre in the parent
    // whatever the node's anchor is. This is a snapshot: the outline does not follow later moves
    // of the node by itself.
    outline->setPosition(original->getNodeToParentTransform().apply(middle));
    // Dividing by k undoes the oversampling: with k = 2 and an unscaled node, the 224 pixels above
    // cover 112 units again.
    outline->setScale(original->getScaleX() / k, original->getScaleY() / k);
    outline->setRotation(original->getRotation());
    return outline;
}

}  // namespace

namespace uibuilder {

engine::RenderTexture* createStroke(engine::Label* label, float width, engine::Color3B color,
                                    uint8_t opacity) {
    if (!label || label->getString().empty()) {
        return nullptr;
    }
    // A separate copy is needed because it gets recoloured, rescaled and moved while drawing, none
    // of which may show on the label itself.
    engine::Label* copy = engine::Label::createWithSystemFont(
        label->getString(), label->getSystemFontName(), label->getSystemFontSize(),
        label->getDimensions(), label->getHorizontalAlignment(), label->getVerticalAlignment());
    if (!copy) {
        return nullptr;
    }
    copy->setColor(color);
    // A label with its own stroke is wider than its bare glyphs. Giving the copy the same stroke
    // makes the outline start from that wider edge instead of being partly hidden beneath it.
    if (label->isStrokeEnabled()) {
        copy->enableStroke(color, label->getStrokeWidth());
    }
    return outlineFor(label, copy, validWidth(width), opacity);
}

namespace {

engine::Sprite* tintedCopy(engine::Sprite* sprite, engine::Color3B color) {
    // A sprite with a frame may show just a part of its texture, so the frame is preferred; the
    // whole texture is the fallback.
    engine::Sprite* copy = sprite->getSpriteFrame()
                               ? engine::Sprite::createWithSpriteFrame(sprite->getSpriteFrame())
                               : engine::Sprite::createWithTexture(sprite->getTexture());
    if (copy) {
        copy->setColor(color);
        copy->setFlippedX(sprite->isFlippedX());
        copy->setFlippedY(sprite->isFlippedY());
    }
    return copy;
}

}  // namespace

engine::RenderTexture* createStroke(engine::Sprite* sprite, float width, engine::Color3B color,
                                    uint8_t opacity) {
    if (!sprite) {
        return nullptr;
    }
    engine::Sprite* copy = tintedCopy(sprite, color);
    return copy ? outlineFor(sprite, copy, validWidth(width), opacity) : nullptr;
}

engine::RenderTexture* createStroke(engine::RenderTexture* target, engine::Sprite* sprite,
                                    float width, engine::Color3B color, uint8_t opacity) {
    if (!target || !sprite) {
        return nullptr;
    }
    engine::Sprite* copy = tintedCopy(sprite, color);
    if (!copy) {
        return nullptr;
    }
    // Here the copy keeps the sprite's own placement, read in the target's coordinates, instead of
    // being centred in a new texture. The width is not scaled with the sprite: at scale 2, a width
    // of 5 stays 5 here, while the overload above ends up with 10 in the parent.
    copy->setAnchorPoint(sprite->getAnchorPoint());
    copy->setScale(sprite->getScaleX(), sprite->getScaleY());
    copy->setRotation(sprite->getRotation());
    drawOutline(target, target->getContentSize(), copy, sprite->getPosition(), validWidth(width),
                opacity);
    return target;
}

// --- Builders --------------------------------------------------------------------------------

namespace detail {

// The stroke may be null, when outlining is off, the text is empty or no texture could be made;
// the container's methods check for that.
void adoptStrokeLabelParts(StrokeLabel* container, TallyingLabel* label,
                           engine::RenderTexture* stroke) {
    container->label = label;
    container->stroke = stroke;
}

namespace {

StrokeLabel* buildStrokeLabel(const std::string& text, engine::Point position, float fontSize,
                              const std::string& fontName, engine::Node* parent,
                              const _LabelConfig& config, const _StrokeLabelConfig& strokeConfig) {
    StrokeLabel* container = StrokeLabel::create();
    if (!container) {
        return nullptr;
    }
    // The squeezed size has to be known before the label is created, since the font size is passed
    // to create.
    if (config.squeezeToFit) {
        fontSize = squeezedFontSize(text, fontSize, fontName, config.dimensions.width,
                                    config.hAlignment, config.vAlignment, 0.f);
    }
    container->setContentSize(config.dimensions);
    container->setAnchorPoint(config.anchorPoint);
    container->setPosition(placeInArea(position, config.relativeArea, parent));

    TallyingLabel* label = TallyingLabel::create(text, fontName, fontSize, config.dimensions,
                                                 config.hAlignment, config.vAlignment);
    // Nothing is attached to the parent yet, and the container was autoreleased in create, so
    // leaving here needs no cleanup.
    if (!label) {
        return nullptr;
    }
    // Read before applyUniversalScale runs, so the box is unscaled: 200 x 50 with a middle anchor
    // puts the label at (100, 25). Scaling first would count the scale twice, once in this offset
    // and once through the container.
    const engine::Size box = container->getBoundingBox().size;
    label->setAnchorPoint(config.anchorPoint);
    label->setPosition(
        engine::Point(box.width * config.anchorPoint.x, box.height * config.anchorPoint.y));
    label->setColor(config.fontColor);

    engine::RenderTexture* outline = nullptr;
    if (strokeConfig.strokeEnabled && !text.empty()) {
        // Without the clamp the narrowing would wrap, turning 300 into 44 instead of 255.
        const auto opacity = uint8_t(std::clamp(strokeConfig.strokeOpacity, 0, 255));
        outline =
            createStroke(label, float(strokeConfig.strokeSize), strokeConfig.strokeColor, opacity);
        if (outline) {
            outline->getSprite()->setOpacityModifyRGB(true);
            // Both children get the same z order here, so the outline has to be added before the
            // label to come first.
            container->addChild(outline, label->getLocalZOrder());
        }
    }
    container->addChild(label);
    adoptStrokeLabelParts(container, label, outline);

    // Without a parent the autoreleased container is returned unattached, and the caller has to
    // add or retain it to keep it alive.
    if (parent) {
        parent->addChild(container, config.zOrder);
    }
    if (config.applyScale) {
        // Scaling the container carries text and outline along together. The square factor is 0
        // until setScaleValues has run, and a label built before that would be scaled to nothing.
        ScaleManager::getInstance()->applyUniversalScale(container, config.useSquareScale, 1.f,
                                                         true, true);
    }
    return container;
}

}  // namespace

}  // namespace detail

StrokeLabel* addStrokeLabel(const std::string& text, engine::Point position, float fontSize,
                            const std::string& fontName, engine::Node* parent, _LabelConfig config,
                            _StrokeLabelConfig strokeConfig) {
    return detail::buildStrokeLabel(text, position, fontSize, fontName, parent, config,
                                    strokeConfig);
}

StrokeLabel* addStrokeLabel_deprecated(const std::string& text, engine::Point position,
                                       float fontSize, const std::string& fontName,
                                       engine::Size box, engine::TextHAlignment hAlignment,
                                       engine::TextVAlignment vAlignment, engine::Color3B color,
                                       engine::Size relativeArea, engine::Point anchor,
                                       engine::Node* parent, bool applyScale, bool useSquareScale,
                                       bool squeezeToFit, engine::Color3B strokeColor,
                                       int strokeSize, int strokeOpacity, bool strokeEnabled) {
    _LabelConfig config;
    config.dimensions = box;
    config.hAlignment = hAlignment;
    config.vAlignment = vAlignment;
    config.fontColor = color;
    config.relativeArea = relativeArea;
    config.anchorPoint = anchor;
    config.applyScale = applyScale;
    config.useSquareScale = useSquareScale;
    config.squeezeToFit = squeezeToFit;
    // This parameter list has no z order, so labels built through it are added to their parent at
    // 0.
    config.zOrder = 0;
    _StrokeLabelConfig strokeConfig;
    strokeConfig.strokeColor = strokeColor;
    strokeConfig.strokeSize = strokeSize;
    strokeConfig.strokeOpacity = strokeOpacity;
    strokeConfig.strokeEnabled = strokeEnabled;
    return detail::buildStrokeLabel(text, position, fontSize, fontName, parent, config,
                                    strokeConfig);
}

}  // namespace uibuilder
