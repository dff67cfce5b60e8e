// BrowserLoop: runs the runner's frames from the browser's per-frame callback, and ties the
// page's life to the game's: a hidden page is sent to the background at once, and after a frame
// that changed a setting the page saves the records.
#pragma once

#include <cstdint>

#include "Runner.h"

namespace web {

class BrowserLoop {
  public:
    BrowserLoop() = default;
    BrowserLoop(const BrowserLoop&) = delete;
    BrowserLoop& operator=(const BrowserLoop&) = delete;

    // The runner's loop host. Hands the step to the browser and never returns: the runner and
    // everything it holds on the stack stay alive for as long as the page runs.
    void run(const runner::FrameStep& step);

  private:
    static void frameCallback(void* self);
    void frame();
    void runHiddenFrame();
    void saveIfChanged();

    // The store's held changes the page has been asked to save.
    std::uint64_t changesSaved_ = 0;
    runner::FrameStep step_;
    bool over_ = false;
    bool firstFrameShown_ = false;
};

}  // namespace web
