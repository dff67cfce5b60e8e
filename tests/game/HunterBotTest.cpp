// HunterBot: set-up and its random draws, the catch test and its freeze, the forced first
// pause, the choice after a leap, crawls into corners, keeping inside the screen and free
// spots on the floor.
#include "HunterBot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "GameManager.h"
#include "ScaleManager.h"
#include "ScreenManager.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrame.h"
#include "engine/storage/FileUtils.h"
#include "support/HunterFixture.h"
#include "support/Rand48Control.h"

namespace {

using huntertest::HunterFixture;
using huntertest::kDrawCrawl;
using huntertest::kDrawLeap;
using huntertest::kDrawPause;

// Asks the node to describe itself and returns the image name from that dump. This works alike for
// a sprite and for the batch node, so tests can compare file names without touching textures. A
// node without art is not told apart here; callers compare against the expected name.
std::string imageOf(const engine::Node* node) {
    engine::NodeDescription description;
    node->describe(description);
    return description.image;
}

// Returns the whole description by value, for tests that check the type and the text as well as
// the image.
engine::NodeDescription describe(const engine::Node* node) {
    engine::NodeDescription description;
    node->describe(description);
    return description;
}

// A draw whose fraction lies within halfWidth of f (and inside [0, 1]).
std::function<bool(std::uint32_t)> fractionNear(float f, float halfWidth) {
    // The clamping makes the window one-sided at the ends: f = 0 with halfWidth 1e-3 accepts 0 to
    // 0.001, half as wide as the window around 0.5. Matching draws are therefore rarer at the
    // ends.
    return fractionWithin(std::max(0.f, f - halfWidth), std::min(1.f, f + halfWidth));
}

// Collects the four pictures so that a rule shared by them all can be checked in one loop. The
// order carries no meaning for the callers.
std::vector<engine::Sprite*> spritesOf(const HunterBot* hunter) {
    return {hunter->getFlyingSprite(), hunter->getRelaxedSprite(), hunter->getSpookedSprite(),
            hunter->getWalkingSprite()};
}

// --- Set-up ----------------------------------------------------------------------------------

using HunterBotSetUpTest = HunterFixture;

// Fixes the four lrand48 draws a new cat takes and checks what each one decided. Since the values
// are given by position, a draw added, dropped or moved during set-up shifts the later ones and
// breaks the expectations.
TEST_F(HunterBotSetUpTest, DrawsTheSoundThenTheVariantThenTheFloorSpot) {
    struct Case {
        std::uint32_t soundNumberDraw;  // n = draw % 9 + 1
        std::uint32_t soundKind;        // draw % 4
        std::uint32_t coin;
        float spot;  // fraction of the fourth draw
        const char* sound;
        const char* relaxedFrame;
    };
    // Draw 4 gives n = 4 % 9 + 1 = 5, and kind 3 puts it into the name: cat_hiss5.wav. Draw 8
    // gives n = 9, yet kind 0 yields cat_fly1.wav, so the number is drawn even where the kind does
    // not use it. Coin 0 picks the first relaxed picture and coin 1 the second.
    const Case cases[] = {
        {4, 3, 0, 0.5f, "cat_hiss5.wav", "cat3_Relaxed1.png"},
        {8, 0, 1, 0.f, "cat_fly1.wav", "cat3_Relaxed2.png"},
        {0, 1, 1, 1.f, "cat_attack1.wav", "cat3_Relaxed2.png"},
        {17, 2, 0, 0.25f, "cat_attack2.wav", "cat3_Relaxed1.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sound);
        // The first draw is set to an exact value, while the next three need only satisfy a
        // condition. lrand48 returns the upper 31 of its 48 state bits, so a fixed first value
        // still leaves 17 bits to vary until the later draws fit.
        ASSERT_TRUE(setNextLrand48Draws(
            c.soundNumberDraw,
            {remainderIs(4, c.soundKind), remainderIs(2, c.coin), fractionNear(c.spot, 1e-3f)}));
        HunterBot* hunter = addHunter();
        ASSERT_NE(hunter, nullptr);
        EXPECT_EQ(hunter->getAttackSoundFile(), c.sound);
        EXPECT_EQ(imageOf(hunter->getRelaxedSprite()), c.relaxedFrame);
        // The spot maps to the middle 80 percent of the width: 0.25 becomes 0.1 + 0.8 x 0.25 =
        // 0.3. The accepted draw may be off by 0.001, which is 0.6 px on a 750 wide screen, hence
        // the tolerance of one pixel.
        EXPECT_NEAR(hunter->getPositionX(), screen().width * (0.1f + 0.8f * c.spot), 1.f);
        EXPECT_EQ(hunter->getPositionY(), hunter->getRadius());
        EXPECT_TRUE(hunter->onGround());
        // Leave the floor so the next cat's spot is its first draw.
        hunter->setPositionY(600.f);
    }
}

TEST_F(HunterBotSetUpTest, BuildsFourSpritesShowingTheRelaxedOne) {
    HunterBot* hunter = addHunter();
    ASSERT_NE(hunter, nullptr);
    EXPECT_EQ(imageOf(hunter->getSpookedSprite()), "cat3_Spooked1.png");
    EXPECT_EQ(imageOf(hunter->getFlyingSprite()), "cat3_Flying.png");
    EXPECT_EQ(imageOf(hunter->getWalkingSprite()), "catwalk0.png");
    for (engine::Sprite* sprite : spritesOf(hunter)) {
        ASSERT_NE(sprite, nullptr);
        // All four pictures sit on the same point by their middle, so switching the visible one
        // keeps the cat centred where it was.
        EXPECT_EQ(sprite->getPosition(), engine::Point::ZERO);
        EXPECT_EQ(sprite->getAnchorPoint(), engine::Point::ANCHOR_MIDDLE);
        EXPECT_FLOAT_EQ(sprite->getScaleX(), 0.9f);
        EXPECT_FLOAT_EQ(sprite->getScaleY(), 0.9f);
        // Exactly one picture may show at a time, and before hunting starts it is the relaxed one.
        // Comparing with the pointer checks both the visible sprite and the three hidden ones.
        EXPECT_EQ(sprite->isVisible(), sprite == hunter->getRelaxedSprite());
    }
    // Three sprites straight on the cat, the walking one inside a batch node on the cat sheet.
    engine::Node* batch = hunter->getWalkingSprite()->getParent();
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->getParent(), hunter);
    auto* batchNode = dynamic_cast<engine::SpriteBatchNode*>(batch);
    ASSERT_NE(batchNode, nullptr);
    EXPECT_EQ(batchNode->getCapacity(), 29);
    EXPECT_EQ(imageOf(batchNode), "cats-0001-default.png");
    EXPECT_EQ(hunter->getRelaxedSprite()->getParent(), hunter);
    EXPECT_EQ(hunter->getSpookedSprite()->getParent(), hunter);
    EXPECT_EQ(hunter->getFlyingSprite()->getParent(), hunter);

    // The spooked picture is 130 high: 0.9 of it, halved.
    EXPECT_FLOAT_EQ(hunter->getRadius(), 58.5f);
    EXPECT_EQ(hunter->getHuntingArea(), screen());
    EXPECT_EQ(hunter->getVisualState(), HunterVisualStateRelaxed);
    EXPECT_EQ(hunter->getCurrentState(), BotStateNone);
    EXPECT_FLOAT_EQ(hunter->getGameTimeRemaining(), 4.0f);
    EXPECT_FALSE(hunter->isReturningToStart());
    EXPECT_FALSE(hunter->wasLastActionFlight());
}

// Samples the walking sprite's frame name twelve times and compares the whole sequence. The cat is
// not hunting and its walking sprite is hidden, so this also shows that the animation runs from
// set-up on, independent of the cat's state. The second round proves that frame 5 is followed by
// frame 0.
TEST_F(HunterBotSetUpTest, TheWalkCyclesThroughSixFramesForever) {
    HunterBot* hunter = addHunter();
    ASSERT_NE(hunter, nullptr);
    engine::Sprite* walking = hunter->getWalkingSprite();
    std::vector<std::string> seen;
    // Two full rounds of 0.6 s, read in the middle of every 0.1 s frame.
    step(3);
    for (int i = 0; i < 12; ++i) {
        seen.push_back(imageOf(walking));
        step(6);
    }
    const std::vector<std::string> expected = {"catwalk0.png", "catwalk1.png", "catwalk2.png",
                                               "catwalk3.png", "catwalk4.png", "catwalk5.png",
                                               "catwalk0.png", "catwalk1.png", "catwalk2.png",
                                               "catwalk3.png", "catwalk4.png", "catwalk5.png"};
    EXPECT_EQ(seen, expected);
}

TEST_F(HunterBotSetUpTest, DoesNothingUntilItStartsHunting) {
    HunterBot* hunter = addHunter();
    ASSERT_NE(hunter, nullptr);
    const engine::Point start = hunter->getPosition();
    touchAt(start);  // Even a finger on it is no catch yet.
    step(120);
    EXPECT_EQ(hunter->getPosition(), start);
    // The per-frame update is what moves the cat and looks for the finger. It is scheduled by
    // startHunting, so before that call even 120 frames with a finger on the cat change nothing.
    EXPECT_FALSE(hunter->isScheduled(&HunterBot::updateTimer));
    EXPECT_FALSE(ScreenManager::getInstance()->wasCursorCaught());
    const engine::NodeDescription description = describe(hunter);
    EXPECT_EQ(description.type, "HunterBot");
    EXPECT_EQ(description.text, "Relaxed/None");
}

TEST_F(HunterBotSetUpTest, TheDumpFollowsTheSpriteAndTheAction) {
    HunterBot* hunter = addHunterOnFloorAt(0.3f);
    ASSERT_NE(hunter, nullptr);
    hunter->startHunting();
    // Fraction 0 gives the shortest pause, 0.1 s or about six frames, so the limit of 20 steps
    // below leaves ample room.
    setNextFraction(0.f);
    step();
    EXPECT_EQ(describe(hunter).text, "Spooked/Pausing");
    // stepUntil yields the number of steps taken, and a negative value means the condition was not
    // met within the limit. The check has to precede the next prepared draw, which is meant for
    // the choice that follows the pause.
    ASSERT_GE(stepUntil([hunter] { return hunter->getCurrentState() == BotStateNone; }, 20), 0);
    nextChoiceIsCrawl(1.f, 1);
    step();
    EXPECT_EQ(describe(hunter).text, "Walking/Moving");
}

TEST_F(HunterBotSetUpTest, WithoutItsArtACatIsEmptyButStillHunts) {
    // No sheets and no files: every frame lookup fails (reported on standard error).
    engine::SpriteFrameCache::destroyInstance();
    engine::TextureCache::destroyInstance();
    engine::FileUtils::getInstance()->clearSearchPaths();
    // The caches and search paths have to be emptied before this call, because the cat looks up
    // its pictures while it is being built.
    HunterBot* hunter = addHunter();
    ASSERT_NE(hunter, nullptr);
    for (engine::Sprite* sprite : spritesOf(hunter)) {
        ASSERT_NE(sprite, nullptr);
    }
    // The radius comes from the height of the spooked picture, so without art it is 0. The floor
    // is then y = 0, the cat still counts as standing on it, and the limits in the loop below
    // widen to the full screen.
    EXPECT_EQ(hunter->getRadius(), 0.f);
    EXPECT_TRUE(hunter->onGround());

    hunter->startHunting();
    // Six hundred frames are ten seconds, long enough for the cat to go through several choices
    // with a radius of 0.
    for (int frame = 0; frame < 600; ++frame) {
        step();
        const engine::Point p = hunter->getPosition();
        ASSERT_TRUE(p.x >= 0.f && p.x <= screen().width && p.y >= 0.f && p.y <= screen().height)
            << "frame " << frame;
    }
}

class HunterBotTabletTest : public HunterFixture {
  protected:
    HunterBotTabletTest() : HunterFixture(engine::Size(1080.f, 1920.f)) {}
};

TEST_F(HunterBotTabletTest, ScalesWithTheScreenAndTakesItsRadiusFromTheSpookedSprite) {
    HunterBot* hunter = addHunter();
    ASSERT_NE(hunter, nullptr);
    const float square = ScaleManager::getInstance()->getSquareScale().width;
    for (engine::Sprite* sprite : spritesOf(hunter)) {
        EXPECT_FLOAT_EQ(sprite->getScaleX(), square * 0.9f);
        EXPECT_FLOAT_EQ(sprite->getScaleY(), square * 0.9f);
    }
    EXPECT_FLOAT_EQ(hunter->getRadius(),
                    hunter->getSpookedSprite()->getBoundingBox().size.height / 2.f);
    // The picture scales with the height ratio: 130 x 1920 / 1334 x 0.9 / 2 is about 84.20. The
    // width ratio 1080 / 750 would give 84.24, so the tolerance of 0.001 is tight enough to tell
    // the two apart.
    EXPECT_NEAR(hunter->getRadius(), 130.f * (1920.f / 1334.f) * 0.9f / 2.f, 1e-3f);
}

// --- Catching the finger -------------------------------------------------------------------

using HunterBotCatchTest = HunterFixture;

// Places the finger at offsets measured in radii and runs one update per case. The limit is the
// straight-line distance and is strict: exactly 2 is a miss and 1.9999 a catch. On the diagonal,
// (1, 1) is 1.41 radii away and caught, while (1.5, 1.5) is 2.12 away and missed, which a check
// per axis would get wrong.
TEST_F(HunterBotCatchTest, OnlyATouchNearerThanTwiceTheRadiusIsACatch) {
    struct Case {
        float dx;
        float dy;
        bool caught;
    };
    // In units of the radius.
    const Case cases[] = {
        {2.f, 0.f, false},    {0.f, 2.f, false}, {-2.f, 0.f, false}, {1.9999f, 0.f, true},
        {0.f, 1.9999f, true}, {1.f, 1.f, true},  {0.f, 0.f, true},   {1.5f, 1.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.dx << ", " << c.dy);
        HunterBot* hunter = addHunterOnFloorAt(0.5f);
        ASSERT_NE(hunter, nullptr);
        const float r = hunter->getRadius();
        const engine::Point at = hunter->getPosition();
        const engine::Point finger(at.x + c.dx * r, at.y + c.dy * r);
        touchAt(finger);
        // The cases at exactly two radii hang on the last bit of the coordinates, so the touch
        // must come back unchanged before the result means anything.
        ASSERT_EQ(ScreenManager::getInstance()->getLastTouchPosition(), finger);
        // The caught flag lives in a shared manager and survives from one case to the next.
        // Without this reset a miss that follows a catch would look like a catch.
        ScreenManager::getInstance()->cursorCaught(false);
        forgetPlayedEffects();

        hunter->startHunting();
        step();

        EXPECT_EQ(ScreenManager::getInstance()->wasCursorCaught(), c.caught);
        EXPECT_EQ(hunter->getFreezeTime() > 0.f, c.caught);
        const std::vector<std::string> scratches = {"cat_scratch2.mp3", "cat_attack2.mp3"};
        EXPECT_EQ(playedEffects(), c.caught ? scratches : std::vector<std::string>{});
        // The catching update still makes its choice.
        EXPECT_EQ(hunter->getCurrentState(), BotStatePausing);
        // Each case uses a fresh cat. The old one has to leave both the scene and the manager's
        // list, or it would go on hunting the same finger and spoil the sounds and the flag of the
        // next case.
        hunter->removeFromParent();
        GameManager::getInstance()->hunters.clear();
    }
}

TEST_F(HunterBotCatchTest, CatchesAgainAfterTheFreezeWhileTheFingerStaysNear) {
    HunterBot* hunter = addHunterOnFloorAt(0.5f);
    ASSERT_NE(hunter, nullptr);
    touchAt(hunter->getPosition());
    hunter->startHunting();
    setNextFraction(1.f);  // A long forced pause: the cat stays put.
    step();
    ASSERT_EQ(playedEffects().size(), 2u);
    step(40);
    // A catch plays two sounds and freezes the cat for half a second, about 30 frames. Forty
    // further steps hold one more catch, not two, so the count goes from 2 to 4.
    EXPECT_EQ(playedEffects().size(), 4u);
}

TEST_F(HunterBotCatchTest, AReturningCatCatchesNothing) {
    HunterBot* hunter = addHunterOnFloorAt(0.5f);
    ASSERT_NE(hunter, nullptr);
    touchAt(hunter->getPosition());
    hunter->startHunting();
    hunter->returnToStartingPosiiton();
    // Drops whatever was played up to here, so the check below covers just the 60 frames of the
    // way home.
    forgetPlayedEffects();
    step(60);
    EXPECT_FALSE(ScreenManager::getInstance()->wasCursorCaught());
    EXPECT_TRUE(playedEffects().empty());
    EXPECT_EQ(hunter->getFreezeTime(), 0.f);
}

// --- The freeze after a catch ----------------------------------------------------------------

using HunterBotFreezeTest = HunterFixture;

TEST_F(HunterBotFreezeTest, ACrawlingCatHoldsStillForHalfASecond) {
    HunterBot* hunter = addHunterOnFloorAt(0.3f);
    ASSERT_NE(hunter, nullptr);
    startPastForcedPause(hunter);
    nextChoiceIsCrawl(2.2f, 1);
    // The first step makes the choice and the others move the cat. Coin 1 sends it to the right,
    // which is why its x must grow during the catch below.
    step(4);
    ASSERT_EQ(hunter->getCurrentState(), BotStateMoving);

    touchAt(hunter->getPosition());
    const float before = hunter->getPositionX();
    step();  // The catch; this update still takes its step.
    ASSERT_TRUE(ScreenManager::getInstance()->wasCursorCaught());
    EXPECT_GT(hunter->getPositionX(), before);
    // The finger moves away, to a point far beyond two radii. If it stayed near, the cat would
    // catch it again as soon as the freeze ended and the end of the hold could not be seen.
    touchAt(engine::Point(screen().width * 0.5f, screen().height * 0.5f));

    const engine::Point held = hunter->getPosition();
    // Half a second is 30 frames. The hold is checked for 29 of them and the first move is then
    // expected within three more steps, which leaves room for rounding in the summed frame times.
    for (int frame = 0; frame < 29; ++frame) {
        step();
        ASSERT_EQ(hunter->getPosition(), held) << "frame " << frame;
    }
    EXPECT_GE(stepUntil([&] { return hunter->getPosition() != held; }, 3), 1);
    // The freeze suspends the crawl without ending it. Its 2.2 s are far from over, so the cat
    // carries on with the same action and makes no new choice.
    EXPECT_EQ(hunter->getCurrentState(), BotStateMoving);
}

TEST_F(HunterBotFreezeTest, APauseEndingDuringTheFreezeIsFollowedByAChoiceRightAfterIt) {
    HunterBot* hunter = addHunterOnFloorAt(0.3f);
    ASSERT_NE(hunter, nullptr);
    touchAt(hunter->getPosition());
    hunter->startHunting();
    setNextFraction(0.f);  // The forced pause lasts 0.1 s: it ends inside the freeze.
    step();
    ASSERT_GT(hunter->getFreezeTime(), 0.f);
    ASSERT_EQ(hunter->getCurrentState(), BotStatePausing);
    touchAt(engine::Point(screen().width * 0.5f, screen().height * 0.5f));

    // The pause runs out after about 6 frames and the freeze after about 30, so ten more steps
    // land between the two.
    step(10);
    EXPECT_EQ(hunter->getCurrentState(), BotStateNone) << "the timer fires while frozen";
    nextChoiceIsCrawl(1.f, 0);
    // With its pause over, the cat must stay without an action for as long as it is frozen. The
    // prepared draws also depend on this: an update that chose during the freeze would use them up
    // too early.
    while (hunter->getFreezeTime() > 0.f) {
        ASSERT_EQ(hunter->getCurrentState(), BotStateNone);
        step();
    }
    step();
    EXPECT_EQ(hunter->getCurrentState(), BotStateMoving);
}

// --- Choosing the next action ----------------------------------------------------------------

using HunterBotChoiceTest = HunterFixture;

TEST_F(HunterBotChoiceTest, TheFirstChoiceAfterStartingIsAPauseWithoutAWeightedDraw) {
    HunterBot* hunter = addHunterOnFloorAt(0.3f);
    ASSERT_NE(hunter, nullptr);
    hunter->startHunting();
    EXPECT_TRUE(hunter->isScheduled(&HunterBot::updateTimer));
    EXPECT_EQ(hunter->getVisualState(), HunterVisualStateSpooked);
    // A weighted choice would leap on this draw; here it only sets the pause to 0.8 s.
    setNextFraction(kDrawLeap);
    step();
    EXPECT_EQ(hunter->getCurrentState(), BotStatePausing);
    EXPECT_EQ(hunter->getVisualState(), HunterVisualStateSpooked);
    // A pause of 0.8 s is 48 frames at 60 per second. One frame either way allows for rounding in
    // the timer.
    const int frames =
        stepUntil([hunter] { return hunter->getCurrentState() == BotStateNone; }, 100);
    EXPECT_NEAR(frames, 48, 1);
}

// Calling startHunting asks for a forced pause, but an update that finds an action running
// discards the request. The test starts hunting again in mid-crawl and then offers a leap draw: a
// flying cat proves that the choice was weighted, since a pause still owed would have shown as
// Pausing.
TEST_F(HunterBotChoiceTest, TheForcedPauseIsDroppedWhenAnActionIsRunning) {
    HunterBot* hunter = addHunterOnFloorAt(0.3f);
    ASSERT_NE(hunter, nullptr);
    startPastForcedPause(hunter);
    nextChoiceIsCrawl(0.5f, 1);
    step();
    ASSERT_EQ(hunter->getCurrentState(), BotStateMoving);

    hunter->startHunting();  // As the scene does at the next level, mid-crawl.
    EXPECT_TRUE(hunter->isScheduled(&HunterBot::updateTimer));
    step();
    ASSERT_GE(stepUntil([hunter] { return hunter->getCurrentState() == BotStateNone; }, 60), 0);
    // Set only once the crawl is over, right before the update that chooses, so that nothing else
    // can use up the draw.
    setNextFraction(kDrawLeap);
    step();
    EXPECT_EQ(hunter->getCurrentState(), BotStateFlying);
}

class HunterBotAfterALeapTest : public HunterFixture,
                                public ::testing::WithParamInterface<float> {};

// Makes the cat leap, waits until it lands and offers it a given draw for the next choice. The
// result must be some action other than a leap, and choosing it clears the memory of the last
// flight, so a leap is ruled out for one choice and not for good.
TEST_P(HunterBotAfterALeapTest, NeverLeapsTwiceInARow) {
    HunterBot* hunter = addHunterOnFloorAt(0.3f);
    ASSERT_NE(hunter, nullptr);
    startPastForcedPause(hunter);
    setNextFraction(kDrawLeap);
    step();
    ASSERT_EQ(hunter->getCurrentState(), BotStateFlying);
    EXPECT_TRUE(hunter->wasLastActionFlight());
    // It leaps through the finger: every step within reach is a catch and half a second of
    // freeze, so the leap takes a few seconds.
    ASSERT_GE(stepUntil([hunter] { return hunter->getCurrentState() == BotStateNone; }, 900), 0);

    setNextFraction(GetParam());
    step();
    EXPECT_NE(hunter->getCurrentState(), BotStateFlying);
    EXPECT_NE(hunter->getCurrentState(), BotStateNone);
    EXPECT_FALSE(hunter->wasLastActionFlight());
}

// The fractions include both ends and the very draw that started the first leap, so the rule is
// tested where an unrestricted choice would leap again.
INSTANTIATE_TEST_SUITE_P(Draws, HunterBotAfterALeapTest,
                         ::testing::Values(0.f, kDrawPause, 0.3f, kDrawLeap, 0.79f, kDrawCrawl,
                                           1.f));

// --- Crawling --------------------------------------------------------------------------------

using HunterBotCrawlTest = HunterFixture;

// Starts a crawl 20 px from a wall with far more time than it needs. At 750 / 6 = 125 px per
// second the cat covers about 2.1 px a frame and arrives after about 10 frames, while 2.2 s would
// be 132. The wall, not the timer, has to end the crawl.
TEST_F(HunterBotCrawlTest, StopsAtTheWallBeforeItsTimeAndStandsInTheCorner) {
    struct Case {
        int coin;
        bool left;
    };
    for (const Case c : {Case{0, true}, Case{1, false}}) {
        SCOPED_TRACE(c.left ? "toward the left wall" : "toward the right wall");
        HunterBot* hunter = addHunter();
        ASSERT_NE(hunter, nullptr);
        const float r = hunter->getRadius();
        const float start = c.left ? r + 20.f : screen().width - r - 20.f;
        hunter->setPosition(start, r);
        startPastForcedPause(hunter);
        nextChoiceIsCrawl(2.2f, c.coin);
        step();
        ASSERT_EQ(hunter->getCurrentState(), BotStateMoving);
        EXPECT_EQ(hunter->getDirection(), engine::Point(c.coin ? 1.f : -1.f, 0.f));
        EXPECT_TRUE(hunter->isScheduled(&HunterBot::endBotMoving));

        // 20 px at a sixth of the width per second: well under the 2.2 s of the crawl.
        const int frames =
            stepUntil([hunter] { return hunter->getCurrentState() == BotStateNone; }, 30);
        ASSERT_GE(frames, 1);
        // Reaching the wall must also cancel the timer for the end of the crawl. If it stayed
        // scheduled, it would fire about two seconds later, in the middle of some other action.
        EXPECT_FALSE(hunter->isScheduled(&HunterBot::endBotMoving));
        // Exact equality is intended: the edge checks compare without tolerance, so a cat resting
        // a fraction beside this value would not count as being on the wall.
        EXPECT_EQ(hunter->getPositionX(), c.left ? r : screen().width - r);
        EXPECT_EQ(hunter->getPositionY(), r);
        EXPECT_TRUE(hunter->onGround());
        EXPECT_EQ(hunter->onLeftWall(), c.left);
        EXPECT_EQ(hunter->onRightWall(), !c.left);

        // In the corner the floor wins, and the next updates keep re-orienting.
        setNextLrand48Draws(rand31ForFraction(kDrawPause), {fractionWithin(0.9f, 1.f)});
        step();
        EXPECT_EQ(hunter->getCurrentState(), BotStatePausing);
        EXPECT_TRUE(hunter->isTransformRefreshPending());
        // The cat touches the floor and a wall at once. No rotation and no flip is the pose for
        // the floor, so the floor takes precedence.
        EXPECT_EQ(hunter->getSpookedSprite()->getRotation(), 0.f);
        EXPECT_FALSE(hunter->getSpookedSprite()->isFlippedY());
        hunter->removeFromParent();
        GameManager::getInstance()->hunters.clear();
    }
}

TEST_F(HunterBotCrawlTest, OnOpenFloorACrawlLastsItsDrawnTime) {
    HunterBot* hunter = addHunterOnFloorAt(0.5f);
    ASSERT_NE(hunter, nullptr);
    // Taken before the crawl begins, so that the distance includes each of its steps.
    const float x0 = hunter->getPositionX();
    startPastForcedPause(hunter);
    nextChoiceIsCrawl(0.5f, 0);
    step();
    ASSERT_EQ(hunter->getVisualState(), HunterVisualStateWalking);
    const int frames =
        stepUntil([hunter] { return hunter->getCurrentState() == BotStateNone; }, 60);
    EXPECT_NEAR(frames, 30, 1);
    // A sixth of the width per second, to the left, for about half a second.
    EXPECT_NEAR(x0 - hunter->getPositionX(), screen().width / 6.f * 0.5f, 3.f);
    EXPECT_EQ(hunter->getPositionY(), hunter->getRadius());
}

TEST_F(HunterBotCrawlTest, CrawlsAlongTheEdgeItIsOn) {
    struct Case {
        const char* edge;
        // A plain function pointer is enough because the lambdas capture nothing. The position has
        // to be worked out later, since the radius is known only once the case's cat exists.
        engine::Point (*place)(float r, engine::Size s);
        int coin;
        engine::Point direction;
    };
    // The edge decides the axis and the coin the sign: 1 means right or up, 0 means left or down.
    // The floor and the roof use x, the two walls use y.
    const Case cases[] = {
        {"floor",
         [](float r, engine::Size s) { return engine::Point(s.width / 2, r); },
         1,
         {1.f, 0.f}},
        {"roof",
         [](float r, engine::Size s) { return engine::Point(s.width / 2, s.height - r); },
         0,
         {-1.f, 0.f}},
        {"left wall",
         [](float r, engine::Size s) { return engine::Point(r, s.height / 3); },
         1,
         {0.f, 1.f}},
        {"right wall",
         [](float r, engine::Size s) { return engine::Point(s.width - r, s.height / 3); },
         0,
         {0.f, -1.f}},
        // On no edge the last direction (none yet) is kept.
        {"nowhere",
         [](float, engine::Size s) { return engine::Point(s.width / 2, s.height / 3); },
         1,
         {0.f, 0.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        HunterBot* hunter = addHunter();
        ASSERT_NE(hunter, nullptr);
        hunter->setPosition(c.place(hunter->getRadius(), screen()));
        startPastForcedPause(hunter);
        nextChoiceIsCrawl(1.f, c.coin);
        step();
        ASSERT_EQ(hunter->getCurrentState(), BotStateMoving);
        EXPECT_EQ(hunter->getDirection(), c.direction);
        // A new cat for each case matters for the last one, which expects the direction of a cat
        // that has not crawled yet.
        hunter->removeFromParent();
        GameManager::getInstance()->hunters.clear();
    }
}

// --- Edges and keeping inside ---------------------------------------------------------------

using HunterBotEdgeTest = HunterFixture;

// Checks the corrected position and the result, which is true if at least one axis was changed.
// Positions exactly on the limits count as inside. The cases with both axes out of range, such as
// (-5, -5) becoming (r, r), show that correcting one axis does not undo the other.
TEST_F(HunterBotEdgeTest, CapPositionCorrectsEachAxisFromThePositionOnEntry) {
    HunterBot* hunter = addHunter();
    ASSERT_NE(hunter, nullptr);
    const float r = hunter->getRadius();
    const float w = screen().width;
    const float h = screen().height;
    struct Case {
        engine::Point in;
        engine::Point out;
        bool capped;
    };
    const Case cases[] = {
        {{300.f, 500.f}, {300.f, 500.f}, false},    {{r, r}, {r, r}, false},
        {{w - r, h - r}, {w - r, h - r}, false},    {{r - 0.5f, 500.f}, {r, 500.f}, true},
        {{w, 500.f}, {w - r, 500.f}, true},         {{300.f, -40.f}, {300.f, r}, true},
        {{300.f, h + 3.f}, {300.f, h - r}, true},   {{-5.f, -5.f}, {r, r}, true},
        {{w + 9.f, h + 9.f}, {w - r, h - r}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.in.x << ", " << c.in.y);
        hunter->setPosition(c.in);
        EXPECT_EQ(hunter->capPosition(), c.capped);
        EXPECT_EQ(hunter->getPosition(), c.out);
    }
}

TEST_F(HunterBotEdgeTest, EdgesAreExactComparisons) {
    HunterBot* hunter = addHunter();
    ASSERT_NE(hunter, nullptr);
    const float r = hunter->getRadius();
    const float w = screen().width;
    const float h = screen().height;
    struct Case {
        engine::Point at;
        bool roof, ground, left, right;
    };
    // std::nextafter gives the neighbouring float, the smallest possible shift, and that alone
    // takes the cat off the edge. In a corner two edges hold at once. The limits are written as h
    // - r and w - r so that they round the same way as the values the cat compares with.
    const Case cases[] = {
        {{300.f, r}, false, true, false, false},
        {{300.f, std::nextafter(r, 1e9f)}, false, false, false, false},
        {{300.f, h - r}, true, false, false, false},
        {{r, 500.f}, false, false, true, false},
        {{std::nextafter(r, 0.f), 500.f}, false, false, false, false},
        {{w - r, 500.f}, false, false, false, true},
        {{r, h - r}, true, false, true, false},
        {{w - r, r}, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.at.x << ", " << c.at.y);
        hunter->setPosition(c.at);
        EXPECT_EQ(hunter->onRoof(), c.roof);
        EXPECT_EQ(hunter->onGround(), c.ground);
        EXPECT_EQ(hunter->onLeftWall(), c.left);
        EXPECT_EQ(hunter->onRightWall(), c.right);
        EXPECT_EQ(hunter->onWall(), c.left || c.right);
    }
}

// --- Free spots on the floor -----------------------------------------------------------------

using HunterBotFloorSpotTest = HunterFixture;

// The first draw picks a spot between 0.1 and 0.9 of the width. If another cat on the floor is
// within 0.05 of it, a second draw picks a spot in the widest gap, shrunk by 0.05 at both ends.
// Each case checks the spot and how many draws were taken.
TEST_F(HunterBotFloorSpotTest, AvoidsOtherCatsByDrawingInTheWidestGap) {
    struct Case {
        const char* name;
        std::vector<float> othersPx;  // x of the cats on the floor, on a 750 wide screen
        float firstDraw;              // fraction of the first draw
        bool drawsAgain;
        float lo, hi;  // where the second draw lands, when there is one
    };
    // The tie case lists its cats from right to left, so the gaps have to come from sorted
    // positions. On the crowded floor the cats stand 60 px or 0.08 apart: taking 0.05 off both
    // ends leaves less than nothing, and the range falls back to 0.1 to 0.9.
    const Case cases[] = {
        // 0.32 is within 0.05 of 0.3: the widest gap is 0.45 to 0.9, shrunk to 0.5 to 0.85.
        {"worked example", {225.f, 337.5f}, (0.32f - 0.1f) / 0.8f, true, 0.5f, 0.85f},
        {"empty floor", {}, 0.5f, false, 0.f, 0.f},
        {"far from the others", {225.f, 337.5f}, (0.7f - 0.1f) / 0.8f, false, 0.f, 0.f},
        // At 0.14 and 0.52 the gaps 0.14-0.52 and 0.52-0.9 are equal in single precision:
        // the tie goes to the left one, shrunk to 0.19-0.47.
        {"tie keeps the left gap", {390.f, 105.f}, 0.5f, true, 0.19f, 0.47f},
        // Every gap is 0.08: shrunk it is empty, so the whole floor is used.
        {"crowded floor",
         {75.f, 135.f, 195.f, 255.f, 315.f, 375.f, 435.f, 495.f, 555.f, 615.f, 675.f},
         0.5f,
         true,
         0.1f,
         0.9f},
    };
    // The pixel positions below stand for the intended fractions only at this width: 225 / 750 =
    // 0.3.
    ASSERT_EQ(screen().width, 750.f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HunterBot* subject = addHunter();
        ASSERT_NE(subject, nullptr);
        subject->setPosition(300.f, 500.f);  // Off the floor: it does not count itself.
        for (float x : c.othersPx) {
            HunterBot* other = addHunter();
            ASSERT_NE(other, nullptr);
            other->setPosition(x, other->getRadius());
        }
        // A cat that is not on the floor is not in the way.
        HunterBot* climber = addHunter();
        ASSERT_NE(climber, nullptr);
        // It hangs one pixel above the floor, right where the first draw lands. If its height were
        // ignored, the cases that expect a single draw would draw again.
        climber->setPosition(screen().width * 0.1f + screen().width * 0.8f * c.firstDraw,
                             climber->getRadius() + 1.f);

        for (float second : {0.f, 0.5f, 1.f}) {
            SCOPED_TRACE(testing::Message() << "second draw " << second);
            const std::uint32_t first = rand31ForFraction(c.firstDraw);
            // What the generator gives after the first draw, if it is chosen exactly.
            const std::uint32_t afterOne = rand48::output(rand48::step(std::uint64_t{first} << 17));
            if (c.drawsAgain) {
                // The second draw has to fall within 0.0001 of the wanted fraction. Of the 2^17
                // states that share the first value, about 26 fit, or half as many at the ends 0
                // and 1.
                ASSERT_TRUE(setNextLrand48Draws(first, {fractionNear(second, 1e-4f)}));
            } else {
                setNextLrand48(first);
            }
            const engine::Point spot = subject->getRandomGroundPosition();
            EXPECT_EQ(spot.y, subject->getRadius());
            const float fraction = spot.x / screen().width;
            if (c.drawsAgain) {
                // Interpolates within the gap: in the worked example the second draws 0, 0.5 and 1
                // land at 0.5, 0.675 and 0.85.
                EXPECT_NEAR(fraction, c.lo + second * (c.hi - c.lo), 1e-3f);
            } else {
                EXPECT_NEAR(fraction, 0.1f + 0.8f * c.firstDraw, 1e-5f);
                // Takes the generator's next value itself. It matches the precomputed one only if
                // the search for a spot used exactly one draw, so no other draw may come between
                // the two.
                EXPECT_EQ(static_cast<std::uint32_t>(lrand48()), afterOne)
                    << "only one draw was taken";
            }
        }
        // Cats left over on the floor would narrow the gaps of the next case, so all of them leave
        // the scene before the list that names them is emptied.
        for (HunterBot* hunter : GameManager::getInstance()->hunters) {
            hunter->removeFromParent();
        }
        GameManager::getInstance()->hunters.clear();
    }
}

}  // namespace
