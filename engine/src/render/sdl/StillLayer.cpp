// StillLayer: the start of a frame that the last frames drew alike is kept drawn in a texture
// and copied 1:1. Under a modal overlay the background, the sprites on it, the dimming and the
// panel stay put for seconds while a few labels and particles change on top; a full-screen
// picture is scaled with filtering every frame. The frame target keeps its pixels from frame to
// frame, so a frame draws only where it differs from the last one: the tiles that the quads which
// changed reach get the layer's copy and the rest of the frame drawn inside them (a sprite moving
// under a panel costs its own tiles, a still screen nothing).
//
// The layer is matched quad by quad against what the frame queues (picture and upload, blend,
// corners, colours and texture coordinates), so anything under it that changes (an animation,
// a label drawn anew, another background) ends the match there: the frame draws the rest itself.
// Every shortcut here draws exactly the pixels the plain way draws (tests compare them byte for
// byte): parts of quads are drawn inside rectangles, never cut into other quads, and dimming is
// blended, never folded into what it dims.
//
// Sections: what stays; switches; making the layer; the frame's start; copies and tiles.
#include "render/sdl/StillLayer.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/base/Log.h"
#include "render/sdl/Occlusion.h"
#include "render/sdl/QuadBatch.h"

namespace engine {

namespace {

// A new layer costs a screen copy more than the frame that makes it; it pays when what it holds
// covers about a screen (a full-screen background alone already does).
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

// --- What stays ------------------------------------------------------------------------------

// A start that stays the same for a few frames only (a sprite that stops for a moment) would make
// the layer be drawn anew each time it changes again: it takes in what stayed for all of the
// last few frames.
std::size_t StillLayer::stillForFrames(std::size_t alikeNow) {
    auto& recent = alikeRecently_;
    std::rotate(recent.begin(), recent.begin() + 1, recent.end());
    recent.back() = alikeNow;
    recentFrames_ = std::min(recentFrames_ + 1, recent.size());
    return recentFrames_ < recent.size() ? 0 : *std::min_element(recent.begin(), recent.end());
}

// --- Switches --------------------------------------------------------------------------------

StillLayer::StillLayer(SDL_Renderer* sdlRenderer, QuadBatch& batch, bool enabled)
    : sdl_(sdlRenderer), batch_(batch), enabled_(enabled) {}

StillLayer::~StillLayer() {
    destroy();
}

void StillLayer::setEnabled(bool on) {
    if (on == enabled_) {
        return;
    }
    enabled_ = on;
    if (!on) {
        forgetTargetPixels();
        destroy();
    }
}

void StillLayer::forgetTargetPixels() {
    release();
    lastRun_.clear();
    recentFrames_ = 0;
    composedTarget_ = nullptr;
    ahead_.quads.clear();
    ahead_.rowsComposed = 0;
}

// --- Making the layer ------------------------------------------------------------------------

// The layer holds nothing more; its texture is kept for the next start (making one costs a
// frame several milliseconds on a software GL).
void StillLayer::release() {
    quads_.clear();
}

// The layer and what is composed ahead go together: both only serve the fast way.
void StillLayer::destroy() {
    if (texture_) {
        SDL_DestroyTexture(texture_);
        texture_ = nullptr;
    }
    quads_.clear();
    forgetComposedAhead();
    prepared_ = false;
}

bool StillLayer::create() {
    if (texture_) {
        return true;
    }
    texture_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width_,
                                 height_);
    if (!texture_) {
        return false;  // short of memory: frames are drawn the plain way
    }
    // Copied 1:1 onto pixel centres: nearest gives exactly the texels.
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    return true;
}

// A target of another size has another layer.
void StillLayer::fitTo(int w, int h) {
    if (w != width_ || h != height_) {
        destroy();
        width_ = w;
        height_ = h;
        batch_.setCopySize(w, h);
    }
}

// The first frame makes the layer's texture (a screen's worth of memory) and the frames of play
// that would meet it later do not: making one costs several milliseconds.
void StillLayer::prepare(int w, int h) {
    if (!enabled_ || w <= 0 || h <= 0) {
        return;
    }
    fitTo(w, h);
    prepared_ = true;
    if (!create()) {
        return;
    }
    // The driver gives the memory its pages on first use: that is done now too.
    SDL_Texture* previous = batch_.target();
    batch_.setTarget(texture_);
    SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
    SDL_RenderClear(sdl_);
    warmUpDrawingStates();
    batch_.setTarget(previous);
}

// A software GL compiles a drawing state (picture or flat colour, filtering, blending) the first
// time it is used, a few milliseconds each: in the middle of play that is a late frame (the
// first dimming quad drawn, the first particles). The usual ones are used once now, on one pixel
// of the layer, which the first frame that keeps something paints over.
void StillLayer::warmUpDrawingStates() {
    SDL_Texture* picture =
        SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 2, 2);
    if (!picture) {
        return;
    }
    const Uint32 pixels[4] = {0x80ffffffu, 0x80ffffffu, 0x80ffffffu, 0x80ffffffu};
    SDL_UpdateTexture(picture, nullptr, pixels, 8);
    struct State {
        SDL_Texture* texture;
        SDL_ScaleMode filter;
        BlendFunc blend;
        bool opaque;
    };
    const State states[] = {
        {nullptr, SDL_ScaleModeLinear, BlendFunc::ALPHA_NON_PREMULTIPLIED, false},
        {nullptr, SDL_ScaleModeLinear, BlendFunc::ALPHA_PREMULTIPLIED, true},
        {picture, SDL_ScaleModeLinear, BlendFunc::ALPHA_NON_PREMULTIPLIED, false},
        {picture, SDL_ScaleModeLinear, BlendFunc::ALPHA_PREMULTIPLIED, false},
        {picture, SDL_ScaleModeLinear, BlendFunc::ADDITIVE, false},
        {picture, SDL_ScaleModeLinear, BlendFunc::ALPHA_PREMULTIPLIED, true},
        {picture, SDL_ScaleModeNearest, BlendFunc::ALPHA_PREMULTIPLIED, true},
        {picture, SDL_ScaleModeNearest, BlendFunc::ALPHA_NON_PREMULTIPLIED, false},
    };
    const SDL_Rect pixel{0, 0, 1, 1};
    SDL_RenderSetClipRect(sdl_, &pixel);
    for (const State& state : states) {
        if (state.texture) {
            SDL_SetTextureScaleMode(state.texture, state.filter);
        }
        PendingQuad quad;
        quad.texture = state.texture;
        quad.blend = state.blend;
        quad.opaque = state.opaque;
        const float x[4] = {0.f, 1.f, 0.f, 1.f};
        const float y[4] = {1.f, 1.f, 0.f, 0.f};
        for (int i = 0; i < 4; ++i) {
            quad.quad.v[i] = SDL_Vertex{SDL_FPoint{x[i], y[i]}, SDL_Color{255, 255, 255, 200},
                                        SDL_FPoint{x[i], y[i]}};
        }
        batch_.append(quad);
        batch_.drawBatch();
    }
    SDL_RenderSetClipRect(sdl_, nullptr);
    SDL_RenderFlush(sdl_);
    SDL_DestroyTexture(picture);
    batch_.counts().drawCallsThisFrame -= int(std::size(states));
}

