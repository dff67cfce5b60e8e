// Fuzz target: arbitrary bytes as the settings file. A fresh store must read it (or move it
// aside), take a new value, and find that value again after reopening.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/storage/FileUtils.h"
#include "engine/storage/SettingsStore.h"

namespace {

const std::string& folder() {
    static const std::string path = [] {
        char pattern[] = "/tmp/settings-fuzz-XXXXXX";
        if (!mkdtemp(pattern)) {
            std::abort();
        }
        return std::string(pattern) + "/";
    }();
    return path;
}

void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        std::abort();
    }
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) {
            std::abort();
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

// The real calls, without the fsyncs: durability is not what is fuzzed, speed is wanted.
engine::FileOps fastOps() {
    engine::FileOps ops = engine::FileOps::system();
    ops.fsync = [](int) { return 0; };
    return ops;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file = folder() + engine::SettingsStore::kFileName;
    writeFile(file, data, size);
    ::unlink((folder() + engine::SettingsStore::kCorruptFileName).c_str());
    engine::FileUtils::getInstance()->setWritablePath(folder());

    engine::SettingsStore::destroyInstance();
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    store->setFileOps(fastOps());
    const int score = store->getIntegerForKey("HighScore_RozeriRura", 2);
    const bool firstBoot = store->getBoolForKey("firstBootKey");
    (void)store->getBoolForKey("saveMusicKey");
    (void)store->getIntegerForKey("saveSFXKey");
    const int next = score == 2147483647 ? 0 : score + 1;
    store->setIntegerForKey("HighScore_RozeriRura", next);
    if (!store->lastSaveSucceeded()) {
        std::abort();
    }

    engine::SettingsStore::destroyInstance();
    store = engine::SettingsStore::getInstance();
    if (store->getIntegerForKey("HighScore_RozeriRura", 2) != next ||
        store->getBoolForKey("firstBootKey") != firstBoot) {
        std::abort();  // the value set, and the one kept, read back
    }
    engine::SettingsStore::destroyInstance();
    return 0;
}
