// HeadlessFrontEnd: frames drawn off screen, on a fixed clock, with no input but the script's,
// the recording's or the computer player's.
#pragma once

#include "FrontEnd.h"

namespace runner {

class HeadlessFrontEnd : public FrontEnd {
  public:
    using FrontEnd::FrontEnd;
    bool open(const Options& options, bool drawEveryFrame) override;
    void configureAudio(const Options&) override {}
    std::unique_ptr<FrameDriver> clock(const Options& options) override;
    std::unique_ptr<FrameDriver> endlessClock() override;
};

}  // namespace runner
