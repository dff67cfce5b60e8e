// HunterBot over a long run: eight cats for ten simulated minutes of levels against a wandering
// finger, checked after every frame: each cat stays inside the screen and no leap lasts longer
// than the longest straight line at the slowest leap speed allows.
#include "HunterBot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "GameLevelDataController.h"
#include "GameManager.h"
#include "ScreenManager.h"
#include "support/HunterFixture.h"

namespace {

using huntertest::HunterFixture;
using huntertest::kFrame;

constexpr int kHunters = 8;
constexpr int kFrames = 10 * 60 * 60;  // Ten minutes at 60 frames per second.
constexpr float kBetweenLevels = 2.f;  // Seconds the cats spend going home between levels.

// A finger that wanders over the whole screen and now and then rests on an edge: two slow
// incommensurate waves per axis, clamped to the screen. Not drawn from lrand48, so the cats'
// draws are the only ones.
engine::Point fingerAt(float t, engine::Size screen) {
    const float u = 0.5f + 0.55f * std::sin(0.9f * t + 0.3f * std::sin(0.23f * t));
    const float v = 0.5f + 0.55f * std::sin(0.61f * t + 1.f + 0.4f * std::cos(0.17f * t));
    return engine::Point(std::clamp(u, 0.f, 1.f) * screen.width,
                         std::clamp(v, 0.f, 1.f) * screen.height);
}

class HunterBotPropertyTest : public HunterFixture {
  protected:
    // The level flow of the gameplay scene, reduced to what the cats see: a level hunts for its
    // timer, passing the time left every frame; a catch or the end of the time sends the cats
    // home for a while before the next level. Unlike the game, a catch also moves on a level,
    // so every level's speeds get their turn.
    void beginLevel(int level) {
        auto* levels = GameManager::getInstance()->levelController;
        levels->setDifficultLevel(level);
        timeRemaining = levels->getTimer();
        ScreenManager::getInstance()->cursorCaught(false);
        for (HunterBot* hunter : hunters) {
            hunter->startHunting();
        }
        hunting = true;
    }
    void endLevel(bool caught) {
        for (HunterBot* hunter : hunters) {
            hunter->returnToStartingPosiiton();
        }
        hunting = false;
        pauseLeft = kBetweenLevels;
        level = (level + 1) % GameLevelDataController::kNumLevels;
        caught ? ++catches : ++levelsCompleted;
    }
    void advanceFlow() {
        if (hunting) {
            timeRemaining -= kFrame;
            for (HunterBot* hunter : hunters) {
                hunter->updateGameTimeRemaining(timeRemaining);
            }
            if (ScreenManager::getInstance()->wasCursorCaught()) {
                endLevel(true);
            } else if (timeRemaining <= 0.f) {
                endLevel(false);
            }
        } else if ((pauseLeft -= kFrame) <= 0.f) {
            beginLevel(level);
        }
    }

    std::vector<HunterBot*> hunters;
    bool hunting = false;
    int level = 0;
    float timeRemaining = 0.f;
    float pauseLeft = 0.f;
    int catches = 0;
    int levelsCompleted = 0;
};

TEST_F(HunterBotPropertyTest, CatsStayOnScreenAndEveryLeapEnds) {
    for (int i = 0; i < kHunters; ++i) {
        HunterBot* hunter = addHunter();
        ASSERT_NE(hunter, nullptr);
        hunters.push_back(hunter);
    }
    const engine::Size area = screen();
    const float r = hunters.front()->getRadius();

    // The slowest leap: the slowest level's fly speed, scaled down for a short leap on a tall
    // screen (1.4 x width over height) and never below it. Its longest straight path is the
    // diagonal of the rectangle the centre lives in.
    auto* levels = GameManager::getInstance()->levelController;
    float slowestFly = levels->getFlySpeed();
    for (int l = 0; l < GameLevelDataController::kNumLevels; ++l) {
        levels->setDifficultLevel(l);
        slowestFly = std::min(slowestFly, levels->getFlySpeed());
    }
    const float slowestLeap = slowestFly * std::min(1.f, 1.4f * area.width / area.height);
    const float longestPath = std::hypot(area.width - 2.f * r, area.height - 2.f * r);
    // The choosing update does not move; each later one moves at least slowestLeap x dt.
    const int maxActiveLeapFrames = int(std::ceil(longestPath / (slowestLeap * kFrame))) + 2;

    std::vector<int> leapFrames(kHunters, 0);
    int longestLeap = 0;
    int leaps = 0;
    beginLevel(0);
    for (int frame = 0; frame < kFrames; ++frame) {
        const engine::Point finger = fingerAt(float(frame) * kFrame, area);
        touchAt(finger);
        std::vector<bool> frozen(kHunters);
        for (int i = 0; i < kHunters; ++i) {
            frozen[i] = hunters[i]->getFreezeTime() > 0.f;
        }

        step();

        for (int i = 0; i < kHunters; ++i) {
            const HunterBot* hunter = hunters[i];
            const engine::Point p = hunter->getPosition();
            // Exact: a correction puts a coordinate on radius or extent - radius itself.
            ASSERT_TRUE(p.x >= r && p.x <= area.width - r && p.y >= r && p.y <= area.height - r)
                << "cat " << i << " at (" << p.x << ", " << p.y << ") after frame " << frame;
            if (hunter->getCurrentState() == BotStateFlying) {
                ASSERT_EQ(hunter->getVisualState(), HunterVisualStateFlying);
                if (leapFrames[i] == 0) {
                    ++leaps;
                }
                // Frozen updates do not move the cat, so they do not count toward the bound.
                if (!frozen[i]) {
                    ++leapFrames[i];
                }
                longestLeap = std::max(longestLeap, leapFrames[i]);
                ASSERT_LE(leapFrames[i], maxActiveLeapFrames)
                    << "cat " << i << " still leaping after frame " << frame;
            } else {
                leapFrames[i] = 0;
            }
        }
        advanceFlow();
    }

    // The run went through the whole machine, not one corner of it.
    EXPECT_GT(leaps, 500);
    EXPECT_GT(catches, 10);
    EXPECT_GT(GameManager::getInstance()->getNumOfCompletedAttacks(), 500);
    RecordProperty("leaps", leaps);
    RecordProperty("longestLeapFrames", longestLeap);
    RecordProperty("leapFrameBound", maxActiveLeapFrames);
    RecordProperty("catches", catches);
    RecordProperty("levelsCompleted", levelsCompleted);
}

}  // namespace
