// SettingsStore: values by key, the crash-safe save under injected failures and a real kill,
// bad entries kept, damaged files moved aside, reading that never writes, and other processes
// saving into the same folder.
#include "engine/storage/SettingsStore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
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

#include "engine/storage/FileUtils.h"
#include "engine/storage/Plist.h"
#include "support/SettingsStoreFixture.h"

namespace {

using namespace settingstest;

// Reads with defaults and a flush() with nothing to save must leave the folder empty, so the
// emptiness check comes last, after every call that could have created a file.
TEST_F(SettingsStoreTest, FreshInstallReadsDefaultsAndCreatesNothing) {
    SettingsStore* store = SettingsStore::getInstance();
    // The default of 2 differs from the 0 an integer would otherwise start from, so a store that
    // ignored the argument would fail here.
    EXPECT_EQ(store->getIntegerForKey("HighScore_RozeriRura", 2), 2);
    EXPECT_FALSE(store->getBoolForKey("firstBootKey"));
    EXPECT_TRUE(store->getBoolForKey("missing", true));
    store->flush();
    EXPECT_EQ(store->getFilePath(), file().string());
    EXPECT_TRUE(fs::is_empty(folder_));
}

TEST_F(SettingsStoreTest, ValuesSurviveReopeningTheStore) {
    SettingsStore* store = SettingsStore::getInstance();
    store->setBoolForKey("firstBootKey", true);
    store->setBoolForKey("saveMusicKey", false);
    store->setIntegerForKey("HighScore_RozeriRura", 7);
    // The two ends of the int range must come back exactly. One step further out is no longer a
    // valid entry: the bad entry test below expects 4294967296 to give the default.
    store->setIntegerForKey("lowest", INT_MIN);
    store->setIntegerForKey("highest", INT_MAX);
    EXPECT_TRUE(store->lastSaveSucceeded());

    store = reopen();
    EXPECT_TRUE(store->getBoolForKey("firstBootKey"));
    // The default is the opposite of what was stored. If the key were lost the read would give
    // true, so false can only have come from the file. The 7 read against a default of 2 works the
    // same way.
    EXPECT_FALSE(store->getBoolForKey("saveMusicKey", true));
    EXPECT_EQ(store->getIntegerForKey("HighScore_RozeriRura", 2), 7);
    EXPECT_EQ(store->getIntegerForKey("lowest"), INT_MIN);
    EXPECT_EQ(store->getIntegerForKey("highest"), INT_MAX);

    // Looks at the text on disk and not only at the round trip, so a change of format that the
    // store could still read back would be noticed.
    const std::string xml = readAll(file());
    EXPECT_NE(xml.find("<key>firstBootKey</key>"), std::string::npos);
    EXPECT_NE(xml.find("<true/>"), std::string::npos);
    EXPECT_NE(xml.find("<integer>7</integer>"), std::string::npos);
    EXPECT_TRUE(temporaryFiles().empty());
}

TEST_F(SettingsStoreTest, ReadingNeverWrites) {
    SettingsStore::getInstance()->setIntegerForKey("HighScore_RozeriRura", 5);
    // The word struct is needed because a function named stat hides the type of the same name.
    struct stat before {};
    ASSERT_EQ(stat(file().c_str(), &before), 0);
    const std::string bytes = readAll(file());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a rewrite would show in mtime

    SettingsStore* store = reopen();
    EXPECT_EQ(store->getIntegerForKey("HighScore_RozeriRura"), 5);
    EXPECT_FALSE(store->getBoolForKey("firstBootKey"));
    store->flush();
    EXPECT_EQ(store->getFileChanges(), 0u);
    // The store goes before the second stat() so that a write made while it is torn down would be
    // caught too.
    SettingsStore::destroyInstance();

    struct stat after {};
    ASSERT_EQ(stat(file().c_str(), &after), 0);
    // A save renames a new file into place, which shows as a different inode, while a write into
    // the same file shows in the modification time. Both are compared, and the bytes as well.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(readAll(file()), bytes);
    EXPECT_TRUE(corruptFiles().empty());
    EXPECT_TRUE(temporaryFiles().empty());
}

TEST_F(SettingsStoreTest, DamagedFilesAreMovedAsideAndDefaultsApply) {
    // 2u << 20 is 2,097,152, so this file is 2 MiB of one letter.
    const std::string bigFile(2u << 20, 'x');
    // The cases run from no bytes at all to a well-formed list whose root is an array. That one
    // parses, but has no keys to look up, so it is treated as damaged like the rest.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"garbage", "this is not a property list\n"},
        {"torn XML", "<?xml version=\"1.0\"?><plist><dict><key>HighScore_RozeriRura</key><integ"},
        {"not a dict", "<plist><array><integer>1</integer></array></plist>"},
        {"binary garbage", std::string("bplist00\xff\xff\xff\xff", 12)},
        {"larger than any settings file", bigFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the case before set aside, so that exactly two files are expected further
        // down: the older one planted next and the one from this case.
        for (const std::string& name : corruptFiles()) {
            fs::remove(folder_ / name);
        }
        writeAll(folder_ / SettingsStore::kCorruptFileName, "an older damaged file");
        writeAll(file(), c.bytes);
        // Drops the store only after the damaged bytes are in place, so that the next
        // getInstance() has to start from them and not from values still in memory.
        SettingsStore::destroyInstance();

        // Both streams are captured and their lines added up. Two keys are read, yet one line in
        // total is allowed, and the check on err below wants it on standard error with the new
        // file name in it.
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        SettingsStore* store = SettingsStore::getInstance();
        EXPECT_EQ(store->getIntegerForKey("HighScore_RozeriRura", 2), 2);
        EXPECT_FALSE(store->getBoolForKey("firstBootKey"));
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lineCount(out) + lineCount(err), 1u) << out << err;

        // Moved aside under a name of its own: the older damaged file is still there.
        EXPECT_FALSE(fs::exists(file()));
        const std::vector<std::string> aside = corruptFiles();
        // Must stop the test on failure, because the next lines index aside[0] and aside[1]. The
        // planted file comes first as the names sort oldest first.
        ASSERT_EQ(aside.size(), 2u);
        EXPECT_EQ(readAll(folder_ / aside[0]), "an older damaged file");
        EXPECT_EQ(readAll(folder_ / aside[1]), c.bytes);
        EXPECT_NE(err.find(aside[1]), std::string::npos) << err;
        EXPECT_EQ(store->getFileChanges(), 1u) << "moving the file aside changed the folder";

        // The next change writes a fresh file; the damaged one stays aside untouched.
        store->setIntegerForKey("HighScore_RozeriRura", 4);
        // One change for the move and one for this save. A count of 3 would mean that giving out
        // defaults had also written something.
        EXPECT_EQ(store->getFileChanges(), 2u);
        EXPECT_EQ(reopen()->getIntegerForKey("HighScore_RozeriRura"), 4);
        EXPECT_EQ(readAll(folder_ / aside[1]), c.bytes);
        fs::remove(file());
    }
}

