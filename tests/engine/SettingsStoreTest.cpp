// SettingsStore: values by key, the crash-safe save under injected failures and a real kill,
// damaged files moved aside, and reading that never writes.
#include "engine/SettingsStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "engine/FileUtils.h"
#include "engine/Plist.h"

namespace {

namespace fs = std::filesystem;
using engine::FileOps;
using engine::FileUtils;
using engine::PlistValue;
using engine::SettingsStore;

// Reads in binary so that files can be compared byte for byte. A missing file gives an empty
// string, so callers that care must check for existence separately.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeAll(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Counts newline characters, so a last line without one is not counted.
std::size_t lineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The file as the store would read it: a dict, or nullopt when it is not a valid plist.
std::optional<PlistValue> parseFile(const fs::path& path) {
    const std::string bytes = readAll(path);
    auto result = engine::parsePlist(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                     bytes.size(), path.filename().string());
    // A list or a single value at the top may be valid plist, but is refused here as it is no dict
    // of settings.
    if (!result || !result.value->isDict()) {
        return std::nullopt;
    }
    return result.value;
}

class SettingsStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this must be a writable array, and
        // folder_ is read from it only afterwards.
        char pattern[] = "/tmp/settings-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        // The store is a singleton that may survive from another test. Dropping it before the path
        // is set makes the next getInstance read from this test's folder.
        SettingsStore::destroyInstance();
        FileUtils::getInstance()->setWritablePath(folder_.string());
    }
    // The store goes first, while its folder still exists; the process-wide path is cleared before
    // the folder is removed.
    void TearDown() override {
        SettingsStore::destroyInstance();
        FileUtils::getInstance()->setWritablePath("");
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    // A store that reads its file again, as a new process would.
    SettingsStore* reopen() {
        // This ends the life of the current store, so pointers obtained earlier must be replaced
        // by the returned one.
        SettingsStore::destroyInstance();
        return SettingsStore::getInstance();
    }
    fs::path file() const { return folder_ / SettingsStore::kFileName; }
    fs::path corrupt() const { return folder_ / SettingsStore::kCorruptFileName; }
    // The temporary file sits beside the real one, which keeps the final rename within one file
    // system, where it replaces the old file in a single step. Injector recognises it by the same
    // ending.
    fs::path temp() const { return folder_ / (std::string(SettingsStore::kFileName) + ".tmp"); }

    fs::path folder_;
};

TEST_F(SettingsStoreTest, FreshInstallReadsDefaultsAndCreatesNothing) {
    SettingsStore* store = SettingsStore::getInstance();
    // The caller's default comes back for a key that was never set, and asking does not store it.
    EXPECT_EQ(store->getIntegerForKey("HighScore_RozeriRura", 2), 2);
    EXPECT_FALSE(store->getBoolForKey("firstBootKey"));
    EXPECT_TRUE(store->getBoolForKey("missing", true));
    // A flush with nothing changed must not create even an empty settings file.
    store->flush();
    EXPECT_EQ(store->getFilePath(), file().string());
    EXPECT_TRUE(fs::is_empty(folder_));
}

TEST_F(SettingsStoreTest, ValuesSurviveReopeningTheStore) {
    SettingsStore* store = SettingsStore::getInstance();
    store->setBoolForKey("firstBootKey", true);
    store->setBoolForKey("saveMusicKey", false);
    store->setIntegerForKey("HighScore_RozeriRura", 7);
    // The two ends of int show that no value is cut or changes sign on its way through the text.
    store->setIntegerForKey("lowest", INT_MIN);
    store->setIntegerForKey("highest", INT_MAX);
    EXPECT_TRUE(store->lastSaveSucceeded());

    store = reopen();
    EXPECT_TRUE(store->getBoolForKey("firstBootKey"));
    EXPECT_FALSE(store->getBoolForKey("saveMusicKey", true));
    EXPECT_EQ(store->getIntegerForKey("HighScore_RozeriRura", 2), 7);
    EXPECT_EQ(store->getIntegerForKey("lowest"), INT_MIN);
    EXPECT_EQ(store->getIntegerForKey("highest"), INT_MAX);

    const std::string xml = readAll(file());
    EXPECT_NE(xml.find("<key>firstBootKey</key>"), std::string::npos);
    EXPECT_NE(xml.find("<true/>"), std::string::npos);
    EXPECT_NE(xml.find("<integer>7</integer>"), std::string::npos);
    // After a good save the temporary file has become the real one by rename.
    EXPECT_FALSE(fs::exists(temp()));
}

