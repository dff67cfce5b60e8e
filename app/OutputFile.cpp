// OutputFile: atomic replacement of regular files, in-place writes of everything else.
#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace runner {

namespace {

std::string reason(const std::string& what, const std::string& path, int error) {
    return what + " " + path + ": " + std::strerror(error);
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

bool writeInPlace(const std::string& path, bool truncate, std::string_view text,
                  std::string& whyNot) {
    int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | (truncate ? O_TRUNC : 0);
    int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        whyNot = reason("cannot open", path, errno);
        return false;
    }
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
        whyNot = errno == ENOENT ? path + " is a link to nothing; not following it"
                                 : reason(verb, path, errno);
        return Target::Refused;
    }
    if (S_ISDIR(target.st_mode)) {
        whyNot = path + " is a folder";
        return Target::Refused;
    }
    return S_ISREG(target.st_mode) ? Target::LinkToRegular : Target::Special;
}

}  // namespace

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
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) {
        whyNot = reason("cannot create", path, errno);
        return nullptr;
    }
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
