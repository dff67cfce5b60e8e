// PopupDispatcher: at most one modal popup at a time over a scene (the delegate scene). The
// dispatcher attaches itself to that scene, builds the popup's nodes on it, animates them in
// and removes everything again when a button is pressed or the popup is hidden. A pressed
// button's callback is queued on the scene as an action, so it runs once the popup is gone and
// may open the next popup at once.
//
// Sections: callback types; requests and queries; button handlers and timers; the shared
// elements and animations (PopupDispatcher.cpp); the game-complete popup
// (PopupDispatcherGameComplete.cpp); the one- and two-button popups
// (PopupDispatcherMessages.cpp).
//
// Handles: every node of the popup showing is held through a handle that retains it, so that
// a node someone else removed (or a scene destroyed under the popup) can never leave a dangling
// pointer; each popup's removal clears all the handles it set.
#pragma once

#include <array>
#include <string>
#include <type_traits>

#include "NodeAnimations.h"
#include "PopupData.h"
#include "engine/base/Types.h"
#include "engine/scene/Node.h"
#include "engine/sprites/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/Menu.h"

class PopupDispatcher : public engine::Node {
  public:
    // --- Callback types -----------------------------------------------------------------------

    // A popup callback: a member function of the delegate scene's class, called with (the
    // scene, the callback data). Spelled through type_identity so that nullptr may be passed.
    template <class T>
    using Callback = std::type_identity_t<void (T::*)(engine::Node*, void*)>;

    static constexpr int kZOrder = 5;
    static constexpr int kMedalCount = 4;
    static constexpr int kMedalThresholds[kMedalCount] = {3, 5, 7, 9};
    static constexpr int kButtonSlots = 5;

    // --- Requests and queries -----------------------------------------------------------------

    // Created on first use, never autoreleased; destroyed at process exit.
    static PopupDispatcher* getInstance();
    // Hides any popup and destroys the instance (tests); the next getInstance starts afresh.
    static void destroyInstance();
    // The game-complete popup's backing goes up to the GPU a few rows a frame from now on and
    // stays, so the frame that opens the popup decodes no picture.
    static void keepGameCompleteBackingUploaded();

    void registerWindowSize(engine::Size size) { windowSize = size; }
    engine::Size getWindowSize() const { return windowSize; }

    // A scene destroyed under its popup counts as no popup (and no delegate scene).
    bool isPopupShowing() const { return getPopupState() != PopupStateNone; }
    PopupState getPopupState() const;
    PopupData getPopupData() const { return popupData; }
    engine::Node* getDelegateScene() const;
    int getScore() const { return score; }

    // Nothing in the game changes the style; it picks the easing of AnimBounceIn.
    void setPopupStyle(PopupStyle style) { popupStyle = style; }
    PopupStyle getPopupStyle() const { return popupStyle; }
    std::string getStyleString() const;

    void showWaitingPopup(engine::Node* scene, const std::string& text);

    template <class T>
    void showOneButtonPopup(const std::string& title, const std::string& text,
                            const std::string& buttonText, Callback<T> callback, T* scene,
                            void* callbackData) {
        PopupData request = popupData;
        request.title = title;
        request.text = text;
        request.firstButtonText = buttonText;
        request.firstCallback = toCallFuncND<T>(callback);
        request.callbackData = callbackData;
        openPopup(PopupStateOneButton, request, scene);
    }

    template <class T>
    void showTwoButtonPopup(const std::string& title, const std::string& text,
                            const std::string& firstButtonText, Callback<T> firstCallback,
                            const std::string& secondButtonText, Callback<T> secondCallback,
                            T* scene, void* callbackData) {
        PopupData request = popupData;
        request.title = title;
        request.text = text;
        request.firstButtonText = firstButtonText;
        request.firstCallback = toCallFuncND<T>(firstCallback);
        request.secondButtonText = secondButtonText;
        request.secondCallback = toCallFuncND<T>(secondCallback);
        request.callbackData = callbackData;
        openPopup(PopupStateTwoButton, request, scene);
    }

