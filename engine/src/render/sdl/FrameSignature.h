// FrameSignature: a 64-bit digest of what a frame asks to be drawn, so that a window can tell a
// frame that would draw exactly what it shows already from one that changes something, without
// drawing it or reading pixels back. Internal to the SDL back end.
//
// It covers the target (its handle and size), the clear colour and, quad by quad in order, the
// picture (its handle, who it comes from and the renderer's stamp on its upload), the blend
// function and every corner's position, colour and texture coordinates. A picture whose pixels
// can change behind its handle (a render target) cannot be signed.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/base/Types.h"

namespace engine {

struct PendingQuad;

class FrameSignature {
  public:
    void addTarget(const SDL_Texture* target, const Size& size);
    void addClear(const Color4B& colour);
    // False when the quad's pixels cannot be told from what it names (a render target).
    bool addQuad(const PendingQuad& quad);
    std::uint64_t value() const { return hash_; }

  private:
    void addBytes(const void* bytes, std::size_t count);
    template <typename T>
    void add(const T& value) {
        addBytes(&value, sizeof value);
    }

    std::uint64_t hash_ = 0xcbf29ce484222325ull;  // FNV-1a's offset basis
};

// The signature of a frame queued whole: nullopt when one of its quads cannot be signed.
std::optional<std::uint64_t> signFrame(const std::vector<PendingQuad>& quads,
                                       const SDL_Texture* target, const Size& targetSize,
                                       const Color4B& clear);

}  // namespace engine
