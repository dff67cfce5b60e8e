// GameFrontEnd: Zellivan as the runner sees it: its application, what its keys do and its
// computer player. Every front end (desktop, browser, benchmarks) runs the game through this.
#pragma once

#include "Game.h"

namespace app {

// Its name, words and defaults: what the runner says and where it keeps things.
runner::Program gameProgram();
runner::Game makeGame();

}  // namespace app
