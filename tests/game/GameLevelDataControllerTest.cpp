// GameLevelDataController: the level table, level clamping, the increase weight and the
// weighted choice of a hunter's next action.
#include "GameLevelDataController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/base/Ref.h"
#include "support/Rand48Control.h"

namespace {

// Builds a controller for a 300 x 500 screen before each test and fixes the next lrand48 value, so
// that a random choice becomes a function of known inputs. Tests select a level first, because the
// weights and the timer read afterwards belong to the selected row, and then call the getters or
// choose(). The pausing, flying and moving weights form a running sum in that order, and the draw
// is compared with it. The death tests reuse the same setup in a child process.
class GameLevelDataControllerTest : public ::testing::Test {
  protected:
    void SetUp() override { make(engine::Size(300.f, 500.f)); }
    void TearDown() override {
        // The fixture's own reference goes first and the pool is drained after it, so no
        // controller is carried over into the next test.
        controller.reset();
        engine::AutoreleasePool::getInstance().drain();
    }
    // Replaces the current controller, which lets a test rebuild the table for another screen. The
    // assertion leaves only this function when it fails, so a test that calls make() itself would
    // run on with a null controller.
    void make(engine::Size size) {
        controller.reset(GameLevelDataController::create(size));
        ASSERT_NE(controller.get(), nullptr);
    }
    // The choice for a draw of exactly r.
    BotState choose(float r, float timeRemaining, bool lastWasLeap) {
        // The draw is set directly before the choice because the choice takes the next lrand48
        // value. Another draw in between would use it up and leave r without effect.
        setNextFraction(r);
        return controller->generateNextWeightedAction(timeRemaining, BotStateNone, lastWasLeap);
    }

