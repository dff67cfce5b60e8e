// TextureCopier: the GL driver's own copies between the GL textures behind two SDL textures.
//
// Sections: the driver's entry points; choosing the way; the copies.
#include "render/sdl/TextureCopier.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace engine {

// --- The driver's entry points ---------------------------------------------------------------

namespace {

constexpr unsigned kTexture2D = 0x0DE1;           // GL_TEXTURE_2D
constexpr unsigned kTextureBinding2D = 0x8069;    // GL_TEXTURE_BINDING_2D
constexpr unsigned kVersion = 0x1F02;             // GL_VERSION
constexpr unsigned kScissorTest = 0x0C11;         // GL_SCISSOR_TEST
constexpr unsigned kFramebuffer = 0x8D40;         // GL_FRAMEBUFFER
constexpr unsigned kReadFramebuffer = 0x8CA8;     // GL_READ_FRAMEBUFFER
constexpr unsigned kDrawFramebuffer = 0x8CA9;     // GL_DRAW_FRAMEBUFFER
constexpr unsigned kFramebufferBinding = 0x8CA6;  // GL_(DRAW_)FRAMEBUFFER_BINDING
constexpr unsigned kReadFramebufferBinding = 0x8CAA;
constexpr unsigned kColorAttachment0 = 0x8CE0;     // GL_COLOR_ATTACHMENT0
constexpr unsigned kFramebufferComplete = 0x8CD5;  // GL_FRAMEBUFFER_COMPLETE
constexpr unsigned kColorBufferBit = 0x4000;       // GL_COLOR_BUFFER_BIT
constexpr unsigned kNearest = 0x2600;              // GL_NEAREST

template <typename F>
F entry(const char* name) {
    return reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
}

// "4.5 (Compatibility Profile) Mesa", "OpenGL ES 3.2 Mesa", "OpenGL ES 3.0 (WebGL 2.0 ...)".
struct Version {
    bool es = false;
    int major = 0;
    int minor = 0;
    bool atLeast(int a, int b) const { return major > a || (major == a && minor >= b); }
};

Version versionOf(const char* text) {
    Version v;
    if (!text) {
        return v;
    }
    constexpr const char* kEs = "OpenGL ES ";
    if (std::strncmp(text, kEs, std::strlen(kEs)) == 0) {
        v.es = true;
        text += std::strlen(kEs);
    }
    if (std::sscanf(text, "%d.%d", &v.major, &v.minor) != 2) {
        v.major = v.minor = 0;
    }
    return v;
}

}  // namespace

struct TextureCopier::Gl {
    void (*getIntegerv)(unsigned, int*) = nullptr;
    const unsigned char* (*getString)(unsigned) = nullptr;
    unsigned char (*isEnabled)(unsigned) = nullptr;
    void (*enable)(unsigned) = nullptr;
    void (*disable)(unsigned) = nullptr;
    void (*bindTexture)(unsigned, unsigned) = nullptr;
    void (*copyImageSubData)(unsigned, unsigned, int, int, int, int, unsigned, unsigned, int, int,
                             int, int, int, int, int) = nullptr;
    void (*genFramebuffers)(int, unsigned*) = nullptr;
    void (*deleteFramebuffers)(int, const unsigned*) = nullptr;
    void (*bindFramebuffer)(unsigned, unsigned) = nullptr;
    void (*framebufferTexture2D)(unsigned, unsigned, unsigned, unsigned, int) = nullptr;
    unsigned (*checkFramebufferStatus)(unsigned) = nullptr;
    void (*blitFramebuffer)(int, int, int, int, int, int, int, int, unsigned, unsigned) = nullptr;
    void (*copyTexSubImage2D)(unsigned, int, int, int, int, int, int, int) = nullptr;
    Version version;
    bool desktop = false;  // SDL's "opengl" renderer, else its "opengles2"

