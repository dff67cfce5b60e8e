// Touch dispatch: one-by-one listeners, claimed touches, swallowing and scene-graph priority.
//
// A began handler that returns true claims the touch: that listener alone receives its moved,
// ended and cancelled events. Scene-graph listeners are asked in the reverse of drawing order
// (what is drawn on top first), then fixed-priority listeners (lower first). A swallowing
// listener that claims a touch hides it from every later listener. Listeners added during a
// dispatch are asked from the next event on; removed ones are skipped at once. The node of a
// listener is retained while its handler runs, so a handler may remove its own node.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Touch.h"

namespace engine {

class Node;

class EventListenerTouchOneByOne : public Ref {
  public:
    static EventListenerTouchOneByOne* create();

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // Set by the dispatcher.
    bool isRegistered() const { return registered_; }

  private:
    friend class EventDispatcher;
    EventListenerTouchOneByOne() = default;
    bool swallow_ = false;
    bool enabled_ = true;
    bool registered_ = false;
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
    std::vector<int> claimedTouchIds_;
};

class EventDispatcher {
  public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // The listener is active while the node is running and not paused; it is removed when the
    // node is destroyed or cleaned up.
    void addEventListenerWithSceneGraphPriority(EventListenerTouchOneByOne* listener, Node* node);
    void addEventListenerWithFixedPriority(EventListenerTouchOneByOne* listener, int priority);
    void removeEventListener(EventListenerTouchOneByOne* listener);
    void removeEventListenersForTarget(Node* node);
    bool hasListenersForTarget(const Node* node) const;

    // Input from the back ends, in view coordinates.
    void dispatchTouchBegan(int id, const Point& viewPoint);
    void dispatchTouchMoved(int id, const Point& viewPoint);
    void dispatchTouchEnded(int id, const Point& viewPoint);
    void dispatchTouchCancelled(int id);
    // Cancels every touch that is down (the app leaving the screen).
    void cancelAllTouches();
    bool isTouchDown(int id) const;
    std::vector<int> getTouchIdsDown() const;
    // Each touch that is down, in the order it went down, with its last view location.
    std::vector<std::pair<int, Point>> getTouchesDown() const;

  private:
    struct ActiveTouch;
    std::vector<EventListenerTouchOneByOne*> orderedListenersForTouch() const;
    std::vector<RefPtr<EventListenerTouchOneByOne>> snapshot() const;
    static bool isActive(const EventListenerTouchOneByOne* listener);
    static bool claims(const EventListenerTouchOneByOne* listener, int id);
    void registerListener(EventListenerTouchOneByOne* listener);
    void unregister(EventListenerTouchOneByOne* listener);
    // Erases and releases unregistered listeners unless a dispatch is walking them.
    void dropUnregistered();
    ActiveTouch* findTouch(int id);
    void finishTouch(int id, bool cancelled, const Point* viewPoint);

    std::vector<EventListenerTouchOneByOne*> listeners_;  // retained
    std::vector<std::unique_ptr<ActiveTouch>> touches_;
    int dispatching_ = 0;
};

}  // namespace engine
