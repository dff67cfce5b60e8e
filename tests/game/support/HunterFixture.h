// HunterFixture: a running scene with the main sheet loaded, the screen and scale managers set
// for one screen size and the game state ready, so hunters can be made, placed and stepped frame
// by frame (logic only: nothing is drawn). The finger is given in scene coordinates and stored
// the way the scene stores touches, in view coordinates.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "BotState.h"
#include "engine/base/Types.h"
#include "support/TempWritableFolder.h"

class HunterBot;

namespace engine {
class Scene;
}

namespace huntertest {

inline constexpr float kFrame = 1.f / 60.f;

// Weighted-choice draws for a level-0 cat with the default 4.0 s remaining: pausing up to
// about 0.1, leaping up to about 0.8, crawling above.
inline constexpr float kDrawPause = 0.05f;
inline constexpr float kDrawLeap = 0.5f;
inline constexpr float kDrawCrawl = 0.95f;

class HunterFixture : public ::testing::Test {
  protected:
    explicit HunterFixture(engine::Size screenSize = engine::Size(750.f, 1334.f));

    void SetUp() override;
    void TearDown() override;

    // A new hunter, tagged with its index, added to the scene and to the game state's list
    // (as the gameplay scene does).
    HunterBot* addHunter();
    // A hunter on the floor at a fraction of the screen width.
    HunterBot* addHunterOnFloorAt(float widthFraction);

    // The finger at a point in scene coordinates.
    void touchAt(engine::Point scenePoint);
    void step(int frames = 1, float dt = kFrame);
    // Steps until done() holds; returns the frames stepped, or -1 after `limit` frames.
    int stepUntil(const std::function<bool()>& done, int limit, float dt = kFrame);

    // startHunting, then the shortest forced pause (0.1 s) runs out: the next frame makes a
    // weighted choice.
    void startPastForcedPause(HunterBot* hunter);
    // The next weighted choice is a crawl of about `seconds` in the coin's direction.
    void nextChoiceIsCrawl(float seconds, int coin);

    // Files of the effects played so far, in order.
    std::vector<std::string> playedEffects() const;
    void forgetPlayedEffects();

    engine::Scene* scene() const { return scene_; }
    engine::Size screen() const { return screenSize_; }

  private:
    engine::Size screenSize_;
    engine::Scene* scene_ = nullptr;
    TempWritableFolder folder_;
};

}  // namespace huntertest
