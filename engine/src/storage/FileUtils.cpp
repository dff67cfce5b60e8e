// File utilities: where assets are found by name, where the game may write, and safe reads.
#include "engine/storage/FileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/base/Log.h"

namespace engine {

namespace {

// A search path below which more files than this is almost certainly a mistake (the home
// folder); indexing stops there rather than walking the whole disk.
constexpr std::size_t kMaxIndexedFiles = 200000;

bool hasNul(const std::string& s) {
    return s.find('\0') != std::string::npos;
}

bool isAbsolute(const std::string& s) {
    return !s.empty() && s.front() == '/';
}

std::string withTrailingSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') {
        dir.push_back('/');
    }
    return dir;
}

// The folder as an absolute, normalised path ending in '/'. A relative folder would make the
// full paths found in it relative too, and a relative name is looked up in the search paths
// again; "assets", "./assets/" and "/home/me/game/assets" must all mean the same folder.
std::string absoluteFolder(const std::string& directory) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(directory, ec);
    return withTrailingSlash(ec ? directory : absolute.lexically_normal().string());
}

// Collapses "." and ".." in a relative name; nullopt when ".." would climb above its folder.
std::optional<std::string> normalizeRelative(const std::string& name) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) {
            end = name.size();
        }
        std::string part = name.substr(start, end - start);
        if (part == "..") {
            if (parts.empty()) {
                return std::nullopt;
            }
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        start = end + 1;
    }
    if (parts.empty()) {
        return std::nullopt;
    }
    std::string joined;
    for (const std::string& part : parts) {
        if (!joined.empty()) {
            joined.push_back('/');
        }
        joined += part;
    }
    return joined;
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Every regular file below `root`, shallower files first, then in name order, so the same tree
// gives the same index everywhere (directory order is up to the file system).
std::unordered_map<std::string, std::string> indexBareNames(const std::string& root) {
    namespace fs = std::filesystem;
    struct Found {
        std::size_t depth;
        std::string relative;
        std::string name;
    };
    std::vector<Found> found;
    std::error_code ec;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError) || typeError) {
            continue;
        }
        const fs::path rel = it->path().lexically_relative(root);
        found.push_back(
            {static_cast<std::size_t>(it.depth()), rel.string(), it->path().filename().string()});
        if (found.size() >= kMaxIndexedFiles) {
            break;
        }
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.depth != b.depth ? a.depth < b.depth : a.relative < b.relative;
    });
    std::unordered_map<std::string, std::string> index;
    for (const Found& f : found) {
        index.emplace(f.name, root + f.relative);  // the first one wins
    }
    return index;
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

void FileUtils::addSearchPath(const std::string& directory, bool recursive) {
    if (directory.empty() || hasNul(directory)) {
        return;
    }
    const std::string dir = absoluteFolder(directory);
    resolved_.clear();
    searchPaths_.push_back(dir);
    recursive_.push_back(recursive);
    bareNameIndexes_.push_back(recursive ? indexBareNames(dir)
                                         : std::unordered_map<std::string, std::string>{});
}

void FileUtils::clearSearchPaths() {
    resolved_.clear();
    searchPaths_.clear();
    recursive_.clear();
    bareNameIndexes_.clear();
    arriving_.clear();
    reportedEarly_.clear();
    waitingForFiles_.clear();
}

