// Random: the engine's generator stays in range and leaves the game's rand48 sequence alone.
#include "engine/base/Random.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace {

TEST(RandomTest, DrawsStayInRangeAndVary) {
    engine::Random random(42);
    std::set<float> seen;
    for (int i = 0; i < 100000; ++i) {
        const float f = random.nextFloat();
        ASSERT_GE(f, 0.f);
        ASSERT_LT(f, 1.f);
        const float m = random.nextMinus1To1();
        ASSERT_GE(m, -1.f);
        ASSERT_LT(m, 1.f);
        seen.insert(f);
    }
    // The set drops repeats: a few of the 100000 draws may collide, but a stuck or short-cycled
    // generator falls below 90000.
    EXPECT_GT(seen.size(), 90000u);
    engine::Random same(42);
    EXPECT_EQ(same.nextFloat(), engine::Random(42).nextFloat());
}

TEST(RandomTest, TheEngineGeneratorDoesNotTouchRand48) {
    srand48(7);
    const long expected = lrand48();
    // Seeding again rewinds the sequence, so the final lrand48 must repeat the first draw unless
    // the engine's draws moved the shared state.
    srand48(7);
    for (int i = 0; i < 1000; ++i) {
        engine::Random::engineGenerator().next();
        engine::Random::engineGenerator().nextFloat();
    }
    EXPECT_EQ(lrand48(), expected);
}

}  // namespace
