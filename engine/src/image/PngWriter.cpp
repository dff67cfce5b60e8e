// PngWriter: libpng reports an error by jumping back to the setjmp of the call that failed.
// Every function here that calls into libpng sets that point itself, with no C++ object that has
// a destructor alive across the call and no local changed after it (the row loop has a function
// of its own for that).
#include "image/PngWriter.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/storage/FileUtils.h"

namespace engine {

namespace {

// Captures are written once and seldom read. On our 1080 x 1920 screens (flat-colour art and
// gradients) the "up" filter alone at level 2 takes a quarter of the time of zlib's default level
// with every filter, for a file a quarter larger. Level 1 is no faster, level 3 slower for 4%
// less; no filter, "sub" and the RLE strategy are no faster and larger.
constexpr int kCompressionLevel = 2;
constexpr int kFilters = PNG_FILTER_UP;

void writeEachRow(png_structp png, const std::uint8_t* rows, int count, std::ptrdiff_t pitch) {
    for (int i = 0; i < count; ++i) {
        png_write_row(png, rows + std::ptrdiff_t(i) * pitch);
    }
}

}  // namespace

PngWriter::~PngWriter() {
    release();
}

void PngWriter::onError(png_structp png, const char* message) {
    auto* writer = static_cast<PngWriter*>(png_get_error_ptr(png));
    // A write error leaves the reason in errno; libpng's own text says only that it failed.
    if (errno != 0) {
        writer->error_ = std::string(message) + " (" + std::strerror(errno) + ")";
    } else {
        writer->error_ = message;
    }
    png_longjmp(png, 1);
}

void PngWriter::onWarning(png_structp, const char*) {
    // Nothing we write can draw a warning worth a line.
}

bool PngWriter::open(const std::string& path, int width, int height) {
    release();
    error_.clear();
    device_ = 0;
    inode_ = 0;
    if (width <= 0 || height <= 0 || width > int(PNG_USER_WIDTH_MAX) ||
        height > int(PNG_USER_HEIGHT_MAX)) {
        return fail("no picture of " + std::to_string(width) + "x" + std::to_string(height));
    }
    errno = 0;
    // Never through a link planted under the name, never over a file another process writes.
    const int fd = FileUtils::getInstance()->createFileExclusively(path);
    file_ = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!file_) {
        const int error = errno;  // the caller may try another name on EEXIST or EBUSY
        if (fd >= 0) {
            ::close(fd);
            ::unlink(path.c_str());
        }
        fail(std::strerror(error));
        errno = error;
        return false;
    }
    struct stat created {};
    ::fstat(fd, &created);
    device_ = created.st_dev;
    inode_ = created.st_ino;
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, onError, onWarning);
    info_ = png_ ? png_create_info_struct(png_) : nullptr;
    if (!png_ || !info_) {
        return fail("out of memory");
    }
    width_ = width;
    height_ = height;
    rowsWritten_ = 0;
    if (setjmp(png_jmpbuf(png_))) {
        return fail(error_);
    }
    png_init_io(png_, file_);
    png_set_compression_level(png_, kCompressionLevel);
    png_set_filter(png_, PNG_FILTER_TYPE_BASE, kFilters);
    png_set_IHDR(png_, info_, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png_, info_);
    return true;
}

bool PngWriter::writeRows(const std::uint8_t* rows, int count, std::ptrdiff_t pitch) {
    if (!png_) {
        return false;
    }
    if (count < 0 || count > height_ - rowsWritten_) {
        return fail("more rows than the picture has");
    }
    errno = 0;
    if (setjmp(png_jmpbuf(png_))) {
        return fail(error_);
    }
    writeEachRow(png_, rows, count, pitch);
    rowsWritten_ += count;
    return true;
}

bool PngWriter::finish() {
    if (!png_) {
        return false;
    }
    if (rowsWritten_ != height_) {
        return fail("the picture lacks rows");
    }
    errno = 0;
    if (setjmp(png_jmpbuf(png_))) {
        return fail(error_);
    }
    png_write_end(png_, nullptr);
    png_destroy_write_struct(&png_, &info_);
    errno = 0;
    // Buffered bytes reach the disk only here: a full disk shows now, not before.
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!closed) {
        return fail(std::strerror(errno));
    }
    return true;
}

bool PngWriter::isFileAt(const std::string& path) const {
    struct stat named {};
    return inode_ != 0 && ::lstat(path.c_str(), &named) == 0 && named.st_dev == device_ &&
           named.st_ino == inode_;
}

bool PngWriter::fail(const std::string& why) {
    error_ = why;
    release();
    return false;
}

void PngWriter::release() {
    if (png_) {
        png_destroy_write_struct(&png_, &info_);
    }
    png_ = nullptr;
    info_ = nullptr;
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

}  // namespace engine
