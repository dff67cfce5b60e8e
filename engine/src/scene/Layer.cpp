// Layer: a full-window node whose four touch virtuals can be wired to a one-by-one listener.
#include "engine/scene/Layer.h"

#include "engine/scene/EventDispatcher.h"
#include "engine/scene/SceneHost.h"

namespace engine {

Layer* Layer::create() {
    return createAndInit<Layer>();
}

Layer::~Layer() = default;

bool Layer::init() {
    if (!Node::init()) {
        return false;
    }
    setContentSize(SceneHost::get().getWinSize());
    return true;
}

void Layer::describe(NodeDescription& out) const {
    out.type = "Layer";
}

bool Layer::onTouchBegan(Touch* /*touch*/, Event* /*event*/) {
    return false;
}
void Layer::onTouchMoved(Touch* /*touch*/, Event* /*event*/) {}
void Layer::onTouchEnded(Touch* /*touch*/, Event* /*event*/) {}
void Layer::onTouchCancelled(Touch* /*touch*/, Event* /*event*/) {}

void Layer::enableTouchHandlers() {
    if (touchListener_ && touchListener_->isRegistered()) {
        return;
    }
    // The handlers may capture this: the dispatcher drops the listener when the layer is
    // cleaned up or destroyed, and keeps the layer alive while a handler runs.
    EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    SceneHost::get().getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    touchListener_.reset(listener);
}

}  // namespace engine
