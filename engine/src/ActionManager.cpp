// ActionManager: steps every node's actions once a frame; ticked first by the scheduler.
//
// Lists edited while they are walked: during update() a removed action's slot is cleared and
// the action parked (still retained) until the walk ends, so an action that stops itself or
// its node mid-step stays valid; actions added during update() are appended past the end of
// the walk and start stepping next frame. Releases always happen after the lists are
// consistent, because a release may destroy a node whose destructor calls back in here.
#include "engine/ActionManager.h"

#include <algorithm>

#include "engine/Actions.h"
#include "engine/Log.h"
#include "engine/Node.h"

namespace engine {

// Keeps one record per node, holding the node's actions in the order they were added, with a
// reference on the node and on each action. Removal, whether requested or because an action
// finished, empties a slot, moves its reference to parked_ and sets needsCompaction_.
// compactIfIdle() later closes the gaps, drops records with no actions left and gives the
// references back. It does nothing while updating_ is set, so update() calls it again once its
// walk is over.
struct ActionManager::Element {
    Node* target = nullptr;        // retained
    std::vector<Action*> actions;  // retained; null = removed during update
    bool paused = false;
    bool removed = false;

    // Counts the filled slots; actions.size() would also count those emptied during the current
    // update.
    std::size_t liveCount() const {
        return static_cast<std::size_t>(
            std::count_if(actions.begin(), actions.end(), [](Action* a) { return a; }));
    }
};

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    std::vector<std::unique_ptr<Element>> elements;
    // With targets_ already empty, a destructor that calls back in here finds no record to change.
    // Nodes are released last, so they outlive the manager's references to their actions.
    elements.swap(targets_);
    for (auto& element : elements) {
        for (Action* action : element->actions) {
            if (action) {
                action->release();
            }
        }
    }
    for (Action* action : parked_) {
        action->release();
    }
    parked_.clear();
    for (auto& element : elements) {
        element->target->release();
    }
}

ActionManager::Element* ActionManager::find(const Node* target) const {
    for (const auto& element : targets_) {
        if (!element->removed && element->target == target) {
            return element.get();
        }
    }
    return nullptr;
}

// --- Adding and removing ---------------------------------------------------------------------

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    ENGINE_ASSERT(action && target, "addAction: the action and its target must not be null");
    Element* element = find(target);
    if (!element) {
        auto created = std::make_unique<Element>();
        created->target = target;
        // The paused argument counts only for a node's first action; a node that already has a
        // record keeps its current state.
        created->paused = paused;
        target->retain();
        element = created.get();
        targets_.push_back(std::move(created));
    }
    ENGINE_ASSERT(std::find(element->actions.begin(), element->actions.end(), action) ==
                      element->actions.end(),
                  "addAction: this action already runs on the node; clone() it to run it twice");
    action->retain();
    // Stored before it starts, so code run by startWithTarget() can already find or remove this
    // action.
    element->actions.push_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeAllActions() {
    // Walking targets_ directly works because clearSlots() releases nothing, so no destructor can
    // change the list during the loop.
    for (const auto& element : targets_) {
        if (!element->removed) {
            clearSlots(
                *element, [](Action*) { return true; }, false);
        }
    }
    compactIfIdle();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (Element* element = find(target)) {
        clearSlots(
            *element, [](Action*) { return true; }, false);
        compactIfIdle();
    }
}

// The search ends at the first node that holds the action. Outside update() the manager's
// reference is gone on return, so a caller that still needs the action must hold its own.
void ActionManager::removeAction(Action* action) {
    if (!action) {
        return;
    }
    for (const auto& element : targets_) {
        if (!element->removed && clearSlots(
                                     *element, [action](Action* a) { return a == action; }, true)) {
            break;
        }
    }
    compactIfIdle();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (Element* element = find(target)) {
        clearSlots(
            *element, [tag](Action* a) { return a->getTag() == tag; }, true);
        compactIfIdle();
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    if (Element* element = find(target)) {
        clearSlots(
            *element, [tag](Action* a) { return a->getTag() == tag; }, false);
        compactIfIdle();
    }
}

// Hands each matching slot's reference over to parked_ without touching the count, and returns
// whether anything matched. The slots stay in place, so indexes held by a running update() remain
// right.
bool ActionManager::clearSlots(Element& element, const std::function<bool(Action*)>& matches,
                               bool firstOnly) {
    bool any = false;
    for (Action*& slot : element.actions) {
        if (slot && matches(slot)) {
            parked_.push_back(slot);
            slot = nullptr;
            any = true;
            needsCompaction_ = true;
            if (firstOnly) {
                break;
            }
        }
    }
    return any;
}

void ActionManager::compactIfIdle() {
    if (updating_ || !needsCompaction_) {
        return;
    }
    // Reset before anything is released, so a removal made by a destructor can set it again and
    // run its own compaction.
    needsCompaction_ = false;
    std::vector<Node*> releasedTargets;
    for (auto& element : targets_) {
        std::erase(element->actions, nullptr);
        if (element->actions.empty()) {
            element->removed = true;
        }
    }
    for (auto& element : targets_) {
        if (element->removed) {
            // Noted before the erase below, which destroys the records that hold these pointers.
            releasedTargets.push_back(element->target);
        }
    }
    std::erase_if(targets_, [](const auto& e) { return e->removed; });
    std::vector<Action*> releasedActions;
    // Releasing from a local list lets destructors park further actions without disturbing this
    // loop.
    releasedActions.swap(parked_);
    for (Action* action : releasedActions) {
        action->release();
    }
    for (Node* target : releasedTargets) {
        target->release();
    }
}

// --- Queries ---------------------------------------------------------------------------------

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (Element* element = find(target)) {
        for (Action* action : element->actions) {
            if (action && action->getTag() == tag) {
                return action;
            }
        }
    }
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* element = find(target);
    return element ? element->liveCount() : 0;
}

std::size_t ActionManager::getNumberOfRunningActions() const {
    std::size_t count = 0;
    for (const auto& element : targets_) {
        if (!element->removed) {
            count += element->liveCount();
        }
    }
    return count;
}

// --- Pausing ---------------------------------------------------------------------------------

void ActionManager::pauseTarget(Node* target) {
    if (Element* element = find(target)) {
        element->paused = true;
    }
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* element = find(target)) {
        element->paused = false;
    }
}

// --- Stepping --------------------------------------------------------------------------------

void ActionManager::update(float dt) {
    if (updating_) {
        return;
    }
    updating_ = true;
    // Both counts are fixed before stepping. If A in [A, B, C] removes B and adds D, the slots
    // become [A, null, C, D]: C still steps, D waits, and compaction leaves [A, C, D].
    const std::size_t elementCount = targets_.size();
    for (std::size_t i = 0; i < elementCount; ++i) {
        // The record is allocated on its own, so this pointer survives targets_ growing; the
        // actions are reached by index because their vector may reallocate during a step.
        Element* element = targets_[i].get();
        const std::size_t actionCount = element->actions.size();
        for (std::size_t j = 0; j < actionCount && !element->removed && !element->paused; ++j) {
            Action* action = element->actions[j];
            if (!action) {
                continue;
            }
            action->step(dt);
            // The step may have removed the action (then it is parked, not ours to stop).
            if (element->actions[j] == action && action->isDone()) {
                action->stop();
                // stop() may have removed the action itself; parking it a second time would
                // release it twice.
                if (element->actions[j] == action) {
                    parked_.push_back(action);
                    element->actions[j] = nullptr;
                    needsCompaction_ = true;
                }
            }
        }
    }
    updating_ = false;
    compactIfIdle();
}

}  // namespace engine
