// TallyingLabel: counting steps, the end-of-count celebration and the two builders.
//
// Sections: creation; counting; celebration and sounds; builders.
#include "TallyingLabel.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "AudioManager.h"
#include "NodeAnimations.h"
#include "ParticleFX.h"
#include "UIBuilder.h"

namespace {

constexpr int kCelebrationParticles = 20;
constexpr float kPulseSeconds = 0.8f;
constexpr float kPulseFactor = 1.15f;

}  // namespace

// --- Creation --------------------------------------------------------------------------------

TallyingLabel* TallyingLabel::create(const std::string& text, const std::string& fontName,
                                     float fontSize, const engine::Size& box,
                                     engine::TextHAlignment hAlignment,
                                     engine::TextVAlignment vAlignment) {
    auto* label = new TallyingLabel();
    if (!label->initWithSystemFont(text, fontName, fontSize, box, hAlignment, vAlignment)) {
        delete label;
        return nullptr;
    }
    label->isTallying = false;
    label->particleFx = TallyCompleteParticleFXFireExplosion;
    label->pulseOnComplete = true;
    label->autorelease();
    return label;
}

// --- Counting --------------------------------------------------------------------------------

void TallyingLabel::tallyLabel(int target, float duration, bool selfUpdate,
                               TallySFXVersion version) {
    if (selfUpdating && isTallying) {
        stopOwnUpdate();
        completeTallySFX();
    }
    sfxVersion = version;
    tallySoundId = 0;
    targetValue = target;
    tallyDuration = duration;
    totalDuration = duration;
    startValue = readShownNumber();
    currentValue = startValue;
    selfUpdating = selfUpdate;
    if (selfUpdating) {
        scheduleUpdate();
        isTallying = true;
    }
    startTallyingSFX();
}

// The ratio is worked out in single precision and the sum in double precision, then truncated
// toward zero, so every step shows a whole number between the two ends.
void TallyingLabel::update(float dt) {
    tallyDuration -= dt;
    if (tallyDuration > 0.f) {
        float ratio = (totalDuration - tallyDuration) / totalDuration;
        if (!std::isfinite(ratio)) {
            ratio = 0.f;  // An endless count (inf - inf) stays on its first number, never "nan".
        }
        currentValue = std::trunc(startValue + (targetValue - startValue) * double(ratio));
        showNumber(currentValue);
        return;
    }
    showNumber(targetValue);
    tallyCompletePresentation();
    // The "tallycomplete" tutorial event has no receiver in this game: no tutorial manager.
    tallyDuration = 0.f;
    completeTallySFX();
    if (selfUpdating) {
        stopOwnUpdate();
    }
}

void TallyingLabel::stopOwnUpdate() {
    unscheduleUpdate();
    isTallying = false;
}

double TallyingLabel::readShownNumber() const {
    const std::string& text = getString();
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || !std::isfinite(value)) {
        return 0.0;
    }
    return value;
}

// Plain digits, never an exponent; whole numbers of a double print exactly this way.
void TallyingLabel::showNumber(double value) {
    if (value == 0.0) {
        value = 0.0;  // no "-0"
    }
    char digits[400];
    std::snprintf(digits, sizeof digits, "%.0f", value);
    setString(digits);
}

// --- Celebration and sounds ------------------------------------------------------------------

// The burst goes to the middle of the text in the label's own units (its content size), so a
// scaled label bursts at its centre too.
void TallyingLabel::tallyCompletePresentation() {
    const engine::Size size = getContentSize();
    const engine::Point middle(size.width / 2.f, size.height / 2.f);
    switch (particleFx) {
        case TallyCompleteParticleFXFireExplosion:
            ParticleFX::fireExplosion(middle, getColor(), this, kCelebrationParticles, 0);
            break;
        case TallyCompleteParticleFXCurrencyExplosion:
            ParticleFX::currencyExplosion(middle, this, 0, false);
            break;
        case TallyCompleteParticleFXNone:
            break;
    }
    if (pulseOnComplete) {
        NodeAnimations::pulseImageOnce(this, kPulseSeconds, kPulseFactor, 0.f);
    }
}

// Neither version has a counting sound yet; a sound started here keeps its id in
// tallySoundId so that completion and interruption stop it.
void TallyingLabel::startTallyingSFX() {
    switch (sfxVersion) {
        case TallySFXVersionA:
        case TallySFXVersionB:
            break;
    }
}

void TallyingLabel::completeTallySFX() {
    if (tallySoundId != 0) {
        AudioManager::getInstance()->stopSoundEffect(tallySoundId);
        tallySoundId = 0;
    }
    switch (sfxVersion) {
        case TallySFXVersionA:
        case TallySFXVersionB:
            break;
    }
}

// --- Builders --------------------------------------------------------------------------------

namespace uibuilder {

TallyingLabel* addTallyingLabel(const std::string& text, engine::Point position, float fontSize,
                                const std::string& fontName, engine::Node* parent,
                                _LabelConfig config) {
    return addTallyingLabel_deprecated(
        text, position, fontSize, fontName, config.dimensions, config.hAlignment, config.vAlignment,
        config.fontColor, config.relativeArea, config.anchorPoint, parent, config.applyScale,
        config.useSquareScale, config.squeezeToFit);
}

TallyingLabel* addTallyingLabel_deprecated(const std::string& text, engine::Point position,
                                           float fontSize, const std::string& fontName,
                                           engine::Size box, engine::TextHAlignment hAlignment,
                                           engine::TextVAlignment vAlignment, engine::Color3B color,
                                           engine::Size relativeArea, engine::Point anchor,
                                           engine::Node* parent, bool applyScale,
                                           bool useSquareScale, bool squeezeToFit) {
    if (squeezeToFit) {
        fontSize = detail::squeezedFontSize(text, fontSize, fontName, box.width, hAlignment,
                                            vAlignment, 0.f);
    }
    TallyingLabel* label =
        TallyingLabel::create(text, fontName, fontSize, box, hAlignment, vAlignment);
    if (!label) {
        return nullptr;
    }
    // At the label's own z, as a plain addChild would add it.
    detail::placeLabel(label, anchor, position, relativeArea, parent, color, applyScale,
                       useSquareScale, label->getLocalZOrder());
    return label;
}

}  // namespace uibuilder
