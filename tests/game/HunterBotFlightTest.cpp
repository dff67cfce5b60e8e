// HunterBot leaps: where a leap ends, the projection to the screen's edge, the leap speed, the
// way back to the floor, the sprites' turn and flips, and a leap aimed at the cat's own centre.
#include "HunterBot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "GameLevelDataController.h"
#include "GameManager.h"
#include "ScreenManager.h"
#include "engine/sprites/Sprite.h"
#include "support/HunterFixture.h"
#include "support/Rand48Control.h"

namespace {

using huntertest::HunterFixture;
using huntertest::kDrawCrawl;
using huntertest::kDrawLeap;
using huntertest::kDrawPause;
using huntertest::kFrame;

// Plays single cats frame by frame and compares their leaps with geometry worked out separately
// here. A test places a cat, gets it past the forced pause, sets the finger and the next draw, and
// then steps; the leap takes its direction from the finger or, on the way home, from a floor spot.
// The hunters list and the attack counter belong to the shared GameManager, so loops over several
// cats clean up between rounds. The sprites returned here must turn and flip together, whichever
// one is showing.
std::vector<engine::Sprite*> spritesOf(const HunterBot* hunter) {
    return {hunter->getFlyingSprite(), hunter->getRelaxedSprite(), hunter->getSpookedSprite(),
            hunter->getWalkingSprite()};
}

// Where the ray from `from` along the unit `dir` leaves the rectangle (0, 0)-(w, h).
engine::Point exitPoint(engine::Point from, engine::Point dir, engine::Size area) {
    // The distance along the ray to the nearest side it faces. Each axis can add only the side the
    // ray moves towards, and for a negative direction both terms are negative, so t stays
    // positive. From (375, 50) straight up in 750 x 1334, t is 1284 and the exit is (375, 1334). A
    // zero direction would leave t infinite, so dir must not be zero.
    double t = std::numeric_limits<double>::infinity();
    if (dir.x > 0) {
        t = std::min(t, (area.width - from.x) / double(dir.x));
    } else if (dir.x < 0) {
        t = std::min(t, -from.x / double(dir.x));
    }
    if (dir.y > 0) {
        t = std::min(t, (area.height - from.y) / double(dir.y));
    } else if (dir.y < 0) {
        t = std::min(t, -from.y / double(dir.y));
    }
    return engine::Point(float(from.x + t * dir.x), float(from.y + t * dir.y));
}

// Compares exactly, which works for points clamped onto a limit. It looks at one coordinate at a
// time, so a point beyond another side can pass as well; callers check the range separately.
bool onBoundary(engine::Point p, engine::Size area) {
    return p.x == 0.f || p.y == 0.f || p.x == area.width || p.y == area.height;
}

float levelFlySpeed() {
    // Read from the level now in force, so it follows any change of level. On a 1334 high screen
    // level 0 gives 1.5 x 1334 = 2001.
    return GameManager::getInstance()->levelController->getFlySpeed();
}

// --- Where a leap ends -----------------------------------------------------------------------

using HunterBotLeapTest = HunterFixture;

TEST_F(HunterBotLeapTest, EndsWhereTheLineThroughTheFingerMeetsTheEdgeNotAtTheFinger) {
    HunterBot* hunter = addHunterOnFloorAt(0.5f);
    ASSERT_NE(hunter, nullptr);
    const float r = hunter->getRadius();
    const engine::Point start = hunter->getPosition();
    // Comes before the draw is set, since a forced state is returned without using a draw and the
    // prepared leap would not be chosen.
    startPastForcedPause(hunter);

    const engine::Point finger(100.f, 400.f);  // Up and to the left, near the left wall.
    touchAt(finger);
    // Clears earlier sounds, so the comparison below sees those of this one step and would also
    // notice a second attack sound.
    forgetPlayedEffects();
    setNextFraction(kDrawLeap);
    step();
    ASSERT_EQ(hunter->getCurrentState(), BotStateFlying);
    EXPECT_EQ(hunter->getVisualState(), HunterVisualStateFlying);
    EXPECT_EQ(playedEffects(), std::vector<std::string>{hunter->getAttackSoundFile()});
    const engine::Point dir = hunter->getDirection();
    EXPECT_NEAR(dir.length(), 1.f, 1e-6f);
    // The cross product of the direction and the way to the finger is zero when they are parallel.
    // It would also be zero for the opposite direction, which the arrival at the left wall rules
    // out.
    EXPECT_NEAR(dir.x * (finger.y - start.y) - dir.y * (finger.x - start.x), 0.f, 1e-3f);
    // An attack counts when the leap ends, not when it starts.
    EXPECT_EQ(GameManager::getInstance()->getNumOfCompletedAttacks(), 0);

    // It flies through the finger (catching it on the way) and on to the left wall.
    ASSERT_GE(stepUntil([hunter] { return hunter->getCurrentState() != BotStateFlying; }, 900), 1);
    EXPECT_EQ(GameManager::getInstance()->getNumOfCompletedAttacks(), 1);
    EXPECT_EQ(hunter->getPositionX(), r);
    EXPECT_TRUE(hunter->onLeftWall());
    // The line's height at x = r; the last step may carry it up to one frame's flight past.
    const float t = (r - start.x) / dir.x;
    const float crossingY = start.y + t * dir.y;
    const float oneFrame = hunter->getFlightSpeed() * kFrame;
    EXPECT_GE(hunter->getPositionY(), crossingY - 1e-2f);
    EXPECT_LE(hunter->getPositionY(), crossingY + oneFrame);
    // Past the finger along the line, not stopped at it.
    EXPECT_GT((hunter->getPosition() - start).dot(dir), (finger - start).dot(dir) + 30.f);
}

TEST_F(HunterBotLeapTest, TheProjectionStopsOnTheEdgeWithinOneStepOfTheCrossing) {
    HunterBot* hunter = addHunterOnFloorAt(0.5f);
    ASSERT_NE(hunter, nullptr);
    const engine::Point start = hunter->getPosition();
    // The projection may miss the true exit by up to a tenth of a second of flight, which is 200.1
    // at a fly speed of 2001.
    const float stepLength = levelFlySpeed() * 0.1f;
    const engine::Point targets[] = {
        {100.f, 400.f},   // leaves through the left edge
        {375.f, 1000.f},  // straight up through the roof
        {700.f, 700.f},   // through the right edge
        {500.f, 1300.f},  // through the roof, near the top right
        {900.f, 1500.f},  // already outside: the first step is clamped
        {375.f, 30.f},    // straight down, below the cat
    };
    for (const engine::Point target : targets) {
        SCOPED_TRACE(testing::Message() << "target " << target.x << ", " << target.y);
        touchAt(target);
        // Takes the direction from the current finger position, so the touch has to be set first.
        // The projection then continues from the target along that direction.
        hunter->initiateBotFlying();
        const engine::Point dir = hunter->getDirection();
        const engine::Point end = hunter->projectTargetDestToBounds(target);
        EXPECT_TRUE(onBoundary(end, screen()));
        EXPECT_GE(end.x, 0.f);
        EXPECT_LE(end.x, screen().width);
        EXPECT_GE(end.y, 0.f);
        EXPECT_LE(end.y, screen().height);
        // For a target already outside, the projection gives the clamped target, (900, 1500)
        // becoming (750, 1334). That point need not lie near the ray's exit, so the distance is
        // compared for inside targets only.
        const bool inside = target.x >= 0.f && target.x <= screen().width && target.y >= 0.f &&
                            target.y <= screen().height;
        if (inside) {
            EXPECT_LE(end.distance(exitPoint(start, dir, screen())), stepLength + 1e-2f);
        }
        // Direction and exit point are both measured from start, so the cat is put back before the
        // next target.
        hunter->setPosition(start);
    }
}

TEST_F(HunterBotLeapTest, LeapSpeedScalesWithTheDistanceBetweenItsBounds) {
    HunterBot* hunter = addHunter();
    ASSERT_NE(hunter, nullptr);
    const float fly = levelFlySpeed();  // 1.5 x 1334
    struct Case {
        engine::Size area;
        float distance;
        float factor;  // of the fly speed
    };
    // Beyond the area's height the full speed applies. Up to it, the factor is the distance,
    // raised to at least 1.4 x width, divided by the height. With a fly speed of 2001 on 750 x
    // 1334, a leap of 1200 flies at 1800 and one of 100 at 2001 x 1050 / 1334 = 1575.
    const Case cases[] = {
        // Tall: bounds 1050 (1.4 x width) to 1334 (height).
        {{750.f, 1334.f}, 5000.f, 1.f},
        {{750.f, 1334.f}, 1334.f, 1.f},
        {{750.f, 1334.f}, 1200.f, 1200.f / 1334.f},
        {{750.f, 1334.f}, 100.f, 1050.f / 1334.f},
        {{750.f, 1334.f}, 0.f, 1050.f / 1334.f},
        // Square: 1.4 x width is past the height, so every leap shorter than it speeds up.
        {{1000.f, 1000.f}, 5000.f, 1.f},
        {{1000.f, 1000.f}, 1000.5f, 1.f},
        {{1000.f, 1000.f}, 1000.f, 1.4f},
        {{1000.f, 1000.f}, 10.f, 1.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.area.width << " x " << c.area.height << ", " << c.distance);
        // The bounds come from this area, so it must be set before the speed is worked out. The
        // fly speed itself stays the level's and does not change with the area.
        hunter->establishHuntingArea(c.area);
        hunter->bufferFlyingSpeed(c.distance);
        EXPECT_FLOAT_EQ(hunter->getFlightSpeed(), c.factor * fly);
    }
}

// --- The way back to the floor --------------------------------------------------------------

using HunterBotReturnTest = HunterFixture;

TEST_F(HunterBotReturnTest, ACatOffTheFloorLeapsToFloorSpotsUntilItLandsThenRestsThere) {
    // The position is a function because the radius is known only once the cat exists.
    struct Case {
        const char* name;
        engine::Point (*place)(float r, engine::Size s);
        float homeDraw;
    };
    const Case cases[] = {
        {"left wall", [](float r, engine::Size) { return engine::Point(r, 700.f); }, 0.5f},
        {"right wall", [](float r, engine::Size s) { return engine::Point(s.width - r, 300.f); },
         0.f},
        {"roof", [](float r, engine::Size s) { return engine::Point(200.f, s.height - r); }, 1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HunterBot* hunter = addHunter();
        ASSERT_NE(hunter, nullptr);
        const float r = hunter->getRadius();
        // A centre one radius from an edge is what counts as being on that edge.
        hunter->setPosition(c.place(r, screen()));
        startPastForcedPause(hunter);
        // The counter is shared by all cats, so it starts from zero for each case to match this
        // cat's leaps.
        GameManager::getInstance()->resetCompletedAttacks();

        hunter->returnToStartingPosiiton();
        // While returning, the draw chooses the floor spot instead of the next state. The spots
        // span the middle 80 percent of the width: on 750, draws of 0, 0.5 and 1 give 75, 375 and
        // 675.
        setNextFraction(c.homeDraw);
        step();
        ASSERT_EQ(hunter->getCurrentState(), BotStateFlying);
        const engine::Point home = hunter->getHomePoint();
        EXPECT_EQ(home.y, r);
        EXPECT_NEAR(home.x, screen().width * (0.1f + 0.8f * c.homeDraw), 1e-3f);

        // Each leap that ends off the floor is followed by another one to a new floor spot.
        int leaps = 1;
        for (int frame = 0; frame < 2000; ++frame) {
            if (hunter->getCurrentState() == BotStatePausing) {
                break;
            }
            // Taken before the step, so that only a change into flying counts as a new leap, not
            // each frame spent in the air.
            const bool wasFlying = hunter->getCurrentState() == BotStateFlying;
            step();
            if (!wasFlying && hunter->getCurrentState() == BotStateFlying) {
                ++leaps;
                EXPECT_EQ(hunter->getHomePoint().y, r);
            }
        }
        ASSERT_EQ(hunter->getCurrentState(), BotStatePausing);
        EXPECT_TRUE(hunter->onGround());
        EXPECT_EQ(GameManager::getInstance()->getNumOfCompletedAttacks(), leaps);
        // The last step can carry the cat past the point where it touches the floor, by at most
        // one frame's flight.
        EXPECT_NEAR(hunter->getPositionX(), hunter->getHomePoint().x,
                    hunter->getFlightSpeed() * kFrame);
        EXPECT_TRUE(hunter->wasLastActionFlight());

        // Then it only rests, relaxed, and catches nothing even with the finger on it.
        touchAt(hunter->getPosition());
        // Clears the flag after the finger is placed on the cat, so a catch during the 300 frames
        // below would show.
        ScreenManager::getInstance()->cursorCaught(false);
        const engine::Point rest = hunter->getPosition();
        for (int frame = 0; frame < 300; ++frame) {
            step();
            ASSERT_NE(hunter->getCurrentState(), BotStateFlying);
            ASSERT_NE(hunter->getCurrentState(), BotStateMoving);
            ASSERT_EQ(hunter->getPosition(), rest);
            ASSERT_EQ(hunter->getVisualState(), HunterVisualStateRelaxed);
        }
        EXPECT_FALSE(ScreenManager::getInstance()->wasCursorCaught());
        // The leap flag waits for the next weighted choice.
        EXPECT_TRUE(hunter->wasLastActionFlight());
        hunter->removeFromParent();
        // The list is cleared along with the node, so the next case starts with no trace of this
        // cat.
        GameManager::getInstance()->hunters.clear();
    }
}

TEST_F(HunterBotReturnTest, StartingToHuntAgainMakesTheNextChoiceAWeightedOne) {
    HunterBot* hunter = addHunter();
    ASSERT_NE(hunter, nullptr);
    hunter->setPosition(hunter->getRadius(), 700.f);
    startPastForcedPause(hunter);
    hunter->returnToStartingPosiiton();
    setNextFraction(0.5f);
    step();
    ASSERT_GE(stepUntil([hunter] { return hunter->getCurrentState() == BotStatePausing; }, 600), 0);
    ASSERT_TRUE(hunter->wasLastActionFlight());

    // The resting pause has to run out first: with no state set, the next step has to make a new
    // choice.
    ASSERT_GE(stepUntil([hunter] { return hunter->getCurrentState() == BotStateNone; }, 200), 0);
    hunter->startHunting();
    EXPECT_FALSE(hunter->isReturningToStart());
    // A draw of 0 lands in the first weight, pausing. The spooked look tells this pause from the
    // relaxed rest of a returning cat, and the weighted choice also clears the leap flag.
    setNextFraction(0.f);
    step();
    EXPECT_EQ(hunter->getCurrentState(), BotStatePausing);
    EXPECT_EQ(hunter->getVisualState(), HunterVisualStateSpooked);
    EXPECT_FALSE(hunter->wasLastActionFlight());
}

// --- Turning the sprites ---------------------------------------------------------------------

using HunterBotOrientationTest = HunterFixture;

TEST_F(HunterBotOrientationTest, LeapRotationMatchesTheWorkedExamples) {
    struct Case {
        const char* aim;
        engine::Point offset;
        bool flipped;
        float rotation;
    };
    // The angle in brackets is that of the aim. Without a flip the rotation is 110 minus the
    // angle, so 180 gives -70 and 90 gives 20. Aims to the right are flipped and use 420 minus the
    // angle: 45 gives 375. Straight up counts as unflipped.
    const Case cases[] = {
        {"straight left (180)", {-200.f, 0.f}, false, -70.f},
        {"straight up (90)", {0.f, 200.f}, false, 20.f},
        {"up and right (45)", {200.f, 200.f}, true, 375.f},
        {"straight right (0)", {200.f, 0.f}, true, 420.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aim);
        HunterBot* hunter = addHunter();
        ASSERT_NE(hunter, nullptr);
        const engine::Point at(375.f, 400.f);
        hunter->setPosition(at);
        startPastForcedPause(hunter);
        // The finger is placed relative to the cat, so the offset alone sets the angle.
        touchAt(at + c.offset);
        setNextFraction(kDrawLeap);
        step();
        ASSERT_EQ(hunter->getCurrentState(), BotStateFlying);
        for (engine::Sprite* sprite : spritesOf(hunter)) {
            EXPECT_EQ(sprite->isFlippedX(), c.flipped);
            EXPECT_FALSE(sprite->isFlippedY());
            EXPECT_FLOAT_EQ(sprite->getRotation(), c.rotation);
        }
        hunter->removeFromParent();
        GameManager::getInstance()->hunters.clear();
    }
}

TEST_F(HunterBotOrientationTest, AReturningLeapFacesItsFloorSpotNotTheFinger) {
    HunterBot* hunter = addHunter();
    ASSERT_NE(hunter, nullptr);
    // On the roof above the leftmost floor spot, a tenth of the width in.
    hunter->setPosition(75.f, screen().height - hunter->getRadius());
    startPastForcedPause(hunter);
    // The finger is to the right of the cat, so a leap aimed at it would be flipped; the unflipped
    // sprites below show that it is ignored.
    touchAt(engine::Point(700.f, 900.f));
    hunter->returnToStartingPosiiton();
    // A draw of 0 gives the spot at 0.1 x 750 = 75, the cat's own x, so the leap goes straight
    // down.
    setNextFraction(0.f);
    step();
    ASSERT_EQ(hunter->getCurrentState(), BotStateFlying);
    ASSERT_EQ(hunter->getHomePoint().x, 75.f);
    // Straight down is -90: no flip, 110 + 90.
    for (engine::Sprite* sprite : spritesOf(hunter)) {
        EXPECT_FALSE(sprite->isFlippedX());
        EXPECT_FLOAT_EQ(sprite->getRotation(), 200.f);
    }
}

// One edge, what the cat does there and how its sprites must look. The coin picks the crawl
// direction: 1 is right on the floor and roof and up on the walls. For a crawl flipX follows the
// coin, except on the left wall, where it is the other way round.
struct EdgeCase {
    const char* name;
    engine::Point (*place)(float r, engine::Size s);
    bool crawl;
    int coin;
    bool flipX;
    bool flipY;
    float rotation;
};

// Like the three helpers after it, puts the centre exactly one radius from its edge, which the
// edge checks need, and well away from the corners, where two edges would meet.
engine::Point onFloor(float r, engine::Size s) {
    return {s.width / 2, r};
}
engine::Point onRoof(float r, engine::Size s) {
    return {s.width / 2, s.height - r};
}
engine::Point onLeftWall(float r, engine::Size s) {
    return {r, s.height / 3};
}
engine::Point onRightWall(float r, engine::Size s) {
    return {s.width - r, s.height / 3};
}

// Joins the hunter fixture with a test parameter, so each edge case runs as a test of its own with
// a fresh setup.
class HunterBotEdgeOrientationTest : public HunterFixture,
                                     public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(HunterBotEdgeOrientationTest, FollowsTheEdgeAndTheCrawlDirection) {
    const EdgeCase& c = GetParam();
    HunterBot* hunter = addHunter();
    ASSERT_NE(hunter, nullptr);
    hunter->setPosition(c.place(hunter->getRadius(), screen()));
    startPastForcedPause(hunter);
    if (c.crawl) {
        // A crawl needs its direction fixed as well as the choice itself. A pause has no
        // direction, so the coin in those rows is not used.
        nextChoiceIsCrawl(1.f, c.coin);
    } else {
        setNextFraction(kDrawPause);
    }
    step();
    ASSERT_EQ(hunter->getCurrentState(), c.crawl ? BotStateMoving : BotStatePausing);
    for (engine::Sprite* sprite : spritesOf(hunter)) {
        EXPECT_EQ(sprite->isFlippedX(), c.flipX);
        EXPECT_EQ(sprite->isFlippedY(), c.flipY);
        // Along an edge the rotation is one of the fixed values 0, 90 and -90, so it is compared
        // exactly; leap rotations are computed and allow for rounding.
        EXPECT_EQ(sprite->getRotation(), c.rotation);
    }
    // The sprites have to be turned in the same update that chose the state, with nothing left
    // over for a later frame.
    EXPECT_FALSE(hunter->isTransformRefreshPending());
}

// The last argument names each test after its row. GoogleTest needs these names to be unique and
// made of letters and digits, so a new row needs such a name too.
INSTANTIATE_TEST_SUITE_P(
    Edges, HunterBotEdgeOrientationTest,
    ::testing::Values(EdgeCase{"FloorRight", onFloor, true, 1, true, false, 0.f},
                      EdgeCase{"FloorLeft", onFloor, true, 0, false, false, 0.f},
                      EdgeCase{"FloorPause", onFloor, false, 0, false, false, 0.f},
                      EdgeCase{"RoofRight", onRoof, true, 1, true, true, 0.f},
                      EdgeCase{"RoofLeft", onRoof, true, 0, false, true, 0.f},
                      EdgeCase{"RoofPause", onRoof, false, 0, false, true, 0.f},
                      EdgeCase{"LeftWallDown", onLeftWall, true, 0, true, false, 90.f},
                      EdgeCase{"LeftWallUp", onLeftWall, true, 1, false, false, 90.f},
                      EdgeCase{"LeftWallPause", onLeftWall, false, 0, false, false, 90.f},
                      EdgeCase{"RightWallUp", onRightWall, true, 1, true, false, -90.f},
                      EdgeCase{"RightWallDown", onRightWall, true, 0, false, false, -90.f},
                      EdgeCase{"RightWallPause", onRightWall, false, 0, false, false, -90.f}),
    [](const ::testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

// --- A leap aimed at the cat's own centre ----------------------------------------------------

using HunterBotZeroLeapTest = HunterFixture;

TEST_F(HunterBotZeroLeapTest, HasNoDirectionAndEndsAtItsFirstStep) {
    HunterBot* hunter = addHunter();
    ASSERT_NE(hunter, nullptr);
    const engine::Point at(375.f, 400.f);
    hunter->setPosition(at);
    startPastForcedPause(hunter);
    touchAt(at);  // Also a catch: the leap starts in the catching update.
    setNextFraction(kDrawLeap);
    step();
    ASSERT_EQ(hunter->getCurrentState(), BotStateFlying);
    // The way to the target has length zero and cannot be scaled to length 1, so the direction
    // stays zero instead of becoming not a number. The speed, which depends on the same distance,
    // must stay finite too.
    EXPECT_EQ(hunter->getDirection(), engine::Point::ZERO);
    EXPECT_TRUE(std::isfinite(hunter->getFlightSpeed()));
    EXPECT_GT(hunter->getFreezeTime(), 0.f);
    EXPECT_EQ(hunter->projectTargetDestToBounds(at), at);

    // The finger moves away so that it cannot be caught again and freeze the cat anew. The leap
    // under way keeps its zero direction and does not turn to the new spot.
    touchAt(engine::Point(100.f, 1200.f));
    const int frames =
        stepUntil([hunter] { return hunter->getCurrentState() != BotStateFlying; }, 60);
    ASSERT_GE(frames, 1);
    // Frozen for half a second, then the first update ends it.
    EXPECT_LE(frames, 32);
    EXPECT_LE(hunter->getFreezeTime(), 0.f);
    EXPECT_EQ(hunter->getPosition(), at);
    // A leap that covers no distance still counts as a completed attack.
    EXPECT_EQ(GameManager::getInstance()->getNumOfCompletedAttacks(), 1);
    // And the cat goes on choosing: not a leap straight after a leap.
    setNextFraction(kDrawLeap);
    // The draw would normally mean a leap, but flying has no weight right after one, so it falls
    // to another state. Ruling out no state as well shows that a choice was made.
    step();
    EXPECT_NE(hunter->getCurrentState(), BotStateFlying);
    EXPECT_NE(hunter->getCurrentState(), BotStateNone);
}

TEST_F(HunterBotZeroLeapTest, AProjectionWithoutDirectionReturnsTheTargetKeptInside) {
    HunterBot* hunter = addHunter();
    ASSERT_NE(hunter, nullptr);
    hunter->setPosition(375.f, 400.f);
    // Aiming at its own centre is how the cat gets a zero direction here.
    touchAt(hunter->getPosition());
    hunter->initiateBotFlying();
    ASSERT_EQ(hunter->getDirection(), engine::Point::ZERO);
    // Steps along a zero direction would never reach an edge, so the projection has to return
    // without walking. A target inside comes back unchanged; outside, each axis is clamped on its
    // own, so (-20, 2000) becomes (0, 1334).
    EXPECT_EQ(hunter->projectTargetDestToBounds({200.f, 300.f}), engine::Point(200.f, 300.f));
    EXPECT_EQ(hunter->projectTargetDestToBounds({-20.f, 2000.f}),
              engine::Point(0.f, screen().height));
}

}  // namespace
