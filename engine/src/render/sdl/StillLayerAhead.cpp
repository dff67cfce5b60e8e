// Renderer, composing ahead: the start of a frame to come, composed over the frames before it.
// A page of the How to Play pages costs a screen and a half of drawing (the room, the dimming
// over it, the card and its picture), more than a frame has at two threads of a software GL. The
// front end visits the scene as it will be once the page on top is tapped away, and the quads
// that visit queues are drawn into a texture of the layer's size, a band of rows in each frame
// that draws little. The frame of the tap starts with those very quads: it takes the texture as
// its still layer and copies only where the page on top was.
//
// Sections: the prediction; composing; taking it.
#include <SDL.h>

#include <algorithm>

#include "engine/render/Renderer.h"
#include "render/sdl/RenderBatch.h"

namespace engine {

namespace {

// A frame drawing more than this share of the screen has no room for a band; a band is this
// share of the rows.
constexpr float kQuietShare = 0.25f;
constexpr int kBands = 4;

bool drawSame(const std::vector<PendingQuad>& a, const std::vector<PendingQuad>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](const PendingQuad& x, const PendingQuad& y) {
                                                  return x.drawsTheSameAs(y);
                                              });
}

}  // namespace

// --- The prediction --------------------------------------------------------------------------

void Renderer::beginPredicting() {
    flush();
    still_->ahead.asked = true;
    predicted_.clear();
    predicting_ = true;
    predictionOpen_ = true;
}

// The prediction ends: a start other than the one composing starts anew; one band more is
// composed when the frame just drawn left room for it.
void Renderer::composeAhead() {
    flush();
    predicting_ = false;
    predictionOpen_ = false;
    StillLayer& still = *still_;
    StillLayer::Ahead& ahead = still.ahead;
    int w = 0, h = 0;
    const bool usable = still.enabled && still.width > 0 && frameTargetSize(w, h) &&
                        w == still.width && h == still.height && !predicted_.empty() &&
                        std::all_of(predicted_.begin(), predicted_.end(),
                                    [](const PendingQuad& q) { return q.still; });
    ahead.inLayer = false;
    if (!usable) {
        ahead.quads.clear();
        ahead.rowsComposed = 0;
        return;
    }
    // Taken already (it was a start of the frames drawn since): the layer holds it.
    ahead.inLayer = drawSame(predicted_, still.quads) && still.clearColour == still.frameClear;
    if (ahead.inLayer) {
        ahead.quads.clear();
        ahead.rowsComposed = 0;
        predicted_.clear();
        return;
    }
    if (!drawSame(predicted_, ahead.quads) || !(ahead.clear == still.frameClear)) {
        ahead.quads.swap(predicted_);
        ahead.clear = still.frameClear;
        ahead.rowsComposed = 0;
    }
    predicted_.clear();
    if (ahead.rowsComposed < still.height && lastFrameWasQuiet()) {
        composeAheadBand();
    }
}

bool Renderer::composedAheadReady() const {
    const StillLayer& still = *still_;
    return still.ahead.inLayer ||
           (!still.ahead.quads.empty() && still.ahead.rowsComposed >= still.height);
}

void Renderer::forgetComposedAhead() {
    StillLayer::Ahead& ahead = still_->ahead;
    ahead.asked = false;
    ahead.inLayer = false;
    if (ahead.texture) {
        SDL_DestroyTexture(ahead.texture);
        ahead.texture = nullptr;
    }
    ahead.quads.clear();
    ahead.rowsComposed = 0;
}

// The first `count` quads of the frame's run, which the last frames drew alike, are to be the
// layer: composed ahead like a page to come, then taken by the frame that starts with them.
void Renderer::composeLayerAhead(std::size_t count) {
    StillLayer& still = *still_;
    StillLayer::Ahead& ahead = still.ahead;
    const std::vector<PendingQuad>& run = batch_->pending;
    const std::vector<PendingQuad> start(run.begin(), run.begin() + std::ptrdiff_t(count));
    if (!std::all_of(start.begin(), start.end(), [](const PendingQuad& q) { return q.still; })) {
        return;
    }
    if (!drawSame(start, ahead.quads) || !(ahead.clear == still.frameClear)) {
        ahead.quads = start;
        ahead.clear = still.frameClear;
        ahead.rowsComposed = 0;
    }
}

bool Renderer::lastFrameWasQuiet() const {
    return areaDrawnLastFrame_ <= kQuietShare * float(still_->width) * float(still_->height);
}

