// RenderBatch: what the renderer queues between flushes, shared by its source files. Internal to
// the SDL back end.
#pragma once

#include <SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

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
    // A 1:1 copy of a picture of the target's size (the still layer, a room scaled once), which
    // the GL driver can make itself.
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

struct RenderBatch {
    SDL_Texture* texture = nullptr;  // null: flat colour
    BlendFunc blend;
    bool opaque = false;  // drawn without blending
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    std::vector<PendingQuad> pending;
    std::vector<PendingQuad> visible;  // scratch of flush()
    std::vector<PendingQuad> copies;   // direct copies waiting to go to the driver together
    std::vector<SDL_Rect> copyRects;   // scratch of the copies

    bool empty() const { return indices.empty(); }
    bool accepts(SDL_Texture* t, const BlendFunc& b, bool o) const {
        return empty() || (t == texture && b == blend && o == opaque);
    }
    void clear() {
        vertices.clear();
        indices.clear();
    }
};

// The start of the frame that the last frames drew alike, kept drawn in a texture of the frame
// target's size: a frame that starts the same way copies it 1:1 instead of drawing it again.
struct StillLayer {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    Color4B clearColour;
    std::vector<PendingQuad> quads;    // what it holds, drawn over clearColour
    std::vector<PendingQuad> lastRun;  // the last frame's first run, for the next to compare
    // How many quads each of the last frames started with as the frame before it did (the
    // newest last): the layer takes in only what stayed the same over all of them.
    std::array<std::size_t, 6> alikeRecently{};
    std::size_t recentFrames = 0;
    bool enabled = true;
    bool firstRunPending = false;  // the frame's first run at its target is still to come
    bool prepared = false;         // its texture made and the drawing states warmed up
    std::size_t frameDepth = 0;    // the target stack's depth the frame is drawn at
    Color4B frameClear;
    std::size_t usedThisFrame = 0;  // quads the frame took from the layer

    // The frame target keeps its pixels from one frame to the next: after a frame it shows
    // lastRun drawn over composedClear, except on the tiles later runs drew on.
    static constexpr int kTile = 32;
    SDL_Texture* composedTarget = nullptr;  // null: the target's pixels are not known
    Color4B composedClear;
    bool tracking = false;              // this frame's later runs mark their tiles
    std::vector<std::uint8_t> touched;  // tiles, row by row
    int tileColumns = 0;
    int tileRows = 0;

    // The start a coming frame will draw (the page under the one on top), composed ahead in a
    // texture of the layer's size a band of rows at a time, over frames that draw little: the
    // frame that starts with it takes it as the layer, and the old layer's texture is the next
    // one to compose into.
    struct Ahead {
        SDL_Texture* texture = nullptr;
        std::vector<PendingQuad> quads;
        Color4B clear;
        int rowsComposed = 0;
        // The front end names what is to come (the page under the top one); else it is the
        // start the last frames drew alike, for a layer made from nothing.
        bool asked = false;
        bool inLayer = false;  // what was named is what the layer holds already
    };
    Ahead ahead;
};

}  // namespace engine
