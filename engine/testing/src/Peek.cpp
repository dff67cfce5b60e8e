/*
 * Reads and changes private state of the renderer, the caches, the labels and the autorelease
 * pool. Most functions return one field or count as it stands; others change the engine, by
 * hooking an observer into the renderer's batch, dropping cache entries or destroying the font
 * registry. Recording comes as a pair: the observer set by startRecording stays in place until
 * stopRecording replaces it with null.
 */
#include "engine/testing/Peek.h"

#include <SDL.h>

#include <algorithm>

#include "engine/base/Ref.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/sprites/SpriteFrame.h"
#include "engine/text/Label.h"
#include "render/CapturesInProgress.h"
#include "render/sdl/QuadBatch.h"
#include "text/sdl/FontRegistry.h"

namespace engine::testing {

bool Peek::inAutoreleasePool(const Ref* object) {
    const std::vector<Ref*>& objects = AutoreleasePool::getInstance().objects_;
    // Only addresses are compared, so the object itself is not read. The search walks the pool's
    // entries one after another.
    return std::find(objects.begin(), objects.end(), object) != objects.end();
}

void Peek::startRecording(Renderer& renderer, std::vector<RecordedBatch>& into) {
    into.clear();
    // The observer keeps a reference to the caller's vector, so that vector must stay alive until
    // stopRecording.
    renderer.batch_->setBatchObserver([&into](SDL_Texture* texture, int sdlBlendMode,
                                              const std::vector<SDL_Vertex>& vertices,
                                              const std::vector<int>& indices) {
        RecordedBatch copy;
        // Vertices and indices are copied, but the texture stays a bare pointer: the recording
        // does not keep it alive for a later replay.
        copy.texture = texture;
        copy.sdlBlendMode = sdlBlendMode;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(vertices.data());
        // Copied as raw bytes: a quad's four vertices give 4 * sizeof(SDL_Vertex) bytes and a
        // vertexCount of 4.
        copy.vertices.assign(bytes, bytes + vertices.size() * sizeof(SDL_Vertex));
        copy.vertexCount = int(vertices.size());
        copy.indices = indices;
        into.push_back(std::move(copy));
    });
}

void Peek::stopRecording(Renderer& renderer) {
    renderer.batch_->setBatchObserver(nullptr);
}

bool Peek::isAccelerated(const RenderContext& context) {
    return context.accelerated_;
}

int Peek::drawCallsLastFrame(const Renderer& renderer) {
    return renderer.batch_->counts().drawCallsLastFrame;
}

std::size_t Peek::stillQuadsLastFrame(const Renderer& renderer) {
    return renderer.stillQuadsLastFrame_;
}

bool Peek::supportsCustomBlending(const Renderer& renderer) {
    return renderer.customBlending_;
}

std::size_t Peek::textureCount(const TextureCache& cache) {
    return cache.textures_.size();
}

void Peek::removeTexture(TextureCache& cache, Texture2D* texture) {
    cache.removeEntriesIf([texture](const TextureCache::Entry& e) { return e.texture == texture; });
}

std::size_t Peek::spriteFrameCount(const SpriteFrameCache& cache) {
    return cache.frames_.size();
}

int Peek::capturesInProgress() {
    return utils::capturesInProgress();
}

int Peek::renderCount(const Label& label) {
    return label.renderCount_;
}

void Peek::purgeCachedFonts() {
    FontRegistry::destroyInstance();
}

}  // namespace engine::testing
