// TextureCopier: copies pixels between two render-target textures of one renderer straight
// through the GL driver. A copy through SDL's renderer runs every pixel through a shader; on a
// software GL (llvmpipe) the driver's own copy is a memory copy, about twenty times cheaper.
// Internal to the SDL back end; where the driver cannot copy, callers draw the copy instead.
#pragma once

#include <SDL.h>

#include <vector>

namespace engine {

class TextureCopier {
  public:
    explicit TextureCopier(SDL_Renderer* sdlRenderer);

    bool available() const { return copyImage_ != nullptr; }
    // Copies each rectangle (pixels, top row 0, inside both textures) of `from` onto the same
    // pixels of `to`, after everything queued to SDL so far. False when nothing was copied.
    bool copy(SDL_Texture* from, SDL_Texture* to, const std::vector<SDL_Rect>& rects);

  private:
    unsigned textureName(SDL_Texture* texture);

    using CopyImageSubData = void (*)(unsigned, unsigned, int, int, int, int, unsigned, unsigned,
                                      int, int, int, int, int, int, int);
    using GetIntegerv = void (*)(unsigned, int*);

    SDL_Renderer* sdl_ = nullptr;
    CopyImageSubData copyImage_ = nullptr;
    GetIntegerv getIntegerv_ = nullptr;
};

}  // namespace engine
