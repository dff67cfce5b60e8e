// The built-in particle picture: white, fully opaque at the centre, fading to nothing at the
// rim, so additive presets glow and normal ones look like soft dots.
#include "particles/sdl/ParticleTexture.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

constexpr int kSide = 64;
constexpr const char* kKey = "engine:soft-particle";

SDL_Surface* makeSoftDisc() {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        logError("Particle picture cannot be made: %s", SDL_GetError());
        return nullptr;
    }
    const float centre = kSide * 0.5f;
    for (int y = 0; y < kSide; ++y) {
        Uint8* row = static_cast<Uint8*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < kSide; ++x) {
            float dx = (float(x) + 0.5f - centre) / centre;
            float dy = (float(y) + 0.5f - centre) / centre;
            float d = std::min(1.f, std::sqrt(dx * dx + dy * dy));
            // Smooth fall-off: 1 at the centre, 0 with zero slope at the rim.
            float alpha = 1.f - d * d * (3.f - 2.f * d);
            Uint8* px = row + x * 4;
            px[0] = px[1] = px[2] = 255;
            px[3] = Uint8(std::lround(alpha * 255.f));
        }
    }
    return surface;
}

}  // namespace

Texture2D* softParticleTexture() {
    TextureCache* cache = TextureCache::getInstance();
    if (Texture2D* cached = cache->getTextureForKey(kKey)) {
        return cached;
    }
    SDL_Surface* surface = makeSoftDisc();
    if (!surface) {
        return nullptr;
    }
    Texture2D* texture = Texture2D::createWithSurface(surface, kKey);
    if (texture) {
        cache->addTexture(texture, kKey);
    }
    return texture;
}

}  // namespace engine
