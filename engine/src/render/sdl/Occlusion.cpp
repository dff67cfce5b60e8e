// Occlusion: boxes and quad pieces for the renderer's hidden-area culling.
#include "render/sdl/Occlusion.h"

#include <algorithm>
#include <cmath>

namespace engine::occlusion {

namespace {

// Works out which whole pixels a textured quad surely paints opaquely, and cuts quads into the
// pieces that lie outside a box, holding no state between calls. The edges from corner 0 to
// corners 1 and 2 act as a basis for positions and texture coordinates alike, so a point can be
// carried from screen to texture or back. Those mappings divide by edge lengths, so the shape must
// be tested first: coveredPixels calls isAxisAligned itself, while subtract leaves that to its
// caller.
constexpr float kEpsilon = 1e-3f;

SDL_FPoint minus(const SDL_FPoint& a, const SDL_FPoint& b) {
    return SDL_FPoint{a.x - b.x, a.y - b.y};
}

// The slack grows with scale but is at least kEpsilon: 0.001 at scale 1, 0.01 at scale 10. A NaN
// difference compares false, so it is never near.
bool near(float a, float b, float scale) {
    return std::fabs(a - b) <= kEpsilon * std::max(1.f, scale);
}

bool nearPoint(const SDL_FPoint& a, const SDL_FPoint& b, float scale) {
    return near(a.x, b.x, scale) && near(a.y, b.y, scale);
}

// v[3] is where v[1] + v[2] - v[0] says, for positions and texture coordinates alike.
bool isParallelogram(const Quad& q) {
    const SDL_FPoint p = {q.v[1].position.x + q.v[2].position.x - q.v[0].position.x,
                          q.v[1].position.y + q.v[2].position.y - q.v[0].position.y};
    const SDL_FPoint t = {q.v[1].tex_coord.x + q.v[2].tex_coord.x - q.v[0].tex_coord.x,
                          q.v[1].tex_coord.y + q.v[2].tex_coord.y - q.v[0].tex_coord.y};
    // Rounding error grows with the size of the coordinates, so positions are compared relative to
    // the predicted corner; texture coordinates use a fixed scale of 1.
    const float size = std::max(std::fabs(p.x), std::fabs(p.y));
    return nearPoint(p, q.v[3].position, size) && nearPoint(t, q.v[3].tex_coord, 1.f);
}

// The quad's corner at a screen point inside it, its texture coordinate interpolated. The
// quad must be axis-aligned.
SDL_Vertex vertexAt(const Quad& q, float x, float y) {
    const SDL_FPoint e1 = minus(q.v[1].position, q.v[0].position);
    const SDL_FPoint e2 = minus(q.v[2].position, q.v[0].position);
    float s = 0.f;
    float t = 0.f;
    // Corner 1 lies along x on an upright quad and along y on one turned a quarter. Dividing by
    // the edge's long component avoids the one that is about zero.
    if (std::fabs(e1.x) >= std::fabs(e1.y)) {
        s = (x - q.v[0].position.x) / e1.x;
        t = (y - q.v[0].position.y) / e2.y;
    } else {
        s = (y - q.v[0].position.y) / e1.y;
        t = (x - q.v[0].position.x) / e2.x;
    }
    const SDL_FPoint t1 = minus(q.v[1].tex_coord, q.v[0].tex_coord);
    const SDL_FPoint t2 = minus(q.v[2].tex_coord, q.v[0].tex_coord);
    SDL_Vertex v = q.v[0];
    v.position = SDL_FPoint{x, y};
    v.tex_coord = SDL_FPoint{q.v[0].tex_coord.x + s * t1.x + t * t2.x,
                             q.v[0].tex_coord.y + s * t1.y + t * t2.y};
    return v;
}

Quad pieceOf(const Quad& q, const Box& box) {
    // Corners go in BL, BR, TL, TR order with y down, so y1 is the bottom. A piece of a turned
    // quad is therefore upright itself, and its texture coordinates carry the turn.
    return Quad{{vertexAt(q, box.x0, box.y1), vertexAt(q, box.x1, box.y1),
                 vertexAt(q, box.x0, box.y0), vertexAt(q, box.x1, box.y0)}};
}

}  // namespace

// Starts from a corner, since a default Box would pull the origin into the bounds.
Box boundsOf(const Quad& q) {
    Box box{q.v[0].position.x, q.v[0].position.y, q.v[0].position.x, q.v[0].position.y};
    for (int i = 1; i < 4; ++i) {
        box.x0 = std::min(box.x0, q.v[i].position.x);
        box.y0 = std::min(box.y0, q.v[i].position.y);
        box.x1 = std::max(box.x1, q.v[i].position.x);
        box.y1 = std::max(box.y1, q.v[i].position.y);
    }
    return box;
}

bool isAxisAligned(const Quad& q) {
    const SDL_FPoint e1 = minus(q.v[1].position, q.v[0].position);
    const SDL_FPoint e2 = minus(q.v[2].position, q.v[0].position);
    const float size =
        std::max({std::fabs(e1.x), std::fabs(e1.y), std::fabs(e2.x), std::fabs(e2.y)});
    // Written as a negation so that a NaN size is refused along with a degenerate quad.
    if (!(size > kEpsilon) || !isParallelogram(q)) {
        return false;
    }
    // Both edges need a real length, because vertexAt divides by them.
    const bool upright = near(e1.y, 0.f, size) && near(e2.x, 0.f, size) &&
                         std::fabs(e1.x) > kEpsilon && std::fabs(e2.y) > kEpsilon;
    const bool turned = near(e1.x, 0.f, size) && near(e2.y, 0.f, size) &&
                        std::fabs(e1.y) > kEpsilon && std::fabs(e2.x) > kEpsilon;
    return upright || turned;
}

Box coveredPixels(const Quad& q, const Box& opaque, int texW, int texH) {
    if (texW <= 0 || texH <= 0 || !isAxisAligned(q)) {
        return Box{};
    }
    const SDL_FPoint t1 = minus(q.v[1].tex_coord, q.v[0].tex_coord);
    const SDL_FPoint t2 = minus(q.v[2].tex_coord, q.v[0].tex_coord);
    // Each texture axis along one edge: a box of texels is then a box on the screen.
    auto zero = [](float f) { return std::fabs(f) <= 1e-6f; };
    const bool unsheared = (zero(t2.x) && zero(t1.y)) || (zero(t1.x) && zero(t2.y));
    const float det = t1.x * t2.y - t2.x * t1.y;
    if (!unsheared || !(std::fabs(det) > 1e-9f)) {
        return Box{};
    }
    // A fully opaque 128x128 texture keeps texels 1 to 127 here; stretched over a 256x256 quad at
    // the origin, that gives screen pixels 2 to 254.
    const Box inner{(opaque.x0 + 1.f) / float(texW), (opaque.y0 + 1.f) / float(texH),
                    (opaque.x1 - 1.f) / float(texW), (opaque.y1 - 1.f) / float(texH)};
    if (inner.empty()) {
        return Box{};
    }
    // Texture coordinate -> (s, t) along the quad's edges -> screen point.
    const SDL_FPoint e1 = minus(q.v[1].position, q.v[0].position);
    const SDL_FPoint e2 = minus(q.v[2].position, q.v[0].position);
    auto screenAt = [&](float u, float v) {
        const float du = u - q.v[0].tex_coord.x;
        const float dv = v - q.v[0].tex_coord.y;
        // Solves (du, dv) = s * t1 + t * t2 by Cramer's rule, which is why a det near zero was
        // turned away above.
        const float s = (du * t2.y - dv * t2.x) / det;
        const float t = (dv * t1.x - du * t1.y) / det;
        return SDL_FPoint{q.v[0].position.x + s * e1.x + t * e2.x,
                          q.v[0].position.y + s * e1.y + t * e2.y};
    };
    const SDL_FPoint a = screenAt(inner.x0, inner.y0);
    const SDL_FPoint b = screenAt(inner.x1, inner.y1);
    // A flipped or turned picture can swap which corner is smaller, so the two are sorted again.
    Box mapped{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    // The quad may show only part of its texture, and opaque texels outside that part paint
    // nothing.
    mapped = intersection(mapped, boundsOf(q));
    // Rounds inwards, so a pixel only partly covered is not claimed: 10.3 to 20.7 becomes 11 to
    // 20.
    Box whole{std::ceil(mapped.x0), std::ceil(mapped.y0), std::floor(mapped.x1),
              std::floor(mapped.y1)};
    return whole.empty() ? Box{} : whole;
}

int subtract(const Quad& q, const Box& hole, std::array<Quad, 4>& pieces) {
    const Box bounds = boundsOf(q);
    const Box h = intersection(hole, bounds);
    // Without an overlap the quad is handed back untouched, with no corner recomputed.
    if (h.empty()) {
        pieces[0] = q;
        return 1;
    }
    std::size_t count = 0;
    // The strips above and below take the full width and those at the sides only the hole's
    // height, so pieces never overlap. A hole (20, 30)-(60, 70) in a 100x100 quad leaves rows 0 to
    // 30 and 70 to 100, then columns 0 to 20 and 60 to 100 between them.
    if (h.y0 > bounds.y0) {
        pieces[count++] = pieceOf(q, Box{bounds.x0, bounds.y0, bounds.x1, h.y0});
    }
    if (h.y1 < bounds.y1) {
        pieces[count++] = pieceOf(q, Box{bounds.x0, h.y1, bounds.x1, bounds.y1});
    }
    if (h.x0 > bounds.x0) {
        pieces[count++] = pieceOf(q, Box{bounds.x0, h.y0, h.x0, h.y1});
    }
    if (h.x1 < bounds.x1) {
        pieces[count++] = pieceOf(q, Box{h.x1, h.y0, bounds.x1, h.y1});
    }
    return int(count);
}

}  // namespace engine::occlusion