    engine::RefPtr<GameLevelDataController> controller;
};

// One expected row of the table. Fly speed is a multiple of the screen height that falls with the
// level: 750 is 1.5 x 500 and 600 is 1.2 x 500.
struct LevelRow {
    int level;
    float flying, moving, pausing;
    float flySpeed;  // At 300 x 500.
    int numHunters;
    float timer;
};

TEST_F(GameLevelDataControllerTest, BuildsTheEightLevelsFromTheScreenSize) {
    // The three weights of a row add up to 1. Pausing stays at 0.15 while flying gives its share
    // to moving: from level 0 to level 1 flying loses 0.15 and moving gains 0.15. The number of
    // hunters is the level plus 2.
    const LevelRow rows[] = {
        {0, 0.6f, 0.25f, 0.15f, 750.f, 2, 7.99f},    {1, 0.45f, 0.4f, 0.15f, 750.f, 3, 8.99f},
        {2, 0.35f, 0.5f, 0.15f, 700.f, 4, 9.99f},    {3, 0.287f, 0.563f, 0.15f, 700.f, 5, 9.99f},
        {4, 0.245f, 0.605f, 0.15f, 650.f, 6, 9.99f}, {5, 0.22f, 0.63f, 0.15f, 650.f, 7, 9.99f},
        {6, 0.2f, 0.65f, 0.15f, 650.f, 8, 9.99f},    {7, 0.185f, 0.665f, 0.15f, 600.f, 9, 9.99f},
    };
    EXPECT_EQ(controller->getDifficultLevel(), 0);
    for (const LevelRow& row : rows) {
        SCOPED_TRACE(row.level);
        controller->setDifficultLevel(row.level);
        // Weights, factor and timer are stored literals and must come back bit for bit. The two
        // speeds are computed from the screen size, so those comparisons allow for rounding.
        EXPECT_EQ(controller->getBotWeight(BotStateFlying), row.flying);
        EXPECT_EQ(controller->getBotWeight(BotStateMoving), row.moving);
        EXPECT_EQ(controller->getBotWeight(BotStatePausing), row.pausing);
        EXPECT_EQ(controller->getDifficultyIncreaseFactor(), 0.2f);
        EXPECT_FLOAT_EQ(controller->getMoveSpeed(), 50.f);  // A sixth of the width.
        EXPECT_FLOAT_EQ(controller->getFlySpeed(), row.flySpeed);
        EXPECT_EQ(controller->getNumHunters(), row.numHunters);
        EXPECT_EQ(controller->getTimer(), row.timer);
    }
}

TEST_F(GameLevelDataControllerTest, SpeedsAreFractionsOfTheScreen) {
    // Replaces the 300 x 500 controller from SetUp. The expected values are 1080 / 6 = 180 and 1.5
    // x 1920 = 2880 at level 0, then 1.2 x 1920 = 2304 at level 7.
    make(engine::Size(1080.f, 1920.f));
    EXPECT_FLOAT_EQ(controller->getMoveSpeed(), 180.f);
    EXPECT_FLOAT_EQ(controller->getFlySpeed(), 2880.f);
    controller->setDifficultLevel(7);
    EXPECT_FLOAT_EQ(controller->getFlySpeed(), 2304.f);
}

TEST_F(GameLevelDataControllerTest, ClampsTheDifficultyLevelToTheTable) {
    // 8 and -1 are the first values outside the table on either side. The hunter count shows that
    // the row in use is clamped along with the stored level: a request for 12 stores 7 and reads
    // that row's 9 hunters.
    const struct {
        int requested, stored, hunters;
    } cases[] = {{12, 7, 9}, {8, 7, 9}, {7, 7, 9}, {3, 3, 5}, {0, 0, 2}, {-1, 0, 2}, {-50, 0, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested);
        controller->setDifficultLevel(c.requested);
        EXPECT_EQ(controller->getDifficultLevel(), c.stored);
        EXPECT_EQ(controller->getNumHunters(), c.hunters);
    }
    controller->setDifficultLevel(12);
    EXPECT_EQ(controller->getTimer(), 9.99f);
}

TEST_F(GameLevelDataControllerTest, SetLevelDataTakesFlyingMovingPausingInThatOrder) {
    // Values with the same type are all different, so two swapped arguments would show up in a
    // getter. The weights still have to add up to 1, here 0.5 + 0.3 + 0.2, or the call stops the
    // program.
    controller->setLevelData(4, 0.5f, 0.3f, 0.2f, 0.1f, 11.f, 22.f, 33, 4.5f);
    controller->setDifficultLevel(4);
    EXPECT_EQ(controller->getBotWeight(BotStateFlying), 0.5f);
    EXPECT_EQ(controller->getBotWeight(BotStateMoving), 0.3f);
    EXPECT_EQ(controller->getBotWeight(BotStatePausing), 0.2f);
    EXPECT_EQ(controller->getDifficultyIncreaseFactor(), 0.1f);
    EXPECT_EQ(controller->getMoveSpeed(), 11.f);
    EXPECT_EQ(controller->getFlySpeed(), 22.f);
    EXPECT_EQ(controller->getNumHunters(), 33);
    EXPECT_EQ(controller->getTimer(), 4.5f);
}

TEST_F(GameLevelDataControllerTest, IncreaseGrowsFromZeroToTheFactorAsTimeRunsOut) {
    // The results follow factor x (1 - remaining / timer) with level 0's factor of 0.2: 3.995 of
    // 7.99 s left gives 0.2 x 0.5 = 0.1. With a zero timer the plain quotient would be 0 / 0,
    // which is not a number, and the full factor is expected instead.
    const struct {
        float timer, remaining, expected;
    } cases[] = {
        {7.99f, 7.99f, 0.f}, {7.99f, 3.995f, 0.1f}, {7.99f, 0.f, 0.2f},
        {9.99f, 0.f, 0.2f},  {0.f, 0.f, 0.2f},  // A zero timer stays finite.
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.timer << " " << c.remaining);
        const float increase = controller->getIncreasedDifficultyWeight(c.timer, c.remaining);
        EXPECT_TRUE(std::isfinite(increase));
        EXPECT_FLOAT_EQ(increase, c.expected);
    }
}