TEST_F(SettingsStoreTest, ReadingNeverWrites) {
    SettingsStore::getInstance()->setIntegerForKey("HighScore_RozeriRura", 5);
    struct stat before {};
    ASSERT_EQ(stat(file().c_str(), &before), 0);
    const std::string bytes = readAll(file());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a rewrite would show in mtime

    SettingsStore* store = reopen();
    EXPECT_EQ(store->getIntegerForKey("HighScore_RozeriRura"), 5);
    EXPECT_FALSE(store->getBoolForKey("firstBootKey"));
    store->flush();
    // Closing the store is covered as well: it must not save when nothing was set.
    SettingsStore::destroyInstance();

    struct stat after {};
    ASSERT_EQ(stat(file().c_str(), &after), 0);
    // A save through rename would give the file a new inode, and a rewrite in place would change
    // its modification time, so together these catch a write even when the bytes come out equal.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(readAll(file()), bytes);
    EXPECT_FALSE(fs::exists(corrupt()));
    EXPECT_FALSE(fs::exists(temp()));
}

TEST_F(SettingsStoreTest, DamagedFilesAreMovedAsideAndDefaultsApply) {
    // 2u << 20 is 2,097,152 bytes.
    const std::string bigFile(2u << 20, 'x');
    // The cases go from files that are no plist at all to well-formed ones whose content the store
    // cannot use. 4294967296 is 2 to the power 32: cut to 32 bits it would read as a believable 0
    // instead of being refused.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"garbage", "this is not a property list\n"},
        {"torn XML", "<?xml version=\"1.0\"?><plist><dict><key>HighScore_RozeriRura</key><integ"},
        {"not a dict", "<plist><array><integer>1</integer></array></plist>"},
        {"a string value", "<plist><dict><key>a</key><string>x</string></dict></plist>"},
        {"integer past int",
         "<plist><dict><key>HighScore_RozeriRura</key><integer>4294967296</integer></dict>"
         "</plist>"},
        {"binary garbage", std::string("bplist00\xff\xff\xff\xff", 12)},
        {"larger than any settings file", bigFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A file already stands at the place where damaged files go, so each case also shows that
        // the newer damaged file replaces it.
        writeAll(corrupt(), "an older damaged file");
        writeAll(file(), c.bytes);
        SettingsStore::destroyInstance();

        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        SettingsStore* store = SettingsStore::getInstance();
        EXPECT_EQ(store->getIntegerForKey("HighScore_RozeriRura", 2), 2);
        EXPECT_FALSE(store->getBoolForKey("firstBootKey"));
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        // Two keys are read, yet the damage is reported once, counted over both output streams.
        EXPECT_EQ(lineCount(out) + lineCount(err), 1u) << out << err;

        // Moved and not copied: the damaged file must not be found again at the next start.
        EXPECT_FALSE(fs::exists(file()));
        EXPECT_EQ(readAll(corrupt()), c.bytes);

        // The next change writes a fresh file; the damaged one stays aside untouched.
        store->setIntegerForKey("HighScore_RozeriRura", 4);
        EXPECT_EQ(reopen()->getIntegerForKey("HighScore_RozeriRura"), 4);
        EXPECT_EQ(readAll(corrupt()), c.bytes);
        fs::remove(file());
    }
}

TEST_F(SettingsStoreTest, WithoutAWritableFolderValuesLiveInMemory) {
    // SetUp has already dropped the store, so the one created below starts with no folder at all.
    FileUtils::getInstance()->setWritablePath("");
    SettingsStore* store = SettingsStore::getInstance();
    store->setIntegerForKey("HighScore_RozeriRura", 9);
    store->setBoolForKey("firstBootKey", true);
    EXPECT_EQ(store->getFilePath(), "");
    EXPECT_EQ(store->getIntegerForKey("HighScore_RozeriRura"), 9);
    EXPECT_TRUE(store->getBoolForKey("firstBootKey"));
    // Having nowhere to save does not count as a failed save.
    EXPECT_TRUE(store->lastSaveSucceeded());
    EXPECT_TRUE(fs::is_empty(folder_));
}

// ---------------------------------------------------------------------------------------------
// Failure injection

enum class Failure {
    None,
    OpenTemp,
    ShortWrites,
    WriteReturnsZero,
    WriteError,
    FsyncFile,
    CloseFile,
    Rename,
    OpenFolder,
    FsyncFolder,
};

// System calls that fail at one point. Short writes accept a few bytes at a time; the write
// error comes after two of them in every save.
struct Injector {
    Failure failure = Failure::None;
    // The temporary file's descriptor while it is open, otherwise -1. It lets fsync and close tell
    // that file from the folder, as they are given only a number.
    int tempFd = -1;
    // Counts write calls over the injector's whole life, not per save.
    int writes = 0;
    int fileFsyncs = 0;

