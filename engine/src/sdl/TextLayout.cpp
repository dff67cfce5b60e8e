// TextLayout: line breaking and block rendering for labels.
//
// Sections: line breaking; measuring; compositing; rendering.
#include "sdl/TextLayout.h"

#include <SDL.h>

#include <algorithm>

#include "engine/Log.h"

namespace engine::text {

// --- Line breaking --------------------------------------------------------------------------

namespace {

// Byte length of the UTF-8 sequence starting at text[i] (1 for stray bytes).
std::size_t codepointLength(const std::string& text, std::size_t i) {
    // The first byte counts without being looked at; after it come bytes of the form 10xxxxxx.
    // "é", stored as C3 A9, gives 2, and the size check keeps a sequence cut off at the end of the
    // text from reading past it.
    std::size_t n = 1;
    while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) {
        ++n;
    }
    return n;
}

// Splits at '\n' and drops '\r', so CRLF and LF texts break alike. The list starts with one entry,
// so an empty text is one empty paragraph, and "a\n\nb" gives "a", "" and "b".
std::vector<std::string> splitParagraphs(const std::string& text) {
    std::vector<std::string> paragraphs(1);
    for (char c : text) {
        if (c == '\n') {
            paragraphs.emplace_back();
        } else if (c != '\r') {
            paragraphs.back() += c;
        }
    }
    return paragraphs;
}

// A word is pushed only when it holds something, so leading, trailing and repeated spaces vanish.
// Only ' ' separates: a tab stays inside its word.
std::vector<std::string> splitWords(const std::string& paragraph) {
    std::vector<std::string> words;
    std::string word;
    for (char c : paragraph) {
        if (c == ' ') {
            if (!word.empty()) {
                words.push_back(std::move(word));
                // The move leaves word in an unspecified state; clearing makes it safe to append
                // to again.
                word.clear();
            }
        } else {
            word += c;
        }
    }
    if (!word.empty()) {
        words.push_back(std::move(word));
    }
    return words;
}

// The longest prefix of word that fits maxWidth, at least one character so breaking always
// makes progress.
std::size_t fittingPrefix(TTF_Font* font, const std::string& word, int maxWidth) {
    std::size_t fit = codepointLength(word, 0);
    std::size_t next = fit;
    while (next < word.size()) {
        next += codepointLength(word, next);
        if (advanceWidth(font, word.substr(0, next)) > maxWidth) {
            break;
        }
        // Moves on only after the longer prefix was measured, so a break leaves fit at the last
        // prefix that fitted, on a character boundary.
        fit = next;
    }
    return fit;
}

// Greedy wrapping: words join the open line while it still fits. Otherwise the line is closed, and
// a word too wide for a line of its own is cut into pieces.
void wrapParagraph(TTF_Font* font, const std::string& paragraph, int maxWidth,
                   std::vector<std::string>& lines) {
    std::string line;
    for (std::string word : splitWords(paragraph)) {
        std::string candidate = line.empty() ? word : line + ' ' + word;
        // The whole candidate is measured anew rather than adding word widths, so the space and
        // the kerning across it count too.
        if (advanceWidth(font, candidate) <= maxWidth) {
            line = std::move(candidate);
            continue;
        }
        if (!line.empty()) {
            lines.push_back(std::move(line));
            line.clear();
        }
        while (advanceWidth(font, word) > maxWidth) {
            std::size_t cut = fittingPrefix(font, word, maxWidth);
            // Reached when what is left is a single character wider than maxWidth. Cutting it off
            // would leave an empty word, so it stays whole and overhangs.
            if (cut >= word.size()) {
                break;
            }
            lines.push_back(word.substr(0, cut));
            word.erase(0, cut);
        }
        // The rest of a cut word stays open, so the next words can still join it on the same line.
        line = std::move(word);
    }
    // Pushed even when empty: a paragraph without words becomes one empty line, which keeps blank
    // lines in the text.
    lines.push_back(std::move(line));
}

}  // namespace

// A maxWidth of 0 or less means no wrapping: each paragraph is one line with its spaces untouched,
// whereas wrapping squeezes runs of spaces into one.
std::vector<std::string> breakLines(TTF_Font* font, const std::string& text, int maxWidth) {
    std::vector<std::string> lines;
    for (const std::string& paragraph : splitParagraphs(text)) {
        if (maxWidth > 0) {
            wrapParagraph(font, paragraph, maxWidth, lines);
        } else {
            lines.push_back(paragraph);
        }
    }
    return lines;
}

