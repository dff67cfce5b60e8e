// GameLevelDataController: the eight difficulty levels and the weighted choice of a hunter's
// next action. Never drawn; the game state keeps it alive as a child node.
#pragma once

#include "BotState.h"
#include "engine/base/Types.h"
#include "engine/scene/Node.h"

// One level's parameters; weights are indexed by BotState (pausing, flying, moving).
struct LevelData {
    float weights[3] = {0.f, 0.f, 0.f};
    float difficultyIncreaseFactor = 0.f;
    float moveSpeed = 0.f;  // Pixels per second along an edge.
    float flySpeed = 0.f;   // Pixels per second through the air.
    std::int32_t numHunters = 0;
    float timer = 0.f;  // Seconds.
};

class GameLevelDataController : public engine::Node {
  public:
    static constexpr int kNumLevels = 8;
    static constexpr int kMaxLevel = kNumLevels - 1;

    static GameLevelDataController* create(const engine::Size& screenSize);
    ~GameLevelDataController() override = default;

    void initCustom(const engine::Size& screenSize);
    void initLevelData(const engine::Size& screenSize);
    // Note the order: flying, moving, pausing (the record keeps pausing, flying, moving).
    void setLevelData(int level, float flyingWeight, float movingWeight, float pausingWeight,
                      float difficultyIncreaseFactor, float moveSpeed, float flySpeed,
                      int numHunters, float timer);

    // Levels above 7 play as level 7, negative ones as level 0.
    void setDifficultLevel(int level);
    int getDifficultLevel() const { return currentLevel; }

    float getBotWeight(BotState state) const;
    float getDifficultyIncreaseFactor() const { return current().difficultyIncreaseFactor; }
    float getMoveSpeed() const { return current().moveSpeed; }
    float getFlySpeed() const { return current().flySpeed; }
    float getTimer() const { return current().timer; }
    int getNumHunters() const { return current().numHunters; }

    // How much weight has moved to leaping: 0 with the full time left, the level's increase
    // factor when no time is left.
    float getIncreasedDifficultyWeight(float levelTimer, float timeRemaining) const;
    // Draws one value from lrand48 unless a state is forced.
    BotState generateNextWeightedAction(float timeRemaining, BotState forcedState,
                                        bool lastWasLeap) const;

  private:
    GameLevelDataController() = default;
    const LevelData& current() const { return levels[currentLevel]; }

    LevelData levels[kNumLevels];
    std::int32_t currentLevel = 0;
};