bool StillLayer::worthIt(std::size_t count) const {
    const std::vector<PendingQuad>& run = batch_.pending();
    const occlusion::Box target{0.f, 0.f, float(width_), float(height_)};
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
bool StillLayer::extend(std::size_t from, std::size_t to, const FrameTarget& target) {
    if (!create()) {
        return false;
    }
    std::vector<PendingQuad> run;
    run.swap(batch_.pending());
    batch_.pending().assign(run.begin() + std::ptrdiff_t(from), run.begin() + std::ptrdiff_t(to));
    batch_.setTarget(texture_);
    if (quads_.empty()) {
        clearColour_ = frameClear_;
        if (!paintsWholeTarget(run[from], target)) {
            const Color4B& base = clearColour_;
            SDL_SetRenderDrawColor(sdl_, base.r, base.g, base.b, base.a);
            SDL_RenderClear(sdl_);
        }
    }
    batch_.drawPending();
    batch_.setTarget(target.texture);
    quads_.insert(quads_.end(), run.begin() + std::ptrdiff_t(from),
                  run.begin() + std::ptrdiff_t(to));
    batch_.pending().swap(run);
    return true;
}

// The layer is to hold only its first `count` quads: where the others reached, it is drawn anew
// from those alone (a box around them, the rest of the layer untouched). A label that starts to
// move over a still scene then costs its own area, not the scene's.
bool StillLayer::truncate(std::size_t count, const FrameTarget& target) {
    if (count == 0 || !texture_) {
        return false;
    }
    occlusion::Box box{float(width_), float(height_), 0.f, 0.f};
    for (std::size_t i = count; i < quads_.size(); ++i) {
        const occlusion::Box b = occlusion::boundsOf(quads_[i].quad);
        box = occlusion::Box{std::min(box.x0, b.x0), std::min(box.y0, b.y0), std::max(box.x1, b.x1),
                             std::max(box.y1, b.y1)};
    }
    const int x0 = std::max(0, int(std::floor(box.x0)));
    const int y0 = std::max(0, int(std::floor(box.y0)));
    const int x1 = std::min(width_, int(std::ceil(box.x1)));
    const int y1 = std::min(height_, int(std::ceil(box.y1)));
    quads_.resize(count);
    if (x1 <= x0 || y1 <= y0) {
        return true;  // the others drew nothing on it
    }
    const SDL_Rect area{x0, y0, x1 - x0, y1 - y0};
    std::vector<PendingQuad> run;
    run.swap(batch_.pending());
    batch_.pending() = quads_;
    batch_.setTarget(texture_);
    SDL_RenderSetClipRect(sdl_, &area);
    // SDL_RenderClear ignores the clip: the box is filled instead.
    const Color4B& base = clearColour_;
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl_, base.r, base.g, base.b, base.a);
    SDL_RenderFillRect(sdl_, &area);
    batch_.drawPending();
    SDL_RenderSetClipRect(sdl_, nullptr);
    batch_.setTarget(target.texture);
    batch_.pending().swap(run);
    return true;
}

