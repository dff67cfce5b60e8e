// A fast PNG decoder for the pictures the game ships, over libdeflate. It takes the common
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

struct SDL_Surface;

namespace engine::png {

struct Header {
    int width = 0;
    int height = 0;
};

// Pictures whose RGBA32 pixels would pass this are refused before anything is allocated: the
// game's largest sheet takes 17 MB, and a hostile header must not make us reserve gigabytes.
inline constexpr std::uint64_t kMaxPixelBytes = 64u << 20;

// The PNG signature and a well-formed IHDR as the first chunk (CRC checked, sides 1..maxSide, a
// valid colour type and bit depth, known methods). Reads the first 33 bytes only. Interlaced and
// 16-bit files have a header too: nullopt only when the bytes are not such a PNG.
std::optional<Header> readHeader(const std::uint8_t* data, std::size_t size, int maxSide);

// Decodes the whole picture to a new SDL_PIXELFORMAT_RGBA32 surface (straight alpha, pitch
// width * 4) the caller frees with SDL_FreeSurface. Null when the file is not taken or broken (see
// above) or its pixels would pass kMaxPixelBytes; `why`, when given, then gets a short reason for
// the log. Safe on hostile input.
SDL_Surface* decodeRgba(const std::uint8_t* data, std::size_t size, int maxSide,
                        std::string* why = nullptr);

// The same pictures decoded a band of rows at a time through zlib, so that one can go up to the
// GPU over several frames, holding a band and not the picture. Slower than decodeRgba.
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
