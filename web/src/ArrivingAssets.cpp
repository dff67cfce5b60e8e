// ArrivingAssets: the names come from the page (pre-assets.js) as one text, a name a line.
#include "ArrivingAssets.h"

#include <emscripten.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "engine/storage/FileUtils.h"

namespace {

// A copy of what the page's pre-assets.js gives under NAME (a function's answer or a value),
// which the caller frees; "" when it gives nothing.
// clang-format off
EM_JS(char*, zellivan_page_assets_text, (const char* name), {
    var given = Module[UTF8ToString(name)];
    var text = (typeof given === "function" ? given() : given) || "";
    var size = lengthBytesUTF8(text) + 1;
    var copy = _malloc(size);
    stringToUTF8(text, copy, size);
    return copy;
});
// clang-format on

std::string pageAssetsText(const char* name) {
    char* text = zellivan_page_assets_text(name);
    std::string copy = text ? text : "";
    std::free(text);
    return copy;
}

}  // namespace

// Called by the page once the files are in the file system.
extern "C" EMSCRIPTEN_KEEPALIVE void zellivan_assets_arrived() {
    engine::FileUtils::getInstance()->filesArrived();
}

namespace web {

void expectArrivingAssets() {
    // From this call on the page tells the game when the files have arrived.
    std::vector<std::string> names;
    std::istringstream lines(pageAssetsText("zellivanFilesOnTheirWay"));
    for (std::string name; std::getline(lines, name);) {
        if (!name.empty())
            names.push_back(name);
    }
    engine::FileUtils::getInstance()->setArrivingFiles(names);
}

std::string packedAssetsFingerprint() {
    return pageAssetsText("zellivanAssetsFingerprint");
}

}  // namespace web
