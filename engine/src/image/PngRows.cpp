// Row work for the PNG decoder: the five row filters undone (SSE2 for three- and four-byte
// pixels), and unfiltered rows widened to RGBA32.
#include "image/PngRows.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::png {

namespace {

int paethPredictor(int a, int b, int c) {
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    if (pa <= pb && pa <= pc) {
        return a;
    }
    return pb <= pc ? b : c;
}

void unfilterUp(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* prior,
                std::size_t n) {
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prior + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_add_epi8(x, b));
    }
#endif
    for (; i < n; ++i) {
        dst[i] = std::uint8_t(src[i] + prior[i]);
    }
}

// Byte by byte: for pixels of one or two bytes and where there is no SSE2.
void unfilterBytes(Filter filter, std::uint8_t* dst, const std::uint8_t* src,
                   const std::uint8_t* prior, std::size_t n, std::size_t bpp) {
    const std::size_t first = std::min(bpp, n);
    switch (filter) {
        case Filter::kSub:
            std::memmove(dst, src, first);
            for (std::size_t i = first; i < n; ++i) {
                dst[i] = std::uint8_t(src[i] + dst[i - bpp]);
            }
            break;
        case Filter::kAverage:
            for (std::size_t i = 0; i < first; ++i) {
                dst[i] = std::uint8_t(src[i] + (prior[i] >> 1));
            }
            for (std::size_t i = first; i < n; ++i) {
                dst[i] = std::uint8_t(src[i] + ((dst[i - bpp] + prior[i]) >> 1));
            }
            break;
        case Filter::kPaeth:
            for (std::size_t i = 0; i < first; ++i) {
                dst[i] = std::uint8_t(src[i] + prior[i]);
            }
            for (std::size_t i = first; i < n; ++i) {
                dst[i] =
                    std::uint8_t(src[i] + paethPredictor(dst[i - bpp], prior[i], prior[i - bpp]));
            }
            break;
        default:
            break;
    }
}

#if defined(__SSE2__)
// Pixel by pixel in SSE2 lanes, for three- and four-byte pixels (RGB, RGBA). Every pixel but a
// three-byte row's last is read four bytes wide (the spare lane is computed and dropped): built
// from single bytes, a pixel would wait for the stores that built it.
__m128i loadWide(const std::uint8_t* p) {
    std::uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(int(v));
}

template <std::size_t Bpp>
__m128i loadExact(const std::uint8_t* p) {
    if constexpr (Bpp == 4) {
        return loadWide(p);
    } else {
        std::uint16_t low;
        std::memcpy(&low, p, 2);
        return _mm_cvtsi32_si128(int(low | (std::uint32_t(p[2]) << 16)));
    }
}

template <std::size_t Bpp>
void storePixel(std::uint8_t* p, __m128i pixel) {
    const auto v = std::uint32_t(_mm_cvtsi128_si32(pixel));
    if constexpr (Bpp == 4) {
        std::memcpy(p, &v, 4);
    } else {
        const auto low = std::uint16_t(v);
        std::memcpy(p, &low, 2);
        p[2] = std::uint8_t(v >> 16);
    }
}

// Calls step(i, raw, up) for each pixel, raw and up being its bytes in this row and the prior.
template <std::size_t Bpp, typename Step>
void forEachPixel(const std::uint8_t* src, const std::uint8_t* prior, std::size_t n, Step step) {
    std::size_t i = 0;
    for (; i + 4 <= n; i += Bpp) {
        step(i, loadWide(src + i), loadWide(prior + i));
    }
    for (; i < n; i += Bpp) {
        step(i, loadExact<Bpp>(src + i), loadExact<Bpp>(prior + i));
    }
}

template <std::size_t Bpp>
void unfilterSub(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* prior,
                 std::size_t n) {
    __m128i left = _mm_setzero_si128();
    forEachPixel<Bpp>(src, prior, n, [&](std::size_t i, __m128i raw, __m128i) {
        left = _mm_add_epi8(left, raw);
        storePixel<Bpp>(dst + i, left);
    });
}

template <std::size_t Bpp>
void unfilterAverage(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* prior,
                     std::size_t n) {
    const __m128i ones = _mm_set1_epi8(1);
    __m128i left = _mm_setzero_si128();
    forEachPixel<Bpp>(src, prior, n, [&](std::size_t i, __m128i raw, __m128i up) {
        // avg_epu8 rounds up; the filter rounds down.
        const __m128i mean =
            _mm_sub_epi8(_mm_avg_epu8(left, up), _mm_and_si128(_mm_xor_si128(left, up), ones));
        left = _mm_add_epi8(raw, mean);
        storePixel<Bpp>(dst + i, left);
    });
}

__m128i absolute16(__m128i v) {
    return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v));
}

__m128i choose(__m128i mask, __m128i ifSet, __m128i otherwise) {
    return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, otherwise));
}

