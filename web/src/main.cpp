// zellivan for the browser: the desktop runner in the page's canvas, its frames driven by the
// browser. The page (web/site) keeps the records in IndexedDB and passes the command line.
#include <emscripten.h>
#include <sys/stat.h>

#include <string>

#include "ArrivingAssets.h"
#include "FrameStats.h"
#include "GameFrontEnd.h"
#include "PageRecords.h"
#include "Runner.h"
#include "SceneDump.h"
#include "engine/director/Director.h"
#include "engine/storage/SettingsStore.h"

namespace {

// The page asks for these between frames; one of each lives as long as the page.
runner::FrameStats& frameStats() {
    static runner::FrameStats stats;
    return stats;
}

std::string& lastText() {
    static std::string text;
    return text;
}

// The page's one run, for the calls below; set by main and never cleared (the page ends first).
runner::Runner*& pageRunner() {
    static runner::Runner* runner = nullptr;
    return runner;
}

}  // namespace

// For the page's tests and benchmarks: the scene as the --dump file has it, and the frames'
// cost so far. The text stays valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* zellivan_dump() {
    // The same document --dump writes to a file; bad UTF-8 in a label is replaced, not fatal.
    lastText() =
        runner::dumpRunningScene().dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    return lastText().c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* zellivan_frame_stats(int reset) {
    lastText() = frameStats().toJson();
    if (reset)
        frameStats().reset();
    return lastText().c_str();
}

// The recording of a page opened with ?record, ending as if the run ended now; "" without one.
extern "C" EMSCRIPTEN_KEEPALIVE const char* zellivan_recording() {
    lastText() = pageRunner() ? pageRunner()->recordingSoFar() : std::string();
    return lastText().c_str();
}

// Whether the game runs its frames (not while the page is hidden), and its screen in pixels.
extern "C" EMSCRIPTEN_KEEPALIVE const char* zellivan_state() {
    engine::Director* director = engine::Director::getInstanceIfCreated();
    nlohmann::json state = {{"animating", director && director->isAnimating()}};
    if (director) {
        const engine::Size screen = director->getVisibleSize();
        state["screen"] = {{"width", screen.width}, {"height", screen.height}};
    }
    lastText() = state.dump();
    return lastText().c_str();
}

int main(int argc, char** argv) {
    // Emscripten answers a umask of 0777 that its file system never applies: a file the runner
    // makes with the mode the umask leaves (a replay's settings, through a temporary file)
    // would have none and could not be read back.
    ::umask(022);
    // In main's frame beside the runner: the browser's loop never returns from run.
    const runner::Game game = app::makeGame();
    runner::Options options;
    if (auto exitCode = runner::parseOptions(argc, argv, game.program, options))
        return *exitCode;
    options.assetsFingerprint = web::packedAssetsFingerprint();
    web::holdRecordsForThePage();
    web::expectArrivingAssets();
    runner::Runner runner(options);
    runner.setFrameObserver([](const runner::FrameTiming& timing) { frameStats().add(timing); });
    // A replay's verdict, an autoplay's end: the page and its tests learn the exit code.
    runner.setRunEndObserver([](int exitCode) { EM_ASM(Module.zellivanRunEnded($0), exitCode); });
    pageRunner() = &runner;
    return runner.run(game);
}
