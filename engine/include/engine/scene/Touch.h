// Touch: one finger (or the mouse). Locations arrive in view space (origin top-left, y down).
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Touch : public Ref {
  public:
    Touch() = default;
    int getId() const { return id_; }
    Point getLocationInView() const { return point_; }
    // Scene space (origin bottom-left, y up).
    Point getLocation() const;
    Point getPreviousLocation() const;
    Point getStartLocation() const;
    Point getDelta() const { return getLocation() - getPreviousLocation(); }

    // Used by the dispatcher as input arrives.
    void setTouchInfo(int id, const Point& viewPoint);

  private:
    int id_ = 0;
    bool started_ = false;
    Point point_;
    Point previousPoint_;
    Point startPoint_;
};

// Passed to listeners beside the touch; it carries nothing of its own.
class Event {};

}  // namespace engine
