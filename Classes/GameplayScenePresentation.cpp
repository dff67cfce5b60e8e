// GameplayScene: what the scene shows besides the hunters and the popup. The title, the
// background and its text colour, the dimmed level presentation, the in-play labels, the
// callouts and the claw marks.
//
// Sections: title; background; level presentation; in-play labels; callouts; claw marks;
// shared builders.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "GameLevelDataController.h"
#include "GameManager.h"
#include "GameplayScene.h"
#include "HelperFunctions.h"
#include "NodeAnimations.h"
#include "ScreenManager.h"
#include "UIBuilder.h"
#include "engine/actions/Actions.h"
#include "engine/render/Texture2D.h"
#include "engine/sprites/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/Menu.h"

namespace {

constexpr int kInPlayZOrder = 1;
constexpr int kOverlayZOrder = 5;
constexpr int kTitlePromptZOrder = 12;
constexpr std::uint8_t kPresentationDimming = 150;
const engine::Point kCentre(0.5f, 0.5f);

GameLevelDataController* levels() {
    return GameManager::getInstance()->levelController;
}

// Pulses between the label's scale s and s x (s x 0.85), once a second each way.
void pulsePrompt(engine::Label* label) {
    const float s = label->getScale();
    NodeAnimations::beginPulsing(label, s, s * 0.85f, true, true, 0.5f);
}

// A float with at most six significant digits and no trailing zeros or point ("8", "9.5").
std::string shortDecimal(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// White text under the presentation or the tips, not squeezed.
uibuilder::_LabelConfig overlayText() {
    uibuilder::_LabelConfig config;
    config.fontColor = engine::Color3B::WHITE;
    config.squeezeToFit = false;
    config.zOrder = kOverlayZOrder;
    return config;
}

}  // namespace

// --- Title ------------------------------------------------------------------------------------

void GameplayScene::addGameLogo() {
    logoImage = uibuilder::addImage("Logo2.png", engine::Point(0.5f, 0.65f), this,
                                    uibuilder::_ImageConfig());
    uibuilder::_LabelConfig prompt;
    prompt.fontColor = engine::Color3B::BLACK;
    prompt.zOrder = kTitlePromptZOrder;
    tapToBeginLabel = uibuilder::addLabel("Tap to Begin...", engine::Point(0.5f, 0.3f), 25.f,
                                          kFontName, this, prompt);
    pulsePrompt(tapToBeginLabel);
}

void GameplayScene::flyGameLogoAway() {
    if (logoImage) {
        const engine::Size screen = ScreenManager::getInstance()->getScreenSize();
        NodeAnimations::fadeImageLinear(logoImage, 0.f, 0.8f);
        NodeAnimations::shrinkImage(logoImage, 0.1f, 0.2f, PopupStyleSineOut);
        NodeAnimations::moveNodeTo(logoImage,
                                   engine::Point(screen.width * 0.5f, screen.height * 0.5f), 0.7f,
                                   PopupStyleExponentialOut);
    }
    if (tapToBeginLabel) {
        NodeAnimations::fadeImageLinear(tapToBeginLabel, 0.f, 0.1f);
    }
}

void GameplayScene::removeGameLogo(float /*dt*/) {
    removeAndClear(logoImage);
    removeAndClear(tapToBeginLabel);
}

// --- Background -------------------------------------------------------------------------------

void GameplayScene::loadRandomBackground(bool /*fade*/) {
    performBackgroundChange(0.f);
}

std::string GameplayScene::backgroundFileName(int n) {
    return "background" + std::to_string(n) + ".png";
}

// The rooms are only looked up here (a file header each; pixels wait for their first draw), so
// that changing room reads no file in a frame that builds a whole level. In a browser the rooms
// the title does not show may still be on their way: they are looked up when they arrive.
void GameplayScene::findBackgrounds() {
    for (int n = 1; n <= kBackgroundCount; ++n) {
        engine::TextureCache::getInstance()->lookUpImage(backgroundFileName(n));
    }
}

// The room Play Again brings would otherwise be decoded and uploaded in a frame that builds a
// whole level. From the first level on (the welcome pages have given their memory back by then)
// the rooms go up a few rows a frame and stay.
void GameplayScene::keepBackgroundsUploaded() {
    for (int n = 1; n <= kBackgroundCount; ++n) {
        engine::TextureCache::getInstance()->keepUploaded(backgroundFileName(n));
    }
}

void GameplayScene::performBackgroundChange(float /*dt*/) {
    removeAndClear(backgroundImage);
    GameManager* state = GameManager::getInstance();
    // Never the same picture twice in a row; the first time any draw will do.
    int n = 0;
    do {
        n = static_cast<int>(lrand48() % kBackgroundCount) + 1;
    } while (n == state->currentBackground);
    if (atTitle) {
        n = 1;
    }
    state->currentBackground = n;

    uibuilder::_ImageConfig config;
    config.useSquareScale = false;
    config.useSpriteFrame = 0.f;
    backgroundImage = uibuilder::addImage(backgroundFileName(n), kCentre, this, config);
}

engine::Color3B GameplayScene::getFontColorForCurrentBackground() const {
    const int current = GameManager::getInstance()->currentBackground;
    if (current < 1 || current > static_cast<int>(backgroundFontColors.size())) {
        return backgroundFontColors[0];
    }
    return backgroundFontColors[static_cast<std::size_t>(current - 1)];
}

// --- Level presentation -----------------------------------------------------------------------

void GameplayScene::nextLevelPresentation() {
    // A presentation still up (a game that ended before its tap) must not be left orphaned,
    // taking every touch for ever.
    removeNextLevelHelpText();

    const int hunters = getNumHunters();
    const float timer = levels()->getTimer();
    const std::string dodge =
        std::string(levelIndex == 0 ? "D" : "Now, d") + "odge " + std::to_string(hunters) + " Cats";
    const std::string duration =
        "for " + shortDecimal(HelperFunctions::getNextWholeNumber(timer)) + " seconds...";
    const std::string headline = levelIndex > 0 ? "Level Completed" : "";

    overlayButton = addDimmingOverlay(&GameplayScene::enteringGameplay, kPresentationDimming);

    headlineLabel = uibuilder::addLabel(headline, engine::Point(0.5f, 0.7f), 40.f, kFontName, this,
                                        overlayText());
    dodgeLabel =
        uibuilder::addLabel(dodge, engine::Point(0.5f, 0.5f), 55.f, kFontName, this, overlayText());
    uibuilder::_LabelConfig dismiss;
    dismiss.fontColor = engine::Color3B::WHITE;
    dismiss.strokeSize = 1.f;
    dismiss.zOrder = kOverlayZOrder;
    dismissLabel = uibuilder::addLabel("Tap to Dismiss", engine::Point(0.5f, 0.3f), 35.f, kFontName,
                                       this, dismiss);
    durationLabel = uibuilder::addLabel(duration, engine::Point(0.5f, 0.45f), 35.f, kFontName, this,
                                        overlayText());
    pulsePrompt(dismissLabel);
}

void GameplayScene::removeNextLevelHelpText() {
    removeAndClear(overlayButton);
    removeAndClear(headlineLabel);
    removeAndClear(durationLabel);
    removeAndClear(dodgeLabel);
    removeAndClear(dismissLabel);
}

// --- In-play labels ---------------------------------------------------------------------------

void GameplayScene::addAttacksLabel() {
    uibuilder::_LabelConfig config;
    config.fontColor = engine::Color3B::BLACK;
    config.strokeSize = 2.f;
    config.zOrder = kInPlayZOrder;
    attacksLabel =
        uibuilder::addLabel("0", engine::Point(0.5f, 0.9f), 70.f, kFontName, this, config);
    attacksLabel->setOpacity(0);
}

void GameplayScene::addTimerLabel() {
    removeTimerLabel();
    uibuilder::_LabelConfig config;
    config.hAlignment = engine::TextHAlignment::CENTER;
    config.vAlignment = engine::TextVAlignment::CENTER;
    config.fontColor = getFontColorForCurrentBackground();
    config.strokeSize = 10.f;
    config.dimensions = engine::Size(winSize.width * 0.25f, winSize.height * 0.1f);
    config.squeezeToFit = false;
    config.zOrder = kInPlayZOrder;
    const int whole = static_cast<int>(levels()->getTimer());
    timerLabel = uibuilder::addLabel(HelperFunctions::getFormattedNumber(whole, true),
                                     engine::Point(0.5f, 0.94f), 70.f, kFontName, this, config);
    displayedSeconds = whole;
    updateTimerIfRequired(-1);
    NodeAnimations::pulseImageOnce(timerLabel, 0.75f, 1.1f, 1.0f);
}

void GameplayScene::removeTimerLabel() {
    removeAndClear(timerLabel);
}

void GameplayScene::addNumHuntersLabel() {
    if (huntersLabel) {
        return;
    }
    uibuilder::_LabelConfig config;
    config.hAlignment = engine::TextHAlignment::CENTER;
    config.fontColor = getFontColorForCurrentBackground();
    config.strokeSize = 10.f;
    config.anchorPoint = engine::Point(0.5f, 1.0f);
    config.zOrder = kInPlayZOrder;
    huntersLabel = uibuilder::addLabel(HelperFunctions::getFormattedNumber(getNumHunters(), false),
                                       engine::Point(0.5f, 0.96f), 70.f, kFontName, this, config);
    // Kept for its count; nothing ever shows it.
    huntersLabel->setOpacity(0);
}

void GameplayScene::updateNumHuntersLabel() {
    if (huntersLabel) {
        huntersLabel->setString(HelperFunctions::getFormattedNumber(getNumHunters(), false));
    }
}

void GameplayScene::removeNumHuntersLabel() {
    removeAndClear(huntersLabel);
}

void GameplayScene::updateScoreLabel() {
    const int attacks = GameManager::getInstance()->getNumOfCompletedAttacks();
    if (attacksLabel && attacks > displayedAttacks) {
        attacksLabel->setString(std::to_string(attacks));
    }
}

// --- Callouts ---------------------------------------------------------------------------------

void GameplayScene::showCalloutText(const std::string& text, bool hide) {
    addCalloutLabel(text);
    animateCalloutLabel(hide);
}

void GameplayScene::addCalloutLabel(const std::string& text) {
    removeAndClear(calloutLabel);
    engine::Size box(winSize.width * 0.7f, winSize.height * 0.25f);
    if (winSize == engine::Size(1536.f, 2048.f)) {
        box = engine::Size(box.width * 0.5f, box.height * 0.5f);
    }
    uibuilder::_LabelConfig config;
    config.hAlignment = engine::TextHAlignment::CENTER;
    config.vAlignment = engine::TextVAlignment::CENTER;
    config.fontColor = getFontColorForCurrentBackground();
    config.strokeSize = 8.f;
    config.dimensions = box;
    config.relativeArea = winSize;
    config.squeezeToFit = false;
    config.zOrder = kInPlayZOrder;
    calloutLabel =
        uibuilder::addLabel(text, engine::Point(0.5f, 0.8f), 50.f, kFontName, this, config);
}

void GameplayScene::animateCalloutLabel(bool hide) {
    if (!calloutLabel) {
        return;
    }
    // Pops in past its size to 1.3 times it; with hide it holds a second, then shrinks away
    // while fading. The node stays (invisible) until the next callout replaces it.
    calloutLabel->setOpacity(0);
    const float target = calloutLabel->getScale() * 1.3f;
    engine::ActionInterval* popIn =
        NodeAnimations::AnimBounceIn(calloutLabel, PopupStyleBackOut, target, 0.3f);
    if (!hide) {
        calloutLabel->runAction(engine::Sequence::create(engine::FadeIn::create(0.1f), popIn));
        return;
    }
    calloutLabel->runAction(engine::Sequence::create(engine::FadeIn::create(0.1f), popIn,
                                                     engine::DelayTime::create(1.0f),
                                                     engine::ScaleTo::create(0.2f, 0.f)));
    calloutLabel->runAction(engine::Sequence::create(engine::DelayTime::create(0.1f + 0.3f + 1.0f),
                                                     engine::FadeTo::create(0.1f, 0)));
}

// --- Claw marks -------------------------------------------------------------------------------

void GameplayScene::flashClawMarks() {
    removeAndClear(clawMarks);
    ScreenManager* screen = ScreenManager::getInstance();
    const engine::Point finger = screen->getLastTouchPosition();
    const engine::Size size = screen->getScreenSize();
    uibuilder::_ImageConfig config;
    config.zOrder = kOverlayZOrder;
    clawMarks = uibuilder::addImage("claw_scratch.png",
                                    engine::Point(finger.x / size.width, finger.y / size.height),
                                    this, config);
    NodeAnimations::fadeImageLinearWithDelay(clawMarks, 0.f, 0.05f, 0.4f);
    scheduleOnce(&GameplayScene::removeClawMarks, kClawMarksSeconds);
}

void GameplayScene::removeClawMarks(float /*dt*/) {
    removeAndClear(clawMarks);
}

// --- Shared builders --------------------------------------------------------------------------

namespace {
constexpr const char* kDimmingPlate = "opaqueBackground_01.png";
}

// The plate's pressed picture first shows at the first tap on an overlay, a frame that already
// starts a page or a level; it goes up a few rows a frame from the start instead.
void GameplayScene::keepDimmingPlateUploaded() {
    engine::TextureCache::getInstance()->keepUploaded(
        HelperFunctions::getSelectedImageName(kDimmingPlate));
}

engine::MenuItemSprite* GameplayScene::addDimmingOverlay(
    void (GameplayScene::*handler)(engine::Node*), std::uint8_t opacity) {
    // Stretched over the whole screen, so that it takes every touch while it shows.
    engine::MenuItemSprite* overlay = uibuilder::addButton<GameplayScene>(
        kDimmingPlate, kCentre, this, this, handler, true, false, kOverlayZOrder, kCentre);
    overlay->setColor(engine::Color3B::BLACK);
    overlay->setOpacity(opacity);
    return overlay;
}
