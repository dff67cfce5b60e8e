// Node: the scene-graph base object. Transform, tree, opacity/colour, actions and scheduling.
//
// Sections: types and callbacks; Node (transform, visibility, opacity and colour, tree,
// lifecycle, actions, scheduling, geometry, drawing, description).
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Action;
class Node;
class Renderer;
class Scene;
class Touch;

// Member-function callbacks. A derived class's member is converted with the templates on
// Node, so call sites never cast: node->scheduleOnce(&MyNode::tick, 0.5f).
using SEL_SCHEDULE = void (Node::*)(float);
using SEL_MenuHandler = void (Node::*)(Node*);
using SEL_CallFuncND = void (Node::*)(Node*, void*);

inline constexpr unsigned REPEAT_FOREVER = 0xfffffffeu;
inline constexpr int INVALID_TAG = -1;

// What the scene dump shows of a node beyond its geometry.
struct NodeDescription {
    std::string type = "Node";
    std::string text;   // a label's string
    std::string image;  // a sprite's frame name or file name
};

class Node : public Ref {
  public:
    static Node* create();
    virtual bool init();
    ~Node() override;

    // --- Transform ------------------------------------------------------------------------
    virtual void setPosition(const Point& position);
    void setPosition(float x, float y) { setPosition(Point(x, y)); }
    const Point& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Point(x, position_.y)); }
    void setPositionY(float y) { setPosition(Point(position_.x, y)); }

    virtual void setAnchorPoint(const Point& anchor);
    const Point& getAnchorPoint() const { return anchorPoint_; }
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }

    virtual void setScale(float scale);
    void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    // The X scale; meaningful as "the" scale when both axes agree.
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    // Degrees, positive clockwise.
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_; }

    // --- Visibility, opacity and colour ---------------------------------------------------
    virtual void setVisible(bool visible);
    bool isVisible() const { return visible_; }

    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return realOpacity_; }
    uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }

    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return realColor_; }
    const Color3B& getDisplayedColor() const { return displayedColor_; }
    virtual void updateDisplayedColor(const Color3B& parentColor);
    void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return cascadeColor_; }

    // Sprites honour this: colour is multiplied by opacity (premultiplied look).
    virtual void setOpacityModifyRGB(bool value) { opacityModifyRGB_ = value; }
    bool isOpacityModifyRGB() const { return opacityModifyRGB_; }

    // --- Tree -----------------------------------------------------------------------------
    // Equal z-orders keep their order of arrival. addChild retains the child.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);

    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    const std::vector<Node*>& getChildren() const { return children_; }
    std::size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    // The scene this node is attached to, or null.
    Scene* getScene() const;

    // cleanup = stop the actions and scheduled callbacks of the child and its whole subtree.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeFromParent() { removeFromParentAndCleanup(true); }
    virtual void removeFromParentAndCleanup(bool cleanup);

    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }
    virtual void reorderChild(Node* child, int localZOrder);
    // Children are kept in drawing order (z, then arrival); this re-sorts if that was broken.
    void sortAllChildren();
    // The children in drawing order, sorted on the side: for walks that must not change the
    // tree they look at.
    std::vector<Node*> getChildrenInDrawingOrder() const;

    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }

    // --- Lifecycle ------------------------------------------------------------------------
    bool isRunning() const { return running_; }
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    // Stops this node's actions and callbacks and those of all descendants.
    virtual void cleanup();

    // --- Actions --------------------------------------------------------------------------
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    // --- Scheduling -----------------------------------------------------------------------
    // Per-frame update(dt) of this node.
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt);

    // interval 0 = every frame. repeat = extra runs after the first (REPEAT_FOREVER).
    void scheduleSelector(SEL_SCHEDULE selector, float interval, unsigned repeat, float delay);
    void scheduleOnceSelector(SEL_SCHEDULE selector, float delay);
    void unscheduleSelector(SEL_SCHEDULE selector);
    bool isScheduledSelector(SEL_SCHEDULE selector) const;
    void unscheduleAllCallbacks();

    template <class T>
    void schedule(void (T::*selector)(float), float interval = 0.f,
                  unsigned repeat = REPEAT_FOREVER, float delay = 0.f) {
        scheduleSelector(toSchedule(selector), interval, repeat, delay);
    }
    template <class T>
    void scheduleOnce(void (T::*selector)(float), float delay) {
        scheduleOnceSelector(toSchedule(selector), delay);
    }
    template <class T>
    void unschedule(void (T::*selector)(float)) {
        unscheduleSelector(toSchedule(selector));
    }
    template <class T>
    bool isScheduled(void (T::*selector)(float)) const {
        return isScheduledSelector(toSchedule(selector));
    }

    // Pauses or resumes this node's actions, timers and touch listeners. onExit pauses and
    // onEnter resumes, so nothing of a node outside the running scene ticks.
    virtual void pause();
    virtual void resume();
    bool isPaused() const { return paused_; }

    // --- Geometry -------------------------------------------------------------------------
    // The content rectangle transformed into the parent's space (includes scale, rotation).
    Rect getBoundingBox() const;
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Point convertToNodeSpace(const Point& worldPoint) const;
    Point convertToWorldSpace(const Point& nodePoint) const;
    // The same, relative to the anchor point.
    Point convertToNodeSpaceAR(const Point& worldPoint) const;
    Point convertToWorldSpaceAR(const Point& nodePoint) const;
    // View space (origin top-left, y down) to and from this node's space.
    Point convertViewToNodeSpace(const Point& viewPoint) const;
    Point convertTouchToNodeSpace(const Touch* touch) const;
    static Point convertViewToWorld(const Point& viewPoint);
    static Point convertWorldToView(const Point& worldPoint);

    // --- Drawing --------------------------------------------------------------------------
    // Draws children of negative z, itself, then the rest; skips invisible subtrees.
    virtual void visit(Renderer& renderer, const AffineTransform& parentTransform);
    // Draws this node alone with its world transform. The default draws nothing.
    virtual void draw(Renderer& renderer, const AffineTransform& transform);

    // --- Description (scene dump) ---------------------------------------------------------
    virtual void describe(NodeDescription& out) const;

    // Order of arrival among siblings; used for stable z sorting.
    std::uint64_t getOrderOfArrival() const { return orderOfArrival_; }

  protected:
    Node();

    template <class T>
    static SEL_SCHEDULE toSchedule(void (T::*selector)(float)) {
        static_assert(std::is_base_of_v<Node, T>, "scheduled callbacks are members of a Node");
        return static_cast<SEL_SCHEDULE>(selector);
    }

    void insertChild(Node* child, int localZOrder);
    void detachChild(Node* child, bool cleanup);

    Point position_;
    Point anchorPoint_;
    Size contentSize_;
    float scaleX_ = 1.f;
    float scaleY_ = 1.f;
    float rotation_ = 0.f;
    bool visible_ = true;

    uint8_t realOpacity_ = 255;
    uint8_t displayedOpacity_ = 255;
    Color3B realColor_;
    Color3B displayedColor_;
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;
    bool opacityModifyRGB_ = false;

    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    int localZOrder_ = 0;
    std::uint64_t orderOfArrival_ = 0;
    int tag_ = INVALID_TAG;
    std::string name_;

    bool running_ = false;
    bool paused_ = false;

  private:
    // Actions, timers and listeners of a node outside the running scene wait for onEnter.
    bool startsPaused() const { return !running_ || paused_; }
    void updateCascadeOpacity();
    void updateCascadeColor();
};

}  // namespace engine