// --- Measuring ------------------------------------------------------------------------------

int lineWidth(TTF_Font* font, const std::string& line) {
    int w = 0;
    int h = 0;
    if (line.empty() || TTF_SizeUTF8(font, line.c_str(), &w, &h) != 0) {
        return 0;
    }
    return w;
}

namespace {

// The code point at text[i] and its byte length; a stray byte reads as U+FFFD.
Uint32 codepointAt(const std::string& text, std::size_t i, std::size_t& length) {
    const auto byte = [&text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    length = codepointLength(text, i);
    // The lead byte's top bits tell the length: 0 for one byte, 110 for two, 1110 for three, 11110
    // for four. Anything else cannot start a character and gives 0.
    int expected = lead < 0x80           ? 1
                   : (lead >> 5) == 0x6  ? 2
                   : (lead >> 4) == 0xE  ? 3
                   : (lead >> 3) == 0x1E ? 4
                                         : 0;
    if (expected == 1) {
        return lead;
    }
    if (expected == 0 || std::size_t(expected) != length) {
        // Steps over one byte only, so the caller reads on at the next byte and a broken sequence
        // may yield several U+FFFD.
        length = 1;
        return 0xFFFD;
    }
    // The mask drops the length bits of the lead, then each further byte adds six bits. E2 82 AC
    // gives 0x2, then 0x82, then 0x20AC, the euro sign.
    Uint32 code = lead & (0x7F >> expected);
    for (std::size_t k = 1; k < length; ++k) {
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    return code;
}

}  // namespace

// Sums the pen advances and the kerning between neighbours. Line breaking and measureLayout use
// this width; lineWidth, which sizes and aligns the drawn block, asks SDL_ttf for the whole string
// instead.
int advanceWidth(TTF_Font* font, const std::string& line) {
    int width = 0;
    Uint32 previous = 0;
    for (std::size_t i = 0; i < line.size();) {
        std::size_t length = 1;
        const Uint32 code = codepointAt(line, i, length);
        i += length;
        int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
        if (TTF_GlyphMetrics32(font, code, &minX, &maxX, &minY, &maxY, &advance) == 0) {
            width += advance;
        }
        // 0 stands for "no glyph before", so the first one gets no kerning.
        if (previous != 0) {
            width += TTF_GetFontKerningSizeGlyphs32(font, previous, code);
        }
        previous = code;
    }
    return std::max(0, width);
}

namespace {

// The lines one below the other, each as wide as widthOf says, with an outline round them.
PixelSize blockOf(TTF_Font* font, const std::vector<std::string>& lines, int outline,
                  int (*widthOf)(TTF_Font*, const std::string&)) {
    if (lines.empty()) {
        return {};
    }
    int widest = 0;
    for (const std::string& line : lines) {
        widest = std::max(widest, widthOf(font, line));
    }
    int count = int(lines.size());
    // Only the gaps between lines use the line skip; the last line adds the font height. Three
    // lines with skip 20, height 24 and outline 2 give 40 + 24 + 4 = 68.
    return {widest + 2 * outline,
            (count - 1) * TTF_FontLineSkip(font) + TTF_FontHeight(font) + 2 * outline};
}

}  // namespace

PixelSize measureLayout(TTF_Font* font, const std::vector<std::string>& lines) {
    return blockOf(font, lines, 0, advanceWidth);
}

PixelSize measureBlock(TTF_Font* font, const std::vector<std::string>& lines, int outline) {
    return blockOf(font, lines, outline, lineWidth);
}

// --- Compositing ----------------------------------------------------------------------------

namespace {

// Straight-alpha "over" of one pixel, in integers: this runs for every pixel of every line.
void blendPixel(Uint8* d, Uint32 r, Uint32 g, Uint32 b, Uint32 a) {
    if (a == 0) {
        return;
    }
    // An opaque source hides what is below, and an empty destination has no colour to mix in, so
    // both are plain copies.
    if (a == 255 || d[3] == 0) {
        d[0] = Uint8(r);
        d[1] = Uint8(g);
        d[2] = Uint8(b);
        d[3] = Uint8(a);
        return;
    }
    // Both weights are alphas scaled by 255. White at alpha 128 over opaque black: 32640 and
    // 32385, total 65025, giving grey 128 and alpha 255. Since a is at least 1 here, total is
    // never 0, and the products fit 32 bits.
    const Uint32 srcWeight = a * 255;
    const Uint32 dstWeight = Uint32(d[3]) * (255 - a);
    const Uint32 total = srcWeight + dstWeight;
    d[0] = Uint8((r * srcWeight + d[0] * dstWeight + total / 2) / total);
    d[1] = Uint8((g * srcWeight + d[1] * dstWeight + total / 2) / total);
    d[2] = Uint8((b * srcWeight + d[2] * dstWeight + total / 2) / total);
    d[3] = Uint8((total + 127) / 255);
}

// Lays src over dst (RGBA32) at (x, y), clipped. SDL_ttf renders ARGB8888; anything else is
// converted first.
void compositeOver(SDL_Surface* dst, SDL_Surface* src, int x, int y) {
    SDL_Surface* argb = src;
    if (src->format->format != SDL_PIXELFORMAT_ARGB8888) {
        argb = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0);
        if (!argb) {
            return;
        }
    }
    const int x0 = std::max(0, x);
    const int y0 = std::max(0, y);
    const int x1 = std::min(dst->w, x + argb->w);
    const int y1 = std::min(dst->h, y + argb->h);
    for (int row = y0; row < y1; ++row) {
        // Pitch is in bytes, so the row is found on a byte pointer before the cast. The offsets
        // skip what was clipped: with x = -3, x0 is 0 and reading starts at source pixel 3.
        const Uint32* s = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) +
                                                          (row - y) * argb->pitch) +
                          (x0 - x);
        Uint8* d = static_cast<Uint8*>(dst->pixels) + row * dst->pitch + x0 * 4;
        for (int col = x0; col < x1; ++col, ++s, d += 4) {
            const Uint32 p = *s;
            blendPixel(d, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF, p >> 24);
        }
    }
    // Only the converted copy is freed here; src still belongs to the caller.
    if (argb != src) {
        SDL_FreeSurface(argb);
    }
}

