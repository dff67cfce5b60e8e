// BaseScene: the common base of the game's scenes. A layer that records the window size, tells
// the popup dispatcher about it, and owns a master node that a derived scene can fill and slide
// on and off the screen; it closes any popup still showing when it goes.
//
// Sections: types; construction; hooks (overridable, with their defaults); scene changes and the
// master node's slides; background builders; state.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "engine/base/Types.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"

namespace engine {
class Label;
class MenuItemSprite;
class Sprite;
}  // namespace engine

// The side of the screen the master node leaves by. Any other value counts as the right.
enum FlyOffScreen : std::int32_t {
    FlyOffScreenUp = 0,
    FlyOffScreenRight = 1,
    FlyOffScreenDown = 2,
    FlyOffScreenLeft = 3,
};

// The framed window picture of addBackgroundWindow. Any other value shows the gameplay window.
enum BackgroundWindow : std::int32_t {
    BackgroundWindowStore = 0,
    BackgroundWindowBoostSelection = 1,
    BackgroundWindowGameplay = 2,
};

class BaseScene : public engine::Layer {
  public:
    static constexpr float kTallScreenRatio = 1.62f;
    static constexpr float kDriftSeconds = 400.f;

    ~BaseScene() override;

    // Moves the drifting backing once addSpaceBacking has scheduled it.
    void update(float dt) override;

    // --- Hooks ----------------------------------------------------------------------------------
    virtual void popCurrentScene(engine::Node* sender);
    virtual void showWaitingPopup(const std::string& text);
    virtual void scoreUpdatedNotification() {}
    virtual void displayScoreLabelNotification() {}
    virtual void errorOccuredNotification() {}
    virtual void powerupProcessedNotification() {}
    virtual void shakeGameBoard() {}
    virtual void statsButtonCallback(engine::Node* /*sender*/) {}
    virtual void optionsButtonCallback(engine::Node* /*sender*/) {}
    virtual void facebookButtonCallback(engine::Node* /*sender*/) {}
    virtual void twitterButtonCallback(engine::Node* /*sender*/) {}
    virtual void shopButtonCallback(engine::Node* /*sender*/) {}
    virtual void newMatchButtonCallback(engine::Node* /*sender*/) {}

    // --- Scene changes and the master node ----------------------------------------------------
    void goToGameplayScene(engine::Node* sender);
    void initMasterNodePositionOffScreen(FlyOffScreen side);
    // The scene's own position plus one window size toward the side.
    engine::Point getOffscreenPosition(FlyOffScreen side) const;
    void slideMasterNodeOnScreen();
    // The callback runs on this scene with (the master node, data) once the slide is over.
    void slideMasterNodeOffScreen(FlyOffScreen side, engine::SEL_CallFuncND callback, void* data);
    // The same with a member function of the derived scene.
    template <class T>
    void slideMasterNodeOffScreen(FlyOffScreen side, void (T::*callback)(engine::Node*, void*),
                                  void* data) {
        static_assert(std::is_base_of_v<BaseScene, T>, "the callback is the scene's own");
        slideMasterNodeOffScreen(side, static_cast<engine::SEL_CallFuncND>(callback), data);
    }

    // --- Background builders ------------------------------------------------------------------
    void addStandardBackgroundImage();
    void addBackgroundImageLines();
    void addBackgroundWindow(BackgroundWindow window);
    void addSpaceBacking(float opacity);
    void addMainMenuButton() {}

    // --- Read-outs ------------------------------------------------------------------------------
    engine::Size getWinSize() const { return winSize; }
    bool isTallScreen() const { return tallScreen; }
    engine::Node* getMasterNode() const { return masterNode; }
    bool isSlidingOff() const { return slidingOff; }
    engine::Sprite* getBackingSprite() const { return backingSprite; }

  protected:
    BaseScene();

    // Centred on the window, from the main sheet, scaled by the full-screen factors.
    engine::Sprite* addCentredFrame(const std::string& frameName, bool useSquareScale);

    // Not owned: children of the scene.
    engine::Sprite* backingSprite = nullptr;
    float driftTime = 0.f;
    bool driftEnabled = false;
    engine::Size winSize;
    bool tallScreen = false;
    engine::Node* masterNode = nullptr;
    bool slidingOff = false;

    // The heads-up display this game never shows.
    engine::Sprite* energyBar = nullptr;
    engine::MenuItemSprite* hudButton = nullptr;
    engine::Sprite* topBar = nullptr;
};
