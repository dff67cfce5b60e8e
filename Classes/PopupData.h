// PopupData and PopupState: one popup request as the popup dispatcher stores it, and the kind
// of popup showing.
#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/Node.h"

// The numbers are those the popups have always had; 4 to 6 are not used.
enum PopupState : std::int32_t {
    PopupStateNone = 0,
    PopupStateOneButton = 1,
    PopupStateTwoButton = 2,
    PopupStateWaiting = 3,
    PopupStateGameComplete = 7,
};

// Copied by value. A callback is a member function of the delegate scene, called on it with
// (the delegate scene, callbackData); null means the button only closes the popup. The
// dispatcher's show templates convert the scene's own member functions, so callers never cast.
struct PopupData {
    std::string title;
    std::string text;
    std::string firstButtonText;
    engine::SEL_CallFuncND firstCallback = nullptr;
    std::string secondButtonText;
    engine::SEL_CallFuncND secondCallback = nullptr;
    void* callbackData = nullptr;  // Not owned.
};
