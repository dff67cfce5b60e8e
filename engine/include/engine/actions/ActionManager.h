// ActionManager: runs every node's actions; ticked by the scheduler before anything else.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/scene/ActionRunner.h"

namespace engine {

class Action;
class Node;

class ActionManager final : public ActionRunner {
  public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Retains the action and the target until the action is done or removed.
    void addAction(Action* action, Node* target, bool paused) override;
    void removeAllActionsFromTarget(Node* target) override;
    void removeAction(Action* action) override;
    void removeActionByTag(int tag, Node* target) override;
    void removeAllActionsByTag(int tag, Node* target) override;
    Action* getActionByTag(int tag, const Node* target) const override;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const override;
    std::size_t getNumberOfRunningActions() const;

    void pauseTarget(Node* target) override;
    void resumeTarget(Node* target) override;

    // Steps every action by dt. Actions added during the update start next frame; actions
    // removed during it are skipped at once.
    void update(float dt) override;

  private:
    // One running action. Kept in one flat list in order of addition, so a frame walks
    // contiguous memory; per-target questions are answered from targets_ first.
    struct Entry {
        Action* action = nullptr;  // retained; null once removed during update()
        Node* target = nullptr;    // retained once per entry
        bool paused = false;
    };
    struct TargetInfo {
        std::size_t count = 0;  // live entries
        bool paused = false;
    };
    // Clears the matching entries of the target (all targets when null); true if any matched.
    bool clearEntries(const Node* target, const std::function<bool(Action*)>& matches,
                      bool firstOnly);
    void clearEntry(Entry& entry);
    // Erases cleared entries and releases them, unless update() is walking the list.
    void compactIfIdle();

    std::vector<Entry> entries_;
    std::unordered_map<const Node*, TargetInfo> targets_;
    std::vector<Entry> parked_;  // cleared but still retained until the list settles
    bool updating_ = false;
    bool needsCompaction_ = false;
};

}  // namespace engine
