// SettingsStore beside other writers of its folder: a lock held by another process never holds
// the game up (the change waits in memory and is saved by a later frame, or given up at exit
// with one line), a save overtaken by a writer that took no lock reads and merges again, a
// settings file that is a link stays one, and a save keeps the file's permissions.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <utility>

#include "engine/director/Director.h"
#include "engine/storage/SettingsStore.h"
#include "support/SettingsStoreFixture.h"

namespace {

using namespace settingstest;

// The folder's lock taken through a descriptor of our own, as another process takes it: flock
// locks belong to the open file, so the store's own descriptor is refused it.
class OtherProcessLock {
  public:
    explicit OtherProcessLock(const fs::path& folder)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        locked_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    }
    ~OtherProcessLock() { release(); }
    OtherProcessLock(const OtherProcessLock&) = delete;
    OtherProcessLock& operator=(const OtherProcessLock&) = delete;
    bool locked() const { return locked_; }
    void release() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_ = -1;
    bool locked_ = false;
};

std::string settingsWith(int highScore) {
    return "<plist><dict><key>HighScore_RozeriRura</key><integer>" + std::to_string(highScore) +
           "</integer></dict></plist>";
}

TEST_F(SettingsStoreTest, AChangeWaitsInMemoryWhileAnotherProcessHoldsTheLock) {
    SettingsStore* store = SettingsStore::getInstance();
    store->setIntegerForKey("HighScore_RozeriRura", 3);
    const std::string before = readAll(file());

    OtherProcessLock other(folder_);
    ASSERT_TRUE(other.locked());
    testing::internal::CaptureStderr();
    store->setIntegerForKey("HighScore_RozeriRura", 9);
    store->setBoolForKey("saveMusicKey", true);
    store->savePending();  // a later frame, the lock still held
    const std::string waiting = testing::internal::GetCapturedStderr();
    EXPECT_EQ(readAll(file()), before) << "nothing is written while another process saves";
    EXPECT_TRUE(store->isSavePending());
    EXPECT_TRUE(store->lastSaveSucceeded()) << "waiting is not failing";
    EXPECT_EQ(store->getIntegerForKey("HighScore_RozeriRura"), 9) << "this process reads its own";
    EXPECT_TRUE(store->getBoolForKey("saveMusicKey"));
    EXPECT_EQ(lineCount(waiting), 1u) << waiting;

    // The wait at exit is bounded and names what it gives up.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(store->finishPendingSave(std::chrono::milliseconds(30)));
    const std::string gaveUp = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lineCount(gaveUp), 1u) << gaveUp;
    EXPECT_NE(gaveUp.find("not saved: HighScore_RozeriRura, saveMusicKey"), std::string::npos)
        << gaveUp;

    // The first frame after the lock is let go saves both.
    other.release();
    engine::Director::getInstance()->mainLoop(1.f / 60.f);
    engine::Director::destroyInstance();
    EXPECT_FALSE(store->isSavePending());
    const auto saved = parseFile(file());
    ASSERT_TRUE(saved);
    ASSERT_NE(saved->find("saveMusicKey"), nullptr);
    EXPECT_EQ(saved->find("HighScore_RozeriRura")->integer(), 9);
    EXPECT_TRUE(saved->find("saveMusicKey")->boolean());
    EXPECT_TRUE(temporaryFiles().empty());
}

// Between this save's read and its rename a writer that takes no lock (an older version, after
// its second of waiting) renames its own file in: that best score must survive.
TEST_F(SettingsStoreTest, ASaveOvertakenByAWriterWithoutTheLockReadsAndMergesAgain) {
    SettingsStore* store = SettingsStore::getInstance();
    store->setIntegerForKey("HighScore_RozeriRura", 0);
    const fs::path theirs = folder_ / "theirs";
    int overtakes = 1;
    int fsyncs = 0;
    const FileOps real = FileOps::system();
    FileOps ops = real;
    // Each temporary file's fsync comes after the read: the other's rename lands there.
    ops.fsync = [&](int fd) {
        if (++fsyncs % 2 == 1 && overtakes > 0) {
            --overtakes;
            writeAll(theirs, settingsWith(10 + fsyncs));
            fs::rename(theirs, file());
        }
        return real.fsync(fd);
    };
    store->setFileOps(ops);
    store->setBoolForKey("saveMusicKey", true);
    EXPECT_FALSE(store->isSavePending());
    EXPECT_TRUE(store->lastSaveSucceeded());
    auto saved = parseFile(file());
    ASSERT_TRUE(saved);
    ASSERT_NE(saved->find("saveMusicKey"), nullptr);
    EXPECT_EQ(saved->find("HighScore_RozeriRura")->integer(), 11);
    EXPECT_TRUE(saved->find("saveMusicKey")->boolean());
    EXPECT_TRUE(temporaryFiles().empty());

    // A file replaced under every try is left for a later frame, never overwritten stale.
    ops.fsync = [&](int fd) {
        ++fsyncs;
        writeAll(theirs, settingsWith(100 + fsyncs));
        fs::rename(theirs, file());
        return real.fsync(fd);
    };
    store->setFileOps(ops);
    store->setBoolForKey("saveSFXKey", true);
    EXPECT_TRUE(store->isSavePending());
    saved = parseFile(file());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->find("saveSFXKey"), nullptr);
    const std::int64_t last = saved->find("HighScore_RozeriRura")->integer();
    store->setFileOps(real);
    store->savePending();
    EXPECT_FALSE(store->isSavePending());
    saved = parseFile(file());
    ASSERT_TRUE(saved);
    ASSERT_NE(saved->find("saveSFXKey"), nullptr);
    EXPECT_EQ(saved->find("HighScore_RozeriRura")->integer(), last);
    EXPECT_TRUE(saved->find("saveSFXKey")->boolean());
    EXPECT_TRUE(temporaryFiles().empty());
}

