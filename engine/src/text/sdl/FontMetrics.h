// FontMetrics: one open font's glyph advances and kerning pairs, each asked of SDL_ttf once.
// Laying out a label measures every candidate line; SDL_ttf looks each glyph up again every
// time. Owned with its font by FontRegistry, so it never outlives the font it describes.
// Internal to the SDL back end.
#pragma once

#include <SDL_ttf.h>

#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace engine {

class FontMetrics {
  public:
    // The font's size, outline and hinting must stay as they are while this is in use.
    explicit FontMetrics(TTF_Font* font);

    TTF_Font* font() const { return font_; }

    // The glyph's advance; 0 when the font cannot measure it (a glyph it lacks and cannot
    // stand in for).
    int advance(std::uint32_t code) {
        if (code < kFlatAdvances && flatAdvances_[code] != kUnmeasured) {
            return flatAdvances_[code];
        }
        return lookUpAdvance(code);
    }
    // What SDL_ttf puts between the two glyphs, as TTF_GetFontKerningSizeGlyphs32 says.
    int kerning(std::uint32_t left, std::uint32_t right) {
        if (left < kFlatPairs && right < kFlatPairs && flatKerning_ &&
            flatKerning_[left * kFlatPairs + right] != kUnmeasured) {
            return flatKerning_[left * kFlatPairs + right];
        }
        return lookUpKerning(left, right);
    }

  private:
    int measureAdvance(std::uint32_t code) const;
    int lookUpAdvance(std::uint32_t code);
    int lookUpKerning(std::uint32_t left, std::uint32_t right);

    static constexpr int kUnmeasured = INT_MIN;
    // Latin-1 covers the texts labels show; pairs of ASCII glyphs most of their kerning.
    static constexpr std::uint32_t kFlatAdvances = 256;
    static constexpr std::uint32_t kFlatPairs = 128;
    // Past these, glyphs are measured each time: a hostile text cannot grow the maps without
    // bound.
    static constexpr std::size_t kMaxOtherAdvances = 4096;
    static constexpr std::size_t kMaxOtherPairs = 16384;

    TTF_Font* font_;
    std::array<int, kFlatAdvances> flatAdvances_;
    std::unordered_map<std::uint32_t, int> otherAdvances_;
    // kFlatPairs * kFlatPairs entries, made with the first kerning asked for.
    std::unique_ptr<int[]> flatKerning_;
    std::unordered_map<std::uint64_t, int> otherKerning_;
};

}  // namespace engine
