// zellivan: the game in a desktop window or headless.
#include "GameFrontEnd.h"
#include "Runner.h"

int main(int argc, char** argv) {
    return runner::runMain(argc, argv, app::makeGame());
}
