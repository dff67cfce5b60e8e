// BaseScene: construction, the default hooks, the master node's slides and the backgrounds.
#include "BaseScene.h"

#include <algorithm>

#include "AudioManager.h"
#include "GameplayScene.h"
#include "NodeAnimations.h"
#include "PopupDispatcher.h"
#include "ScaleManager.h"
#include "UIBuilder.h"
#include "engine/actions/Actions.h"
#include "engine/director/Director.h"
#include "engine/scene/EventDispatcher.h"  // Layer's listener handle, destroyed by our constructors
#include "engine/scene/Scene.h"
#include "engine/sprites/Sprite.h"

namespace {

// Sound numbers of the scene changes; none of them has a file, so they only log.
constexpr int kPopSceneSound = 28;
constexpr int kSlideOnSound = 37;
constexpr int kSlideOffSound = 38;

constexpr float kSlideDelay = 0.1f;
constexpr float kSlideSeconds = 0.5f;
constexpr float kBackingScale = 0.8f;
const engine::Point kBackingAnchor(0.3f, 0.5f);

// SoundFX has a fixed 32-bit underlying type, so casting a number with no enumerator is well
// defined; playSoundEffect then finds no case for it, logs and returns 0.
void playNumberedSound(int number) {
    AudioManager::getInstance()->playSoundEffect(static_cast<SoundFX>(number), false);
}

}  // namespace

// tallScreen is computed from winSize, so winSize must stay declared before it in the class:
// members are initialised in declaration order. A 640 by 1136 window gives 1.775 and counts as
// tall; 640 by 960 gives 1.5 and does not.
BaseScene::BaseScene()
    : winSize(engine::Director::getInstance()->getWinSize()),
      tallScreen(winSize.height / winSize.width >= kTallScreenRatio) {
    PopupDispatcher::getInstance()->registerWindowSize(winSize);
    masterNode = engine::Node::create();
    masterNode->setPosition(engine::Point::ZERO);
    // The master node takes order 1 explicitly, while the background builders add their sprites
    // without naming an order.
    addChild(masterNode, 1);
}

BaseScene::~BaseScene() {
    // A popup hangs its nodes on this scene: take it down while the scene is still whole. A
    // popup over some other scene is left to that scene.
    PopupDispatcher* popups = PopupDispatcher::getInstance();
    if (popups && popups->isPopupShowing() && popups->getDelegateScene() == this) {
        popups->hidePopup();
    }
}

void BaseScene::update(float dt) {
    // Both conditions are met only after addSpaceBacking, so a derived scene may schedule updates
    // for its own use without a backing.
    if (!driftEnabled || !backingSprite) {
        return;
    }
    driftTime += dt;
    // The position follows from the total time, not from the previous position, so uneven frames
    // add no error. After 100 of the 400 seconds f is 0.25 and x is a quarter of the window width;
    // from 400 seconds on, the clamp holds it at the full width.
    const float f = std::clamp(driftTime / kDriftSeconds, 0.f, 1.f);
    backingSprite->setPosition(engine::Point(winSize.width * f, backingSprite->getPositionY()));
}

// --- Hooks ------------------------------------------------------------------------------------

void BaseScene::popCurrentScene(engine::Node* /*sender*/) {
    playNumberedSound(kPopSceneSound);
    engine::Director::getInstance()->popScene();
}

void BaseScene::showWaitingPopup(const std::string& text) {
    PopupDispatcher::getInstance()->showWaitingPopup(this, text);
}

// --- Scene changes and the master node --------------------------------------------------------

void BaseScene::goToGameplayScene(engine::Node* /*sender*/) {
    // If creation fails, the current scene simply keeps running.
    if (engine::Scene* scene = GameplayScene::createScene()) {
        engine::Director::getInstance()->replaceScene(scene);
    }
}

// Jumps there without animation. Call it before slideMasterNodeOnScreen, which moves the node from
// wherever it stands to zero.
void BaseScene::initMasterNodePositionOffScreen(FlyOffScreen side) {
    masterNode->setPosition(getOffscreenPosition(side));
}

