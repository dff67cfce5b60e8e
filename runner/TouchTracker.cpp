// TouchTracker: the touch and lifecycle state that input lines are checked against.
#include "TouchTracker.h"

namespace runner {

// Every refusal returns before anything is written, so a rejected event leaves the state as it was
// and the caller can go on checking later events against it.
std::string TouchTracker::apply(const InputEvent& event) {
    using Kind = InputEvent::Kind;
    std::string id = std::to_string(event.touchId);
    switch (event.kind) {
        case Kind::Down:
            // Only Down needs this check. Background empties the map and no touch can be added
            // until Foreground, so a Move, Up or Cancel in between already fails as "not down".
            if (background_)
                return "touch " + id + " goes down while in the background";
            if (isDown(event.touchId))
                return "touch " + id + " is already down";
            down_[event.touchId] = event.point;
            break;
        case Kind::Move:
            if (!isDown(event.touchId))
                return "touch " + id + " is not down";
            down_[event.touchId] = event.point;
            break;
        case Kind::Up:
        case Kind::Cancel:
            if (!isDown(event.touchId))
                return "touch " + id + " is not down";
            down_.erase(event.touchId);
            break;
        case Kind::Background:
            if (background_)
                return "already in the background";
            // Going to the background cancels every touch that is down.
            down_.clear();
            background_ = true;
            break;
        case Kind::Foreground:
            if (!background_)
                return "not in the background";
            background_ = false;
            break;
        // Keys are accepted in any state, even in the background, and change nothing here.
        case Kind::Key:
            break;
    }
    return {};
}

// A touch that really is at (0, 0) gives the same answer as a missing one; isDown() tells them
// apart.
engine::Point TouchTracker::lastPoint(int touchId) const {
    auto it = down_.find(touchId);
    return it == down_.end() ? engine::Point::ZERO : it->second;
}

}  // namespace runner