    // Wraps the real calls. The returned functions hold this, so the injector must outlive their
    // use by a store; the real ones are copied into each function.
    FileOps ops() {
        FileOps real = FileOps::system();
        FileOps ops = real;
        ops.open = [this, real](const char* path, int flags, mode_t mode) {
            // A path without this ending is taken to be the folder, which is opened so that the
            // rename itself can be synced.
            const bool isTemp = std::string(path).ends_with(".tmp");
            if ((isTemp && failure == Failure::OpenTemp) ||
                (!isTemp && failure == Failure::OpenFolder)) {
                errno = EACCES;
                return -1;
            }
            const int fd = real.open(path, flags, mode);
            if (isTemp) {
                tempFd = fd;
            }
            return fd;
        };
        ops.write = [this, real](int fd, const void* data, std::size_t size) -> ssize_t {
            ++writes;
            // Zero is neither progress nor an error with errno set, so a writer that simply tried
            // again would loop for ever.
            if (failure == Failure::WriteReturnsZero) {
                return 0;
            }
            // Calls 1 and 2 take up to 7 bytes each and call 3 fails, so up to 14 bytes are
            // already in the temporary file. When the save stops there, the next one begins at
            // call 4 and fails at call 6.
            if (failure == Failure::WriteError && writes % 3 == 0) {
                errno = ENOSPC;
                return -1;
            }
            if (failure == Failure::ShortWrites || failure == Failure::WriteError) {
                // A caller must go on from where the last write stopped: 20 bytes pass as 7, 7 and
                // 6.
                size = std::min<std::size_t>(size, 7);
            }
            return real.write(fd, data, size);
        };
        ops.fsync = [this, real](int fd) {
            const bool isTemp = fd == tempFd;
            // Counted before the failure is decided, so failed attempts count too.
            fileFsyncs += isTemp ? 1 : 0;
            if ((isTemp && failure == Failure::FsyncFile) ||
                (!isTemp && failure == Failure::FsyncFolder)) {
                errno = EIO;
                return -1;
            }
            return real.fsync(fd);
        };
        ops.close = [this, real](int fd) {
            // The real close happens even when a failure is reported, so no descriptor leaks from
            // the test.
            const int result = real.close(fd);
            if (fd == tempFd) {
                // Forgotten at once, because the system may give the same number to the folder
                // opened next, which would then be taken for the file.
                tempFd = -1;
                if (failure == Failure::CloseFile) {
                    errno = EIO;
                    return -1;
                }
            }
            return result;
        };
        ops.rename = [this, real](const char* from, const char* to) {
            if (failure == Failure::Rename) {
                errno = EXDEV;
                return -1;
            }
            return real.rename(from, to);
        };
        return ops;
    }
};

