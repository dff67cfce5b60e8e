// DemoApp: an application that is no game, for the runner's tests (runner_demo).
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
