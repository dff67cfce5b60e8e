// Structural checks run on property-list bytes before libplist sees them.
//
// libplist trusts its input more than we can: it recurses once per nesting level (parsing,
// freeing and writing), expands shared binary objects once per reference, and reads integers
// leniently. These checks bound depth and node count, refuse anything but a well-formed tree
// of the plist element types, and leave only text decoding to libplist.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/storage/Plist.h"

namespace engine::plistcheck {

// "" when the bytes pass, else what is wrong (without the file name).
std::string checkXml(const std::uint8_t* data, std::size_t size, const PlistLimits& limits);
std::string checkBinary(const std::uint8_t* data, std::size_t size, const PlistLimits& limits);

bool looksBinary(const std::uint8_t* data, std::size_t size);

}  // namespace engine::plistcheck
