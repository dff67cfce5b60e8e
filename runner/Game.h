// Game: what the runner asks of the game it runs. The runner knows no game of its own: the
// game's front end (app/) fills this in and hands it to runMain or Runner::run.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/base/Types.h"

namespace engine {
class Application;
}

namespace runner {

class FrameDriver;
struct Options;

using AppFactory = std::function<std::unique_ptr<engine::Application>(const Options&)>;
// Gets the front end's clock (fixed frames headless, real time in a window).
using AutoplayFactory = std::function<std::unique_ptr<FrameDriver>(
    std::unique_ptr<FrameDriver> clock, const Options& options)>;

// The words and defaults of the program the runner becomes: its messages, help, window and
// files say what these say.
struct Program {
    std::string name;      // "game": message prefix, data folder, --version, temporary folders
    std::string title;     // the window's title until the application names its view
    std::string summary;   // the first line of --help
    std::string dataHelp;  // what --data-dir keeps, for its help line
    engine::Size defaultDevice;  // the screen when --device does not say
    std::string keys;            // the letters the window, scripts and recordings accept
    std::string keysHelp;        // what they do, for the --help footer
    // Where the game's files are when --assets does not say: installed, relative to the
    // program's own folder; else the source tree's (a build that was never installed).
    std::string installedAssets;
    std::string sourceAssets;
};

struct Game {
    Program program;
    AppFactory makeApp;
    // One of program.keys, pressed in the window or played back from a script or a recording.
    std::function<void(char key)> onKey;
    // Null: the game has no computer player, and --autoplay plays nothing.
    AutoplayFactory makeAutoplay;
};

}  // namespace runner
