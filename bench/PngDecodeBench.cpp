// PngDecodeBench: decoding the game's pictures to RGBA32 with our decoder, next to SDL2_image
// followed by the conversion the textures need. The main sheet (RGBA, 2044 x 2508), a room
// (RGB, 750 x 1334) and the one-colour plate (RGB, 750 x 1334).
//
// "warm" runs reuse the heap glibc keeps after the first iteration; "cold" runs (last, as they
// switch glibc to fresh mappings for large blocks for the rest of the program) pay the page
// faults of new memory, as a picture decoded once in a game does.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>

#include <malloc.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "image/PngDecoder.h"

namespace {

constexpr int kMaxSide = 16384;

const char* const kPictures[] = {
    "sheets/game_art-0001-default.png",
    "images/background1.png",
    "images/opaqueBackground_01.png",
};

std::vector<std::uint8_t> readAsset(int index) {
    std::ifstream in(std::string(ZELLIVAN_ASSETS_DIR) + "/" + kPictures[index], std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void coldMemory() {
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}

void ours(benchmark::State& state) {
    const std::vector<std::uint8_t> file = readAsset(int(state.range(0)));
    state.SetLabel(kPictures[state.range(0)]);
    for (auto _ : state) {
        // A buffer of its own, not zero-filled, as the textures' is.
        std::uint8_t* pixels = nullptr;
        const bool decoded = engine::png::decodeRgbaInto(
            file.data(), file.size(), kMaxSide, [&pixels](int, int, std::size_t bytes) {
                pixels = static_cast<std::uint8_t*>(std::malloc(bytes));
                return pixels;
            });
        benchmark::DoNotOptimize(pixels);
        std::free(pixels);
        if (!decoded) {
            state.SkipWithError("not decoded");
            break;
        }
    }
}

void sdlImage(benchmark::State& state) {
    const std::vector<std::uint8_t> file = readAsset(int(state.range(0)));
    state.SetLabel(kPictures[state.range(0)]);
    for (auto _ : state) {
        SDL_Surface* decoded = IMG_Load_RW(SDL_RWFromConstMem(file.data(), int(file.size())), 1);
        SDL_Surface* surface = decoded && decoded->format->format != SDL_PIXELFORMAT_RGBA32
                                   ? SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0)
                                   : nullptr;
        if (!decoded) {
            state.SkipWithError("not decoded");
            break;
        }
        benchmark::DoNotOptimize(surface ? surface->pixels : decoded->pixels);
        SDL_FreeSurface(surface);
        SDL_FreeSurface(decoded);
    }
}

void oursCold(benchmark::State& state) {
    coldMemory();
    ours(state);
}

void sdlImageCold(benchmark::State& state) {
    coldMemory();
    sdlImage(state);
}

}  // namespace

BENCHMARK(ours)->Name("ours/warm")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(sdlImage)->Name("sdlImage/warm")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(oursCold)->Name("ours/cold")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(sdlImageCold)->Name("sdlImage/cold")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
