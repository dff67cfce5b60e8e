// Settings store: booleans and integers by key in an XML plist in the writable folder.
//
// Sections: system calls, loading (lazy, never writes; a damaged file is moved aside), saving
// (temporary file, fsync, rename, fsync of the folder).
#include "engine/SettingsStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Plist.h"

namespace engine {

namespace {

std::unique_ptr<SettingsStore>& instanceSlot() {
    static std::unique_ptr<SettingsStore> instance;
    return instance;
}

// A settings file is a few hundred bytes; anything far larger is not ours.
constexpr std::size_t kMaxFileBytes = 1u << 20;
const PlistLimits kFileLimits{kMaxFileBytes, 4, 1u << 16};

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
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
    loadIfNeeded();
    const auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second.value != 0;
}

int SettingsStore::getIntegerForKey(const std::string& key, int defaultValue) {
    loadIfNeeded();
    const auto it = values_.find(key);
    return it == values_.end() ? defaultValue : static_cast<int>(it->second.value);
}

void SettingsStore::setBoolForKey(const std::string& key, bool value) {
    loadIfNeeded();
    const Entry entry{true, value ? 1 : 0};
    const auto it = values_.find(key);
    // An unchanged value is not rewritten, unless the last save failed (try again).
    if (it != values_.end() && it->second.isBool && it->second.value == entry.value &&
        lastSaveOk_) {
        return;
    }
    values_[key] = entry;
    save();
}

void SettingsStore::setIntegerForKey(const std::string& key, int value) {
    loadIfNeeded();
    const Entry entry{false, value};
    const auto it = values_.find(key);
    if (it != values_.end() && !it->second.isBool && it->second.value == entry.value &&
        lastSaveOk_) {
        return;
    }
    values_[key] = entry;
    save();
}

void SettingsStore::flush() {}

// ---------------------------------------------------------------------------------------------
// Loading

namespace {

// The entries of a settings file; false when it is not one (wrong root or value types,
// integers out of range).
bool readEntries(const PlistValue& root, std::map<std::string, std::pair<bool, long long>>& out) {
    if (!root.isDict()) {
        return false;
    }
    for (const auto& [key, value] : root.dict()) {
        if (value.type() == PlistValue::Type::Bool) {
            out[key] = {true, value.boolean() ? 1 : 0};
        } else if (value.type() == PlistValue::Type::Integer && value.integer() >= INT_MIN &&
                   value.integer() <= INT_MAX) {
            out[key] = {false, value.integer()};
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

void SettingsStore::loadIfNeeded() {
    if (loaded_) {
        return;
    }
    loaded_ = true;
    const std::string path = getFilePath();
    if (path.empty()) {
        return;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) {
        return;  // first start: defaults
    }
    std::string problem;
    const auto bytes = FileUtils::getInstance()->getDataFromFile(path, kMaxFileBytes);
    std::map<std::string, std::pair<bool, long long>> entries;
    if (!bytes) {
        problem = "cannot be read";
    } else {
        const PlistResult parsed = parsePlist(bytes->data(), bytes->size(), kFileName, kFileLimits);
        if (!parsed) {
            problem = parsed.error;
        } else if (!readEntries(*parsed.value, entries)) {
            problem = std::string(kFileName) + ": not a dict of booleans and integers";
        }
    }
    if (problem.empty()) {
        for (const auto& [key, entry] : entries) {
            values_[key] = Entry{entry.first, entry.second};
        }
        return;
    }
    // Keep the damaged file for whoever wants to look at it; the next save writes a fresh one.
    const std::string aside = FileUtils::getInstance()->getWritablePath() + kCorruptFileName;
    if (ops_.rename(path.c_str(), aside.c_str()) == 0) {
        logError("Settings: %s; moved aside to %s, using defaults", problem.c_str(),
                 kCorruptFileName);
    } else {
        logError("Settings: %s; could not move it aside (%s), using defaults", problem.c_str(),
                 std::strerror(errno));
    }
}

// ---------------------------------------------------------------------------------------------
// Saving

namespace {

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

}  // namespace

void SettingsStore::save() {
    const std::string path = getFilePath();
    if (path.empty()) {
        lastSaveOk_ = true;  // memory only
        return;
    }
    PlistValue root = PlistValue::makeDict();
    for (const auto& [key, entry] : values_) {
        root.dict()[key] = entry.isBool ? PlistValue::makeBool(entry.value != 0)
                                        : PlistValue::makeInteger(entry.value);
    }
    const std::string text = toXmlPlist(root);
    const std::string temp = path + ".tmp";

    const char* failedStep = nullptr;
    int failedErrno = 0;
    const auto fail = [&](const char* step) {
        if (!failedStep) {
            failedStep = step;
            failedErrno = errno;
        }
    };
    errno = 0;
    const int fd =
        ops_.open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        fail("creating the temporary file");
    } else {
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
        }
    }
    if (!failedStep) {
        // Makes the rename itself durable. If this fails the new file is in place but may not
        // survive a power cut; the save is reported as failed.
        const std::string folder = folderOf(path);
        const int dirFd = ops_.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
        if (dirFd < 0) {
            fail("opening the folder");
        } else {
            if (ops_.fsync(dirFd) != 0) {
                fail("fsync of the folder");
            }
            ops_.close(dirFd);
        }
    }
    lastSaveOk_ = failedStep == nullptr;
    if (lastSaveOk_) {
        failureReported_ = false;
        return;
    }
    // One report per run of failures, not one per change.
    if (!failureReported_) {
        failureReported_ = true;
        logError("Settings: could not save %s (%s failed: %s)", path.c_str(), failedStep,
                 failedErrno != 0 ? std::strerror(failedErrno) : "nothing written");
    }
}

}  // namespace engine
