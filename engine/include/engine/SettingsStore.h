// Settings store: booleans and integers by string key, persisted in the writable folder.
//
// Every change rewrites the file the crash-safe way: a temporary file in the same folder,
// write all, fsync, rename over the old file, fsync the folder. A failure before the rename
// leaves the old file as it was and removes the temporary one; a failure to fsync the folder
// leaves the new file in place, perhaps not yet durable. Either is reported on standard error
// (a failed fsync is never retried; the next change saves afresh, and a run of failures is
// reported once). Setting a value it already has writes nothing. A missing file means
// defaults; an empty, damaged or unreadable file, or one holding anything but booleans and
// ints, is moved aside (settings.corrupt) with one warning line and defaults apply. Reading a
// value never writes.
#pragma once

#include <sys/types.h>
#include <cstddef>
#include <functional>
#include <map>
#include <string>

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
    static constexpr const char* kCorruptFileName = "settings.corrupt";

    static SettingsStore* getInstance();
    // Forgets the instance; the next getInstance reads the file again.
    static void destroyInstance();

    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    // Values are already on disk after every change; kept for callers that ask.
    void flush();

    // The file in use (writable folder + kFileName), "" when there is no writable folder
    // (values live in memory only).
    std::string getFilePath() const;
    void setFileOps(FileOps ops);
    // True when the last save reached the disk.
    bool lastSaveSucceeded() const { return lastSaveOk_; }

  private:
    SettingsStore();
    void loadIfNeeded();
    void save();

    struct Entry {
        bool isBool = false;
        long long value = 0;
    };
    std::map<std::string, Entry> values_;
    FileOps ops_;
    bool loaded_ = false;
    bool lastSaveOk_ = true;
    bool failureReported_ = false;
};

}  // namespace engine
