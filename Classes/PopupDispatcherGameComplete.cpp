// PopupDispatcher: the game-complete popup: why the game ended, the score and the best score
// with a cat beside each, the medal row, Play Again and Help. Everything fades in; the buttons
// wake at 0.85 s and a new best score presents its medals and is stored at 0.75 s.
//
// Sections: opening and building; the score lines; buttons; the medal row; animation and
// timers; removal; the screenshot share button.
#include "PopupDispatcher.h"

#include <string>

#include "GameManager.h"
#include "HostBridge.h"
#include "ParticleFX.h"
#include "ScreenManager.h"
#include "UIBuilder.h"
#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"

namespace {

constexpr float kBackgroundOpacity = 215.f;
constexpr float kFadeDelay = 0.5f;
constexpr float kFadeDuration = 0.75f;
constexpr float kMedalsAt = 0.75f;
constexpr float kButtonsAt = 0.85f;

constexpr const char* kGameCompleteBacking = "rewardsBacking.png";

// Every earned medal shows the first medal's picture; the sheet's medal2..4 are not used.
const char* const kEarnedMedalImage = "medal1.png";

int storedHighScore() {
    const GameManager* game = GameManager::getInstance();
    return game ? game->getHighScore() : GameManager::kDefaultHighScore;
}

// Hidden, then faded in with the rest of the box between 0.5 s and 1.25 s.
void fadeInWithTheBox(engine::Node* node) {
    if (node) {
        node->setOpacity(0);
        NodeAnimations::fadeImageLinearWithDelay(node, 255.f, kFadeDelay, kFadeDuration);
    }
}

// Labels keep their text colour and node colour apart; red in both reads red whichever of the
// two the builder used for the font colour.
void tintRed(engine::Label* label) {
    if (label) {
        label->setTextColor(engine::Color4B(engine::Color3B::RED, 255));
        label->setColor(engine::Color3B::RED);
    }
}

}  // namespace

// --- Opening and building --------------------------------------------------------------------

void PopupDispatcher::openGameCompletePopup(const PopupData& request, int gameScore,
                                            engine::SEL_MenuHandler helpHandler,
                                            engine::Node* scene) {
    if (!canOpenOver(scene)) {
        return;
    }
    popupState = PopupStateGameComplete;
    popupData = request;
    score = gameScore;
    howToPlayHandler = helpHandler;
    attachTo(scene);
    loadStoredPopupInfo();
}

void PopupDispatcher::keepGameCompleteBackingUploaded() {
    engine::TextureCache::getInstance()->keepUploaded(kGameCompleteBacking);
}

void PopupDispatcher::loadGameCompletePopup() {
    addOpaqueBackground(kBackgroundOpacity);
    addMessageBox(kGameCompleteBacking);
    addTitle(messageBox.get(), engine::Color3B::BLACK);
    for (engine::RefPtr<engine::MenuItemSprite>& button : buttons) {
        button.reset();
    }
    addExplanation();
    addScoreLines();
    addMedalsCaption();
    addMedalRewards(false);
    buttons[0].reset(
        addGenericButton("button_01.png", "Play Again", engine::Point(0.83f, -0.15f), this,
                         static_cast<engine::SEL_MenuHandler>(&PopupDispatcher::playAgainPressed)));
    if (delegateScene && howToPlayHandler) {
        buttons[1].reset(addGenericButton("button_small_01.png", "Help",
                                          engine::Point(0.11f, -0.15f), delegateScene,
                                          howToPlayHandler));
    }
    setButtonsEnabled(false);
    scaleBackgroundAndBox();
    animatePopupLoading();
    playOpenSound();
}

void PopupDispatcher::addExplanation() {
    if (!messageBox) {
        return;
    }
    const engine::Size area = boxArea();
    const GameManager* game = GameManager::getInstance();
    explanationLabel.reset(uibuilder::addLabel_deprecated(
        game ? game->getGameoverExplanation() : std::string(), engine::Point(0.5f, 0.65f), 35.f,
        kFont, engine::Size(area.width * 0.9f, area.height * 0.2f), engine::TextHAlignment::CENTER,
        engine::Color3B::BLACK, area, engine::Point::ANCHOR_MIDDLE, messageBox.get(), false, false,
        false, kZOrder));
}

void PopupDispatcher::addMedalsCaption() {
    if (!messageBox) {
        return;
    }
    const engine::Size area = boxArea();
    medalsCaption.reset(uibuilder::addLabel_deprecated(
        "Medals:", engine::Point(0.5f, 0.2f), 40.f, kFont,
        engine::Size(area.width * 0.45f, area.height * 0.2f), engine::TextHAlignment::CENTER,
        engine::Color3B::BLACK, area, engine::Point::ANCHOR_MIDDLE, messageBox.get(), false, false,
        false, kZOrder));
    fadeInWithTheBox(medalsCaption.get());
}

// --- The score lines -------------------------------------------------------------------------

