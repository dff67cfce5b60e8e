// Layer: a full-window node that can receive the four single-touch notifications.
// Derived scenes override the handlers and register a one-by-one listener that calls them.
#pragma once

#include "engine/scene/Node.h"

namespace engine {

class Event;
class EventListenerTouchOneByOne;
class Touch;

class Layer : public Node {
  public:
    static Layer* create();
    bool init() override;
    ~Layer() override;
    void describe(NodeDescription& out) const override;

    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    // Registers a one-by-one listener (not swallowing) at scene-graph priority for this layer
    // whose handlers are the four virtuals above.
    // Calling it again while the listener is registered does nothing.
    void enableTouchHandlers();

  private:
    RefPtr<EventListenerTouchOneByOne> touchListener_;
};

}  // namespace engine