TEST_F(SettingsStoreTest, OnlyTheLatestDamagedFilesAreKept) {
    writeAll(folder_ / SettingsStore::kCorruptFileName, "from an older version");
    // With K files kept, K + 3 damaged ones are made on top of the planted one, K + 4 in all. The
    // four oldest must go: the planted file and "damaged 0" to "damaged 2". That is why the first
    // survivor is number 3 in the loop below.
    for (int i = 0; i < SettingsStore::kCorruptFilesKept + 3; ++i) {
        writeAll(file(), "damaged " + std::to_string(i));
        // Captured only to keep the expected warnings out of the test output.
        testing::internal::CaptureStderr();
        EXPECT_EQ(reopen()->getIntegerForKey("HighScore_RozeriRura", 2), 2);
        testing::internal::GetCapturedStderr();
    }
    const std::vector<std::string> aside = corruptFiles();
    ASSERT_EQ(aside.size(), std::size_t(SettingsStore::kCorruptFilesKept));
    // Oldest first: the names sort by time, several in one second included.
    for (std::size_t i = 0; i < aside.size(); ++i) {
        EXPECT_EQ(readAll(folder_ / aside[i]), "damaged " + std::to_string(i + 3)) << aside[i];
    }
}

// One entry of an unexpected type costs that key only: every other entry is read, the bad one
// gives the default with one line and, like a key this program does not know, stays in the
// file as it was through later saves.
TEST_F(SettingsStoreTest, ABadEntryGivesItsDefaultAndIsKept) {
    // None of these may be converted. The string must not become 42 nor the real 4, and 4294967296
    // is 2 to the power 32, which would turn into 0 if cut down to 32 bits. The score must read as
    // the default 2 in each case.
    const struct {
        const char* what;
        const char* entry;  // under firstBootKey and HighScore_RozeriRura in turn
    } cases[] = {
        {"a string", "<string>42</string>"},
        {"a real", "<real>4.5</real>"},
        {"an integer past int", "<integer>4294967296</integer>"},
        {"an array", "<array><integer>1</integer></array>"},
    };
    for (const auto& c : cases) {
        // Each entry is tried under both keys, and the other key then holds a good value, 42 or
        // true. That shows a bad entry does not spoil its neighbour, whether it stands before or
        // after it.
        for (const bool badScore : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (badScore ? " as the score" : " as the flag"));
            const std::string score = badScore ? c.entry : "<integer>42</integer>";
            const std::string flag = badScore ? "<true/>" : c.entry;
            writeAll(file(), "<plist><dict><key>HighScore_RozeriRura</key>" + score +
                                 "<key>firstBootKey</key>" + flag +
                                 "<key>fromANewerVersion</key><string>keep me</string>"
                                 "<key>saveMusicKey</key><true/></dict></plist>");
            testing::internal::CaptureStderr();
            SettingsStore* store = reopen();
            EXPECT_EQ(store->getIntegerForKey("HighScore_RozeriRura", 2), badScore ? 2 : 42);
            // The same read again on purpose: together with the line count below it shows that a
            // bad entry is reported once and not at each read.
            EXPECT_EQ(store->getIntegerForKey("HighScore_RozeriRura", 2), badScore ? 2 : 42);
            // The flag is a good true exactly when the score is the bad one. Otherwise it falls
            // back to false, so the expected value equals badScore.
            EXPECT_EQ(store->getBoolForKey("firstBootKey"), badScore);
            EXPECT_EQ(store->getBoolForKey("firstBootKey"), badScore);
            EXPECT_TRUE(store->getBoolForKey("saveMusicKey"));
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(lineCount(err), 1u) << err;
            EXPECT_NE(err.find(badScore ? "HighScore_RozeriRura" : "firstBootKey"),
                      std::string::npos)
                << err;
            EXPECT_TRUE(corruptFiles().empty());

            // Saving an unrelated key rewrites the whole file, which is the moment when entries
            // the store could not use might be dropped.
            store->setBoolForKey("saveSFXKey", true);
            ASSERT_TRUE(store->lastSaveSucceeded());
            // Parsed directly, because the store would answer with the default and hide whether
            // the bad entry is still there.
            const auto saved = parseFile(file());
            ASSERT_TRUE(saved);
            const PlistValue* bad = saved->find(badScore ? "HighScore_RozeriRura" : "firstBootKey");
            ASSERT_NE(bad, nullptr);
            const std::string badXml = c.entry;
            // Each comparison works both ways: the type must match when the entry was written so,
            // and must not when it was not. For the integer past int all three sides are false, so
            // it may not have turned into a string, a real or an array.
            EXPECT_EQ(bad->type() == PlistValue::Type::String, badXml.starts_with("<string"));
            EXPECT_EQ(bad->type() == PlistValue::Type::Real, badXml.starts_with("<real"));
            EXPECT_EQ(bad->type() == PlistValue::Type::Array, badXml.starts_with("<array"));
            ASSERT_NE(saved->find("fromANewerVersion"), nullptr);
            EXPECT_EQ(saved->find("fromANewerVersion")->string(), "keep me");
            EXPECT_TRUE(saved->find("saveMusicKey")->boolean());
            EXPECT_TRUE(saved->find("saveSFXKey")->boolean());

            // Setting the key replaces its bad entry.
            store->setIntegerForKey("HighScore_RozeriRura", 50);
            store->setBoolForKey("firstBootKey", true);
            store = reopen();
            EXPECT_EQ(store->getIntegerForKey("HighScore_RozeriRura", 2), 50);
            EXPECT_TRUE(store->getBoolForKey("firstBootKey"));
        }
    }
}

