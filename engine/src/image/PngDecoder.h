// A fast PNG decoder for the pictures an asset folder ships, over libdeflate. It takes the common
// non-interlaced 8-bit-or-less files and leaves everything else to SDL2_image.
//
// Taken (decoded here):  non-interlaced, colour types grey (bit depths 1, 2, 4, 8), RGB (8),
//                        palette (1, 2, 4, 8), grey+alpha (8) and RGBA (8); tRNS for grey, RGB and
//                        palette; all five row filters; any other ancillary chunk (skipped).
// Not taken (null):      interlaced or 16-bit files, unknown critical chunks, files that are not
//                        PNGs (JPEG, BMP...), and broken PNGs: bad signature, IHDR, PLTE or IDAT
//                        CRC, truncated or corrupt image data, wrong decompressed length, bad
//                        filter byte. The caller then asks SDL2_image, which decodes what we do
//                        not take and refuses what is broken.
//
// The pixels are what SDL2_image + SDL_ConvertSurfaceFormat(RGBA32) gives for the same file, with
// one deliberate exception: grey files with a tRNS key come out right (grey, the keyed level
// transparent) where SDL2_image turns them into a false-colour picture.
//
// Like libpng, reading stops after the image data: a missing IEND or anything after the last
// IDAT chunk is not looked at.
//
// Safe on any thread: each thread keeps its own libdeflate decompressor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine::png {

struct Header {
    int width = 0;
    int height = 0;
};

// Pictures whose RGBA32 pixels would pass this are refused before anything is allocated: the
// 2048 x 2048 sheet takes 16 MB, and a hostile header must not make us reserve gigabytes.
inline constexpr std::uint64_t kMaxPixelBytes = 64u << 20;

// The PNG signature and a well-formed IHDR as the first chunk (CRC checked, sides 1..maxSide, a
// valid colour type and bit depth, known methods). Reads the first 33 bytes only. Interlaced and
// 16-bit files have a header too: nullopt only when the bytes are not such a PNG.
std::optional<Header> readHeader(const std::uint8_t* data, std::size_t size, int maxSide);

// Where a picture is decoded to: given its sides and the bytes it needs (at least width * height
// * 4; the decoder uses the rest as scratch), a buffer of that many bytes, or null when there is
// no memory. The buffer is the caller's to free, decoded or not.
using PixelBuffer = std::function<std::uint8_t*(int width, int height, std::size_t bytes)>;

// Decodes the whole picture as RGBA32 (bytes R, G, B, A, straight alpha, pitch width * 4) to the
// start of the buffer `buffer` gives. False when the file is not taken or broken (see above) or
// its pixels would pass kMaxPixelBytes; `why`, when given, then gets a short reason for the log.
// Safe on hostile input.
bool decodeRgbaInto(const std::uint8_t* data, std::size_t size, int maxSide,
                    const PixelBuffer& buffer, std::string* why = nullptr);

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows top first
};

// The same into a picture of its own (for tools and tests: it zero-fills its buffer first).
std::optional<Picture> decodeRgba(const std::uint8_t* data, std::size_t size, int maxSide,
                                  std::string* why = nullptr);

// The same pictures decoded a band of rows at a time through zlib, so that one can go up to the
// GPU over several frames, holding a band and not the picture. Slower than decodeRgbaInto.
using BandSink = std::function<bool(int firstRow, int rows, const std::uint8_t* pixels, int pitch)>;

class BandReader {
  public:
    // Null when the file is not taken or is broken before its image data (as decodeRgba).
    static std::unique_ptr<BandReader> open(std::vector<std::uint8_t> file, int maxSide,
                                            std::string* why = nullptr);
    ~BandReader();
    int width() const;
    int height() const;
    bool done() const;
    // Decodes up to `rows` more rows and hands them to `sink` as one band (RGBA32, pitch width
    // * 4); false from the sink stops the reader. Null on success, else the reason, after
    // which the reader gives nothing more.
    const char* next(int rows, const BandSink& sink);

  private:
    BandReader();
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace engine::png
