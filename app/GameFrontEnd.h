// GameFrontEnd: Zellivan as the runner sees it: its application, what its keys do and its
// computer player. Every front end (desktop, browser, benchmarks) runs the game through this.
#pragma once

#include "Game.h"

namespace app {

runner::Game makeGame();

}  // namespace app
