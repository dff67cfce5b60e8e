// PopupDispatcher: the one- and two-button message popups: a speech bubble with a title, an
// upper-cased body text, the announcer sliding in and one or two buttons below the bubble.
#include "PopupDispatcher.h"

#include "UIBuilder.h"

namespace {

constexpr float kBackgroundOpacity = 215.f;

}  // namespace

void PopupDispatcher::loadOneButtonPopup() {
    buildMessagePopup(false);
}

void PopupDispatcher::loadTwoButtonPopup() {
    buildMessagePopup(true);
}

void PopupDispatcher::buildMessagePopup(bool withSecondButton) {
    addOpaqueBackground(kBackgroundOpacity);
    addMessageBox("ChatBubble2_01.png");
    addTitle(messageBox.get(), engine::Color3B::BLACK);
    addText(messageBox.get(), engine::Color3B::BLACK);
    addAnnouncer();
    addSingleButton(engine::Point(0.75f, -0.1f));
    if (withSecondButton) {
        addSecondaryButton();
    }
    scaleBackgroundAndBox();
    animatePopupLoading();
    playOpenSound();
}

void PopupDispatcher::addSingleButton(engine::Point position) {
    if (!messageBox) {
        return;
    }
    singleButton.reset(uibuilder::addButton(
        "button_01.png", popupData.firstButtonText, 50.f, kFont, engine::Color3B::BLACK, position,
        boxArea(), messageBox.get(), this, &PopupDispatcher::button1Pressed, false, false, kZOrder,
        engine::Point::ANCHOR_MIDDLE, engine::Color3B::BLACK,
        static_cast<uibuilder::FontStrokeSize>(3), static_cast<uibuilder::FontStrokeOpacity>(100),
        false, true));
}

void PopupDispatcher::addSecondaryButton() {
    if (!messageBox) {
        return;
    }
    secondaryButton.reset(uibuilder::addButton(
        "button1_01.png", popupData.secondButtonText, 30.f, "AmericanTypewriter-CondensedBold",
        engine::Color3B::WHITE, engine::Point(0.75f, -0.35f), boxArea(), messageBox.get(), this,
        &PopupDispatcher::button2Pressed, false, false, kZOrder, engine::Point::ANCHOR_MIDDLE,
        engine::Color3B::BLACK, static_cast<uibuilder::FontStrokeSize>(3),
        static_cast<uibuilder::FontStrokeOpacity>(100), false, true));
}

// The title, text and buttons show at once; only the box, background and announcer animate.
void PopupDispatcher::animateOneButtonPopup() {
    animateCommonElements();
}

void PopupDispatcher::animateTwoButtonPopup() {
    animateCommonElements();
}

void PopupDispatcher::destroyOneButtonPopup() {
    removeButton(singleButton);
    titleLabel.reset();  // It goes with the box.
    removeNode(messageBox);
    removeNode(announcer);
    removeButton(opaqueBackground);
}

void PopupDispatcher::destroyTwoButtonPopup() {
    removeButton(secondaryButton);
    destroyOneButtonPopup();
}
