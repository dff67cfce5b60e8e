// Application: the one object through which the runner hands control to the game.
#pragma once

namespace engine {

class Application {
  public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Before the rendering surface is created.
    virtual void initGLContextAttrs() {}
    // Once, when launching has finished; true for success.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

}  // namespace engine
