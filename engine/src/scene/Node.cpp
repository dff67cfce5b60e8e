// Node: transform, tree, opacity/colour cascading, lifecycle, actions and scheduling glue.
//
// Sections: creation and destruction; transform; visibility, opacity and colour; tree;
// lifecycle; actions; scheduling; geometry; drawing; description.
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/base/Log.h"
#include "engine/base/PortableMath.h"
#include "engine/scene/ActionRunner.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneHost.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/Touch.h"

namespace engine {

namespace {

// Shared by every node so a reordered child goes after all its equal-z siblings.
std::uint64_t nextOrderOfArrival = 1;

// Arrival numbers come from one growing counter, so two siblings never tie and the order is total.
bool drawsBefore(const Node* a, const Node* b) {
    if (a->getLocalZOrder() != b->getLocalZOrder()) {
        return a->getLocalZOrder() < b->getLocalZOrder();
    }
    return a->getOrderOfArrival() < b->getOrderOfArrival();
}

// A snapshot of the children, each retained, for walks whose callbacks may edit the tree.
std::vector<RefPtr<Node>> retainedSnapshot(const std::vector<Node*>& children) {
    std::vector<RefPtr<Node>> copy;
    // One allocation is enough, as the number of copies is known.
    copy.reserve(children.size());
    for (Node* child : children) {
        copy.emplace_back(child);
    }
    return copy;
}

uint8_t multiplyBytes(uint8_t value, uint8_t by) {
    // 255 is neutral and 0 gives 0; the division truncates, so 128 by 128 is 16384 / 255 = 64. The
    // product is at most 65025 and is formed in unsigned, before narrowing back to a byte.
    return static_cast<uint8_t>(static_cast<unsigned>(value) * by / 255u);
}

}  // namespace

// --- Creation and destruction ----------------------------------------------------------------

Node::Node() = default;

Node* Node::create() {
    Node* node = new Node();
    // Only an initialised node reaches the autorelease pool; one whose init fails is deleted
    // directly and the caller gets null.
    if (node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

bool Node::init() {
    return true;
}

Node::~Node() {
    // The dispatcher, scheduler and action runner refer to nodes by pointer, so this node is
    // struck from all three before its memory goes. Without a host there is nothing to strike it
    // from.
    if (SceneHost* host = SceneHost::getIfCreated()) {
        host->getEventDispatcher()->removeEventListenersForTarget(this);
        host->getScheduler()->unscheduleAllForTarget(this);
        host->getActionRunner()->removeAllActionsFromTarget(this);
    }
    // Only an explicit delete or one release too many gets here with a parent; leaving it
    // a dangling child would crash its next visit, so the parent just forgets us.
    if (parent_) {
        // Only the list entry goes; the parent's reference is not released, because this object is
        // already being destroyed.
        std::erase(parent_->children_, this);
        parent_ = nullptr;
    }
    // Children outlive us only if someone else holds them; they simply lose their parent.
    for (Node* child : children_) {
        // Cleared before the release. If the release destroys the child, its own destructor would
        // otherwise erase it from children_ while this loop is walking that list.
        child->parent_ = nullptr;
        child->release();
    }
}

// --- Transform -------------------------------------------------------------------------------

void Node::setPosition(const Point& position) {
    // The transform setters only store values. getNodeToParentTransform computes the matrix from
    // them on each call, so there is no cached matrix to invalidate.
    position_ = position;
}
void Node::setAnchorPoint(const Point& anchor) {
    anchorPoint_ = anchor;
}
void Node::setContentSize(const Size& size) {
    contentSize_ = size;
}

void Node::setScale(float scale) {
    scaleX_ = scale;
    scaleY_ = scale;
}

void Node::setScale(float scaleX, float scaleY) {
    setScaleX(scaleX);
    setScaleY(scaleY);
}

void Node::setScaleX(float scaleX) {
    scaleX_ = scaleX;
}
void Node::setScaleY(float scaleY) {
    scaleY_ = scaleY;
}
void Node::setRotation(float degrees) {
    rotation_ = degrees;
}

// --- Visibility, opacity and colour ----------------------------------------------------------

void Node::setVisible(bool visible) {
    visible_ = visible;
}

void Node::setOpacity(uint8_t opacity) {
    // The node's own value is kept apart from the displayed one, so the displayed value can be
    // worked out again whenever an ancestor changes, without accumulating rounding.
    realOpacity_ = opacity;
    updateCascadeOpacity();
}

void Node::updateCascadeOpacity() {
    uint8_t parentOpacity = 255;
    if (parent_ && parent_->isCascadeOpacityEnabled()) {
        // The parent's displayed value already contains whatever its own ancestors pass down, so
        // looking one level up is enough.
        parentOpacity = parent_->getDisplayedOpacity();
    }
    updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // An own opacity of 128 under a parent passing 128 displays as 64, and a cascading node hands
    // that 64 to its children. The recursion ends at nodes that do not cascade.
    displayedOpacity_ = multiplyBytes(realOpacity_, parentOpacity);
    if (cascadeOpacity_) {
        for (Node* child : children_) {
            child->updateDisplayedOpacity(displayedOpacity_);
        }
    }
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (cascadeOpacity_ == enabled) {
        return;
    }
    cascadeOpacity_ = enabled;
    for (Node* child : children_) {
        // When cascading is switched off, the children are recomputed against the neutral 255 and
        // show their own opacity again, instead of keeping the last product.
        child->updateDisplayedOpacity(enabled ? displayedOpacity_ : 255);
    }
}

void Node::setColor(const Color3B& color) {
    realColor_ = color;
    updateCascadeColor();
}

void Node::updateCascadeColor() {
    // White is the neutral parent colour, as 255 is for opacity: each channel multiplied by 255 /
    // 255 stays as it is.
    Color3B parentColor = Color3B::WHITE;
    if (parent_ && parent_->isCascadeColorEnabled()) {
        parentColor = parent_->getDisplayedColor();
    }
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    // Works like the opacity cascade, one channel at a time: a red of 200 under a parent red of
    // 128 displays as 25600 / 255 = 100.
    displayedColor_ = {multiplyBytes(realColor_.r, parentColor.r),
                       multiplyBytes(realColor_.g, parentColor.g),
                       multiplyBytes(realColor_.b, parentColor.b)};
    if (cascadeColor_) {
        for (Node* child : children_) {
            child->updateDisplayedColor(displayedColor_);
        }
    }
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (cascadeColor_ == enabled) {
        return;
    }
    cascadeColor_ = enabled;
    for (Node* child : children_) {
        child->updateDisplayedColor(enabled ? displayedColor_ : Color3B::WHITE);
    }
}

// --- Tree ------------------------------------------------------------------------------------

void Node::addChild(Node* child) {
    ENGINE_ASSERT(child, "addChild(nullptr): create the child before adding it");
    // Uses the z the child already carries, for example from a setLocalZOrder call made before it
    // had a parent.
    addChild(child, child->localZOrder_);
}

void Node::addChild(Node* child, int localZOrder) {
    ENGINE_ASSERT(child, "addChild(nullptr): create the child before adding it");
    ENGINE_ASSERT(child->parent_ == nullptr,
                  "addChild: the child already has a parent; remove it from there first");
    ENGINE_ASSERT(child != this, "addChild: a node cannot be its own child");
    // The parent's reference; detachChild or the parent's destructor gives it back.
    child->retain();
    insertChild(child, localZOrder);
    // Has to come before the two cascade updates, which read the parent's displayed values through
    // parent_.
    child->parent_ = this;
    child->updateCascadeOpacity();
    child->updateCascadeColor();
    // Under a running parent the child is entered at once, with both callbacks in a row. Otherwise
    // it waits for the parent's own onEnter to reach it.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    ENGINE_ASSERT(child, "addChild(nullptr): create the child before adding it");
    // Set before the child is added, so the tag is already in place when onEnter runs.
    child->tag_ = tag;
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    ENGINE_ASSERT(child, "addChild(nullptr): create the child before adding it");
    // As with the tag, the name is in place before any enter callback runs.
    child->name_ = name;
    addChild(child, localZOrder);
}

void Node::insertChild(Node* child, int localZOrder) {
    // The binary search below needs children_ sorted by z. That holds because children enter the
    // list only here, and a z change on a child with a parent goes through reorderChild. With z
    // values 0, 0, 1, a new child at 0 lands at index 2.
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = nextOrderOfArrival++;
    // The newest arrival goes after every sibling of the same z.
    auto at =
        std::upper_bound(children_.begin(), children_.end(), localZOrder,
                         [](int z, const Node* sibling) { return z < sibling->getLocalZOrder(); });
    children_.insert(at, child);
}

Node* Node::getChildByTag(int tag) const {
    // Looks at direct children only and returns the first match in list order; duplicates further
    // on are not reported.
    for (Node* child : children_) {
        if (child->tag_ == tag) {
            return child;
        }
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    // Like the search by tag: direct children only, first match wins.
    for (Node* child : children_) {
        if (child->name_ == name) {
            return child;
        }
    }
    return nullptr;
}

Scene* Node::getScene() const {
    const Node* root = this;
    while (root->parent_) {
        root = root->parent_;
    }
    // Null when the topmost ancestor is not a Scene, as in a subtree that has not been added to
    // one yet. A Scene called on itself finds itself.
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

void Node::removeChild(Node* child, bool cleanup) {
    // Null and children of another parent are ignored. removeAllChildrenWithCleanup relies on this
    // for children that a callback has already detached.
    if (child && child->parent_ == this) {
        detachChild(child, cleanup);
    }
}

void Node::removeChildByTag(int tag, bool cleanup) {
    // Removes one child at most, even if several share the tag.
    if (Node* child = getChildByTag(tag)) {
        removeChild(child, cleanup);
    }
}

void Node::detachChild(Node* child, bool cleanup) {
    // The callbacks below may edit this node's children, so the position is looked up only
    // afterwards; the child stays alive until it is fully detached.
    RefPtr<Node> keep(child);
    // Exit and cleanup run while the child is still linked, so their overrides can still reach the
    // parent and the scene.
    if (child->running_) {
        child->onExit();
    }
    // Without cleanup the child keeps its actions, scheduled callbacks and listeners. They are
    // only paused by onExit, and onEnter resumes them if the child is added again.
    if (cleanup) {
        child->cleanup();
    }
    if (child->parent_ != this) {
        return;  // Already detached by one of the callbacks.
    }
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) {
        children_.erase(it);
    }
    child->parent_ = nullptr;
    // If this node did not cascade, the child's displayed opacity never included ours and is
    // already right.
    if (cascadeOpacity_) {
        child->updateDisplayedOpacity(255);
    }
    if (cascadeColor_) {
        child->updateDisplayedColor(Color3B::WHITE);
    }
    // Gives back the reference taken in addChild. The local one above keeps the child alive until
    // this method returns.
    child->release();
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // Children added by an onExit during this loop are kept; only the present ones go.
    for (const RefPtr<Node>& child : retainedSnapshot(children_)) {
        removeChild(child.get(), cleanup);
    }
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) {
        // This call may drop the last reference to this node, so nothing here may touch members
        // after it.
        parent_->removeChild(this, cleanup);
    }
}

void Node::setLocalZOrder(int z) {
    // Setting the same z again changes nothing: the child keeps its place among equal siblings and
    // gets no new arrival number.
    if (z == localZOrder_) {
        return;
    }
    if (parent_) {
        parent_->reorderChild(this, z);
    } else {
        localZOrder_ = z;
    }
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->parent_ != this) {
        return;
    }
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) {
        return;
    }
    // Taking the child out and inserting it again gives it a new arrival number. With A and B at z
    // 0 and C at z 1, moving A to 1 gives B, C, A. The reference count is untouched and no
    // lifecycle callback runs.
    children_.erase(it);
    insertChild(child, localZOrder);
}

void Node::sortAllChildren() {
    // insertChild already keeps the list in order, so in the usual case this is a single linear
    // check. It runs for every visible node on each visit.
    if (!std::is_sorted(children_.begin(), children_.end(), drawsBefore)) {
        std::stable_sort(children_.begin(), children_.end(), drawsBefore);
    }
}

std::vector<Node*> Node::getChildrenInDrawingOrder() const {
    // Sorts a copy, since this method is const and must leave the node's own list alone.
    std::vector<Node*> children = children_;
    if (!std::is_sorted(children.begin(), children.end(), drawsBefore)) {
        std::stable_sort(children.begin(), children.end(), drawsBefore);
    }
    return children;
}

// --- Lifecycle -------------------------------------------------------------------------------

// The walks below use a retained snapshot: a child removed by a sibling's callback has already
// had its own onExit (removal does that) and is skipped; a child added during the walk has
// been entered by addChild and is not in the snapshot.

void Node::onEnter() {
    // Set before the children are walked, so that a child added by one of their callbacks is
    // entered by addChild.
    running_ = true;
    resume();
    for (const RefPtr<Node>& child : retainedSnapshot(children_)) {
        if (child->parent_ == this && !child->running_) {
            child->onEnter();
        }
    }
}

void Node::onEnterTransitionDidFinish() {
    for (const RefPtr<Node>& child : retainedSnapshot(children_)) {
        // Children that an earlier callback has taken out or that have not been entered are passed
        // over.
        if (child->parent_ == this && child->running_) {
            child->onEnterTransitionDidFinish();
        }
    }
}

void Node::onExit() {
    // The reverse of onEnter: children exit first, while this node is still running, and only then
    // does the node itself pause and stop.
    for (const RefPtr<Node>& child : retainedSnapshot(children_)) {
        if (child->parent_ == this && child->running_) {
            child->onExit();
        }
    }
    pause();
    running_ = false;
}

void Node::cleanup() {
    // Drops what the node has registered with the runner, the scheduler and the dispatcher, then
    // does the same down the whole subtree. The children stay attached, and nothing here depends
    // on the node running.
    stopAllActions();
    unscheduleAllCallbacks();
    if (SceneHost* host = SceneHost::getIfCreated()) {
        host->getEventDispatcher()->removeEventListenersForTarget(this);
    }
    for (const RefPtr<Node>& child : retainedSnapshot(children_)) {
        child->cleanup();
    }
}

// --- Actions ---------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    ENGINE_ASSERT(action, "runAction(nullptr): the action failed to create");
    // The runner is told at the start whether this target is paused; later changes reach it
    // through pause() and resume(), which onExit and onEnter call.
    SceneHost::get().getActionRunner()->addAction(action, this, startsPaused());
    return action;
}