// A settings file kept elsewhere (a synced folder) through a link, and a link to that link: the
// save replaces the file at the end, through a temporary file in its own folder.
TEST_F(SettingsStoreTest, ASettingsFileThatIsALinkStaysALinkAndItsTargetIsReplaced) {
    const fs::path synced = folder_ / "synced";
    fs::create_directory(synced);
    writeAll(synced / "zellivan.plist", settingsWith(4));
    fs::create_symlink("synced/zellivan.plist", folder_ / "middle.plist");
    fs::create_symlink("middle.plist", file());
    std::vector<std::pair<fs::path, fs::path>> renames;
    const FileOps real = FileOps::system();
    FileOps ops = real;
    ops.rename = [&](const char* from, const char* to) {
        renames.emplace_back(fs::path(from).lexically_normal(), fs::path(to).lexically_normal());
        return real.rename(from, to);
    };
    SettingsStore* store = SettingsStore::getInstance();
    store->setFileOps(ops);
    EXPECT_EQ(store->getIntegerForKey("HighScore_RozeriRura"), 4);
    store->setBoolForKey("saveMusicKey", true);
    ASSERT_TRUE(store->lastSaveSucceeded());

    EXPECT_TRUE(fs::is_symlink(file()));
    EXPECT_TRUE(fs::is_symlink(folder_ / "middle.plist"));
    EXPECT_EQ(fs::read_symlink(file()), "middle.plist");
    ASSERT_EQ(renames.size(), 1u);
    EXPECT_EQ(renames[0].first.parent_path(), synced.lexically_normal());
    EXPECT_EQ(renames[0].second, (synced / "zellivan.plist").lexically_normal());
    const auto saved = parseFile(synced / "zellivan.plist");
    ASSERT_TRUE(saved);
    ASSERT_NE(saved->find("saveMusicKey"), nullptr);
    EXPECT_EQ(saved->find("HighScore_RozeriRura")->integer(), 4);
    EXPECT_TRUE(saved->find("saveMusicKey")->boolean());
    EXPECT_EQ(std::distance(fs::directory_iterator(synced), fs::directory_iterator()), 1)
        << "no temporary file is left beside the target";
    EXPECT_TRUE(reopen()->getBoolForKey("saveMusicKey"));
}

}  // namespace

// A player who made the file private (or shares it with a group, in a synced folder) keeps it
// so: the new file takes the permissions of the one it replaces, through a link too.
TEST_F(SettingsStoreTest, ASaveKeepsThePermissionsOfTheFileItReplaces) {
    const fs::path synced = folder_ / "synced";
    fs::create_directory(synced);
    const struct {
        const char* what;
        fs::path target;
        bool throughLink;
        fs::perms perms;
    } cases[] = {
        {"the file itself", file(), false, fs::perms::owner_read | fs::perms::owner_write},
        {"a link's target", synced / "zellivan.plist", true,
         fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(file());
        writeAll(c.target, settingsWith(4));
        fs::permissions(c.target, c.perms);
        if (c.throughLink)
            fs::create_symlink(c.target, file());
        SettingsStore* store = reopen();
        store->setBoolForKey("saveMusicKey", true);
        ASSERT_TRUE(store->lastSaveSucceeded());
        ASSERT_TRUE(reopen()->getBoolForKey("saveMusicKey"));
        EXPECT_EQ(fs::status(c.target).permissions(), c.perms);
        EXPECT_EQ(fs::is_symlink(file()), c.throughLink);
    }
}

// A link whose file cannot be replaced (its folder is gone, or not writable): the one line says
// where the save failed, not only the link's own name in a folder that is fine.
TEST_F(SettingsStoreTest, ASaveThroughALinkThatFailsNamesTheFileItPointsTo) {
    fs::create_symlink("gone/zellivan.plist", file());
    SettingsStore* store = SettingsStore::getInstance();
    testing::internal::CaptureStderr();
    store->setBoolForKey("saveMusicKey", true);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(store->lastSaveSucceeded());
    EXPECT_EQ(lineCount(err), 1u) << err;
    EXPECT_NE(err.find("could not save " + file().string() + " (through its link, " +
                       (folder_ / "gone/zellivan.plist").string() + ": "),
              std::string::npos)
        << err;
    EXPECT_TRUE(fs::is_symlink(file()));
}