// --- The frame's start -----------------------------------------------------------------------

// The clear waits for the frame's first run: when that starts with a copy of the layer, which
// paints every pixel, clearing first would only cost a screen of fill.
void StillLayer::beginFrame(const FrameTarget& target, std::size_t targetDepth,
                            const Color4B& clear) {
    if (!prepared_ && target.sized) {
        prepare(target.width, target.height);
    }
    firstRunPending_ = true;
    frameDepth_ = targetDepth;
    frameClear_ = clear;
}

void StillLayer::startFrame(const FrameTarget& target) {
    firstRunPending_ = false;
    tracking_ = false;
    std::vector<PendingQuad>& run = batch_.pending();
    const bool nothingQueued = run.empty();
    const bool covered = !nothingQueued && startFromStillLayer(target);
    if (nothingQueued) {
        lastRun_.clear();  // nothing drawn: the next frame has nothing to match
        composedTarget_ = nullptr;
    }
    if (!covered && !(!run.empty() && paintsWholeTarget(run.front(), target))) {
        SDL_SetRenderDrawColor(sdl_, frameClear_.r, frameClear_.g, frameClear_.b, frameClear_.a);
        SDL_RenderClear(sdl_);
    }
}

// An opaque, unblended rectangle over the whole target (a full-screen picture) writes every
// pixel: clearing under it would only cost a screen of fill. The plain way always clears.
bool StillLayer::paintsWholeTarget(const PendingQuad& quad, const FrameTarget& target) const {
    if (!enabled_ || !quad.opaque || !quad.axisAligned || target.clipped || !target.sized) {
        return false;
    }
    const occlusion::Box bounds = occlusion::boundsOf(quad.quad);
    return bounds.contains(occlusion::Box{0.f, 0.f, float(target.width), float(target.height)});
}

std::size_t StillLayer::endFrame() {
    if (!tracking_) {
        composedTarget_ = nullptr;
    }
    tracking_ = false;
    const std::size_t used = usedThisFrame_;
    usedThisFrame_ = 0;
    return used;
}

namespace {

// How many quads `a` and `b` end with alike, leaving their first `start` quads out.
std::size_t commonEnd(const std::vector<PendingQuad>& a, const std::vector<PendingQuad>& b,
                      std::size_t start) {
    std::size_t n = 0;
    while (n + start < a.size() && n + start < b.size() &&
           a[a.size() - 1 - n].drawsTheSameAs(b[b.size() - 1 - n])) {
        ++n;
    }
    return n;
}

// More than this share of the screen changed: the frame is drawn whole over the layer's copy.
constexpr float kMostChangedShare = 0.5f;
// Changed parts are drawn inside at most this many rectangles, each costing a draw of every
// quad that reaches it.
constexpr std::size_t kMostChangedRects = 12;

}  // namespace

