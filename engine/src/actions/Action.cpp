// Action: the four base behaviours every action inherits unless it overrides them.
#include "engine/actions/Actions.h"

namespace engine {

void Action::startWithTarget(Node* target) {
    target_ = target;
}

void Action::stop() {
    target_ = nullptr;
}

void Action::update(float /*t*/) {}

bool Action::isDone() const {
    return true;
}

}  // namespace engine
