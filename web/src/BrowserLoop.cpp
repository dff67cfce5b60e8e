// BrowserLoop: the browser's frame callback, page visibility and saving to IndexedDB.
#include "BrowserLoop.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <sys/stat.h>

#include <cstdio>

namespace web {

BrowserLoop::BrowserLoop(std::string settingsFile) : settingsFile_(std::move(settingsFile)) {
    // What IndexedDB gave back at start-up is already stored.
    savedStamp_ = stampOf(settingsFile_);
}

bool BrowserLoop::FileStamp::operator==(const FileStamp& other) const {
    return inode == other.inode && size == other.size && modified.tv_sec == other.modified.tv_sec &&
           modified.tv_nsec == other.modified.tv_nsec;
}

void BrowserLoop::run(const runner::FrameStep& step) {
    step_ = step;
    // SDL listens for visibility changes first and queues "hidden"; this handler then runs a
    // frame right away, because a hidden page gets no more frames to hear it in, and the music
    // would play on.
    emscripten_set_visibilitychange_callback(
        this, false, [](int, const EmscriptenVisibilityChangeEvent* event, void* self) -> EM_BOOL {
            if (event->hidden)
                static_cast<BrowserLoop*>(self)->runHiddenFrame();
            return false;
        });
    // 0 frames per second: the browser's own frame rate (requestAnimationFrame).
    emscripten_set_main_loop_arg(&BrowserLoop::frameCallback, this, 0, true);
}

void BrowserLoop::frameCallback(void* self) {
    static_cast<BrowserLoop*>(self)->frame();
}

void BrowserLoop::frame() {
    if (over_)
        return;
    if (!step_()) {
        // An autoplay run with a number of games is over; the page keeps its last frame.
        over_ = true;
        emscripten_cancel_main_loop();
    }
    if (!firstFrameShown_) {
        // The page takes its loading screen away.
        firstFrameShown_ = true;
        EM_ASM(Module.zellivanFirstFrame(););
    }
    persistIfSaved();
}

void BrowserLoop::runHiddenFrame() {
    if (!over_)
        frame();
}

// The store writes a new file and renames it over the old one, so any save shows as a new
// inode, size or time; stat on the in-memory file system is cheap enough for every frame.
void BrowserLoop::persistIfSaved() {
    FileStamp now = stampOf(settingsFile_);
    if (now == savedStamp_)
        return;
    savedStamp_ = now;
    EM_ASM(Module.zellivanPersist(););
}

BrowserLoop::FileStamp BrowserLoop::stampOf(const std::string& path) const {
    FileStamp stamp;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return stamp;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modified = info.st_mtim;
    return stamp;
}

}  // namespace web
