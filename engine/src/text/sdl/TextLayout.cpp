// TextLayout: line breaking and block rendering for labels.
//
// Sections: decoding; measuring runs; line breaking; measuring blocks; compositing; rendering.
#include "text/sdl/TextLayout.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstdint>

#include "engine/base/Log.h"

namespace engine::text {

// --- Decoding -------------------------------------------------------------------------------

namespace {

// Byte length of the UTF-8 sequence starting at text[i] (1 for stray bytes).
std::size_t codepointLength(const std::string& text, std::size_t i) {
    std::size_t n = 1;
    while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) {
        ++n;
    }
    return n;
}

// The code point at text[i] and its byte length; a stray byte reads as U+FFFD. Sequences
// never reach past a byte that is not a continuation byte, so text decodes the same from any
// such byte on: a line can be measured on from where its start was measured.
Uint32 codepointAt(const std::string& text, std::size_t i, std::size_t& length) {
    const auto byte = [&text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    length = codepointLength(text, i);
    int expected = lead < 0x80           ? 1
                   : (lead >> 5) == 0x6  ? 2
                   : (lead >> 4) == 0xE  ? 3
                   : (lead >> 3) == 0x1E ? 4
                                         : 0;
    if (expected == 1) {
        return lead;
    }
    if (expected == 0 || std::size_t(expected) != length) {
        length = 1;
        return 0xFFFD;
    }
    Uint32 code = lead & (0x7F >> expected);
    for (std::size_t k = 1; k < length; ++k) {
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    return code;
}

// --- Measuring runs -------------------------------------------------------------------------

// Text measured so far: its advances and kerning, not yet clamped, and its last glyph, which
// kerns with the next one. An empty run's last is 0: after it, as after a NUL, the next glyph
// adds no kerning.
struct Run {
    std::int64_t width = 0;
    Uint32 last = 0;
};

void append(FontMetrics& metrics, Run& run, Uint32 code) {
    run.width += metrics.advance(code);
    if (run.last != 0) {
        run.width += metrics.kerning(run.last, code);
    }
    run.last = code;
}

// The run continued with text from byte `from` on, which must not be a continuation byte.
Run extended(FontMetrics& metrics, Run run, const std::string& text, std::size_t from) {
    for (std::size_t i = from; i < text.size();) {
        std::size_t length = 1;
        const Uint32 code = codepointAt(text, i, length);
        i += length;
        append(metrics, run, code);
    }
    return run;
}

int clampedWidth(const Run& run) {
    return int(std::clamp<std::int64_t>(run.width, 0, INT_MAX));
}

}  // namespace

int advanceWidth(FontMetrics& metrics, const std::string& line) {
    return clampedWidth(extended(metrics, Run{}, line, 0));
}

// --- Line breaking --------------------------------------------------------------------------

namespace {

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

std::vector<std::string> splitWords(const std::string& paragraph) {
    std::vector<std::string> words;
    std::string word;
    for (char c : paragraph) {
        if (c == ' ') {
            if (!word.empty()) {
                words.push_back(std::move(word));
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

// A word too wide for a line, decoded once so that each piece cut from it is measured from
// sums: glyphs [a, b) alone are as wide as sums_[b] - sums_[a] - kerningInto_[a], the first
// glyph of a piece kerning with nothing. Pieces are cut between characters, where the word
// decodes the same as the piece does.
class LongWord {
  public:
    LongWord(FontMetrics& metrics, const std::string& word) : word_(word) {
        Run run;
        ends_.push_back(0);
        sums_.push_back(0);
        for (std::size_t i = 0; i < word.size();) {
            std::size_t length = 1;
            const Uint32 code = codepointAt(word, i, length);
            i += length;
            kerningInto_.push_back(run.last != 0 ? metrics.kerning(run.last, code) : 0);
            append(metrics, run, code);
            codes_.push_back(code);
            ends_.push_back(i);
            sums_.push_back(run.width);
        }
    }

    // Cuts pieces off the front while the rest is wider than maxWidth, each as long as fits
    // but at least one character; returns the rest and its run.
    std::string breakInto(int maxWidth, std::vector<std::string>& lines, Run& rest) const {
        std::size_t from = 0;
        while (clampedWidth(piece(from, glyphCount())) > maxWidth) {
            const std::size_t to = fittingEnd(from, maxWidth);
            if (to == glyphCount()) {
                break;
            }
            lines.push_back(word_.substr(ends_[from], ends_[to] - ends_[from]));
            from = to;
        }
        rest = piece(from, glyphCount());
        return word_.substr(ends_[from]);
    }

  private:
    std::size_t glyphCount() const { return codes_.size(); }

    Run piece(std::size_t from, std::size_t to) const {
        if (from >= to) {
            return Run{};
        }
        return Run{sums_[to] - sums_[from] - kerningInto_[from], codes_[to - 1]};
    }

    // The glyph after the character that starts at glyph `from`; a character of stray bytes
    // decodes to several glyphs.
    std::size_t endOfCharacter(std::size_t from) const {
        const std::size_t byteEnd = ends_[from] + codepointLength(word_, ends_[from]);
        std::size_t to = from + 1;
        while (to < glyphCount() && ends_[to] < byteEnd) {
            ++to;
        }
        return to;
    }

    // The end of the longest piece from glyph `from` on that fits, at least one character.
    std::size_t fittingEnd(std::size_t from, int maxWidth) const {
        std::size_t fit = endOfCharacter(from);
        while (fit < glyphCount()) {
            const std::size_t next = endOfCharacter(fit);
            if (clampedWidth(piece(from, next)) > maxWidth) {
                break;
            }
            fit = next;
        }
        return fit;
    }

    const std::string& word_;
    std::vector<std::size_t> ends_;  // byte offset after each glyph, from 0
    std::vector<std::int64_t> sums_;
    std::vector<int> kerningInto_;
    std::vector<Uint32> codes_;
};

// A candidate line is measured on from the line so far: kerning is pairwise, so the line, the
// space and the word add up to what the whole line measures.
void wrapParagraph(FontMetrics& metrics, const std::string& paragraph, int maxWidth,
                   std::vector<std::string>& lines) {
    std::string line;
    Run lineRun;
    for (const std::string& word : splitWords(paragraph)) {
        const std::size_t joint = line.size();
        if (!line.empty()) {
            line += ' ';
        }
        line += word;
        const Run candidate = extended(metrics, lineRun, line, joint);
        if (clampedWidth(candidate) <= maxWidth) {
            lineRun = candidate;
            continue;
        }
        line.resize(joint);
        if (!line.empty()) {
            lines.push_back(std::move(line));
        }
        lineRun = extended(metrics, Run{}, word, 0);
        if (clampedWidth(lineRun) <= maxWidth) {
            line = word;
        } else {
            line = LongWord(metrics, word).breakInto(maxWidth, lines, lineRun);
        }
    }
    lines.push_back(std::move(line));
}

}  // namespace

std::vector<std::string> breakLines(FontMetrics& metrics, const std::string& text, int maxWidth) {
    std::vector<std::string> lines;
    for (const std::string& paragraph : splitParagraphs(text)) {
        if (maxWidth > 0) {
            wrapParagraph(metrics, paragraph, maxWidth, lines);
        } else {
            lines.push_back(paragraph);
        }
    }
    return lines;
}

// --- Measuring blocks -----------------------------------------------------------------------

int lineWidth(TTF_Font* font, const std::string& line) {
    int w = 0;
    int h = 0;
    if (line.empty() || TTF_SizeUTF8(font, line.c_str(), &w, &h) != 0) {
        return 0;
    }
    return w;
}

namespace {

// The lines one below the other, the widest as wide as given, with an outline round them.
PixelSize blockOf(TTF_Font* font, std::size_t lineCount, int widest, int outline) {
    if (lineCount == 0) {
        return {};
    }
    return {widest + 2 * outline,
            (int(lineCount) - 1) * TTF_FontLineSkip(font) + TTF_FontHeight(font) + 2 * outline};
}

}  // namespace

PixelSize measureLayout(FontMetrics& metrics, const std::vector<std::string>& lines) {
    int widest = 0;
    for (const std::string& line : lines) {
        widest = std::max(widest, advanceWidth(metrics, line));
    }
    return blockOf(metrics.font(), lines.size(), widest, 0);
}

PixelSize measureBlock(TTF_Font* font, const std::vector<std::string>& lines, int outline) {
    int widest = 0;
    for (const std::string& line : lines) {
        widest = std::max(widest, lineWidth(font, line));
    }
    return blockOf(font, lines.size(), widest, outline);
}

// --- Compositing ----------------------------------------------------------------------------

namespace {

// Straight-alpha "over" of one pixel, in integers: this runs for every pixel of every line.
void blendPixel(Uint8* d, Uint32 r, Uint32 g, Uint32 b, Uint32 a) {
    if (a == 0) {
        return;
    }
    if (a == 255 || d[3] == 0) {
        d[0] = Uint8(r);
        d[1] = Uint8(g);
        d[2] = Uint8(b);
        d[3] = Uint8(a);
        return;
    }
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
        const Uint32* s = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) +
                                                          (row - y) * argb->pitch) +
                          (x0 - x);
        Uint8* d = static_cast<Uint8*>(dst->pixels) + row * dst->pitch + x0 * 4;
        for (int col = x0; col < x1; ++col, ++s, d += 4) {
            const Uint32 p = *s;
            blendPixel(d, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF, p >> 24);
        }
    }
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
    if (!outlineFont) {
        outline = 0;
    }
    PixelSize size = measureBlock(font, lines, outline);
    if (size.width <= 2 * outline || size.height <= 0) {
        return nullptr;
    }
    SDL_Surface* block =
        SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!block) {
        logError("Label surface %dx%d cannot be made: %s", size.width, size.height, SDL_GetError());
        return nullptr;
    }
    SDL_memset(block->pixels, 0, std::size_t(block->pitch) * std::size_t(block->h));

    const SDL_Color text{textColor.r, textColor.g, textColor.b, textColor.a};
    const SDL_Color stroke{strokeColor.r, strokeColor.g, strokeColor.b, 255};
    const int skip = TTF_FontLineSkip(font);
    const int innerWidth = size.width - 2 * outline;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) {
            continue;
        }
        int x = alignedX(alignment, innerWidth - lineWidth(font, lines[i]));
        int y = int(i) * skip;
        // The outline first, the glyphs over it: the outline only shows around the text.
        if (outline > 0) {
            drawLine(block, outlineFont, lines[i], stroke, x, y);
        }
        drawLine(block, font, lines[i], text, x + outline, y + outline);
    }
    return block;
}

}  // namespace engine::text