void Node::stopAllActions() {
    // The stopping and querying calls ask for a host only if one exists, since without it no
    // action can be registered. runAction uses get() because it needs one.
    if (SceneHost* host = SceneHost::getIfCreated()) {
        host->getActionRunner()->removeAllActionsFromTarget(this);
    }
}

void Node::stopAction(Action* action) {
    if (SceneHost* host = SceneHost::getIfCreated()) {
        // Only the action is passed on, whereas the calls by tag also name this node as the
        // target.
        host->getActionRunner()->removeAction(action);
    }
}

void Node::stopActionByTag(int tag) {
    if (SceneHost* host = SceneHost::getIfCreated()) {
        host->getActionRunner()->removeActionByTag(tag, this);
    }
}

void Node::stopAllActionsByTag(int tag) {
    if (SceneHost* host = SceneHost::getIfCreated()) {
        host->getActionRunner()->removeAllActionsByTag(tag, this);
    }
}

Action* Node::getActionByTag(int tag) const {
    SceneHost* host = SceneHost::getIfCreated();
    // Null without a host, the same answer a caller has to expect when no action matches.
    return host ? host->getActionRunner()->getActionByTag(tag, this) : nullptr;
}

std::size_t Node::getNumberOfRunningActions() const {
    SceneHost* host = SceneHost::getIfCreated();
    return host ? host->getActionRunner()->getNumberOfRunningActionsInTarget(this) : 0;
}

