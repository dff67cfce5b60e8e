// PopupDispatcher: the singleton, opening and hiding, the state dispatch, the elements and
// animations the popups share, the button handlers and the waiting popup.
//
// Sections: singleton; queries; opening; hiding; state dispatch; shared elements; shared
// animations; button handlers; waiting popup.
#include "PopupDispatcher.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "AudioManager.h"
#include "HelperFunctions.h"
#include "ScaleManager.h"
#include "ScreenManager.h"
#include "UIBuilder.h"
#include "engine/actions/Actions.h"
#include "engine/actions/Easing.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"

namespace {

// Both numbers have no sound file: the audio manager reports them and plays nothing.
constexpr int kOpenSound = 32;
constexpr int kPressSound = 29;

// The two constants belong together: 1.5 s x 240 degrees per second = 360, one full turn. If the
// product were not a whole turn, the icon would jump each time update wraps its time.
constexpr float kWaitingTurnSeconds = 1.5f;
constexpr float kWaitingDegreesPerSecond = 240.f;

// A fraction of the window size, used both to place the announcer and to work out where its slide
// begins, so the two cannot drift apart.
const engine::Point kAnnouncerPlace(0.28f, 0.27f);

void playSound(int number) {
    AudioManager::getInstance()->playSoundEffect(static_cast<SoundFX>(number), false);
}

// Opacities arrive as floats and are truncated to a byte; anything out of range is clamped.
std::uint8_t opacityByte(float opacity) {
    // Written as a negated comparison so that NaN also ends here; converting NaN or an
    // out-of-range float to a byte is undefined behaviour. A value in range loses its fraction:
    // 254.9 becomes 254.
    if (!(opacity > 0.f)) {
        return 0;
    }
    if (opacity >= 255.f) {
        return 255;
    }
    return static_cast<std::uint8_t>(opacity);
}

// Holds the one reference to the instance; exit-time destruction hides any popup first.
struct InstanceHolder {
    PopupDispatcher* instance = nullptr;
    ~InstanceHolder() { reset(); }
    void reset() {
        // The slot is emptied before anything else happens, so a second reset, such as the one at
        // exit after destroyInstance, finds null and does not release twice.
        if (PopupDispatcher* dispatcher = std::exchange(instance, nullptr)) {
            // Hiding comes before the release, because it still uses the dispatcher's members, and
            // the release may destroy the object.
            dispatcher->hidePopup();
            dispatcher->release();
        }
    }
};

InstanceHolder& holder() {
    // Built on the first call and destroyed at program exit, which is what runs the holder's
    // destructor.
    static InstanceHolder slot;
    return slot;
}

}  // namespace

// --- Singleton -------------------------------------------------------------------------------

PopupDispatcher* PopupDispatcher::getInstance() {
    InstanceHolder& slot = holder();
    if (!slot.instance) {
        auto* dispatcher = new PopupDispatcher();
        // After a failed init the slot stays empty: this call returns null and the next one tries
        // again with a new object.
        if (!dispatcher->init()) {
            delete dispatcher;
            return nullptr;
        }
        slot.instance = dispatcher;
    }
    return slot.instance;
}

void PopupDispatcher::destroyInstance() {
    holder().reset();
}

PopupDispatcher::~PopupDispatcher() = default;

// --- Queries ---------------------------------------------------------------------------------

PopupState PopupDispatcher::getPopupState() const {
    // A lost popup reads as none, but nothing is cleaned up here since the query is const;
    // forgetLostPopup does that at the next open or hide.
    return attachmentLost() ? PopupStateNone : popupState;
}

engine::Node* PopupDispatcher::getDelegateScene() const {
    return attachmentLost() ? nullptr : delegateScene;
}

std::string PopupDispatcher::getStyleString() const {
    switch (popupStyle) {
        case PopupStyleExponentialOut:
            return "Popups: Exponential";
        case PopupStyleElasticOut:
            return "Popups: Elastic";
        case PopupStyleBounceOut:
            return "Popups: Bounce";
        case PopupStyleSineOut:
            return "Popups: Sine";
        default:
            return "Popups: Back Out";
    }
}

// --- Opening ---------------------------------------------------------------------------------

bool PopupDispatcher::canOpenOver(engine::Node* scene) {
    // Must run before the test below. A popup whose attachment was lost leaves delegateScene set,
    // and that would refuse every later request.
    forgetLostPopup();
    if (delegateScene) {
        engine::logLine("ERROR: Trying to add popup while one is showing");
        return false;
    }
    if (!scene) {
        engine::logError("PopupDispatcher: a popup needs a scene to show over; request dropped");
        return false;
    }
    return true;
}