template <std::size_t Bpp>
void unfilterPaeth(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* prior,
                   std::size_t n) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lowBytes = _mm_set1_epi16(0xff);
    __m128i a = zero;  // left, up and upper-left as 16-bit lanes
    __m128i c = zero;
    forEachPixel<Bpp>(src, prior, n, [&](std::size_t i, __m128i raw, __m128i up) {
        const __m128i b = _mm_unpacklo_epi8(up, zero);
        const __m128i bc = _mm_sub_epi16(b, c);
        const __m128i ac = _mm_sub_epi16(a, c);
        const __m128i pa = absolute16(bc);
        const __m128i pb = absolute16(ac);
        const __m128i pc = absolute16(_mm_add_epi16(ac, bc));
        // a when pa is no more than pb and pc, else b when pb is no more than pc, else c.
        const __m128i bOrC = choose(_mm_cmpgt_epi16(pb, pc), c, b);
        const __m128i nearest = choose(_mm_cmpgt_epi16(pa, _mm_min_epi16(pb, pc)), bOrC, a);
        a = _mm_and_si128(_mm_add_epi16(nearest, _mm_unpacklo_epi8(raw, zero)), lowBytes);
        storePixel<Bpp>(dst + i, _mm_packus_epi16(a, a));
        c = b;
    });
}

template <std::size_t Bpp>
void unfilterPixels(Filter filter, std::uint8_t* dst, const std::uint8_t* src,
                    const std::uint8_t* prior, std::size_t n) {
    switch (filter) {
        case Filter::kSub:
            unfilterSub<Bpp>(dst, src, prior, n);
            break;
        case Filter::kAverage:
            unfilterAverage<Bpp>(dst, src, prior, n);
            break;
        case Filter::kPaeth:
            unfilterPaeth<Bpp>(dst, src, prior, n);
            break;
        default:
            break;
    }
}
#endif

// An RGBA pixel's alpha byte as a bit mask of the pixel read as one 32-bit word.
constexpr std::uint32_t kAlphaBits =
    std::endian::native == std::endian::little ? 0xff000000u : 0x000000ffu;

// Calls widen(rgbWord) for each pixel and stores its result: the pixel's three bytes read as a
// 32-bit word whose alpha byte is undefined (four bytes wide but for the last pixel).
template <typename Widen>
void widenRgbWords(std::uint8_t* out, const std::uint8_t* row, std::size_t width, Widen widen) {
    for (std::size_t x = 0; x + 1 < width; ++x, out += 4, row += 3) {
        std::uint32_t v;
        std::memcpy(&v, row, 4);
        v = widen(v);
        std::memcpy(out, &v, 4);
    }
    std::uint8_t last[4] = {row[0], row[1], row[2], 0};
    std::uint32_t v;
    std::memcpy(&v, last, 4);
    v = widen(v);
    std::memcpy(out, &v, 4);
}

}  // namespace

void unfilterRow(Filter filter, std::uint8_t* dst, const std::uint8_t* src,
                 const std::uint8_t* prior, std::size_t n, std::size_t bpp) {
    if (filter == Filter::kNone) {
        std::memmove(dst, src, n);
        return;
    }
    if (filter == Filter::kUp) {
        unfilterUp(dst, src, prior, n);
        return;
    }
#if defined(__SSE2__)
    if (bpp == 4) {
        unfilterPixels<4>(filter, dst, src, prior, n);
        return;
    }
    if (bpp == 3) {
        unfilterPixels<3>(filter, dst, src, prior, n);
        return;
    }
#endif
    unfilterBytes(filter, dst, src, prior, n, bpp);
}

void widenRgb(std::uint8_t* out, const std::uint8_t* row, std::size_t width) {
    widenRgbWords(out, row, width, [](std::uint32_t v) { return v | kAlphaBits; });
}

void widenKeyedRgb(std::uint8_t* out, const std::uint8_t* row, std::size_t width,
                   const std::uint8_t key[3]) {
    const std::uint8_t keyBytes[4] = {key[0], key[1], key[2], 0};
    std::uint32_t keyWord;
    std::memcpy(&keyWord, keyBytes, 4);
    widenRgbWords(out, row, width, [keyWord](std::uint32_t v) {
        const std::uint32_t rgb = v & ~kAlphaBits;
        return rgb == keyWord ? rgb : rgb | kAlphaBits;
    });
}

void widenGreyAlpha(std::uint8_t* out, const std::uint8_t* row, std::size_t width) {
    for (std::size_t x = 0; x < width; ++x, out += 4, row += 2) {
        out[0] = out[1] = out[2] = row[0];
        out[3] = row[1];
    }
}

void widenIndexed(std::uint8_t* out, const std::uint8_t* row, std::size_t width, int depth,
                  const ColourTable& table) {
    if (depth == 8) {
        for (std::size_t x = 0; x < width; ++x, out += 4) {
            std::memcpy(out, &table[row[x]], 4);
        }
        return;
    }
    // Packed samples, the leftmost pixel in the high bits.
    const std::size_t perByte = std::size_t(8 / depth);
    const unsigned mask = (1u << depth) - 1;
    for (std::size_t x = 0; x < width; ++x, out += 4) {
        const int shift = 8 - depth * (int(x % perByte) + 1);
        std::memcpy(out, &table[(static_cast<unsigned>(row[x / perByte]) >> shift) & mask], 4);
    }
}

}  // namespace engine::png
