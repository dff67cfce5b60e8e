// The rand48 test helper itself: hunters' and the level model's tests rely on it.
#include "support/Rand48Control.h"

#include <gtest/gtest.h>

namespace {

// The values run over the whole 31-bit range of lrand48, both ends included, so a test may ask for
// 0 or 0x7FFFFFFF as freely as for any draw between them.
TEST(Rand48ControlTest, MakesTheNextDrawAnyValue) {
    for (std::uint32_t value : {0u, 1u, 2u, 12345u, 0x40000000u, 0x7FFFFFFEu, 0x7FFFFFFFu}) {
        setNextLrand48(value);
        EXPECT_EQ(lrand48(), static_cast<long>(value));
    }
}

TEST(Rand48ControlTest, LeavesTheGeneratorRunningNormally) {
    setNextLrand48(777);
    lrand48();
    const long second = lrand48();
    // lrand48 gives the top 31 bits of a 48-bit state, so a draw of 777 stands for the state 777
    // << 17. One step on from there must give the second draw.
    EXPECT_EQ(static_cast<std::uint32_t>(second),
              rand48::output(rand48::step(std::uint64_t{777} << 17)));
}

TEST(Rand48ControlTest, TurnsFractionsIntoDraws) {
    for (float r : {0.f, 0.1f, 0.15f, 0.32f, 0.5f, 0.8001f, 0.999f, 1.f}) {
        EXPECT_EQ(fractionOfDraw(rand31ForFraction(r)), r) << r;
    }
}

TEST(Rand48ControlTest, ConstrainsFollowingDraws) {
    ASSERT_TRUE(setNextLrand48Draws(42, {remainderIs(4, 3), fractionWithin(0.3f, 0.31f)}));
    EXPECT_EQ(lrand48(), 42);
    EXPECT_EQ(lrand48() % 4, 3);
    const float r = fractionOfDraw(static_cast<std::uint32_t>(lrand48()));
    EXPECT_GE(r, 0.3f);
    EXPECT_LE(r, 0.31f);
    // A condition that accepts no draw has to end in false, not in an endless search.
    EXPECT_FALSE(setNextLrand48Draws(42, {[](std::uint32_t) { return false; }}));
}

}  // namespace
