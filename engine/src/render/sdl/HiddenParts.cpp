// HiddenParts: opaque quads hide what was drawn before them under their covers.
#include "render/sdl/HiddenParts.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/render/Texture2D.h"

namespace engine {

namespace {

// Covers smaller than this save too little to be worth checking every quad against.
constexpr float kMinCoverArea = 64.f * 64.f;
// A quad cut into more pieces than this is drawn whole.
constexpr std::size_t kMaxPieces = 16;
constexpr std::size_t kMaxCovers = 8;

// A direct copy is cut as it is (a copy of a part is exactly that part); anything else is drawn
// whole inside the part's box, which has whole pixels where a cover cut it.
PendingQuad visiblePart(const PendingQuad& quad, const occlusion::Quad& piece, bool cutUp) {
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

}  // namespace

occlusion::Box coverOf(const occlusion::Quad& quad, Texture2D* texture) {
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
void cullHiddenParts(std::vector<PendingQuad>& pending, std::vector<PendingQuad>& visible) {
    visible.clear();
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

}  // namespace engine
