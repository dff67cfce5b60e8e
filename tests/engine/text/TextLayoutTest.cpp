// TextLayout: lines are broken and measured from each font's kept advances and kerning exactly
// as asking SDL_ttf for every glyph of every candidate line gives, for every font the game
// ships and texts of every kind (kerned pairs, Latin-1, glyphs the fonts lack, broken UTF-8,
// words that must be cut, NULs, blank lines).
#include "text/sdl/TextLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "text/sdl/FontRegistry.h"

namespace {

using engine::FontRegistry;

// --- The layout as it is without kept metrics: every glyph asked of SDL_ttf, every candidate
// line measured from its start.

std::size_t sequenceLength(const std::string& text, std::size_t i) {
    // The byte at i counts whatever it is, then every continuation byte (10xxxxxx) after it with
    // no upper limit, so "\xE2\x82\xAC\x80\x80" is one run of 5. The result is at least 1, which
    // keeps the callers' loops moving.
    std::size_t n = 1;
    while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) {
        ++n;
    }
    return n;
}

Uint32 decodeAt(const std::string& text, std::size_t i, std::size_t& length) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    length = sequenceLength(text, i);
    const std::size_t expected = lead < 0x80           ? 1
                                 : (lead >> 5) == 0x6  ? 2
                                 : (lead >> 4) == 0xE  ? 3
                                 : (lead >> 3) == 0x1E ? 4
                                                       : 0;
    // An ASCII lead keeps the full run length, so continuation bytes stuck to it are skipped with
    // it: a space followed by 0x80 is one space, two bytes long.
    if (expected == 1) {
        return lead;
    }
    if (expected != length) {
        // Only the lead byte is given up as U+FFFD and decoding goes on at the next byte, so the
        // cut \xE2\x82 gives two replacement characters. Line cutting, which uses sequenceLength
        // alone, keeps such a run together.
        length = 1;
        return 0xFFFD;
    }
    // The mask leaves the payload bits of the lead: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes.
    // \xC3\xA9 gives 3, then 3 << 6 | 0x29 = 0xE9. An overlong form decodes like any other:
    // \xC0\xAF comes out as 0x2F, a slash.
    Uint32 code = lead & (0x7F >> expected);
    for (std::size_t k = 1; k < length; ++k) {
        code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    return code;
}

int directWidth(TTF_Font* font, const std::string& line) {
    int width = 0;
    Uint32 previous = 0;
    for (std::size_t i = 0; i < line.size();) {
        std::size_t length = 1;
        const Uint32 code = decodeAt(line, i, length);
        i += length;
        int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
        // A glyph with no metrics adds no advance, yet it still becomes the previous one and takes
        // part in kerning.
        if (TTF_GlyphMetrics32(font, code, &minX, &maxX, &minY, &maxY, &advance) == 0) {
            width += advance;
        }
        // Zero stands for no previous glyph, so neither the first glyph nor one that follows a NUL
        // is kerned.
        if (previous != 0) {
            width += TTF_GetFontKerningSizeGlyphs32(font, previous, code);
        }
        previous = code;
    }
    return std::max(0, width);
}

// Grows the prefix one sequence at a time and measures each from the start of the word, so kerning
// counts. The break skips the loop's fit = next, leaving the last prefix that fitted. The first
// sequence is taken unmeasured, so even a line too narrow for it makes progress.
std::size_t directFittingPrefix(TTF_Font* font, const std::string& word, int maxWidth) {
    std::size_t fit = sequenceLength(word, 0);
    for (std::size_t next = fit; next < word.size(); fit = next) {
        next += sequenceLength(word, next);
        if (directWidth(font, word.substr(0, next)) > maxWidth) {
            break;
        }
    }
    return fit;
}

std::vector<std::string> directLines(TTF_Font* font, const std::string& text, int maxWidth) {
    std::vector<std::string> lines;
    std::string paragraph;
    // The extra step at text.size() closes the last paragraph as a newline would: an empty text
    // gives one empty line, and "a\n" gives two lines.
    for (std::size_t at = 0; at <= text.size(); ++at) {
        if (at < text.size() && text[at] != '\n') {
            if (text[at] != '\r') {
                paragraph += text[at];
            }
            continue;
        }
        // With no limit a paragraph stays whole, its runs of spaces included; the wrapping below
        // drops them.
        if (maxWidth <= 0) {
            lines.push_back(paragraph);
            paragraph.clear();
            continue;
        }
        std::string line;
        std::size_t start = 0;
        while (start < paragraph.size()) {
            std::size_t end = std::min(paragraph.find(' ', start), paragraph.size());
            std::string word = paragraph.substr(start, end - start);
            start = end + 1;
            if (word.empty()) {
                continue;
            }
            std::string candidate = line.empty() ? word : line + ' ' + word;
            if (directWidth(font, candidate) <= maxWidth) {
                line = candidate;
                continue;
            }
            if (!line.empty()) {
                lines.push_back(line);
            }
            while (directWidth(font, word) > maxWidth) {
                std::size_t cut = directFittingPrefix(font, word, maxWidth);
                // What is left is a single sequence wider than the line. It stays whole, as there
                // is no place to cut it.
                if (cut >= word.size()) {
                    break;
                }
                lines.push_back(word.substr(0, cut));
                word.erase(0, cut);
            }
            line = word;
        }
        // Pushed even when empty, so a blank or spaces-only paragraph keeps its line.
        lines.push_back(line);
        paragraph.clear();
    }
    return lines;
}

// --- The test.

