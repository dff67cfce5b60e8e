// PngWriter: an 8-bit RGB PNG file written row by row as the rows come, so a picture never has
// to be whole in memory. Tuned for screen captures: fast compression over the smallest file.
#pragma once

#include <sys/types.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

struct png_struct_def;
struct png_info_def;

namespace engine {

class PngWriter {
  public:
    PngWriter() = default;
    // Closes the file without finishing it when finish() was not reached.
    ~PngWriter();
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    // Creates the file (FileUtils::createFileExclusively: fails when something else is there)
    // and writes the header of a width x height picture.
    bool open(const std::string& path, int width, int height);
    // The next `count` rows, top to bottom, `pitch` bytes apart; 3 bytes (red, green, blue) a
    // pixel.
    bool writeRows(const std::uint8_t* rows, int count, std::ptrdiff_t pitch);
    // Ends the picture and closes the file; false when not all rows came or a write failed.
    bool finish();

    // Why the last call failed.
    const std::string& getError() const { return error_; }
    // True when `path` still names the file this writer created (nobody replaced it).
    bool isFileAt(const std::string& path) const;

  private:
    bool fail(const std::string& why);
    void release();
    static void onError(png_struct_def* png, const char* message);
    static void onWarning(png_struct_def* png, const char* message);

    std::FILE* file_ = nullptr;
    png_struct_def* png_ = nullptr;
    png_info_def* info_ = nullptr;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    int width_ = 0;
    int height_ = 0;
    int rowsWritten_ = 0;
    std::string error_;
};

}  // namespace engine
