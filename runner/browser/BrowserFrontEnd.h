// BrowserFrontEnd: the window front end in a page, its frames run from the browser's per-frame
// callback; it ties the page's life to the game's: a hidden page is sent to the background at
// once, and after a frame that changed a setting the page saves the records.
#pragma once

#include <cstdint>

#include "WindowFrontEnd.h"

namespace runner {

class BrowserFrontEnd : public WindowFrontEnd {
  public:
    using WindowFrontEnd::WindowFrontEnd;
    // Hands the step to the browser and never returns: the runner and everything it holds on
    // the stack stay alive for as long as the page runs.
    void runLoop(const FrameStep& step) override;

  private:
    void callPage(const char* hook) const;
    static void frameCallback(void* self);
    void frame();
    void runHiddenFrame();
    void saveIfChanged();

    // The store's held changes the page has been asked to save.
    std::uint64_t changesSaved_ = 0;
    FrameStep step_;
    bool over_ = false;
    bool firstFrameShown_ = false;
};

}  // namespace runner
