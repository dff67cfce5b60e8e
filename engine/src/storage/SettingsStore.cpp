// Settings store: booleans and integers by key in an XML plist in the writable folder.
//
// Sections: system calls, values, reading (lazy, never writes; a file that cannot be parsed is
// moved aside), saving (under the folder's lock, tried once, else kept pending: read again,
// apply this process's changes, write a temporary file of our own beside the file or a link's
// target, fsync, read again if the file changed meanwhile, rename, fsync of the folder), files
// left behind (stale temporary files, old damaged files).
#include "engine/storage/SettingsStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"

namespace engine {

namespace {

std::unique_ptr<SettingsStore>& instanceSlot() {
    static std::unique_ptr<SettingsStore> instance;
    return instance;
}

// A settings file is a few hundred bytes; anything far larger is not ours.
constexpr std::size_t kMaxFileBytes = 1u << 20;
const PlistLimits kFileLimits{kMaxFileBytes, 4, 1u << 16};

// How often finishPendingSave looks at the lock again.
constexpr std::chrono::milliseconds kLockPoll{10};
// Reads and merges in one save before it is left for a later frame (a file replaced under every
// try by writers that take no lock).
constexpr int kMergeAttempts = 4;
constexpr int kMaxLinkHops = 16;

long long nanoseconds(const struct timespec& t) {
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

}  // namespace

// The identity of the file at `path`; nullopt when there is none. A file that cannot even be
// looked at has an identity of zeros, so it is not read again and again.
std::optional<SettingsStore::FileIdentity> SettingsStore::identityOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) {
            return std::nullopt;
        }
        return FileIdentity{};
    }
    return FileIdentity{st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim),
                        nanoseconds(st.st_ctim)};
}

namespace {

// True when `name` is one of the temporary files a save writes (settings.plist.<pid>-<n>.tmp,
// and settings.plist.tmp from older versions).
bool isTemporaryName(const std::string& name) {
    const std::string prefix = std::string(SettingsStore::kFileName) + ".";
    return name.size() > prefix.size() && name.starts_with(prefix) && name.ends_with(".tmp");
}

bool isCorruptName(const std::string& name) {
    const std::string prefix = SettingsStore::kCorruptFileName;
    return name == prefix || name.starts_with(prefix + "-");
}

// Names in a folder (without "." and ".."); empty when it cannot be listed.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    ::closedir(dir);
    return names;
}

// A regular file or a link (never followed): something of ours that may be removed. Folders and
// anything else are left alone.
bool isRemovableEntry(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode));
}

// settings.corrupt-YYYYMMDD-HHMMSS, then -01, -02... for more in the same second: names sort by
// time.
std::string corruptNameAt(std::time_t when, int sameSecond) {
    std::tm utc{};
    ::gmtime_r(&when, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    std::string name = std::string(SettingsStore::kCorruptFileName) + "-" + stamp;
    if (sameSecond > 0) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "-%02d", sameSecond);
        name += suffix;
    }
    return name;
}

// A name for a damaged file that sorts after every one already there from the same second
// (older ones may have been pruned: their names are not taken again).
std::string freeCorruptName(const std::string& folder, std::time_t now) {
    const std::string base = corruptNameAt(now, 0);
    int next = 0;
    for (const std::string& name : namesIn(folder)) {
        if (name == base) {
            next = std::max(next, 1);
        } else if (name.size() == base.size() + 3 && name.starts_with(base + "-")) {
            next = std::max(next, std::atoi(name.c_str() + base.size() + 1) + 1);
        }
    }
    return corruptNameAt(now, std::min(next, 99));
}

