// FontRegistry: the fonts labels draw with. Maps font names to bundled font files and keeps
// each (file, pixel size, outline) open once. Internal to the SDL back end.
#pragma once

#include <SDL_ttf.h>

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "text/sdl/FontMetrics.h"

namespace engine {

class FontRegistry {
  public:
    static FontRegistry& getInstance();
    // Closes every font and shuts SDL_ttf down (tests, process exit).
    static void destroyInstance();

    // The font file for a name: an asset file name ("EditUndoBRK.ttf") as it is, a system
    // name X as the bundled "X.ttf". Unknown names fall back to Arial.ttf with one line on
    // standard error (once per name); "" when not even that exists.
    std::string resolve(const std::string& fontName);

    // The font at a pixel size with an outline width (0 = none); null when it cannot be
    // opened. Only the least recently used font is ever closed, so a font stays open at least
    // until kMaxOpenFonts - 1 other fonts have been asked for.
    TTF_Font* font(const std::string& path, int pixelSize, int outline);
    // The same font with its advances and kerning kept for layout; null when it cannot be
    // opened. Closed with the font, so valid as long as the font is (see above).
    FontMetrics* metrics(const std::string& path, int pixelSize, int outline);

    static constexpr int kMaxPixelSize = 1024;
    static constexpr int kMaxOutline = 256;

  private:
    FontRegistry();
    ~FontRegistry();
    FontRegistry(const FontRegistry&) = delete;
    FontRegistry& operator=(const FontRegistry&) = delete;

    std::string findFile(const std::string& fontName) const;
    const std::vector<std::uint8_t>* fileBytes(const std::string& path);

    struct OpenFont {
        std::string key;
        std::string path;
        int pixelSize = 0;
        int outline = 0;
        TTF_Font* font = nullptr;
        std::unique_ptr<FontMetrics> metrics;  // made when layout first measures with it
    };
    OpenFont* openFont(const std::string& path, int pixelSize, int outline);

    bool ttfReady_ = false;
    // The files' bytes, which every open font reads from: kept until the fonts are closed.
    std::unordered_map<std::string, std::vector<std::uint8_t>> fileBytes_;
    static constexpr std::size_t kMaxFontFileBytes = 64u << 20;
    // Only names that were found are remembered: a missing font may appear with a new search
    // path, and is reported once however often it is asked for.
    std::unordered_map<std::string, std::string> resolved_;
    std::unordered_set<std::string> reportedNames_;
    // Most recently used first; bounded, since labels growing on screen ask for new sizes.
    std::list<OpenFont> open_;
    std::unordered_map<std::string, std::list<OpenFont>::iterator> index_;
    std::unordered_set<std::string> unopenable_;
    static constexpr std::size_t kMaxOpenFonts = 32;
};

}  // namespace engine
