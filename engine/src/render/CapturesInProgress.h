// How many screen captures are under way: for tests and benchmarks (through testing::Peek),
// not part of the capture's public interface.
#pragma once

namespace engine::utils {

// Captures asked for whose callback has not been called yet.
int capturesInProgress();

}  // namespace engine::utils
