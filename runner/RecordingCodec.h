// RecordingCodec: the compact words of a version 3 recording, which holds a line for every
// frame and so has to be short: digests and numbers in base 62 (0-9, A-Z, a-z), touch moves as
// the change of each coordinate's float bits, and decimals that read back to the same float.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace runner {

// Digests are kept to this many base-62 digits: a frame's scene (about 29 bits: one frame in
// half a billion that differs would pass), its first digit a digit or a capital so that a
// frame's line never starts like the lowercase words of the others; and each other part of the
// state (about 24 bits).
inline constexpr int kSceneDigits = 5;
inline constexpr std::uint64_t kSceneDigestRange = 36ull * 62 * 62 * 62 * 62;
inline constexpr int kPartDigits = 4;
inline constexpr std::uint64_t kPartDigestRange = 62ull * 62 * 62 * 62;
// A node's three 32-bit digests at a check, whole.
inline constexpr int kNodeDigits = 6;

// Exactly `digits` base-62 digits of the value (which must be below 62^digits).
std::string base62(std::uint64_t value, int digits);
// The value of exactly `digits` base-62 digits; nullopt for anything else.
std::optional<std::uint64_t> parseBase62(std::string_view word, int digits);

// "+1Ab" / "-7": a sign and base-62 digits, the shortest form.
void appendSigned(std::string& out, std::int64_t value);
// Reads one signed number from the front of `text`, advancing it; nullopt if there is none.
std::optional<std::int64_t> takeSigned(std::string_view& text);

// A float's bits as an integer that orders like the float (so small moves give small changes).
std::int64_t orderedBits(float value);
// The float of those bits; nullopt for values no float has (or NaN).
std::optional<float> fromOrderedBits(std::int64_t bits);

// The shortest decimal ("0.0166", "375.5") that reads back to the same float.
std::string shortestDecimal(float value);

}  // namespace runner
