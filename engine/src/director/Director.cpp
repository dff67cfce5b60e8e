// Director: the running scene, the scene stack, the frame loop and the engine's services.
#include "engine/director/Director.h"

#include "engine/actions/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/director/GLView.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/SettingsStore.h"
#include "engine/text/Label.h"

namespace engine {

namespace {

Director* instance = nullptr;

void drainPoolCompletely() {
    // Destructors may autorelease more objects; a bounded number of rounds settles it.
    for (int round = 0; round < 64 && AutoreleasePool::getInstance().size() > 0; ++round) {
        AutoreleasePool::getInstance().drain();
    }
}

}  // namespace

Director* Director::getInstance() {
    if (!instance) {
        instance = new Director();
    }
    return instance;
}

Director* Director::getInstanceIfCreated() {
    return instance;
}

// The scene graph's view of the director, declared in scene/SceneHost.h.
SceneHost& SceneHost::get() {
    return *Director::getInstance();
}

SceneHost* SceneHost::getIfCreated() {
    return instance;
}

void Director::destroyInstance() {
    Director* director = instance;
    if (!director) {
        drainPoolCompletely();
        return;
    }
    // Their callbacks still find everything in place.
    utils::finishPendingCaptures();
    if (Scene* scene = director->runningScene_) {
        RefPtr<Scene> keep(scene);
        scene->onExit();
        scene->cleanup();
        director->runningScene_ = nullptr;
        scene->release();
    }
    director->setNextScene(nullptr, false);
    director->switchPending_ = false;
    for (Scene* scene : director->sceneStack_) {
        scene->release();
    }
    director->sceneStack_.clear();
    if (director->view_) {
        director->view_->release();
        director->view_ = nullptr;
    }
    director->afterDraw_.clear();
    director->inputHook_ = nullptr;
    director->drawHook_ = nullptr;
    drainPoolCompletely();
    // Nodes still alive after this see no director and skip their unregistering.
    instance = nullptr;
    delete director;
    drainPoolCompletely();
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actionManager_(std::make_unique<ActionManager>()),
      eventDispatcher_(std::make_unique<EventDispatcher>()) {
    scheduler_->setActionRunner(actionManager_.get());
    winSize_ = GLView::getDefaultFrameSize();
}

ActionRunner* Director::getActionRunner() const {
    return actionManager_.get();
}

Director::~Director() {
    // Actions release their targets first; the dispatcher's listeners last.
    actionManager_.reset();
    scheduler_.reset();
    eventDispatcher_.reset();
}

void Director::setOpenGLView(GLView* view) {
    if (view == view_) {
        return;
    }
    if (view) {
        view->retain();
        winSize_ = view->getFrameSize();
    }
    if (view_) {
        view_->release();
    }
    view_ = view;
}

// --- Scenes ----------------------------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
    ENGINE_ASSERT(scene, "runWithScene(nullptr): the scene failed to create");
    // A second launch may run its scene again: replacing is the harmless reading of that.
    if (!sceneStack_.empty()) {
        replaceScene(scene);
    } else {
        pushScene(scene);
    }
    startAnimation();
}

void Director::replaceScene(Scene* scene) {
    ENGINE_ASSERT(scene, "replaceScene(nullptr): the scene failed to create");
    if (sceneStack_.empty()) {
        pushScene(scene);
        return;
    }
    scene->retain();
    sceneStack_.back()->release();
    sceneStack_.back() = scene;
    setNextScene(scene, true);
}

void Director::pushScene(Scene* scene) {
    ENGINE_ASSERT(scene, "pushScene(nullptr): the scene failed to create");
    scene->retain();
    sceneStack_.push_back(scene);
    setNextScene(scene, false);
}

void Director::popScene() {
    if (sceneStack_.empty()) {
        return;
    }
    sceneStack_.back()->release();
    sceneStack_.pop_back();
    // Popping the last scene ends the running one and leaves nothing on screen.
    setNextScene(sceneStack_.empty() ? nullptr : sceneStack_.back(), true);
}

void Director::setNextScene(Scene* scene, bool cleanupOld) {
    if (scene) {
        scene->retain();
    }
    if (nextScene_) {
        nextScene_->release();
    }
    nextScene_ = scene;
    switchPending_ = true;
    cleanupOldScene_ = cleanupOld;
}

void Director::switchToNextScene() {
    switchPending_ = false;
    Scene* next = nextScene_;  // our reference moves to runningScene_
    nextScene_ = nullptr;
    if (next == runningScene_) {
        if (next) {
            next->release();
        }
        return;
    }
    if (Scene* old = runningScene_) {
        runningScene_ = nullptr;
        old->onExit();
        if (cleanupOldScene_) {
            old->cleanup();
        }
        old->release();
    }
    runningScene_ = next;
    if (next) {
        next->onEnter();
        next->onEnterTransitionDidFinish();
    }
}

// --- Frame loop ------------------------------------------------------------------------------

void Director::addAfterDrawCallback(std::function<void()> callback) {
    if (callback) {
        afterDraw_.push_back(std::move(callback));
    }
}

void Director::runAfterDrawCallbacks() {
    // Callbacks added by these callbacks wait for the next frame.
    std::vector<std::function<void()>> callbacks;
    callbacks.swap(afterDraw_);
    for (auto& callback : callbacks) {
        callback();
    }
}

void Director::mainLoop(float dt) {
    // A frame started from inside a frame would drain objects the outer frame still uses.
    if (inMainLoop_) {
        return;
    }
    inMainLoop_ = true;
    // From the frame after a removal on, so the frame that removes a file pays only the unlink.
    FileUtils::getInstance()->reclaimRemovedFiles();
    // A settings change kept back by another process's lock is saved as soon as it is free.
    if (SettingsStore* settings = SettingsStore::getInstanceIfCreated()) {
        settings->savePending();
    }
    // The input hook also runs while stopped: the back end must see the window come back.
    if (inputHook_) {
        inputHook_();
    }
    if (animating_) {
        scheduler_->update(dt);
        if (switchPending_) {
            switchToNextScene();
        }
        Label::followShownSizes(runningScene_, totalFrames_);
        if (drawHook_ && runningScene_) {
            RefPtr<Scene> keep(runningScene_);
            drawHook_(runningScene_);
        }
        // With nothing to draw they run right after the scheduler instead of waiting forever.
        runAfterDrawCallbacks();
        ++totalFrames_;
    }
    inMainLoop_ = false;
    AutoreleasePool::getInstance().drain();
    TextureCache::releaseUnusedUploads();
}

}  // namespace engine
