// The browser build's from_chars for double reads every text as the standard library's does.
#include <gtest/gtest.h>

#include <charconv>
#include <string>

#include "FloatFromChars.h"

namespace {

// Runs each text through the standard from_chars and through web::parseDouble and compares error
// code, end position and value. The standard result is the reference, so a new case needs only its
// text and, if not general, its format.
struct Case {
    const char* text;
    std::chars_format format = std::chars_format::general;
};

class FloatFromChars : public testing::TestWithParam<Case> {};

TEST_P(FloatFromChars, MatchesTheStandardLibrary) {
    const std::string text = GetParam().text;
    const char* first = text.data();
    const char* last = first + text.size();
    // Both start from the same marker value, so a failed parse that writes its output is noticed.
    double expected = -7.0;
    double actual = -7.0;
    const auto want = std::from_chars(first, last, expected, GetParam().format);
    const auto got = web::parseDouble(first, last, actual, GetParam().format);
    EXPECT_EQ(got.ec, want.ec);
    EXPECT_EQ(got.ptr - first, want.ptr - first);
    if (want.ec == std::errc()) {
        // NaN is unequal to itself, so it needs its own branch.
        if (expected != expected) {
            EXPECT_NE(actual, actual);  // NaN
        } else {
            EXPECT_EQ(actual, expected);
        }
    } else {
        EXPECT_EQ(actual, -7.0) << "a failed read leaves the value alone";
    }
}

// Many texts stop early: "1e" reads 1 and ends after one character, "2e+5x" ends before the x, and
// "1e3" in fixed format ends before the e.
INSTANTIATE_TEST_SUITE_P(
    Texts, FloatFromChars,
    testing::Values(Case{"0"}, Case{"1.5"}, Case{"-2.25"}, Case{"0.1"}, Case{"123456.789e-3"},
                    Case{"1e3"}, Case{"1E-2"}, Case{"1e"}, Case{"1e+"}, Case{"2e+5x"}, Case{".5"},
                    Case{"5."}, Case{"."}, Case{"-"}, Case{"-.5"}, Case{"+1"}, Case{" 1"},
                    Case{"0x10"}, Case{"inf"}, Case{"-Infinity"}, Case{"infinit"}, Case{"nan"},
                    Case{"NaN(12ab)"}, Case{"nan("}, Case{"1.5abc"}, Case{"1e400"}, Case{"-1e400"},
                    Case{"abc"}, Case{""}, Case{"007"}, Case{"1e3", std::chars_format::fixed},
                    Case{"2.5E2", std::chars_format::fixed}, Case{"0.30000000000000004"},
                    Case{"1.7976931348623157e308"}));

}  // namespace