// --- Scheduling ------------------------------------------------------------------------------

void Node::scheduleUpdate() {
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority) {
    SceneHost::get().getScheduler()->scheduleUpdate(this, priority, startsPaused());
}

void Node::unscheduleUpdate() {
    if (SceneHost* host = SceneHost::getIfCreated()) {
        host->getScheduler()->unscheduleUpdate(this);
    }
}

void Node::update(float /*dt*/) {}

void Node::scheduleSelector(SEL_SCHEDULE selector, float interval, unsigned repeat, float delay) {
    ENGINE_ASSERT(selector, "schedule: the callback is null");
    // Passes the paused state along as runAction does, so a callback scheduled before the node
    // enters is covered by the resume in onEnter.
    SceneHost::get().getScheduler()->schedule(selector, this, interval, repeat, delay,
                                              startsPaused());
}

void Node::scheduleOnceSelector(SEL_SCHEDULE selector, float delay) {
    // Expressed as a schedule with interval 0 and repeat 0, which leaves the delay as the only
    // timing given.
    scheduleSelector(selector, 0.f, 0, delay);
}

void Node::unscheduleSelector(SEL_SCHEDULE selector) {
    if (SceneHost* host = SceneHost::getIfCreated()) {
        host->getScheduler()->unschedule(selector, this);
    }
}

