// RenderContext: SDL renderer creation (headless or windowed), the device-size frame target,
// letterboxed presentation and PNG readback.
//
// Sections: creation; installation in the scene host; drawing and presenting; readback.
#include "engine/render/RenderContext.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#ifdef __linux__
#include <dlfcn.h>
#include <link.h>
#endif

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneHost.h"
#include "image/PngWriter.h"

namespace engine {

namespace {

constexpr int kHiddenWindowSide = 16;

RenderContext* installedContext = nullptr;

// SDL loads the GL driver (Mesa's EGL and DRI libraries here) with a renderer's window and
// unloads it with the last one. The libraries a renderer brings in are kept loaded for the
// life of the process: a context made again later (every test, a window after headless
// frames) does not pay for the driver's start-up again, and what the driver keeps in its
// globals stays reachable instead of being reported as leaked by code that is gone.
std::vector<std::string> loadedLibraries() {
    std::vector<std::string> names;
#ifdef __linux__
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            if (info->dlpi_name && info->dlpi_name[0] != '\0') {
                static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
            }
            return 0;
        },
        &names);
#endif
    return names;
}

void keepLibrariesLoadedSince(const std::vector<std::string>& before) {
#ifdef __linux__
    for (const std::string& name : loadedLibraries()) {
        if (std::find(before.begin(), before.end(), name) == before.end()) {
            // Already loaded: this only marks it never to be unloaded; the handle is kept.
            dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
    }
#else
    (void)before;
#endif
}

int pixelsOf(float units) {
    if (!std::isfinite(units)) {
        return 1;
    }
    return int(std::lround(std::clamp(units, 1.f, float(Texture2D::kMaxSide))));
}

// A strip of rows at a time goes from the GPU to the file: a capture needs a strip's memory
// (twice: the GL back end reads into a buffer of its own first), not the frame's. Taller strips
// are no faster.
constexpr int kStripRows = FramePixels::kRowsPerStrip;

// Reads rows [top, top + count) of the current render target (w wide) into `rgb`, `pitch`
// bytes a row; says why on standard error when it fails.
bool readTargetRows(SDL_Renderer* sdl, int w, int top, int count, std::uint8_t* rgb,
                    std::size_t pitch) {
    const SDL_Rect rows{0, top, w, count};
    if (SDL_RenderReadPixels(sdl, &rows, SDL_PIXELFORMAT_RGB24, rgb, int(pitch)) != 0) {
        logError("RenderContext: cannot read the frame back: %s", SDL_GetError());
        return false;
    }
    return true;
}

// Reads the current render target (w x h) back and writes it to `file` as a PNG; says why on
// standard error when it fails. The caller removes what a failure leaves.
bool writeTargetToPNG(SDL_Renderer* sdl, int w, int h, const std::string& file) {
    const int rowsPerStrip = std::min(h, kStripRows);
    const std::size_t pitch = std::size_t(w) * 3;
    std::unique_ptr<std::uint8_t[]> strip(new (std::nothrow)
                                              std::uint8_t[pitch * std::size_t(rowsPerStrip)]);
    if (!strip) {
        logError("RenderContext: cannot allocate a %dx%d picture strip", w, rowsPerStrip);
        return false;
    }
    PngWriter writer;
    if (!writer.open(file, w, h)) {
        logError("RenderContext: cannot write '%s': %s", file.c_str(), writer.getError().c_str());
        return false;
    }
    for (int top = 0; top < h; top += rowsPerStrip) {
        const int count = std::min(rowsPerStrip, h - top);
        if (!readTargetRows(sdl, w, top, count, strip.get(), pitch)) {
            return false;
        }
        if (!writer.writeRows(strip.get(), count, std::ptrdiff_t(pitch))) {
            logError("RenderContext: cannot write '%s': %s", file.c_str(),
                     writer.getError().c_str());
            return false;
        }
    }
    if (!writer.finish()) {
        logError("RenderContext: cannot write '%s': %s", file.c_str(), writer.getError().c_str());
        return false;
    }
    return true;
}

}  // namespace

// --- Creation -------------------------------------------------------------------------------