    void load(bool desktopGl) {
        desktop = desktopGl;
        getIntegerv = entry<decltype(getIntegerv)>("glGetIntegerv");
        getString = entry<decltype(getString)>("glGetString");
        isEnabled = entry<decltype(isEnabled)>("glIsEnabled");
        enable = entry<decltype(enable)>("glEnable");
        disable = entry<decltype(disable)>("glDisable");
        bindTexture = entry<decltype(bindTexture)>("glBindTexture");
        genFramebuffers = entry<decltype(genFramebuffers)>("glGenFramebuffers");
        deleteFramebuffers = entry<decltype(deleteFramebuffers)>("glDeleteFramebuffers");
        bindFramebuffer = entry<decltype(bindFramebuffer)>("glBindFramebuffer");
        framebufferTexture2D = entry<decltype(framebufferTexture2D)>("glFramebufferTexture2D");
        checkFramebufferStatus =
            entry<decltype(checkFramebufferStatus)>("glCheckFramebufferStatus");
        blitFramebuffer = entry<decltype(blitFramebuffer)>("glBlitFramebuffer");
        copyTexSubImage2D = entry<decltype(copyTexSubImage2D)>("glCopyTexSubImage2D");
        version = versionOf(getString ? reinterpret_cast<const char*>(getString(kVersion)) : "");
        // Core in desktop GL 4.3 and GLES 3.2; under its extension's own name before that.
        const char* names[] = {"glCopyImageSubData", "glCopyImageSubDataEXT",
                               "glCopyImageSubDataOES"};
        const bool core = desktop ? version.atLeast(4, 3) : version.atLeast(3, 2);
        const bool extension = desktop
                                   ? SDL_GL_ExtensionSupported("GL_ARB_copy_image") == SDL_TRUE
                                   : SDL_GL_ExtensionSupported("GL_EXT_copy_image") == SDL_TRUE ||
                                         SDL_GL_ExtensionSupported("GL_OES_copy_image") == SDL_TRUE;
        if (core || extension) {
            for (const char* name : names) {
                if (!copyImageSubData) {
                    copyImageSubData = entry<decltype(copyImageSubData)>(name);
                }
            }
        }
    }

    bool hasFramebuffers() const {
        return getIntegerv && bindTexture && genFramebuffers && deleteFramebuffers &&
               bindFramebuffer && framebufferTexture2D && checkFramebufferStatus;
    }
};

// --- Choosing the way ------------------------------------------------------------------------

const char* TextureCopier::nameOf(Method method) {
    switch (method) {
        case Method::CopyImage:
            return "copy-image";
        case Method::Blit:
            return "blit";
        case Method::CopyTexImage:
            return "copy-tex";
        case Method::Draw:
            break;
    }
    return "draw";
}

// Only SDL's GL renderers: their textures are plain GL_TEXTURE_2D objects (SDL_GL_BindTexture
// names them), and their context is the current one.
TextureCopier::TextureCopier(SDL_Renderer* sdlRenderer) : sdl_(sdlRenderer) {
    SDL_RendererInfo info;
    if (!sdl_ || SDL_GetRendererInfo(sdl_, &info) != 0 || !info.name ||
        !SDL_GL_GetCurrentContext()) {
        return;
    }
    const std::string name = info.name;
    if (name != "opengl" && name != "opengles2") {
        return;
    }
    context_ = SDL_GL_GetCurrentContext();
    gl_ = std::make_unique<Gl>();
    gl_->load(name == "opengl");
    const char* asked = SDL_GetHint("ENGINE_TEXTURE_COPY");
    // A copy from a framebuffer before a blit: in the browser's GPU process (SwiftShader) the
    // blits held the page at about 50 frames a second where the copies kept 60; on llvmpipe the
    // three cost the same.
    for (Method m : {Method::CopyImage, Method::CopyTexImage, Method::Blit}) {
        if (methodWorks(m) && (!asked || std::strcmp(asked, nameOf(m)) == 0)) {
            method_ = m;
            return;
        }
    }
}

TextureCopier::~TextureCopier() {
    // The framebuffers go with the context when it went first.
    if (gl_ && (readFramebuffer_ || drawFramebuffer_) && SDL_GL_GetCurrentContext() == context_) {
        const unsigned names[2] = {readFramebuffer_, drawFramebuffer_};
        gl_->deleteFramebuffers(2, names);
    }
}

bool TextureCopier::methodWorks(Method method) const {
    const Gl& gl = *gl_;
    if (!gl.getIntegerv) {
        return false;
    }
    switch (method) {
        case Method::CopyImage:
            return gl.copyImageSubData != nullptr;
        case Method::Blit:
            // WebGL 1 names the entry point too, but its context cannot blit.
            return gl.hasFramebuffers() && gl.blitFramebuffer && gl.isEnabled && gl.enable &&
                   gl.disable && gl.version.atLeast(3, 0);
        case Method::CopyTexImage:
            return gl.hasFramebuffers() && gl.copyTexSubImage2D &&
                   (!gl.desktop || gl.version.atLeast(3, 0));
        case Method::Draw:
            break;
    }
    return false;
}

// --- The copies ------------------------------------------------------------------------------