// Writes all of `text`, looping over short writes; a write of 0 or -1 fails the save.
bool writeAll(const FileOps& ops, int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ops.write(fd, text.data() + done, text.size() - done);
        if (n <= 0 || static_cast<std::size_t>(n) > text.size() - done) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<PlistValue::Dict> parseEntries(const std::string& text) {
    const PlistResult parsed = parsePlist(reinterpret_cast<const std::uint8_t*>(text.data()),
                                          text.size(), SettingsStore::kFileName, kFileLimits);
    if (!parsed || !parsed.value->isDict()) {
        return std::nullopt;
    }
    return parsed.value->dict();
}

PlistValue dictOf(const PlistValue::Dict& entries) {
    PlistValue root = PlistValue::makeDict();
    root.dict() = entries;
    return root;
}

// The file's text. An entry kept from the file that would not read back as it is (a key or a
// string that XML cannot carry) is left out, so that what is written can always be read again.
std::string fileTextOf(const PlistValue::Dict& entries) {
    std::string text = toXmlPlist(dictOf(entries));
    if (const auto back = parseEntries(text); back && back->size() == entries.size()) {
        return text;
    }
    PlistValue::Dict kept;
    for (const auto& [key, value] : entries) {
        PlistValue::Dict one{{key, value}};
        const auto back = parseEntries(toXmlPlist(dictOf(one)));
        if (back && back->size() == 1 && back->begin()->first == key &&
            back->begin()->second.type() == value.type()) {
            kept.emplace(key, value);
        }
    }
    if (kept.size() != entries.size()) {
        logError("Settings: %zu entries that cannot be written back were left out",
                 entries.size() - kept.size());
    }
    return toXmlPlist(dictOf(kept));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// System calls

FileOps FileOps::system() {
    FileOps ops;
    ops.open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); };
    ops.write = [](int fd, const void* data, std::size_t size) { return ::write(fd, data, size); };
    ops.fsync = [](int fd) { return ::fsync(fd); };
    ops.close = [](int fd) { return ::close(fd); };
    ops.rename = [](const char* from, const char* to) { return ::rename(from, to); };
    ops.unlink = [](const char* path) { return ::unlink(path); };
    return ops;
}

SettingsStore::SettingsStore()
    : ops_(FileOps::system()), stopInSave_(std::getenv(kStopInSaveVariable) != nullptr) {}

SettingsStore* SettingsStore::getInstance() {
    auto& slot = instanceSlot();
    if (!slot) {
        slot.reset(new SettingsStore());
    }
    return slot.get();
}

SettingsStore* SettingsStore::getInstanceIfCreated() {
    return instanceSlot().get();
}

void SettingsStore::destroyInstance() {
    instanceSlot().reset();
}

void SettingsStore::setFileOps(FileOps ops) {
    ops_ = std::move(ops);
}

std::string SettingsStore::getFilePath() const {
    const std::string& folder = FileUtils::getInstance()->getWritablePath();
    return folder.empty() ? "" : folder + kFileName;
}

// ---------------------------------------------------------------------------------------------
// Values

bool SettingsStore::getBoolForKey(const std::string& key, bool defaultValue) {
    refresh();
    const std::optional<Entry> entry = entryFor(key, "a boolean");
    return entry ? entry->value != 0 : defaultValue;
}

int SettingsStore::getIntegerForKey(const std::string& key, int defaultValue) {
    refresh();
    const std::optional<Entry> entry = entryFor(key, "an integer");
    return entry ? static_cast<int>(entry->value) : defaultValue;
}

// The value of `key` as this process sees it: its own unsaved change, else the file's entry.
// Booleans and integers within int read as either; anything else is reported once (naming the
// type asked for) and reads as absent, the entry itself staying in the file.
std::optional<SettingsStore::Entry> SettingsStore::entryFor(const std::string& key,
                                                            const char* typeName) {
    if (const auto mine = changed_.find(key); mine != changed_.end()) {
        return mine->second;
    }
    const auto it = fileEntries_.find(key);
    if (it == fileEntries_.end()) {
        return std::nullopt;
    }
    const PlistValue& value = it->second;
    if (value.type() == PlistValue::Type::Bool) {
        return Entry{true, value.boolean() ? 1 : 0};
    }
    if (value.type() == PlistValue::Type::Integer && value.integer() >= INT_MIN &&
        value.integer() <= INT_MAX) {
        return Entry{false, value.integer()};
    }
    if (warned_.insert(key).second) {
        logError("Settings: '%s' in %s is not %s; using the default (the entry is kept)",
                 printableText(key).c_str(), kFileName, typeName);
    }
    return std::nullopt;
}