    // Whether a delegate scene of class T gets a Help button: it needs a public
    // showHowToPlayTutorial(engine::Node* sender), which the button calls on the scene.
    template <class T>
    static constexpr bool offersHowToPlay = requires {
        static_cast<void (T::*)(engine::Node*)>(&T::showHowToPlayTutorial);
    };

    // The button text is stored but not shown (the button reads "Play Again").
    template <class T>
    void showGameCompletePopup(const std::string& title, const std::string& buttonText,
                               int gameScore, Callback<T> callback, T* scene, void* callbackData) {
        PopupData request = popupData;
        request.title = title;
        request.firstButtonText = buttonText;
        request.firstCallback = toCallFuncND<T>(callback);
        request.callbackData = callbackData;
        openGameCompletePopup(request, gameScore, howToPlayHandlerOf<T>(), scene);
    }

    void hidePopup();
    void hideWaitingPopup();

    // --- Button handlers and timers -----------------------------------------------------------

    void backgroundPressed(engine::Node* sender);
    void button1Pressed(engine::Node* sender);
    void button2Pressed(engine::Node* sender);
    void playAgainPressed(engine::Node* sender);
    void shareFacebook(engine::Node* sender);
    void toggleMusic(engine::Node* sender);
    void toggleSFX(engine::Node* sender);
    void rateAppPressed(engine::Node* sender);
    void leaderboardsPressed(engine::Node* sender);
    void shareTwitter(engine::Node* sender);
    void screenshotComplete(bool succeeded, const std::string& path);

    void presentMedalsAnimation(float dt);
    void presentGenericButtons(float dt);
    // Not scheduled by the game's flow: shows the last screenshot as a share button.
    void addScreenshotOfGameplay(float dt);

    // Spins the waiting icon while the waiting popup shows.
    void update(float dt) override;

  protected:
    ~PopupDispatcher() override;

  private:
    PopupDispatcher() = default;

    template <class T>
    static engine::SEL_CallFuncND toCallFuncND(Callback<T> callback) {
        static_assert(std::is_base_of_v<engine::Node, T>, "the delegate scene is a node");
        return static_cast<engine::SEL_CallFuncND>(callback);
    }
    template <class T>
    static engine::SEL_MenuHandler howToPlayHandlerOf() {
        if constexpr (offersHowToPlay<T>) {
            return static_cast<engine::SEL_MenuHandler>(
                static_cast<void (T::*)(engine::Node*)>(&T::showHowToPlayTutorial));
        } else {
            return nullptr;
        }
    }

    static constexpr const char* kFont = "EditUndoBRK.ttf";

    // Opening: false (with the error line) while a popup is attached, or without a scene.
    bool canOpenOver(engine::Node* scene);
    void attachTo(engine::Node* scene);
    void openPopup(PopupState state, const PopupData& request, engine::Node* scene);
    void openGameCompletePopup(const PopupData& request, int gameScore,
                               engine::SEL_MenuHandler helpHandler, engine::Node* scene);
    // True when the dispatcher no longer hangs under its delegate scene (the scene was
    // destroyed, or someone removed the dispatcher): that scene must not be touched.
    bool attachmentLost() const { return delegateScene && getParent() != delegateScene; }
    // Drops a popup whose scene is gone without touching that scene.
    void forgetLostPopup();
    void queueCallback(engine::SEL_CallFuncND callback, void* callbackData);
    void detachFromDelegateScene();
    void clearCallbacks();

    // Removal with clean-up, only when the handle is set; the handle is cleared.
    template <class N>
    static void removeNode(engine::RefPtr<N>& handle) {
        if (handle) {
            handle->removeFromParentAndCleanup(true);
            handle.reset();
        }
    }
    // A button goes with the menu the builder made for it once that menu is left empty.
    static void removeButton(engine::RefPtr<engine::MenuItemSprite>& button);
    // The box's size as the builders' reference area for its children.
    engine::Size boxArea() const;

    // The three dispatch steps, by the current state.
    void loadStoredPopupInfo();
    void destoryCurrentPopup();
    void animatePopupLoading();

