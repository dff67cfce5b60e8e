// HelperFunctions: number formatting, pressed picture names, screen shapes, arithmetic and the
// rand48-based helpers.
#include "HelperFunctions.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engine/director/Director.h"
#include "support/Rand48Control.h"

namespace {

// Runs tables of inputs and expected results through free-standing helper functions. Most results
// depend on the arguments alone; the large-tablet check also reads the director's window size, and
// the random helper takes the next lrand48 value, so those tests set that shared state before each
// call. The sign is not counted as a digit in the formatted numbers: -123 gets no comma. INT_MIN
// is listed because its positive counterpart does not fit in an int.
TEST(HelperFunctionsTest, FormatsNumbers) {
    const struct {
        int value;
        bool separators;
        const char* text;
    } cases[] = {
        {0, true, "0"},
        {7, true, "7"},
        {100, true, "100"},
        {999, true, "999"},
        {1000, true, "1,000"},
        {1000, false, "1000"},
        {12345, true, "12,345"},
        {123456, true, "123,456"},
        {1234567, true, "1,234,567"},
        {1234567, false, "1234567"},
        {-123, true, "-123"},
        {-1234, true, "-1,234"},
        {-123456, true, "-123,456"},
        {INT_MAX, true, "2,147,483,647"},
        {INT_MIN, true, "-2,147,483,648"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HelperFunctions::getFormattedNumber(c.value, c.separators), c.text)
            << c.value << " " << c.separators;
    }
}

TEST(HelperFunctionsTest, NamesThePressedPicture) {
    // A name ending in _01.png gets _OFF put before that tail. The ending alone is not enough: the
    // switch, storePog, backgroundClipping and currencyToken names have it and must come back
    // unchanged. a.png has 5 characters against the tail's 7, so the length has to be checked
    // before the end is compared.
    const struct {
        const char* name;
        const char* pressed;
    } cases[] = {
        {"button_01.png", "button_OFF_01.png"},
        {"hudBack_01.png", "hudBack_OFF_01.png"},
        {"playAgain_01.png", "playAgain_OFF_01.png"},
        {"closeIcon.png", "closeIcon.png"},
        {"pauseScreen.png", "pauseScreen.png"},
        {"Switch_ON_01.png", "Switch_ON_01.png"},
        {"Switch_OFF_01.png", "Switch_OFF_01.png"},
        {"storePog_01.png", "storePog_01.png"},
        {"backgroundClipping36_01.png", "backgroundClipping36_01.png"},
        {"backgroundClipping48_01.png", "backgroundClipping48_01.png"},
        {"currencyToken_160x160_01.png", "currencyToken_160x160_01.png"},
        {"/data/files/Capture3.png", "/data/files/Capture3.png"},
        {"Capture0.png", "Capture0.png"},
        {"_01.png", "_OFF_01.png"},  // Exactly the tail.
        {"a.png", "a.png"},          // Too short for the tail: unchanged.
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HelperFunctions::getSelectedImageName(c.name), c.pressed) << c.name;
    }
}

TEST(HelperFunctionsTest, TellsTallScreens) {
    // The limit is a height of 1.62 times the width, inclusive: 1620 / 1000 is tall and 1619 /
    // 1000 is not. 2048 / 1536 is only about 1.33.
    const struct {
        engine::Size size;
        bool tall;
    } cases[] = {
        {{1080.f, 1920.f}, true},  {{750.f, 1334.f}, true},   {{1000.f, 1620.f}, true},
        {{1000.f, 1619.f}, false}, {{1536.f, 2048.f}, false}, {{1920.f, 1080.f}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HelperFunctions::isTallScreen(c.size), c.tall)
            << c.size.width << " x " << c.size.height;
    }
}

TEST(HelperFunctionsTest, KnowsTheLargeTabletByItsExactSize) {
    const struct {
        engine::Size window;
        bool large;
    } cases[] = {{{1536.f, 2048.f}, true}, {{2048.f, 1536.f}, false}, {{1536.f, 2049.f}, false}};
    for (const auto& c : cases) {
        // The helper takes no argument and reads the window from the director, so the size has to
        // be set before the call. Turning the screen or adding a single pixel is enough to fail
        // the match.
        engine::Director::getInstance()->setWinSize(c.window);
        EXPECT_EQ(HelperFunctions::isLargeTabletScreen(), c.large) << c.window.width;
    }
    // Drops the director together with the last window size, so later tests do not inherit it.
    engine::Director::destroyInstance();
}

TEST(HelperFunctionsTest, MultipliesComponentWise) {
    // Each axis is multiplied on its own: 2 x 4 = 8 and 3 x -5 = -15.
    EXPECT_EQ(HelperFunctions::multiplyPoints({2.f, 3.f}, {4.f, -5.f}), engine::Point(8.f, -15.f));
    EXPECT_EQ(HelperFunctions::multiplySizeByPoint({10.f, 20.f}, {0.5f, 0.25f}),
              engine::Size(5.f, 5.f));
}

TEST(HelperFunctionsTest, DrawsAFloatInTheRange) {
    // The result is low + r x (high - low). With reversed bounds this still works: 4 + 0.25 x (2 -
    // 4) = 3.5. The upper bound can be reached, so callers must not treat the range as half open.
    const struct {
        float r, low, high, expected;
    } cases[] = {
        {0.f, 2.f, 4.f, 2.f},    {0.5f, 2.f, 4.f, 3.f}, {0.32f, 0.f, 100.f, 32.f},
        {1.f, 2.f, 4.f, 4.f},     // A draw that rounds up to 2^31 reaches high itself.
        {0.25f, 4.f, 2.f, 3.5f},  // Reversed bounds run backwards.
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.r);
        setNextFraction(c.r);
        EXPECT_FLOAT_EQ(HelperFunctions::getRandomFloatInRange(c.low, c.high), c.expected);
    }
    // 5 is queued as the very next value; reading something else after the call shows that the
    // helper has taken it.
    setNextLrand48(5);
    HelperFunctions::getRandomFloatInRange(0.f, 1.f);
    EXPECT_NE(lrand48(), 5);  // One draw used.
}

TEST(HelperFunctionsTest, FindsTheNextWholeNumber) {
    const struct {
        // A whole number moves on to the next one, so 15 gives 16. The fraction is cut towards
        // zero before 1 is added: -0.5 becomes 0 and then 1, where rounding down first would give
        // 0.
        float x, next;
    } cases[] = {{0.f, 1.f}, {15.f, 16.f}, {14.2f, 15.f}, {29.99f, 30.f}, {-0.5f, 1.f}};
    for (const auto& c : cases) {
        EXPECT_EQ(HelperFunctions::getNextWholeNumber(c.x), c.next) << c.x;
    }
}

TEST(HelperFunctionsTest, UpperCasesInPlace) {
    std::string text = "Tap to Begin... 3x";
    // Changes the caller's string itself; digits, spaces and punctuation stay as they are.
    HelperFunctions::convertToUpperCase(text);
    EXPECT_EQ(text, "TAP TO BEGIN... 3X");
}

}  // namespace
