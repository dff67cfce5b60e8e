// Renderer: quads queued for the frame, clip and target stacks.
//
// Sections: making it; frames and quads; switches; composing ahead; clipping; render targets.
// The batch and the blend modes are in QuadBatch.cpp, what opaque quads hide in HiddenParts.cpp;
// the still layer, which spares frames drawing what did not change, is in StillLayer.cpp.
#include "engine/render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"
#include "render/sdl/FrameSignature.h"
#include "render/sdl/HiddenParts.h"
#include "render/sdl/QuadBatch.h"
#include "render/sdl/StillLayer.h"

namespace engine {

namespace {

// SDL's software renderer knows only its built-in blend modes.
bool hasCustomBlending(SDL_Renderer* sdl) {
    SDL_RendererInfo info;
    if (!sdl || SDL_GetRendererInfo(sdl, &info) != 0) {
        return true;
    }
    return (info.flags & SDL_RENDERER_SOFTWARE) == 0;
}

}  // namespace

// --- Making it -------------------------------------------------------------------------------

Renderer::Renderer(SDL_Renderer* sdlRenderer, const Size& screenSize)
    : sdl_(sdlRenderer),
      screenSize_(screenSize),
      customBlending_(hasCustomBlending(sdlRenderer)),
      batch_(std::make_unique<QuadBatch>(sdlRenderer, customBlending_)),
      layer_(std::make_unique<StillLayer>(sdlRenderer, *batch_, customBlending_)) {}

Renderer::~Renderer() {
    layer_.reset();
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

void Renderer::beginFrame(const Color4B& clearColor) {
    flush();
    layer_->beginFrame(frameTarget(), targetStack_.size(), clearColor);
}

FrameTarget Renderer::frameTarget() const {
    FrameTarget target;
    target.texture = targetStack_.empty() ? nullptr : targetStack_.back().texture;
    target.sized = target.texture && SDL_QueryTexture(target.texture, nullptr, nullptr,
                                                      &target.width, &target.height) == 0;
    target.clipped = !clipStack_.empty();
    return target;
}

void Renderer::clearTarget(const Color4B& color) {
    flush();
    layer_->noteCleared(targetStack_.size());
    SDL_SetRenderDrawColor(sdl_, color.r, color.g, color.b, color.a);
    SDL_RenderClear(sdl_);
}

void Renderer::endFrame() {
    flush();
    QuadBatch::Counts& counts = batch_->counts();
    counts.areaDrawnLastFrame = counts.areaDrawnThisFrame;
    workWhileIdle();
    counts.areaDrawnThisFrame = 0.f;
    stillQuadsLastFrame_ = layer_->endFrame();
    counts.drawCallsLastFrame = counts.drawCallsThisFrame;
    counts.drawCallsThisFrame = 0;
}

std::optional<std::uint64_t> Renderer::frameSignature() const {
    if (targetStack_.empty() || !layer_->isFirstRun(targetStack_.size())) {
        return std::nullopt;
    }
    return signFrame(batch_->pending(), targetStack_.back().texture, getTargetSize(),
                     layer_->frameClear());
}

// The target and the still layer keep what the last frame drawn left them.
void Renderer::skipFrame() {
    batch_->pending().clear();
    layer_->skipFrame();
    // Nothing drawn: a quiet frame, whose work for later goes on.
    batch_->counts().areaDrawnLastFrame = 0.f;
    batch_->counts().areaDrawnThisFrame = 0.f;
    workWhileIdle();
}

// A band composed ahead is drawn inside a clip of its own: the frame's comes back after it.
void Renderer::workWhileIdle() {
    if (layer_->workWhileIdle(frameTarget())) {
        applyClip();
    }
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
    batch_->pending().push_back(pending);
}

void Renderer::flush() {
    if (predicting_) {
        // The start of the frame to come is its first run; nothing is drawn.
        if (predictionOpen_) {
            predicted_.swap(batch_->pending());
            predictionOpen_ = false;
        }
        batch_->pending().clear();
        return;
    }
    const std::size_t depth = targetStack_.size();
    const bool firstRun = layer_->isFirstRun(depth);
    if (firstRun) {
        layer_->startFrame(frameTarget());
    }
    if (batch_->pending().empty()) {
        return;
    }
    if (!firstRun) {
        layer_->noteLaterRun(depth);
    }
    batch_->drawPending();
}

int Renderer::getDrawCallsThisFrame() const {
    return batch_->counts().drawCallsThisFrame;
}

// --- Switches -------------------------------------------------------------------------------

void Renderer::setReusesStillStart(bool reuse) {
    reuseWanted_ = reuse;
    applyStillLayerSwitch();
}

void Renderer::setPlainDrawing(bool plain) {
    plain_ = plain;
    batch_->setPlain(plain);
    applyStillLayerSwitch();
}

void Renderer::applyStillLayerSwitch() {
    layer_->setEnabled(reuseWanted_ && !plain_ && customBlending_);
}

bool Renderer::reusesStillStart() const {
    return layer_->isEnabled();
}

void Renderer::forgetTargetPixels() {
    layer_->forgetTargetPixels();
}

// --- Composing ahead ------------------------------------------------------------------------

void Renderer::beginPredicting() {
    flush();
    layer_->beginPrediction();
    predicted_.clear();
    predicting_ = true;
    predictionOpen_ = true;
}

// The prediction ends: the layer takes it, and may compose a band of it.
void Renderer::composeAhead() {
    flush();
    predicting_ = false;
    predictionOpen_ = false;
    if (layer_->composeAhead(predicted_, frameTarget())) {
        applyClip();
    }
}

void Renderer::forgetComposedAhead() {
    layer_->forgetComposedAhead();
}

bool Renderer::composedAheadReady() const {
    return layer_->composedAheadReady();
}

bool Renderer::lastFrameDrewLittle() const {
    return layer_->lastFrameWasQuiet();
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

void Renderer::pushRenderTarget(SDL_Texture* target, const Size& targetSize) {
    flush();
    targetStack_.push_back(TargetEntry{target, target ? targetSize : screenSize_, {}});
    targetStack_.back().savedClips.swap(clipStack_);
    batch_->setTarget(target);
    applyClip();
}

void Renderer::popRenderTarget() {
    ENGINE_ASSERT(!targetStack_.empty(), "popRenderTarget without a matching pushRenderTarget");
    flush();
    clipStack_.swap(targetStack_.back().savedClips);
    targetStack_.pop_back();
    batch_->setTarget(targetStack_.empty() ? nullptr : targetStack_.back().texture);
    applyClip();
}

}  // namespace engine