// Caption and value meet at 55 % of the box width: the caption's area ends there, the value's
// begins there, and the cat sits just right of the value's area.
void PopupDispatcher::addScoreLines() {
    if (!messageBox) {
        return;
    }
    scoreCaption.reset(addScoreCaption("Score:", 0.57f));
    scoreValue.reset(addScoreValue(score, 65.f, 0.57f));
    scoreIcon.reset(addScoreIcon(scoreValue.get()));
    highScoreCaption.reset(addScoreCaption("High Score:", 0.43f));
    highScoreValue.reset(addScoreValue(storedHighScore(), 60.f, 0.43f));
    highScoreIcon.reset(addScoreIcon(highScoreValue.get()));
}

engine::Label* PopupDispatcher::addScoreCaption(const std::string& caption, float y) {
    const engine::Size area = boxArea();
    return uibuilder::addLabel_deprecated(
        caption, engine::Point(0.55f, y), 43.f, kFont,
        engine::Size(area.width * 0.45f, area.height * 0.2f), engine::TextHAlignment::RIGHT,
        engine::TextVAlignment::CENTER, engine::Color3B::BLACK, area, engine::Point(1.f, 0.5f),
        messageBox.get(), false, false, false, kZOrder);
}

engine::Label* PopupDispatcher::addScoreValue(int value, float fontSize, float y) {
    const engine::Size area = boxArea();
    return uibuilder::addLabel_deprecated(
        std::to_string(value), engine::Point(0.55f, y), fontSize, kFont,
        engine::Size(area.width * 0.9f / 7.f, area.height * 0.2f), engine::TextHAlignment::RIGHT,
        engine::TextVAlignment::CENTER, engine::Color3B::BLACK, area, engine::Point(0.f, 0.5f),
        messageBox.get(), false, false, false, kZOrder);
}

engine::Sprite* PopupDispatcher::addScoreIcon(engine::Label* valueLabel) {
    if (!valueLabel) {
        return nullptr;
    }
    const engine::Size area = boxArea();
    uibuilder::_ImageConfig config;
    config.relativeArea = engine::Size(area.width * 0.9f / 7.f, area.height * 0.2f);
    config.anchorPoint = engine::Point(0.f, 0.5f);
    config.zOrder = kZOrder;
    config.applyScale = false;
    engine::Sprite* icon =
        uibuilder::addImage("cat3_Relaxed1.png", engine::Point(1.01f, 0.6f), valueLabel, config);
    if (icon) {
        icon->setScale(0.8f);
    }
    return icon;
}

// --- Buttons ---------------------------------------------------------------------------------

engine::MenuItemSprite* PopupDispatcher::addGenericButton(const std::string& imageName,
                                                          const std::string& caption,
                                                          engine::Point position,
                                                          engine::Node* target,
                                                          engine::SEL_MenuHandler handler) {
    if (!messageBox) {
        return nullptr;
    }
    return uibuilder::addButton<engine::Node>(
        imageName, caption, 35.f, kFont, engine::Color3B::BLACK, position, boxArea(),
        messageBox.get(), target, handler, false, false, kZOrder, engine::Point::ANCHOR_MIDDLE,
        engine::Color3B::BLACK, static_cast<uibuilder::FontStrokeSize>(3),
        static_cast<uibuilder::FontStrokeOpacity>(100), false, true);
}

void PopupDispatcher::setButtonsEnabled(bool enabled) {
    for (engine::RefPtr<engine::MenuItemSprite>& button : buttons) {
        if (button) {
            button->setEnabled(enabled);
        }
    }
}

void PopupDispatcher::playAgainPressed(engine::Node* sender) {
    // Skipped when the host has no such method; Play Again goes on regardless.
    HostBridge::showChartboostInterstitial();
    button1Pressed(sender);
}

// --- The medal row ---------------------------------------------------------------------------

// The row (presentation off) shows every medal the stored best has earned and a backing for
// the others; the presentation adds, with a burst, the medals this game has newly earned.
void PopupDispatcher::addMedalRewards(bool presentation) {
    if (!messageBox) {
        return;
    }
    const int oldBest = storedHighScore();
    // The builders divide by the box's scale, so the scaled box is the reference area; the
    // burst goes straight into box coordinates, measured on the unscaled box.
    const engine::Size area = boxArea();
    const engine::Size unscaled = messageBox->getContentSize();
    for (int k = 1; k <= kMedalCount; ++k) {
        const int threshold = kMedalThresholds[k - 1];
        const engine::Point medalAt(0.2f * static_cast<float>(k), 0.16f);
        const bool reached =
            presentation ? (oldBest < threshold && threshold <= score) : oldBest >= threshold;
        if (presentation && !reached) {
            continue;
        }
        uibuilder::_ImageConfig image;
        image.relativeArea = area;
        image.zOrder = kZOrder;
        image.applyScale = false;
        engine::Sprite* medal = uibuilder::addImage(
            reached ? kEarnedMedalImage : "medalBacking.png", medalAt, messageBox.get(), image);
        if (presentation) {
            if (medal) {
                medal->setOpacity(0);
                NodeAnimations::fadeImageLinear(medal, 255.f, 0.3f);
            }
            ParticleFX::newMedalPresentation(
                engine::Point(unscaled.width * medalAt.x, unscaled.height * medalAt.y),
                messageBox.get(), kZOrder, false);
            continue;
        }
        fadeInWithTheBox(medal);
        uibuilder::_LabelConfig caption;
        caption.fontColor = engine::Color3B::BLACK;
        caption.dimensions = engine::Size(area.width * 0.5f, area.height / 6.f);
        caption.hAlignment = engine::TextHAlignment::CENTER;
        caption.vAlignment = engine::TextVAlignment::CENTER;
        caption.relativeArea = area;
        caption.zOrder = 0;
        caption.applyScale = false;
        caption.squeezeToFit = false;
        fadeInWithTheBox(uibuilder::addLabel(std::to_string(threshold) + " Cats",
                                             engine::Point(medalAt.x, 0.06f), 15.f, kFont,
                                             messageBox.get(), caption));
    }
}

