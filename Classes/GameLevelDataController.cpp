// GameLevelDataController: the level table and the weighted action choice.
#include "GameLevelDataController.h"

#include <cstdlib>

#include "engine/base/Log.h"

namespace {

// The C library's shared generator, as a fraction in [0, 1]; values next to 2^31 round up to
// exactly 1 in single precision.
float drawFraction() {
    return static_cast<float>(lrand48()) / 2147483648.0f;
}

}  // namespace

GameLevelDataController* GameLevelDataController::create(const engine::Size& screenSize) {
    auto* controller = new GameLevelDataController();
    if (!controller->Node::init()) {
        delete controller;
        return nullptr;
    }
    controller->autorelease();
    controller->initCustom(screenSize);
    return controller;
}

void GameLevelDataController::initCustom(const engine::Size& screenSize) {
    setDifficultLevel(0);
    initLevelData(screenSize);
}

void GameLevelDataController::initLevelData(const engine::Size& screenSize) {
    const float w = screenSize.width;
    const float h = screenSize.height;
    const float crawl = w / 6.f;
    // level, flying, moving, pausing, increase, move speed, fly speed, hunters, timer
    setLevelData(0, 0.6f, 0.25f, 0.15f, 0.2f, crawl, h * 1.5f, 2, 7.99f);
    setLevelData(1, 0.45f, 0.4f, 0.15f, 0.2f, crawl, h * 1.5f, 3, 8.99f);
    setLevelData(2, 0.35f, 0.5f, 0.15f, 0.2f, crawl, h * 1.4f, 4, 9.99f);
    setLevelData(3, 0.287f, 0.563f, 0.15f, 0.2f, crawl, h * 1.4f, 5, 9.99f);
    setLevelData(4, 0.245f, 0.605f, 0.15f, 0.2f, crawl, h * 1.3f, 6, 9.99f);
    setLevelData(5, 0.22f, 0.63f, 0.15f, 0.2f, crawl, h * 1.3f, 7, 9.99f);
    setLevelData(6, 0.2f, 0.65f, 0.15f, 0.2f, crawl, h * 1.3f, 8, 9.99f);
    setLevelData(7, 0.185f, 0.665f, 0.15f, 0.2f, crawl, h * 1.2f, 9, 9.99f);
}

void GameLevelDataController::setLevelData(int level, float flyingWeight, float movingWeight,
                                           float pausingWeight, float difficultyIncreaseFactor,
                                           float moveSpeed, float flySpeed, int numHunters,
                                           float timer) {
    ENGINE_ASSERT(level >= 0 && level <= kMaxLevel,
                  "setLevelData: the level must be 0 to 7; the table has eight records");
    // Summed in this order, as single-precision floats, the weights must land exactly on 1.
    const float flyingAndMoving = flyingWeight + movingWeight;
    const float sum = flyingAndMoving + pausingWeight;
    ENGINE_ASSERT(sum == 1.0f,
                  "setLevelData: flying + moving + pausing must be exactly 1.0 in single "
                  "precision; adjust one weight so the three add up");
    LevelData& record = levels[level];
    record.weights[BotStatePausing] = pausingWeight;
    record.weights[BotStateFlying] = flyingWeight;
    record.weights[BotStateMoving] = movingWeight;
    record.difficultyIncreaseFactor = difficultyIncreaseFactor;
    record.moveSpeed = moveSpeed;
    record.flySpeed = flySpeed;
    record.numHunters = numHunters;
    record.timer = timer;
}

void GameLevelDataController::setDifficultLevel(int level) {
    if (level > kMaxLevel) {
        level = kMaxLevel;
    } else if (level < 0) {
        level = 0;
    }
    currentLevel = level;
}

float GameLevelDataController::getBotWeight(BotState state) const {
    ENGINE_ASSERT(state >= BotStatePausing && state <= BotStateMoving,
                  "getBotWeight: pass BotStatePausing, BotStateFlying or BotStateMoving");
    return current().weights[state];
}

float GameLevelDataController::getIncreasedDifficultyWeight(float levelTimer,
                                                            float timeRemaining) const {
    // The tiny addend keeps the division finite for a zero timer.
    return getDifficultyIncreaseFactor() * (1.0f - timeRemaining / (levelTimer + 1e-9f));
}

BotState GameLevelDataController::generateNextWeightedAction(float timeRemaining,
                                                             BotState forcedState,
                                                             bool lastWasLeap) const {
    if (forcedState != BotStateNone) {
        return forcedState;
    }
    const float increase = getIncreasedDifficultyWeight(getTimer(), timeRemaining);
    float weights[3];
    weights[BotStateFlying] = getBotWeight(BotStateFlying) + increase;
    weights[BotStateMoving] = getBotWeight(BotStateMoving) - increase / 2.f;
    weights[BotStatePausing] = getBotWeight(BotStatePausing) - increase / 2.f;
    if (lastWasLeap) {
        // Never two leaps in a row: the leap's share goes half to each of the others.
        weights[BotStateMoving] += weights[BotStateFlying] / 2.f;
        weights[BotStatePausing] += weights[BotStateFlying] / 2.f;
        weights[BotStateFlying] = 0.f;
    }

    const float r = drawFraction();
    float runningSum = 0.f;
    for (BotState state : {BotStatePausing, BotStateFlying, BotStateMoving}) {
        runningSum += weights[state];
        // A state without weight is never chosen, not even for a draw of 0.
        if (weights[state] > 0.f && r <= runningSum) {
            return state;
        }
    }
    // Rounding can leave the full sum just below a draw of exactly 1.
    return BotStatePausing;
}
