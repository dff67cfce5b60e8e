// TallyingLabel: a system-font label that counts from the number it shows to a new one over a
// given time, then celebrates with a particle burst and a pulse. Built through the uibuilder
// functions at the end of this file.
#pragma once

#include <string>

#include "UIConfig.h"
#include "engine/base/Types.h"
#include "engine/scene/Node.h"
#include "engine/text/Label.h"

// The burst shown when a count finishes.
enum TallyCompleteParticleFXType : int {
    TallyCompleteParticleFXFireExplosion = 0,
    TallyCompleteParticleFXNone = 1,
    TallyCompleteParticleFXCurrencyExplosion = 2,
};

// Which variant of counting sounds a count uses (neither plays a sound yet).
enum TallySFXVersion : int {
    TallySFXVersionA = 0,
    TallySFXVersionB = 1,
};

class TallyingLabel : public engine::Label {
  public:
    // Null when the label set-up fails.
    static TallyingLabel* create(const std::string& text, const std::string& fontName,
                                 float fontSize, const engine::Size& box,
                                 engine::TextHAlignment hAlignment,
                                 engine::TextVAlignment vAlignment);

    // Counts from the number on screen to the target over the duration. When selfUpdating is
    // false nothing moves until the owner calls update. A count already running on its own is
    // stopped where it is (the text does not jump to its old target).
    void tallyLabel(int target, float duration, bool selfUpdating, TallySFXVersion version);
    // The per-frame step of a count.
    void update(float dt) override;

    // Seconds left in the count; 0 once it has finished.
    float getTallyDuration() const { return tallyDuration; }
    bool getIsTallying() const { return isTallying; }
    void useParticleFx(TallyCompleteParticleFXType type) { particleFx = type; }
    void pulseOnTallyComplete(bool pulse) { pulseOnComplete = pulse; }

    // The end-of-count celebration: the burst at the label's centre, then the pulse.
    void tallyCompletePresentation();
    void startTallyingSFX();
    void completeTallySFX();

  protected:
    TallyingLabel() = default;

  private:
    // The number at the start of the text; 0 when the text does not begin with one.
    double readShownNumber() const;
    void showNumber(double value);
    void stopOwnUpdate();

    bool isTallying = false;
    double startValue = 0.0;
    double targetValue = 0.0;
    double currentValue = 0.0;
    float tallyDuration = 0.f;
    float totalDuration = 0.f;
    bool selfUpdating = false;
    TallyCompleteParticleFXType particleFx = TallyCompleteParticleFXFireExplosion;
    bool pulseOnComplete = true;
    TallySFXVersion sfxVersion = TallySFXVersionA;
    unsigned int tallySoundId = 0;
};

namespace uibuilder {

// As addLabel, building a TallyingLabel: squeeze answers above 0 are used, no engine stroke,
// and the label goes into the parent at the default z-order (config.zOrder is not used).
TallyingLabel* addTallyingLabel(const std::string& text, engine::Point position, float fontSize,
                                const std::string& fontName, engine::Node* parent,
                                _LabelConfig config);

// As the full addLabel_deprecated, building a TallyingLabel added at the default z-order.
TallyingLabel* addTallyingLabel_deprecated(const std::string& text, engine::Point position,
                                           float fontSize, const std::string& fontName,
                                           engine::Size box, engine::TextHAlignment hAlignment,
                                           engine::TextVAlignment vAlignment, engine::Color3B color,
                                           engine::Size relativeArea, engine::Point anchor,
                                           engine::Node* parent, bool applyScale,
                                           bool useSquareScale, bool squeezeToFit);

}  // namespace uibuilder
