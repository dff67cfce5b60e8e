// Peek: what tests and benchmarks read or switch inside the engine, kept out of its public
// headers. Each class it reaches names it a friend; only test and bench targets link it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct SDL_Texture;

namespace engine {

class Label;
class Ref;
class RenderContext;
class Renderer;
class SpriteFrameCache;
class Texture2D;
class TextureCache;

namespace testing {

// A batch as it went to SDL, so a benchmark can replay the very same geometry straight through
// SDL.
struct RecordedBatch {
    SDL_Texture* texture = nullptr;
    int sdlBlendMode = 0;                // an SDL_BlendMode
    std::vector<std::uint8_t> vertices;  // SDL_Vertex records
    int vertexCount = 0;
    std::vector<int> indices;
};

struct Peek {
    // The object waits in the autorelease pool for its next drain.
    static bool inAutoreleasePool(const Ref* object);

    // Copies of the batches the renderer flushes go to `into` until stopRecording.
    static void startRecording(Renderer& renderer, std::vector<RecordedBatch>& into);
    static void stopRecording(Renderer& renderer);
    // False when the context draws on SDL's software renderer.
    static bool isAccelerated(const RenderContext& context);
    static int drawCallsLastFrame(const Renderer& renderer);
    // How many quads the last frame took from the kept start (0 when it drew them all).
    static std::size_t stillQuadsLastFrame(const Renderer& renderer);
    // False on SDL's software renderer, whose blending knows only SDL's built-in modes.
    static bool supportsCustomBlending(const Renderer& renderer);
    // Screen captures asked for whose callback has not been called yet.
    static int capturesInProgress();

    static std::size_t textureCount(const TextureCache& cache);
    // Drops the cache's entries of that very texture, whatever their keys.
    static void removeTexture(TextureCache& cache, Texture2D* texture);
    static std::size_t spriteFrameCount(const SpriteFrameCache& cache);

    // How many times the label's texture was rendered (it must not happen every frame).
    static int renderCount(const Label& label);
    // Closes every cached font, so a test starts from none; fonts reopen on next use.
    static void purgeCachedFonts();
};

}  // namespace testing
}  // namespace engine
