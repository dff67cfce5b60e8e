// TextLayout: line breaking, measuring and rendering of label text with SDL_ttf. Internal to
// the SDL back end; sizes here are pixels of the font handed in.
#pragma once

#include <SDL_ttf.h>

#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "text/sdl/FontMetrics.h"

struct SDL_Surface;

namespace engine::text {

struct PixelSize {
    int width = 0;
    int height = 0;
};

// Lines at each "\n"; with maxWidth > 0 also wrapped between words so that no line is wider
// than maxWidth (advanceWidth), a word longer than that being broken between characters.
// Linear in the text: each candidate line is measured on from the last.
std::vector<std::string> breakLines(FontMetrics& metrics, const std::string& text, int maxWidth);

// The width a line takes in the layout: its glyphs' advances and kerning (a glyph the font
// lacks adds no advance, but still kerns), never below 0. It needs no shaping, and the font's
// metrics keep what they measured; the rendered line (lineWidth) may differ by the first and
// last glyphs' overhangs.
int advanceWidth(FontMetrics& metrics, const std::string& line);
// The block of lines laid out one below the other, by advanceWidth.
PixelSize measureLayout(FontMetrics& metrics, const std::vector<std::string>& lines);

// The width of the line as SDL_ttf renders it.
int lineWidth(TTF_Font* font, const std::string& line);

// The block the lines fill when drawn one below the other with an outline around the glyphs.
PixelSize measureBlock(TTF_Font* font, const std::vector<std::string>& lines, int outline);

// The lines in the text colour, each aligned inside the block, over their outline (drawn with
// outlineFont, the same font with TTF_SetFontOutline(outline)) when outline > 0. RGBA32
// surface with straight alpha, owned by the caller; null when nothing can be drawn.
SDL_Surface* renderBlock(TTF_Font* font, TTF_Font* outlineFont, int outline,
                         const std::vector<std::string>& lines, TextHAlignment alignment,
                         const Color4B& textColor, const Color3B& strokeColor);

}  // namespace engine::text
