// FrameStats: running totals of the frames' cost.
#include "FrameStats.h"

#include <algorithm>
#include <cstdio>

namespace web {

// Folds each frame's time into running totals, so no list of frames is kept; toJson derives the
// mean from them, converts seconds to milliseconds, and gives a mean of 0 when no frame was added.
void FrameStats::add(const runner::FrameTiming& timing) {
    ++frames_;
    if (timing.drawn)
        ++drawn_;
    totalSeconds_ += timing.seconds;
    maxSeconds_ = std::max(maxSeconds_, timing.seconds);
}

std::string FrameStats::toJson() const {
    double mean = frames_ ? totalSeconds_ / static_cast<double>(frames_) : 0.0;
    char text[160];
    std::snprintf(text, sizeof text,
                  "{\"frames\": %llu, \"drawn\": %llu, \"meanMs\": %.4f, \"maxMs\": %.4f}",
                  static_cast<unsigned long long>(frames_), static_cast<unsigned long long>(drawn_),
                  mean * 1000.0, maxSeconds_ * 1000.0);
    return text;
}

}  // namespace web
