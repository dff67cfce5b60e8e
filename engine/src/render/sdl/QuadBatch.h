// QuadBatch: the quads queued between flushes, and their way to the GPU. Consecutive quads that
// share a texture and blend mode go in one SDL_RenderGeometry call; 1:1 copies of pictures of the
// still layer's size go to the GL driver's own copy. The renderer and the still layer both draw
// through it. Internal to the SDL back end.
#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/render/Renderer.h"
#include "render/sdl/PendingQuad.h"

namespace engine {

class TextureCopier;

class QuadBatch {
  public:
    // What the frames drew; a frame's figures move to the last frame's at its end.
    struct Counts {
        int drawCallsThisFrame = 0;
        int drawCallsLastFrame = 0;
        float areaDrawnThisFrame = 0.f;  // pixels drawn, not copied
        float areaDrawnLastFrame = 0.f;
    };

    QuadBatch(SDL_Renderer* sdlRenderer, bool customBlending);
    ~QuadBatch();
    QuadBatch(const QuadBatch&) = delete;
    QuadBatch& operator=(const QuadBatch&) = delete;

    // The run waiting to be drawn.
    std::vector<PendingQuad>& pending() { return pending_; }
    // Draws the pending run onto the current target (hidden parts culled unless plain), each
    // scissored quad inside its rectangle and the clip; leaves the run empty.
    void drawPending();
    // One quad more for the open batch; a quad it cannot take draws the batch first.
    void append(const PendingQuad& quad);
    // The open batch to the GPU.
    void drawBatch();

    // What SDL draws into now (null: the screen).
    SDL_Texture* target() const { return target_; }
    void setTarget(SDL_Texture* target);

    // Every quad drawn as queued: no culling of hidden parts.
    void setPlain(bool plain) { plain_ = plain; }
    bool customBlending() const { return customBlending_; }
    // The size of the pictures that direct copies are made from (the still layer's).
    void setCopySize(int w, int h) {
        copyWidth_ = w;
        copyHeight_ = h;
    }
    Counts& counts() { return counts_; }

    // Told of each batch just before it goes to the driver, with the blend mode it goes with
    // (a benchmark records them to replay); null stops it.
    using BatchObserver = std::function<void(SDL_Texture* texture, int sdlBlendMode,
                                             const std::vector<SDL_Vertex>& vertices,
                                             const std::vector<int>& indices)>;
    void setBatchObserver(BatchObserver observer) { observer_ = std::move(observer); }

  private:
    bool accepts(SDL_Texture* texture, const BlendFunc& blend, bool opaque) const {
        return indices_.empty() || (texture == texture_ && blend == blend_ && opaque == opaque_);
    }
    bool isDirectCopy(const PendingQuad& quad) const;
    void copyQueuedCopies();

    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<TextureCopier> copier_;
    bool customBlending_ = true;
    bool plain_ = false;
    SDL_Texture* target_ = nullptr;
    int copyWidth_ = 0;
    int copyHeight_ = 0;
    Counts counts_;

    SDL_Texture* texture_ = nullptr;  // of the open batch; null: flat colour
    BlendFunc blend_;
    bool opaque_ = false;  // drawn without blending
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<PendingQuad> pending_;
    std::vector<PendingQuad> visible_;  // scratch of drawPending()
    std::vector<PendingQuad> copies_;   // direct copies waiting to go to the driver together
    std::vector<SDL_Rect> copyRects_;   // scratch of the copies

    BatchObserver observer_;
};

}  // namespace engine
