// FontMetrics: glyph advances and kerning pairs, measured lazily and kept.
#include "text/sdl/FontMetrics.h"

#include <algorithm>

namespace engine {

// Slow half of the lookups whose fast half sits inline in the header: a value not yet in the flat
// tables comes here, is measured through SDL_ttf and is stored for the next call. Low codes use
// flat arrays where kUnmeasured marks a gap, the rest use hash maps that stop growing at a cap.
// The advances are filled up front because std::array leaves its ints indeterminate.
FontMetrics::FontMetrics(TTF_Font* font) : font_(font) {
    flatAdvances_.fill(kUnmeasured);
}

int FontMetrics::measureAdvance(std::uint32_t code) const {
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    if (TTF_GlyphMetrics32(font_, code, &minX, &maxX, &minY, &maxY, &advance) != 0) {
        // A failure becomes 0, which differs from kUnmeasured, so a flat slot keeps it and the
        // font is not asked again.
        return 0;
    }
    return advance;
}

int FontMetrics::lookUpAdvance(std::uint32_t code) {
    if (code < kFlatAdvances) {
        int& slot = flatAdvances_[code];
        if (slot == kUnmeasured) {
            slot = measureAdvance(code);
        }
        return slot;
    }
    auto found = otherAdvances_.find(code);
    if (found != otherAdvances_.end()) {
        return found->second;
    }
    const int measured = measureAdvance(code);
    if (otherAdvances_.size() < kMaxOtherAdvances) {
        otherAdvances_.emplace(code, measured);
    }
    return measured;
}

int FontMetrics::lookUpKerning(std::uint32_t left, std::uint32_t right) {
    if (left < kFlatPairs && right < kFlatPairs) {
        if (!flatKerning_) {
            flatKerning_ = std::make_unique<int[]>(kFlatPairs * kFlatPairs);
            std::fill_n(flatKerning_.get(), kFlatPairs * kFlatPairs, kUnmeasured);
        }
        // One row per left glyph: 'A' then 'V' (65, 86) is slot 65 * 128 + 86 = 8406.
        int& slot = flatKerning_[left * kFlatPairs + right];
        if (slot == kUnmeasured) {
            slot = TTF_GetFontKerningSizeGlyphs32(font_, left, right);
        }
        return slot;
    }
    // The left code takes the high 32 bits, so order counts: (1, 200) gives 0x1000000C8, (200, 1)
    // gives 0xC800000001.
    const std::uint64_t key = (std::uint64_t(left) << 32) | right;
    auto found = otherKerning_.find(key);
    if (found != otherKerning_.end()) {
        return found->second;
    }
    const int measured = TTF_GetFontKerningSizeGlyphs32(font_, left, right);
    if (otherKerning_.size() < kMaxOtherPairs) {
        otherKerning_.emplace(key, measured);
    }
    return measured;
}

}  // namespace engine
