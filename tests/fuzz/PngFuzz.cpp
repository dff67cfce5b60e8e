// Fuzz target: arbitrary bytes as a PNG, as they come and with every chunk's CRC made right (so
// mutations get past the CRC checks). The header reader and the decoder must agree on the size,
// and whatever the decoder takes, SDL2_image must decode to the very same pixels (but for keyed
// grey pictures, which SDL2_image gets wrong).
#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <zlib.h>

#include "image/PngDecoder.h"

namespace {

constexpr int kMaxSide = 4096;

bool keyedGrey(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kColourTypeAt = 25;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    return size > kColourTypeAt && data[kColourTypeAt] == 0 &&
           bytes.find("tRNS") != std::string::npos;
}

bool samePixels(const engine::png::Picture& ours, SDL_Surface* reference) {
    if (ours.width != reference->w || ours.height != reference->h) {
        return false;
    }
    for (int y = 0; y < ours.height; ++y) {
        const std::uint8_t* a = ours.rgba.data() + std::size_t(y) * std::size_t(ours.width) * 4;
        const auto* b = static_cast<const std::uint8_t*>(reference->pixels) + y * reference->pitch;
        if (std::memcmp(a, b, std::size_t(ours.width) * 4) != 0) {
            return false;
        }
    }
    return true;
}

SDL_Surface* viaSdlImage(const std::uint8_t* data, std::size_t size) {
    SDL_Surface* decoded = IMG_Load_RW(SDL_RWFromConstMem(data, int(size)), 1);
    if (!decoded) {
        return nullptr;
    }
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    return converted;
}

// The chunks after the signature, each CRC rewritten to match; a torn last chunk stays as it is.
std::vector<std::uint8_t> withGoodCrcs(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> copy(data, data + size);
    for (std::size_t at = 8; at + 12 <= size;) {
        const std::size_t length = (std::size_t(data[at]) << 24) |
                                   (std::size_t(data[at + 1]) << 16) |
                                   (std::size_t(data[at + 2]) << 8) | data[at + 3];
        if (length > size - at - 12) {
            break;
        }
        const uLong crc = crc32(0, data + at + 4, uInt(length + 4));
        for (int k = 0; k < 4; ++k) {
            copy[at + 8 + length + std::size_t(k)] = std::uint8_t(crc >> (24 - 8 * k));
        }
        at += 12 + length;
    }
    return copy;
}

void check(const std::uint8_t* data, std::size_t size) {
    const std::optional<engine::png::Header> header = engine::png::readHeader(data, size, kMaxSide);
    std::string why;
    const std::optional<engine::png::Picture> ours =
        engine::png::decodeRgba(data, size, kMaxSide, &why);
    if (!ours) {
        if (why.empty()) {
            std::abort();  // every refusal says why
        }
        return;
    }
    if (!header || header->width != ours->width || header->height != ours->height ||
        ours->rgba.size() != std::size_t(ours->width) * std::size_t(ours->height) * 4) {
        std::abort();
    }
    if (!keyedGrey(data, size)) {
        SDL_Surface* reference = viaSdlImage(data, size);
        if (!reference || !samePixels(*ours, reference)) {
            std::abort();  // decoded what SDL2_image refuses, or differently
        }
        SDL_FreeSurface(reference);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check(data, size);
    const std::vector<std::uint8_t> fixed = withGoodCrcs(data, size);
    check(fixed.data(), fixed.size());
    return 0;
}