void PopupDispatcher::attachTo(engine::Node* scene) {
    // A node can have only one parent, so it has to leave the old one before the scene can add it.
    if (getParent()) {
        removeFromParentAndCleanup(true);  // Added somewhere by someone else.
    }
    // Set before the elements are built, because the shared builders add their nodes to
    // delegateScene and not to the dispatcher.
    delegateScene = scene;
    scene->addChild(this, kZOrder);
}

void PopupDispatcher::openPopup(PopupState state, const PopupData& request, engine::Node* scene) {
    // The check comes before any member is written, so a refused request leaves the state and data
    // of the popup on screen untouched.
    if (!canOpenOver(scene)) {
        return;
    }
    // State and data must both be stored before loadStoredPopupInfo: it chooses the loader by
    // popupState, and the shared builders read their texts from popupData.
    popupState = state;
    popupData = request;
    attachTo(scene);
    loadStoredPopupInfo();
}

void PopupDispatcher::showWaitingPopup(engine::Node* scene, const std::string& text) {
    if (!canOpenOver(scene)) {
        return;
    }
    popupState = PopupStateWaiting;
    // Only the text is replaced. Title, button texts and callbacks keep their earlier values,
    // which the waiting popup does not read.
    popupData.text = text;
    attachTo(scene);
    loadStoredPopupInfo();
}

// --- Hiding ----------------------------------------------------------------------------------

void PopupDispatcher::hidePopup() {
    // If the attachment was lost, this already does the whole clean-up and leaves the state at
    // none, so the next test returns.
    forgetLostPopup();
    if (popupState == PopupStateNone) {
        return;
    }
    // Detaching takes away only the dispatcher itself. The popup's elements are children of the
    // scene, so destoryCurrentPopup must follow to remove them, and it needs popupState still set
    // to know which ones.
    detachFromDelegateScene();
    clearCallbacks();
    destoryCurrentPopup();
}

void PopupDispatcher::hideWaitingPopup() {
    forgetLostPopup();
    // Acts on a waiting popup only, so a late call from finished work cannot close a one-button or
    // two-button popup that has opened since.
    if (popupState != PopupStateWaiting) {
        return;
    }
    detachFromDelegateScene();
    destoryCurrentPopup();
}

void PopupDispatcher::detachFromDelegateScene() {
    // Makes a repeated call harmless: once detached, there is no scene to leave.
    if (!delegateScene) {
        return;
    }
    // Clean-up stops the per-frame update and the one-shot timers of the popup.
    removeFromParentAndCleanup(true);
    delegateScene = nullptr;
}

void PopupDispatcher::clearCallbacks() {
    // Only the handlers are dropped; the texts and callbackData stay stored. A null callback makes
    // queueCallback return without queuing anything.
    popupData.firstCallback = nullptr;
    popupData.secondCallback = nullptr;
    howToPlayHandler = nullptr;
}

void PopupDispatcher::forgetLostPopup() {
    if (!attachmentLost()) {
        return;
    }
    // The scene may be destroyed: only our own retained handles are touched. Removing them
    // from a parent that is gone is a no-op; from a scene that is still alive it tidies up.
    cleanup();
    if (getParent()) {
        removeFromParentAndCleanup(true);
    }
    // The pointer is overwritten without being followed, as the scene behind it may no longer
    // exist. With it null, canOpenOver accepts a new popup.
    delegateScene = nullptr;
    clearCallbacks();
    destoryCurrentPopup();
}

void PopupDispatcher::queueCallback(engine::SEL_CallFuncND callback, void* callbackData) {
    // The scene is both the target of the call and the node that runs it, so this has to be called
    // while the popup is still attached.
    if (!callback || !delegateScene) {
        return;
    }
    // Run by the scene at the next action update, once the popup is gone.
    auto* call = engine::CallFuncND::create(delegateScene, callback, callbackData);
    // The action belongs to the scene because the dispatcher's own actions end with the clean-up
    // in detachFromDelegateScene, which follows in the same button press.
    delegateScene->runAction(engine::Sequence::create(call));
}

void PopupDispatcher::removeButton(engine::RefPtr<engine::MenuItemSprite>& button) {
    if (!button) {
        return;
    }
    // Read before the removal, since afterwards the button has no parent to ask for.
    engine::Node* menu = button->getParent();
    removeNode(button);
    // A menu is removed only when its last button has gone; one that still holds another button
    // stays. The cast yields null for a null parent or another node type, and the child count is
    // then never read.
    if (dynamic_cast<engine::Menu*>(menu) && menu->getChildrenCount() == 0) {
        menu->removeFromParentAndCleanup(true);
    }
}

