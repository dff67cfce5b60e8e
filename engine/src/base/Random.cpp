// The engine's private generator (splitmix64): particles and anything else in the engine draw
// here, so the game's own rand48 sequence stays exactly what its rules make it.
#include "engine/base/Random.h"

namespace engine {

Random& Random::engineGenerator() {
    static Random generator;
    return generator;
}

std::uint64_t Random::next() {
    state_ += 0x9e3779b97f4a7c15ULL;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

float Random::nextFloat() {
    // The top 24 bits fill a float's mantissa exactly, so the result never rounds up to 1.
    return static_cast<float>(next() >> 40) * (1.0f / 16777216.0f);
}

}  // namespace engine
