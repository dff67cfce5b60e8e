// DemoApp: the application the runner shows until the game's own replaces it in main.cpp.
#pragma once

#include "engine/director/Application.h"

namespace runner {

class DemoApp : public engine::Application {
  public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

}  // namespace runner
