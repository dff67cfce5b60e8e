// Every text the game can draw has its glyphs in every bundled font. The fonts are cut down to
// the characters the game shows (assets-src/gen/make_fonts.py), and a character left out would
// draw as an empty box. The texts: every string literal of the game and of the runner (the
// labels, and the pieces formatted texts are made of), what formatting adds (digits, a minus, a
// decimal point), and the upper case of every letter (the game upper-cases words).
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <string>

#include "SourceLiterals.h"

namespace {

namespace fs = std::filesystem;

std::set<char32_t> charactersTheGameCanShow() {
    std::set<char32_t> shown;
    for (const char* folder : {"Classes", "app"}) {
        for (const auto& entry : fs::directory_iterator(fs::path(ZELLIVAN_SOURCE_DIR) / folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h")
                continue;
            for (const std::string& literal :
                 assettest::stringLiterals(assettest::readText(entry.path()))) {
                for (unsigned char c : assettest::unescaped(literal)) {
                    // Line breaks are laid out, not drawn.
                    if (c != '\n' && c != '\r' && c != '\0')
                        shown.insert(c);
                }
            }
        }
    }
    for (char c : std::string("0123456789-.")) {
        shown.insert(static_cast<unsigned char>(c));
    }
    for (char32_t c : std::set<char32_t>(shown)) {
        if (c < 0x80 && std::isalpha(static_cast<int>(c)))
            shown.insert(static_cast<char32_t>(std::toupper(static_cast<int>(c))));
    }
    return shown;
}

std::string describe(char32_t c) {
    char text[32];
    if (c >= 0x20 && c < 0x7F)
        std::snprintf(text, sizeof text, "'%c'", static_cast<char>(c));
    else
        std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

TEST(FontCoverageTest, EveryBundledFontHasEveryCharacterTheGameCanShow) {
    const std::set<char32_t> shown = charactersTheGameCanShow();
    ASSERT_GT(shown.size(), 60u) << "the game's texts were not found";
    // Sanity of the gathering: letters of texts on screen, and a formatted digit.
    for (char32_t c : {U'H', U'?', U'9', U'Q'})
        EXPECT_TRUE(shown.count(c)) << describe(c);
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    int fonts = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(ZELLIVAN_ASSETS_DIR) / "fonts")) {
        if (entry.path().extension() != ".ttf")
            continue;
        ++fonts;
        TTF_Font* font = TTF_OpenFont(entry.path().c_str(), 20);
        ASSERT_NE(font, nullptr) << entry.path() << ": " << TTF_GetError();
        std::string missing;
        for (char32_t c : shown) {
            if (!TTF_GlyphIsProvided32(font, static_cast<Uint32>(c)))
                missing += " " + describe(c);
        }
        EXPECT_EQ(missing, "") << entry.path().filename()
                               << " lacks characters the game shows; add them to CHARACTERS in "
                                  "assets-src/gen/make_fonts.py and run assets-src/build fonts";
        TTF_CloseFont(font);
    }
    EXPECT_EQ(fonts, 4);
    TTF_Quit();
}

}  // namespace
