// TextureCopier: copies pixels between two render-target textures of one renderer straight
// through the GL driver. A copy through SDL's renderer runs every pixel through a shader; on a
// software GL (llvmpipe, the browser's SwiftShader) the driver's own copy is a memory copy, about
// twenty times cheaper. Internal to the SDL back end; where the driver cannot copy, callers draw
// the copy instead.
//
// Three ways, the first the driver has: glCopyImageSubData (desktop GL 4.3 or ARB_copy_image,
// GLES 3.2 or EXT/OES_copy_image), glCopyTexSubImage2D from a framebuffer of our own (GL 3,
// GLES 2, WebGL 1 and 2), glBlitFramebuffer between two framebuffers of our own (GL 3, GLES 3,
// WebGL 2). The ENGINE_TEXTURE_COPY hint or environment variable ("copy-image", "copy-tex",
// "blit", "draw") names the one to use instead, when the driver has it (tests run each); "draw"
// draws the copies.
#pragma once

#include <SDL.h>

#include <memory>
#include <vector>

namespace engine {

class TextureCopier {
  public:
    enum class Method { Draw, CopyImage, Blit, CopyTexImage };

    explicit TextureCopier(SDL_Renderer* sdlRenderer);
    ~TextureCopier();
    TextureCopier(const TextureCopier&) = delete;
    TextureCopier& operator=(const TextureCopier&) = delete;

    bool available() const { return method_ != Method::Draw; }
    Method method() const { return method_; }
    // "copy-image", "blit", "copy-tex", "draw": the hint's words.
    static const char* nameOf(Method method);
    // Copies each rectangle (pixels, top row 0, inside both textures) of `from` onto the same
    // pixels of `to`, after everything queued to SDL so far, whatever SDL's clip. False when
    // nothing was copied.
    bool copy(SDL_Texture* from, SDL_Texture* to, const std::vector<SDL_Rect>& rects);

  private:
    struct Gl;
    bool methodWorks(Method method) const;
    unsigned textureName(SDL_Texture* texture);
    bool attach(unsigned target, unsigned framebuffer, unsigned texture);
    void detach(unsigned target);
    bool blit(unsigned source, unsigned destination, const std::vector<SDL_Rect>& rects);
    bool copyTexImage(unsigned source, unsigned destination, const std::vector<SDL_Rect>& rects);

    SDL_Renderer* sdl_ = nullptr;
    SDL_GLContext context_ = nullptr;
    Method method_ = Method::Draw;
    std::unique_ptr<Gl> gl_;
    unsigned readFramebuffer_ = 0;  // made on first use
    unsigned drawFramebuffer_ = 0;
    bool attachmentsChecked_ = false;
};

}  // namespace engine
