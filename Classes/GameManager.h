// GameManager: the process-wide game state. Owns the level controller (as a child node), lists
// the hunters in play and keeps the two records the game persists itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/Node.h"

class GameLevelDataController;
class HunterBot;

class GameManager : public engine::Node {
  public:
    static constexpr const char* kHighScoreKey = "HighScore_RozeriRura";
    static constexpr const char* kFirstBootKey = "firstBootKey";
    // The smallest score a game can produce, so a first minimum game never beats it.
    static constexpr int kDefaultHighScore = 2;

    // Created on first use; the screen size must already be in the screen manager.
    static GameManager* getInstance();
    // The instance when there is one, without building it (a tear-down asks this).
    static GameManager* getIfCreated();
    // Releases the instance (tests); the next getInstance builds a new one.
    static void destroyInstance();

    ~GameManager() override;

    int getHighScore() const;
    // Stores the score as it is; callers compare with getHighScore first.
    void saveNewHighScore(int score);

    void setGameoverExplanation(std::string explanation);
    std::string getGameoverExplanation() const { return gameoverExplanation; }

    bool isFirstBootup() const;
    void setFirstBootupComplete();

    void incrementCompletedAttacks() { ++completedAttacks; }
    int getNumOfCompletedAttacks() const { return completedAttacks; }
    void resetCompletedAttacks() { completedAttacks = 0; }

    GameLevelDataController* levelController = nullptr;
    // 1 to 3 once a background has been shown.
    std::int32_t currentBackground = -1;
    // Not owned: the gameplay scene owns the hunters; index = node tag. Walked by index, so a
    // hunter appended during a walk is visited too; it is cleared only after the hunters are
    // removed from the scene.
    std::vector<HunterBot*> hunters;

  private:
    GameManager() = default;
    bool setUp();

    std::int32_t completedAttacks = 0;
    std::string gameoverExplanation;
};
