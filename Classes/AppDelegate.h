// AppDelegate: the application object. Asks for the rendering surface, starts the one scene
// and the music, and stops and restarts both when the app leaves the screen and comes back.
#pragma once

#include "engine/director/Application.h"

class AppDelegate : public engine::Application {
  public:
    static constexpr const char* kViewName = "Zellivan";
    static constexpr const char* kMainSheet = "game_art-0001-default.plist";
    static constexpr double kAnimationInterval = 1.0 / 60.0;

    AppDelegate() = default;
    ~AppDelegate() override = default;

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};
