// GameTour: a script through every screen of a game, for comparing how its frames are drawn: a
// first start with the How to Play pages, the title, a level's presentation, play with the cats,
// a catch, the game-complete popup (with new medals when the first level is survived first),
// Help over it and the music note. Screenshots are taken where drawing is hardest: the first
// frames of a screen, the presses and page turns, the popup coming in, and screens held still.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "support/GameScript.h"

namespace e2e {

struct GameTour {
    GameScript script;
    std::vector<std::string> shots;  // the screenshots' file names, in the order taken
    bool wentAsPlanned = false;      // the first level survived when asked, the buttons found
};

// Played in this process first, on a screen of that size, to aim at the cats and buttons.
GameTour tourOfAGame(engine::Size device, bool surviveTheFirstLevel);

}  // namespace e2e
