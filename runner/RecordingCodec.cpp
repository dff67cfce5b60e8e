// RecordingCodec: base 62, signed numbers, float bits and shortest decimals.
#include "RecordingCodec.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace runner {

namespace {

constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

int digitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 36;
    return -1;
}

}  // namespace

std::string base62(std::uint64_t value, int digits) {
    std::string text(static_cast<std::size_t>(digits), '0');
    for (int i = digits; i-- > 0;) {
        text[static_cast<std::size_t>(i)] = kDigits[value % 62];
        value /= 62;
    }
    return text;
}

std::optional<std::uint64_t> parseBase62(std::string_view word, int digits) {
    if (word.size() != static_cast<std::size_t>(digits))
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : word) {
        const int d = digitValue(c);
        if (d < 0)
            return std::nullopt;
        value = value * 62 + static_cast<std::uint64_t>(d);
    }
    return value;
}

void appendSigned(std::string& out, std::int64_t value) {
    out += value < 0 ? '-' : '+';
    std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    char digits[16];
    int n = 0;
    do {
        digits[n++] = kDigits[magnitude % 62];
        magnitude /= 62;
    } while (magnitude > 0);
    while (n > 0)
        out += digits[--n];
}

std::optional<std::int64_t> takeSigned(std::string_view& text) {
    if (text.empty() || (text[0] != '+' && text[0] != '-'))
        return std::nullopt;
    const bool negative = text[0] == '-';
    std::size_t i = 1;
    std::uint64_t magnitude = 0;
    // Eight digits are more than any change of a float's bits needs.
    while (i < text.size() && digitValue(text[i]) >= 0 && i <= 8) {
        magnitude = magnitude * 62 + static_cast<std::uint64_t>(digitValue(text[i]));
        ++i;
    }
    if (i == 1 || (i < text.size() && digitValue(text[i]) >= 0))
        return std::nullopt;
    text.remove_prefix(i);
    const auto value = static_cast<std::int64_t>(magnitude);
    return negative ? -value : value;
}

std::int64_t orderedBits(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const std::int64_t magnitude = bits & 0x7fffffffu;
    // -0 comes just below +0, so that every float has its own number.
    return (bits & 0x80000000u) ? -magnitude - 1 : magnitude;
}

std::optional<float> fromOrderedBits(std::int64_t ordered) {
    constexpr std::int64_t kInfinity = 0x7f800000;
    const bool negative = ordered < 0;
    const std::int64_t magnitude = negative ? -(ordered + 1) : ordered;
    if (magnitude >= kInfinity)
        return std::nullopt;
    std::uint32_t bits = static_cast<std::uint32_t>(magnitude) | (negative ? 0x80000000u : 0u);
    float value = 0.f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::string shortestDecimal(float value) {
    // Nine significant digits tell every float from its neighbours; fewer often do.
    std::string best;
    char text[32];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (static_cast<float>(std::strtod(text, nullptr)) != value)
            continue;
        if (best.empty() || std::strlen(text) < best.size())
            best = text;
    }
    return best;
}

}  // namespace runner
