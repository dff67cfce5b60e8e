// Occlusion: what of a quad an opaque quad drawn later hides. The renderer drops hidden quads
// and draws only the uncovered parts of partly hidden ones, so stacked full-screen pictures do
// not cost the GPU their whole area each. Internal to the SDL back end; screen pixels, y down.
#pragma once

#include <SDL.h>

#include <array>

namespace engine::occlusion {

struct Box {
    float x0 = 0.f;
    float y0 = 0.f;
    float x1 = 0.f;
    float y1 = 0.f;

    bool empty() const { return !(x1 > x0 && y1 > y0); }
    float area() const { return empty() ? 0.f : (x1 - x0) * (y1 - y0); }
    bool contains(const Box& b) const {
        return b.x0 >= x0 && b.y0 >= y0 && b.x1 <= x1 && b.y1 <= y1;
    }
    bool overlaps(const Box& b) const { return b.x0 < x1 && x0 < b.x1 && b.y0 < y1 && y0 < b.y1; }
};

// What two boxes have in common (empty when they do not meet).
inline Box intersection(const Box& a, const Box& b) {
    return Box{a.x0 > b.x0 ? a.x0 : b.x0, a.y0 > b.y0 ? a.y0 : b.y0, a.x1 < b.x1 ? a.x1 : b.x1,
               a.y1 < b.y1 ? a.y1 : b.y1};
}

// A quad as the renderer queues it: corners BL, BR, TL, TR of the picture (v[3] opposite v[0]).
struct Quad {
    SDL_Vertex v[4];
};

// The bounding box of the quad's corners.
Box boundsOf(const Quad& quad);

// True when the corners form an axis-aligned rectangle and the texture is laid on it without
// shear, each texture axis along one screen axis (sprites, turned or not, stretched or not).
bool isAxisAligned(const Quad& quad);

// The screen pixels that show only opaque texels of an axis-aligned quad, whole pixels inside:
// opaque is the box of opaque texels (texel units, y down) of a texture texW x texH. It keeps a
// texel's margin, since a filtered sample near the edge also reads the texels outside.
Box coveredPixels(const Quad& quad, const Box& opaque, int texW, int texH);

// The parts of an axis-aligned quad outside the hole, as up to four quads with the texture laid
// exactly as on the whole. Returns how many were written (0 when the hole covers it all).
int subtract(const Quad& quad, const Box& hole, std::array<Quad, 4>& pieces);

}  // namespace engine::occlusion