// One draw and the state it must select; what serves only as the trace label on a failure.
struct ChoiceCase {
    const char* what;
    int level;
    float timeRemaining;
    bool lastWasLeap;
    float r;
    BotState expected;
};

TEST_F(GameLevelDataControllerTest, ChoosesByTheRunningSumOfTheWeights) {
    // Added in single precision and in the controller's order, so the boundary draws below hit the
    // running sum as it is really formed, not its decimal value.
    const float fullSum = 0.15f + 0.6f;  // Level 0, pausing then flying, full time left.
    // The time increase goes to flying, and half of it is taken from each of the other two.
    // Halfway through level 0 it is 0.1, so flying is 0.6 + 0.1, pausing 0.15 - 0.05 and moving
    // 0.25 - 0.05. After a leap, flying's 0.7 is split evenly: 0.1 + 0.35 = 0.45 for pausing and
    // 0.2 + 0.35 = 0.55 for moving.
    const ChoiceCase cases[] = {
        // Worked example: level 0 halfway gives pausing 0.1, flying 0.7, moving 0.2.
        {"halfway, draw 0", 0, 3.995f, false, 0.f, BotStatePausing},
        {"halfway, below 0.1", 0, 3.995f, false, 0.0999f, BotStatePausing},
        {"halfway, above 0.1", 0, 3.995f, false, 0.1001f, BotStateFlying},
        {"halfway, below 0.8", 0, 3.995f, false, 0.7999f, BotStateFlying},
        {"halfway, above 0.8", 0, 3.995f, false, 0.8001f, BotStateMoving},
        // After a leap: pausing 0.45, flying 0, moving 0.55.
        {"halfway after a leap, below 0.45", 0, 3.995f, true, 0.4499f, BotStatePausing},
        {"halfway after a leap, above 0.45", 0, 3.995f, true, 0.4501f, BotStateMoving},
        // Full time: the table's weights; a draw on a boundary goes to the earlier state.
        {"full time, on the pausing boundary", 0, 7.99f, false, 0.15f, BotStatePausing},
        {"full time, just past it", 0, 7.99f, false, std::nextafter(0.15f, 1.f), BotStateFlying},
        {"full time, on the flying boundary", 0, 7.99f, false, fullSum, BotStateFlying},
        {"full time, just past it", 0, 7.99f, false, std::nextafter(fullSum, 1.f), BotStateMoving},
        // Level 7 at the end: pausing 0.05, flying 0.385, moving 0.565.
        {"level 7 at the end, below 0.05", 7, 0.f, false, 0.0499f, BotStatePausing},
        {"level 7 at the end, above 0.05", 7, 0.f, false, 0.0501f, BotStateFlying},
        {"level 7 at the end, below 0.435", 7, 0.f, false, 0.4349f, BotStateFlying},
        {"level 7 at the end, above 0.435", 7, 0.f, false, 0.4351f, BotStateMoving},
        // r = 1: the sum reaches 1 here, so the last state takes it...
        {"draw of 1, sum reaches 1", 0, 7.99f, false, 1.f, BotStateMoving},
        // ...while here rounding leaves the sum just below 1, and pausing is the fallback.
        {"draw of 1, sum below 1", 6, 0.f, true, 1.f, BotStatePausing},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.what);
        controller->setDifficultLevel(c.level);
        EXPECT_EQ(choose(c.r, c.timeRemaining, c.lastWasLeap), c.expected);
    }
}

TEST_F(GameLevelDataControllerTest, ADrawOfOneNeedsTheRoundedUpValue) {
    // The largest 31-bit value rounds up to 2^31 in single precision.
    EXPECT_EQ(fractionOfDraw(rand48::kMaxValue), 1.0f);
    // Just below 2^31 single-precision values lie 128 apart. Taking 128 off the maximum gives 2^31
    // - 129, which rounds to 2^31 - 128 and so stays below 1 after the division.
    EXPECT_LT(fractionOfDraw(rand48::kMaxValue - 128), 1.0f);
}

