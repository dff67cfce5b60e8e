// Fuzz target: arbitrary bytes as a property list and as sprite-sheet geometry strings. Whatever
// parses must survive every accessor and write out as XML that parses again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/storage/Plist.h"

namespace {

void touchEverything(const engine::PlistValue& value) {
    (void)value.asNumber();
    (void)value.asBool();
    if (value.isString()) {
        (void)engine::parsePlistPair(value.string());
        (void)engine::parsePlistRect(value.string());
    }
    for (const auto& [key, item] : value.dict()) {
        (void)value.find(key);
        touchEverything(item);
    }
    for (const engine::PlistValue& item : value.array()) {
        touchEverything(item);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const engine::PlistResult result = engine::parsePlist(data, size, "fuzz.plist");
    if (result) {
        touchEverything(*result.value);
        const std::string xml = engine::toXmlPlist(*result.value);
        const engine::PlistResult again = engine::parsePlist(
            reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size(), "rewritten.plist");
        if (!again) {
            std::abort();  // our own output must read back
        }
    } else if (result.error.rfind("fuzz.plist: ", 0) != 0) {
        std::abort();  // every refusal names the file
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)engine::parsePlistPair(text);
    (void)engine::parsePlistRect(text);
    return 0;
}
