// Pictures: decoded by SDL_image into one pixel format, then compared row by row.
#include "support/Pictures.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace e2e {

namespace {

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// Returns a null surface when the file cannot be loaded or converted.
Surface loadRgb(const std::string& path) {
    Surface loaded(IMG_Load(path.c_str()), &SDL_FreeSurface);
    if (!loaded) {
        return Surface(nullptr, &SDL_FreeSurface);
    }
    // One format of three bytes per pixel lets the comparison step through both pictures alike,
    // however each file was stored. Alpha is not compared.
    return Surface(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGB24, 0),
                   &SDL_FreeSurface);
}

}  // namespace

PictureDifference comparePictures(const std::string& a, const std::string& b) {
    PictureDifference difference;
    Surface first = loadRgb(a);
    Surface second = loadRgb(b);
    // readable stays false here while pixels is zero, so a caller must look at readable before
    // taking zero for equality.
    if (!first || !second || first->w != second->w || first->h != second->h) {
        return difference;
    }
    difference.readable = true;
    for (int y = 0; y < first->h; ++y) {
        // Rows may be padded, so each starts at a multiple of pitch and not of width times three.
        const auto* p = static_cast<const std::uint8_t*>(first->pixels) + y * first->pitch;
        const auto* q = static_cast<const std::uint8_t*>(second->pixels) + y * second->pitch;
        for (int x = 0; x < first->w; ++x, p += 3, q += 3) {
            // (10, 20, 30) against (10, 25, 28) differs by 0, 5 and 2: one differing pixel, with 5
            // as its largest difference.
            const int most =
                std::max({std::abs(p[0] - q[0]), std::abs(p[1] - q[1]), std::abs(p[2] - q[2])});
            difference.pixels += most > 0 ? 1 : 0;
            difference.most = std::max(difference.most, most);
        }
    }
    return difference;
}

}  // namespace e2e