void SettingsStore::setBoolForKey(const std::string& key, bool value) {
    set(key, Entry{true, value ? 1 : 0});
}

void SettingsStore::setIntegerForKey(const std::string& key, int value) {
    set(key, Entry{false, value});
}

void SettingsStore::set(const std::string& key, Entry entry) {
    refresh();
    // An unchanged value is not rewritten, unless the last save failed (try again). Only an
    // entry of the same type counts as unchanged: the file then holds exactly this value.
    const auto mine = changed_.find(key);
    const auto stored = fileEntries_.find(key);
    const bool sameInFile = stored != fileEntries_.end() &&
                            (entry.isBool ? stored->second.type() == PlistValue::Type::Bool &&
                                                stored->second.boolean() == (entry.value != 0)
                                          : stored->second.type() == PlistValue::Type::Integer &&
                                                stored->second.integer() == entry.value);
    const bool unchanged = mine != changed_.end() ? mine->second == entry : sameInFile;
    if (unchanged && lastSaveOk_) {
        return;
    }
    changed_[key] = entry;
    if (holding_) {
        ++heldChanges_;  // the host saves when it has brought the stored file in
        return;
    }
    save();
}

void SettingsStore::flush() {
    savePending();
}

std::map<std::string, std::string> SettingsStore::describeValues() const {
    static const char* const kTypeNames[] = {"<null>",    "<dict>", "<array>", "<string>",
                                             "<integer>", "<real>", "<bool>",  "<data>"};
    auto text = [](const Entry& entry) {
        return entry.isBool ? std::string(entry.value ? "true" : "false")
                            : std::to_string(entry.value);
    };
    std::map<std::string, std::string> values;
    for (const auto& [key, value] : fileEntries_) {
        if (value.type() == PlistValue::Type::Bool) {
            values[key] = text(Entry{true, value.boolean() ? 1 : 0});
        } else if (value.type() == PlistValue::Type::Integer) {
            values[key] = text(Entry{false, value.integer()});
        } else {
            values[key] = kTypeNames[static_cast<int>(value.type())];
        }
    }
    for (const auto& [key, entry] : changed_) {
        values[key] = text(entry);
    }
    return values;
}

// ---------------------------------------------------------------------------------------------
// Reading

SettingsStore::FileRead SettingsStore::readFile() const {
    FileRead read;
    const std::string path = getFilePath();
    const std::optional<FileIdentity> identity = identityOf(path);
    if (!identity) {
        return read;  // first start: defaults
    }
    read.exists = true;
    read.identity = *identity;
    const auto bytes = FileUtils::getInstance()->getDataFromFile(path, kMaxFileBytes);
    if (!bytes) {
        read.problem = "cannot be read";
        return read;
    }
    const PlistResult parsed = parsePlist(bytes->data(), bytes->size(), kFileName, kFileLimits);
    if (!parsed) {
        read.problem = parsed.error;
    } else if (!parsed.value->isDict()) {
        read.problem = std::string(kFileName) + ": not a dict";
    } else {
        read.entries = parsed.value->dict();
    }
    return read;
}

// Reads the file again when it is not the one last seen (another instance saved, or it was
// replaced or removed). Cheap when nothing changed: one stat.
void SettingsStore::refresh() {
    const std::string path = getFilePath();
    if (path.empty()) {
        return;  // memory only: the values are all here
    }
    if (loaded_ && identityOf(path) == seen_) {
        return;
    }
    loaded_ = true;
    warned_.clear();  // new content: a bad entry in it is worth a line again
    FileRead read = readFile();
    fileEntries_.clear();
    seen_.reset();
    if (!read.exists) {
        return;
    }
    if (!read.problem.empty()) {
        // Left for our next save when another process is saving: it may be replacing it.
        FolderLock lock = lockFolder();
        if (lock.state != LockState::Busy) {
            moveAside(read.problem, read.identity);
        }
        unlockFolder(lock);
        // Not read again while it stays as it is (it could not be moved).
        seen_ = identityOf(path);
        return;
    }
    fileEntries_ = std::move(read.entries);
    seen_ = read.identity;
}