// --- Animation and timers --------------------------------------------------------------------

void PopupDispatcher::animateGameCompletePopup() {
    fadeInWithTheBox(titleLabel.get());
    fadeInWithTheBox(explanationLabel.get());
    fadeInWithTheBox(scoreCaption.get());
    fadeInWithTheBox(scoreValue.get());
    fadeInWithTheBox(scoreIcon.get());
    fadeInWithTheBox(highScoreCaption.get());
    fadeInWithTheBox(highScoreValue.get());
    fadeInWithTheBox(highScoreIcon.get());
    for (engine::RefPtr<engine::MenuItemSprite>& button : buttons) {
        fadeInWithTheBox(button.get());
    }
    if (score > storedHighScore()) {
        if (highScoreValue) {
            highScoreValue->setString(std::to_string(score));
        }
        tintRed(highScoreValue.get());
        tintRed(highScoreCaption.get());
        scheduleOnce(&PopupDispatcher::presentMedalsAnimation, kMedalsAt);
    }
    scheduleOnce(&PopupDispatcher::presentGenericButtons, kButtonsAt);
    animateCommonElements();
}

void PopupDispatcher::presentMedalsAnimation(float /*dt*/) {
    if (popupState != PopupStateGameComplete || attachmentLost()) {
        return;
    }
    addMedalRewards(true);
    // The best score only grows, even if someone stored a better one meanwhile.
    GameManager* game = GameManager::getInstance();
    if (game && score > game->getHighScore()) {
        game->saveNewHighScore(score);
    }
}

void PopupDispatcher::presentGenericButtons(float /*dt*/) {
    if (popupState != PopupStateGameComplete || attachmentLost()) {
        return;
    }
    setButtonsEnabled(true);
}

// --- Removal ---------------------------------------------------------------------------------

void PopupDispatcher::destroyGameCompletePopup() {
    for (engine::RefPtr<engine::MenuItemSprite>& button : buttons) {
        removeButton(button);
    }
    removeButton(screenshotButton);
    removeNode(screenshotCaption);
    // Everything else hangs under the box and goes with it.
    titleLabel.reset();
    explanationLabel.reset();
    scoreCaption.reset();
    scoreValue.reset();
    scoreIcon.reset();
    highScoreCaption.reset();
    highScoreValue.reset();
    highScoreIcon.reset();
    medalsCaption.reset();
    removeNode(messageBox);
    removeButton(opaqueBackground);
}

// --- The screenshot share button -------------------------------------------------------------

void PopupDispatcher::addScreenshotOfGameplay(float /*dt*/) {
    ScreenManager* screen = ScreenManager::getInstance();
    const std::string path = screen->getLastScreenshotFilename();
    engine::logLine("Screenshot filename is: " + path);
    if (path.empty() || popupState != PopupStateGameComplete || !messageBox || attachmentLost()) {
        return;
    }
    // A second call replaces the first button rather than stacking another.
    removeButton(screenshotButton);
    removeNode(screenshotCaption);
    screenshotButton.reset(uibuilder::addButton(
        path, "", 35.f, kFont, engine::Color3B::BLACK, engine::Point(0.5f, -0.66f), boxArea(),
        messageBox.get(), this, &PopupDispatcher::shareFacebook, false, false, kZOrder,
        engine::Point::ANCHOR_MIDDLE, engine::Color3B::BLACK,
        static_cast<uibuilder::FontStrokeSize>(7), static_cast<uibuilder::FontStrokeOpacity>(100),
        false, false));
    const engine::Size screenSize = screen->getScreenSize();
    screenshotCaption.reset(uibuilder::addLabel_deprecated(
        "Tap to Share Screenshot", engine::Point(0.5f, 0.03f), 20.f, kFont,
        engine::Size(screenSize.width, screenSize.height * 0.2f), engine::TextHAlignment::CENTER,
        engine::TextVAlignment::CENTER, engine::Color3B::WHITE, screenSize,
        engine::Point::ANCHOR_MIDDLE, delegateScene, false, false, false, kZOrder));
    if (screenshotButton) {
        const float scale = screen->largerResolutionThaniPhone6() ? 0.2f : 0.25f;
        screenshotButton->setScale(scale);
        NodeAnimations::beginPulsing(screenshotButton.get(), scale, 1.01f, true, true, 0.5f);
    }
}
