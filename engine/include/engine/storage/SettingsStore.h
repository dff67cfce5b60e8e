// Settings store: booleans and integers by string key, persisted in the writable folder.
//
// Every change rewrites the file the crash-safe way: a temporary file of its own in the same folder
// (created exclusively, never through a link, given the old file's permissions), write all, fsync,
// rename over the old file, fsync the folder. A failure before the rename leaves the old file as it
// was and removes the temporary one; a failure to fsync the folder leaves the new file in place,
// perhaps not yet durable. Either is reported on standard error (a failed fsync is never retried;
// the next change saves afresh, and a run of failures is reported once). Setting a value it already
// has writes nothing. Reading a value never writes.
//
// Several processes may share the folder. A save holds an advisory lock of the folder while it
// reads the file again, applies only the keys this process changed and writes it, so one never
// undoes another's change; a value read is the file's latest (the file is looked at again, one
// stat, whenever a value is asked for). Right before the rename the file is looked at again: if
// it is no longer the one read (a writer that took no lock), the save reads and merges again, so
// a save built from an older read never replaces a newer file. The lock is never waited for:
// while another process holds it (stopped in the middle of its save, say) the change stays in
// memory, is what this process reads, and is saved by the next save or the next frame's retry
// (savePending); at exit finishPendingSave waits a bounded time and says in one line what it
// could not save. Temporary files left by a crash are removed by the first save of a later
// process, under the lock, and never block a save.
//
// A settings file that is a link stays one: the save replaces the file it points to (links of
// links followed), through a temporary file in that file's folder.
//
// A missing file means defaults. Every entry that can be read is kept: one that cannot be read
// as the type asked for (a string, a real, an integer past int) gives the default, with one
// warning line, and stays in the file as it is, as do keys this program does not know. Only a
// file that cannot be read or parsed at all is moved aside, to settings.corrupt-<UTC time>
// (never over an earlier one; the latest kCorruptFilesKept are kept), with one warning line.
#pragma once

#include <cstdint>

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "engine/storage/Plist.h"

namespace engine {

// The system calls the store uses, replaceable by tests to inject failures.
struct FileOps {
    std::function<int(const char* path, int flags, mode_t mode)> open;
    std::function<ssize_t(int fd, const void* data, std::size_t size)> write;
    std::function<int(int fd)> fsync;
    std::function<int(int fd)> close;
    std::function<int(const char* from, const char* to)> rename;
    std::function<int(const char* path)> unlink;
    static FileOps system();
};

class SettingsStore {
  public:
    static constexpr const char* kFileName = "settings.plist";
    // Damaged files are moved aside under this name, followed by "-" and the UTC time.
    static constexpr const char* kCorruptFileName = "settings.corrupt";
    static constexpr int kCorruptFilesKept = 5;

    // How long finishPendingSave waits at exit for another process's lock.
    static constexpr std::chrono::milliseconds kExitWait{5000};
    // Tests only: with this variable set, the process stops itself (SIGSTOP) in its first save,
    // holding the lock, right after reading the file, as a process stopped in a debugger would.
    static constexpr const char* kStopInSaveVariable = "ENGINE_TEST_STOP_IN_SETTINGS_SAVE";

    static SettingsStore* getInstance();
    // The instance, or null when none was made yet (nothing can be pending then).
    static SettingsStore* getInstanceIfCreated();
    // Forgets the instance; the next getInstance reads the file again.
    static void destroyInstance();

    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    // Values are on disk after every change unless a save waits for another process's lock;
    // then this tries it again (never waiting).
    void flush();
    // Tries again a save kept back by another process's lock; nothing to do otherwise. Called
    // once a frame by the director.
    void savePending();
    // At exit: a save kept back is tried until it gets the lock or `wait` is over; then one line
    // names what was not saved. False when something was not saved.
    bool finishPendingSave(std::chrono::milliseconds wait = kExitWait);
    // True while a change waits for another process's lock.
    bool isSavePending() const { return retryPending_; }

