// File utilities: asset search paths for bare names, the writable folder, reading and removal.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class FileUtils {
  public:
    static FileUtils* getInstance();

    // Folders searched, in order, for relative names. A recursive path also finds bare file
    // names anywhere below it ("background1.png" in assets/images/); the files are indexed
    // when the path is added, shallower ones first, then in name order, so the first match is
    // the same on every machine. Each path is asked in turn: the name directly below it, then
    // (for a bare name) its index. A relative folder is taken from the current directory and
    // kept absolute, so the full paths found are absolute too.
    void addSearchPath(const std::string& directory, bool recursive = false);
    void clearSearchPaths();
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    // An absolute path is returned as it is; a relative one is looked up in the search paths;
    // "" when nothing is found. Names with NUL bytes, and relative names whose ".." would leave
    // the folder they are looked up in, find nothing.
    // A name once found keeps its full path until the search paths change or
    // purgeCachedEntries(): asset folders do not change while the game runs, and a lookup costs
    // a few file-system calls per search path.
    std::string fullPathForFilename(const std::string& filename) const;
    bool isFileExist(const std::string& filename) const;
    void purgeCachedEntries() { resolved_.clear(); }

    // Files still on their way, by bare name: the browser fetches the ones the first screen
    // does not need behind it. Until filesArrived() their names find nothing, and the first ask
    // for each says so on standard error ("asset asked for before it arrived: NAME"), since
    // the game would miss a picture or a sound. Callers that can wait check isArriving().
    void setArrivingFiles(const std::vector<std::string>& bareNames);
    bool hasArrivingFiles() const { return !arriving_.empty(); }
    bool isArriving(const std::string& filename) const;
    // They are all there: the search paths are indexed again (they were indexed without them),
    // then what waited for them runs, in the order it asked.
    void filesArrived();
    // Runs `then` once the files on their way have arrived; at once when none are on their way.
    void whenFilesArrive(std::function<void()> then);

    // The writable folder, with a trailing slash; "" means persistence is off. Setting it
    // removes what interrupted picture writes left there (see createFileExclusively).
    const std::string& getWritablePath() const { return writablePath_; }
    void setWritablePath(const std::string& directory);
    // A bare name goes into the writable folder; an absolute path is kept.
    std::string writablePathFor(const std::string& filename) const;

    // Reads a whole file (resolved as above), refusing files larger than maxBytes.
    std::optional<std::vector<std::uint8_t>> getDataFromFile(const std::string& filename,
                                                             std::size_t maxBytes = 64u
                                                                                    << 20) const;
    // The first count bytes of a file (fewer when it is shorter): enough to learn what it holds
    // without reading it all.
    std::optional<std::vector<std::uint8_t>> getFileHead(const std::string& filename,
                                                         std::size_t count) const;
    std::optional<std::string> getStringFromFile(const std::string& filename,
                                                 std::size_t maxBytes = 64u << 20) const;

    // Removes a file (a relative path is taken inside the writable folder); a missing file is
    // not an error (returns true). The name is gone at once; the storage of a large file is
    // handed back a slice per reclaimRemovedFiles() call, because freeing it all at once can
    // stall a frame.
    bool removeFile(const std::string& path);
    // Called once a frame by the director; cheap when nothing is pending.
    void reclaimRemovedFiles();
    // Creates a file for writing (0644): exclusively, never through a link, and locked (flock)
    // for as long as it is open, so that others can tell it is being written. A stale regular
    // file of that name (nobody holds its lock) is removed first; anything else there (a link,
    // a folder, a file another process is writing) is left alone and the call fails (-1, errno
    // EEXIST or EBUSY). Pictures are written this way under "<name>.png.partial", then renamed;
    // such files that nobody holds, left by a crash, go when the writable folder is set.
    int createFileExclusively(const std::string& path) const;

    // Creates the folder and its parents; true when it exists afterwards.
    bool createDirectories(const std::string& directory) const;

    // Bytes handed back per reclaimRemovedFiles() call for each removed large file.
    static constexpr long long kReclaimSliceBytes = 64 << 10;

  private:
    FileUtils() = default;
    ~FileUtils();
    FileUtils(const FileUtils&) = delete;
    FileUtils& operator=(const FileUtils&) = delete;
    std::string findInSearchPath(std::size_t index, const std::string& relativeName) const;
    bool reportIfArriving(const std::string& relativeName) const;
    std::string resolve(const std::string& filename) const;
    bool unlinkLater(const std::string& target);
    void removeStalePartialPictures() const;

    // A removed file still open here, being truncated a slice at a time.
    struct Reclaiming {
        int fd;
        long long bytesLeft;
    };

    std::vector<std::string> searchPaths_;
    std::vector<bool> recursive_;
    // One index per search path (empty for a non-recursive one): bare name -> full path.
    std::vector<std::unordered_map<std::string, std::string>> bareNameIndexes_;
    std::set<std::string, std::less<>> arriving_;
    mutable std::set<std::string, std::less<>> reportedEarly_;
    std::vector<std::function<void()>> waitingForFiles_;
    std::string writablePath_;
    mutable std::unordered_map<std::string, std::string> resolved_;  // name -> full path
    std::vector<Reclaiming> reclaiming_;
};

}  // namespace engine
