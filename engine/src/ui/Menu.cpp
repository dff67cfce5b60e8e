// Menus and their items: buttons that show a pressed image and fire on release.
//
// Sections: MenuItem; MenuItemSprite and MenuItemImage; Menu (set-up, hit testing, the four
// touch handlers).
#include "engine/ui/Menu.h"

#include "engine/scene/EventDispatcher.h"
#include "engine/scene/SceneHost.h"
#include "engine/scene/Touch.h"
#include "engine/sprites/Sprite.h"

namespace engine {

// --- MenuItem -----------------------------------------------------------------------------------

MenuItem::MenuItem() {
    // Captions and other children fade and tint with their button.
    setAnchorPoint(Point::ANCHOR_MIDDLE);
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

MenuItem::~MenuItem() = default;

void MenuItem::selected() {
    selected_ = true;
}

void MenuItem::unselected() {
    selected_ = false;
}

void MenuItem::setCallback(Callback callback) {
    callback_ = std::move(callback);
    target_ = nullptr;
    handler_ = nullptr;
}

void MenuItem::setTargetSelector(Node* target, SEL_MenuHandler handler) {
    callback_ = nullptr;
    target_ = target;
    handler_ = handler;
}

void MenuItem::activate() {
    if (!enabled_) {
        return;
    }
    // The handler may remove this item, its menu or even its target from the scene.
    RefPtr<MenuItem> keepItem(this);
    if (callback_) {
        Callback callback = callback_;  // survives a handler that replaces it
        callback(this);
    } else if (target_ && handler_) {
        RefPtr<Node> keepTarget(target_);
        (target_->*handler_)(this);
    }
}

void MenuItem::describe(NodeDescription& out) const {
    Node::describe(out);
    out.type = "MenuItem";
}

// --- MenuItemSprite, MenuItemImage --------------------------------------------------------------

MenuItemSprite* MenuItemSprite::create(Node* normalImage, Node* selectedImage, Callback callback) {
    auto* item = new MenuItemSprite();
    if (!item->initWithImages(normalImage, selectedImage, std::move(callback))) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

bool MenuItemSprite::initWithImages(Node* normalImage, Node* selectedImage, Callback callback) {
    if (!Node::init()) {
        return false;
    }
    setAnchorPoint(Point::ANCHOR_MIDDLE);
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    // Without a picture the button is still a valid (empty, untappable) node.
    normal_ = normalImage ? normalImage : Node::create();
    normal_->setAnchorPoint(Point::ZERO);
    addChild(normal_);
    if (selectedImage && selectedImage != normal_) {
        selectedImage_ = selectedImage;
        selectedImage_->setAnchorPoint(Point::ZERO);
        addChild(selectedImage_);
    }
    setContentSize(normal_->getContentSize());
    callback_ = std::move(callback);
    updateImagesVisibility();
    return true;
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility() {
    // With no pressed picture the normal one stays up while pressed.
    const bool showSelected = selectedImage_ && enabled_ && selected_;
    normal_->setVisible(!showSelected);
    if (selectedImage_) {
        selectedImage_->setVisible(showSelected);
    }
}

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     Callback callback) {
    auto* item = new MenuItemImage();
    Node* normal = Sprite::create(normalFile);
    Node* selected = selectedFile.empty() ? nullptr : Sprite::create(selectedFile);
    if (!item->initWithImages(normal, selected, std::move(callback))) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

// --- Menu: set-up -------------------------------------------------------------------------------

Menu* Menu::create() {
    auto* menu = new Menu();
    if (!menu->init()) {
        delete menu;
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

Menu* Menu::createWithItem(MenuItem* item) {
    Menu* menu = create();
    if (menu && item) {
        menu->addChild(item);
    }
    return menu;
}

bool Menu::init() {
    if (!Layer::init()) {
        return false;
    }
    // The menu's space is its parent's: items are placed in the parent's coordinates.
    setAnchorPoint(Point::ZERO);
    setPosition(Point::ZERO);
    setContentSize(SceneHost::get().getWinSize());
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

Menu::~Menu() {
    if (selectedItem_) {
        selectedItem_->release();
    }
}

void Menu::onEnter() {
    Layer::onEnter();
    EventDispatcher* dispatcher = SceneHost::get().getEventDispatcher();
    // A menu taken out without clean-up keeps its listener; it is idle while off stage.
    if (dispatcher->hasListenersForTarget(this)) {
        return;
    }
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    dispatcher->addEventListenerWithSceneGraphPriority(listener, this);
}

void Menu::onExit() {
    endPress();
    Layer::onExit();
}

void Menu::describe(NodeDescription& out) const {
    Layer::describe(out);
    out.type = "Menu";
}

// --- Menu: hit testing --------------------------------------------------------------------------

namespace {

bool isShownWithAncestors(const Node* node) {
    for (; node; node = node->getParent()) {
        if (!node->isVisible()) {
            return false;
        }
    }
    return true;
}

}  // namespace

MenuItem* Menu::itemForTouch(Touch* touch) {
    const Point local = convertToNodeSpace(touch->getLocation());
    sortAllChildren();
    const std::vector<Node*>& children = getChildren();
    // What is drawn last lies on top and is asked first. No handler runs during the walk,
    // so the children cannot change under it.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->isVisible() && item->isEnabled() && item->rect().containsPoint(local)) {
            return item;
        }
    }
    return nullptr;
}

bool Menu::isTouchOnItem(const MenuItem* item, const Touch* touch) const {
    if (!item || item->getParent() != this || !item->isVisible()) {
        return false;
    }
    return item->rect().containsPoint(convertToNodeSpace(touch->getLocation()));
}

bool Menu::isTrackedTouch(const Touch* touch) const {
    return tracking_ && touch && touch->getId() == trackedTouchId_;
}

RefPtr<MenuItem> Menu::endPress() {
    RefPtr<MenuItem> item(selectedItem_);
    if (selectedItem_) {
        selectedItem_->release();
    }
    selectedItem_ = nullptr;
    tracking_ = false;
    trackedTouchId_ = -1;
    if (item) {
        item->unselected();
    }
    return item;
}

void Menu::resume() {
    Layer::resume();
    // A touch that ended while the menu was paused never reached it; without this the menu
    // would wait for that finger forever and refuse every later press.
    if (tracking_ && !SceneHost::get().getEventDispatcher()->isTouchDown(trackedTouchId_)) {
        endPress();
    }
}

// --- Menu: touch handlers -----------------------------------------------------------------------

bool Menu::onTouchBegan(Touch* touch, Event* /*event*/) {
    // One press at a time; a second finger goes to whatever lies beneath.
    if (!enabled_ || tracking_ || !touch || !isShownWithAncestors(this)) {
        return false;
    }
    MenuItem* item = itemForTouch(touch);
    if (!item) {
        return false;
    }
    selectedItem_ = item;
    selectedItem_->retain();  // the game may remove the button while the finger is down
    tracking_ = true;
    trackedTouchId_ = touch->getId();
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event* /*event*/) {
    if (!isTrackedTouch(touch)) {
        return;
    }
    const bool over = isTouchOnItem(selectedItem_, touch);
    if (over && !selectedItem_->isSelected()) {
        selectedItem_->selected();
    } else if (!over && selectedItem_->isSelected()) {
        selectedItem_->unselected();
    }
}

void Menu::onTouchEnded(Touch* touch, Event* /*event*/) {
    if (!isTrackedTouch(touch)) {
        return;
    }
    const bool inside = isTouchOnItem(selectedItem_, touch);
    RefPtr<MenuItem> item = endPress();
    // The press is over before the handler runs: it may remove this menu or start another.
    if (inside && enabled_) {
        item->activate();
    }
}

void Menu::onTouchCancelled(Touch* touch, Event* /*event*/) {
    if (!isTrackedTouch(touch)) {
        return;
    }
    endPress();
}

}  // namespace engine
