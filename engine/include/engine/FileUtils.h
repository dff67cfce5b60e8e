// File utilities: asset search paths for bare names, the writable folder, reading and removal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils* getInstance();

    // Folders searched, in order, for relative names. A recursive path also finds bare file
    // names anywhere below it ("background1.png" in assets/images/).
    void addSearchPath(const std::string& directory, bool recursive = false);
    void clearSearchPaths();
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    // An absolute path is returned as it is; a relative one is looked up in the search paths;
    // "" when nothing is found.
    std::string fullPathForFilename(const std::string& filename) const;
    bool isFileExist(const std::string& filename) const;

    // The writable folder, with a trailing slash; "" means persistence is off.
    const std::string& getWritablePath() const { return writablePath_; }
    void setWritablePath(const std::string& directory);
    // A bare name goes into the writable folder; an absolute path is kept.
    std::string writablePathFor(const std::string& filename) const;

    // Reads a whole file (resolved as above), refusing files larger than maxBytes.
    std::optional<std::vector<std::uint8_t>> getDataFromFile(
        const std::string& filename, std::size_t maxBytes = 64u << 20) const;
    std::optional<std::string> getStringFromFile(const std::string& filename,
                                                 std::size_t maxBytes = 64u << 20) const;

    // Removes a file; a missing file is not an error (returns true).
    bool removeFile(const std::string& path) const;
    // Creates the folder and its parents; true when it exists afterwards.
    bool createDirectories(const std::string& directory) const;

private:
    FileUtils() = default;
    std::vector<std::string> searchPaths_;
    std::unordered_map<std::string, std::string> bareNameIndex_;
    std::string writablePath_;
};

}  // namespace engine
