// Scene: the root node the director runs, as large as the window.
#include "engine/scene/Scene.h"

#include "engine/scene/SceneHost.h"

namespace engine {

Scene* Scene::create() {
    return createAndInit<Scene>();
}

bool Scene::init() {
    if (!Node::init()) {
        return false;
    }
    setContentSize(SceneHost::get().getWinSize());
    return true;
}

void Scene::describe(NodeDescription& out) const {
    out.type = "Scene";
}

}  // namespace engine
