// XvfbDesktop: a private X display for the window tests, and the xdotool that drives it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/Process.h"

namespace apptest {

class XvfbDesktop {
  public:
    // False when Xvfb or xdotool cannot be found (the tests then skip).
    bool findTools();
    // Starts Xvfb on a display it picks itself; its errors go to errFile.
    bool start(const std::string& errFile);
    void stop();
    const std::string& display() const { return display_; }

    // The window build's environment: this display, X11, no sound device, and the leak
    // suppressions that X11's libraries need.
    EnvChanges windowEnv() const;
    // Runs xdotool on this display; its standard output.
    std::string xdotool(std::vector<std::string> args);
    // The id of the visible window with the title, "" when none appears while game runs.
    std::string waitForWindow(const std::string& title, BackgroundProcess& game);
    std::pair<int, int> windowSize(const std::string& window);
    // The display's root window, which the focus can be given to (away from every window).
    std::string rootWindow();

  private:
    std::string xvfb_;
    std::string xdotool_;
    std::string display_;
    BackgroundProcess server_;
};

}  // namespace apptest
