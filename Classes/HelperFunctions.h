// HelperFunctions: small stateless helpers shared by the screens: number formatting, pressed
// button picture names, screen shapes, point arithmetic and random floats.
#pragma once

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/base/Types.h"
#include "engine/director/Director.h"

namespace HelperFunctions {

// Decimal digits, with a comma before every group of three counted from the right when
// separators are on; a minus sign stays in front.
inline std::string getFormattedNumber(int value, bool useSeparators) {
    const std::string plain = std::to_string(value);
    if (!useSeparators) {
        return plain;
    }
    const std::size_t firstDigit = plain[0] == '-' ? 1 : 0;
    const std::size_t digits = plain.size() - firstDigit;
    std::string out = plain.substr(0, firstDigit);
    for (std::size_t i = 0; i < digits; ++i) {
        const std::size_t placeFromRight = digits - i;
        if (i > 0 && placeFromRight % 3 == 0) {
            out += ',';
        }
        out += plain[firstDigit + i];
    }
    return out;
}

// The pressed-state picture of a button: "button_01.png" -> "button_OFF_01.png". Screenshots
// and pictures without a pressed variant are returned as they are, and so is any name too
// short for the seven-character tail ("_01.png").
inline std::string getSelectedImageName(const std::string& name) {
    static constexpr std::string_view kNoPressedVariant[] = {
        "backgroundClipping36_01.png",
        "backgroundClipping48_01.png",
        "storePog_01.png",
        "pauseScreen.png",
        "Switch_OFF_01.png",
        "Switch_ON_01.png",
        "closeIcon.png",
        "currencyToken_160x160_01.png",
        "hudEnergyBar_01.png",
        "hudEnergyFill_01.png",
        "clockFace_01.png",
        "clockHand_01.png",
        "menuDropDown_01.png",
        "titleBackground_01.png",
        "tutorialArrow_01.png",
        "checkMark_01.png",
    };
    constexpr std::size_t kTailLength = 7;
    if (name.find("Capture") != std::string::npos) {
        return name;
    }
    for (std::string_view fixed : kNoPressedVariant) {
        if (name == fixed) {
            return name;
        }
    }
    if (name.size() < kTailLength) {
        return name;
    }
    std::string pressed = name;
    pressed.insert(name.size() - kTailLength, "_OFF");
    return pressed;
}

inline bool isTallScreen(const engine::Size& size) {
    return size.height / size.width >= 1.62f;
}

inline bool isLargeTabletScreen() {
    return engine::Director::getInstance()->getWinSize() == engine::Size(1536.f, 2048.f);
}

inline engine::Point multiplyPoints(const engine::Point& a, const engine::Point& b) {
    return engine::Point(a.x * b.x, a.y * b.y);
}

inline engine::Size multiplySizeByPoint(const engine::Size& s, const engine::Point& p) {
    return engine::Size(s.width * p.x, s.height * p.y);
}

// low + r x (high - low) with r the next lrand48 value over 2^31, all in single precision;
// r can round up to exactly 1, so high itself can come out.
inline float getRandomFloatInRange(float low, float high) {
    const float r = static_cast<float>(lrand48()) / 2147483648.0f;
    return low + r * (high - low);
}

// The next whole number above x: 15.0 gives 16, 14.2 gives 15.
inline float getNextWholeNumber(float x) {
    return std::trunc(x + 1e-10f) + 1.f;
}

inline void convertToUpperCase(std::string& text) {
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
}

}  // namespace HelperFunctions
