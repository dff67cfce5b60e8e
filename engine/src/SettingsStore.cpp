// Settings store: booleans and integers by key in an XML plist in the writable folder.
//
// Sections: system calls, values, reading (lazy, never writes; a file that cannot be parsed is
// moved aside), saving (under the folder's lock: read again, apply this process's changes,
// write a temporary file of our own, fsync, rename, fsync of the folder), files left behind
// (stale temporary files, old damaged files).
#include "engine/SettingsStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {

namespace {

std::unique_ptr<SettingsStore>& instanceSlot() {
    static std::unique_ptr<SettingsStore> instance;
    return instance;
}

// A settings file is a few hundred bytes; anything far larger is not ours.
constexpr std::size_t kMaxFileBytes = 1u << 20;
const PlistLimits kFileLimits{kMaxFileBytes, 4, 1u << 16};

// Another instance holds the lock for the few milliseconds of its save; one that holds it far
// longer is stuck (stopped in a debugger), and waiting on it would freeze the game.
constexpr std::chrono::milliseconds kLockWait{1000};
constexpr std::chrono::milliseconds kLockPoll{2};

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

SettingsStore::SettingsStore() : ops_(FileOps::system()) {}

SettingsStore* SettingsStore::getInstance() {
    auto& slot = instanceSlot();
    if (!slot) {
        slot.reset(new SettingsStore());
    }
    return slot.get();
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
                 key.c_str(), kFileName, typeName);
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

void SettingsStore::flush() {}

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
        bool locked = false;
        const int dirFd = lockFolder(locked);
        moveAside(read.problem, read.identity);
        if (dirFd >= 0) {
            ops_.close(dirFd);  // lets the lock go
        }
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
            logError("Settings: %s; moved aside to %s, using defaults", problem.c_str(),
                     aside.c_str());
            pruneCorruptFiles();
            ++fileChanges_;
        } else {
            logError("Settings: %s; could not move it aside (%s), using defaults", problem.c_str(),
                     std::strerror(errno));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Saving

// Opens the folder and takes its lock, waiting at most kLockWait; -1 when the folder cannot be
// opened. `locked` tells whether the lock is held (closing the descriptor lets it go).
int SettingsStore::lockFolder(bool& locked) {
    locked = false;
    const std::string folder = FileUtils::getInstance()->getWritablePath();
    const int dirFd = ops_.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (dirFd < 0) {
        return -1;
    }
    const auto giveUp = std::chrono::steady_clock::now() + kLockWait;
    for (;;) {
        if (::flock(dirFd, LOCK_EX | LOCK_NB) == 0) {
            locked = true;
            return dirFd;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            break;  // a file system without locks: save as a single instance would
        }
        if (std::chrono::steady_clock::now() >= giveUp) {
            logError("Settings: another process holds the lock of %s; saving without it",
                     folder.c_str());
            break;
        }
        std::this_thread::sleep_for(kLockPoll);
    }
    return dirFd;
}

void SettingsStore::save() {
    const std::string path = getFilePath();
    if (path.empty()) {
        for (const auto& [key, entry] : changed_) {
            fileEntries_[key] = entry.isBool ? PlistValue::makeBool(entry.value != 0)
                                             : PlistValue::makeInteger(entry.value);
        }
        changed_.clear();
        lastSaveOk_ = true;  // memory only
        return;
    }
    const char* failedStep = nullptr;
    int failedErrno = 0;
    bool locked = false;
    errno = 0;
    const int dirFd = lockFolder(locked);
    if (dirFd < 0) {
        failedStep = "opening the folder";
        failedErrno = errno;
    }
    if (locked && !staleFilesRemoved_) {
        removeStaleTemporaryFiles();
    }
    // The file as it is now, with only this process's changes applied on top.
    FileRead current = readFile();
    if (!current.problem.empty()) {
        moveAside(current.problem, current.identity);
    }
    PlistValue::Dict entries = std::move(current.entries);
    for (const auto& [key, entry] : changed_) {
        entries[key] = entry.isBool ? PlistValue::makeBool(entry.value != 0)
                                    : PlistValue::makeInteger(entry.value);
    }
    const char* writeStep = nullptr;
    int writeErrno = 0;
    const bool renamed = writeFile(entries, writeStep, writeErrno);
    if (renamed) {
        changed_.clear();
        fileEntries_ = std::move(entries);
        seen_ = identityOf(path);  // ours: no other save can come in while the lock is held
        loaded_ = true;
        // Makes the rename itself durable. If this fails the new file is in place but may not
        // survive a power cut; the save is reported as failed.
        if (dirFd >= 0 && ops_.fsync(dirFd) != 0) {
            failedStep = "fsync of the folder";
            failedErrno = errno;
        }
    } else {
        failedStep = writeStep;
        failedErrno = writeErrno;
    }
    if (dirFd >= 0) {
        ops_.close(dirFd);  // lets the lock go
    }
    lastSaveOk_ = failedStep == nullptr;
    if (lastSaveOk_) {
        failureReported_ = false;
        ++fileChanges_;
        return;
    }
    // One report per run of failures, not one per change.
    if (!failureReported_) {
        failureReported_ = true;
        logError("Settings: could not save %s (%s failed: %s)", path.c_str(), failedStep,
                 failedErrno != 0 ? std::strerror(failedErrno) : "nothing written");
    }
}

// Writes `entries` to a temporary file of this process's own and renames it over the file;
// true once renamed. The name is new to the folder (created exclusively, so nothing planted
// there, a link above all, is ever written through) and unique to this process.
bool SettingsStore::writeFile(const PlistValue::Dict& entries, const char*& failedStep,
                              int& failedErrno) {
    const std::string path = getFilePath();
    const std::string text = fileTextOf(entries);
    const auto fail = [&](const char* step) {
        if (!failedStep) {
            failedStep = step;
            failedErrno = errno;
        }
    };
    std::string temp;
    int fd = -1;
    errno = 0;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = path + "." + std::to_string(::getpid()) + "-" +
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
    if (!writeAll(ops_, fd, text)) {
        fail("writing");
    } else if (ops_.fsync(fd) != 0) {
        // Never retried: after a failed fsync the kernel may have dropped the dirty pages.
        fail("fsync");
    }
    if (ops_.close(fd) != 0) {
        fail("closing");
    }
    if (!failedStep && ops_.rename(temp.c_str(), path.c_str()) != 0) {
        fail("renaming");
    }
    if (failedStep) {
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
