// Touch dispatch to one-by-one listeners: claiming, swallowing and scene-graph priority.
//
// Lists edited while they are walked: each dispatch walks a snapshot of the listeners in
// priority order, each retained. A listener removed meanwhile is unregistered at once (and
// skipped); it leaves the list when no dispatch is running. A listener added meanwhile is not
// in the snapshot, so it hears from the next event on.
#include "engine/scene/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneHost.h"

namespace engine {

namespace {

// Every node of the tree in drawing order: negative-z children, the node, then the rest.
void collectDrawingOrder(Node* node, std::unordered_map<const Node*, std::size_t>& order) {
    // Sorting first matters because the split below stops at the first child whose z is not
    // negative. The walk mirrors Node::visit, so touch order follows drawing order, except that it
    // does not look at visibility: hidden nodes get a place too.
    node->sortAllChildren();
    const std::vector<Node*>& children = node->getChildren();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        collectDrawingOrder(children[i], order);
    }
    // The map's size before the insertion serves as the next index. A node with one child at z -1
    // and one at z 0 gives that first child 0, itself 1 and the other child 2.
    order.emplace(node, order.size());
    for (; i < children.size(); ++i) {
        collectDrawingOrder(children[i], order);
    }
}

}  // namespace

// The caller gets an autoreleased object, so it lasts only if something retains it;
// registerListener does.
EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* listener = new EventListenerTouchOneByOne();
    listener->autorelease();
    return listener;
}

// One touch that is currently down. Entries are held by pointer in touches_, so an ActiveTouch
// keeps its address when the vector grows, until finishTouch erases it.
struct EventDispatcher::ActiveTouch {
    int id = 0;
    RefPtr<Touch> touch;
};

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() {
    std::vector<EventListenerTouchOneByOne*> listeners;
    // The list is emptied before any release, so code run by a listener's destruction finds no
    // half-released entries. Listeners that someone else still holds are left marked as
    // unregistered, without a node.
    listeners.swap(listeners_);
    for (EventListenerTouchOneByOne* listener : listeners) {
        listener->registered_ = false;
        listener->node_ = nullptr;
        listener->release();
    }
}

// --- Registration ----------------------------------------------------------------------------

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListenerTouchOneByOne* listener,
                                                             Node* node) {
    ENGINE_ASSERT(listener && node,
                  "addEventListenerWithSceneGraphPriority: null listener or node");
    ENGINE_ASSERT(!listener->registered_,
                  "the listener is already registered; create one listener per registration");
    // A non-null node_ is what makes this a scene-graph listener in orderedListenersForTouch. The
    // node is not retained here; Node's destructor and cleanup() call
    // removeEventListenersForTarget, which clears the pointer in time.
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    registerListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListenerTouchOneByOne* listener,
                                                        int priority) {
    ENGINE_ASSERT(listener, "addEventListenerWithFixedPriority: null listener");
    ENGINE_ASSERT(!listener->registered_,
                  "the listener is already registered; create one listener per registration");
    // With no node, isActive has no running or paused state to check, and no node's cleanup
    // removes the listener: it stays until removeEventListener is called or the dispatcher is
    // destroyed.
    listener->node_ = nullptr;
    listener->fixedPriority_ = priority;
    registerListener(listener);
}

void EventDispatcher::registerListener(EventListenerTouchOneByOne* listener) {
    // This reference belongs to the entry in listeners_ and is given back by dropUnregistered or
    // by the destructor.
    listener->retain();
    listener->registered_ = true;
    listener->claimedTouchIds_.clear();
    listeners_.push_back(listener);
}

void EventDispatcher::removeEventListener(EventListenerTouchOneByOne* listener) {
    if (!listener || !listener->registered_) {
        return;
    }
    unregister(listener);
    dropUnregistered();
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    if (!node) {
        return;
    }
    bool any = false;
    for (EventListenerTouchOneByOne* listener : listeners_) {
        if (listener->registered_ && listener->node_ == node) {
            // Only marks the listener, so listeners_ is not changed under this loop; the entries
            // leave the list in dropUnregistered afterwards.
            unregister(listener);
            any = true;
        }
    }
    if (any) {
        dropUnregistered();
    }
}

bool EventDispatcher::hasListenersForTarget(const Node* node) const {
    return std::any_of(listeners_.begin(), listeners_.end(),
                       [node](const auto* l) { return l->registered_ && l->node_ == node; });
}

// Takes effect at once even in the middle of a dispatch: isActive turns false, and with the claims
// cleared the touches already down no longer reach the listener.
void EventDispatcher::unregister(EventListenerTouchOneByOne* listener) {
    listener->registered_ = false;
    listener->node_ = nullptr;  // the node may be on its way out
    listener->claimedTouchIds_.clear();
}

