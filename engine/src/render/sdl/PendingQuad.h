// PendingQuad: a quad the renderer has queued and not drawn yet, shared by the renderer, its batch
// and the still layer. Internal to the SDL back end.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/base/Types.h"
#include "render/sdl/Occlusion.h"

namespace engine {

class Texture2D;

// A quad waiting for the end of its run of draws, when what later opaque quads hide of it is
// known.
struct PendingQuad {
    SDL_Texture* texture = nullptr;
    BlendFunc blend;
    bool opaque = false;
    bool axisAligned = false;
    occlusion::Quad quad;
    occlusion::Box cover;  // the whole pixels it paints opaquely; empty for most
    // Who the pixels come from, for telling whether a frame draws what the last one did: the
    // picture and the renderer's stamp on its upload (a new upload, or a new picture at the
    // same address, has another). Unstill quads (render targets, whose pixels change while the
    // handle stays) never match.
    const Texture2D* source = nullptr;
    std::uint64_t stamp = 0;
    bool still = true;
    // A 1:1 copy of a picture of the target's size (the still layer, or a picture composed ahead),
    // which the GL driver can make itself.
    bool directCopy = false;
    // A visible part of a quad partly hidden by opaque ones: the whole quad drawn inside this
    // rectangle of target pixels. Cut into smaller quads instead, the texture coordinates of the
    // new corners would round otherwise than the GPU interpolates them, and pixels would differ.
    bool scissored = false;
    SDL_Rect scissor{0, 0, 0, 0};

    // Drawing `other` instead would put exactly the same pixels on the target.
    bool drawsTheSameAs(const PendingQuad& other) const {
        return still && other.still && texture == other.texture && source == other.source &&
               stamp == other.stamp && blend == other.blend && opaque == other.opaque &&
               std::memcmp(quad.v, other.quad.v, sizeof quad.v) == 0;
    }
};

// The part of `rect` (target pixels) inside the renderer's clip; false when none is.
inline bool clipToCurrent(SDL_Renderer* sdl, SDL_Rect& rect) {
    if (!SDL_RenderIsClipEnabled(sdl)) {
        return true;
    }
    SDL_Rect clip, inside;
    SDL_RenderGetClipRect(sdl, &clip);
    if (!SDL_IntersectRect(&rect, &clip, &inside)) {
        return false;
    }
    rect = inside;
    return true;
}

}  // namespace engine