// The layer is brought to what this frame starts with: what it holds beyond that goes; what the
// last frames drew alike comes in. A frame that would draw only what changed (a full-screen
// picture paints it all) has its layer made from nothing composed ahead, a band of rows per quiet
// frame, and taken by the first frame that still starts with it: making it at once would cost that
// frame the drawing of all it holds. A frame drawn whole anyway draws it into the layer.
void StillLayer::match(bool drawsOnlyChanges, const FrameTarget& target) {
    takeComposedAhead();
    const std::vector<PendingQuad>& run = batch_.pending();
    const std::size_t kept = commonStart(run, quads_);
    if (!(frameClear_ == clearColour_) || (kept < quads_.size() && !truncate(kept, target))) {
        quads_.clear();  // it holds something this frame does not start with
    }
    const std::size_t alike = stillForFrames(commonStart(run, lastRun_));
    const std::size_t held = quads_.size();
    if (alike <= held) {
        return;
    }
    if (held > 0) {
        if (!extend(held, alike, target)) {
            release();
        }
    } else if (!worthIt(alike)) {
        return;
    } else if (!drawsOnlyChanges) {
        if (!extend(0, alike, target)) {
            release();
        }
    } else if (!ahead_.asked) {
        composeLayerAhead(alike);
    }
}

// The frame's first run at its target: as much of its start as the layer holds comes from the
// layer. True when the target needs no clearing (the run starts with the layer's copy, or draws
// only where the last frame drew otherwise).
//
// The target keeps its pixels between frames: after the last frame it shows that frame's first
// run drawn over the clear colour, and the later runs' quads on the tiles they reached. Where
// this run draws the same quads in the same order as the last one, nothing changes: only the
// tiles that the quads which differ reach (and the later runs reached) are drawn again, each
// from the layer's copy and the quads after it, drawn inside them.
bool StillLayer::startFromStillLayer(const FrameTarget& target) {
    std::vector<PendingQuad>& run = batch_.pending();
    if (!enabled_ || target.clipped || !target.sized) {
        composedTarget_ = nullptr;
        lastRun_.clear();
        return false;
    }
    const int w = target.width, h = target.height;
    fitTo(w, h);
    const bool known = composedTarget_ == target.texture && composedClear_ == frameClear_ &&
                       touched_.size() == tileCount(w, h);
    const bool paintsItAll = !run.empty() && paintsWholeTarget(run.front(), target);
    match(known && paintsItAll, target);
    std::vector<PendingQuad> previous;
    previous.swap(lastRun_);
    lastRun_ = run;
    bool covered = false;
    // Without a layer, only a run that paints every pixel itself (a full-screen picture first)
    // draws just what
    // changed; another is drawn whole over the clear.
    if (known && (!quads_.empty() || paintsItAll)) {
        markChangedQuads(previous, run);
        covered = drawOnlyWhatChanged(w, h);
    }
    if (!covered && !quads_.empty()) {
        const std::size_t taken = quads_.size();
        run.erase(run.begin(), run.begin() + std::ptrdiff_t(taken));
        run.insert(run.begin(), copyOf(texture_, 0, 0, w, h));
        usedThisFrame_ = taken;
        covered = true;
    }
    // From here the target shows this run over the clear colour (cleared now when nothing
    // covers it), and the later runs mark what they draw on.
    composedTarget_ = target.texture;
    composedClear_ = frameClear_;
    tileColumns_ = (w + StillLayer::kTile - 1) / StillLayer::kTile;
    tileRows_ = (h + StillLayer::kTile - 1) / StillLayer::kTile;
    touched_.assign(tileCount(w, h), 0);
    tracking_ = true;
    return covered;
}

// --- Copies and tiles ------------------------------------------------------------------------

std::size_t StillLayer::tileCount(int w, int h) {
    const int t = StillLayer::kTile;
    return std::size_t((w + t - 1) / t) * std::size_t((h + t - 1) / t);
}

// The quads that differ between the last frame's run and this one mark their tiles: those
// between the start and the end the two runs have alike.
void StillLayer::markChangedQuads(const std::vector<PendingQuad>& previous,
                                  const std::vector<PendingQuad>& run) {
    const std::size_t start = commonStart(previous, run);
    const std::size_t end = commonEnd(previous, run, start);
    for (std::size_t i = start; i + end < previous.size(); ++i) {
        markTiles(previous[i].quad);
    }
    for (std::size_t i = start; i + end < run.size(); ++i) {
        markTiles(run[i].quad);
    }
}

