// zellivan: the desktop window and the headless runner. The application it runs is made here.
#include <memory>

#include "DemoApp.h"
#include "Runner.h"

int main(int argc, char** argv) {
    return runner::runMain(
        argc, argv, [](const runner::Options&) { return std::make_unique<runner::DemoApp>(); });
}
