// Flow: the steps every game starts with, as script pieces. Each leaves time for what it
// started (a page to go, a presentation to appear) before the next step.
#pragma once

#include "support/GameScript.h"

namespace e2e {

// The runner's first frame starts the scene: input before it would go nowhere.
inline GameScript& launch(GameScript& script) {
    return script.frames(30);
}

// Four taps on the welcome pages of a first start.
inline GameScript& tapThroughWelcomePages(GameScript& script) {
    for (int page = 0; page < 4; ++page) {
        script.tap(screenCentre()).frames(10);
    }
    return script;
}

// The title's first touch: the first level's presentation comes up.
inline GameScript& leaveTitle(GameScript& script) {
    return script.tap(screenCentre()).frames(30);
}

// The tap on a presentation: "Hold Finger Down", and the next touch starts play.
inline GameScript& dismissPresentation(GameScript& script) {
    return script.tap(screenCentre()).frames(30);
}

// From a first start to the moment play can begin in the first level.
inline GameScript& readyForFirstLevel(GameScript& script) {
    return dismissPresentation(leaveTitle(tapThroughWelcomePages(launch(script))));
}

}  // namespace e2e