// The touched tiles as rectangles of target pixels: runs of tiles along a row, stacked into one
// where the rows below run alike.
std::vector<SDL_Rect> StillLayer::touchedRects(int w, int h) const {
    const int t = StillLayer::kTile;
    std::vector<SDL_Rect> rects;
    std::vector<SDL_Rect> open;  // those the row above ended, which this row may extend
    for (int row = 0; row < tileRows_; ++row) {
        const std::uint8_t* tiles = touched_.data() + std::size_t(row) * std::size_t(tileColumns_);
        std::vector<SDL_Rect> next;
        for (int c = 0; c < tileColumns_;) {
            if (!tiles[c]) {
                ++c;
                continue;
            }
            int end = c;
            while (end < tileColumns_ && tiles[end]) {
                ++end;
            }
            const SDL_Rect span{c * t, row * t, std::min(end * t, w) - c * t,
                                std::min((row + 1) * t, h) - row * t};
            auto above = std::find_if(open.begin(), open.end(), [&](const SDL_Rect& r) {
                return r.x == span.x && r.w == span.w;
            });
            if (above != open.end()) {
                SDL_Rect grown = *above;
                grown.h += span.h;
                open.erase(above);
                next.push_back(grown);
            } else {
                next.push_back(span);
            }
            c = end;
        }
        rects.insert(rects.end(), open.begin(), open.end());
        open.swap(next);
    }
    rects.insert(rects.end(), open.begin(), open.end());
    return rects;
}

// Where only some tiles changed, the run becomes, for each rectangle of them, the layer's copy
// of it (when there is a layer) and the quads after the layer that reach it, drawn inside it.
// False when too much changed: the run is then drawn whole.
bool StillLayer::drawOnlyWhatChanged(int w, int h) {
    std::vector<PendingQuad>& run = batch_.pending();
    const std::size_t touched =
        std::size_t(std::count(touched_.begin(), touched_.end(), std::uint8_t(1)));
    std::vector<SDL_Rect> rects = touchedRects(w, h);
    if (float(touched) > kMostChangedShare * float(touched_.size())) {
        return false;
    }
    if (rects.size() > kMostChangedRects) {
        SDL_Rect all = rects.front();
        for (const SDL_Rect& r : rects) {
            SDL_UnionRect(&all, &r, &all);
        }
        if (float(all.w) * float(all.h) > kMostChangedShare * float(w) * float(h)) {
            return false;
        }
        rects.assign(1, all);
    }
    const std::size_t taken = quads_.size();
    // The copies all go first, in one call to the driver: a copy made after draws to the same
    // target waits for them to be finished.
    std::vector<PendingQuad> inside;
    for (const SDL_Rect& r : rects) {
        if (taken > 0) {
            inside.push_back(copyOf(texture_, r.x, r.y, r.x + r.w, r.y + r.h));
        }
    }
    for (const SDL_Rect& r : rects) {
        const occlusion::Box box{float(r.x), float(r.y), float(r.x + r.w), float(r.y + r.h)};
        for (std::size_t i = taken; i < run.size(); ++i) {
            if (box.overlaps(occlusion::boundsOf(run[i].quad))) {
                PendingQuad part = run[i];
                part.scissored = true;
                part.scissor = r;
                inside.push_back(part);
            }
        }
    }
    run.swap(inside);
    usedThisFrame_ = taken;
    return true;
}

// The quads of a later run at the frame target mark the tiles they reach.
void StillLayer::noteLaterRun(std::size_t targetDepth) {
    if (!tracking_ || targetDepth != frameDepth_) {
        return;
    }
    for (const PendingQuad& quad : batch_.pending()) {
        markTiles(quad.quad);
    }
}

void StillLayer::noteCleared(std::size_t targetDepth) {
    if (tracking_ && targetDepth == frameDepth_) {
        composedTarget_ = nullptr;
        tracking_ = false;
    }
}

// Pixels [x0, x1) x [y0, y1) of a picture of the layer's size, 1:1 onto the same pixels of the
// target.
PendingQuad StillLayer::copyOf(SDL_Texture* texture, int x0, int y0, int x1, int y1) const {
    const float w = float(width_), h = float(height_);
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

void StillLayer::markTiles(const occlusion::Quad& quad) {
    const int t = StillLayer::kTile;
    const occlusion::Box b = occlusion::boundsOf(quad);
    const float x0 = std::max(0.f, b.x0), y0 = std::max(0.f, b.y0);
    const float x1 = std::min(float(width_), b.x1);
    const float y1 = std::min(float(height_), b.y1);
    if (!(x1 > x0 && y1 > y0)) {
        return;
    }
    const int c0 = int(x0) / t, c1 = std::min(tileColumns_ - 1, int(std::ceil(x1)) / t);
    const int r0 = int(y0) / t, r1 = std::min(tileRows_ - 1, int(std::ceil(y1)) / t);
    for (int r = r0; r <= r1; ++r) {
        std::fill_n(touched_.begin() + std::ptrdiff_t(r * tileColumns_ + c0), c1 - c0 + 1,
                    std::uint8_t(1));
    }
}

}  // namespace engine
