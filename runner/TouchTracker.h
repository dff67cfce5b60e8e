// TouchTracker: which touches are down and whether the app is in the background, so that
// scripts and recordings can be checked for input that could never happen (a move of a touch
// that is not down, a second "down" for the same id, input while in the background).
#pragma once

#include <map>
#include <string>

#include "InputEvent.h"

namespace runner {

class TouchTracker {
  public:
    // Empty when the event makes sense now (and it is then applied), else why not.
    std::string apply(const InputEvent& event);

    // Where the touch last was; (0, 0) for a touch that is not down.
    engine::Point lastPoint(int touchId) const;
    bool isDown(int touchId) const { return down_.count(touchId) != 0; }
    bool isInBackground() const { return background_; }

  private:
    std::map<int, engine::Point> down_;
    bool background_ = false;
};

}  // namespace runner
