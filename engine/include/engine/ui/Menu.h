// Menu and menu items: buttons with a normal and a selected image.
//
// A menu claims a touch that begins on an enabled, visible item (swallowing it), shows the
// item's selected image while the finger is on it, and activates the item when the touch ends
// inside it. Items cascade opacity, so a caption fades with its button.
#pragma once

#include <functional>
#include <string>
#include <type_traits>

#include "engine/base/Ref.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"

namespace engine {

class MenuItem : public Node {
  public:
    using Callback = std::function<void(Node* sender)>;

    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }
    virtual void selected();
    virtual void unselected();
    // Calls the handler with the item as sender (if enabled). The item and the target are
    // kept alive while it runs.
    virtual void activate();

    void setCallback(Callback callback);
    template <class T>
    void setTarget(T* target, void (T::*handler)(Node*)) {
        static_assert(std::is_base_of_v<Node, T>);
        setTargetSelector(static_cast<Node*>(target), static_cast<SEL_MenuHandler>(handler));
    }
    void setTargetSelector(Node* target, SEL_MenuHandler handler);

    // The item's rectangle in its parent's space.
    Rect rect() const { return getBoundingBox(); }
    void describe(NodeDescription& out) const override;

  protected:
    MenuItem();
    ~MenuItem() override;
    bool enabled_ = true;
    bool selected_ = false;
    Callback callback_;
    Node* target_ = nullptr;  // not retained: targets own their menus
    SEL_MenuHandler handler_ = nullptr;
};

class MenuItemSprite : public MenuItem {
  public:
    // The images become children of the item; the item's content size is the normal image's.
    static MenuItemSprite* create(Node* normalImage, Node* selectedImage,
                                  Callback callback = nullptr);
    template <class T>
    static MenuItemSprite* create(Node* normalImage, Node* selectedImage, T* target,
                                  void (T::*handler)(Node*)) {
        MenuItemSprite* item = create(normalImage, selectedImage);
        if (item) {
            item->setTarget(target, handler);
        }
        return item;
    }
    bool initWithImages(Node* normalImage, Node* selectedImage, Callback callback);

    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selectedImage_; }
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

  protected:
    MenuItemSprite() = default;
    void updateImagesVisibility();
    Node* normal_ = nullptr;
    Node* selectedImage_ = nullptr;
};

// Images from standalone files.
class MenuItemImage : public MenuItemSprite {
  public:
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 Callback callback = nullptr);
    template <class T>
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 T* target, void (T::*handler)(Node*)) {
        MenuItemImage* item = create(normalFile, selectedFile);
        if (item) {
            item->setTarget(target, handler);
        }
        return item;
    }

  protected:
    MenuItemImage() = default;
};

class Menu : public Layer {
  public:
    static Menu* create();
    static Menu* createWithItem(MenuItem* item);
    bool init() override;
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // Registers the menu's swallowing touch listener (once; clean-up removes it).
    void onEnter() override;
    // Drops a press in progress without activating anything.
    void onExit() override;
    // Drops a press whose touch ended while the menu was paused.
    void resume() override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void describe(NodeDescription& out) const override;

  protected:
    Menu() = default;
    ~Menu() override;
    // The topmost enabled, visible item under the touch, or null.
    MenuItem* itemForTouch(Touch* touch);
    bool isTouchOnItem(const MenuItem* item, const Touch* touch) const;
    bool isTrackedTouch(const Touch* touch) const;
    // Ends the press: hands back the pressed item (unselected) for a last look, or null.
    RefPtr<MenuItem> endPress();
    bool enabled_ = true;
    MenuItem* selectedItem_ = nullptr;  // retained while pressed
    bool tracking_ = false;
    int trackedTouchId_ = -1;
};

}  // namespace engine
