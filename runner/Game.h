// Game: what the runner asks of the game it runs. The runner knows no game of its own: the
// game's front end (app/) fills this in and hands it to runMain or Runner::run.
#pragma once

#include <functional>
#include <memory>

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

struct Game {
    AppFactory makeApp;
    // One of kDesktopKeys, pressed in the window or played back from a script or a recording.
    std::function<void(char key)> onKey;
    // Null: the game has no computer player, and --autoplay plays nothing.
    AutoplayFactory makeAutoplay;
};

}  // namespace runner
