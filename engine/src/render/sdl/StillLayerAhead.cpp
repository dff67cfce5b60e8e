// StillLayer, composing ahead: the start of a frame to come, composed over the frames before it.
// A page of a stack of help pages costs a screen and a half of drawing (a full-screen picture,
// the dimming over it, a panel and its picture), more than a frame has at two threads of a
// software GL. The
// front end visits the scene as it will be once the page on top is tapped away, and the quads
// that visit queues are drawn into a texture of the layer's size, a band of rows in each frame
// that draws little. The frame of the tap starts with those very quads: it takes the texture as
// its still layer and copies only where the page on top was.
//
// Sections: the prediction; composing; taking it.
#include <algorithm>

#include "render/sdl/QuadBatch.h"
#include "render/sdl/StillLayer.h"

namespace engine {

namespace {

// A frame drawing more than this share of the screen has no time for a band; a band is this
// share of the rows.
constexpr float kQuietShare = 0.25f;
constexpr int kBands = 4;

bool drawSame(const std::vector<PendingQuad>& a, const std::vector<PendingQuad>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](const PendingQuad& x, const PendingQuad& y) {
                                                  return x.drawsTheSameAs(y);
                                              });
}

// A rectangle of target pixels filled with one colour, unblended: what a clear leaves there.
PendingQuad flatRect(const SDL_Rect& rect, const Color4B& colour) {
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

}  // namespace

// --- The prediction --------------------------------------------------------------------------

// The prediction ends: a start other than the one composing starts anew; one band more is
// composed when the frame just drawn left time for it.
bool StillLayer::composeAhead(std::vector<PendingQuad>& predicted, const FrameTarget& target) {
    Ahead& ahead = ahead_;
    const bool usable = enabled_ && width_ > 0 && target.sized && target.width == width_ &&
                        target.height == height_ && !predicted.empty() &&
                        std::all_of(predicted.begin(), predicted.end(),
                                    [](const PendingQuad& q) { return q.still; });
    ahead.inLayer = false;
    if (!usable) {
        ahead.quads.clear();
        ahead.rowsComposed = 0;
        return false;
    }
    // Taken already (it was a start of the frames drawn since): the layer holds it.
    ahead.inLayer = drawSame(predicted, quads_) && clearColour_ == frameClear_;
    if (ahead.inLayer) {
        ahead.quads.clear();
        ahead.rowsComposed = 0;
        predicted.clear();
        return false;
    }
    if (!drawSame(predicted, ahead.quads) || !(ahead.clear == frameClear_)) {
        ahead.quads.swap(predicted);
        ahead.clear = frameClear_;
        ahead.rowsComposed = 0;
    }
    predicted.clear();
    return ahead.rowsComposed < height_ && lastFrameWasQuiet() && composeAheadBand(target);
}

bool StillLayer::composedAheadReady() const {
    return ahead_.inLayer || (!ahead_.quads.empty() && ahead_.rowsComposed >= height_);
}