TEST_F(SettingsStoreTest, ASaveLeavesTheOldFileOrTheNewOneAtEveryFailurePoint) {
    // The two flags differ for the folder cases. By then the rename has put the new file in place,
    // but the save cannot confirm that the rename is on disk, so it reports failure.
    const struct {
        const char* what;
        Failure failure;
        bool newFileInPlace;
        bool succeeds;
    } cases[] = {
        {"opening the temporary file", Failure::OpenTemp, false, false},
        {"short writes", Failure::ShortWrites, true, true},
        {"a write of zero bytes", Failure::WriteReturnsZero, false, false},
        {"a write error after a partial write", Failure::WriteError, false, false},
        {"fsync of the file", Failure::FsyncFile, false, false},
        {"closing the file", Failure::CloseFile, false, false},
        {"rename", Failure::Rename, false, false},
        {"opening the folder", Failure::OpenFolder, true, false},
        {"fsync of the folder", Failure::FsyncFolder, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsStore* store = reopen();
        store->setFileOps(FileOps::system());
        // Each case starts from a good file holding 3 and false, whose bytes are kept to compare
        // with after the failing saves.
        store->setIntegerForKey("HighScore_RozeriRura", 3);
        store->setBoolForKey("firstBootKey", false);
        ASSERT_TRUE(store->lastSaveSucceeded());
        const std::string oldBytes = readAll(file());

        Injector injector;
        injector.failure = c.failure;
        store->setFileOps(injector.ops());
        testing::internal::CaptureStderr();
        // Each setter with a new value saves at once, so the injected failure is met twice in
        // every failing case.
        store->setIntegerForKey("HighScore_RozeriRura", 8);
        store->setBoolForKey("firstBootKey", true);  // a second failure is not reported again
        const std::string err = testing::internal::GetCapturedStderr();

        EXPECT_EQ(store->lastSaveSucceeded(), c.succeeds);
        // Two failing saves give one line; the case that succeeds must stay silent.
        EXPECT_EQ(lineCount(err), c.succeeds ? 0u : 1u) << err;
        // The temporary file is cleaned up after a failure as well, including a failed rename that
        // leaves it complete.
        EXPECT_FALSE(fs::exists(temp()));
        const auto saved = parseFile(file());
        ASSERT_TRUE(saved.has_value()) << readAll(file());
        if (c.newFileInPlace) {
            EXPECT_EQ(saved->find("HighScore_RozeriRura")->integer(), 8);
            EXPECT_TRUE(saved->find("firstBootKey")->boolean());
        } else {
            // The old file must be untouched to the byte, not merely hold equal values.
            EXPECT_EQ(readAll(file()), oldBytes);
        }
        if (c.failure == Failure::FsyncFile) {
            EXPECT_EQ(injector.fileFsyncs, 2);  // one per save: never retried
        }
        // The values are kept and reach the disk with the next good save.
        EXPECT_EQ(store->getIntegerForKey("HighScore_RozeriRura"), 8);
        // The real calls go back in before injector leaves scope at the end of the loop body.
        store->setFileOps(FileOps::system());
        // Setting an unrelated key writes the whole set of values, which carries along the 8 and
        // the true that the failing saves left in memory.
        store->setIntegerForKey("other", 1);
        EXPECT_TRUE(store->lastSaveSucceeded());
        store = reopen();
        EXPECT_EQ(store->getIntegerForKey("HighScore_RozeriRura"), 8);
        EXPECT_TRUE(store->getBoolForKey("firstBootKey"));
        // Without a file, the next case's reopen starts from an empty store.
        fs::remove(file());
    }
}

// A child saves as fast as it can and is killed at a random moment; whatever it left must be a
// complete settings file holding one of the values it wrote.
TEST_F(SettingsStoreTest, AKilledSaveLeavesACompleteFile) {
    // Meant to be far more saves than the child can finish before it is killed; the WIFSIGNALED
    // check below fails the test if that does not hold.
    constexpr int kSaves = 1000000;
    std::random_device seedSource;
    const unsigned seed = seedSource();
    // The seed is shown with any failure, so the same random delays can be drawn again.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);

    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::error_code ec;
        fs::remove(file(), ec);
        // Output still buffered at the fork would exist in both processes and could be printed
        // twice.
        fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child drops any store inherited from the parent and begins with no file, so
            // every value found later was written in this round.
            SettingsStore::destroyInstance();
            SettingsStore* store = SettingsStore::getInstance();
            for (int i = 1; i <= kSaves; ++i) {
                store->setIntegerForKey("counter", i);
                store->setBoolForKey("odd", i % 2 == 1);
            }
            // _exit leaves without running the test framework's or the parent's clean-up code in
            // the child.
            _exit(0);
        }
        // Wait for the first save, then let it run for a random while.
        for (int waited = 0; waited < 10000 && !fs::exists(file()); ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Up to 30 ms more, so that over the rounds the kill can land at different points of a
        // save.
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(rng)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child finished before it was killed";

        // Only the settings file is examined. SIGKILL gives the child no chance to clean up, so a
        // temporary file may remain and is not counted against it.
        const auto saved = parseFile(file());
        ASSERT_TRUE(saved.has_value()) << readAll(file());
        const PlistValue* counter = saved->find("counter");
        ASSERT_NE(counter, nullptr);
        ASSERT_EQ(counter->type(), PlistValue::Type::Integer);
        EXPECT_GE(counter->integer(), 1);
        EXPECT_LE(counter->integer(), kSaves);
        // Saved after the counter of the same step, or still from the step before.
        const PlistValue* odd = saved->find("odd");
        if (odd) {
            ASSERT_EQ(odd->type(), PlistValue::Type::Bool);
            const bool sameStep = odd->boolean() == (counter->integer() % 2 == 1);
            const bool stepBefore = odd->boolean() == ((counter->integer() - 1) % 2 == 1);
            EXPECT_TRUE(sameStep || stepBefore);
        } else {
            // The first save holds the counter alone, so a missing second key is possible only
            // when the kill came before step 1 was finished.
            EXPECT_EQ(counter->integer(), 1);
        }
        // A new process reads it without complaint.
        testing::internal::CaptureStderr();
        EXPECT_EQ(reopen()->getIntegerForKey("counter"), counter->integer());
        // An interrupted save is not damage: the file must load without a message and must not be
        // moved aside.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_FALSE(fs::exists(corrupt()));
        SettingsStore::destroyInstance();
    }
}

}  // namespace
