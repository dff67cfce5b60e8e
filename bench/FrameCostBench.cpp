// FrameCostBench: what each frame of a replayed game costs on the desktop, measured as the
// browser's page measures it (the runner's time around each frame: input, logic and drawing),
// for bench/web/WebBench.mjs to set beside the browser's figures. Headless, every frame drawn,
// in a fresh data folder as the recording was made in. Prints one line of JSON: the frames'
// cost as the browser measures it, and the same frames with the wait for the GL driver to finish
// drawing each (the way GameReplayBench counts).
//
//   FrameCostBench RECORDING
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FinishDrawing.h"
#include "FrameStats.h"
#include "GameFrontEnd.h"
#include "Options.h"
#include "Runner.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: FrameCostBench RECORDING\n");
        return 2;
    }
    std::string pattern =
        (std::filesystem::temp_directory_path() / "zellivan-cost-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string data = pattern + "/data";
    // Headless, the runner draws every frame when asked (setDrawEveryFrame below).
    std::vector<const char*> args = {"zellivan", "--headless", "--replay",
                                     argv[1],    "--data-dir", data.c_str(),
                                     "--mute",   "--assets",   ZELLIVAN_ASSETS_DIR};
    runner::Options options;
    if (auto exitCode = runner::parseOptions(static_cast<int>(args.size()), args.data(),
                                             app::gameProgram(), options))
        return *exitCode;
    runner::FrameStats asTheBrowser;
    runner::FrameStats withWait;
    runner::Runner runner(options);
    runner.setDrawEveryFrame(true);
    runner.setFrameObserver([&](const runner::FrameTiming& timing) {
        asTheBrowser.add(timing);
        runner::FrameTiming waited = timing;
        if (timing.drawn)
            waited.seconds += finishDrawing();
        withWait.add(waited);
    });
    const int exitCode = runner.run(app::makeGame());
    std::filesystem::remove_all(pattern);
    if (exitCode != 0) {
        std::fprintf(stderr, "FrameCostBench: the replay failed (exit %d)\n", exitCode);
        return 1;
    }
    std::printf("{\"frameCost\": %s, \"withWait\": %s}\n", asTheBrowser.toJson().c_str(),
                withWait.toJson().c_str());
    return 0;
}