bool Node::isScheduledSelector(SEL_SCHEDULE selector) const {
    SceneHost* host = SceneHost::getIfCreated();
    return host && host->getScheduler()->isScheduled(selector, this);
}

void Node::unscheduleAllCallbacks() {
    if (SceneHost* host = SceneHost::getIfCreated()) {
        host->getScheduler()->unscheduleAllForTarget(this);
    }
}

void Node::pause() {
    // Affects this node alone; children are paused by their own onExit, not from here. The flag
    // also silences touch listeners bound to the node, since the dispatcher's isActive checks it.
    paused_ = true;
    if (SceneHost* host = SceneHost::getIfCreated()) {
        host->getScheduler()->pauseTarget(this);
        host->getActionRunner()->pauseTarget(this);
    }
}

void Node::resume() {
    // onEnter calls this unconditionally, so a pause() made before the node enters does not
    // survive entering.
    paused_ = false;
    if (SceneHost* host = SceneHost::getIfCreated()) {
        host->getScheduler()->resumeTarget(this);
        host->getActionRunner()->resumeTarget(this);
    }
}

// --- Geometry --------------------------------------------------------------------------------

Rect Node::getBoundingBox() const {
    // The result is in the parent's coordinates and covers this node's content size only, not its
    // children.
    return getNodeToParentTransform().applyToRect(Rect(Point::ZERO, contentSize_));
}

