// SettingsSaveBench: what a change of a setting costs the frame it is made in, on a folder of
// its own, and on one whose lock another process holds (stopped in the middle of its save, say).
// The folder is in TMPDIR (or /tmp); fsync is real, so a save's figure is mostly the disk's.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/storage/FileUtils.h"
#include "engine/storage/SettingsStore.h"

namespace {

namespace fs = std::filesystem;

// A fresh data folder for the store, removed at the end.
class DataFolder {
  public:
    DataFolder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/settings-XXXXXX";
        path_ = ::mkdtemp(pattern.data()) ? pattern : "";
        engine::SettingsStore::destroyInstance();
        engine::FileUtils::getInstance()->setWritablePath(path_);
    }
    ~DataFolder() {
        engine::SettingsStore::destroyInstance();
        engine::FileUtils::getInstance()->setWritablePath("");
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// One change a frame: the best score, then the music switch, as a game's end and the M key do.
void changeSettings(benchmark::State& state) {
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    int score = 3;
    for (auto _ : state) {
        store->setIntegerForKey("HighScore_RozeriRura", ++score);
        store->setBoolForKey("saveMusicKey", score % 2 == 0);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

void BM_ChangeWithTheFolderToItself(benchmark::State& state) {
    DataFolder folder;
    changeSettings(state);
}

// The lock is taken through a descriptor of our own: flock locks belong to the open file, so
// the store is refused it as it would be by another process.
void BM_ChangeWhileAnotherProcessHoldsTheLock(benchmark::State& state) {
    DataFolder folder;
    const int other = ::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (other < 0 || ::flock(other, LOCK_EX | LOCK_NB) != 0) {
        state.SkipWithError("cannot lock the folder");
        return;
    }
    changeSettings(state);
    ::close(other);
}

BENCHMARK(BM_ChangeWithTheFolderToItself)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChangeWhileAnotherProcessHoldsTheLock)->Unit(benchmark::kMicrosecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