    // Shared elements (PopupDispatcher.cpp).
    void addOpaqueBackground(float opacity);
    void addMessageBox(const std::string& imageName);
    void addAnnouncer();
    void addTitle(engine::Node* node, engine::Color3B color);
    void addText(engine::Node* node, engine::Color3B color);
    void addWaitingIcon();
    void scaleBackgroundAndBox();
    void playOpenSound();

    // Shared animations.
    engine::ActionInterval* AnimFadeIn(engine::Sprite* sprite);
    engine::ActionInterval* AnimFadeIn(engine::MenuItem* button);
    engine::ActionInterval* AnimFadeIn(float opacity);
    void animateCommonElements();
    engine::ActionInterval* AnimBounceIn(engine::Node* node);

    // The waiting popup.
    void loadWaitingButtonPopup();
    void animateWaitingButtonPopup();
    void destroyWaitingButtonPopup();

    // The one- and two-button popups (PopupDispatcherMessages.cpp).
    void loadOneButtonPopup();
    void loadTwoButtonPopup();
    void buildMessagePopup(bool withSecondButton);
    void addSingleButton(engine::Point position);
    void addSecondaryButton();
    void animateOneButtonPopup();
    void animateTwoButtonPopup();
    void destroyOneButtonPopup();
    void destroyTwoButtonPopup();

    // The game-complete popup (PopupDispatcherGameComplete.cpp).
    void loadGameCompletePopup();
    void addExplanation();
    void addScoreLines();
    engine::Label* addScoreCaption(const std::string& caption, float y);
    engine::Label* addScoreValue(int value, float fontSize, float y);
    engine::Sprite* addScoreIcon(engine::Label* valueLabel);
    void addMedalsCaption();
    engine::MenuItemSprite* addGenericButton(const std::string& imageName,
                                             const std::string& caption, engine::Point position,
                                             engine::Node* target, engine::SEL_MenuHandler handler);
    void addMedalRewards(bool presentation);
    void setButtonsEnabled(bool enabled);
    void animateGameCompletePopup();
    void destroyGameCompletePopup();

    // --- State --------------------------------------------------------------------------------

    PopupState popupState = PopupStateNone;
    PopupData popupData;
    int score = 0;
    PopupStyle popupStyle = PopupStyleExponentialOut;
    engine::Node* delegateScene = nullptr;  // Not owned; it owns the dispatcher while attached.
    engine::Size windowSize;
    engine::SEL_MenuHandler howToPlayHandler = nullptr;  // The Help button's, on the scene.
    float waitingIconTime = 0.f;                         // Seconds, wrapped every 1.5 s.

    // Shared handles.
    engine::RefPtr<engine::MenuItemSprite> opaqueBackground;
    engine::RefPtr<engine::Sprite> messageBox;
    engine::RefPtr<engine::Sprite> announcer;
    engine::RefPtr<engine::Label> titleLabel;
    engine::RefPtr<engine::Sprite> waitingIcon;
    engine::RefPtr<engine::Label> waitingLabel;

    // One- and two-button popups.
    engine::RefPtr<engine::MenuItemSprite> singleButton;
    engine::RefPtr<engine::MenuItemSprite> secondaryButton;

    // Game-complete popup: Play Again and Help in the first two slots.
    std::array<engine::RefPtr<engine::MenuItemSprite>, kButtonSlots> buttons;
    engine::RefPtr<engine::Label> explanationLabel;
    engine::RefPtr<engine::Label> scoreCaption;
    engine::RefPtr<engine::Label> scoreValue;
    engine::RefPtr<engine::Sprite> scoreIcon;
    engine::RefPtr<engine::Label> highScoreCaption;
    engine::RefPtr<engine::Label> highScoreValue;
    engine::RefPtr<engine::Sprite> highScoreIcon;
    engine::RefPtr<engine::Label> medalsCaption;
    engine::RefPtr<engine::MenuItemSprite> screenshotButton;
    engine::RefPtr<engine::Label> screenshotCaption;
};