engine::Size PopupDispatcher::boxArea() const {
    // The bounding box includes the box's present scale, so the result changes once the box is
    // scaled. Without a box the size is zero.
    return messageBox ? messageBox->getBoundingBox().size : engine::Size::ZERO;
}

// --- State dispatch --------------------------------------------------------------------------

void PopupDispatcher::loadStoredPopupInfo() {
    // A new popup state needs a case here, in destoryCurrentPopup and in animatePopupLoading.
    // There is no default, so a compiler that checks enum switches can point out a missing one.
    switch (popupState) {
        case PopupStateOneButton:
            loadOneButtonPopup();
            break;
        case PopupStateTwoButton:
            loadTwoButtonPopup();
            break;
        case PopupStateWaiting:
            loadWaitingButtonPopup();
            break;
        case PopupStateGameComplete:
            loadGameCompletePopup();
            break;
        case PopupStateNone:
            break;
    }
}

void PopupDispatcher::destoryCurrentPopup() {
    switch (popupState) {
        case PopupStateOneButton:
            destroyOneButtonPopup();
            break;
        case PopupStateTwoButton:
            destroyTwoButtonPopup();
            break;
        case PopupStateWaiting:
            destroyWaitingButtonPopup();
            break;
        case PopupStateGameComplete:
            destroyGameCompletePopup();
            break;
        case PopupStateNone:
            break;
    }
    // Reset only after the switch has used it. With the state at none a second call destroys
    // nothing.
    popupState = PopupStateNone;
}

void PopupDispatcher::animatePopupLoading() {
    // Called once the elements exist, as loadWaitingButtonPopup does, because the animations work
    // on the stored handles.
    switch (popupState) {
        case PopupStateOneButton:
            animateOneButtonPopup();
            break;
        case PopupStateTwoButton:
            animateTwoButtonPopup();
            break;
        case PopupStateWaiting:
            animateWaitingButtonPopup();
            break;
        case PopupStateGameComplete:
            animateGameCompletePopup();
            break;
        case PopupStateNone:
            break;
    }
}

// --- Shared elements -------------------------------------------------------------------------

void PopupDispatcher::addOpaqueBackground(float opacity) {
    engine::MenuItemSprite* background = uibuilder::addButton(
        "opaqueBackground_01.png", engine::Point(0.5f, 0.5f), delegateScene, this,
        &PopupDispatcher::backgroundPressed, false, false, kZOrder, engine::Point::ANCHOR_MIDDLE);
    if (!background) {
        return;
    }
    background->setColor(engine::Color3B::BLACK);
    // This opacity is also the target of the fade: AnimFadeIn reads it from the node before
    // setting the node to 0, so it must be set before the animation starts.
    background->setOpacity(opacityByte(opacity));
    opaqueBackground.reset(background);
}

void PopupDispatcher::addMessageBox(const std::string& imageName) {
    messageBox.reset(uibuilder::addImage_deprecated(imageName, engine::Point(0.5f, 0.7f),
                                                    delegateScene, false, false, kZOrder, false));
}

void PopupDispatcher::addAnnouncer() {
    // No tutorial ever runs in this game, so the announcer is never hidden for one.
    announcer.reset(uibuilder::addImage_deprecated("cat_lady3.png", kAnnouncerPlace, delegateScene,
                                                   true, true, 10, true));
}

void PopupDispatcher::addTitle(engine::Node* node, engine::Color3B color) {
    if (!node) {
        return;
    }
    // The label's area is a share of the node's current bounding box: for a box of 600 x 400 it is
    // 540 wide and 80 high.
    const engine::Size area = node->getBoundingBox().size;
    titleLabel.reset(uibuilder::addLabel_deprecated(
        popupData.title, engine::Point(0.5f, 0.8f), 80.f, kFont,
        engine::Size(area.width * 0.9f, area.height * 0.2f), engine::TextHAlignment::CENTER, color,
        area, engine::Point::ANCHOR_MIDDLE, node, false, false, false, kZOrder));
}

void PopupDispatcher::addText(engine::Node* node, engine::Color3B color) {
    if (!node) {
        return;
    }
    // The stored text itself is upper-cased, so getPopupData shows it as displayed.
    HelperFunctions::convertToUpperCase(popupData.text);
    // For a box of 600 x 400 the text gets 540 x 240, three times the height of the title.
    const engine::Size area = node->getBoundingBox().size;
    // No handle is kept for this label; as a child of the node it disappears together with it.
    uibuilder::addLabel_deprecated(popupData.text, engine::Point(0.5f, 0.4f), 27.f, "OCRAStd",
                                   engine::Size(area.width * 0.9f, area.height * 0.6f),
                                   engine::TextHAlignment::LEFT, color, area, node, false, false,
                                   false, kZOrder);
}