// For a scene at the origin in a 640 by 960 window, up gives (0, 960), down (0, -960), left (-640,
// 0) and right (640, 0).
engine::Point BaseScene::getOffscreenPosition(FlyOffScreen side) const {
    engine::Point offset;
    switch (side) {
        case FlyOffScreenUp:
            offset = engine::Point(0.f, winSize.height);
            break;
        case FlyOffScreenDown:
            offset = engine::Point(0.f, -winSize.height);
            break;
        case FlyOffScreenLeft:
            offset = engine::Point(-winSize.width, 0.f);
            break;
        case FlyOffScreenRight:
        default:
            offset = engine::Point(winSize.width, 0.f);
            break;
    }
    return getPosition() + offset;
}

void BaseScene::slideMasterNodeOnScreen() {
    playNumberedSound(kSlideOnSound);
    // The slide ends 0.6 seconds after the call: a 0.1 second wait, then a 0.5 second move. The
    // target is zero because the master node's position is relative to this scene.
    masterNode->runAction(engine::Sequence::create(
        engine::DelayTime::create(kSlideDelay),
        NodeAnimations::AnimMove(engine::Point::ZERO, kSlideSeconds, PopupStyleBackOut)));
}

void BaseScene::slideMasterNodeOffScreen(FlyOffScreen side, engine::SEL_CallFuncND callback,
                                         void* data) {
    // Raised as soon as the slide is requested, not when it ends, and nothing in this class lowers
    // it again.
    slidingOff = true;
    playNumberedSound(kSlideOffSound);
    // The steps run in order: the move, a short wait, then the callback, about 0.6 seconds after
    // the call. The data pointer is handed through untouched, so what it points to must live at
    // least that long.
    masterNode->runAction(engine::Sequence::create(
        NodeAnimations::AnimMove(getOffscreenPosition(side), kSlideSeconds, PopupStyleBackIn),
        engine::DelayTime::create(kSlideDelay), engine::CallFuncND::create(this, callback, data)));
}

// --- Background builders ----------------------------------------------------------------------

engine::Sprite* BaseScene::addCentredFrame(const std::string& frameName, bool useSquareScale) {
    // The name is looked up among loaded sprite frames, so the sheet must be loaded first;
    // AppDelegate does this before it creates the scene.
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frameName);
    sprite->setAnchorPoint(engine::Point::ANCHOR_MIDDLE);
    sprite->setPosition(engine::Point(winSize.width * 0.5f, winSize.height * 0.5f));
    ScaleManager::getInstance()->applyUniversalScale(sprite, useSquareScale);
    addChild(sprite);
    return sprite;
}

void BaseScene::addStandardBackgroundImage() {
    addCentredFrame("ScreenBackground_Teal.png", false);
}

void BaseScene::addBackgroundImageLines() {
    addCentredFrame("background_01.png", false);
}

// Window pictures ask for the square scale, unlike the two full backgrounds above.
void BaseScene::addBackgroundWindow(BackgroundWindow window) {
    switch (window) {
        case BackgroundWindowStore:
            addCentredFrame("storeWindow_01.png", true);
            break;
        case BackgroundWindowBoostSelection:
            addCentredFrame("boostSelectionWindow_01.png", true);
            break;
        default:
            addCentredFrame("gameplayWindow_01.png", true);
            break;
    }
}

void BaseScene::addSpaceBacking(float opacity) {
    // Loaded from its own image file, not from the main sheet as the other backgrounds are.
    backingSprite = engine::Sprite::create("backgroundStars_01.png");
    backingSprite->setAnchorPoint(kBackingAnchor);
    backingSprite->setPosition(engine::Point(winSize.width * 0.5f, winSize.height * 0.5f));
    ScaleManager::getInstance()->applyUniversalScale(backingSprite, true, kBackingScale);
    // Clamped before the cast, because converting a float outside the byte's range is undefined:
    // 300 becomes 255 and -5 becomes 0.
    backingSprite->setOpacity(static_cast<std::uint8_t>(std::clamp(opacity, 0.f, 255.f)));
    addChild(backingSprite);
    // The drift needs both steps: update returns early without the flag, and is not called each
    // frame until scheduled.
    driftEnabled = true;
    scheduleUpdate();
}