std::unique_ptr<RenderContext> RenderContext::createHeadless(const Size& screenSize) {
    std::unique_ptr<RenderContext> context(new RenderContext());
    context->screenSize_ = screenSize;
    context->headless_ = true;
    const bool startsVideo = !SDL_WasInit(SDL_INIT_VIDEO);
    if (startsVideo) {
        // Headless means offscreen, whatever the environment asks for.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    }
    const bool videoReady = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (startsVideo) {
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    if (!videoReady) {
        logError("RenderContext: cannot start SDL video: %s", SDL_GetError());
        return nullptr;
    }
    context->ownsVideoSubsystem_ = true;
    // Everything is drawn into the frame target; the hidden window itself is never shown, so a
    // small one spares the driver a screen-sized surface.
    context->window_ = SDL_CreateWindow("offscreen", 0, 0, kHiddenWindowSide, kHiddenWindowSide,
                                        SDL_WINDOW_HIDDEN);
    if (!context->window_) {
        logError("RenderContext: cannot create a hidden window: %s", SDL_GetError());
        return nullptr;
    }
    context->ownsWindow_ = true;
    if (!context->initRenderer(context->window_, false)) {
        return nullptr;
    }
    return context;
}

std::unique_ptr<RenderContext> RenderContext::createForWindow(SDL_Window* window,
                                                              const Size& screenSize, bool vsync) {
    if (!window) {
        logError("RenderContext: no window to draw into");
        return nullptr;
    }
    std::unique_ptr<RenderContext> context(new RenderContext());
    context->screenSize_ = screenSize;
    context->headless_ = false;
    context->skipsUnchanged_ = true;
    context->window_ = window;
    if (!context->initRenderer(window, vsync)) {
        return nullptr;
    }
    return context;
}

bool RenderContext::initRenderer(SDL_Window* window, bool vsync) {
    // SDL stops batching on its own when a render driver is named; we want it regardless.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    const std::vector<std::string> librariesBefore = loadedLibraries();
    Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
    if (vsync) {
        flags |= SDL_RENDERER_PRESENTVSYNC;
    }
    sdlRenderer_ = SDL_CreateRenderer(window, -1, flags);
    int profile = 0, major = 0;
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile);
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
    if (!sdlRenderer_ && profile == SDL_GL_CONTEXT_PROFILE_ES && major >= 3) {
        // A window that asked for ES 3 (WebGL 2) where there is only ES 2 (WebGL 1).
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        sdlRenderer_ = SDL_CreateRenderer(window, -1, flags);
    }
    if (!sdlRenderer_) {
        static bool reported = false;
        if (!reported) {
            reported = true;
            logError("RenderContext: no accelerated renderer (%s); using SDL's software renderer",
                     SDL_GetError());
        }
        sdlRenderer_ =
            SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!sdlRenderer_) {
        logError("RenderContext: cannot create a renderer: %s", SDL_GetError());
        return false;
    }
    keepLibrariesLoadedSince(librariesBefore);
    // A render driver named in the environment may be the software one whatever was asked.
    SDL_RendererInfo info;
    const bool haveInfo = SDL_GetRendererInfo(sdlRenderer_, &info) == 0;
    accelerated_ = haveInfo && (info.flags & SDL_RENDERER_SOFTWARE) == 0;
    // Headless frames are never presented, so nothing else would ever hand the GL driver the
    // queued work: it would pile up (and memory grow) until the next readback.
    if (haveInfo && info.name && std::string(info.name).rfind("opengl", 0) == 0) {
        glFlush_ = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFlush"));
    }
    target_ = SDL_CreateTexture(sdlRenderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                pixelsOf(screenSize_.width), pixelsOf(screenSize_.height));
    if (!target_) {
        logError("RenderContext: cannot create the frame target: %s", SDL_GetError());
        return false;
    }
    SDL_SetTextureScaleMode(target_, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
    renderer_ = std::make_unique<Renderer>(sdlRenderer_, screenSize_);
    viewport_ =
        Rect(0.f, 0.f, float(pixelsOf(screenSize_.width)), float(pixelsOf(screenSize_.height)));
    drawableViewport_ = viewport_;
    if (!headless_) {
        updateViewport();
    }
    return true;
}

RenderContext::~RenderContext() {
    uninstall();
    renderer_.reset();
    if (sdlRenderer_) {
        // The renderer takes its textures with it; textures still alive must forget them.
        Texture2D::forgetRenderer(sdlRenderer_);
        if (target_) {
            SDL_DestroyTexture(target_);
        }
        SDL_DestroyRenderer(sdlRenderer_);
    }
    if (ownsWindow_ && window_) {
        SDL_DestroyWindow(window_);
    }
    if (ownsVideoSubsystem_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

// --- Installation in the scene host ---------------------------------------------------------

RenderContext* RenderContext::getInstalled() {
    return installedContext;
}

void RenderContext::install() {
    if (installedContext && installedContext != this) {
        installedContext->uninstall();
    }
    installedContext = this;
    SceneHost& host = SceneHost::get();
    host.setRenderer(renderer_.get());
    host.setDrawHook([this](Scene* scene) { drawHook(scene); });
}

void RenderContext::uninstall() {
    if (installedContext != this) {
        return;
    }
    installedContext = nullptr;
    SceneHost* host = SceneHost::getIfCreated();
    if (host && host->getRenderer() == renderer_.get()) {
        host->setRenderer(nullptr);
        host->setDrawHook(nullptr);
    }
}

// --- Drawing and presenting -----------------------------------------------------------------

void RenderContext::setDrawEveryFrame(bool drawEveryFrame) {
    drawEveryFrame_ = drawEveryFrame;
    renderer_->setReusesStillStart(drawEveryFrame);
    TextureCache::getInstance()->setKeepsPicturesAhead(drawEveryFrame);
}

void RenderContext::drawHook(Scene* scene) {
    if (!drawEveryFrame_ && !drawRequested_) {
        return;
    }
    drawRequested_ = false;
    drawScene(scene);
}

void RenderContext::drawScene(Scene* scene) {
    TextureCache::uploadKeptPictures(sdlRenderer_, renderer_->lastFrameDrewLittle());
    renderer_->pushRenderTarget(target_, screenSize_);
    renderer_->beginFrame(clearColor_);
    if (scene) {
        scene->visit(*renderer_, AffineTransform::IDENTITY);
    }
    if (repeatsShownFrame()) {
        renderer_->skipFrame();
        composeAheadIfAsked(scene);
        renderer_->popRenderTarget();
        ++framesSkipped_;
        return;
    }
    renderer_->endFrame();
    composeAheadIfAsked(scene);
    renderer_->popRenderTarget();
    hasFrame_ = true;
    ++framesDrawn_;
    if (!headless_) {
        presentLetterboxed();
    } else {
        SDL_RenderFlush(sdlRenderer_);
        if (glFlush_) {
            glFlush_();
        }
    }
}

void RenderContext::composeAheadWithout(const std::vector<Node*>& nodes) {
    composeWithout_.clear();
    for (Node* node : nodes) {
        if (node) {
            composeWithout_.emplace_back(node);
        }
    }
}

// The scene visited as it will be, the named nodes hidden: the renderer takes what it queues as
// the start of a frame to come.
//
// What was composed goes only after the frame that might take it: the tap that takes the last
// page but one away names nothing more, in the very frame that shows what was composed.
void RenderContext::composeAheadIfAsked(Scene* scene) {
    composeWithout_.erase(std::remove_if(composeWithout_.begin(), composeWithout_.end(),
                                         [](const RefPtr<Node>& n) { return !n->getParent(); }),
                          composeWithout_.end());
    if (composeWithout_.empty() || !scene) {
        if (composingAhead_) {
            composingAhead_ = false;
            composeWithout_.clear();
            renderer_->forgetComposedAhead();
        }
        return;
    }
    composingAhead_ = true;
    std::vector<bool> shown;
    for (const RefPtr<Node>& node : composeWithout_) {
        shown.push_back(node->isVisible());
        node->setVisible(false);
    }
    renderer_->beginPredicting();
    scene->visit(*renderer_, AffineTransform::IDENTITY);
    renderer_->composeAhead();
    for (std::size_t i = 0; i < composeWithout_.size(); ++i) {
        composeWithout_[i]->setVisible(shown[i]);
    }
}

// Decided before anything of the frame is drawn: the target holds the last frame drawn, and the
// window shows it.
bool RenderContext::repeatsShownFrame() {
    if (!skipsUnchanged_) {
        return false;
    }
    const std::optional<std::uint64_t> signature = renderer_->frameSignature();
    const bool repeats = hasFrame_ && signature && shown_ == signature;
    shown_ = signature;
    return repeats;
}

void RenderContext::setSkipsUnchangedFrames(bool skip) {
    skipsUnchanged_ = skip;
    shown_.reset();
}

void RenderContext::presentAgain() {
    if (headless_ || !hasFrame_) {
        return;
    }
    presentLetterboxed();
    ++repaints_;
}

void RenderContext::forgetTargetPixels() {
    renderer_->forgetTargetPixels();
    shown_.reset();
    hasFrame_ = false;
}

void RenderContext::updateViewport() {
    int outputW = 0, outputH = 0;
    if (SDL_GetRendererOutputSize(sdlRenderer_, &outputW, &outputH) != 0 || outputW <= 0 ||
        outputH <= 0) {
        return;
    }
    const float targetW = float(pixelsOf(screenSize_.width));
    const float targetH = float(pixelsOf(screenSize_.height));
    const float scale = std::min(float(outputW) / targetW, float(outputH) / targetH);
    const float w = std::floor(targetW * scale);
    const float h = std::floor(targetH * scale);
    drawableViewport_ =
        Rect(std::floor((float(outputW) - w) / 2.f), std::floor((float(outputH) - h) / 2.f), w, h);
    // Mouse and touch positions come in window coordinates, which high-DPI displays scale.
    int windowW = 0, windowH = 0;
    SDL_GetWindowSize(window_, &windowW, &windowH);
    const float toWindowX = windowW > 0 ? float(windowW) / float(outputW) : 1.f;
    const float toWindowY = windowH > 0 ? float(windowH) / float(outputH) : 1.f;
    viewport_ = Rect(drawableViewport_.origin.x * toWindowX, drawableViewport_.origin.y * toWindowY,
                     w * toWindowX, h * toWindowY);
}

void RenderContext::presentLetterboxed() {
    updateViewport();
    SDL_SetRenderDrawColor(sdlRenderer_, 0, 0, 0, 255);
    SDL_RenderClear(sdlRenderer_);
    SDL_Rect destination{int(drawableViewport_.origin.x), int(drawableViewport_.origin.y),
                         int(drawableViewport_.size.width), int(drawableViewport_.size.height)};
    SDL_RenderCopy(sdlRenderer_, target_, nullptr, &destination);
    SDL_RenderPresent(sdlRenderer_);
}

// --- Readback -------------------------------------------------------------------------------

bool RenderContext::writeLastFrameToPNG(const std::string& path) {
    if (!hasFrame_) {
        logError("RenderContext: no frame drawn yet to write to '%s'", path.c_str());
        return false;
    }
    // Written under a temporary name in the same folder and renamed, so the real name never
    // holds half a picture.
    const std::string partial = path + ".partial";
    renderer_->pushRenderTarget(target_, screenSize_);
    const bool written = writeTargetToPNG(sdlRenderer_, pixelsOf(screenSize_.width),
                                          pixelsOf(screenSize_.height), partial);
    renderer_->popRenderTarget();
    if (!written) {
        std::remove(partial.c_str());
        return false;
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        logError("RenderContext: cannot rename '%s' to '%s'", partial.c_str(), path.c_str());
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

bool RenderContext::readLastFrame(FramePixels& pixels) {
    pixels = FramePixels{};
    if (!hasFrame_) {
        logError("RenderContext: no frame drawn yet to read back");
        return false;
    }
    const int w = pixelsOf(screenSize_.width);
    const int h = pixelsOf(screenSize_.height);
    const std::size_t pitch = std::size_t(w) * 3;
    renderer_->pushRenderTarget(target_, screenSize_);
    bool read = true;
    for (int top = 0; top < h && read; top += FramePixels::kRowsPerStrip) {
        const int rows = std::min(FramePixels::kRowsPerStrip, h - top);
        std::unique_ptr<std::uint8_t[]> strip(new (std::nothrow)
                                                  std::uint8_t[pitch * std::size_t(rows)]);
        if (!strip) {
            logError("RenderContext: cannot allocate a %dx%d picture strip", w, rows);
            read = false;
            break;
        }
        read = readTargetRows(sdlRenderer_, w, top, rows, strip.get(), pitch);
        pixels.strips.push_back(std::move(strip));
    }
    renderer_->popRenderTarget();
    if (!read) {
        pixels.strips.clear();
        return false;
    }
    pixels.width = w;
    pixels.height = h;
    return true;
}

}  // namespace engine
