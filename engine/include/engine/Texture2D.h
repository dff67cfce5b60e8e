// Texture2D: a picture decoded from a PNG (SDL2_image). The pixels are uploaded to the GPU on
// first draw, so logic-only code (and tests without a renderer) still knows its size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace engine {

class Texture2D : public Ref {
public:
    // Null (with one line on standard error) when the file is missing or not an image.
    static Texture2D* createWithFile(const std::string& path);
    static Texture2D* createWithImageData(const std::vector<std::uint8_t>& bytes,
                                          const std::string& key);
    // Takes ownership of the surface.
    static Texture2D* createWithSurface(SDL_Surface* surface, const std::string& key);
    ~Texture2D() override;

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const { return Size(float(width_), float(height_)); }
    const std::string& getKey() const { return key_; }

    // Uploads on first use; null when the renderer cannot take it.
    SDL_Texture* getSDLTexture(SDL_Renderer* renderer);
    // The decoded pixels (RGBA32), kept until the texture is destroyed; for tests and readback.
    SDL_Surface* getSurface() const { return surface_; }

private:
    Texture2D() = default;
    std::string key_;
    int width_ = 0;
    int height_ = 0;
    SDL_Surface* surface_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    SDL_Renderer* uploadedTo_ = nullptr;
};

class TextureCache {
public:
    static TextureCache* getInstance();
    static void destroyInstance();

    // Loads (once) and returns the texture for a file name; the key is the name as given.
    // Null when the file is missing.
    Texture2D* addImage(const std::string& filename);
    void addTexture(Texture2D* texture, const std::string& key);
    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();

private:
    TextureCache() = default;
    ~TextureCache();
    std::vector<std::pair<std::string, Texture2D*>> textures_;
};

}  // namespace engine