TEST_F(SettingsStoreTest, WithoutAWritableFolderValuesLiveInMemory) {
    FileUtils::getInstance()->setWritablePath("");
    SettingsStore* store = SettingsStore::getInstance();
    store->setIntegerForKey("HighScore_RozeriRura", 9);
    store->setBoolForKey("firstBootKey", true);
    EXPECT_EQ(store->getFilePath(), "");
    EXPECT_EQ(store->getIntegerForKey("HighScore_RozeriRura"), 9);
    EXPECT_TRUE(store->getBoolForKey("firstBootKey"));
    // Having nowhere to save to does not count as a failed save, so callers see no error while the
    // values stay in memory.
    EXPECT_TRUE(store->lastSaveSucceeded());
    EXPECT_TRUE(fs::is_empty(folder_));
}

// ---------------------------------------------------------------------------------------------
// Failure injection

enum class Failure {
    // Leaves all calls working. The others follow the order of a save: open the temporary file,
    // write, fsync and close it, rename it over the settings file, then open and fsync the folder.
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
    // Descriptor of the temporary file while it is open, otherwise -1. fsync and close are given
    // only a number, and this is how they tell the file from the folder.
    int tempFd = -1;
    // Counts across saves and is not reset, which the every third write rule below relies on.
    int writes = 0;
    int fileFsyncs = 0;

