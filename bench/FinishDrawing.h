// finishDrawing: for benchmarks that count a drawn frame as done when the GPU (llvmpipe here)
// has drawn it, not when its commands are queued.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstring>

#include "engine/render/RenderContext.h"

// Waits for the installed context's GL renderer to finish what it was given; the seconds
// waited (0 with no context or another renderer).
inline double finishDrawing() {
    static void (*glFinish)() = nullptr;
    static bool looked = false;
    const engine::RenderContext* context = engine::RenderContext::getInstalled();
    if (!context)
        return 0.0;
    if (!looked) {
        looked = true;
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(context->getSDLRenderer(), &info) == 0 && info.name &&
            std::strncmp(info.name, "opengl", 6) == 0) {
            glFinish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
        }
    }
    if (!glFinish)
        return 0.0;
    const auto start = std::chrono::steady_clock::now();
    glFinish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
