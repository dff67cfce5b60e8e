// AppDelegate: the launch sequence and the two lifecycle notices.
#include "AppDelegate.h"

#include "AudioManager.h"
#include "GameplayScene.h"
#include "ParticleFX.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/SpriteFrame.h"

void AppDelegate::initGLContextAttrs() {
    engine::GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    engine::GLView::setGLContextAttrs(attrs);
}

bool AppDelegate::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    // A second launch notice keeps the view it already has.
    if (!director->getOpenGLView()) {
        director->setOpenGLView(engine::GLView::create(kViewName));
    }
    director->setDisplayStats(false);
    director->setAnimationInterval(kAnimationInterval);
    // Every scene draws from this sheet; the engine reports a missing one and draws nothing.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kMainSheet);
    ParticleFX::preloadGameEffects();
    // The one scene lives for the whole process: a second launch notice keeps it (a second
    // scene would find the game state's cat list full of the first one's cats).
    if (director->getSceneStackSize() == 0) {
        if (engine::Scene* scene = GameplayScene::createScene()) {
            director->runWithScene(scene);
        }
    }
    AudioManager::getInstance()->playBackgroundMusic(BackgroundMusicGameplay, true);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
    AudioManager::getInstance()->pauseBackgroundMusic();
}

void AppDelegate::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
    AudioManager::getInstance()->resumeBackgroundMusic();
}
