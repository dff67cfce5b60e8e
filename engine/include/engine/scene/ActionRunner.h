// ActionRunner: what a node and the scheduler ask of the action manager.
#pragma once

#include <cstddef>

namespace engine {

class Action;
class Node;

class ActionRunner {
  public:
    // Retains the action and the target until the action is done or removed.
    virtual void addAction(Action* action, Node* target, bool paused) = 0;
    virtual void removeAllActionsFromTarget(Node* target) = 0;
    virtual void removeAction(Action* action) = 0;
    virtual void removeActionByTag(int tag, Node* target) = 0;
    virtual void removeAllActionsByTag(int tag, Node* target) = 0;
    virtual Action* getActionByTag(int tag, const Node* target) const = 0;
    virtual std::size_t getNumberOfRunningActionsInTarget(const Node* target) const = 0;
    virtual void pauseTarget(Node* target) = 0;
    virtual void resumeTarget(Node* target) = 0;
    // Steps every action by dt; the scheduler calls it first in its own update.
    virtual void update(float dt) = 0;

  protected:
    ~ActionRunner() = default;
};

}  // namespace engine
