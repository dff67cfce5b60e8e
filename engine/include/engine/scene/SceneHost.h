// SceneHost: what the scene graph and the layers below the director ask of it.
//
// The director provides it: get() and getIfCreated() are defined in director/Director.cpp, so
// nodes, menus and render textures reach the frame's services without including the director.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/base/Types.h"

namespace engine {

class ActionRunner;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;

class SceneHost {
  public:
    // The director, made on first use.
    static SceneHost& get();
    // Null before first use and after teardown (destructors running late).
    static SceneHost* getIfCreated();

    virtual Scheduler* getScheduler() const = 0;
    virtual ActionRunner* getActionRunner() const = 0;
    virtual EventDispatcher* getEventDispatcher() const = 0;
    virtual Scene* getRunningScene() const = 0;
    virtual Size getWinSize() const = 0;
    // Frames run so far: a label drawn twice in one frame settles its size once.
    virtual std::uint64_t getTotalFrames() const = 0;
    // Null when nothing draws (logic-only tests).
    virtual Renderer* getRenderer() const = 0;
    virtual void setRenderer(Renderer* renderer) = 0;
    virtual void setDrawHook(std::function<void(Scene*)> hook) = 0;
    // Runs once, after the next draw.
    virtual void addAfterDrawCallback(std::function<void()> callback) = 0;

  protected:
    ~SceneHost() = default;
};

}  // namespace engine
