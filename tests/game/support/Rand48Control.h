// Test control over the C library's rand48 generator: make the next lrand48() return a chosen
// value, so tests can state draws ("r = 1.0", "x = 0.32") instead of searching for seeds.
//
// lrand48 steps X' = (a * X + c) mod 2^48 (a = 0x5DEECE66D, c = 0xB) and returns the high 31
// bits of X'. To get v next, pick X' = v << 17 and step back: X = a^-1 * (X' - c) mod 2^48
// (a is odd, so it has an inverse). seed48 installs X and restores the default a and c.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <initializer_list>

namespace rand48 {

inline constexpr std::uint64_t kMask48 = (std::uint64_t{1} << 48) - 1;
inline constexpr std::uint64_t kMultiplier = 0x5DEECE66DULL;
inline constexpr std::uint64_t kAddend = 0xBULL;
inline constexpr std::uint32_t kMaxValue = 0x7FFFFFFFu;

// The inverse of an odd number modulo 2^64 by Newton's iteration (each step doubles the bits).
constexpr std::uint64_t inverseModPow2(std::uint64_t odd) {
    std::uint64_t inverse = odd;  // Right in the low 3 bits.
    for (int i = 0; i < 5; ++i) {
        inverse *= 2 - odd * inverse;
    }
    return inverse;
}
inline constexpr std::uint64_t kInverseMultiplier = inverseModPow2(kMultiplier) & kMask48;
static_assert(((kInverseMultiplier * kMultiplier) & kMask48) == 1);

constexpr std::uint64_t step(std::uint64_t state) {
    return (kMultiplier * state + kAddend) & kMask48;
}
constexpr std::uint64_t stepBack(std::uint64_t state) {
    return (kInverseMultiplier * ((state - kAddend) & kMask48)) & kMask48;
}
constexpr std::uint32_t output(std::uint64_t state) {
    return static_cast<std::uint32_t>(state >> 17);
}

// Installs the state whose next step is `next`.
inline void installStateBefore(std::uint64_t next) {
    const std::uint64_t x = stepBack(next);
    unsigned short words[3] = {static_cast<unsigned short>(x & 0xFFFF),
                               static_cast<unsigned short>((x >> 16) & 0xFFFF),
                               static_cast<unsigned short>((x >> 32) & 0xFFFF)};
    seed48(words);
}

}  // namespace rand48

// The state lrand48 starts in when nothing seeds it, as in a fresh process (glibc starts from
// zero with the standard multiplier and addend, which seed48 restores).
inline void resetLrand48ToProcessStart() {
    unsigned short start[3] = {0, 0, 0};
    seed48(start);
}

// The next lrand48() returns exactly value31 (0 to 2^31 - 1).
inline void setNextLrand48(std::uint32_t value31) {
    rand48::installStateBefore(static_cast<std::uint64_t>(value31 & rand48::kMaxValue) << 17);
}

// Several draws in one call cannot all be chosen exactly (each step fixes the next state up to
// 17 free bits), but the first can be exact while the later ones meet conditions: the low 17
// bits of the first state are searched until every following draw passes its test. Returns
// false (leaving the generator untouched) when no state fits.
inline bool setNextLrand48Draws(std::uint32_t first,
                                std::initializer_list<std::function<bool(std::uint32_t)>> then) {
    const std::uint64_t high = static_cast<std::uint64_t>(first & rand48::kMaxValue) << 17;
    for (std::uint64_t low = 0; low < (std::uint64_t{1} << 17); ++low) {
        std::uint64_t state = high | low;
        bool fits = true;
        for (const auto& test : then) {
            state = rand48::step(state);
            if (!test(rand48::output(state))) {
                fits = false;
                break;
            }
        }
        if (fits) {
            rand48::installStateBefore(high | low);
            return true;
        }
    }
    return false;
}

// Conditions for setNextLrand48Draws.
inline std::function<bool(std::uint32_t)> remainderIs(std::uint32_t modulus,
                                                      std::uint32_t remainder) {
    return [=](std::uint32_t v) { return v % modulus == remainder; };
}
// The game's fraction of the draw lies in [low, high]. Windows narrower than about 2^-14 may
// find no state.
inline std::function<bool(std::uint32_t)> fractionWithin(float low, float high) {
    return [=](std::uint32_t v) {
        const float r = static_cast<float>(v) / 2147483648.0f;
        return r >= low && r <= high;
    };
}

// A 31-bit draw v with (float)v / 2^31 == r in single precision. For r = 1 that is a value
// next to 2^31 that the conversion rounds up. r must lie in [0, 1] and be a multiple of 2^-31
// once in float (every float above 2^-8 is).
inline std::uint32_t rand31ForFraction(float r) {
    if (r >= 1.0f) {
        return rand48::kMaxValue;
    }
    if (r <= 0.0f) {
        return 0;
    }
    return static_cast<std::uint32_t>(std::llround(static_cast<double>(r) * 2147483648.0));
}

// The fraction the game makes of a draw.
inline float fractionOfDraw(std::uint32_t value31) {
    return static_cast<float>(value31) / 2147483648.0f;
}

// The next lrand48() gives the fraction r exactly.
inline void setNextFraction(float r) {
    setNextLrand48(rand31ForFraction(r));
}
