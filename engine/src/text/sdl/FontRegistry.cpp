// FontRegistry: font name resolution and the cache of open SDL_ttf fonts.
#include "text/sdl/FontRegistry.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"

namespace engine {

namespace {

// Turns a font name into a file path, and a path, pixel size and outline into an open SDL_ttf
// font. resolve() yields the path that font() and metrics() take; both go through openFont(),
// which keeps open_ in order of use and index_ as iterators into it. Open fonts read from the
// buffers in fileBytes_, so those must outlive them. Nothing here locks, so calls must not overlap
// across threads.
FontRegistry* gFontRegistry = nullptr;

constexpr const char* kFallbackFont = "Arial.ttf";

// Compares the last four characters without regard to case: "X.TTF" passes, while "X.ttc" does not
// and findFile() makes it "X.ttc.ttf".
bool hasFontExtension(const std::string& name) {
    if (name.size() < 4) {
        return false;
    }
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".ttf" || ext == ".otf";
}

}  // namespace

FontRegistry& FontRegistry::getInstance() {
    if (!gFontRegistry) {
        gFontRegistry = new FontRegistry();
    }
    return *gFontRegistry;
}

void FontRegistry::destroyInstance() {
    delete gFontRegistry;
    gFontRegistry = nullptr;
}

FontRegistry::FontRegistry() {
    if (TTF_Init() == 0) {
        ttfReady_ = true;
    } else {
        // ttfReady_ stays false, so openFont() returns null from then on and the destructor skips
        // TTF_Quit().
        logError("Font engine failed to start: %s", SDL_GetError());
    }
}

FontRegistry::~FontRegistry() {
    // Fonts have to be closed before TTF_Quit(), and before fileBytes_ is destroyed, which happens
    // after this body.
    for (OpenFont& entry : open_) {
        TTF_CloseFont(entry.font);
    }
    if (ttfReady_) {
        TTF_Quit();
    }
}

std::string FontRegistry::findFile(const std::string& fontName) const {
    if (fontName.empty()) {
        return "";
    }
    const std::string fileName = hasFontExtension(fontName) ? fontName : fontName + ".ttf";
    return FileUtils::getInstance()->fullPathForFilename(fileName);
}

std::string FontRegistry::resolve(const std::string& fontName) {
    auto found = resolved_.find(fontName);
    if (found != resolved_.end()) {
        return found->second;
    }
    std::string path = findFile(fontName);
    if (!path.empty()) {
        resolved_.emplace(fontName, path);
        return path;
    }
    std::string fallback = FileUtils::getInstance()->fullPathForFilename(kFallbackFont);
    if (reportedNames_.insert(fontName).second) {
        if (fallback.empty()) {
            logError("Font \"%s\" not found, nor the fallback %s: the label stays empty",
                     fontName.c_str(), kFallbackFont);
        } else {
            logError("Font \"%s\" not found: using %s", fontName.c_str(), kFallbackFont);
        }
    }
    return fallback;
}

TTF_Font* FontRegistry::font(const std::string& path, int pixelSize, int outline) {
    OpenFont* entry = openFont(path, pixelSize, outline);
    return entry ? entry->font : nullptr;
}

FontMetrics* FontRegistry::metrics(const std::string& path, int pixelSize, int outline) {
    OpenFont* entry = openFont(path, pixelSize, outline);
    if (!entry) {
        return nullptr;
    }
    if (!entry->metrics) {
        entry->metrics = std::make_unique<FontMetrics>(entry->font);
    }
    return entry->metrics.get();
}

FontRegistry::OpenFont* FontRegistry::openFont(const std::string& path, int pixelSize,
                                               int outline) {
    if (!ttfReady_ || path.empty()) {
        return nullptr;
    }
    // Clamped before the lookup, so sizes 1024 and 5000 share one entry instead of opening the
    // same font twice.
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    outline = std::clamp(outline, 0, kMaxOutline);
    // Labels mostly ask for the layout size again: no key to build for that.
    if (!open_.empty() && open_.front().pixelSize == pixelSize &&
        open_.front().outline == outline && open_.front().path == path) {
        return &open_.front();
    }
    // The separators keep the numbers apart: without them size 12, outline 1 and size 1, outline
    // 21 would both end in "121".
    std::string key = path + '\n' + std::to_string(pixelSize) + '\n' + std::to_string(outline);

    auto hit = index_.find(key);
    if (hit != index_.end()) {
        // splice relinks the node without invalidating iterators, so the one in index_ stays right
        // and now points at the front.
        open_.splice(open_.begin(), open_, hit->second);
        return &*hit->second;
    }
    // Checked after the index, so sizes of this path that are already open are still served; only
    // new opens are refused.
    if (unopenable_.count(path)) {
        return nullptr;
    }
    const std::vector<std::uint8_t>* bytes = fileBytes(path);
    // The stream reads the cached bytes in place, and the 1 passed below makes SDL_ttf close it,
    // also when opening fails.
    SDL_RWops* stream = bytes ? SDL_RWFromConstMem(bytes->data(), int(bytes->size())) : nullptr;
    TTF_Font* opened = stream ? TTF_OpenFontRW(stream, 1, pixelSize) : nullptr;
    if (!opened) {
        logError("Font file %s cannot be opened: %s", path.c_str(),
                 bytes ? SDL_GetError() : "cannot read it");
        unopenable_.insert(path);
        return nullptr;
    }
    TTF_SetFontHinting(opened, TTF_HINTING_LIGHT);
    if (outline > 0) {
        TTF_SetFontOutline(opened, outline);
    }
    // Room is made before the insert, so open_ never exceeds kMaxOpenFonts. The index entry goes
    // first because its key lives in the node being popped; the font's metrics go with that node.
    while (open_.size() >= kMaxOpenFonts) {
        TTF_CloseFont(open_.back().font);
        index_.erase(open_.back().key);
        open_.pop_back();
    }
    open_.push_front(OpenFont{key, path, pixelSize, outline, opened, nullptr});
    index_[key] = open_.begin();
    return &open_.front();
}

// Each size of a font is its own SDL_ttf font; reading the file once and opening every size
// from memory costs a sixth of opening it from disk.
const std::vector<std::uint8_t>* FontRegistry::fileBytes(const std::string& path) {
    auto found = fileBytes_.find(path);
    if (found != fileBytes_.end()) {
        return &found->second;
    }
    auto bytes = FileUtils::getInstance()->getDataFromFile(path, kMaxFontFileBytes);
    if (!bytes || bytes->empty()) {
        return nullptr;
    }
    // Rehashing an unordered_map does not move its elements, so this pointer stays good as more
    // files are added.
    return &fileBytes_.emplace(path, std::move(*bytes)).first->second;
}

}  // namespace engine
