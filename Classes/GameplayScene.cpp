// GameplayScene: the flow of a game. Set-up and the title, the four touch handlers, play and
// its per-frame countdown, level completion, the ways a game ends, the end-of-game sequence
// and the next game.
//
// Sections: creation and set-up; touches; play; the end of a game; levels; hunters; helpers.
#include "GameplayScene.h"

#include <vector>

#include "AudioManager.h"
#include "GameLevelDataController.h"
#include "GameManager.h"
#include "HelperFunctions.h"
#include "HostBridge.h"
#include "HunterBot.h"
#include "ParticleFX.h"
#include "PopupDispatcher.h"
#include "ScaleManager.h"
#include "ScreenManager.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/scene/EventDispatcher.h"  // Layer's listener handle, destroyed by our constructors
#include "engine/scene/Scene.h"
#include "engine/scene/Touch.h"
#include "engine/sprites/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/Menu.h"

namespace {

constexpr int kHunterZOrder = 2;
constexpr int kBurstZOrder = 1;
constexpr int kMinimumScore = 2;

GameManager* game() {
    return GameManager::getInstance();
}

GameLevelDataController* levels() {
    return GameManager::getInstance()->levelController;
}

}  // namespace

// --- Creation and set-up ----------------------------------------------------------------------

engine::Scene* GameplayScene::createScene() {
    GameplayScene* layer = create();
    if (!layer) {
        return nullptr;
    }
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

GameplayScene* GameplayScene::create() {
    auto* layer = new GameplayScene();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool GameplayScene::init() {
    if (!BaseScene::init()) {
        return false;
    }
    backgroundFontColors = {engine::Color3B(198, 246, 254), engine::Color3B(246, 229, 189),
                            engine::Color3B(206, 215, 239)};

    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    ScreenManager::getInstance()->setScreenSize(visible);
    ScaleManager::getInstance()->setScaleValues(visible);
    if (!game()) {
        return false;
    }
    levels()->setDifficultLevel(levelIndex);

    // Not swallowing: the buttons over the scene are asked first and take what hits them.
    enableTouchHandlers();

    findBackgrounds();
    keepDimmingPlateUploaded();
    loadRandomBackground(false);
    addAttacksLabel();
    addGameLogo();
    if (game()->isFirstBootup()) {
        showHowToPlayTutorial(nullptr);
    }
    addRequiredHunters(-1);
    return true;
}

void GameplayScene::describe(engine::NodeDescription& out) const {
    BaseScene::describe(out);
    out.type = "GameplayScene";
}

// --- Touches ----------------------------------------------------------------------------------

bool GameplayScene::onTouchBegan(engine::Touch* touch, engine::Event* /*event*/) {
    if (atTitle) {
        flyGameLogoAway();
        scheduleOnce(&GameplayScene::removeGameLogo, kRemoveLogoDelay);
        loadNextLevel(nullptr, nullptr);
        atTitle = false;
        AudioManager* audio = AudioManager::getInstance();
        audio->setBackgroundMusicVolume(kMusicVolumeInPlay);
        audio->playSoundEffect("cat_long_yowl.mp3", false);
        return true;
    }
    // The end of a game is playing out: the next touch begins nothing.
    if (isInLevelTransition()) {
        return false;
    }
    // Play Again has closed the popup but the new game is not built yet: the touch is offered
    // again to the new game (its presentation) once it is.
    if (newGamePending) {
        if (touchAwaitingNewGame < 0) {
            touchAwaitingNewGame = touch->getId();
            touchAwaitingNewGameAt = touch->getLocationInView();
        }
        return false;
    }
    if (!fingerHeld) {
        fingerHeld = true;
        ScreenManager::getInstance()->storeLastTouchPosition(touch->getLocationInView());
        triggerGameplay();
        return true;
    }
    // A second finger: claimed, so that its moves and its lift count, but it starts nothing.
    return true;
}

void GameplayScene::onTouchMoved(engine::Touch* touch, engine::Event* /*event*/) {
    ScreenManager::getInstance()->storeLastTouchPosition(touch->getLocationInView());
}

void GameplayScene::onTouchEnded(engine::Touch* /*touch*/, engine::Event* /*event*/) {
    if (!fingerHeld) {
        return;
    }
    game()->setGameoverExplanation("Finger left screen area");
    if (isFirstLevel()) {
        fingerReleasedStopGameplay();
        showHowToPlayTips();
    } else {
        showCalloutText("Finger Released", true);
        processGameOver();
    }
    AudioManager::getInstance()->playSoundEffect(SoundFXBadSound, false);
}

void GameplayScene::onTouchCancelled(engine::Touch* /*touch*/, engine::Event* /*event*/) {
    if (!gameOver) {
        // Nobody lifted anything and no cat struck: the reason of an earlier game would lie.
        game()->setGameoverExplanation("");
    }
    processGameOver();
}

// --- Play -------------------------------------------------------------------------------------

void GameplayScene::triggerGameplay() {
    showCalloutText("Dodge the Cats", true);
    gameOver = false;
    ScreenManager::getInstance()->cursorCaught(false);
    schedule(&GameplayScene::updateTimer);
    forEachHunter([](HunterBot* hunter) { hunter->startHunting(); });
}

void GameplayScene::updateTimer(float dt) {
    timeRemaining -= dt;
    updateScoreLabel();
    updateTimerIfRequired(-1);
    const float remaining = timeRemaining;
    forEachHunter([remaining](HunterBot* hunter) { hunter->updateGameTimeRemaining(remaining); });
    if (userFailedLevel()) {
        processGameOver();
    } else if (shouldEndGameplay()) {
        levelCompleted();
    }
}

void GameplayScene::updateTimerIfRequired(int seconds) {
    if (seconds == -1) {
        seconds = static_cast<int>(HelperFunctions::getNextWholeNumber(timeRemaining));
    }
    if (seconds == displayedSeconds) {
        return;
    }
    displayedSeconds = seconds;
    if (timerLabel) {
        timerLabel->setString(HelperFunctions::getFormattedNumber(seconds, true));
    }
}

bool GameplayScene::userFailedLevel() const {
    return ScreenManager::getInstance()->wasCursorCaught();
}

bool GameplayScene::shouldEndGameplay() const {
    return timeRemaining <= 0.f;
}

void GameplayScene::endGameplay() {
    unschedule(&GameplayScene::updateTimer);
    fingerHeld = false;
}

// --- The end of a game ------------------------------------------------------------------------

void GameplayScene::processGameOver() {
    // A game ends once: a second trigger before the next play (a cancel during the ending, the
    // tips or the popup) would otherwise score the game again at the first level's count.
    if (gameOver) {
        return;
    }
    HostBridge::cacheChartboostInterstitial();
    endGameplay();
    forEachHunter([](HunterBot* hunter) { hunter->returnToStartingPosiiton(); });
    gameOver = true;
    fingerCaughtBurst();
    if (ScreenManager::getInstance()->wasCursorCaught()) {
        showCalloutText("Finger Scratched", true);
        game()->setGameoverExplanation("Cats caught your finger");
        flashClawMarks();
    }
    finalScore = scoreOfThisGame();
    resetDifficultyToFirstLevel();
    // The captured frame shows the burst, the callout and the claw marks.
    scheduleOnce(&GameplayScene::initiateScreenshot, kScreenshotDelay);
    scheduleOnce(&GameplayScene::leavingGameplay, kLeavingGameplayDelay);
}

void GameplayScene::fingerReleasedStopGameplay() {
    // No interstitial and no screenshot: the tips come first and wait for a tap.
    endGameplay();
    gameOver = true;
    finalScore = scoreOfThisGame();
    resetDifficultyToFirstLevel();
    fingerCaughtBurst();
    forEachHunter([](HunterBot* hunter) { hunter->returnToStartingPosiiton(); });
}

void GameplayScene::processImmediateGameOver(engine::Node* /*sender*/) {
    removeNextLevelHelpText();
    leavingGameplay(0.f);
}

bool GameplayScene::isInLevelTransition() const {
    return isScheduled(&GameplayScene::leavingGameplay);
}

void GameplayScene::initiateScreenshot(float /*dt*/) {
    ScreenManager::getInstance()->captureScreenshot();
}

void GameplayScene::leavingGameplay(float /*dt*/) {
    removeTimerLabel();
    removeNumHuntersLabel();
    loadNextLevel(nullptr, nullptr);
}

// --- Levels -----------------------------------------------------------------------------------

void GameplayScene::levelCompleted() {
    updateTimerIfRequired(0);
    ++levelIndex;
    levels()->setDifficultLevel(levelIndex);
    updateNumHuntersLabel();
    endGameplay();
    loadNextLevel(nullptr, nullptr);
}

void GameplayScene::loadNextLevel(engine::Node* /*node*/, void* /*data*/) {
    if (!isFirstLevel()) {
        forEachHunter([](HunterBot* hunter) { hunter->returnToStartingPosiiton(); });
    }
    if (isFirstLevel() && gameOver) {
        engine::logLine("Showing Gameover popup!");
        newGamePending = true;
        keepWelcomePagesUploaded(true);
        PopupDispatcher::getInstance()->showGameCompletePopup(
            "Game Over", "Ok", finalScore, &GameplayScene::enteringLevel, this, nullptr);
        return;
    }
    enteringLevel(nullptr, nullptr);
}

void GameplayScene::enteringLevel(engine::Node* /*node*/, void* /*data*/) {
    keepWelcomePagesUploaded(false);
    keepBackgroundsUploaded();
    PopupDispatcher::keepGameCompleteBackingUploaded();
    const bool newGame = isFirstLevel() && !atTitle;
    if (newGame) {
        removeHunters(false);
    }
    if (finalScore > game()->getHighScore()) {
        game()->saveNewHighScore(finalScore);
    }
    addRequiredHunters(-1);
    if (newGame) {
        loadRandomBackground(false);
        ScreenManager::getInstance()->removeCaptureFileIfExists();
    }
    nextLevelPresentation();
    timeRemaining = levels()->getTimer();
    updateTimerIfRequired(-1);
    game()->resetCompletedAttacks();
    displayedAttacks = 0;
    newGamePending = false;
    offerTouchToNewGame();
}

void GameplayScene::offerTouchToNewGame() {
    const int id = touchAwaitingNewGame;
    touchAwaitingNewGame = -1;
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    // Still down (nothing claimed it in between): it begins again, now over the new game's
    // presentation, which takes it as it would have a frame later.
    if (id >= 0 && dispatcher->isTouchDown(id)) {
        dispatcher->dispatchTouchBegan(id, touchAwaitingNewGameAt);
    }
}

void GameplayScene::enteringGameplay(engine::Node* /*sender*/) {
    AudioManager::getInstance()->setBackgroundMusicVolume(kMusicVolumeInPlay);
    addTimerLabel();
    addNumHuntersLabel();
    showCalloutText("Hold Finger Down", true);
    // The overlay and its texts go; the next touch that begins on the scene starts play.
    removeNextLevelHelpText();
}

// --- Hunters ----------------------------------------------------------------------------------

template <class Fn>
void GameplayScene::forEachHunter(Fn fn) {
    std::vector<HunterBot*>& hunters = game()->hunters;
    for (std::size_t i = 0; i < hunters.size(); ++i) {
        fn(hunters[i]);
    }
}

void GameplayScene::addRequiredHunters(int count) {
    const int target = count < 0 ? getNumHunters() : count;
    std::vector<HunterBot*>& hunters = game()->hunters;
    for (int index = static_cast<int>(hunters.size()); index < target; ++index) {
        HunterBot* hunter = HunterBot::create();
        if (!hunter) {
            return;
        }
        hunter->setTag(index);
        addChild(hunter, kHunterZOrder);
        hunters.push_back(hunter);
    }
}

void GameplayScene::removeHunters(bool /*flag*/) {
    std::vector<HunterBot*>& hunters = game()->hunters;
    // The list only points at our children: it is emptied right after they go.
    for (HunterBot* hunter : hunters) {
        removeChild(hunter, true);
    }
    hunters.clear();
}

int GameplayScene::getNumHunters() const {
    if (levelIndex < kFirstLevelBeyondTable) {
        return levels()->getNumHunters();
    }
    return levelIndex + 2;
}

// --- Helpers ----------------------------------------------------------------------------------

int GameplayScene::scoreOfThisGame() const {
    const int hunters = getNumHunters();
    return hunters <= 1 ? kMinimumScore : hunters;
}

void GameplayScene::resetDifficultyToFirstLevel() {
    levelIndex = 0;
    levels()->setDifficultLevel(0);
}

void GameplayScene::fingerCaughtBurst() {
    ParticleFX::fingerCaught(ScreenManager::getInstance()->getLastTouchPosition(), this,
                             kBurstZOrder, true);
}

void GameplayScene::removeNode(engine::Node* node) {
    if (node) {
        node->removeFromParentAndCleanup(true);
    }
}

void GameplayScene::removeNode(engine::MenuItemSprite* button) {
    if (!button) {
        return;
    }
    engine::Node* menu = button->getParent();
    if (menu && menu->getParent() == this && menu->getChildrenCount() == 1) {
        removeChild(menu, true);
    } else {
        button->removeFromParentAndCleanup(true);
    }
}

engine::Sprite* GameplayScene::getWelcomeStep(int index) const {
    if (index < 0 || index >= kWelcomeSteps) {
        return nullptr;
    }
    return welcomeSteps[static_cast<std::size_t>(index)];
}
