// GameFrontEnd: the game's parts handed to the runner.
#include "GameFrontEnd.h"

#include <cstdio>
#include <memory>
#include <string>

#include "AppDelegate.h"
#include "Autoplay.h"
#include "DesktopKeys.h"
#include "HostBridge.h"
#include "Options.h"
#include "ScaleManager.h"

namespace app {

runner::Program gameProgram() {
    runner::Program program;
    program.name = "zellivan";
    program.title = "Zellivan";
    program.summary = "Zellivan: hold your finger on the screen while the cats hunt it.";
    program.dataHelp = "Where the best score, the settings and the screenshots are kept";
    // The screen the art was drawn for.
    program.defaultDevice = engine::Size(ScaleManager::kDesignWidth, ScaleManager::kDesignHeight);
    program.keys = "MS";
    program.keysHelp = "M music on or off, S sound effects on or off";
    program.installedAssets = ZELLIVAN_INSTALLED_ASSETS;
    program.sourceAssets = ZELLIVAN_ASSETS_DIR;
    return program;
}

runner::Game makeGame() {
    runner::Game game;
    game.program = gameProgram();
    game.makeApp = [](const runner::Options& options) -> std::unique_ptr<engine::Application> {
        if (options.verbose) {
            // No host activity on the desktop or in a browser: say which calls went nowhere.
            HostBridge::setSkipReporter([](const std::string& method, const std::string& why) {
                std::fprintf(stderr, "host call skipped: %s (%s)\n", method.c_str(), why.c_str());
            });
        }
        return std::make_unique<AppDelegate>();
    };
    game.onKey = runner::applyDesktopKey;
    game.makeAutoplay = runner::makeAutoplay;
    return game;
}

}  // namespace app