void EventDispatcher::dropUnregistered() {
    // The count is above zero while handlers run, nested dispatches included. Each dispatch calls
    // this again after lowering it, so the outermost one does the removal.
    if (dispatching_ > 0) {
        return;
    }
    // Releases wait until erase_if has finished. A release may destroy a listener along with
    // whatever its handlers captured, and that could call back into the dispatcher, which must
    // then find a consistent list.
    std::vector<EventListenerTouchOneByOne*> dropped;
    std::erase_if(listeners_, [&dropped](EventListenerTouchOneByOne* l) {
        if (l->registered_) {
            return false;
        }
        dropped.push_back(l);
        return true;
    });
    for (EventListenerTouchOneByOne* listener : dropped) {
        listener->release();
    }
}

// --- Ordering --------------------------------------------------------------------------------

std::vector<EventListenerTouchOneByOne*> EventDispatcher::orderedListenersForTouch() const {
    std::vector<EventListenerTouchOneByOne*> sceneGraph;
    std::vector<EventListenerTouchOneByOne*> fixed;
    for (EventListenerTouchOneByOne* listener : listeners_) {
        if (!listener->registered_) {
            continue;
        }
        (listener->node_ ? sceneGraph : fixed).push_back(listener);
    }
    if (!sceneGraph.empty()) {
        // Built afresh on each call, so changes to the tree or to z orders count from the next
        // event, at the price of walking the whole running scene.
        std::unordered_map<const Node*, std::size_t> order;
        SceneHost* host = SceneHost::getIfCreated();
        if (Scene* scene = host ? host->getRunningScene() : nullptr) {
            collectDrawingOrder(scene, order);
        }
        // Nodes outside the running scene are skipped at dispatch anyway; they go last.
        auto rank = [&order](const EventListenerTouchOneByOne* l) {
            auto it = order.find(l->node_);
            // Zero is kept for nodes that are not in the map, hence the + 1. For drawing indices
            // 0, 1 and 2 the ranks are 1, 2 and 3, and the node with rank 3 is asked first.
            return it == order.end() ? std::size_t{0} : it->second + 1;
        };
        // What is drawn on top is asked first; listeners of one node in registration order.
        std::stable_sort(sceneGraph.begin(), sceneGraph.end(),
                         [&rank](const auto* a, const auto* b) { return rank(a) > rank(b); });
    }
    // Lower numbers are asked first, and equal ones keep their registration order.
    std::stable_sort(fixed.begin(), fixed.end(), [](const auto* a, const auto* b) {
        return a->fixedPriority_ < b->fixedPriority_;
    });
    // Every fixed-priority listener comes after all scene-graph ones, even with a negative
    // priority, so a scene-graph listener that swallows a touch hides it from them.
    sceneGraph.insert(sceneGraph.end(), fixed.begin(), fixed.end());
    return sceneGraph;
}

