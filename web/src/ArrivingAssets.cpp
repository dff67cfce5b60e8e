// ArrivingAssets: the names come from the page (pre-assets.js) as one text, a name a line.
#include "ArrivingAssets.h"

#include <emscripten.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "engine/storage/FileUtils.h"

namespace {

// A copy of the page's list, which the caller frees; from this call on the page tells the game
// when the files have arrived.
// clang-format off
EM_JS(char*, zellivan_files_on_their_way, (), {
    var text = Module["zellivanFilesOnTheirWay"] ? Module["zellivanFilesOnTheirWay"]() : "";
    var size = lengthBytesUTF8(text) + 1;
    var copy = _malloc(size);
    stringToUTF8(text, copy, size);
    return copy;
});
// clang-format on

}  // namespace

// Called by the page once the files are in the file system.
extern "C" EMSCRIPTEN_KEEPALIVE void zellivan_assets_arrived() {
    engine::FileUtils::getInstance()->filesArrived();
}

namespace web {

void expectArrivingAssets() {
    char* text = zellivan_files_on_their_way();
    std::vector<std::string> names;
    std::istringstream lines(text ? text : "");
    for (std::string name; std::getline(lines, name);) {
        if (!name.empty())
            names.push_back(name);
    }
    std::free(text);
    engine::FileUtils::getInstance()->setArrivingFiles(names);
}

}  // namespace web
