// The engine's private random generator. Never lrand48: the game owns that one.
#pragma once

#include <cstdint>

namespace engine {

class Random {
  public:
    static Random& engineGenerator();
    explicit Random(std::uint64_t seed = 0x5eed1234abcdULL) : state_(seed) {}
    std::uint64_t next();
    // Uniform in [0, 1).
    float nextFloat();
    // Uniform in [-1, 1).
    float nextMinus1To1() { return nextFloat() * 2.f - 1.f; }
    // Where the sequence stands: a replay checks it against the recording's.
    std::uint64_t getState() const { return state_; }

  private:
    std::uint64_t state_;
};

}  // namespace engine
