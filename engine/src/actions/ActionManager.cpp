// ActionManager: steps every node's actions once a frame; ticked first by the scheduler.
//
// Lists edited while they are walked: during update() a removed action's entry is cleared and
// the action parked (still retained, with its target) until the walk ends, so an action that
// stops itself or its node mid-step stays valid; actions added during update() are appended
// past the end of the walk and start stepping next frame. Releases always happen after the
// lists are consistent, because a release may destroy a node whose destructor calls back in.
#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

bool matchesAll(Action*) {
    return true;
}

}  // namespace

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    std::vector<Entry> entries;
    entries.swap(entries_);
    entries.insert(entries.end(), parked_.begin(), parked_.end());
    parked_.clear();
    targets_.clear();
    for (const Entry& entry : entries) {
        if (entry.action) {
            entry.action->release();
            entry.target->release();
        }
    }
}

// --- Adding and removing ---------------------------------------------------------------------

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    ENGINE_ASSERT(action && target, "addAction: the action and its target must not be null");
    // Only an action that is running has a target; a fresh or finished one may be (re)used.
    ENGINE_ASSERT(!action->getTarget() ||
                      std::none_of(entries_.begin(), entries_.end(),
                                   [action](const Entry& e) { return e.action == action; }),
                  "addAction: this action is already running; clone() it to run it twice");
    TargetInfo& info = targets_[target];
    ++info.count;
    action->retain();
    target->retain();
    entries_.push_back({action, target, paused || info.paused});
    action->startWithTarget(target);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) {
        return;
    }
    if (it->second.count > 0) {
        clearEntries(target, matchesAll, false);
    }
    // The node is finished with: forget its pause state as well.
    targets_.erase(target);
    compactIfIdle();
}

void ActionManager::removeAction(Action* action) {
    if (action) {
        clearEntries(
            nullptr, [action](Action* a) { return a == action; }, true);
        compactIfIdle();
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    clearEntries(
        target, [tag](Action* a) { return a->getTag() == tag; }, true);
    compactIfIdle();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    clearEntries(
        target, [tag](Action* a) { return a->getTag() == tag; }, false);
    compactIfIdle();
}

bool ActionManager::clearEntries(const Node* target, const std::function<bool(Action*)>& matches,
                                 bool firstOnly) {
    if (target && getNumberOfRunningActionsInTarget(target) == 0) {
        return false;
    }
    bool any = false;
    for (Entry& entry : entries_) {
        if (entry.action && (!target || entry.target == target) && matches(entry.action)) {
            clearEntry(entry);
            any = true;
            if (firstOnly) {
                break;
            }
        }
    }
    return any;
}

void ActionManager::clearEntry(Entry& entry) {
    auto it = targets_.find(entry.target);
    if (it != targets_.end() && it->second.count > 0) {
        --it->second.count;
        if (it->second.count == 0 && !it->second.paused) {
            targets_.erase(it);
        }
    }
    parked_.push_back(entry);
    entry.action = nullptr;
    needsCompaction_ = true;
}

void ActionManager::compactIfIdle() {
    if (updating_ || !needsCompaction_) {
        return;
    }
    needsCompaction_ = false;
    std::erase_if(entries_, [](const Entry& e) { return !e.action; });
    std::vector<Entry> released;
    released.swap(parked_);
    for (const Entry& entry : released) {
        entry.action->release();
        entry.target->release();
    }
}

// --- Queries ---------------------------------------------------------------------------------

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (getNumberOfRunningActionsInTarget(target) == 0) {
        return nullptr;
    }
    for (const Entry& entry : entries_) {
        if (entry.action && entry.target == target && entry.action->getTag() == tag) {
            return entry.action;
        }
    }
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    auto it = targets_.find(target);
    return it == targets_.end() ? 0 : it->second.count;
}

std::size_t ActionManager::getNumberOfRunningActions() const {
    std::size_t count = 0;
    for (const auto& [target, info] : targets_) {
        count += info.count;
    }
    return count;
}

// --- Pausing ---------------------------------------------------------------------------------

void ActionManager::pauseTarget(Node* target) {
    TargetInfo& info = targets_[target];
    info.paused = true;
    if (info.count > 0) {
        for (Entry& entry : entries_) {
            if (entry.target == target) {
                entry.paused = true;
            }
        }
    }
}

void ActionManager::resumeTarget(Node* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) {
        return;
    }
    if (it->second.count == 0) {
        targets_.erase(it);
        return;
    }
    it->second.paused = false;
    for (Entry& entry : entries_) {
        if (entry.target == target) {
            entry.paused = false;
        }
    }
}

// --- Stepping --------------------------------------------------------------------------------

void ActionManager::update(float dt) {
    if (updating_) {
        return;
    }
    updating_ = true;
    // The list may grow (and move) during a step, so entries are re-read by index.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Action* action = entries_[i].action;
        if (!action || entries_[i].paused) {
            continue;
        }
        action->step(dt);
        // The step may have removed the action (then it is parked, not ours to stop).
        if (entries_[i].action == action && action->isDone()) {
            action->stop();
            if (entries_[i].action == action) {
                clearEntry(entries_[i]);
            }
        }
    }
    updating_ = false;
    compactIfIdle();
}

}  // namespace engine