    // Starts from the real calls and replaces five of them. The replacements hold a pointer to
    // this object, so it must stay in place for as long as a store uses them. The test below puts
    // the system calls back before its injector goes out of scope.
    FileOps ops() {
        FileOps real = FileOps::system();
        FileOps ops = real;
        ops.open = [this, real](const char* path, int flags, mode_t mode) {
            // The name decides what is being opened. A path that does not end in .tmp counts as
            // the folder.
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
        // The return type is spelled out because the plain 0 and -1 are int while the real write
        // returns ssize_t, and a lambda cannot deduce one type from both.
        ops.write = [this, real](int fd, const void* data, std::size_t size) -> ssize_t {
            ++writes;
            // Zero bytes without an error makes no progress. A save that simply tried again would
            // loop forever, so it has to give up.
            if (failure == Failure::WriteReturnsZero) {
                return 0;
            }
            // Writes 1 and 2 take at most 7 bytes each and write 3 fails, after 14 bytes at most.
            // A save that stops there leaves the count at 3, so the next one again gets two writes
            // through before number 6 fails.
            if (failure == Failure::WriteError && writes % 3 == 0) {
                errno = ENOSPC;
                return -1;
            }
            if (failure == Failure::ShortWrites || failure == Failure::WriteError) {
                size = std::min<std::size_t>(size, 7);
            }
            return real.write(fd, data, size);
        };
        ops.fsync = [this, real](int fd) {
            const bool isTemp = fd == tempFd;
            fileFsyncs += isTemp ? 1 : 0;
            if ((isTemp && failure == Failure::FsyncFile) ||
                (!isTemp && failure == Failure::FsyncFolder)) {
                errno = EIO;
                return -1;
            }
            return real.fsync(fd);
        };
        ops.close = [this, real](int fd) {
            // The descriptor is really closed even when a failure is reported, so no case leaks
            // one.
            const int result = real.close(fd);
            if (fd == tempFd) {
                // Forgotten at once because the system reuses numbers. The folder opened next may
                // get the same one, and its fsync would then be taken for that of the file.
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
    // The new file is in place once the rename has worked, so the two folder failures leave the
    // new values readable. The save still counts as failed, since the rename is not yet known to
    // survive a power loss.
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
        // Known old values, 3 and false, both different from the 8 and true saved under failure,
        // so the checks can tell which file is on disk.
        store->setIntegerForKey("HighScore_RozeriRura", 3);
        store->setBoolForKey("firstBootKey", false);
        ASSERT_TRUE(store->lastSaveSucceeded());
        const std::string oldBytes = readAll(file());

        Injector injector;
        injector.failure = c.failure;
        store->setFileOps(injector.ops());
        testing::internal::CaptureStderr();
        store->setIntegerForKey("HighScore_RozeriRura", 8);
        store->setBoolForKey("firstBootKey", true);  // a second failure is not reported again
        const std::string err = testing::internal::GetCapturedStderr();

        EXPECT_EQ(store->lastSaveSucceeded(), c.succeeds);
        EXPECT_EQ(lineCount(err), c.succeeds ? 0u : 1u) << err;
        // Holds after failures as well: a save that gives up has to remove its own temporary file.
        EXPECT_TRUE(temporaryFiles().empty());
        const auto saved = parseFile(file());
        ASSERT_TRUE(saved.has_value()) << readAll(file());
        if (c.newFileInPlace) {
            EXPECT_EQ(saved->find("HighScore_RozeriRura")->integer(), 8);
            EXPECT_TRUE(saved->find("firstBootKey")->boolean());
        } else {
            // Compares bytes, not values, so even a harmless rewrite of the old file would fail.
            EXPECT_EQ(readAll(file()), oldBytes);
        }
        if (c.failure == Failure::FsyncFile) {
            EXPECT_EQ(injector.fileFsyncs, 2);  // one per save: never retried
        }
        // The values are kept and reach the disk with the next good save.
        EXPECT_EQ(store->getIntegerForKey("HighScore_RozeriRura"), 8);
        // Saving "other" writes the whole set of values, so the 8 and the true that could not be
        // saved before go to disk with it.
        store->setFileOps(FileOps::system());
        store->setIntegerForKey("other", 1);
        EXPECT_TRUE(store->lastSaveSucceeded());
        store = reopen();
        EXPECT_EQ(store->getIntegerForKey("HighScore_RozeriRura"), 8);
        EXPECT_TRUE(store->getBoolForKey("firstBootKey"));
        fs::remove(file());
    }
}

// A child saves as fast as it can and is killed at a random moment; whatever it left must be a
// complete settings file holding one of the values it wrote.
TEST_F(SettingsStoreTest, AKilledSaveLeavesACompleteFile) {
    // Far more rounds than the child can finish before it is killed. The WIFSIGNALED check below
    // fails if that ever stops being true.
    constexpr int kSaves = 1000000;
    std::random_device seedSource;
    const unsigned seed = seedSource();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);

    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::error_code ec;
        // The file has to be gone, or the wait below would see the one from the round before and
        // not the child's first save.
        fs::remove(file(), ec);
        // fork() copies unwritten output buffers, and text left in them could be printed by both
        // processes.
        fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Drops any store inherited from the parent, so the child starts from the empty
            // folder.
            SettingsStore::destroyInstance();
            SettingsStore* store = SettingsStore::getInstance();
            for (int i = 1; i <= kSaves; ++i) {
                store->setIntegerForKey("counter", i);
                store->setBoolForKey("odd", i % 2 == 1);
            }
            // Leaves without exit handlers or the rest of the test run, which belong to the
            // parent.
            _exit(0);
        }
        // Wait for the first save, then let it run for a random while.
        for (int waited = 0; waited < 10000 && !fs::exists(file()); ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(rng)));
        // SIGKILL cannot be caught, so the child gets no chance to finish or tidy up a save. A
        // temporary file may remain, and this test does not forbid it.
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is gone, so that nothing changes the file while it is checked.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child finished before it was killed";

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
            // The key is missing only if the kill came between the very first save of the counter
            // and the first save of "odd", so the counter can only be 1.
            EXPECT_EQ(counter->integer(), 1);
        }
        // A new process reads it without complaint.
        testing::internal::CaptureStderr();
        EXPECT_EQ(reopen()->getIntegerForKey("counter"), counter->integer());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(corruptFiles().empty());
        SettingsStore::destroyInstance();
    }
}

