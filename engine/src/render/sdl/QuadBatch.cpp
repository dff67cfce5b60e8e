// QuadBatch: blend functions; the batch; drawing a run; direct copies.
#include "render/sdl/QuadBatch.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/base/Log.h"
#include "render/sdl/HiddenParts.h"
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

QuadBatch::QuadBatch(SDL_Renderer* sdlRenderer, bool customBlending)
    : sdl_(sdlRenderer),
      copier_(std::make_unique<TextureCopier>(sdlRenderer)),
      customBlending_(customBlending) {
    vertices_.reserve(4096);
    indices_.reserve(6144);
}

QuadBatch::~QuadBatch() = default;

void QuadBatch::setTarget(SDL_Texture* target) {
    target_ = target;
    if (SDL_SetRenderTarget(sdl_, target) != 0) {
        static bool reported = false;
        if (!reported) {
            reported = true;
            logError("Renderer: SDL_SetRenderTarget failed: %s", SDL_GetError());
        }
    }
}

void QuadBatch::append(const PendingQuad& quad) {
    if (!accepts(quad.texture, quad.blend, quad.opaque)) {
        drawBatch();
    }
    texture_ = quad.texture;
    blend_ = quad.blend;
    opaque_ = quad.opaque;
    const int base = int(vertices_.size());
    vertices_.insert(vertices_.end(), quad.quad.v, quad.quad.v + 4);
    // Corners are BL, BR, TL, TR: two triangles sharing the BR-TL diagonal.
    const int indices[6] = {base + 0, base + 1, base + 2, base + 2, base + 1, base + 3};
    indices_.insert(indices_.end(), indices, indices + 6);
}

void QuadBatch::drawBatch() {
    if (indices_.empty()) {
        return;
    }
    SDL_BlendMode mode = opaque_           ? SDL_BLENDMODE_NONE
                         : customBlending_ ? customBlendMode(blend_)
                                           : builtInBlendMode(blend_);
    // Flat colour (no texture) blends by the renderer's draw mode.
    auto setMode = [this](SDL_BlendMode m) {
        return texture_ ? SDL_SetTextureBlendMode(texture_, m)
                        : SDL_SetRenderDrawBlendMode(sdl_, m);
    };
    if (setMode(mode) != 0 && customBlending_) {
        // A driver that refuses a composed mode still knows the built-in ones.
        mode = builtInBlendMode(blend_);
        setMode(mode);
    }
    if (observer_) {
        observer_(texture_, mode, vertices_, indices_);
    }
    if (SDL_RenderGeometry(sdl_, texture_, vertices_.data(), int(vertices_.size()), indices_.data(),
                           int(indices_.size())) != 0) {
        static bool reported = false;
        if (!reported) {
            reported = true;
            logError("Renderer: SDL_RenderGeometry failed: %s", SDL_GetError());
        }
    }
    ++counts_.drawCallsThisFrame;
    vertices_.clear();
    indices_.clear();
}

// --- Drawing a run ---------------------------------------------------------------------------

// Copies of the still layer go to the GL driver's own copy where it has one, in their place among
// the draws. Quads drawn inside a rectangle go in batches of those that share it, inside it and
// the clip.
void QuadBatch::drawPending() {
    if (plain_) {
        visible_.clear();
        visible_.swap(pending_);
    } else {
        cullHiddenParts(pending_, visible_);
    }
    const bool clipping = SDL_RenderIsClipEnabled(sdl_);
    SDL_Rect clip{};
    SDL_RenderGetClipRect(sdl_, &clip);
    const SDL_Rect* inside = nullptr;  // the scissor drawn inside now; null: none
    bool hidden = false;               // that scissor and the clip do not meet
    for (const PendingQuad& quad : visible_) {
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
            copies_.push_back(quad);
            continue;
        }
        copyQueuedCopies();
        append(quad);
        counts_.areaDrawnThisFrame += shownBoundsOf(quad).area();
    }
    copyQueuedCopies();
    drawBatch();
    if (inside) {
        SDL_RenderSetClipRect(sdl_, clipping ? &clip : nullptr);
    }
}

// --- Direct copies ---------------------------------------------------------------------------

namespace {

bool untinted(const occlusion::Quad& quad) {
    return std::all_of(std::begin(quad.v), std::end(quad.v), [](const SDL_Vertex& v) {
        return v.color.r == 255 && v.color.g == 255 && v.color.b == 255 && v.color.a == 255;
    });
}

}  // namespace

// A copy that is still 1:1 and whole pixels once culled, untinted, onto another target.
bool QuadBatch::isDirectCopy(const PendingQuad& quad) const {
    if (!quad.directCopy || !copier_->available() || !target_ || target_ == quad.texture) {
        return false;
    }
    const float w = float(copyWidth_), h = float(copyHeight_);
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

// The queued copies, a run of them from one picture at a time (inside the clip, as a draw
// would be); drawn when the driver cannot copy.
void QuadBatch::copyQueuedCopies() {
    std::size_t first = 0;
    while (first < copies_.size()) {
        SDL_Texture* from = copies_[first].texture;
        std::size_t end = first;
        copyRects_.clear();
        for (; end < copies_.size() && copies_[end].texture == from; ++end) {
            const occlusion::Box b = occlusion::boundsOf(copies_[end].quad);
            SDL_Rect rect{std::max(0, int(b.x0)), std::max(0, int(b.y0)), 0, 0};
            rect.w = std::min(copyWidth_, int(b.x1)) - rect.x;
            rect.h = std::min(copyHeight_, int(b.y1)) - rect.y;
            if (rect.w > 0 && rect.h > 0 && clipToCurrent(sdl_, rect)) {
                copyRects_.push_back(rect);
            }
        }
        if (copier_->copy(from, target_, copyRects_)) {
            ++counts_.drawCallsThisFrame;
        } else if (!copyRects_.empty()) {
            for (std::size_t i = first; i < end; ++i) {
                append(copies_[i]);
            }
            drawBatch();
        }
        first = end;
    }
    copies_.clear();
}

}  // namespace engine