// Keeps a file that cannot be parsed for whoever wants to look at it, under a name no other
// damaged file has; the next save writes a fresh one. Called under the lock, and moves the file
// only if it is still the damaged one: another instance may have replaced it meanwhile.
void SettingsStore::moveAside(const std::string& problem, const FileIdentity& damaged) {
    const std::string path = getFilePath();
    const std::string folder = FileUtils::getInstance()->getWritablePath();
    if (identityOf(path) == damaged) {
        const std::string aside = freeCorruptName(folder, std::time(nullptr));
        struct stat taken {};
        // Taken only after a hundred in one second: the earlier ones are kept.
        const bool free = ::lstat((folder + aside).c_str(), &taken) != 0;
        if (!free) {
            errno = EEXIST;
        }
        if (free && ops_.rename(path.c_str(), (folder + aside).c_str()) == 0) {
            logError("Settings: %s; moved aside to %s, using defaults",
                     printableText(problem).c_str(), aside.c_str());
            pruneCorruptFiles();
            ++fileChanges_;
        } else {
            logError("Settings: %s; could not move it aside (%s), using defaults",
                     printableText(problem).c_str(), std::strerror(errno));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Saving

// Opens the folder and tries its lock once: a lock held by another process is never waited for.
SettingsStore::FolderLock SettingsStore::lockFolder() {
    FolderLock lock;
    const std::string folder = FileUtils::getInstance()->getWritablePath();
    errno = 0;
    lock.fd = ops_.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (lock.fd < 0) {
        lock.openErrno = errno;
        return lock;
    }
    int result = -1;
    do {
        result = ::flock(lock.fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        lock.state = LockState::Held;
    } else if (errno == EWOULDBLOCK) {
        lock.state = LockState::Busy;
    }
    // Anything else: a file system without locks.
    return lock;
}

void SettingsStore::unlockFolder(FolderLock& lock) {
    if (lock.fd >= 0) {
        ops_.close(lock.fd);
    }
    lock = FolderLock{};
}

void SettingsStore::save() {
    if (getFilePath().empty()) {
        saveInMemory();
        return;
    }
    FolderLock lock = lockFolder();
    if (lock.state == LockState::Busy) {
        keepForLock();
    } else {
        saveUnderLock(lock);
    }
    unlockFolder(lock);
}

void SettingsStore::saveInMemory() {
    for (const auto& [key, entry] : changed_) {
        fileEntries_[key] = entry.isBool ? PlistValue::makeBool(entry.value != 0)
                                         : PlistValue::makeInteger(entry.value);
    }
    changed_.clear();
    lastSaveOk_ = true;  // memory only
}

// Another process is in the middle of its save (or stopped there): the change stays in memory,
// where this process reads it, until a later save or frame finds the lock free.
void SettingsStore::keepForLock() {
    retryPending_ = true;
    if (!lockWaitReported_) {
        lockWaitReported_ = true;
        logError(
            "Settings: another process is saving into %s; this change is kept and saved "
            "once it is done",
            printableText(FileUtils::getInstance()->getWritablePath()).c_str());
    }
}

void SettingsStore::savePending() {
    if (retryPending_) {
        save();
    }
}

bool SettingsStore::finishPendingSave(std::chrono::milliseconds wait) {
    const auto giveUp = std::chrono::steady_clock::now() + wait;
    savePending();
    while (retryPending_) {
        if (std::chrono::steady_clock::now() >= giveUp) {
            logError("Settings: another process kept %s busy for %lld s; not saved: %s",
                     printableText(FileUtils::getInstance()->getWritablePath()).c_str(),
                     static_cast<long long>(wait.count() / 1000), pendingKeys().c_str());
            return false;
        }
        std::this_thread::sleep_for(kLockPoll);
        savePending();
    }
    return true;
}

std::string SettingsStore::pendingKeys() const {
    std::string keys;
    for (const auto& [key, entry] : changed_) {
        keys += (keys.empty() ? "" : ", ") + printableText(key);
    }
    return keys;
}

// Tests stop the process here to hold the lock with a read that others may overtake.
void SettingsStore::stopHereForTests() {
    if (stopInSave_) {
        stopInSave_ = false;
        ::raise(SIGSTOP);
    }
}

// Reads the file again, applies this process's changes and renames the result in, unless the
// file changed since it was read (a writer without the lock): then it is read and merged again.
// A file that keeps changing under every try leaves the change pending for a later frame.
void SettingsStore::saveUnderLock(const FolderLock& lock) {
    SaveFailure failure;
    if (lock.fd < 0) {
        failure = {"opening the folder", lock.openErrno};
    }
    if (lock.state == LockState::Held && !staleFilesRemoved_) {
        removeStaleTemporaryFiles();
    }
    const std::string path = getFilePath();
    const std::string target = saveTarget(path);
    SaveFailure writeFailure;
    bool renamed = false;
    bool overtaken = true;
    for (int attempt = 0; attempt < kMergeAttempts && overtaken && !writeFailure.step; ++attempt) {
        // The file as it is now, with only this process's changes applied on top.
        FileRead current = readFile();
        if (!current.problem.empty()) {
            moveAside(current.problem, current.identity);
        }
        // What the file was when read (after a damaged one was moved aside: what is there now).
        const std::optional<FileIdentity> moved =
            current.problem.empty() ? std::nullopt : identityOf(path);
        const bool readExists = current.problem.empty() ? current.exists : moved.has_value();
        const FileIdentity readIdentity = moved.value_or(current.identity);
        PlistValue::Dict entries = std::move(current.entries);
        for (const auto& [key, entry] : changed_) {
            entries[key] = entry.isBool ? PlistValue::makeBool(entry.value != 0)
                                        : PlistValue::makeInteger(entry.value);
        }
        stopHereForTests();
        std::string temp;
        if (!writeTemporaryFile(target, entries, temp, writeFailure)) {
            break;
        }
        const std::optional<FileIdentity> now = identityOf(path);
        overtaken = now.has_value() != readExists || (now && !(*now == readIdentity));
        if (overtaken) {
            ops_.unlink(temp.c_str());
            continue;
        }
        errno = 0;
        if (ops_.rename(temp.c_str(), target.c_str()) != 0) {
            writeFailure = {"renaming", errno};
            ops_.unlink(temp.c_str());
            break;
        }
        renamed = true;
        changed_.clear();
        fileEntries_ = std::move(entries);
        seen_ = identityOf(path);  // ours: no other save can come in while the lock is held
        loaded_ = true;
    }
    retryPending_ = overtaken && !writeFailure.step;
    if (retryPending_) {
        return;  // tried again on a later frame, like a save kept back by the lock
    }
    if (renamed) {
        syncFolderOf(target, lock, failure);
    } else {
        failure = writeFailure;
    }
    reportSave(failure);
}

// Makes the rename itself durable. If this fails the new file is in place but may not survive a
// power cut; the save is reported as failed.
void SettingsStore::syncFolderOf(const std::string& target, const FolderLock& lock,
                                 SaveFailure& failure) {
    const std::string folder = FileUtils::getInstance()->getWritablePath();
    const std::size_t slash = target.rfind('/');
    const std::string targetFolder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const bool inOwnFolder = targetFolder == folder;  // both end in '/
    const int fd = inOwnFolder
                       ? lock.fd
                       : ops_.open(targetFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd >= 0 && ops_.fsync(fd) != 0 && !failure.step) {
        failure = {"fsync of the folder", errno};
    }
    if (fd >= 0 && !inOwnFolder) {
        ops_.close(fd);
    }
}

void SettingsStore::reportSave(const SaveFailure& failure) {
    lastSaveOk_ = failure.step == nullptr;
    if (lastSaveOk_) {
        failureReported_ = false;
        ++fileChanges_;
        return;
    }
    // One report per run of failures, not one per change.
    if (!failureReported_) {
        failureReported_ = true;
        const std::string path = getFilePath();
        // Through a link, the save failed in the folder of the file it points to.
        const std::string target = saveTarget(path);
        const std::string where =
            target == path ? "" : "through its link, " + printableText(target) + ": ";
        logError("Settings: could not save %s (%s%s failed: %s)", printableText(path).c_str(),
                 where.c_str(), failure.step,
                 failure.error != 0 ? std::strerror(failure.error) : "nothing written");
    }
}

// The file a save replaces: the settings file, or the file its link points to (a link's target
// is relative to the link's folder), so that a link the player made stays a link.
std::string SettingsStore::saveTarget(const std::string& path) {
    std::string target = path;
    for (int hops = 0; hops < kMaxLinkHops; ++hops) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return target;
        }
        char link[PATH_MAX];
        const ssize_t length = ::readlink(target.c_str(), link, sizeof link);
        if (length <= 0 || static_cast<std::size_t>(length) >= sizeof link) {
            return target;
        }
        const std::string to(link, static_cast<std::size_t>(length));
        const std::size_t slash = target.rfind('/');
        target =
            to.front() == '/' || slash == std::string::npos ? to : target.substr(0, slash + 1) + to;
    }
    return path;  // a loop of links: replaced by a file of our own
}

namespace {

// The new file is as private (or as shared) as the one it replaces. A file system without
// permissions refuses this; the save goes on.
void keepPermissionsOf(const std::string& target, int fd) {
    struct stat replaced {};
    if (::stat(target.c_str(), &replaced) == 0) {
        ::fchmod(fd, replaced.st_mode & 07777);
    }
}

}  // namespace

// Writes `entries` to a temporary file of this process's own beside `target`; true once it is
// written and synced. The name is new to the folder (created exclusively, so nothing planted
// there, a link above all, is ever written through) and unique to this process.
bool SettingsStore::writeTemporaryFile(const std::string& target, const PlistValue::Dict& entries,
                                       std::string& temp, SaveFailure& failure) {
    const std::string text = fileTextOf(entries);
    const auto fail = [&](const char* step) {
        if (!failure.step) {
            failure = {step, errno};
        }
    };
    int fd = -1;
    errno = 0;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = target + "." + std::to_string(::getpid()) + "-" +
               std::to_string(temporaryFilesMade_++) + ".tmp";
        fd = ops_.open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        fail("creating the temporary file");
        return false;
    }
    keepPermissionsOf(target, fd);
    if (!writeAll(ops_, fd, text)) {
        fail("writing");
    } else if (ops_.fsync(fd) != 0) {
        // Never retried: after a failed fsync the kernel may have dropped the dirty pages.
        fail("fsync");
    }
    if (ops_.close(fd) != 0) {
        fail("closing");
    }
    if (failure.step) {
        ops_.unlink(temp.c_str());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Files left behind

// Temporary files of saves that never finished (a crash, a kill). Only called under the lock:
// a save makes its temporary file only while holding it, so every one there now is stale.
void SettingsStore::removeStaleTemporaryFiles() {
    staleFilesRemoved_ = true;
    const std::string folder = FileUtils::getInstance()->getWritablePath();
    for (const std::string& name : namesIn(folder)) {
        if (isTemporaryName(name) && isRemovableEntry(folder + name)) {
            ops_.unlink((folder + name).c_str());
        }
    }
}

// Keeps the latest kCorruptFilesKept damaged files (their names sort by time).
void SettingsStore::pruneCorruptFiles() {
    const std::string folder = FileUtils::getInstance()->getWritablePath();
    std::vector<std::string> corrupt;
    for (const std::string& name : namesIn(folder)) {
        if (isCorruptName(name) && isRemovableEntry(folder + name)) {
            corrupt.push_back(name);
        }
    }
    std::sort(corrupt.begin(), corrupt.end());
    const std::size_t keep = static_cast<std::size_t>(kCorruptFilesKept);
    for (std::size_t i = 0; i + keep < corrupt.size(); ++i) {
        ops_.unlink((folder + corrupt[i]).c_str());
    }
}

}  // namespace engine