// ---------------------------------------------------------------------------------------------
// Other processes on the same folder

// Another instance saves between two of ours: what it wrote is read, and our next save changes
// only our own key (the older instance pressing M must not roll the best score back).
TEST_F(SettingsStoreTest, ASaveKeepsWhatAnotherProcessSaved) {
    SettingsStore* store = SettingsStore::getInstance();
    store->setIntegerForKey("HighScore_RozeriRura", 3);
    store->setBoolForKey("saveMusicKey", false);

    // The other instance writes its file the same way: a new file renamed in.
    const fs::path theirs = folder_ / "theirs";
    writeAll(theirs,
             "<plist><dict><key>HighScore_RozeriRura</key><integer>10</integer>"
             "<key>saveMusicKey</key><false/><key>firstBootKey</key><true/></dict></plist>");
    // Within one folder a rename swaps the file in a single step, just as a save does.
    fs::rename(theirs, file());

    // This store last saved a score of 3, but the file now says 10. The save has to take in the
    // file first and then apply its own change, giving 10, true and true. Writing out its old
    // values would bring back the 3.
    store->setBoolForKey("saveMusicKey", true);
    EXPECT_EQ(store->getIntegerForKey("HighScore_RozeriRura"), 10);
    EXPECT_TRUE(store->getBoolForKey("firstBootKey"));
    const auto saved = parseFile(file());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->find("HighScore_RozeriRura")->integer(), 10);
    EXPECT_TRUE(saved->find("saveMusicKey")->boolean());
    EXPECT_TRUE(saved->find("firstBootKey")->boolean());
}