void PopupDispatcher::addWaitingIcon() {
    engine::Sprite* icon =
        uibuilder::addImage_deprecated("powerupGemDestroyAllColor.png", engine::Point(0.5f, 0.5f),
                                       windowSize, delegateScene, false, false, kZOrder, true);
    if (icon) {
        icon->setScale(0.4f);
    }
    // A failed load leaves the handle empty, which the fade and the per-frame update both test
    // for.
    waitingIcon.reset(icon);
    // The short label form adds at the default z-order.
    waitingLabel.reset(uibuilder::addLabel_deprecated(popupData.text, engine::Point(0.5f, 0.4f),
                                                      30.f, "Arial", engine::Color3B::WHITE,
                                                      delegateScene, false, false, kZOrder));
}

// The background is stretched over the whole screen so that it takes every stray touch.
void PopupDispatcher::scaleBackgroundAndBox() {
    ScaleManager* scale = ScaleManager::getInstance();
    scale->applyUniversalScale(opaqueBackground.get(), false, 1.f, true, true);
    scale->applyUniversalScale(messageBox.get(), true, 1.f, true, true);
}

void PopupDispatcher::playOpenSound() {
    playSound(kOpenSound);
}

// --- Shared animations -----------------------------------------------------------------------

engine::ActionInterval* PopupDispatcher::AnimFadeIn(engine::Sprite* sprite) {
    // The present opacity becomes the target and the node turns invisible at once, so it is not
    // seen at full strength before the action's first step. A background at 150 drops to 0 and
    // returns to 150. Calling this again during the fade would take the half-faded value as the
    // new target.
    const std::uint8_t opacity = sprite->getOpacity();
    sprite->setOpacity(0);
    return AnimFadeIn(static_cast<float>(opacity));
}

engine::ActionInterval* PopupDispatcher::AnimFadeIn(engine::MenuItem* button) {
    // Same steps as for a sprite; the background is a menu item and therefore comes through this
    // overload.
    const std::uint8_t opacity = button->getOpacity();
    button->setOpacity(0);
    return AnimFadeIn(static_cast<float>(opacity));
}

engine::ActionInterval* PopupDispatcher::AnimFadeIn(float opacity) {
    return engine::EaseExponentialOut::create(engine::FadeTo::create(0.5f, opacityByte(opacity)));
}

void PopupDispatcher::animateCommonElements() {
    if (messageBox) {
        // Hidden first because the fade waits 0.5 s. It then takes 0.25 s, so the box is fully
        // visible 0.75 s after the start.
        messageBox->setOpacity(0);
        NodeAnimations::fadeImageLinearWithDelay(messageBox.get(), 255.f, 0.5f, 0.25f);
    }
    if (opaqueBackground) {
        opaqueBackground->runAction(engine::Sequence::create(AnimFadeIn(opaqueBackground.get())));
    }
    if (announcer) {
        // The resting place is saved before the node is moved off screen, as it is the destination
        // of the slide.
        const engine::Point place = announcer->getPosition();
        const engine::Size window = engine::Director::getInstance()->getWinSize();
        // Starts exactly one window width to the left of its place: 0.28 - 1 = -0.72, so with a
        // window 1000 wide x begins at -720.
        announcer->setPosition(engine::Point(window.width * (kAnnouncerPlace.x - 1.f),
                                             window.height * kAnnouncerPlace.y));
        NodeAnimations::moveNodeTo(announcer.get(), place, 0.5f, PopupStyleExponentialOut);
    }
}

engine::ActionInterval* PopupDispatcher::AnimBounceIn(engine::Node* node) {
    // Read before the scale is overwritten below. Taking the smaller axis gives one uniform target
    // that exceeds neither: 0.8 by 0.6 grows to 0.6.
    const float target = std::fmin(node->getScaleX(), node->getScaleY());
    // Applied at once, so the node is already small when the caller runs the returned action.
    node->setScale(0.3f);
    switch (popupStyle) {
        case PopupStyleExponentialIn:
            return engine::EaseExponentialIn::create(engine::ScaleTo::create(0.7f, target));
        case PopupStyleElasticOut:
            return engine::EaseElasticOut::create(engine::ScaleTo::create(0.7f, target), 0.4f);
        case PopupStyleBounceOut:
            return engine::EaseBounceOut::create(engine::ScaleTo::create(0.7f, target));
        case PopupStyleSineOut:
            return engine::EaseSineOut::create(engine::ScaleTo::create(0.5f, target));
        case PopupStyleSineIn:
            return engine::EaseSineIn::create(engine::ScaleTo::create(0.5f, target));
        case PopupStyleBackOut:
            return engine::EaseBackOut::create(engine::ScaleTo::create(0.35f, target));
        // PopupStyleExponentialOut and PopupStyleBackIn have no case of their own and both end
        // here.
        default:
            return engine::EaseExponentialOut::create(engine::ScaleTo::create(0.7f, target));
    }
}

