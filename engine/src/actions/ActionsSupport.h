// Helpers shared by the action sources (ActionsInstant, ActionsInterval, ActionsCompose, Easing).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine::actions_detail {

// Hands a freshly made action to the autorelease pool, as every create() does.
template <class T>
T* autoreleased(T* action) {
    action->autorelease();
    return action;
}

// Durations and deltas from callers: NaN and negative values mean "no time at all".
inline float sanitizedDuration(float seconds) {
    return seconds >= 0.f ? seconds : 0.f;
}

// Interpolates and truncates to a byte; eased t may leave [0, 1], so clamp before the cast.
inline uint8_t lerpToByte(float from, float to, float t) {
    float value = from + (to - from) * t;
    if (!(value >= 0.f)) {
        return 0;
    }
    return static_cast<uint8_t>(std::min(value, 255.f));
}

}  // namespace engine::actions_detail
