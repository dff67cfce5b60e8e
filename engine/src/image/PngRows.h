// Row work for the PNG decoder: undoing the row filters, and widening unfiltered rows of each
// colour type to RGBA32 (bytes R, G, B, A).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace engine::png {

enum class Filter : std::uint8_t { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };

// Undoes `filter` on a row of `n` bytes whose pixels take `bpp` bytes (one for packed samples).
// `prior` is the row above, unfiltered (zeros for the first row), and never overlaps `dst`.
// `dst` is apart from `src` or a little before it (a row unfiltered onto itself): every filter
// works forward and reads a pixel before it writes it.
void unfilterRow(Filter filter, std::uint8_t* dst, const std::uint8_t* src,
                 const std::uint8_t* prior, std::size_t n, std::size_t bpp);

struct Rgba {
    std::uint8_t r, g, b, a;
};
// The colour of each sample value of a palette or grey picture.
using ColourTable = std::array<Rgba, 256>;

// Each widens `width` pixels of `row` into `out`, which does not overlap it.
void widenRgb(std::uint8_t* out, const std::uint8_t* row, std::size_t width);
// Pixels of the key colour come out transparent (their colour kept).
void widenKeyedRgb(std::uint8_t* out, const std::uint8_t* row, std::size_t width,
                   const std::uint8_t key[3]);
void widenGreyAlpha(std::uint8_t* out, const std::uint8_t* row, std::size_t width);
// Samples of `depth` bits (1, 2, 4 or 8; packed ones leftmost in the high bits) through `table`.
void widenIndexed(std::uint8_t* out, const std::uint8_t* row, std::size_t width, int depth,
                  const ColourTable& table);

}  // namespace engine::png
