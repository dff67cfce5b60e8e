// BotState: what a hunter is doing right now; 0..2 also index a level's action weights.
#pragma once

#include <cstdint>

enum BotState : std::int32_t {
    BotStateNone = -1,  // No action running; as a forced state: nothing forced.
    BotStatePausing = 0,
    BotStateFlying = 1,
    BotStateMoving = 2,
};