namespace {

std::string bareName(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

void FileUtils::setArrivingFiles(const std::vector<std::string>& bareNames) {
    arriving_.clear();
    for (const std::string& name : bareNames) {
        if (!name.empty() && !hasNul(name)) {
            arriving_.insert(bareName(name));
        }
    }
    reportedEarly_.clear();
}

bool FileUtils::isArriving(const std::string& filename) const {
    return !arriving_.empty() && !isAbsolute(filename) && arriving_.count(bareName(filename)) != 0;
}

bool FileUtils::reportIfArriving(const std::string& relativeName) const {
    if (!isArriving(relativeName)) {
        return false;
    }
    if (reportedEarly_.insert(relativeName).second) {
        logError("asset asked for before it arrived: %s", relativeName.c_str());
    }
    return true;
}

void FileUtils::filesArrived() {
    arriving_.clear();
    reportedEarly_.clear();
    resolved_.clear();
    for (std::size_t i = 0; i < searchPaths_.size(); ++i) {
        if (recursive_[i]) {
            bareNameIndexes_[i] = indexBareNames(searchPaths_[i]);
        }
    }
    // A callback may ask for more; those asked while running this list run at once.
    std::vector<std::function<void()>> waiting;
    waiting.swap(waitingForFiles_);
    for (const std::function<void()>& then : waiting) {
        then();
    }
}

void FileUtils::whenFilesArrive(std::function<void()> then) {
    if (!then) {
        return;
    }
    if (arriving_.empty()) {
        then();
        return;
    }
    waitingForFiles_.push_back(std::move(then));
}

std::string FileUtils::findInSearchPath(std::size_t index, const std::string& relativeName) const {
    const std::string direct = searchPaths_[index] + relativeName;
    if (isRegularFile(direct)) {
        return direct;
    }
    if (relativeName.find('/') != std::string::npos) {
        return "";
    }
    const auto& names = bareNameIndexes_[index];
    const auto it = names.find(relativeName);
    return it != names.end() && isRegularFile(it->second) ? it->second : "";
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty() || hasNul(filename)) {
        return "";
    }
    if (isAbsolute(filename)) {
        return filename;
    }
    // Only found names are kept: a file added later is still found.
    if (const auto known = resolved_.find(filename); known != resolved_.end()) {
        return known->second;
    }
    std::string found = resolve(filename);
    if (!found.empty()) {
        resolved_.emplace(filename, found);
    }
    return found;
}

std::string FileUtils::resolve(const std::string& filename) const {
    const std::optional<std::string> relative = normalizeRelative(filename);
    if (!relative || reportIfArriving(*relative)) {
        return "";
    }
    for (std::size_t i = 0; i < searchPaths_.size(); ++i) {
        std::string found = findInSearchPath(i, *relative);
        if (!found.empty()) {
            return found;
        }
    }
    return "";
}

bool FileUtils::isFileExist(const std::string& filename) const {
    const std::string path = fullPathForFilename(filename);
    return !path.empty() && isRegularFile(path);
}

void FileUtils::setWritablePath(const std::string& directory) {
    if (directory.empty() || hasNul(directory)) {
        writablePath_.clear();
        return;
    }
    // Kept absolute, so that a file in it is never mistaken for an asset name.
    writablePath_ = absoluteFolder(directory);
    removeStalePartialPictures();
}

std::string FileUtils::writablePathFor(const std::string& filename) const {
    if (filename.empty() || hasNul(filename)) {
        return "";
    }
    if (isAbsolute(filename)) {
        return filename;
    }
    const std::optional<std::string> relative = normalizeRelative(filename);
    if (!relative || writablePath_.empty()) {
        return "";
    }
    return writablePath_ + *relative;
}

namespace {

// Opens a regular file for reading, or -1. Non-blocking, so that a FIFO planted under an asset
// name cannot hang the game: it is refused as not a regular file.
int openRegularFile(const std::string& path, std::uint64_t& size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    size = static_cast<std::uint64_t>(st.st_size);
    return fd;
}

// One read(2) retried on EINTR: bytes read, 0 at the end, -1 on an error.
ssize_t readSome(int fd, std::uint8_t* into, std::size_t count) {
    for (;;) {
        const ssize_t n = ::read(fd, into, count);
        if (n >= 0 || errno != EINTR) {
            return n;
        }
    }
}

// The rest of the file; false on a read error or past maxBytes (it may have grown since fstat).
bool readAll(int fd, std::vector<std::uint8_t>& bytes, std::size_t maxBytes) {
    std::uint8_t buffer[16384];
    for (ssize_t n; (n = readSome(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0 || bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
            return false;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return true;
}

// Up to count bytes from the start; false on a read error.
bool readHead(int fd, std::vector<std::uint8_t>& bytes, std::size_t count) {
    bytes.resize(count);
    std::size_t got = 0;
    for (ssize_t n; got < count && (n = readSome(fd, bytes.data() + got, count - got)) != 0;) {
        if (n < 0) {
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return true;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> FileUtils::getDataFromFile(const std::string& filename,
                                                                    std::size_t maxBytes) const {
    const std::string path = fullPathForFilename(filename);
    std::uint64_t size = 0;
    const int fd = path.empty() ? -1 : openRegularFile(path, size);
    if (fd < 0) {
        return std::nullopt;
    }
    if (size > maxBytes) {
        ::close(fd);
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(size));
    const bool ok = readAll(fd, bytes, maxBytes);
    ::close(fd);
    if (!ok) {
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::vector<std::uint8_t>> FileUtils::getFileHead(const std::string& filename,
                                                                std::size_t count) const {
    const std::string path = fullPathForFilename(filename);
    std::uint64_t size = 0;
    const int fd = path.empty() ? -1 : openRegularFile(path, size);
    if (fd < 0) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    const bool ok =
        readHead(fd, bytes, static_cast<std::size_t>(std::min<std::uint64_t>(size, count)));
    ::close(fd);
    if (!ok) {
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::string> FileUtils::getStringFromFile(const std::string& filename,
                                                        std::size_t maxBytes) const {
    auto bytes = getDataFromFile(filename, maxBytes);
    if (!bytes) {
        return std::nullopt;
    }
    return std::string(bytes->begin(), bytes->end());
}

FileUtils::~FileUtils() {
    for (const Reclaiming& file : reclaiming_) {
        ::close(file.fd);
    }
}

bool FileUtils::removeFile(const std::string& path) {
    const std::string target = writablePathFor(path);
    if (target.empty()) {
        return false;
    }
    std::erase_if(resolved_, [&target](const auto& entry) { return entry.second == target; });
    return unlinkLater(target) || ::unlink(target.c_str()) == 0 || errno == ENOENT;
}

// Unlinks a large regular file while holding it open, so that its pages are freed later by
// truncation rather than by the unlink. Only a file with no other name: truncating would empty
// those too. False when it does not apply; the caller then unlinks as usual.
bool FileUtils::unlinkLater(const std::string& target) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
        st.st_size <= kReclaimSliceBytes || ::unlink(target.c_str()) != 0) {
        ::close(fd);
        return false;
    }
    reclaiming_.push_back({fd, static_cast<long long>(st.st_size)});
    return true;
}

void FileUtils::reclaimRemovedFiles() {
    for (Reclaiming& file : reclaiming_) {
        file.bytesLeft = std::max(0LL, file.bytesLeft - kReclaimSliceBytes);
        if (file.bytesLeft == 0 || ::ftruncate(file.fd, file.bytesLeft) != 0) {
            ::close(file.fd);  // the last slice goes with the last reference
            file.fd = -1;
        }
    }
    std::erase_if(reclaiming_, [](const Reclaiming& file) { return file.fd < 0; });
}

namespace {

// Removes a regular file left by a write that never finished: nobody holds its lock. Links are
// never followed nor removed, nor is anything but a regular file. False (errno set) when it is
// not removed.
bool removeStaleFile(const std::string& path) {
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0) {
        return false;
    }
    if (!S_ISREG(named.st_mode)) {
        errno = EEXIST;
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    struct stat opened {};
    bool stale =
        ::fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
    if (stale && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        stale = false;
        errno = EBUSY;  // being written by another process
    }
    const bool removed = stale && ::unlink(path.c_str()) == 0;
    ::close(fd);
    return removed;
}

// "<name>.png.partial" or "<name>.png.partial-<n>": a picture on its way to "<name>.png".
bool isPartialPictureName(const std::string& name) {
    const std::size_t at = name.rfind(".png.partial");
    if (at == std::string::npos || at == 0) {
        return false;
    }
    const std::string rest = name.substr(at + std::strlen(".png.partial"));
    if (rest.empty()) {
        return true;
    }
    return rest.size() >= 2 && rest.front() == '-' &&
           std::all_of(rest.begin() + 1, rest.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

int FileUtils::createFileExclusively(const std::string& path) const {
    if (path.empty() || hasNul(path)) {
        errno = EINVAL;
        return -1;
    }
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(path.c_str(), kFlags, 0644);
    if (fd < 0 && errno == EEXIST && removeStaleFile(path)) {
        fd = ::open(path.c_str(), kFlags, 0644);
    }
    if (fd >= 0) {
        // Cannot fail on a file just made; a file system without locks simply has none.
        ::flock(fd, LOCK_EX | LOCK_NB);
    }
    return fd;
}

void FileUtils::removeStalePartialPictures() const {
    if (writablePath_.empty()) {
        return;
    }
    DIR* dir = ::opendir(writablePath_.c_str());
    if (!dir) {
        return;
    }
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        if (isPartialPictureName(entry->d_name)) {
            stale.emplace_back(entry->d_name);
        }
    }
    ::closedir(dir);
    for (const std::string& name : stale) {
        removeStaleFile(writablePath_ + name);
    }
}

bool FileUtils::createDirectories(const std::string& directory) const {
    if (directory.empty() || hasNul(directory)) {
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    return std::filesystem::is_directory(directory, ec);
}

}  // namespace engine