// Whatever a crash left under a temporary name (a file, a folder, a link to a file elsewhere)
// never stops a save nor is written through; stale files and links of ours are removed.
TEST_F(SettingsStoreTest, LeftoversOfACrashNeverBlockASave) {
    const fs::path outside = folder_ / "outside";
    fs::create_directory(outside);
    writeAll(outside / "precious", "not yours");
    // Temporary names are built from the file name, the process id, a dash, a number and .tmp. The
    // leftovers below are laid out to match.
    const std::string base = folder_.string() + "/" + SettingsStore::kFileName + ".";
    const std::string mine = base + std::to_string(getpid()) + "-";
    // A folder cannot be opened for writing or removed like a file, so the save has to move on to
    // another number.
    fs::create_directory(mine + "0.tmp");                      // the first name this process tries
    fs::create_symlink(outside / "precious", mine + "1.tmp");  // the next one
    writeAll(base + "999999-0.tmp", "a save killed half way");
    fs::create_symlink(outside / "precious", base + "tmp");  // the older versions' name

    SettingsStore* store = SettingsStore::getInstance();
    store->setIntegerForKey("HighScore_RozeriRura", 6);
    EXPECT_TRUE(store->lastSaveSucceeded());
    // Links planted after the first save are never followed either.
    for (int n = 0; n < 8; ++n) {
        std::error_code ec;
        // The error code is ignored because some names are already taken, number 0 by the folder
        // at least.
        fs::create_symlink(outside / "precious", mine + std::to_string(n) + ".tmp", ec);
    }
    store->setIntegerForKey("HighScore_RozeriRura", 7);
    EXPECT_TRUE(store->lastSaveSucceeded());

    EXPECT_EQ(reopen()->getIntegerForKey("HighScore_RozeriRura"), 7);
    EXPECT_EQ(readAll(outside / "precious"), "not yours");
    EXPECT_FALSE(fs::exists(base + "999999-0.tmp"));
    // is_symlink() looks at the link itself. exists() would follow it and answer for the file
    // outside.
    EXPECT_FALSE(fs::is_symlink(base + "tmp"));
    EXPECT_TRUE(fs::is_directory(mine + "0.tmp"));  // not ours to remove
}

