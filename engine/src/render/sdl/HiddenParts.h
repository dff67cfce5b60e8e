// HiddenParts: what opaque quads hide of the quads drawn before them in a run, so the GPU fills
// only what shows. Internal to the SDL back end; the geometry is in Occlusion.h.
#pragma once

#include <vector>

#include "render/sdl/Occlusion.h"
#include "render/sdl/PendingQuad.h"

namespace engine {

class Texture2D;

// The whole target pixels a quad surely paints opaquely (texture null: flat colour), or an
// empty box when that is too small to be worth checking other quads against.
occlusion::Box coverOf(const occlusion::Quad& quad, Texture2D* texture);

// The box of target pixels a quad can paint: its corners', inside its scissor when it has one.
// Inline: the batch asks it of every quad it draws.
inline occlusion::Box shownBoundsOf(const PendingQuad& quad) {
    const occlusion::Box bounds = occlusion::boundsOf(quad.quad);
    if (!quad.scissored) {
        return bounds;
    }
    const SDL_Rect& s = quad.scissor;
    return occlusion::intersection(
        bounds, occlusion::Box{float(s.x), float(s.y), float(s.x + s.w), float(s.y + s.h)});
}

// Moves the run `pending` into `visible` in drawing order: quads that later opaque ones hide
// dropped, those partly hidden drawn only inside the boxes of their parts that show.
void cullHiddenParts(std::vector<PendingQuad>& pending, std::vector<PendingQuad>& visible);

}  // namespace engine