void StillLayer::forgetComposedAhead() {
    Ahead& ahead = ahead_;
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
void StillLayer::composeLayerAhead(std::size_t count) {
    Ahead& ahead = ahead_;
    const std::vector<PendingQuad>& run = batch_.pending();
    const std::vector<PendingQuad> start(run.begin(), run.begin() + std::ptrdiff_t(count));
    if (!std::all_of(start.begin(), start.end(), [](const PendingQuad& q) { return q.still; })) {
        return;
    }
    if (!drawSame(start, ahead.quads) || !(ahead.clear == frameClear_)) {
        ahead.quads = start;
        ahead.clear = frameClear_;
        ahead.rowsComposed = 0;
    }
}

bool StillLayer::lastFrameWasQuiet() const {
    return batch_.counts().areaDrawnLastFrame <= kQuietShare * float(width_) * float(height_);
}

// After a frame that drew little, one band of what is to come: of the start the front end
// named (composed after its visit, which follows), else of the layer to be made.
bool StillLayer::workWhileIdle(const FrameTarget& target) {
    Ahead& ahead = ahead_;
    if (!enabled_ || width_ <= 0 || !lastFrameWasQuiet()) {
        return false;
    }
    const bool composing = !ahead.quads.empty() && ahead.rowsComposed < height_;
    if (ahead.asked && (composing || ahead.quads.empty())) {
        return false;
    }
    return composing && composeAheadBand(target);
}

// --- Composing -------------------------------------------------------------------------------

// The next band of rows, drawn as the frame's first run would draw it (over the clear colour
// unless a full-screen picture paints them all), inside the band.
bool StillLayer::composeAheadBand(const FrameTarget& target) {
    Ahead& ahead = ahead_;
    if (!ahead.texture && quads_.empty() && texture_) {
        // A layer that holds nothing lends its texture: one screen's worth of memory serves.
        ahead.texture = texture_;
        texture_ = nullptr;
    }
    if (!ahead.texture) {
        // Its pages are given by the bands as they are drawn, not all in one frame.
        ahead.texture = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                          width_, height_);
        if (!ahead.texture) {
            return false;  // short of memory: the frame to come draws itself
        }
        SDL_SetTextureScaleMode(ahead.texture, SDL_ScaleModeNearest);
    }
    const int band = (height_ + kBands - 1) / kBands;
    const SDL_Rect rows{0, ahead.rowsComposed, width_,
                        std::min(band, height_ - ahead.rowsComposed)};
    std::vector<PendingQuad> run;
    run.swap(batch_.pending());
    batch_.pending() = ahead.quads;
    SDL_Texture* drawingInto = batch_.target();
    // The band is drawn after the frame ends: it counts in that frame, not the next.
    const float drawnBefore = batch_.counts().areaDrawnThisFrame;
    const int callsBefore = batch_.counts().drawCallsThisFrame;
    batch_.setTarget(ahead.texture);
    SDL_RenderSetClipRect(sdl_, &rows);
    if (!paintsWholeTarget(ahead.quads.front(), target)) {
        batch_.pending().insert(batch_.pending().begin(), flatRect(rows, ahead.clear));
    }
    batch_.drawPending();
    SDL_RenderSetClipRect(sdl_, nullptr);
    batch_.setTarget(drawingInto);
    batch_.pending().swap(run);
    batch_.counts().areaDrawnThisFrame = drawnBefore;
    batch_.counts().drawCallsLastFrame += batch_.counts().drawCallsThisFrame - callsBefore;
    batch_.counts().drawCallsThisFrame = callsBefore;
    ahead.rowsComposed += rows.h;
    return true;
}

// --- Taking it -------------------------------------------------------------------------------

// A frame that starts with the whole of what was composed ahead takes it as its layer, unless the
// layer holds as much of the frame's start already.
void StillLayer::takeComposedAhead() {
    Ahead& ahead = ahead_;
    const std::vector<PendingQuad>& run = batch_.pending();
    if (ahead.quads.empty() || ahead.rowsComposed < height_ || !(ahead.clear == frameClear_) ||
        run.size() < ahead.quads.size() ||
        !std::equal(
            ahead.quads.begin(), ahead.quads.end(), run.begin(),
            [](const PendingQuad& x, const PendingQuad& y) { return x.drawsTheSameAs(y); })) {
        return;
    }
    std::size_t held = 0;
    while (held < quads_.size() && held < run.size() && quads_[held].drawsTheSameAs(run[held])) {
        ++held;
    }
    // The layer holding as much, with more after it, would have to be drawn anew where the rest
    // was: what was composed is taken then too.
    const bool holdsMore = quads_.size() > held;
    if (held > ahead.quads.size() || (held == ahead.quads.size() && !holdsMore)) {
        return;
    }
    std::swap(texture_, ahead.texture);
    quads_.swap(ahead.quads);
    clearColour_ = ahead.clear;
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
