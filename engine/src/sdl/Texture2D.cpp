// Texture2D: decoding (SDL2_image, RGBA32), lazy upload and the registry of uploaded textures.
#include "engine/Texture2D.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {

namespace {

// Every live texture, so a renderer about to be destroyed can take its handles back.
std::vector<Texture2D*>& liveTextures() {
    // Never destroyed: textures may outlive static destruction at process exit.
    static auto* textures = new std::vector<Texture2D*>();
    return *textures;
}

// A PNG announces its size in its header: refuse absurd pictures before decoding them.
bool pngHeaderTooLarge(const std::vector<std::uint8_t>& bytes) {
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < 24 || !std::equal(signature, signature + 8, bytes.begin())) {
        return false;
    }
    auto be32 = [&bytes](std::size_t at) {
        return (std::uint32_t(bytes[at]) << 24) | (std::uint32_t(bytes[at + 1]) << 16) |
               (std::uint32_t(bytes[at + 2]) << 8) | std::uint32_t(bytes[at + 3]);
    };
    std::uint32_t width = be32(16);
    std::uint32_t height = be32(20);
    return width > std::uint32_t(Texture2D::kMaxSide) ||
           height > std::uint32_t(Texture2D::kMaxSide);
}

}  // namespace

Texture2D* Texture2D::createWithFile(const std::string& path) {
    auto* files = FileUtils::getInstance();
    std::string fullPath = files->fullPathForFilename(path);
    if (fullPath.empty()) {
        logError("Texture2D: image file '%s' not found", path.c_str());
        return nullptr;
    }
    auto bytes = files->getDataFromFile(fullPath);
    if (!bytes) {
        logError("Texture2D: cannot read image file '%s'", fullPath.c_str());
        return nullptr;
    }
    Texture2D* texture = createWithImageData(*bytes, path);
    if (texture) {
        texture->path_ = fullPath;
    }
    return texture;
}

Texture2D* Texture2D::createWithImageData(const std::vector<std::uint8_t>& bytes,
                                          const std::string& key) {
    if (bytes.empty() || bytes.size() > std::size_t(INT32_MAX)) {
        logError("Texture2D: '%s' is empty or too large", key.c_str());
        return nullptr;
    }
    if (pngHeaderTooLarge(bytes)) {
        logError("Texture2D: '%s' is larger than %d pixels on a side", key.c_str(), kMaxSide);
        return nullptr;
    }
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    SDL_Surface* surface = stream ? IMG_Load_RW(stream, 1) : nullptr;
    if (!surface) {
        logError("Texture2D: '%s' is not a readable image: %s", key.c_str(), IMG_GetError());
        return nullptr;
    }
    return createWithSurface(surface, key);
}

Texture2D* Texture2D::createWithSurface(SDL_Surface* surface, const std::string& key) {
    if (!surface) {
        return nullptr;
    }
    if (surface->w <= 0 || surface->h <= 0 || surface->w > kMaxSide || surface->h > kMaxSide) {
        logError("Texture2D: '%s' has an unusable size %dx%d", key.c_str(), surface->w, surface->h);
        SDL_FreeSurface(surface);
        return nullptr;
    }
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(surface);
        if (!converted) {
            logError("Texture2D: cannot convert '%s': %s", key.c_str(), SDL_GetError());
            return nullptr;
        }
        surface = converted;
    }
    auto* texture = new Texture2D();
    texture->key_ = key;
    texture->width_ = surface->w;
    texture->height_ = surface->h;
    texture->surface_ = surface;
    texture->autorelease();
    return texture;
}

Texture2D* Texture2D::createRenderTarget(SDL_Renderer* renderer, int width, int height,
                                         const std::string& key) {
    if (!renderer || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        return nullptr;
    }
    SDL_Texture* target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                            SDL_TEXTUREACCESS_TARGET, width, height);
    if (!target) {
        logError("Texture2D: cannot make a %dx%d render target: %s", width, height, SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureScaleMode(target, SDL_ScaleModeLinear);
    auto* texture = new Texture2D();
    texture->key_ = key;
    texture->width_ = width;
    texture->height_ = height;
    texture->texture_ = target;
    texture->uploadedTo_ = renderer;
    texture->autorelease();
    return texture;
}

Texture2D::Texture2D() {
    liveTextures().push_back(this);
}

Texture2D::~Texture2D() {
    auto& live = liveTextures();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    releaseUpload();
    if (surface_) {
        SDL_FreeSurface(surface_);
    }
}

void Texture2D::releaseUpload() {
    if (!texture_) {
        return;
    }
    SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    uploadedTo_ = nullptr;
}

SDL_Texture* Texture2D::getSDLTexture(SDL_Renderer* renderer) {
    if (texture_ && uploadedTo_ == renderer) {
        return texture_;
    }
    if (!surface_ && !path_.empty() && renderer && uploadFailedOn_ != renderer) {
        reloadPixelsFromFile();
    }
    if (!surface_ || !renderer || uploadFailedOn_ == renderer) {
        return nullptr;  // A render target of a renderer that is gone has nothing to upload.
    }
    releaseUpload();
    texture_ = SDL_CreateTextureFromSurface(renderer, surface_);
    if (!texture_) {
        logError("Texture2D: cannot upload '%s': %s", key_.c_str(), SDL_GetError());
        // Keep the pixels: another renderer may take them.
        uploadFailedOn_ = renderer;
        return nullptr;
    }
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
    uploadedTo_ = renderer;
    // The renderer holds the pixels now. A picture from a file can be decoded again should
    // another renderer need it, so its copy goes (the game's art would otherwise live twice).
    if (!path_.empty()) {
        SDL_FreeSurface(surface_);
        surface_ = nullptr;
    }
    return texture_;
}

void Texture2D::reloadPixelsFromFile() {
    auto bytes = FileUtils::getInstance()->getDataFromFile(path_);
    SDL_RWops* stream = bytes && !bytes->empty() && bytes->size() <= std::size_t(INT32_MAX) &&
                                !pngHeaderTooLarge(*bytes)
                            ? SDL_RWFromConstMem(bytes->data(), int(bytes->size()))
                            : nullptr;
    SDL_Surface* decoded = stream ? IMG_Load_RW(stream, 1) : nullptr;
    if (decoded && decoded->format->format != SDL_PIXELFORMAT_RGBA32) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(decoded);
        decoded = converted;
    }
    // The file must still hold the picture the sizes were taken from.
    if (!decoded || decoded->w != width_ || decoded->h != height_) {
        if (decoded) {
            SDL_FreeSurface(decoded);
        }
        logError("Texture2D: cannot decode '%s' again", path_.c_str());
        path_.clear();  // Reported once: nothing to retry.
        return;
    }
    surface_ = decoded;
}

void Texture2D::forgetRenderer(SDL_Renderer* renderer) {
    // Releasing a handle never adds or removes textures, so the registry can be walked as is.
    for (Texture2D* texture : liveTextures()) {
        if (texture->uploadedTo_ == renderer) {
            texture->releaseUpload();
        }
        if (texture->uploadFailedOn_ == renderer) {
            texture->uploadFailedOn_ = nullptr;
        }
    }
}

}  // namespace engine
