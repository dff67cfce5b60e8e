// FrameStats: the frames' costs, kept to give their mean, 99th percentile and maximum.
#include "FrameStats.h"

#include <algorithm>
#include <cstdio>

namespace runner {

void FrameStats::add(const FrameTiming& timing) {
    // Frame 0 goes into firstSeconds_ alone, so it touches neither the frame and drawn counts nor
    // the mean, percentile and maximum.
    if (timing.frame == 0) {
        firstSeconds_ = timing.seconds;
        return;
    }
    seconds_.push_back(timing.seconds);
    if (timing.drawn)
        ++drawn_;
    totalSeconds_ += timing.seconds;
    maxSeconds_ = std::max(maxSeconds_, timing.seconds);
}

double FrameStats::meanSeconds() const {
    return seconds_.empty() ? 0.0 : totalSeconds_ / static_cast<double>(seconds_.size());
}

double FrameStats::p99Seconds() const {
    if (seconds_.empty())
        return 0.0;
    // Works on a copy, because nth_element reorders its range and seconds_ must stay as it is in a
    // const method.
    std::vector<double> sorted = seconds_;
    // Of 200 frames this picks index 198, the second largest cost. Up to 100 frames it is the last
    // index, so the result equals the maximum: 50 * 99 / 100 gives 49.
    const std::size_t at = std::min(sorted.size() - 1, sorted.size() * 99 / 100);
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(at),
                     sorted.end());
    return sorted[at];
}

std::string FrameStats::toJson() const {
    char text[256];
    std::snprintf(text, sizeof text,
                  "{\"frames\": %llu, \"drawn\": %llu, \"meanMs\": %.4f, \"p99Ms\": %.4f, "
                  "\"maxMs\": %.4f, \"firstMs\": %.4f}",
                  static_cast<unsigned long long>(frames()),
                  static_cast<unsigned long long>(drawn_), meanSeconds() * 1000.0,
                  p99Seconds() * 1000.0, maxSeconds_ * 1000.0, firstSeconds_ * 1000.0);
    return text;
}

}  // namespace runner