// --- Button handlers -------------------------------------------------------------------------

void PopupDispatcher::backgroundPressed(engine::Node* /*sender*/) {}

void PopupDispatcher::button1Pressed(engine::Node* /*sender*/) {
    playSound(kPressSound);
    const PopupData pressed = popupData;
    // Queued before hidePopup, which sets delegateScene to null and clears the callbacks; in the
    // other order nothing would be called.
    queueCallback(pressed.firstCallback, pressed.callbackData);
    hidePopup();
}

void PopupDispatcher::button2Pressed(engine::Node* /*sender*/) {
    playSound(kPressSound);
    const PopupData pressed = popupData;
    // The order matters as in button1Pressed. Both buttons hand over the same callbackData, so
    // only the function called tells them apart.
    queueCallback(pressed.secondCallback, pressed.callbackData);
    hidePopup();
}

void PopupDispatcher::shareFacebook(engine::Node* /*sender*/) {
    // Unlike the two popup buttons, the share and sound handlers do not hide the popup, so it
    // stays open after the press.
    ScreenManager::getInstance()->shareLastScreenshotToFacebook();
}

void PopupDispatcher::toggleMusic(engine::Node* /*sender*/) {
    AudioManager::getInstance()->toggleMusic();
}

void PopupDispatcher::toggleSFX(engine::Node* /*sender*/) {
    AudioManager::getInstance()->toggleSFX();
}

void PopupDispatcher::rateAppPressed(engine::Node* /*sender*/) {}
void PopupDispatcher::leaderboardsPressed(engine::Node* /*sender*/) {}
void PopupDispatcher::shareTwitter(engine::Node* /*sender*/) {}
void PopupDispatcher::screenshotComplete(bool /*succeeded*/, const std::string& /*path*/) {}

// --- Waiting popup ---------------------------------------------------------------------------

void PopupDispatcher::loadWaitingButtonPopup() {
    addOpaqueBackground(150.f);
    addWaitingIcon();
    // Only the background is scaled here, since this popup has no message box and its icon gets
    // its scale in addWaitingIcon.
    ScaleManager::getInstance()->applyUniversalScale(opaqueBackground.get(), false, 1.f, true,
                                                     true);
    animatePopupLoading();
    // The dispatcher is reused for every popup, so the time left from the previous wait must be
    // cleared for the icon to start upright.
    waitingIconTime = 0.f;
    scheduleUpdate();
    playOpenSound();
}

void PopupDispatcher::animateWaitingButtonPopup() {
    // Background and icon fade in over half a second; the label is not animated and shows at once.
    if (opaqueBackground) {
        opaqueBackground->runAction(engine::Sequence::create(AnimFadeIn(opaqueBackground.get())));
    }
    if (waitingIcon) {
        waitingIcon->runAction(engine::Sequence::create(AnimFadeIn(waitingIcon.get())));
    }
}

void PopupDispatcher::update(float dt) {
    // The state test keeps a stray update from turning the icon of a popup that has ended, and the
    // attachment test leaves a lost popup alone.
    if (popupState != PopupStateWaiting || !waitingIcon || attachmentLost()) {
        return;
    }
    // A NaN added once would stay in waitingIconTime for good, and a negative step would turn the
    // icon backwards.
    if (!std::isfinite(dt) || dt < 0.f) {
        return;
    }
    waitingIconTime += dt;
    if (waitingIconTime >= kWaitingTurnSeconds) {
        // Several turns at once after a long stall keep the time (and the angle) bounded.
        waitingIconTime = std::fmod(waitingIconTime, kWaitingTurnSeconds);
    }
    // The angle follows from the total time and not from the previous angle, so rounding does not
    // build up in it: 0.75 s gives 180 degrees, and it stays below 360.
    waitingIcon->setRotation(waitingIconTime * kWaitingDegreesPerSecond);
}

void PopupDispatcher::destroyWaitingButtonPopup() {
    unscheduleUpdate();
    // The elements are children of the scene and outlive the dispatcher's detachment, so each goes
    // through its own handle. The background uses removeButton so that a menu left empty goes too.
    removeButton(opaqueBackground);
    removeNode(waitingIcon);
    removeNode(waitingLabel);
}
