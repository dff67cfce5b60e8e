// ActionManager: runs every node's actions; ticked by the scheduler before anything else.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Action;
class Node;

class ActionManager {
  public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Retains the action and the target until the action is done or removed.
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    std::size_t getNumberOfRunningActions() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    // Steps every action by dt. Actions added during the update start next frame; actions
    // removed during it are skipped at once.
    void update(float dt);

  private:
    struct Element;
    Element* find(const Node* target) const;
    // Parks the matching actions for release; true if any matched.
    bool clearSlots(Element& element, const std::function<bool(Action*)>& matches, bool firstOnly);
    // Drops empty elements and releases parked actions and targets, unless update() runs.
    void compactIfIdle();
    std::vector<std::unique_ptr<Element>> targets_;
    std::vector<Action*> parked_;  // removed but still retained until the lists settle
    bool updating_ = false;
    bool needsCompaction_ = false;
};

}  // namespace engine