TEST_F(GameLevelDataControllerTest, NeverLeapsTwiceInARow) {
    // The sweep includes both ends of the draw. A draw of 1 matters most, since rounding can leave
    // the sum below it, and the fallback must then not be a leap either. Steps of 1/64 are exact
    // in single precision.
    for (int level = 0; level <= 7; ++level) {
        controller->setDifficultLevel(level);
        const float timer = controller->getTimer();
        for (float share : {0.f, 0.25f, 0.5f, 0.75f, 1.f}) {
            for (int step = 0; step <= 64; ++step) {
                const float r = step / 64.f;
                SCOPED_TRACE(testing::Message() << level << " " << share << " " << r);
                EXPECT_NE(choose(r, timer * share, true), BotStateFlying);
            }
        }
    }
}

TEST_F(GameLevelDataControllerTest, AForcedStateIsReturnedWithoutADraw) {
    for (BotState forced : {BotStatePausing, BotStateFlying, BotStateMoving}) {
        // The queued value must still be there after the call. Flying is among the forced states
        // although the last action was a leap, so the ban on two leaps in a row holds for weighted
        // choices only.
        setNextLrand48(123456789u);
        EXPECT_EQ(controller->generateNextWeightedAction(1.f, forced, true), forced);
        EXPECT_EQ(lrand48(), 123456789L);
    }
}

TEST_F(GameLevelDataControllerTest, AChoiceDrawsExactlyOneValue) {
    const std::uint32_t first = rand31ForFraction(0.5f);
    setNextLrand48(first);
    controller->generateNextWeightedAction(2.f, BotStateNone, false);
    // lrand48 returns the upper 31 bits of a 48-bit state, so shifting the first value left by 17
    // rebuilds the state behind it. One step from there gives the second value; a choice that drew
    // twice would already have used it.
    const std::uint64_t stateAfterChoice = static_cast<std::uint64_t>(first) << 17;
    EXPECT_EQ(static_cast<std::uint32_t>(lrand48()),
              rand48::output(rand48::step(stateAfterChoice)));
}

// Assertions stop the program; they run in a child process.
class GameLevelDataControllerDeathTest : public GameLevelDataControllerTest {
  protected:
    void SetUp() override {
        // In this style the child runs the test program again from its start, so it builds its own
        // controller through SetUp. The style has to be set before the first death assertion runs.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        GameLevelDataControllerTest::SetUp();
    }
};

TEST_F(GameLevelDataControllerDeathTest, RejectsALevelOutsideTheTable) {
    // The weights are valid, 0.6 + 0.25 + 0.15, so the level alone can stop the program. The text
    // is a pattern looked for in the child's error output.
    EXPECT_DEATH(controller->setLevelData(8, 0.6f, 0.25f, 0.15f, 0.2f, 1.f, 1.f, 2, 1.f),
                 "Classes/GameLevelDataController");
    EXPECT_DEATH(controller->setLevelData(-1, 0.6f, 0.25f, 0.15f, 0.2f, 1.f, 1.f, 2, 1.f),
                 "Classes/GameLevelDataController");
}

TEST_F(GameLevelDataControllerDeathTest, RejectsWeightsThatDoNotAddUpToOne) {
    // These weights add up to 1.1 while the level is valid, which leaves the sum as the reason to
    // stop.
    EXPECT_DEATH(controller->setLevelData(0, 0.5f, 0.3f, 0.3f, 0.2f, 1.f, 1.f, 2, 1.f),
                 "Classes/GameLevelDataController");
    // Exactly 1 in decimals, just below 1 in single precision.
    EXPECT_DEATH(controller->setLevelData(0, 0.01f, 0.78f, 0.21f, 0.2f, 1.f, 1.f, 2, 1.f),
                 "Classes/GameLevelDataController");
}

TEST_F(GameLevelDataControllerDeathTest, RejectsAWeightForNoState) {
    EXPECT_DEATH(controller->getBotWeight(BotStateNone), "Classes/GameLevelDataController");
}

}  // namespace
