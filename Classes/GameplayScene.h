// GameplayScene: the game's only scene. The title, the levels and their presentations, play
// while the finger is held, the three ways a game ends, the end-of-game sequence with its
// screenshot and popup, the how-to-play pages and the tips.
//
// The class is split over three sources by concern:
//   GameplayScene.cpp             set-up, touches, timers, levels and game over (the flow)
//   GameplayScenePresentation.cpp title, backgrounds, level texts, labels, callouts, claw marks
//   GameplaySceneHowToPlay.cpp    the welcome pages and the tips
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "BaseScene.h"
#include "engine/base/Types.h"

namespace engine {
class Event;
class Label;
class MenuItemSprite;
class Scene;
class Sprite;
class Touch;
}  // namespace engine

class GameplayScene : public BaseScene {
  public:
    static constexpr const char* kFontName = "EditUndoBRK.ttf";
    static constexpr float kMusicVolumeInPlay = 0.12f;
    static constexpr float kScreenshotDelay = 0.2f;
    static constexpr float kLeavingGameplayDelay = 1.5f;
    static constexpr float kRemoveLogoDelay = 1.0f;
    static constexpr float kClawMarksSeconds = 0.5f;
    static constexpr int kWelcomeSteps = 4;
    // From this level index on the score keeps growing past the level table.
    static constexpr int kFirstLevelBeyondTable = 8;

    // An engine scene holding one new gameplay layer; null when the layer cannot be set up.
    static engine::Scene* createScene();
    static GameplayScene* create();

    bool init() override;
    void onEnterTransitionDidFinish() override {}
    // Type "GameplayScene" in the scene dump.
    void describe(engine::NodeDescription& out) const override;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    // --- The flow (GameplayScene.cpp) ---------------------------------------------------------
    void triggerGameplay();
    void updateTimer(float dt);
    // -1: from the time remaining.
    void updateTimerIfRequired(int seconds);
    bool userFailedLevel() const;
    bool shouldEndGameplay() const;
    void levelCompleted();
    void endGameplay();
    void processGameOver();
    void fingerReleasedStopGameplay();
    void processImmediateGameOver(engine::Node* sender);
    bool isInLevelTransition() const;
    void initiateScreenshot(float dt);
    void leavingGameplay(float dt);
    void loadNextLevel(engine::Node* node, void* data);
    void enteringLevel(engine::Node* node, void* data);
    void enteringGameplay(engine::Node* sender);
    // Up to count hunters, or up to getNumHunters() when count is negative.
    void addRequiredHunters(int count);
    void removeHunters(bool flag);
    int getNumHunters() const;
    bool isFirstLevel() const { return levelIndex == 0; }

    // --- Presentation (GameplayScenePresentation.cpp) -----------------------------------------
    void addGameLogo();
    void flyGameLogoAway();
    void removeGameLogo(float dt);
    void loadRandomBackground(bool fade);
    void performBackgroundChange(float dt);
    static constexpr int kBackgroundCount = 3;
    static std::string backgroundFileName(int n);
    static void findBackgrounds();
    static void keepBackgroundsUploaded();
    static void keepDimmingPlateUploaded();
    engine::Color3B getFontColorForCurrentBackground() const;
    void nextLevelPresentation();
    void removeNextLevelHelpText();
    void addAttacksLabel();
    void addTimerLabel();
    void removeTimerLabel();
    void addNumHuntersLabel();
    void updateNumHuntersLabel();
    void removeNumHuntersLabel();
    void updateScoreLabel();
    void showCalloutText(const std::string& text, bool hide);
    void addCalloutLabel(const std::string& text);
    void animateCalloutLabel(bool hide);
    void flashClawMarks();
    void removeClawMarks(float dt);