// Runs the settings writer on the folder: its pid, its standard output in `out`.
pid_t startWriter(const fs::path& folder, const std::string& name, int rounds, int seconds,
                  const fs::path& out) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Opens the output file as descriptor 1 in the new process, so what it prints lands there.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string roundsText = std::to_string(rounds);
    const std::string secondsText = std::to_string(seconds);
    const std::string folderText = folder.string();
    // The arguments follow the order the writer expects: folder, name, rounds, seconds.
    // posix_spawn() wants non-const pointers but does not change the text, and the strings are
    // named locals so that they outlive the call.
    char* argv[] = {const_cast<char*>(SETTINGS_WRITER_EXE), const_cast<char*>(folderText.c_str()),
                    const_cast<char*>(name.c_str()),        const_cast<char*>(roundsText.c_str()),
                    const_cast<char*>(secondsText.c_str()), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, SETTINGS_WRITER_EXE, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn() returns an error number and not -1, so a failure is turned into the -1 that
    // the caller's check for a positive pid catches.
    return spawned == 0 ? pid : -1;
}

// Two processes save into one folder as fast as they can while this one reads the file: the
// file is always whole, a counter never goes back (no save undoes the other's), and each
// process's last value is there at the end.
TEST_F(SettingsStoreTest, TwoProcessesOnOneFolderLoseNothing) {
    // A writer stops at whichever limit it reaches first, so the last round differs from run to
    // run and is read from its output.
    constexpr int kRounds = 400;
    constexpr int kSeconds = 4;
    const fs::path outputs = folder_ / "outputs";
    fs::create_directory(outputs);
    const std::string names[2] = {"first", "second"};
    pid_t pids[2];
    for (int i = 0; i < 2; ++i) {
        pids[i] = startWriter(folder_, names[i], kRounds, kSeconds, outputs / names[i]);
        ASSERT_GT(pids[i], 0);
    }
    std::int64_t highest[2] = {0, 0};
    int reads = 0;
    bool running[2] = {true, true};
    int status[2] = {0, 0};
    while (running[0] || running[1]) {
        for (int i = 0; i < 2; ++i) {
            // running[i] is tested first because a process can be waited for only once. WNOHANG
            // keeps the loop reading while the writers work.
            if (running[i] && waitpid(pids[i], &status[i], WNOHANG) == pids[i]) {
                running[i] = false;
            }
        }
        if (!fs::exists(file())) {
            continue;  // before the first save
        }
        const std::string bytes = readAll(file());
        ++reads;
        auto parsed = engine::parsePlist(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                         bytes.size(), "settings.plist");
        ASSERT_TRUE(parsed && parsed.value->isDict()) << "a torn file: '" << bytes << "'";
        for (int i = 0; i < 2; ++i) {
            // Absent until that writer's first save has landed.
            if (const PlistValue* counter = parsed.value->find(names[i])) {
                // If one process saved from an old copy holding 5 after the other had saved 6,
                // this read would find 5 below the highest seen.
                EXPECT_GE(counter->integer(), highest[i]) << names[i] << " went back";
                highest[i] = std::max(highest[i], counter->integer());
            }
        }
    }
    const auto saved = parseFile(file());
    ASSERT_TRUE(saved);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(names[i]);
        ASSERT_TRUE(WIFEXITED(status[i]));
        // The writer returns 1 for a failed save, 3 when it reads back a value other than its own
        // and 4 when its last change could not be saved.
        EXPECT_EQ(WEXITSTATUS(status[i]), 0);
        // An empty output gives 0 here, which the next check refuses.
        const int last = std::atoi(readAll(outputs / names[i]).c_str());
        EXPECT_GT(last, 0);
        ASSERT_NE(saved->find(names[i]), nullptr);
        EXPECT_EQ(saved->find(names[i])->integer(), last);
    }
    EXPECT_GT(reads, 0);
    EXPECT_TRUE(temporaryFiles().empty());
}

}  // namespace