// After a frame that drew little, one band of what is to come: of the start the front end
// named (composed after its visit, which follows), else of the layer to be made.
void Renderer::workWhileIdle() {
    StillLayer& still = *still_;
    StillLayer::Ahead& ahead = still.ahead;
    if (!still.enabled || still.width <= 0 || !lastFrameWasQuiet()) {
        return;
    }
    const bool composing = !ahead.quads.empty() && ahead.rowsComposed < still.height;
    if (ahead.asked && (composing || ahead.quads.empty())) {
        return;
    }
    if (composing) {
        composeAheadBand();
    }
}

// --- Composing -------------------------------------------------------------------------------

// The next band of rows, drawn as the frame's first run would draw it (over the clear colour
// unless a room paints them all), inside the band.
void Renderer::composeAheadBand() {
    StillLayer& still = *still_;
    StillLayer::Ahead& ahead = still.ahead;
    if (!ahead.texture && still.quads.empty() && still.texture) {
        // A layer that holds nothing lends its texture: one screen's worth of memory serves.
        ahead.texture = still.texture;
        still.texture = nullptr;
    }
    if (!ahead.texture) {
        // Its pages are given by the bands as they are drawn, not all in one frame.
        ahead.texture = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                          still.width, still.height);
        if (!ahead.texture) {
            return;  // short of memory: the frame to come draws itself
        }
        SDL_SetTextureScaleMode(ahead.texture, SDL_ScaleModeNearest);
    }
    const int band = (still.height + kBands - 1) / kBands;
    const SDL_Rect rows{0, ahead.rowsComposed, still.width,
                        std::min(band, still.height - ahead.rowsComposed)};
    std::vector<PendingQuad> run;
    run.swap(batch_->pending);
    batch_->pending = ahead.quads;
    SDL_Texture* target = sdlTarget_;
    // The band is drawn after the frame ends: it counts in that frame, not the next.
    const float drawnBefore = areaDrawnThisFrame_;
    const int callsBefore = drawCallsThisFrame_;
    setSDLTarget(ahead.texture);
    SDL_RenderSetClipRect(sdl_, &rows);
    if (!paintsWholeTarget(ahead.quads.front())) {
        batch_->pending.insert(batch_->pending.begin(), flatRect(rows, ahead.clear));
    }
    drawPending();
    SDL_RenderSetClipRect(sdl_, nullptr);
    setSDLTarget(target);
    applyClip();
    batch_->pending.swap(run);
    areaDrawnThisFrame_ = drawnBefore;
    drawCallsLastFrame_ += drawCallsThisFrame_ - callsBefore;
    drawCallsThisFrame_ = callsBefore;
    ahead.rowsComposed += rows.h;
}

// --- Taking it -------------------------------------------------------------------------------

// A frame that starts with the whole of what was composed ahead takes it as its layer, unless the
// layer holds as much of the frame's start already.
void Renderer::takeComposedAhead() {
    StillLayer& still = *still_;
    StillLayer::Ahead& ahead = still.ahead;
    const std::vector<PendingQuad>& run = batch_->pending;
    if (ahead.quads.empty() || ahead.rowsComposed < still.height ||
        !(ahead.clear == still.frameClear) || run.size() < ahead.quads.size() ||
        !std::equal(
            ahead.quads.begin(), ahead.quads.end(), run.begin(),
            [](const PendingQuad& x, const PendingQuad& y) { return x.drawsTheSameAs(y); })) {
        return;
    }
    std::size_t held = 0;
    while (held < still.quads.size() && held < run.size() &&
           still.quads[held].drawsTheSameAs(run[held])) {
        ++held;
    }
    // The layer holding as much, with more after it, would have to be drawn anew where the rest
    // was: what was composed is taken then too.
    const bool holdsMore = still.quads.size() > held;
    if (held > ahead.quads.size() || (held == ahead.quads.size() && !holdsMore)) {
        return;
    }
    std::swap(still.texture, ahead.texture);
    still.quads.swap(ahead.quads);
    still.clearColour = ahead.clear;
    ahead.quads.clear();
    ahead.rowsComposed = 0;
    // The old layer's texture is the next to compose into; with nothing named to come, its
    // memory goes until a layer is to be made again.
    if (!ahead.asked && ahead.texture) {
        SDL_DestroyTexture(ahead.texture);
        ahead.texture = nullptr;
    }
}

}  // namespace engine