AffineTransform Node::getNodeToParentTransform() const {
    // translate(position) * rotate(-rotation) * scale * translate(-anchor in points); with y up,
    // a clockwise turn by r degrees is a mathematical turn by -r.
    float cosR = 1.f;
    float sinR = 0.f;
    // An unrotated node skips the trigonometry and keeps exactly 1 and 0.
    if (rotation_ != 0.f) {
        float radians = rotation_ * std::numbers::pi_v<float> / 180.f;
        cosR = math::cos(radians);
        sinR = math::sin(radians);
    }
    AffineTransform t;
    // For 90 degrees at scale 1 this gives a = 0, b = -1, c = 1, d = 0: the point (1, 0) goes to
    // (0, -1), a clockwise quarter turn with y up.
    t.a = cosR * scaleX_;
    t.b = -sinR * scaleX_;
    t.c = sinR * scaleY_;
    t.d = cosR * scaleY_;
    float ax = anchorPoint_.x * contentSize_.width;
    float ay = anchorPoint_.y * contentSize_.height;
    // Chosen so that the anchor lands exactly on position_. With size 100 by 50, anchor (0.5,
    // 0.5), scale 2 and position (200, 100), tx = 200 - 2 * 50 = 100 and ty = 100 - 2 * 25 = 50,
    // so the anchor (50, 25) maps back to (200, 100).
    t.tx = position_.x - (t.a * ax + t.c * ay);
    t.ty = position_.y - (t.b * ax + t.d * ay);
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) {
        // The ancestor's matrix goes on the left, so the node's own transform applies first and
        // the root's last, matching the order visit() builds.
        t = p->getNodeToParentTransform().concat(t);
    }
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const {
    // Nothing is cached: each conversion walks up to the root and inverts again, so code
    // converting many points should fetch the matrix once.
    return getNodeToWorldTransform().inverted();
}

