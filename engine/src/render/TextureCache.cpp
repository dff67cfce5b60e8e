// TextureCache: textures by file name (or full path), loaded once and shared.
#include <algorithm>
#include <chrono>

#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/storage/FileUtils.h"

namespace engine {

namespace {
TextureCache* instance = nullptr;
}

TextureCache* TextureCache::getInstance() {
    if (!instance) {
        instance = new TextureCache();
    }
    return instance;
}

void TextureCache::destroyInstance() {
    delete instance;
    instance = nullptr;
}

TextureCache::~TextureCache() {
    removeAllTextures();
}

std::vector<TextureCache::Entry>::const_iterator TextureCache::findEntry(
    const std::string& key) const {
    auto byKey = std::find_if(textures_.begin(), textures_.end(),
                              [&key](const Entry& e) { return e.key == key; });
    if (byKey != textures_.end() || key.empty()) {
        return byKey;
    }
    return std::find_if(textures_.begin(), textures_.end(), [&key](const Entry& e) {
        return !e.texture->getPath().empty() && e.texture->getPath() == key;
    });
}

Texture2D* TextureCache::addImage(const std::string& filename) {
    if (Texture2D* cached = getTextureForKey(filename)) {
        return cached;
    }
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(filename);
    if (fullPath.empty()) {
        if (std::find(reportedMissing_.begin(), reportedMissing_.end(), filename) ==
            reportedMissing_.end()) {
            reportedMissing_.push_back(filename);
            logError("TextureCache: image file '%s' not found", filename.c_str());
        }
        return nullptr;
    }
    // The same file under another name (a bare name and a relative path) is loaded once.
    if (Texture2D* samePicture = getTextureForKey(fullPath)) {
        return samePicture;
    }
    Texture2D* texture = Texture2D::createWithFile(filename);
    if (!texture) {
        return nullptr;
    }
    addTexture(texture, filename);
    return texture;
}

void TextureCache::lookUpImage(const std::string& filename) {
    FileUtils* files = FileUtils::getInstance();
    if (!files->isArriving(filename)) {
        addImage(filename);
        return;
    }
    files->whenFilesArrive([filename] { TextureCache::getInstance()->addImage(filename); });
}

void TextureCache::addTexture(Texture2D* texture, const std::string& key) {
    if (!texture) {
        return;
    }
    texture->retain();
    auto existing = std::find_if(textures_.begin(), textures_.end(),
                                 [&key](const Entry& e) { return e.key == key; });
    if (existing != textures_.end()) {
        existing->texture->release();
        existing->texture = texture;
        return;
    }
    textures_.push_back(Entry{key, texture});
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = findEntry(key);
    return it == textures_.end() ? nullptr : it->texture;
}

void TextureCache::removeTextureForKey(const std::string& key) {
    // Drops every entry of that name or of that file, however it was added.
    std::string fullPath = key.empty() ? "" : FileUtils::getInstance()->fullPathForFilename(key);
    removeEntriesIf([&](const Entry& e) {
        const std::string& path = e.texture->getPath();
        return e.key == key || (!path.empty() && (path == key || path == fullPath));
    });
}

void TextureCache::removeEntriesIf(const std::function<bool(const Entry&)>& matches) {
    // Matching entries leave the list before they are released: a texture may die on release.
    auto firstRemoved = std::stable_partition(textures_.begin(), textures_.end(),
                                              [&](const Entry& e) { return !matches(e); });
    std::vector<Entry> removed(firstRemoved, textures_.end());
    textures_.erase(firstRemoved, textures_.end());
    for (const Entry& e : removed) {
        auto kept = std::find(kept_.begin(), kept_.end(), e.texture);
        if (kept != kept_.end()) {
            kept_.erase(kept);
            e.texture->release();
        }
        e.texture->release();
    }
}

void TextureCache::releaseUnusedUploads() {
    if (!instance) {
        return;  // nothing loaded (or the cache is gone): nothing to give back
    }
    for (const Entry& e : instance->textures_) {
        // Held by the cache alone (and the kept list, when pictures are not kept ahead): no
        // node shows it now.
        const bool kept = !instance->keepsAhead_ &&
                          std::find(instance->kept_.begin(), instance->kept_.end(), e.texture) !=
                              instance->kept_.end();
        if (e.texture->getReferenceCount() == (kept ? 2 : 1)) {
            e.texture->releaseReloadableUpload();
        }
    }
}

void TextureCache::keepUploaded(const std::string& filename) {
    Texture2D* texture = addImage(filename);
    if (texture && std::find(kept_.begin(), kept_.end(), texture) == kept_.end()) {
        texture->retain();
        kept_.push_back(texture);
    }
}

void TextureCache::letGo(const std::string& filename) {
    Texture2D* texture = getTextureForKey(filename);
    auto kept = std::find(kept_.begin(), kept_.end(), texture);
    if (texture && kept != kept_.end()) {
        kept_.erase(kept);
        texture->release();
    }
}

void TextureCache::uploadKeptPictures(SDL_Renderer* renderer, bool afterQuietFrame) {
    if (!instance || !instance->keepsAhead_) {
        return;
    }
    // A share of time, not of rows: rows of one colour cost little, rows of a detailed picture much
    // more.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                           afterQuietFrame ? kKeptPictureTimeQuietFrame : kKeptPictureTimePerFrame);
    for (Texture2D* texture : instance->kept_) {
        Texture2D::RowsUpload state = Texture2D::RowsUpload::kPending;
        while (state == Texture2D::RowsUpload::kPending) {
            if (Clock::now() >= end) {
                return;  // this frame's share is spent
            }
            state = texture->uploadSomeRows(renderer, kKeptRowsPerStep);
        }
    }
}

void TextureCache::removeAllTextures() {
    // Released after the list is emptied, so a destructor that looks at the cache sees it clean.
    std::vector<Entry> entries;
    entries.swap(textures_);
    std::vector<Texture2D*> kept;
    kept.swap(kept_);
    for (Texture2D* texture : kept) {
        texture->release();
    }
    for (const Entry& e : entries) {
        e.texture->release();
    }
}

}  // namespace engine
