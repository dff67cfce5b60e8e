// DemoApp: launch and lifecycle the way a game does it.
#include "DemoApp.h"

#include "DemoScene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"

namespace runner {

// Starts the director on the demo scene, and stops or resumes animation and music as the
// application leaves or enters the foreground. Launch keeps a view that is already set and creates
// one only when there is none; this comes before the scene is created, because DemoScene lays
// itself out from the director's window size.
bool DemoApp::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    if (!director->getOpenGLView()) {
        director->setOpenGLView(engine::GLView::create("Zellivan engine demo"));
    }
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60.0);
    director->runWithScene(DemoScene::createScene());
    return true;
}

void DemoApp::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
    engine::AudioEngine::getInstance()->pauseBackgroundMusic();
}

void DemoApp::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
    engine::AudioEngine::getInstance()->resumeBackgroundMusic();
}

}  // namespace runner
