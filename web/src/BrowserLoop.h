// BrowserLoop: runs the runner's frames from the browser's per-frame callback, and ties the
// page's life to the game's: a hidden page is sent to the background at once, and every save
// of the settings is copied to the browser's IndexedDB.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <string>

#include "Runner.h"

namespace web {

class BrowserLoop {
  public:
    // settingsFile: the settings store's file, inside the folder mounted on IndexedDB.
    explicit BrowserLoop(std::string settingsFile);
    BrowserLoop(const BrowserLoop&) = delete;
    BrowserLoop& operator=(const BrowserLoop&) = delete;

    // The runner's loop host. Hands the step to the browser and never returns: the runner and
    // everything it holds on the stack stay alive for as long as the page runs.
    void run(const runner::FrameStep& step);

  private:
    struct FileStamp {
        ino_t inode = 0;
        off_t size = -1;
        timespec modified{};
        bool operator==(const FileStamp& other) const;
    };

    static void frameCallback(void* self);
    void frame();
    void runHiddenFrame();
    void persistIfSaved();
    FileStamp stampOf(const std::string& path) const;

    std::string settingsFile_;
    FileStamp savedStamp_;
    runner::FrameStep step_;
    bool over_ = false;
    bool firstFrameShown_ = false;
};

}  // namespace web
