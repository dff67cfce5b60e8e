// zellivan: the desktop window and the headless runner. The application it runs is made here:
// the game, or with the hidden --demo the runner's own small demo (its tests use it).
#include <cstdio>
#include <memory>
#include <string>

#include "AppDelegate.h"
#include "DemoApp.h"
#include "HostBridge.h"
#include "Runner.h"

int main(int argc, char** argv) {
    return runner::runMain(
        argc, argv, [](const runner::Options& options) -> std::unique_ptr<engine::Application> {
            if (options.verbose) {
                // The desktop has no host activity: say which calls went nowhere.
                HostBridge::setSkipReporter([](const std::string& method, const std::string& why) {
                    std::fprintf(stderr, "host call skipped: %s (%s)\n", method.c_str(),
                                 why.c_str());
                });
            }
            if (options.demo) {
                return std::make_unique<runner::DemoApp>();
            }
            return std::make_unique<AppDelegate>();
        });
}
