// BrowserFrontEnd: the browser's frame callback, page visibility and the page's saves.
#include "browser/BrowserFrontEnd.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <cstdio>
#include <string>

#include "engine/storage/SettingsStore.h"

namespace runner {

void BrowserFrontEnd::runLoop(const FrameStep& step) {
    step_ = step;
    // SDL listens for visibility changes first and queues "hidden"; this handler then runs a
    // frame right away, because a hidden page gets no more frames to hear it in, and the music
    // would play on.
    emscripten_set_visibilitychange_callback(
        this, false, [](int, const EmscriptenVisibilityChangeEvent* event, void* self) -> EM_BOOL {
            if (event->hidden)
                static_cast<BrowserFrontEnd*>(self)->runHiddenFrame();
            return false;
        });
    // 0 frames per second: the browser's own frame rate (requestAnimationFrame).
    emscripten_set_main_loop_arg(&BrowserFrontEnd::frameCallback, this, 0, true);
}

// Module[name + hook](): the page's own function for that moment.
void BrowserFrontEnd::callPage(const char* hook) const {
    const std::string name = program_.name + hook;
    // clang-format off
    EM_ASM({ Module[UTF8ToString($0)](); }, name.c_str());
    // clang-format on
}

void BrowserFrontEnd::frameCallback(void* self) {
    static_cast<BrowserFrontEnd*>(self)->frame();
}

void BrowserFrontEnd::frame() {
    if (over_)
        return;
    if (!step_()) {
        // An autoplay run with a number of games is over; the page keeps its last frame.
        over_ = true;
        emscripten_cancel_main_loop();
    }
    if (!firstFrameShown_) {
        // The page takes its loading screen away. Its hooks are named after the program.
        firstFrameShown_ = true;
        callPage("FirstFrame");
    }
    saveIfChanged();
}

void BrowserFrontEnd::runHiddenFrame() {
    if (!over_)
        frame();
}

// The page saves in the background (IndexedDB answers later); changes made meanwhile are
// saved after it.
void BrowserFrontEnd::saveIfChanged() {
    const std::uint64_t changes = engine::SettingsStore::getInstance()->getHeldChanges();
    if (changes == changesSaved_)
        return;
    changesSaved_ = changes;
    callPage("SaveRecords");
}

}  // namespace runner