int alignedX(TextHAlignment alignment, int space) {
    switch (alignment) {
        case TextHAlignment::CENTER:
            return space / 2;
        case TextHAlignment::RIGHT:
            return space;
        case TextHAlignment::LEFT:
            break;
    }
    return 0;
}

void drawLine(SDL_Surface* block, TTF_Font* font, const std::string& line, const SDL_Color& color,
              int x, int y) {
    SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, line.c_str(), color);
    if (!glyphs) {
        return;
    }
    compositeOver(block, glyphs, x, y);
    SDL_FreeSurface(glyphs);
}

}  // namespace

// --- Rendering ------------------------------------------------------------------------------

SDL_Surface* renderBlock(TTF_Font* font, TTF_Font* outlineFont, int outline,
                         const std::vector<std::string>& lines, TextHAlignment alignment,
                         const Color4B& textColor, const Color3B& strokeColor) {
    // Without an outline font no margin is reserved either, so this must come before measuring.
    if (!outlineFont) {
        outline = 0;
    }
    PixelSize size = measureBlock(font, lines, outline);
    // True when no line has any width, as with no lines or only empty ones: there is nothing to
    // draw, and callers get null.
    if (size.width <= 2 * outline || size.height <= 0) {
        return nullptr;
    }
    SDL_Surface* block =
        SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!block) {
        logError("Label surface %dx%d cannot be made: %s", size.width, size.height, SDL_GetError());
        return nullptr;
    }
    // Starts fully transparent, so the first pixels drawn take blendPixel's plain copy.
    SDL_memset(block->pixels, 0, std::size_t(block->pitch) * std::size_t(block->h));

    const SDL_Color text{textColor.r, textColor.g, textColor.b, textColor.a};
    const SDL_Color stroke{strokeColor.r, strokeColor.g, strokeColor.b, 255};
    const int skip = TTF_FontLineSkip(font);
    const int innerWidth = size.width - 2 * outline;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) {
            continue;
        }
        // Uses the same lineWidth that sized the block, so the widest line has no space left over
        // and starts at 0.
        int x = alignedX(alignment, innerWidth - lineWidth(font, lines[i]));
        // Taken from the index, so a skipped empty line still keeps its height.
        int y = int(i) * skip;
        // The outline first, the glyphs over it: the outline only shows around the text.
        if (outline > 0) {
            drawLine(block, outlineFont, lines[i], stroke, x, y);
        }
        // Shifted by the outline on both axes, so the text sits inside the margin that
        // measureBlock added.
        drawLine(block, font, lines[i], text, x + outline, y + outline);
    }
    // The caller owns the surface and has to free it.
    return block;
}

}  // namespace engine::text
