// runner_demo: the runner with its demo application in place of the game's.
#include <memory>

#include "DemoApp.h"
#include "GameFrontEnd.h"
#include "Runner.h"

int main(int argc, char** argv) {
    runner::Game game = app::makeGame();
    game.makeApp = [](const runner::Options&) -> std::unique_ptr<engine::Application> {
        return std::make_unique<runner::DemoApp>();
    };
    return runner::runMain(argc, argv, game);
}
