// A second (and third) instance for the settings tests: saves its own counter, and flips a key
// every process shares, over and over on a data folder, for a bounded number of rounds and
// time. Prints the last round it saved.
//
//   settings_writer FOLDER NAME ROUNDS SECONDS
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/storage/FileUtils.h"
#include "engine/storage/SettingsStore.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: settings_writer FOLDER NAME ROUNDS SECONDS\n");
        return 2;
    }
    const std::string name = argv[2];
    const int rounds = std::atoi(argv[3]);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[4]));
    engine::FileUtils::getInstance()->setWritablePath(argv[1]);
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    // Durability is not what is tested here; speed is wanted.
    engine::FileOps ops = engine::FileOps::system();
    ops.fsync = [](int) { return 0; };
    store->setFileOps(ops);
    int last = 0;
    for (int round = 1; round <= rounds && std::chrono::steady_clock::now() < until; ++round) {
        store->setIntegerForKey(name, round);
        if (!store->lastSaveSucceeded()) {
            return 1;
        }
        // The value read back is this process's own, whatever the other did meanwhile.
        if (store->getIntegerForKey(name) != round) {
            return 3;
        }
        store->setBoolForKey("shared", round % 2 == 0);
        last = round;
    }
    // A change kept back by the other's lock is saved before the last round is claimed.
    if (!store->finishPendingSave()) {
        return 4;
    }
    std::printf("%d\n", last);
    return 0;
}