// SDL keeps the GL name to itself: binding the texture through SDL (which hands SDL's queued
// commands to GL first) shows it. A texture of another kind (a rectangle texture, whose
// coordinates are in pixels) is not copied. SDL then knows that no texture is bound.
unsigned TextureCopier::textureName(SDL_Texture* texture) {
    float w = 0.f, h = 0.f;
    if (SDL_GL_BindTexture(texture, &w, &h) != 0) {
        return 0;
    }
    int name = 0;
    if (w == 1.f && h == 1.f) {
        gl_->getIntegerv(kTextureBinding2D, &name);
    }
    SDL_GL_UnbindTexture(texture);
    return name > 0 ? unsigned(name) : 0u;
}

bool TextureCopier::copy(SDL_Texture* from, SDL_Texture* to, const std::vector<SDL_Rect>& rects) {
    if (!available() || !from || !to || from == to || rects.empty()) {
        return false;
    }
    SDL_RenderFlush(sdl_);
    const unsigned source = textureName(from);
    const unsigned destination = source ? textureName(to) : 0u;
    if (!source || !destination) {
        return false;
    }
    switch (method_) {
        case Method::CopyImage:
            for (const SDL_Rect& r : rects) {
                gl_->copyImageSubData(source, kTexture2D, 0, r.x, r.y, 0, destination, kTexture2D,
                                      0, r.x, r.y, 0, r.w, r.h, 1);
            }
            return true;
        case Method::Blit:
            return blit(source, destination, rects);
        case Method::CopyTexImage:
            return copyTexImage(source, destination, rects);
        case Method::Draw:
            break;
    }
    return false;
}

// A framebuffer of our own on the texture. SDL's target textures are complete colour
// attachments (SDL draws into them): the driver is asked once, at the first copy.
bool TextureCopier::attach(unsigned target, unsigned framebuffer, unsigned texture) {
    gl_->bindFramebuffer(target, framebuffer);
    gl_->framebufferTexture2D(target, kColorAttachment0, kTexture2D, texture, 0);
    return attachmentsChecked_ || gl_->checkFramebufferStatus(target) == kFramebufferComplete;
}

// A framebuffer left holding a texture would keep it alive after SDL deletes it.
void TextureCopier::detach(unsigned target) {
    gl_->framebufferTexture2D(target, kColorAttachment0, kTexture2D, 0, 0);
}

bool TextureCopier::blit(unsigned source, unsigned destination,
                         const std::vector<SDL_Rect>& rects) {
    Gl& gl = *gl_;
    if (!readFramebuffer_) {
        unsigned names[2] = {0, 0};
        gl.genFramebuffers(2, names);
        readFramebuffer_ = names[0];
        drawFramebuffer_ = names[1];
    }
    int read = 0, draw = 0;
    gl.getIntegerv(kReadFramebufferBinding, &read);
    gl.getIntegerv(kFramebufferBinding, &draw);
    const bool complete = attach(kReadFramebuffer, readFramebuffer_, source) &&
                          attach(kDrawFramebuffer, drawFramebuffer_, destination);
    if (complete) {
        attachmentsChecked_ = true;
        // A blit, unlike the other copies, keeps to the scissor SDL left set.
        const bool scissor = gl.isEnabled(kScissorTest) != 0;
        if (scissor) {
            gl.disable(kScissorTest);
        }
        for (const SDL_Rect& r : rects) {
            gl.blitFramebuffer(r.x, r.y, r.x + r.w, r.y + r.h, r.x, r.y, r.x + r.w, r.y + r.h,
                               kColorBufferBit, kNearest);
        }
        if (scissor) {
            gl.enable(kScissorTest);
        }
    }
    detach(kReadFramebuffer);
    detach(kDrawFramebuffer);
    gl.bindFramebuffer(kReadFramebuffer, unsigned(read));
    gl.bindFramebuffer(kDrawFramebuffer, unsigned(draw));
    return complete;
}

bool TextureCopier::copyTexImage(unsigned source, unsigned destination,
                                 const std::vector<SDL_Rect>& rects) {
    Gl& gl = *gl_;
    if (!readFramebuffer_) {
        gl.genFramebuffers(1, &readFramebuffer_);
    }
    int bound = 0;
    gl.getIntegerv(kFramebufferBinding, &bound);
    const bool complete = attach(kFramebuffer, readFramebuffer_, source);
    if (complete) {
        attachmentsChecked_ = true;
        gl.bindTexture(kTexture2D, destination);
        for (const SDL_Rect& r : rects) {
            gl.copyTexSubImage2D(kTexture2D, 0, r.x, r.y, r.x, r.y, r.w, r.h);
        }
        gl.bindTexture(kTexture2D, 0);  // as SDL believes it is
    }
    detach(kFramebuffer);
    gl.bindFramebuffer(kFramebuffer, unsigned(bound));
    return complete;
}

}  // namespace engine
