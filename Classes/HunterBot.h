// HunterBot: one cat. It lives on the screen's edges, crawls along them, pauses and leaps at the
// finger, choosing each next action through the level controller's weighted choice.
//
// Sections: visual state; HunterBot (creation, scene calls, per-frame update, actions, edges,
// orientation, read-outs for tests and the scene dump).
#pragma once

#include <cstdint>
#include <string>

#include "BotState.h"
#include "engine/base/Types.h"
#include "engine/scene/Node.h"

namespace engine {
class Sprite;
}

// Which of the four sprites is shown.
enum HunterVisualState : std::int32_t {
    HunterVisualStateRelaxed = 0,
    HunterVisualStateSpooked = 1,
    HunterVisualStateWalking = 2,
    HunterVisualStateFlying = 3,
};

class HunterBot : public engine::Node {
  public:
    // Null only when the node cannot be initialised.
    static HunterBot* create();
    ~HunterBot() override;

    void initCustom();
    void setVisualState(HunterVisualState state);
    void resetPosition();
    engine::Point getRandomGroundPosition();
    void establishHuntingArea(engine::Size size);

    // --- Called by the gameplay scene -----------------------------------------------------
    void startHunting();
    // The name is the one the scene calls.
    void returnToStartingPosiiton();
    void updateGameTimeRemaining(float seconds) { gameTimeRemaining = seconds; }

    // --- Per-frame update -----------------------------------------------------------------
    void updateTimer(float dt);
    void generalUpdate();
    void checkForCaughtCursor();
    void initiateChosenAction();

    // --- Actions --------------------------------------------------------------------------
    void initiateBotPausing();
    void endBotPausing(float dt);
    void initiateBotMoving();
    void updateBotMoving(float dt);
    void endBotMoving(float dt);
    void initiateBotFlying();
    void updateBotFlying(float dt);
    void endBotFlying();
    engine::Point projectTargetDestToBounds(engine::Point target) const;
    void bufferFlyingSpeed(float distance);

    // --- Edges (exact comparisons, no tolerance) -------------------------------------------
    bool onRoof() const;
    bool onGround() const;
    bool onWall() const { return onLeftWall() || onRightWall(); }
    bool onLeftWall() const;
    bool onRightWall() const;
    bool capPosition();

    // --- Orientation ----------------------------------------------------------------------
    void updateSpriteTransform();
    void flipAllSpritesX(bool flipped);
    void flipAllSpritesY(bool flipped);
    void rotateAllSprites(float degrees);

    // --- Read-outs ------------------------------------------------------------------------
    BotState getCurrentState() const { return currentState; }
    HunterVisualState getVisualState() const { return visualState; }
    float getRadius() const { return radius; }
    engine::Point getDirection() const { return direction; }
    engine::Size getHuntingArea() const { return huntingArea; }
    engine::Point getHomePoint() const { return homePoint; }
    float getFlightSpeed() const { return flightSpeed; }
    float getFreezeTime() const { return freezeTime; }
    float getGameTimeRemaining() const { return gameTimeRemaining; }
    bool isReturningToStart() const { return returningToStart; }
    bool wasLastActionFlight() const { return lastActionWasFlight; }
    bool isTransformRefreshPending() const { return needsTransformRefresh; }
    const std::string& getAttackSoundFile() const { return attackSoundFile; }
    engine::Sprite* getRelaxedSprite() const { return relaxedSprite; }
    engine::Sprite* getSpookedSprite() const { return spookedSprite; }
    engine::Sprite* getWalkingSprite() const { return walkingSprite; }
    engine::Sprite* getFlyingSprite() const { return flyingSprite; }

    // Type "HunterBot"; text "<visual state>/<current state>", e.g. "Relaxed/None".
    void describe(engine::NodeDescription& out) const override;

  private:
    HunterBot() = default;

    void addSprites(int variant);
    void addWalkingSprite();
    void runWalkAnimation();
    // Every way a sprite can be set on the cat (flips, rotation, scale), in one fixed order.
    template <class Apply>
    void forAllSprites(Apply apply);

    // Not owned: children of this node (the walking sprite through its batch node).
    engine::Sprite* relaxedSprite = nullptr;
    engine::Sprite* spookedSprite = nullptr;
    engine::Sprite* walkingSprite = nullptr;
    engine::Sprite* flyingSprite = nullptr;
    engine::Size huntingArea;
    engine::Point direction;
    BotState currentState = BotStateNone;
    float gameTimeRemaining = 4.0f;
    bool justStartedHunting = false;
    HunterVisualState visualState = HunterVisualStateRelaxed;
    bool lastActionWasFlight = false;
    bool needsTransformRefresh = false;
    bool returningToStart = false;
    engine::Point homePoint;
    float radius = 0.f;
    float maxFlightDistance = 0.f;
    float minFlightDistance = 0.f;
    float flightSpeed = 0.f;
    std::string attackSoundFile;
    float freezeTime = 0.f;
};