    // --- How to play (GameplaySceneHowToPlay.cpp) ---------------------------------------------
    // Also the game-complete popup's Help button, which finds it by this name.
    void showHowToPlayTutorial(engine::Node* sender);
    void addWelcomeFlowStep(const std::string& title, const std::string& text,
                            const std::string& image, engine::Sprite* backing);
    void welcomeFlowTapped(engine::Node* sender);
    void composeNextWelcomePage();
    void keepWelcomePagesUploaded(bool keep);
    void showHowToPlayTips();

    // --- Read-outs (tests) --------------------------------------------------------------------
    bool isFingerHeld() const { return fingerHeld; }
    float getTimeRemaining() const { return timeRemaining; }
    int getDisplayedSeconds() const { return displayedSeconds; }
    int getLevelIndex() const { return levelIndex; }
    bool isGameOver() const { return gameOver; }
    int getFinalScore() const { return finalScore; }
    bool isAtTitle() const { return atTitle; }
    engine::Label* getTimerLabel() const { return timerLabel; }
    engine::Label* getCalloutLabel() const { return calloutLabel; }
    engine::Sprite* getBackgroundImage() const { return backgroundImage; }
    engine::MenuItemSprite* getOverlayButton() const { return overlayButton; }
    engine::MenuItemSprite* getWelcomeOverlay() const { return welcomeOverlay; }
    engine::Sprite* getWelcomeStep(int index) const;
    engine::Sprite* getClawMarks() const { return clawMarks; }

  protected:
    GameplayScene() = default;

  private:
    // Removes the node from the scene with clean-up, if there is one.
    void removeNode(engine::Node* node);
    // A button from the builder sits alone in a menu of its own: both go.
    void removeNode(engine::MenuItemSprite* button);
    template <class NodeType>
    void removeAndClear(NodeType*& field) {
        removeNode(field);
        field = nullptr;
    }
    // The overlay that dims the screen and takes every touch while it shows.
    engine::MenuItemSprite* addDimmingOverlay(void (GameplayScene::*handler)(engine::Node*),
                                              std::uint8_t opacity);
    // Runs fn on every hunter in list order (by index: one appended meanwhile is visited too).
    template <class Fn>
    void forEachHunter(Fn fn);
    // getNumHunters() at the end of a game, at least 2.
    int scoreOfThisGame() const;
    void resetDifficultyToFirstLevel();
    void fingerCaughtBurst();
    void offerTouchToNewGame();

    // Not owned: every node below is a child of this scene (buttons through their menus); a
    // field is cleared as soon as its node is removed.
    bool fingerHeld = false;
    float timeRemaining = 0.f;
    std::int32_t displayedSeconds = 0;
    std::int32_t levelIndex = 0;
    engine::Label* timerLabel = nullptr;
    engine::Label* attacksLabel = nullptr;
    std::int32_t displayedAttacks = 0;
    engine::Label* huntersLabel = nullptr;
    engine::Label* calloutLabel = nullptr;
    engine::Sprite* backgroundImage = nullptr;
    engine::MenuItemSprite* overlayButton = nullptr;
    engine::Label* dodgeLabel = nullptr;
    engine::Label* headlineLabel = nullptr;
    engine::Label* durationLabel = nullptr;
    engine::Label* dismissLabel = nullptr;
    bool gameOver = false;
    std::int32_t finalScore = 0;
    std::array<engine::Color3B, 3> backgroundFontColors{};
    engine::Sprite* logoImage = nullptr;
    bool atTitle = true;
    engine::Label* tapToBeginLabel = nullptr;
    engine::Sprite* clawMarks = nullptr;
    std::array<engine::Sprite*, kWelcomeSteps> welcomeSteps{};
    engine::MenuItemSprite* welcomeOverlay = nullptr;

    // From the game-complete popup until the next game's level entry. Play Again closes the
    // popup at once but builds the new game at the next action update: a touch that begins in
    // between waits for the new game, as if it had come a frame later.
    bool newGamePending = false;
    int touchAwaitingNewGame = -1;  // the waiting touch's id, or -1
    engine::Point touchAwaitingNewGameAt;
};
