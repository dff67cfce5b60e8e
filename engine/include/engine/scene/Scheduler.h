// Scheduler: per-node per-frame updates and member-function timers, ticked once a frame.
//
// Order inside update(dt): the action runner first, then per-node updates (by priority,
// then order of scheduling), then timers (in order of scheduling). Callbacks scheduled or
// unscheduled from inside a callback take effect safely: new entries start next frame,
// removed entries are skipped at once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {

class ActionRunner;

class Scheduler {
  public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    void update(float dt);

    void setActionRunner(ActionRunner* runner) { actionRunner_ = runner; }

    // Per-frame update(dt) of a node; lower priority runs first.
    void scheduleUpdate(Node* target, int priority, bool paused);
    void unscheduleUpdate(Node* target);
    bool isUpdateScheduled(const Node* target) const;

    // Member-function timers. Scheduling a selector that is already scheduled on the target
    // replaces it: interval, repeat and delay start again from zero (a pending one-shot restarts).
    void schedule(SEL_SCHEDULE selector, Node* target, float interval, unsigned repeat, float delay,
                  bool paused);
    void unschedule(SEL_SCHEDULE selector, Node* target);
    bool isScheduled(SEL_SCHEDULE selector, const Node* target) const;

    // Function timers identified by (key, owner); for engine and runner use.
    void schedule(std::function<void(float)> callback, const void* owner, float interval,
                  unsigned repeat, float delay, bool paused, const std::string& key);
    void unschedule(const std::string& key, const void* owner);
    bool isScheduled(const std::string& key, const void* owner) const;

    // Removes the update, every timer and every function timer of the target.
    void unscheduleAllForTarget(const void* target);

    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    // Multiplies every delta (1 = real time).
    void setTimeScale(float scale) { timeScale_ = scale; }

  private:
    struct UpdateEntry;
    struct TimerEntry;
    void tickTimer(TimerEntry& entry, float dt);
    void addTimer(std::unique_ptr<TimerEntry> entry, float interval, unsigned repeat, float delay,
                  bool paused);
    void removeUpdateEntry(UpdateEntry& entry);
    void setPaused(const void* target, bool paused);
    void compactIfIdle();
    std::vector<std::unique_ptr<UpdateEntry>> updates_;
    std::vector<std::unique_ptr<TimerEntry>> timers_;
    std::vector<const void*> pausedTargets_;
    ActionRunner* actionRunner_ = nullptr;
    float timeScale_ = 1.f;
    std::uint64_t nextSequence_ = 0;
    bool updating_ = false;
    bool updatesNeedSorting_ = false;
};

}  // namespace engine
