// Scheduler: per-node updates and timers, ticked once a frame after the action manager.
//
// Lists edited while they are walked: entries are only marked removed during update() and
// erased after the walk; entries added during update() are appended past the end of the walk,
// so they start next frame. Scheduling a selector again removes the old entry and appends a
// fresh one, which keeps the order deterministic (order of last scheduling).
#include "engine/scene/Scheduler.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/ActionRunner.h"

namespace engine {

namespace {

// Float frame deltas rarely sum to exactly the delay; a microsecond of slack keeps a 0.5 s
// timer on frame 30 at 60 fps instead of drifting to frame 31.
constexpr double kTimerSlack = 1e-6;

float sanitizedSeconds(float seconds) {
    return std::isfinite(seconds) && seconds > 0.f ? seconds : 0.f;
}

}  // namespace

struct Scheduler::UpdateEntry {
    Node* target = nullptr;
    int priority = 0;
    std::uint64_t sequence = 0;
    bool paused = false;
    bool removed = false;
};

struct Scheduler::TimerEntry {
    const void* target = nullptr;
    Node* node = nullptr;  // the target of a member-function timer
    SEL_SCHEDULE selector = nullptr;
    std::function<void(float)> callback;
    std::string key;
    float interval = 0.f;
    unsigned repeat = 0;
    float delay = 0.f;
    double elapsed = 0.0;
    unsigned timesExecuted = 0;
    bool useDelay = false;
    bool paused = false;
    bool removed = false;

