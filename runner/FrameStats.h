// FrameStats: what the frames of a run cost, as the runner measures each one (input, logic and
// drawing, around the whole frame): the browser's page reports them, and the desktop benchmark
// that it is set beside reports the same. The run's first frame (the scene's pictures and fonts
// meet the renderer) is counted apart.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runner.h"

namespace runner {

class FrameStats {
  public:
    void add(const FrameTiming& timing);
    void reset() { *this = FrameStats(); }
    std::uint64_t frames() const { return std::uint64_t(seconds_.size()); }
    double meanSeconds() const;
    // The cost that 99 % of the frames stay within.
    double p99Seconds() const;
    double maxSeconds() const { return maxSeconds_; }
    double firstSeconds() const { return firstSeconds_; }
    // {"frames": n, "drawn": n, "meanMs": x, "p99Ms": x, "maxMs": x, "firstMs": x}
    std::string toJson() const;

  private:
    std::vector<double> seconds_;
    std::uint64_t drawn_ = 0;
    double totalSeconds_ = 0.0;
    double maxSeconds_ = 0.0;
    double firstSeconds_ = 0.0;
};

}  // namespace runner
