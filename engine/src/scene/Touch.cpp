// Touch: one finger's view-space track, converted to scene space on request.
#include "engine/scene/Touch.h"

#include "engine/scene/SceneHost.h"

namespace engine {

namespace {

// Flips y against the window height as it is at the call: in a window 600 high, view y 100 becomes
// scene y 500.
Point viewToScene(const Point& viewPoint) {
    return {viewPoint.x, SceneHost::get().getWinSize().height - viewPoint.y};
}

}  // namespace

Point Touch::getLocation() const {
    return viewToScene(point_);
}
Point Touch::getPreviousLocation() const {
    return viewToScene(previousPoint_);
}
Point Touch::getStartLocation() const {
    return viewToScene(startPoint_);
}

void Touch::setTouchInfo(int id, const Point& viewPoint) {
    id_ = id;
    // Must run before point_ is overwritten below. On the first call all three points become
    // viewPoint, so the previous and start locations equal the current one.
    previousPoint_ = started_ ? point_ : viewPoint;
    if (!started_) {
        startPoint_ = viewPoint;
        started_ = true;
    }
    point_ = viewPoint;
}

}  // namespace engine
