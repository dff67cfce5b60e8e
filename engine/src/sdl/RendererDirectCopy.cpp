// Renderer, direct copies: pictures of the target's size copied 1:1 by the GL driver, not drawn.
// On a software GL a screen drawn through a shader costs about twenty times a screen copied.
// Two pictures are copied this way: the still layer, and an opaque picture scaled over the whole
// target (a room), kept drawn at the target's size a band of rows at a time over the quiet frames
// after it is first drawn.
//
// Sections: what is copied; the copies; rooms scaled once.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/Renderer.h"
#include "sdl/Occlusion.h"
#include "sdl/RenderBatch.h"
#include "sdl/TextureCopier.h"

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

// --- Rooms scaled once -----------------------------------------------------------------------

// An opaque, untinted picture scaled over the whole of a target of the layer's size, when the
// driver can copy.
bool Renderer::wantsScaledCopy(const PendingQuad& quad) const {
    if (!still_->enabled || !copier_->available() || !quad.opaque || !quad.still || !quad.source ||
        quad.directCopy || !quad.axisAligned || !sdlTarget_ || still_->width <= 0 ||
        !untinted(quad.quad)) {
        return false;
    }
    int w = 0, h = 0;
    if (SDL_QueryTexture(sdlTarget_, nullptr, nullptr, &w, &h) != 0 || w != still_->width ||
        h != still_->height) {
        return false;
    }
    return occlusion::boundsOf(quad.quad).contains(occlusion::Box{0.f, 0.f, float(w), float(h)});
}

bool Renderer::holdsScaledCopyOf(const PendingQuad& quad) const {
    const ScaledCopy& copy = *scaled_;
    return copy.filled && copy.width == still_->width && copy.height == still_->height &&
           copy.holds.drawsTheSameAs(quad) && wantsScaledCopy(quad);
}

// A texture of the layer's size for it, made once (null when there is no memory for it or the
// driver cannot copy).
SDL_Texture* Renderer::scaledCopyTexture() {
    ScaledCopy& copy = *scaled_;
    if (!copier_->available()) {
        return nullptr;
    }
    if (copy.texture && (copy.width != still_->width || copy.height != still_->height)) {
        SDL_DestroyTexture(copy.texture);
        copy.texture = nullptr;
        copy.filled = false;
    }
    if (!copy.texture) {
        copy.texture = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                         still_->width, still_->height);
        if (!copy.texture) {
            return nullptr;
        }
        SDL_SetTextureScaleMode(copy.texture, SDL_ScaleModeNearest);
        copy.width = still_->width;
        copy.height = still_->height;
    }
    return copy.texture;
}

// Draws the quad alone into `texture` (only into `rows` of it when given), and back to the target
// with its clip: SDL drops the clip when it changes targets.
void Renderer::drawQuadInto(SDL_Texture* texture, const PendingQuad& quad, const SDL_Rect* rows) {
    drawBatch();  // what is queued goes to the target it was meant for
    const bool clipping = SDL_RenderIsClipEnabled(sdl_);
    SDL_Rect clip{};
    SDL_RenderGetClipRect(sdl_, &clip);
    SDL_Texture* target = sdlTarget_;
    setSDLTarget(texture);
    SDL_RenderSetClipRect(sdl_, rows);
    appendToBatch(quad);
    drawBatch();
    SDL_RenderSetClipRect(sdl_, nullptr);
    setSDLTarget(target);
    SDL_RenderSetClipRect(sdl_, clipping ? &clip : nullptr);
    areaDrawnThisFrame_ += float(rows ? rows->w * rows->h : still_->width * still_->height);
}

namespace {

constexpr int kFillBands = 4;

}  // namespace

// A room is drawn as it is the first time, in a frame that has enough to do (a new level); it is
// kept at the screen's size afterwards, a band of rows per frame while frames draw little.
void Renderer::fillScaledCopyWhileIdle() {
    if (!copier_->available()) {
        return;
    }
    // The room the frame just drawn started with.
    const std::vector<PendingQuad>& run = still_->lastRun;
    const auto room = std::find_if(run.begin(), run.end(),
                                   [this](const PendingQuad& q) { return wantsScaledCopy(q); });
    if (room == run.end() || holdsScaledCopyOf(*room) || !scaledCopyTexture()) {
        return;
    }
    ScaledCopy& copy = *scaled_;
    if (copy.rowsFilled == 0 || !copy.filling.drawsTheSameAs(*room)) {
        copy.filling = *room;
        copy.rowsFilled = 0;
        copy.filled = false;  // its pixels are no longer all of one picture
    }
    const int band = (copy.height + kFillBands - 1) / kFillBands;
    const SDL_Rect rows{0, copy.rowsFilled, copy.width,
                        std::min(band, copy.height - copy.rowsFilled)};
    drawQuadInto(copy.texture, copy.filling, &rows);
    copy.rowsFilled += rows.h;
    if (copy.rowsFilled >= copy.height) {
        copy.holds = copy.filling;
        copy.filled = true;
        copy.rowsFilled = 0;
    }
}

// Each such picture of the run kept already becomes a copy of its kept drawing over the whole
// target (or the part of it the quad is drawn inside).
void Renderer::useScaledCopies() {
    for (PendingQuad& quad : batch_->pending) {
        if (!holdsScaledCopyOf(quad)) {
            continue;
        }
        SDL_Texture* texture = scaled_->texture;
        // Drawn inside a rectangle, it is copied there alone.
        SDL_Rect part{0, 0, still_->width, still_->height};
        if (quad.scissored) {
            SDL_IntersectRect(&part, &quad.scissor, &part);
        }
        PendingQuad copy = copyOf(texture, part.x, part.y, part.x + part.w, part.y + part.h);
        copy.cover = occlusion::Box{float(part.x), float(part.y), float(part.x + part.w),
                                    float(part.y + part.h)};
        quad = copy;
    }
}

}  // namespace engine
