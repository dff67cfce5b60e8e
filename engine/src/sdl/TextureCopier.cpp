// TextureCopier: glCopyImageSubData between the GL textures behind two SDL textures.
#include "sdl/TextureCopier.h"

#include <cstring>

namespace engine {

namespace {

constexpr unsigned kTexture2D = 0x0DE1;         // GL_TEXTURE_2D
constexpr unsigned kTextureBinding2D = 0x8069;  // GL_TEXTURE_BINDING_2D

}  // namespace

// Only SDL's desktop GL renderer: its textures are plain GL_TEXTURE_2D objects, and the copy
// needs GL 4.3 or ARB_copy_image, which every Mesa driver has.
TextureCopier::TextureCopier(SDL_Renderer* sdlRenderer) : sdl_(sdlRenderer) {
    SDL_RendererInfo info;
    if (!sdl_ || SDL_GetRendererInfo(sdl_, &info) != 0 || !info.name ||
        std::strcmp(info.name, "opengl") != 0 || !SDL_GL_GetCurrentContext() ||
        !SDL_GL_ExtensionSupported("GL_ARB_copy_image")) {
        return;
    }
    getIntegerv_ = reinterpret_cast<GetIntegerv>(SDL_GL_GetProcAddress("glGetIntegerv"));
    if (getIntegerv_) {
        copyImage_ =
            reinterpret_cast<CopyImageSubData>(SDL_GL_GetProcAddress("glCopyImageSubData"));
    }
}

// SDL keeps the GL name to itself: binding the texture through SDL (which hands SDL's queued
// commands to GL first) shows it. A texture of another kind (a rectangle texture, whose
// coordinates are in pixels) is not copied.
unsigned TextureCopier::textureName(SDL_Texture* texture) {
    float w = 0.f, h = 0.f;
    if (SDL_GL_BindTexture(texture, &w, &h) != 0) {
        return 0;
    }
    int name = 0;
    if (w == 1.f && h == 1.f) {
        getIntegerv_(kTextureBinding2D, &name);
    }
    SDL_GL_UnbindTexture(texture);
    return name > 0 ? unsigned(name) : 0u;
}

bool TextureCopier::copy(SDL_Texture* from, SDL_Texture* to, const std::vector<SDL_Rect>& rects) {
    if (!copyImage_ || !from || !to || from == to || rects.empty()) {
        return false;
    }
    SDL_RenderFlush(sdl_);
    const unsigned source = textureName(from);
    const unsigned destination = source ? textureName(to) : 0u;
    if (!source || !destination) {
        return false;
    }
    for (const SDL_Rect& r : rects) {
        copyImage_(source, kTexture2D, 0, r.x, r.y, 0, destination, kTexture2D, 0, r.x, r.y, 0, r.w,
                   r.h, 1);
    }
    return true;
}

}  // namespace engine
