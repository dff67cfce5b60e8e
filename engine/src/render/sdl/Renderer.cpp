// Renderer: quads into SDL_RenderGeometry batches, blend functions, clip and target stacks.
//
// Sections: blend functions; the batch; frames and quads; clipping; render targets. The still
// layer, which spares frames drawing what did not change, is in RendererStillLayer.cpp; copies
// the GL driver makes itself are in RendererDirectCopy.cpp.
#include "engine/render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"
#include "render/sdl/FrameSignature.h"
#include "render/sdl/Occlusion.h"
#include "render/sdl/RenderBatch.h"
#include "render/sdl/TextureCopier.h"

namespace engine {

// --- Blend functions ------------------------------------------------------------------------

namespace {

bool toSDLFactor(int glFactor, SDL_BlendFactor& out) {
    switch (glFactor) {
        case blend::ZERO:
            out = SDL_BLENDFACTOR_ZERO;
            return true;
        case blend::ONE:
            out = SDL_BLENDFACTOR_ONE;
            return true;
        case blend::SRC_COLOR:
            out = SDL_BLENDFACTOR_SRC_COLOR;
            return true;
        case blend::ONE_MINUS_SRC_COLOR:
            out = SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR;
            return true;
        case blend::SRC_ALPHA:
            out = SDL_BLENDFACTOR_SRC_ALPHA;
            return true;
        case blend::ONE_MINUS_SRC_ALPHA:
            out = SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
            return true;
        case blend::DST_ALPHA:
            out = SDL_BLENDFACTOR_DST_ALPHA;
            return true;
        case blend::ONE_MINUS_DST_ALPHA:
            out = SDL_BLENDFACTOR_ONE_MINUS_DST_ALPHA;
            return true;
        case blend::DST_COLOR:
            out = SDL_BLENDFACTOR_DST_COLOR;
            return true;
        case blend::ONE_MINUS_DST_COLOR:
            out = SDL_BLENDFACTOR_ONE_MINUS_DST_COLOR;
            return true;
        default:
            return false;
    }
}

// Colour follows the blend function; alpha always composites "over" (one, one minus source
// alpha), so the screen stays opaque and render textures keep a meaningful coverage.
SDL_BlendMode customBlendMode(const BlendFunc& blend) {
    SDL_BlendFactor src = SDL_BLENDFACTOR_SRC_ALPHA;
    SDL_BlendFactor dst = SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
    if (!toSDLFactor(blend.src, src) || !toSDLFactor(blend.dst, dst)) {
        static bool reported = false;
        if (!reported) {
            reported = true;
            logError("Renderer: unknown blend function (%d, %d); drawing with alpha blending",
                     blend.src, blend.dst);
        }
        src = SDL_BLENDFACTOR_SRC_ALPHA;
        dst = SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
    }
    return SDL_ComposeCustomBlendMode(src, dst, SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                      SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

// The nearest of SDL's built-in modes, for renderers without custom blending.
SDL_BlendMode builtInBlendMode(const BlendFunc& blend) {
    if (blend.dst == blend::ONE) {
        return SDL_BLENDMODE_ADD;
    }
    if ((blend.src == blend::ZERO && blend.dst == blend::SRC_COLOR) ||
        (blend.src == blend::DST_COLOR && blend.dst == blend::ZERO)) {
        return SDL_BLENDMODE_MOD;
    }
    return SDL_BLENDMODE_BLEND;
}

}  // namespace

// --- The batch ------------------------------------------------------------------------------

Renderer::Renderer(SDL_Renderer* sdlRenderer, const Size& screenSize)
    : sdl_(sdlRenderer),
      screenSize_(screenSize),
      batch_(std::make_unique<RenderBatch>()),
      still_(std::make_unique<StillLayer>()),
      copier_(std::make_unique<TextureCopier>(sdlRenderer)) {
    batch_->vertices.reserve(4096);
    batch_->indices.reserve(6144);
    SDL_RendererInfo info;
    if (sdl_ && SDL_GetRendererInfo(sdl_, &info) == 0) {
        customBlending_ = (info.flags & SDL_RENDERER_SOFTWARE) == 0;
    }
    still_->enabled = customBlending_;
}

Renderer::~Renderer() {
    destroyStillLayer();
    if (white_) {
        SDL_DestroyTexture(white_);
    }
}

// On SDL's software renderer flat quads are drawn with a white texel: it ignores additive
// blending for untextured triangles. The GPU fills them untextured, which is cheaper.
SDL_Texture* Renderer::whiteTexture() {
    if (white_ || !sdl_) {
        return white_;
    }
    white_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
    if (white_) {
        const Uint32 pixel = 0xffffffffu;
        SDL_UpdateTexture(white_, nullptr, &pixel, 4);
    }
    return white_;
}

// --- Frames and quads -----------------------------------------------------------------------

// The clear waits for the frame's first run: when that starts with a copy of the still layer,
// which paints every pixel, clearing first would only cost a screen of fill.
void Renderer::beginFrame(const Color4B& clearColor) {
    flush();
    int w = 0, h = 0;
    if (!still_->prepared && frameTargetSize(w, h)) {
        prepareStillLayer(w, h);
    }
    still_->firstRunPending = true;
    still_->frameDepth = targetStack_.size();
    still_->frameClear = clearColor;
}

void Renderer::startFrame() {
    still_->firstRunPending = false;
    still_->tracking = false;
    const bool nothingQueued = batch_->pending.empty();
    const bool covered = !nothingQueued && startFromStillLayer();
    if (nothingQueued) {
        still_->lastRun.clear();  // nothing drawn: the next frame has nothing to match
        still_->composedTarget = nullptr;
    }
    const Color4B& clear = still_->frameClear;
    if (!covered && !(!batch_->pending.empty() && paintsWholeTarget(batch_->pending.front()))) {
        SDL_SetRenderDrawColor(sdl_, clear.r, clear.g, clear.b, clear.a);
        SDL_RenderClear(sdl_);
    }
}

bool Renderer::frameTargetSize(int& w, int& h) const {
    SDL_Texture* target = targetStack_.empty() ? nullptr : targetStack_.back().texture;
    return target && SDL_QueryTexture(target, nullptr, nullptr, &w, &h) == 0;
}

// An opaque, unblended rectangle over the whole target (a room) writes every pixel: clearing
// under it would only cost a screen of fill. The plain way (no still layer) always clears.
bool Renderer::paintsWholeTarget(const PendingQuad& quad) const {
    int w = 0, h = 0;
    if (!still_->enabled || !quad.opaque || !quad.axisAligned || !clipStack_.empty() ||
        !frameTargetSize(w, h)) {
        return false;
    }
    const occlusion::Box bounds = occlusion::boundsOf(quad.quad);
    return bounds.contains(occlusion::Box{0.f, 0.f, float(w), float(h)});
}

void Renderer::clearTarget(const Color4B& color) {
    flush();
    if (still_->tracking && targetStack_.size() == still_->frameDepth) {
        still_->composedTarget = nullptr;
        still_->tracking = false;
    }
    SDL_SetRenderDrawColor(sdl_, color.r, color.g, color.b, color.a);
    SDL_RenderClear(sdl_);
}

void Renderer::endFrame() {
    flush();
    areaDrawnLastFrame_ = areaDrawnThisFrame_;
    workWhileIdle();
    areaDrawnThisFrame_ = 0.f;
    if (!still_->tracking) {
        still_->composedTarget = nullptr;
    }
    still_->tracking = false;
    stillQuadsLastFrame_ = still_->usedThisFrame;
    still_->usedThisFrame = 0;
    drawCallsLastFrame_ = drawCallsThisFrame_;
    drawCallsThisFrame_ = 0;
}

std::optional<std::uint64_t> Renderer::frameSignature() const {
    if (!still_->firstRunPending || targetStack_.empty() ||
        targetStack_.size() != still_->frameDepth) {
        return std::nullopt;
    }
    return signFrame(batch_->pending, targetStack_.back().texture, getTargetSize(),
                     still_->frameClear);
}

// The target and the still layer keep what the last frame drawn left them.
void Renderer::skipFrame() {
    batch_->pending.clear();
    still_->firstRunPending = false;
    // Nothing drawn: a quiet frame, whose work for later goes on.
    areaDrawnLastFrame_ = 0.f;
    areaDrawnThisFrame_ = 0.f;
    workWhileIdle();
}

namespace {

Uint8 multiplied(Uint8 a, Uint8 b) {
    return Uint8((unsigned(a) * unsigned(b) + 127u) / 255u);
}

// Over an opaque source, "over" blending leaves exactly the source: blending can be skipped,
// which costs the GPU a third of a blended fill.
bool blendsToSourceWhenOpaque(const BlendFunc& blend) {
    return blend.dst == blend::ONE_MINUS_SRC_ALPHA &&
           (blend.src == blend::SRC_ALPHA || blend.src == blend::ONE);
}

// Blending that weighs the source by its alpha and keeps the target's pixel otherwise: a source
// of alpha zero leaves the target exactly as it was.
bool leavesTargetAloneWhenClear(const BlendFunc& blend) {
    return blend.src == blend::SRC_ALPHA &&
           (blend.dst == blend::ONE_MINUS_SRC_ALPHA || blend.dst == blend::ONE);
}

}  // namespace

void Renderer::drawQuad(Texture2D* texture, const QuadVertex corners[4], const Color4B& color,
                        const BlendFunc& blend) {
    for (int i = 0; i < 4; ++i) {
        if (!std::isfinite(corners[i].position.x) || !std::isfinite(corners[i].position.y)) {
            return;  // A degenerate transform (NaN scale) would poison the whole batch.
        }
    }
    SDL_Texture* sdlTexture = texture ? texture->getSDLTexture(sdl_) : nullptr;
    if (texture && !sdlTexture) {
        return;  // Upload failed (reported by the texture): nothing to draw.
    }
    Color4B tint = color;
    bool opaque = false;
    // The plain way draws every quad as it comes: pictures, blending and all.
    if (customBlending_ && !plain_) {
        // A one-colour picture draws as flat colour: the GPU then samples no texture.
        if (texture && texture->isOneColour()) {
            const Color4B texel = texture->getOneColour();
            tint = Color4B(multiplied(color.r, texel.r), multiplied(color.g, texel.g),
                           multiplied(color.b, texel.b), multiplied(color.a, texel.a));
            sdlTexture = nullptr;
        }
        opaque = tint.a == 255 && (!sdlTexture || texture->isOpaque()) &&
                 blendsToSourceWhenOpaque(blend);
    } else if (!sdlTexture) {
        sdlTexture = whiteTexture();
        if (!sdlTexture) {
            return;
        }
    }
    if (tint.a == 0 && leavesTargetAloneWhenClear(blend) && !plain_) {
        return;  // a sprite faded out, or about to fade in, changes no pixel
    }
    PendingQuad pending;
    pending.texture = sdlTexture;
    pending.blend = blend;
    pending.opaque = opaque;
    // A flat quad's pixels depend on its corners and colour alone: the pressed picture of a
    // one-colour button then draws the same as the normal one, and the still layer keeps it.
    const bool flat = sdlTexture == nullptr;
    if (texture && !flat) {
        if (texture->getUploadStamp() == 0) {
            texture->setUploadStamp(++nextUploadStamp_);
        }
        pending.source = texture;
        pending.stamp = texture->getUploadStamp();
        pending.still = !texture->isRenderTarget();
    }
    const float flipHeight = getTargetSize().height;
    const SDL_Color sdlColor{tint.r, tint.g, tint.b, tint.a};
    for (int i = 0; i < 4; ++i) {
        SDL_Vertex& v = pending.quad.v[i];
        v.position.x = corners[i].position.x;
        v.position.y = flipHeight - corners[i].position.y;
        v.color = sdlColor;
        v.tex_coord.x = flat ? 0.f : corners[i].uv.x;
        v.tex_coord.y = flat ? 0.f : corners[i].uv.y;
    }
    pending.axisAligned = occlusion::isAxisAligned(pending.quad);
    if (pending.axisAligned && customBlending_ && tint.a == 255 &&
        blendsToSourceWhenOpaque(blend)) {
        pending.cover = coverOf(pending.quad, sdlTexture ? texture : nullptr);
    }
    batch_->pending.push_back(pending);
}

namespace {

// Covers smaller than this save too little to be worth checking every quad against.
constexpr float kMinCoverArea = 64.f * 64.f;
// A quad cut into more pieces than this is drawn whole.
constexpr std::size_t kMaxPieces = 16;
constexpr std::size_t kMaxCovers = 8;

}  // namespace

occlusion::Box Renderer::coverOf(const occlusion::Quad& quad, Texture2D* texture) const {
    occlusion::Box cover;
    if (!texture) {
        const occlusion::Box bounds = occlusion::boundsOf(quad);
        cover = occlusion::Box{std::ceil(bounds.x0), std::ceil(bounds.y0), std::floor(bounds.x1),
                               std::floor(bounds.y1)};
    } else {
        const Rect& area = texture->getOpaqueArea();
        cover = occlusion::coveredPixels(
            quad, occlusion::Box{area.getMinX(), area.getMinY(), area.getMaxX(), area.getMaxY()},
            texture->getPixelsWide(), texture->getPixelsHigh());
    }
    return cover.area() >= kMinCoverArea ? cover : occlusion::Box{};
}

// Walks the run from the last quad drawn back to the first, collecting the covers of opaque
// quads: a quad inside a cover is dropped, one partly under a cover is drawn only inside the
// boxes of its parts outside it. What shows is unchanged; the GPU fills less.
void Renderer::cullHiddenParts() {
    std::vector<PendingQuad>& pending = batch_->pending;
    std::vector<PendingQuad>& visible = batch_->visible;
    visible.clear();
    if (plain_) {
        visible.swap(pending);
        return;
    }
    std::vector<occlusion::Box> covers;
    std::vector<occlusion::Quad> pieces;
    std::vector<occlusion::Quad> next;
    std::array<occlusion::Quad, 4> cut;
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
        const occlusion::Box bounds = shownBoundsOf(*it);
        const bool hidden =
            bounds.empty() || std::any_of(covers.begin(), covers.end(),
                                          [&](const auto& c) { return c.contains(bounds); });
        if (!hidden) {
            pieces.assign(1, it->quad);
            bool cutUp = false;
            for (const occlusion::Box& c : covers) {
                if (!it->axisAligned || pieces.size() > kMaxPieces) {
                    break;
                }
                next.clear();
                for (const occlusion::Quad& piece : pieces) {
                    const int count = occlusion::subtract(piece, c, cut);
                    cutUp = cutUp || c.overlaps(occlusion::boundsOf(piece));
                    next.insert(next.end(), cut.begin(), cut.begin() + count);
                }
                pieces.swap(next);
            }
            if (pieces.size() > kMaxPieces || !cutUp) {
                pieces.assign(1, it->quad);
                cutUp = false;
            }
            // Pieces are kept in reverse, like the quads: the run is turned round at the end.
            for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
                visible.push_back(visiblePart(*it, *piece, cutUp));
            }
        }
        // Drawn inside a rectangle, it hides only what is in there too.
        const occlusion::Box cover = occlusion::intersection(it->cover, bounds);
        if (!cover.empty() && covers.size() < kMaxCovers) {
            covers.push_back(cover);
        }
    }
    std::reverse(visible.begin(), visible.end());
    pending.clear();
}

// A direct copy is cut as it is (a copy of a part is exactly that part); anything else is drawn
// whole inside the part's box, which has whole pixels where a cover cut it.
PendingQuad Renderer::visiblePart(const PendingQuad& quad, const occlusion::Quad& piece,
                                  bool cutUp) {
    PendingQuad shown = quad;
    if (!cutUp) {
        return shown;
    }
    if (quad.directCopy) {
        shown.quad = piece;
        return shown;
    }
    const occlusion::Box b = occlusion::boundsOf(piece);
    const int x0 = int(std::floor(b.x0)), y0 = int(std::floor(b.y0));
    const SDL_Rect box{x0, y0, int(std::ceil(b.x1)) - x0, int(std::ceil(b.y1)) - y0};
    if (!quad.scissored) {
        shown.scissor = box;
    } else if (!SDL_IntersectRect(&quad.scissor, &box, &shown.scissor)) {
        shown.scissor = SDL_Rect{0, 0, 0, 0};  // nothing of it shows
    }
    shown.scissored = true;
    return shown;
}

// The box of target pixels a quad can paint: its corners', inside its scissor when it has one.
occlusion::Box Renderer::shownBoundsOf(const PendingQuad& quad) {
    const occlusion::Box bounds = occlusion::boundsOf(quad.quad);
    if (!quad.scissored) {
        return bounds;
    }
    const SDL_Rect& s = quad.scissor;
    return occlusion::intersection(
        bounds, occlusion::Box{float(s.x), float(s.y), float(s.x + s.w), float(s.y + s.h)});
}

void Renderer::appendToBatch(const PendingQuad& quad) {
    if (!batch_->accepts(quad.texture, quad.blend, quad.opaque)) {
        drawBatch();
    }
    RenderBatch& batch = *batch_;
    batch.texture = quad.texture;
    batch.blend = quad.blend;
    batch.opaque = quad.opaque;
    const int base = int(batch.vertices.size());
    batch.vertices.insert(batch.vertices.end(), quad.quad.v, quad.quad.v + 4);
    // Corners are BL, BR, TL, TR: two triangles sharing the BR-TL diagonal.
    const int indices[6] = {base + 0, base + 1, base + 2, base + 2, base + 1, base + 3};
    batch.indices.insert(batch.indices.end(), indices, indices + 6);
}

void Renderer::flush() {
    if (predicting_) {
        // The start of the frame to come is its first run; nothing is drawn.
        if (predictionOpen_) {
            predicted_.swap(batch_->pending);
            predictionOpen_ = false;
        }
        batch_->pending.clear();
        return;
    }
    const bool atFrameTarget = targetStack_.size() == still_->frameDepth;
    const bool firstRun = still_->firstRunPending && atFrameTarget;
    if (firstRun) {
        startFrame();
    }
    if (batch_->pending.empty()) {
        return;
    }
    if (!firstRun && still_->tracking && atFrameTarget) {
        markTouchedTiles();
    }
    drawPending();
}

// Copies of the still layer go to the GL driver's own copy where it has one, in their place among
// the draws. Quads drawn inside a
// rectangle go in batches of those that share it, inside it and the clip.
void Renderer::drawPending() {
    cullHiddenParts();
    const bool clipping = SDL_RenderIsClipEnabled(sdl_);
    SDL_Rect clip{};
    SDL_RenderGetClipRect(sdl_, &clip);
    const SDL_Rect* inside = nullptr;  // the scissor drawn inside now; null: none
    bool hidden = false;               // that scissor and the clip do not meet
    for (const PendingQuad& quad : batch_->visible) {
        const SDL_Rect* wanted = quad.scissored ? &quad.scissor : nullptr;
        const bool same = wanted == inside || (wanted && inside && SDL_RectEquals(wanted, inside));
        if (!same) {
            drawBatch();
            copyQueuedCopies();
            SDL_RenderSetClipRect(sdl_, clipping ? &clip : nullptr);
            inside = wanted;
            SDL_Rect rect = wanted ? *wanted : clip;
            hidden = wanted && (rect.w <= 0 || rect.h <= 0 || !clipToCurrent(sdl_, rect));
            if (wanted && !hidden) {
                SDL_RenderSetClipRect(sdl_, &rect);
            }
        }
        if (hidden) {
            continue;
        }
        if (isDirectCopy(quad)) {
            drawBatch();
            batch_->copies.push_back(quad);
            continue;
        }
        copyQueuedCopies();
        appendToBatch(quad);
        areaDrawnThisFrame_ += shownBoundsOf(quad).area();
    }
    copyQueuedCopies();
    drawBatch();
    if (inside) {
        SDL_RenderSetClipRect(sdl_, clipping ? &clip : nullptr);
    }
}

void Renderer::drawBatch() {
    RenderBatch& batch = *batch_;
    if (batch.empty()) {
        return;
    }
    SDL_BlendMode mode = batch.opaque      ? SDL_BLENDMODE_NONE
                         : customBlending_ ? customBlendMode(batch.blend)
                                           : builtInBlendMode(batch.blend);
    // Flat colour (no texture) blends by the renderer's draw mode.
    auto setMode = [&batch, this](SDL_BlendMode m) {
        return batch.texture ? SDL_SetTextureBlendMode(batch.texture, m)
                             : SDL_SetRenderDrawBlendMode(sdl_, m);
    };
    if (setMode(mode) != 0 && customBlending_) {
        // A driver that refuses a composed mode still knows the built-in ones.
        mode = builtInBlendMode(batch.blend);
        setMode(mode);
    }
    if (recording_) {
        record(mode);
    }
    if (SDL_RenderGeometry(sdl_, batch.texture, batch.vertices.data(), int(batch.vertices.size()),
                           batch.indices.data(), int(batch.indices.size())) != 0) {
        static bool reported = false;
        if (!reported) {
            reported = true;
            logError("Renderer: SDL_RenderGeometry failed: %s", SDL_GetError());
        }
    }
    ++drawCallsThisFrame_;
    batch.clear();
}

void Renderer::record(int sdlBlendMode) {
    const RenderBatch& batch = *batch_;
    RecordedBatch copy;
    copy.texture = batch.texture;
    copy.sdlBlendMode = sdlBlendMode;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(batch.vertices.data());
    copy.vertices.assign(bytes, bytes + batch.vertices.size() * sizeof(SDL_Vertex));
    copy.vertexCount = int(batch.vertices.size());
    copy.indices = batch.indices;
    recorded_.push_back(std::move(copy));
}

// --- Clipping -------------------------------------------------------------------------------

namespace {

Rect intersect(const Rect& a, const Rect& b) {
    float minX = std::max(a.getMinX(), b.getMinX());
    float minY = std::max(a.getMinY(), b.getMinY());
    float maxX = std::min(a.getMaxX(), b.getMaxX());
    float maxY = std::min(a.getMaxY(), b.getMaxY());
    return Rect(minX, minY, std::max(0.f, maxX - minX), std::max(0.f, maxY - minY));
}

int clampToInt(float v) {
    if (!std::isfinite(v)) {
        return v > 0 ? 1 << 24 : (v < 0 ? -(1 << 24) : 0);
    }
    return int(std::clamp(v, -16777216.f, 16777216.f));
}

}  // namespace

void Renderer::pushClipRect(const Rect& sceneRect) {
    flush();
    Rect clip = sceneRect;
    if (!clipStack_.empty()) {
        clip = intersect(clipStack_.back(), sceneRect);
    }
    clipStack_.push_back(clip);
    applyClip();
}

void Renderer::popClipRect() {
    ENGINE_ASSERT(!clipStack_.empty(), "popClipRect without a matching pushClipRect");
    flush();
    clipStack_.pop_back();
    applyClip();
}

void Renderer::applyClip() {
    if (clipStack_.empty()) {
        SDL_RenderSetClipRect(sdl_, nullptr);
        return;
    }
    const Rect& clip = clipStack_.back();
    const float flipHeight = getTargetSize().height;
    int left = clampToInt(std::floor(clip.getMinX()));
    int right = clampToInt(std::ceil(clip.getMaxX()));
    int top = clampToInt(std::floor(flipHeight - clip.getMaxY()));
    int bottom = clampToInt(std::ceil(flipHeight - clip.getMinY()));
    SDL_Rect rect{left, top, std::max(0, right - left), std::max(0, bottom - top)};
    SDL_RenderSetClipRect(sdl_, &rect);
}

// --- Render targets -------------------------------------------------------------------------

Size Renderer::getTargetSize() const {
    return targetStack_.empty() ? screenSize_ : targetStack_.back().size;
}

void Renderer::setSDLTarget(SDL_Texture* target) {
    sdlTarget_ = target;
    if (SDL_SetRenderTarget(sdl_, target) != 0) {
        static bool reported = false;
        if (!reported) {
            reported = true;
            logError("Renderer: SDL_SetRenderTarget failed: %s", SDL_GetError());
        }
    }
}

void Renderer::pushRenderTarget(SDL_Texture* target, const Size& targetSize) {
    flush();
    targetStack_.push_back(TargetEntry{target, target ? targetSize : screenSize_, {}});
    targetStack_.back().savedClips.swap(clipStack_);
    setSDLTarget(target);
    applyClip();
}

void Renderer::popRenderTarget() {
    ENGINE_ASSERT(!targetStack_.empty(), "popRenderTarget without a matching pushRenderTarget");
    flush();
    clipStack_.swap(targetStack_.back().savedClips);
    targetStack_.pop_back();
    setSDLTarget(targetStack_.empty() ? nullptr : targetStack_.back().texture);
    applyClip();
}

}  // namespace engine