bool EventDispatcher::claims(const EventListenerTouchOneByOne* listener, int id) {
    const auto& ids = listener->claimedTouchIds_;
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool EventDispatcher::isActive(const EventListenerTouchOneByOne* listener) {
    if (!listener->registered_ || !listener->enabled_) {
        return false;
    }
    // A listener bound to a node hears nothing while that node is outside a running tree or
    // paused. It stays registered and keeps its claims meanwhile.
    const Node* node = listener->node_;
    return !node || (node->isRunning() && !node->isPaused());
}

// --- Dispatch --------------------------------------------------------------------------------

EventDispatcher::ActiveTouch* EventDispatcher::findTouch(int id) {
    for (auto& touch : touches_) {
        if (touch->id == id) {
            return touch.get();
        }
    }
    return nullptr;
}

void EventDispatcher::dispatchTouchBegan(int id, const Point& viewPoint) {
    if (findTouch(id)) {
        finishTouch(id, true, nullptr);  // a lost end: the old touch is cancelled first
    }
    auto active = std::make_unique<ActiveTouch>();
    active->id = id;
    active->touch.reset(new Touch());
    active->touch->release();  // RefPtr holds the only reference
    active->touch->setTouchInfo(id, viewPoint);
    // A second reference, because a handler may end or cancel this very touch, which erases its
    // ActiveTouch while the loop still passes the Touch on.
    RefPtr<Touch> touch = active->touch;
    touches_.push_back(std::move(active));

    ++dispatching_;
    Event event;
    for (const RefPtr<EventListenerTouchOneByOne>& listener : snapshot()) {
        if (!isActive(listener.get()) || !listener->onTouchBegan) {
            continue;
        }
        // The handler may remove the node from the tree; this keeps it alive until the handler has
        // returned.
        RefPtr<Node> keep(listener->node_);
        bool claimed = listener->onTouchBegan(touch.get(), &event);
        // The handler itself may have removed the listener or finished the touch. Recording the
        // claim then would leave an id behind that no later end clears.
        if (claimed && listener->registered_ && findTouch(id)) {
            listener->claimedTouchIds_.push_back(id);
            // Listeners further down are not asked, so they hold no claim and get no moved, ended
            // or cancelled call for this touch either.
            if (listener->swallow_) {
                break;
            }
        }
    }
    --dispatching_;
    dropUnregistered();
}

void EventDispatcher::dispatchTouchMoved(int id, const Point& viewPoint) {
    ActiveTouch* active = findTouch(id);
    // Moves for an id that is not down, for instance after cancelAllTouches, are ignored.
    if (!active) {
        return;
    }
    RefPtr<Touch> touch = active->touch;
    touch->setTouchInfo(id, viewPoint);
    ++dispatching_;
    Event event;
    // Swallowing decided who could claim at began; every claimant follows its touch.
    for (const RefPtr<EventListenerTouchOneByOne>& listener : snapshot()) {
        // Tested at each step and not once up front: if an earlier handler finishes the touch,
        // finishTouch clears the remaining claims and the rest of this snapshot is skipped.
        if (!claims(listener.get(), id) || !isActive(listener.get())) {
            continue;
        }
        if (listener->onTouchMoved) {
            RefPtr<Node> keep(listener->node_);
            listener->onTouchMoved(touch.get(), &event);
        }
    }
    --dispatching_;
    dropUnregistered();
}

void EventDispatcher::dispatchTouchEnded(int id, const Point& viewPoint) {
    finishTouch(id, false, &viewPoint);
}

void EventDispatcher::dispatchTouchCancelled(int id) {
    finishTouch(id, true, nullptr);
}

void EventDispatcher::finishTouch(int id, bool cancelled, const Point* viewPoint) {
    auto it =
        std::find_if(touches_.begin(), touches_.end(), [id](const auto& t) { return t->id == id; });
    if (it == touches_.end()) {
        return;
    }
    // Forget the touch before the handlers run, so a handler may start a new one.
    RefPtr<Touch> touch = (*it)->touch;
    touches_.erase(it);
    // A cancelled touch has no new point and keeps its last position.
    if (viewPoint) {
        touch->setTouchInfo(id, *viewPoint);
    }
    // All claims on the id are cleared before the first handler runs. A handler that starts a new
    // touch with the same id thus gets fresh claims, which this ending neither sees nor wipes.
    std::vector<RefPtr<EventListenerTouchOneByOne>> claimants;
    for (const RefPtr<EventListenerTouchOneByOne>& listener : snapshot()) {
        if (claims(listener.get(), id)) {
            std::erase(listener->claimedTouchIds_, id);
            claimants.push_back(listener);
        }
    }
    ++dispatching_;
    Event event;
    for (const RefPtr<EventListenerTouchOneByOne>& listener : claimants) {
        // An earlier handler may have removed this listener or paused its node. It then gets no
        // final call, though its claim is already gone.
        if (!isActive(listener.get())) {
            continue;
        }
        const auto& handler = cancelled ? listener->onTouchCancelled : listener->onTouchEnded;
        if (handler) {
            RefPtr<Node> keep(listener->node_);
            auto call = handler;  // the handler may reassign itself
            call(touch.get(), &event);
        }
    }
    --dispatching_;
    dropUnregistered();
}

void EventDispatcher::cancelAllTouches() {
    // Walks a copy of the ids, since finishTouch edits touches_. An id that a handler has finished
    // in the meantime is simply not found.
    for (int id : getTouchIdsDown()) {
        finishTouch(id, true, nullptr);
    }
}

bool EventDispatcher::isTouchDown(int id) const {
    return std::any_of(touches_.begin(), touches_.end(),
                       [id](const auto& t) { return t->id == id; });
}

std::vector<int> EventDispatcher::getTouchIdsDown() const {
    std::vector<int> ids;
    for (const auto& touch : touches_) {
        ids.push_back(touch->id);
    }
    return ids;
}

std::vector<std::pair<int, Point>> EventDispatcher::getTouchesDown() const {
    std::vector<std::pair<int, Point>> touches;
    for (const auto& touch : touches_) {
        touches.emplace_back(touch->id, touch->touch->getLocationInView());
    }
    return touches;
}

std::vector<RefPtr<EventListenerTouchOneByOne>> EventDispatcher::snapshot() const {
    std::vector<RefPtr<EventListenerTouchOneByOne>> listeners;
    // The ordered list holds bare pointers; they are retained here, before any handler can run and
    // release one.
    for (EventListenerTouchOneByOne* listener : orderedListenersForTouch()) {
        listeners.emplace_back(listener);
    }
    return listeners;
}

}  // namespace engine
