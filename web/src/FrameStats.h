// FrameStats: what the frames of a run cost, for the browser benchmark (logic + drawing, the
// runner's own measure around each frame).
#pragma once

#include <cstdint>
#include <string>

#include "Runner.h"

namespace web {

class FrameStats {
  public:
    void add(const runner::FrameTiming& timing);
    void reset() { *this = FrameStats(); }
    // {"frames": n, "drawn": n, "meanMs": x, "maxMs": x}
    std::string toJson() const;

  private:
    std::uint64_t frames_ = 0;
    std::uint64_t drawn_ = 0;
    double totalSeconds_ = 0.0;
    double maxSeconds_ = 0.0;
};

}  // namespace web