    // The file in use (writable folder + kFileName), "" when there is no writable folder
    // (values live in memory only).
    std::string getFilePath() const;
    void setFileOps(FileOps ops);
    // False after a save that failed (the disk, not the lock: a save kept back for another
    // process is pending, see isSavePending).
    bool lastSaveSucceeded() const { return lastSaveOk_; }
    // How many times the store has changed its folder (a save, a damaged file moved aside): a
    // host that copies the folder elsewhere (the browser's storage) copies it when this moves.
    std::uint64_t getFileChanges() const { return fileChanges_; }
    // Every value as this process sees it now, by key: "true", "false", an integer, or the type
    // of an entry that is neither ("<string>"). Reads nothing from the disk (a replay checks
    // these against the recording's every frame).
    std::map<std::string, std::string> describeValues() const;

    // For a host that keeps the file in a storage of its own, shared with other instances, and
    // must bring the stored copy into the folder before a save can merge with it (the browser,
    // where every tab of the site shares one storage). From holdChanges on, a change waits in
    // memory (reads see it) and getHeldChanges counts it; saveHeldChanges then saves as usual,
    // and the changes it wrote stay unconfirmed until heldSaveStored says whether the host
    // stored the file. Changes it could not store are saved again with the next ones.
    enum class HeldSave { Nothing, Written, Failed };
    void holdChanges() { holding_ = true; }
    std::uint64_t getHeldChanges() const { return heldChanges_; }
    HeldSave saveHeldChanges();
    void heldSaveStored(bool stored);
    // A held save never lowers the integer of `key` that the file holds: a best score raised by
    // another instance since this one read it stays.
    void keepLargest(const std::string& key) { keptLargest_.insert(key); }

  private:
    SettingsStore();

    struct Entry {
        bool isBool = false;
        long long value = 0;
        bool operator==(const Entry&) const = default;
    };
    // What tells one version of the file from another: each save renames a new file in.
    struct FileIdentity {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long long modifiedNs = 0;
        long long changedNs = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    // The file as read: its entries, or why it cannot be used.
    struct FileRead {
        bool exists = false;
        FileIdentity identity;
        PlistValue::Dict entries;
        std::string problem;
    };

    // The folder's lock: held, held by another process, or none to be had (a file system
    // without locks, or a folder that cannot be opened: saved as a single instance would).
    enum class LockState { Held, Busy, Unavailable };
    struct FolderLock {
        int fd = -1;  // closing it lets the lock go
        LockState state = LockState::Unavailable;
        int openErrno = 0;  // why the folder could not be opened (fd < 0)
    };
    // The step of a save that failed, and its errno.
    struct SaveFailure {
        const char* step = nullptr;
        int error = 0;
    };

    static std::optional<FileIdentity> identityOf(const std::string& path);
    static std::string saveTarget(const std::string& path);
    FileRead readFile() const;
    void refresh();
    std::optional<Entry> entryFor(const std::string& key, const char* typeName);
    void set(const std::string& key, Entry entry);
    void save();
    void saveInMemory();
    void keepForLock();
    void saveUnderLock(const FolderLock& lock);
    bool writeTemporaryFile(const std::string& target, const PlistValue::Dict& entries,
                            std::string& temp, SaveFailure& failure);
    void syncFolderOf(const std::string& target, const FolderLock& lock, SaveFailure& failure);
    void reportSave(const SaveFailure& failure);
    void stopHereForTests();
    void moveAside(const std::string& problem, const FileIdentity& damaged);
    void pruneCorruptFiles();
    void removeStaleTemporaryFiles();
    FolderLock lockFolder();
    void unlockFolder(FolderLock& lock);
    std::string pendingKeys() const;
    void dropChangesThatWouldLower();

    // The file's entries as last read or written, foreign and unreadable ones included.
    PlistValue::Dict fileEntries_;
    std::optional<FileIdentity> seen_;
    // Values this process set that are not in the file yet.
    std::map<std::string, Entry> changed_;
    std::set<std::string> warned_;
    FileOps ops_;
    int temporaryFilesMade_ = 0;
    bool loaded_ = false;
    bool staleFilesRemoved_ = false;
    bool lastSaveOk_ = true;
    std::uint64_t fileChanges_ = 0;
    bool failureReported_ = false;
    // A save was kept back (another process's lock, or its file changing under every try).
    bool retryPending_ = false;
    bool lockWaitReported_ = false;
    bool stopInSave_ = false;
    // Held saves: see holdChanges.
    bool holding_ = false;
    std::uint64_t heldChanges_ = 0;
    std::map<std::string, Entry> unconfirmed_;
    std::set<std::string> keptLargest_;
};

}  // namespace engine
