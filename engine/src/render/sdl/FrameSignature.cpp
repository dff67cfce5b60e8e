// FrameSignature: FNV-1a over the fields that decide a frame's pixels.
#include "render/sdl/FrameSignature.h"

#include "render/sdl/PendingQuad.h"

namespace engine {

// Folds bytes one at a time into the running hash_, so the same bytes in another order generally
// give another result; the product wraps modulo 2^64. No length is mixed in, and a count of zero
// leaves hash_ as it was.
void FrameSignature::addBytes(const void* bytes, std::size_t count) {
    constexpr std::uint64_t kPrime = 0x100000001b3ull;
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    for (std::size_t i = 0; i < count; ++i) {
        hash_ = (hash_ ^ p[i]) * kPrime;
    }
}

void FrameSignature::addTarget(const SDL_Texture* target, const Size& size) {
    add(target);
    add(size.width);
    add(size.height);
}

void FrameSignature::addClear(const Color4B& colour) {
    const std::uint8_t rgba[4] = {colour.r, colour.g, colour.b, colour.a};
    add(rgba);
}

// A quad that is not still is refused before anything of it is added, and signFrame then gives up
// on the whole frame.
bool FrameSignature::addQuad(const PendingQuad& quad) {
    if (!quad.still) {
        return false;
    }
    add(quad.texture);
    add(quad.source);
    add(quad.stamp);
    add(quad.blend.src);
    add(quad.blend.dst);
    add(quad.opaque);
    // SDL_Vertex is floats and bytes without padding: its bytes are its value.
    static_assert(sizeof(SDL_Vertex) == 5 * sizeof(float));
    // Each vertex is 20 bytes: 8 of position, 4 of colour, 8 of texture coordinates.
    add(quad.quad.v);
    return true;
}

// Quads are added in list order, so drawing order counts; an empty list still yields a signature,
// from target and clear colour.
std::optional<std::uint64_t> signFrame(const std::vector<PendingQuad>& quads,
                                       const SDL_Texture* target, const Size& targetSize,
                                       const Color4B& clear) {
    FrameSignature signature;
    signature.addTarget(target, targetSize);
    signature.addClear(clear);
    for (const PendingQuad& quad : quads) {
        if (!signature.addQuad(quad)) {
            return std::nullopt;
        }
    }
    return signature.value();
}

}  // namespace engine
