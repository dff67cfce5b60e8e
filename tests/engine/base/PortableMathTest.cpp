// PortableMath: the correctly rounded result (from the C library's long double functions) for
// a sweep of the arguments the game uses, the special values, and a few exact bits that the
// browser build must give too.
#include "engine/base/PortableMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>

namespace engine::math {
namespace {

std::uint32_t bits(float value) {
    // Comparing bit patterns tells 0 from -0, which == calls equal, and counts a result one unit
    // off in the last place as wrong. Copying the bytes reads the pattern without breaking the
    // aliasing rules a pointer cast would.
    std::uint32_t b = 0;
    std::memcpy(&b, &value, sizeof b);
    return b;
}

// Arguments spread over [low, high), the same every run.
class Sweep {
  public:
    Sweep(float low, float high) : low_(low), high_(high) {}
    float next() {
        // The unsigned product wraps modulo 2^64, which C++ defines, so the sequence is the same
        // on each machine.
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        // The shift leaves the top 24 bits, and a float holds 24-bit integers exactly. Dividing by
        // 2^24 = 16777216 therefore rounds nothing and unit stays in [0, 1).
        const float unit = static_cast<float>(state_ >> 40) / 16777216.f;
        return low_ + (high_ - low_) * unit;
    }

  private:
    float low_;
    float high_;
    std::uint64_t state_ = 7;
};

TEST(PortableMath, GivesTheCorrectlyRoundedResultOverWhatTheGameComputes) {
    struct Case {
        const char* name;
        float low, high;  // the first argument's range; the second's is [lowB, highB)
        // One-argument functions give 0 for both ends, so the second sweep yields 0 and their
        // lambdas ignore it.
        float lowB, highB;
        // The unqualified calls in these lambdas find the functions of engine::math before the C
        // library's global ones.
        std::function<float(float, float)> ours;
        std::function<long double(long double, long double)> exact;
    };
    const Case cases[] = {
        // Rotations and particle angles in radians, easing phases, leaps' aims, easing powers.
        {"sin", -7.f, 7.f, 0.f, 0.f, [](float x, float) { return sin(x); },
         [](long double x, long double) { return sinl(x); }},
        {"cos", -7.f, 7.f, 0.f, 0.f, [](float x, float) { return cos(x); },
         [](long double x, long double) { return cosl(x); }},
        {"sin of a turned node", -4000.f, 4000.f, 0.f, 0.f, [](float x, float) { return sin(x); },
         [](long double x, long double) { return sinl(x); }},
        {"atan2", -2000.f, 2000.f, -2000.f, 2000.f, [](float y, float x) { return atan2(y, x); },
         [](long double y, long double x) { return atan2l(y, x); }},
        {"pow", 0.f, 2.f, 0.1f, 5.f, [](float x, float y) { return pow(x, y); },
         [](long double x, long double y) { return powl(x, y); }},
        {"exp2", -10.f, 10.f, 0.f, 0.f, [](float e, float) { return pow(2.f, e); },
         [](long double e, long double) { return powl(2.0L, e); }},
        {"hypot", -2000.f, 2000.f, -2000.f, 2000.f, [](float x, float y) { return hypot(x, y); },
         [](long double x, long double y) { return hypotl(x, y); }},
    };
    for (const Case& c : cases) {
        Sweep a(c.low, c.high);
        Sweep b(c.lowB, c.highB);
        int wrong = 0;
        for (int i = 0; i < 200000; ++i) {
            const float x = a.next();
            const float y = b.next();
            // Floats widen to long double exactly, so the reference is rounded to float once, in
            // this cast.
            const float expected = static_cast<float>(c.exact(x, y));
            // The count goes up at each mismatch but only the first three are printed. The order
            // of the && matters: a matching result must not reach the increment.
            if (bits(c.ours(x, y)) != bits(expected) && ++wrong <= 3)
                ADD_FAILURE() << c.name << "(" << x << ", " << y << ") = " << c.ours(x, y)
                              << ", not " << expected;
        }
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

TEST(PortableMath, SpecialValuesAreTheCLibrarys) {
    const float inf = std::numeric_limits<float>::infinity();
    const float pi = static_cast<float>(M_PI);
    const float halfPi = static_cast<float>(M_PI / 2);
    struct Case {
        float got;
        float expected;
    };
    // Zeros carry their sign through the bit comparison: atan2(0, -1) is pi while atan2(-0, -1) is
    // -pi. 2^-200 is far below the smallest float, 2^-149, and gives 0; 2^200 is past the largest,
    // just under 2^128, and gives infinity.
    const Case cases[] = {
        {sin(0.f), 0.f},
        {sin(-0.f), -0.f},
        {cos(0.f), 1.f},
        {atan2(0.f, -1.f), pi},
        {atan2(-0.f, -1.f), -pi},
        {atan2(0.f, 1.f), 0.f},
        {atan2(1.f, 0.f), halfPi},
        {atan2(-1.f, -0.f), -halfPi},
        {atan2(0.f, -0.f), pi},
        {atan2(1.f, 1.f), static_cast<float>(M_PI / 4)},
        {atan2(inf, -inf), static_cast<float>(3 * M_PI / 4)},
        {atan2(3.f, inf), 0.f},
        {pow(0.f, 2.f), 0.f},
        {pow(0.f, -1.f), inf},
        {pow(-0.f, -1.f), -inf},
        {pow(-2.f, 3.f), -8.f},
        {pow(2.f, 10.f), 1024.f},
        {pow(1.f, inf), 1.f},
        {pow(0.5f, inf), 0.f},
        {pow(7.f, 0.f), 1.f},
        {pow(2.f, -200.f), 0.f},
        {pow(2.f, 200.f), inf},
        {hypot(3.f, 4.f), 5.f},
        {hypot(-inf, 1.f), inf},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(bits(cases[i].got), bits(cases[i].expected)) << "case " << i;
    // A NaN has many bit patterns, so these ask for any NaN instead of going through the table.
    EXPECT_TRUE(std::isnan(pow(-2.f, 0.5f)));
    EXPECT_TRUE(std::isnan(sin(inf)));
    EXPECT_TRUE(std::isnan(atan2(std::nanf(""), 1.f)));
}

TEST(PortableMath, TheCLibrarysFunctionsOnlyWhenAskedFor) {
    // An argument where this machine's C library and the correctly rounded result part.
    float x = 0.f;
    // x stays 0 until an argument is found. That works as a marker because both functions give 0
    // for y = 0 and so cannot part there.
    Sweep sweep(-2000.f, 2000.f);
    for (int i = 0; i < 100000 && x == 0.f; ++i) {
        const float y = sweep.next();
        if (std::atan2(y, 1000.f) != atan2(y, 1000.f))
            x = y;
    }
    if (x == 0.f)
        GTEST_SKIP() << "this C library rounds atan2f correctly";
    EXPECT_FALSE(usesCLibraryFunctions());
    // The switch outlives the call, so it is turned back off before the test ends. The checks are
    // EXPECT, not ASSERT, so a failure in between does not skip that.
    useCLibraryFunctions(true);
    EXPECT_EQ(bits(atan2(x, 1000.f)), bits(std::atan2(x, 1000.f)));
    useCLibraryFunctions(false);
    EXPECT_NE(bits(atan2(x, 1000.f)), bits(std::atan2(x, 1000.f)));
}

}  // namespace
}  // namespace engine::math