Point Node::convertToNodeSpace(const Point& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Point Node::convertToWorldSpace(const Point& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Point Node::convertToNodeSpaceAR(const Point& worldPoint) const {
    Point anchorInPoints(anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height);
    // The result is relative to the anchor and not to the lower left corner. In a 100 by 50 node
    // anchored at its centre, the node point (60, 30) becomes (10, 5).
    return convertToNodeSpace(worldPoint) - anchorInPoints;
}

Point Node::convertToWorldSpaceAR(const Point& nodePoint) const {
    Point anchorInPoints(anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height);
    // The offset is added before the transform, as it is measured in node units; (0, 0) gives the
    // anchor's world position.
    return convertToWorldSpace(nodePoint + anchorInPoints);
}

Point Node::convertViewToNodeSpace(const Point& viewPoint) const {
    return convertToNodeSpace(convertViewToWorld(viewPoint));
}

Point Node::convertTouchToNodeSpace(const Touch* touch) const {
    // A null touch yields the zero point, which looks the same as a real touch at the node's
    // origin.
    return touch ? convertToNodeSpace(touch->getLocation()) : Point::ZERO;
}

Point Node::convertViewToWorld(const Point& viewPoint) {
    float height = SceneHost::get().getWinSize().height;
    // View y grows downwards and world y upwards. In a window 320 high, view y 20 is world y 300;
    // the same flip leads back, which is why convertWorldToView has the same formula.
    return {viewPoint.x, height - viewPoint.y};
}

Point Node::convertWorldToView(const Point& worldPoint) {
    float height = SceneHost::get().getWinSize().height;
    return {worldPoint.x, height - worldPoint.y};
}

// --- Drawing ---------------------------------------------------------------------------------

void Node::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    // Hides the whole subtree, as the children are not visited either.
    if (!visible_) {
        return;
    }
    AffineTransform transform = parentTransform.concat(getNodeToParentTransform());
    // The loops below need children with negative z at the front.
    sortAllChildren();
    // Drawing should not edit the tree, but if it does nothing breaks: each child is retained
    // while it is visited, the bounds are re-read every step, and a sibling removed or added
    // mid-walk only shifts which later children are drawn this frame.
    std::size_t i = 0;
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i) {
        RefPtr<Node> child(children_[i]);
        child->visit(renderer, transform);
    }
    // The node draws between its two groups of children, and i carries on where the first loop
    // stopped. With z values -1, 0 and 2 the order is the first child, this node, then the other
    // two. EventDispatcher's collectDrawingOrder must keep to the same order, or touches would go
    // to the wrong node first.
    draw(renderer, transform);
    for (; i < children_.size(); ++i) {
        RefPtr<Node> child(children_[i]);
        child->visit(renderer, transform);
    }
}

void Node::draw(Renderer& /*renderer*/, const AffineTransform& /*transform*/) {}

// --- Description -----------------------------------------------------------------------------

void Node::describe(NodeDescription& out) const {
    out.type = "Node";
}

}  // namespace engine
