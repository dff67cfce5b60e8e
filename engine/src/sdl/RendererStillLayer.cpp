// Renderer, the still layer: the start of a frame that the last frame drew alike is kept drawn
// in a texture and copied 1:1. Under a popup the room, the cats, the dimming and the card stay
// put for seconds while a few labels and particles change on top; a full-screen room is scaled
// with filtering every frame. Both then cost one unblended screen copy.
//
// The layer is matched quad by quad against what the frame queues (picture and upload, blend,
// corners, colours and texture coordinates), so anything under it that changes (an animation,
// a label drawn anew, another room) ends the match there: the frame draws the rest itself.
#include <SDL.h>

#include <algorithm>

#include "engine/Log.h"
#include "engine/Renderer.h"
#include "sdl/Occlusion.h"
#include "sdl/RenderBatch.h"

namespace engine {

namespace {

// A new layer costs a screen copy more than the frame that makes it; it pays when what it holds
// covers about a screen (the room alone already does).
constexpr float kMinScreensToStart = 0.9f;

// The quads at the start of `a` that `b` starts with too.
std::size_t commonStart(const std::vector<PendingQuad>& a, const std::vector<PendingQuad>& b) {
    const std::size_t most = std::min(a.size(), b.size());
    std::size_t n = 0;
    while (n < most && a[n].drawsTheSameAs(b[n])) {
        ++n;
    }
    return n;
}

}  // namespace

// A start that stays the same for a few frames only (a cat that stops for a moment) would make
// the layer be drawn anew each time it changes again: it takes in what stayed for all of the
// last few frames.
std::size_t Renderer::stillForFrames(std::size_t alikeNow) {
    StillLayer& still = *still_;
    auto& recent = still.alikeRecently;
    std::rotate(recent.begin(), recent.begin() + 1, recent.end());
    recent.back() = alikeNow;
    still.recentFrames = std::min(still.recentFrames + 1, recent.size());
    return still.recentFrames < recent.size() ? 0 : *std::min_element(recent.begin(), recent.end());
}

void Renderer::setReusesStillStart(bool reuse) {
    still_->enabled = reuse && customBlending_;
    if (!still_->enabled) {
        releaseStillLayer();
        still_->lastRun.clear();
        still_->recentFrames = 0;
    }
}

bool Renderer::reusesStillStart() const {
    return still_->enabled;
}

void Renderer::releaseStillLayer() {
    if (still_->texture) {
        SDL_DestroyTexture(still_->texture);
        still_->texture = nullptr;
    }
    still_->quads.clear();
}

bool Renderer::stillLayerWorthIt(std::size_t count) const {
    const std::vector<PendingQuad>& run = batch_->pending;
    const occlusion::Box target{0.f, 0.f, float(still_->width), float(still_->height)};
    float area = 0.f;
    for (std::size_t i = 0; i < count; ++i) {
        const occlusion::Box b = occlusion::boundsOf(run[i].quad);
        area += occlusion::Box{std::max(b.x0, target.x0), std::max(b.y0, target.y0),
                               std::min(b.x1, target.x1), std::min(b.y1, target.y1)}
                    .area();
    }
    return area >= kMinScreensToStart * target.area();
}

// Draws quads [from, to) of the pending run into the layer (cleared first when it holds none),
// and back to the frame's target.
bool Renderer::extendStillLayer(std::size_t from, std::size_t to) {
    StillLayer& still = *still_;
    if (!still.texture) {
        still.texture = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                          still.width, still.height);
        if (!still.texture) {
            return false;  // short of memory: the frame is drawn the plain way
        }
        // Copied 1:1 onto pixel centres: nearest gives exactly the texels.
        SDL_SetTextureScaleMode(still.texture, SDL_ScaleModeNearest);
    }
    std::vector<PendingQuad> run;
    run.swap(batch_->pending);
    batch_->pending.assign(run.begin() + std::ptrdiff_t(from), run.begin() + std::ptrdiff_t(to));
    setSDLTarget(still.texture);
    if (still.quads.empty()) {
        still.clearColour = still.frameClear;
        SDL_SetRenderDrawColor(sdl_, still.clearColour.r, still.clearColour.g, still.clearColour.b,
                               still.clearColour.a);
        SDL_RenderClear(sdl_);
    }
    drawPending();
    setSDLTarget(targetStack_.back().texture);
    still.quads.insert(still.quads.end(), run.begin() + std::ptrdiff_t(from),
                       run.begin() + std::ptrdiff_t(to));
    batch_->pending.swap(run);
    return true;
}

// The frame's first run at its target: as much of its start as the layer holds comes from the
// layer, which first takes in whatever more of the start the last frame drew alike. True when
// the run now starts with the layer's copy, which paints every pixel of the target.
bool Renderer::startFromStillLayer() {
    StillLayer& still = *still_;
    std::vector<PendingQuad>& run = batch_->pending;
    if (!still.enabled || !clipStack_.empty() || targetStack_.empty()) {
        return false;
    }
    int w = 0, h = 0;
    if (SDL_QueryTexture(targetStack_.back().texture, nullptr, nullptr, &w, &h) != 0) {
        return false;
    }
    if (w != still.width || h != still.height) {
        releaseStillLayer();
        still.width = w;
        still.height = h;
    }
    if (!(still.frameClear == still.clearColour) ||
        commonStart(run, still.quads) < still.quads.size()) {
        still.quads.clear();  // it holds something this frame does not start with
    }
    const std::size_t alike = stillForFrames(commonStart(run, still.lastRun));
    const std::size_t held = still.quads.size();
    if (alike > held && (held > 0 || stillLayerWorthIt(alike)) && !extendStillLayer(held, alike)) {
        releaseStillLayer();
    }
    still.lastRun = run;
    if (still.quads.empty()) {
        return false;
    }
    PendingQuad copy;
    copy.texture = still.texture;
    copy.blend = BlendFunc::ALPHA_PREMULTIPLIED;
    copy.opaque = true;
    copy.axisAligned = true;
    copy.still = false;
    const float x[4] = {0.f, float(w), 0.f, float(w)};
    const float y[4] = {float(h), float(h), 0.f, 0.f};
    for (int i = 0; i < 4; ++i) {
        SDL_Vertex& v = copy.quad.v[i];
        v.position = SDL_FPoint{x[i], y[i]};
        v.color = SDL_Color{255, 255, 255, 255};
        v.tex_coord = SDL_FPoint{x[i] / float(w), y[i] / float(h)};
    }
    const std::size_t taken = still.quads.size();
    run.erase(run.begin(), run.begin() + std::ptrdiff_t(taken));
    run.insert(run.begin(), copy);
    still.usedThisFrame = taken;
    return true;
}

}  // namespace engine
