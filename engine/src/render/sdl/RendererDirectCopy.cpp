// Renderer, direct copies: pictures of the target's size copied 1:1 by the GL driver, not drawn.
// On a software GL a screen drawn through a shader costs about twenty times a screen copied. The
// still layer is copied this way, and what was composed ahead once it is the layer.
//
// Sections: what is copied; the copies.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/render/Renderer.h"
#include "render/sdl/Occlusion.h"
#include "render/sdl/RenderBatch.h"
#include "render/sdl/TextureCopier.h"

namespace engine {

// --- What is copied --------------------------------------------------------------------------

namespace {

bool untinted(const occlusion::Quad& quad) {
    return std::all_of(std::begin(quad.v), std::end(quad.v), [](const SDL_Vertex& v) {
        return v.color.r == 255 && v.color.g == 255 && v.color.b == 255 && v.color.a == 255;
    });
}

}  // namespace

// Pixels [x0, x1) x [y0, y1) of a picture of the layer's size, 1:1 onto the same pixels of the
// target.
PendingQuad Renderer::copyOf(SDL_Texture* texture, int x0, int y0, int x1, int y1) const {
    const float w = float(still_->width), h = float(still_->height);
    PendingQuad copy;
    copy.texture = texture;
    copy.blend = BlendFunc::ALPHA_PREMULTIPLIED;
    copy.opaque = true;
    copy.axisAligned = true;
    copy.still = false;
    copy.directCopy = true;
    const float x[4] = {float(x0), float(x1), float(x0), float(x1)};
    const float y[4] = {float(y1), float(y1), float(y0), float(y0)};
    for (int i = 0; i < 4; ++i) {
        SDL_Vertex& v = copy.quad.v[i];
        v.position = SDL_FPoint{x[i], y[i]};
        v.color = SDL_Color{255, 255, 255, 255};
        v.tex_coord = SDL_FPoint{x[i] / w, y[i] / h};
    }
    return copy;
}

// A rectangle of target pixels filled with one colour, unblended: what a clear leaves there.
PendingQuad Renderer::flatRect(const SDL_Rect& rect, const Color4B& colour) const {
    PendingQuad fill;
    fill.blend = BlendFunc::ALPHA_PREMULTIPLIED;
    fill.opaque = true;
    fill.axisAligned = true;
    const float x[4] = {float(rect.x), float(rect.x + rect.w), float(rect.x),
                        float(rect.x + rect.w)};
    const float y[4] = {float(rect.y + rect.h), float(rect.y + rect.h), float(rect.y),
                        float(rect.y)};
    for (int i = 0; i < 4; ++i) {
        fill.quad.v[i] =
            SDL_Vertex{SDL_FPoint{x[i], y[i]}, SDL_Color{colour.r, colour.g, colour.b, colour.a},
                       SDL_FPoint{0.f, 0.f}};
    }
    return fill;
}

// A copy that is still 1:1 and whole pixels once culled, untinted, onto another target.
bool Renderer::isDirectCopy(const PendingQuad& quad) const {
    if (!quad.directCopy || !copier_->available() || !sdlTarget_ || sdlTarget_ == quad.texture) {
        return false;
    }
    const float w = float(still_->width), h = float(still_->height);
    for (const SDL_Vertex& v : quad.quad.v) {
        const bool wholePixel =
            v.position.x == std::round(v.position.x) && v.position.y == std::round(v.position.y);
        const bool oneToOne = std::fabs(v.tex_coord.x * w - v.position.x) < 0.01f &&
                              std::fabs(v.tex_coord.y * h - v.position.y) < 0.01f;
        if (!wholePixel || !oneToOne) {
            return false;
        }
    }
    return untinted(quad.quad) && occlusion::isAxisAligned(quad.quad);
}

// --- The copies ------------------------------------------------------------------------------

// The queued copies, a run of them from one picture at a time (inside the clip, as a draw
// would be); drawn when the driver cannot copy.
void Renderer::copyQueuedCopies() {
    RenderBatch& batch = *batch_;
    std::size_t first = 0;
    while (first < batch.copies.size()) {
        SDL_Texture* from = batch.copies[first].texture;
        std::size_t end = first;
        batch.copyRects.clear();
        for (; end < batch.copies.size() && batch.copies[end].texture == from; ++end) {
            const occlusion::Box b = occlusion::boundsOf(batch.copies[end].quad);
            SDL_Rect rect{std::max(0, int(b.x0)), std::max(0, int(b.y0)), 0, 0};
            rect.w = std::min(still_->width, int(b.x1)) - rect.x;
            rect.h = std::min(still_->height, int(b.y1)) - rect.y;
            if (rect.w > 0 && rect.h > 0 && clipToCurrent(sdl_, rect)) {
                batch.copyRects.push_back(rect);
            }
        }
        if (copier_->copy(from, sdlTarget_, batch.copyRects)) {
            ++drawCallsThisFrame_;
        } else if (!batch.copyRects.empty()) {
            for (std::size_t i = first; i < end; ++i) {
                appendToBatch(batch.copies[i]);
            }
            drawBatch();
        }
        first = end;
    }
    batch.copies.clear();
}

}  // namespace engine