std::vector<std::string> gameFonts() {
    std::vector<std::string> paths;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(ZELLIVAN_ASSETS_DIR "/fonts")) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".ttf" || ext == ".otf") {
            paths.push_back(entry.path().string());
        }
    }
    // Directory iteration has no set order; sorting makes fonts.front() below the same font from
    // run to run.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Widths of every kind, and those where a line just fits or just does not: as wide as the text
// up to each space.
std::vector<int> widthsFor(TTF_Font* font, const std::string& text) {
    std::vector<int> widths = {-5, 0, 1, 40, 150, 400, 1000, 1 << 20};
    for (std::size_t at = text.find(' '); at != std::string::npos; at = text.find(' ', at + 1)) {
        // With at equal to 0, at - 1 would wrap round. Elsewhere a missing newline gives npos, and
        // npos + 1 is 0, the start of the text.
        const std::size_t start = at == 0 ? 0 : text.rfind('\n', at - 1) + 1;
        const int width = directWidth(font, text.substr(start, at - start));
        widths.push_back(width);
        widths.push_back(width - 1);
    }
    return widths;
}

class TextLayoutTest : public testing::Test {
  protected:
    void TearDown() override { FontRegistry::destroyInstance(); }
};

TEST_F(TextLayoutTest, KeptMetricsBreakAndMeasureAsAskingTheFontForEachGlyph) {
    // Hex escapes take every hex digit that follows, so the e after \xA9 and the a after \xA7 are
    // written as escapes too. The text with NULs is given its length, 19, because a plain literal
    // would end at the first NUL.
    const std::string texts[] = {
        "",
        "Tap to Begin...",
        "AVAVA WAVE Toy Ty. LT Yo, oY oT P. F. \"quoted\" 'single' fi fl ff",
        "Hold your finger on the screen while the cats crawl, pause and leap at it",
        "Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9\x65 \xC3\xA0 la fran\xC3\xA7\x61ise, se\xC3\xB1or "
        "M\xC3\xBCller \xC3\x86\xC3\x98\xC3\x85 \xC2\xBFqu\xC3\xA9? \xC2\xA9 \xC3\xBF",
        "\xE7\x8C\xAB\xE3\x81\x8C \xE6\x8C\x87 \xF0\x9F\x90\xB1\xF0\x9F\x90\x88ok A\xE2\x82\xAC"
        "V \xEF\xBF\xBD",
        // Stray bytes, cut sequences, too many continuation bytes, a word of continuation
        // bytes only and words starting with them (the space before swallows them), an
        // overlong form, a lead byte at the very end.
        "bad \xFF\xFE bytes \xE2\x82 cut \xE2\x82\xAC\x80\x80 \x80\x80lead \x80 \xC0\xAF "
        "W\xCE\xA9\xCE \xF0\x9F\x90",
        "Supercalifragilisticexpialidocious WWWWWWWWWWWWWWWWWWWW i",
        std::string("Nul\0byte A\0V inside", 19),
        "Multi\nline\r\n text  with   spaces \n\n  \nend ",
        "W",
    };
    const int pixelSizes[] = {100, 23};

    const std::vector<std::string> fonts = gameFonts();
    // Without this, an empty font directory would let the loops below pass with nothing checked.
    ASSERT_GE(fonts.size(), 4u);
    for (const std::string& path : fonts) {
        for (int pixels : pixelSizes) {
            engine::FontMetrics* metrics = FontRegistry::getInstance().metrics(path, pixels, 0);
            ASSERT_NE(metrics, nullptr) << path;
            // Both sides measure with this one TTF_Font, so a difference comes from the layout and
            // not from how a font was opened.
            TTF_Font* font = metrics->font();
            for (const std::string& text : texts) {
                const std::string where = path + " @" + std::to_string(pixels) + " \"" + text + '"';
                EXPECT_EQ(engine::text::advanceWidth(*metrics, text), directWidth(font, text))
                    << where;
                for (int maxWidth : widthsFor(font, text)) {
                    const std::vector<std::string> lines =
                        engine::text::breakLines(*metrics, text, maxWidth);
                    ASSERT_EQ(lines, directLines(font, text, maxWidth)) << where << " " << maxWidth;
                    int widest = 0;
                    for (const std::string& line : lines) {
                        EXPECT_EQ(engine::text::advanceWidth(*metrics, line),
                                  directWidth(font, line))
                            << where << " " << line;
                        widest = std::max(widest, directWidth(font, line));
                    }
                    const engine::text::PixelSize block =
                        engine::text::measureLayout(*metrics, lines);
                    EXPECT_EQ(block.width, widest) << where;
                    // Three lines are two line skips and one font height. By now lines equals the
                    // result of directLines, which has at least one entry, so size() - 1 cannot
                    // wrap.
                    EXPECT_EQ(block.height,
                              int(lines.size() - 1) * TTF_FontLineSkip(font) + TTF_FontHeight(font))
                        << where;
                }
            }
        }
    }
    // The table does cut words: a word wider than the line is broken between letters.
    engine::FontMetrics* metrics = FontRegistry::getInstance().metrics(fonts.front(), 100, 0);
    ASSERT_NE(metrics, nullptr);
    const std::vector<std::string> pieces =
        engine::text::breakLines(*metrics, "WWWWWWWWWWWWWWWWWWWW", 150);
    EXPECT_GT(pieces.size(), 3u);
    for (const std::string& piece : pieces) {
        // Holds only while a single W is no wider than 150 at this size, as a lone sequence is not
        // cut.
        EXPECT_LE(engine::text::advanceWidth(*metrics, piece), 150) << piece;
    }
}

}  // namespace
