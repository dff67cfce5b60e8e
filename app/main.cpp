// zellivan: the desktop window and the headless runner. The application it runs is made here.
#include <cstdio>
#include <memory>
#include <string>

#include "DemoApp.h"
#include "HostBridge.h"
#include "Runner.h"

int main(int argc, char** argv) {
    return runner::runMain(argc, argv, [](const runner::Options& options) {
        if (options.verbose) {
            // The desktop has no host activity: say which calls went nowhere.
            HostBridge::setSkipReporter([](const std::string& method, const std::string& why) {
                std::fprintf(stderr, "host call skipped: %s (%s)\n", method.c_str(), why.c_str());
            });
        }
        return std::make_unique<runner::DemoApp>();
    });
}
