// Director: the running scene, the frame loop and the engine's process-wide services.
//
// One frame (mainLoop): input hook, scheduler (actions first), scene switch, draw hook,
// after-draw callbacks (screen capture), autorelease-pool drain. Stopped animation means no
// ticks, no actions and no timers; the pool is still drained.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/base/Types.h"
#include "engine/scene/SceneHost.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class GLView;
class Renderer;
class Scene;
class Scheduler;

class Director final : public SceneHost {
  public:
    static Director* getInstance();
    // Ends the running scene, drains the pool and resets every service (tests, process exit).
    static void destroyInstance();
    // The director if it exists; never creates one (destructors running after teardown).
    static Director* getInstanceIfCreated();

    // Window size and visible size are equal: there is no design resolution.
    Size getWinSize() const override { return winSize_; }
    Size getVisibleSize() const { return winSize_; }
    void setWinSize(const Size& size) { winSize_ = size; }

    GLView* getOpenGLView() const { return view_; }
    // Retains the view and takes its frame size as the window size.
    void setOpenGLView(GLView* view);

    Scene* getRunningScene() const override { return runningScene_; }
    void runWithScene(Scene* scene);
    // The switch happens at the next frame, after the scheduler.
    void replaceScene(Scene* scene);
    void pushScene(Scene* scene);
    void popScene();
    std::size_t getSceneStackSize() const { return sceneStack_.size(); }

    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double getAnimationInterval() const { return animationInterval_; }
    void setDisplayStats(bool show) { displayStats_ = show; }
    bool isDisplayStats() const { return displayStats_; }

    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }

    Scheduler* getScheduler() const override { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }
    ActionRunner* getActionRunner() const override;
    EventDispatcher* getEventDispatcher() const override { return eventDispatcher_.get(); }

    // One frame with the given delta (seconds).
    void mainLoop(float dt);
    std::uint64_t getTotalFrames() const override { return totalFrames_; }

    // Back-end hooks. The input hook delivers queued input at the start of a frame; the draw
    // hook draws the running scene; after-draw callbacks run once, after the next draw.
    void setInputHook(std::function<void()> hook) { inputHook_ = std::move(hook); }
    void setDrawHook(std::function<void(Scene*)> hook) override { drawHook_ = std::move(hook); }
    void addAfterDrawCallback(std::function<void()> callback) override;

    // The renderer of the back end, or null when nothing draws (logic-only tests).
    Renderer* getRenderer() const override { return renderer_; }
    void setRenderer(Renderer* renderer) override { renderer_ = renderer; }

  private:
    Director();
    ~Director();
    void switchToNextScene();
    void setNextScene(Scene* scene, bool cleanupOld);
    void runAfterDrawCallbacks();

    Size winSize_;
    GLView* view_ = nullptr;
    Scene* runningScene_ = nullptr;
    Scene* nextScene_ = nullptr;  // retained while pending
    bool switchPending_ = false;  // nextScene_ may be null: the last scene was popped
    bool cleanupOldScene_ = false;
    std::vector<Scene*> sceneStack_;  // retained
    double animationInterval_ = 1.0 / 60.0;
    bool displayStats_ = false;
    bool animating_ = true;
    std::uint64_t totalFrames_ = 0;
    bool inMainLoop_ = false;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<EventDispatcher> eventDispatcher_;
    std::function<void()> inputHook_;
    std::function<void(Scene*)> drawHook_;
    std::vector<std::function<void()>> afterDraw_;
    Renderer* renderer_ = nullptr;
};

}  // namespace engine