    bool isSelector(SEL_SCHEDULE s, const void* t) const {
        return !removed && node && target == t && selector == s;
    }
    bool isKey(const std::string& k, const void* t) const {
        return !removed && !node && target == t && key == k;
    }
};

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

// --- Ticking ---------------------------------------------------------------------------------

void Scheduler::update(float dt) {
    if (updating_) {
        return;  // A callback ticking the scheduler again would double-step everything.
    }
    // A broken clock or recording must not poison every timer's elapsed time.
    dt *= timeScale_;
    if (!std::isfinite(dt) || dt < 0.f) {
        dt = 0.f;
    }
    updating_ = true;
    if (updatesNeedSorting_) {
        std::stable_sort(updates_.begin(), updates_.end(), [](const auto& a, const auto& b) {
            return a->priority != b->priority ? a->priority < b->priority
                                              : a->sequence < b->sequence;
        });
        updatesNeedSorting_ = false;
    }
    // Counted before anything runs: what the actions or callbacks add waits for next frame.
    const std::size_t updateCount = updates_.size();
    const std::size_t timerCount = timers_.size();
    if (actionRunner_) {
        actionRunner_->update(dt);
    }
    for (std::size_t i = 0; i < updateCount; ++i) {
        UpdateEntry* entry = updates_[i].get();
        if (entry->removed || entry->paused) {
            continue;
        }
        RefPtr<Node> keep(entry->target);  // the update may remove its own node
        entry->target->update(dt);
    }
    for (std::size_t i = 0; i < timerCount; ++i) {
        TimerEntry* entry = timers_[i].get();
        if (!entry->removed && !entry->paused) {
            tickTimer(*entry, dt);
        }
    }
    updating_ = false;
    std::erase_if(updates_, [](const auto& e) { return e->removed; });
    std::erase_if(timers_, [](const auto& e) { return e->removed; });
}

void Scheduler::tickTimer(TimerEntry& entry, float dt) {
    entry.elapsed += dt;
    float due = entry.useDelay ? entry.delay : entry.interval;
    if (entry.elapsed + kTimerSlack < due) {
        return;
    }
    float passed = static_cast<float>(entry.elapsed);
    entry.elapsed = 0.0;
    entry.useDelay = false;
    ++entry.timesExecuted;
    // Marked before the call, so the callback may schedule itself again as a fresh entry.
    if (entry.repeat != REPEAT_FOREVER && entry.timesExecuted > entry.repeat) {
        entry.removed = true;
    }
    if (entry.node) {
        RefPtr<Node> keep(entry.node);
        (entry.node->*entry.selector)(passed);
    } else {
        // Copied: the callback may unschedule itself and schedule a new one under its key.
        std::function<void(float)> callback = entry.callback;
        callback(passed);
    }
}

// --- Per-node updates ------------------------------------------------------------------------

void Scheduler::scheduleUpdate(Node* target, int priority, bool paused) {
    ENGINE_ASSERT(target, "scheduleUpdate: the target is null");
    for (const auto& entry : updates_) {
        if (!entry->removed && entry->target == target) {
            if (entry->priority == priority) {
                return;
            }
            removeUpdateEntry(*entry);
            break;
        }
    }
    auto entry = std::make_unique<UpdateEntry>();
    entry->target = target;
    entry->priority = priority;
    entry->sequence = nextSequence_++;
    entry->paused = paused || isTargetPaused(target);
    updates_.push_back(std::move(entry));
    updatesNeedSorting_ = true;
}

void Scheduler::unscheduleUpdate(Node* target) {
    for (const auto& entry : updates_) {
        if (!entry->removed && entry->target == target) {
            removeUpdateEntry(*entry);
            break;
        }
    }
    compactIfIdle();
}

bool Scheduler::isUpdateScheduled(const Node* target) const {
    return std::any_of(updates_.begin(), updates_.end(),
                       [&](const auto& e) { return !e->removed && e->target == target; });
}

// --- Timers ----------------------------------------------------------------------------------

void Scheduler::schedule(SEL_SCHEDULE selector, Node* target, float interval, unsigned repeat,
                         float delay, bool paused) {
    ENGINE_ASSERT(selector && target, "schedule: the callback and its target must not be null");
    unschedule(selector, target);
    auto entry = std::make_unique<TimerEntry>();
    entry->target = target;
    entry->node = target;
    entry->selector = selector;
    addTimer(std::move(entry), interval, repeat, delay, paused);
}

void Scheduler::unschedule(SEL_SCHEDULE selector, Node* target) {
    for (const auto& entry : timers_) {
        if (entry->isSelector(selector, target)) {
            entry->removed = true;
        }
    }
    compactIfIdle();
}

bool Scheduler::isScheduled(SEL_SCHEDULE selector, const Node* target) const {
    return std::any_of(timers_.begin(), timers_.end(),
                       [&](const auto& e) { return e->isSelector(selector, target); });
}

void Scheduler::schedule(std::function<void(float)> callback, const void* owner, float interval,
                         unsigned repeat, float delay, bool paused, const std::string& key) {
    ENGINE_ASSERT(callback, "schedule: the callback is empty");
    unschedule(key, owner);
    auto entry = std::make_unique<TimerEntry>();
    entry->target = owner;
    entry->callback = std::move(callback);
    entry->key = key;
    addTimer(std::move(entry), interval, repeat, delay, paused);
}

void Scheduler::unschedule(const std::string& key, const void* owner) {
    for (const auto& entry : timers_) {
        if (entry->isKey(key, owner)) {
            entry->removed = true;
        }
    }
    compactIfIdle();
}

bool Scheduler::isScheduled(const std::string& key, const void* owner) const {
    return std::any_of(timers_.begin(), timers_.end(),
                       [&](const auto& e) { return e->isKey(key, owner); });
}

void Scheduler::addTimer(std::unique_ptr<TimerEntry> entry, float interval, unsigned repeat,
                         float delay, bool paused) {
    entry->interval = sanitizedSeconds(interval);
    entry->repeat = repeat;
    entry->delay = sanitizedSeconds(delay);
    entry->useDelay = entry->delay > 0.f;
    entry->paused = paused || isTargetPaused(entry->target);
    timers_.push_back(std::move(entry));
}

// --- Targets ---------------------------------------------------------------------------------

void Scheduler::unscheduleAllForTarget(const void* target) {
    for (const auto& entry : updates_) {
        if (entry->target == target) {
            entry->removed = true;
        }
    }
    for (const auto& entry : timers_) {
        if (entry->target == target) {
            entry->removed = true;
        }
    }
    std::erase(pausedTargets_, target);
    compactIfIdle();
}

void Scheduler::pauseTarget(const void* target) {
    if (!isTargetPaused(target)) {
        pausedTargets_.push_back(target);
    }
    setPaused(target, true);
}

void Scheduler::resumeTarget(const void* target) {
    std::erase(pausedTargets_, target);
    setPaused(target, false);
}

bool Scheduler::isTargetPaused(const void* target) const {
    return std::find(pausedTargets_.begin(), pausedTargets_.end(), target) != pausedTargets_.end();
}

void Scheduler::setPaused(const void* target, bool paused) {
    for (const auto& entry : updates_) {
        if (entry->target == target) {
            entry->paused = paused;
        }
    }
    for (const auto& entry : timers_) {
        if (entry->target == target) {
            entry->paused = paused;
        }
    }
}

void Scheduler::removeUpdateEntry(UpdateEntry& entry) {
    entry.removed = true;
}

void Scheduler::compactIfIdle() {
    if (updating_) {
        return;
    }
    std::erase_if(updates_, [](const auto& e) { return e->removed; });
    std::erase_if(timers_, [](const auto& e) { return e->removed; });
}

}  // namespace engine
