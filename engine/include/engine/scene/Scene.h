// Scene: the root of what the director runs. Its content size is the window size.
#pragma once

#include "engine/scene/Node.h"

namespace engine {

class Scene : public Node {
  public:
    static Scene* create();
    bool init() override;
    void describe(NodeDescription& out) const override;
};

}  // namespace engine
