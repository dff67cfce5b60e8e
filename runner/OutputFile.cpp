// OutputFile: atomic replacement of regular files, in-place writes of everything else.
#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/base/Log.h"

namespace runner {

namespace {

// Names are quoted escaped: one may hold bytes that would drive the terminal.
std::string shown(const std::string& path) {
    return engine::printableText(path);
}

std::string reason(const std::string& what, const std::string& path, int error) {
    return what + " " + shown(path) + ": " + std::strerror(error);
}

// write(2) until all is written; false with errno set.
bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

mode_t newFileMode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// open(2) that never waits: a FIFO nobody reads would hold it for ever, deaf to Ctrl-C, and is
// refused instead. Writes to what it opens block as usual.
int openWithoutWaiting(const std::string& path, int flags, const char* verb, std::string& whyNot) {
    int fd = ::open(path.c_str(), flags | O_NONBLOCK, 0666);
    if (fd < 0) {
        const int error = errno;
        struct stat st {};
        const bool fifo = error == ENXIO && ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
        whyNot = fifo ? shown(path) + " is a pipe that nothing reads" : reason(verb, path, error);
        return -1;
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) {
        whyNot = reason(verb, path, errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

bool writeInPlace(const std::string& path, bool truncate, std::string_view text,
                  std::string& whyNot) {
    int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | (truncate ? O_TRUNC : 0);
    int fd = openWithoutWaiting(path, flags, "cannot open", whyNot);
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, text);
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok)
        whyNot = reason("cannot write", path, error);
    return ok;
}

bool replaceRegularFile(const std::string& path, const struct stat* existing, std::string_view text,
                        std::string& whyNot) {
    std::string temporary = path + ".XXXXXX";
    // mkostemp creates with O_EXCL: a link planted under the name is never followed.
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        whyNot = reason("cannot create a temporary file for", path, errno);
        return false;
    }
    mode_t mode = existing ? (existing->st_mode & 07777) : newFileMode();
    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, text);
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        whyNot = reason("cannot write", path, error);
    }
    return ok;
}

}  // namespace

namespace {

// What stands under an output path, and so how it is written.
enum class Target {
    Refused,        // a folder, a link to nothing, or not to be looked at: whyNot says which
    None,           // nothing yet: created
    Regular,        // a regular file of its own: replaced (or emptied), never through a link
    LinkToRegular,  // a link the user made to a file: written through, in place
    Special,        // a device, a pipe, a socket: written in place
};

Target classify(const std::string& path, struct stat& found, const char* verb,
                std::string& whyNot) {
    if (::lstat(path.c_str(), &found) != 0) {
        if (errno == ENOENT)
            return Target::None;
        whyNot = reason(verb, path, errno);
        return Target::Refused;
    }
    if (S_ISREG(found.st_mode))
        return Target::Regular;
    struct stat target = found;
    if (S_ISLNK(found.st_mode) && ::stat(path.c_str(), &target) != 0) {
        whyNot = errno == ENOENT ? shown(path) + " is a link to nothing; not following it"
                                 : reason(verb, path, errno);
        return Target::Refused;
    }
    if (S_ISDIR(target.st_mode)) {
        whyNot = shown(path) + " is a folder";
        return Target::Refused;
    }
    return S_ISREG(target.st_mode) ? Target::LinkToRegular : Target::Special;
}

}  // namespace

namespace {

// The folder a file of `path` is made in (through a temporary file and a rename).
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool checkOutputFile(const std::string& path, std::string& whyNot) {
    struct stat found {};
    switch (classify(path, found, "cannot write", whyNot)) {
        case Target::Refused:
            return false;
        case Target::None:
        case Target::Regular: {
            // Made or replaced through a temporary file beside it.
            const std::string folder = folderOf(path);
            struct stat st {};
            if (::stat(folder.c_str(), &st) != 0) {
                whyNot = reason("cannot write", path, errno);
                return false;
            }
            if (!S_ISDIR(st.st_mode)) {
                whyNot = reason("cannot write", path, ENOTDIR);
                return false;
            }
            if (::access(folder.c_str(), W_OK | X_OK) != 0) {
                whyNot = reason("cannot write", path, errno);
                return false;
            }
            return true;
        }
        case Target::LinkToRegular:
        case Target::Special:
            // Written in place. Whether a pipe has a reader is known only when it is opened.
            if (::access(path.c_str(), W_OK) != 0) {
                whyNot = reason("cannot write", path, errno);
                return false;
            }
            return true;
    }
    return false;
}

bool writeOutputFile(const std::string& path, std::string_view text, std::string& whyNot) {
    struct stat found {};
    switch (classify(path, found, "cannot write", whyNot)) {
        case Target::Refused:
            return false;
        case Target::None:
            return replaceRegularFile(path, nullptr, text, whyNot);
        case Target::Regular:
            return replaceRegularFile(path, &found, text, whyNot);
        case Target::LinkToRegular:
            return writeInPlace(path, true, text, whyNot);
        case Target::Special:
            return writeInPlace(path, false, text, whyNot);
    }
    return false;
}

bool replaceFileWhole(const std::string& path, std::string_view text, std::string& whyNot) {
    return replaceRegularFile(path, nullptr, text, whyNot);
}

std::FILE* openOutputStream(const std::string& path, std::string& whyNot) {
    int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC;
    struct stat found {};
    switch (classify(path, found, "cannot create", whyNot)) {
        case Target::Refused:
            return nullptr;
        case Target::None:
            flags |= O_CREAT | O_EXCL | O_NOFOLLOW;
            break;
        case Target::Regular:
            // Refused if a link took the file's place since it was looked at.
            flags |= O_TRUNC | O_NOFOLLOW;
            break;
        case Target::LinkToRegular:
            flags |= O_TRUNC;
            break;
        case Target::Special:
            break;
    }
    int fd = openWithoutWaiting(path, flags, "cannot create", whyNot);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, "w");
    if (!file) {
        whyNot = reason("cannot create", path, errno);
        ::close(fd);
    }
    return file;
}

bool writeStandardOutput(std::string_view text, std::string& whyNot) {
    // Only this write's failure is reported, not one of an earlier line.
    std::clearerr(stdout);
    errno = 0;
    bool ok = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    ok = std::fflush(stdout) == 0 && ok && !std::ferror(stdout);
    if (!ok) {
        whyNot = std::string("cannot write to standard output: ") +
                 (errno ? std::strerror(errno) : "write failed");
        std::clearerr(stdout);
    }
    return ok;
}

}  // namespace runner
