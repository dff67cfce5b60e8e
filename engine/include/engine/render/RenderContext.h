// RenderContext: owns the SDL renderer the engine draws with, headless or for a window.
// Every frame is drawn into a device-size target texture, so screenshots and letterboxing work
// the same way in a window and headless; a window then shows that target letterboxed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

namespace testing {
struct Peek;
}

class Node;
class Renderer;
class Scene;

// A frame read back into memory: 3 bytes (red, green, blue) a pixel, rows top to bottom and
// width * 3 bytes apart, in strips of kRowsPerStrip rows (the last may have fewer). Strips of
// about 100 KB fit into memory the heap has freed before, where one frame-sized block would
// take new pages; and each can go as soon as it has been used.
struct FramePixels {
    static constexpr int kRowsPerStrip = 32;
    int width = 0;
    int height = 0;
    std::vector<std::unique_ptr<std::uint8_t[]>> strips;

    // Row y (from the top) of a strip not let go yet.
    const std::uint8_t* row(int y) const {
        return strips[std::size_t(y / kRowsPerStrip)].get() +
               std::size_t(y % kRowsPerStrip) * std::size_t(width) * 3;
    }
};

class RenderContext {
  public:
    // A hidden window on SDL's offscreen video driver with an accelerated renderer (OpenGL
    // through EGL), or SDL's software renderer when that fails (said once on standard error).
    // Null when not even that works (the reason goes to standard error).
    static std::unique_ptr<RenderContext> createHeadless(const Size& screenSize);
    // For the runner's window (not owned): accelerated when possible, vsync when asked.
    static std::unique_ptr<RenderContext> createForWindow(SDL_Window* window,
                                                          const Size& screenSize, bool vsync);
    // The context currently installed in the Director, or null.
    static RenderContext* getInstalled();

    ~RenderContext();
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    Renderer& getRenderer() { return *renderer_; }
    SDL_Renderer* getSDLRenderer() const { return sdlRenderer_; }
    SDL_Window* getWindow() const { return window_; }
    const Size& getScreenSize() const { return screenSize_; }

    // Makes this the Director's renderer and draw hook (drawing the running scene every frame).
    // The destructor uninstalls it when it is still installed.
    void install();
    void uninstall();

    // Draws the scene into the device-size target; for a window, also presents it letterboxed.
    // A null scene draws the clear colour alone.
    void drawScene(Scene* scene);
    // The letterbox rectangle in window coordinates (those of SDL's mouse and touch events,
    // origin top-left), for mapping input to the device screen; on a high-DPI display the
    // drawable has more pixels than the window has coordinates. The whole target when headless.
    Rect getViewport() const { return viewport_; }

    // Reads back the last drawn frame and writes it as a PNG; false (reported on standard error)
    // when reading or writing fails, or when no frame has been drawn yet.
    bool writeLastFrameToPNG(const std::string& path);
    // Reads back the last drawn frame whole; false (reported on standard error) as above.
    bool readLastFrame(FramePixels& pixels);

    // Headless frames nobody will see may be skipped: with false, the draw hook draws only
    // frames for which requestDraw() was called (screen captures call it). The frames drawn
    // then do not follow one another, so the renderer keeps nothing of one for the next.
    void setDrawEveryFrame(bool drawEveryFrame);
    bool isDrawEveryFrame() const { return drawEveryFrame_; }
    void requestDraw() { drawRequested_ = true; }
    // Frames actually drawn since creation.
    std::uint64_t getFramesDrawn() const { return framesDrawn_; }

    // The nodes named (the page on top) are about to go: over the frames that draw little, the
    // frame as it will be without them is composed ahead, so that the frame they go in shows
    // what was under them with a copy. It replaces what was named before; nodes that have left
    // the scene are forgotten, and with none left composing stops and its memory goes.
    void composeAheadWithout(const std::vector<Node*>& nodes);

    // A frame that would draw exactly what the last one drew (the same quads, pictures and
    // colours, told from what it queues, never from its pixels) is neither drawn nor presented:
    // the target keeps the last frame, which screen captures read. On for a window, off headless.
    void setSkipsUnchangedFrames(bool skip);
    bool skipsUnchangedFrames() const { return skipsUnchanged_; }
    std::uint64_t getFramesSkipped() const { return framesSkipped_; }
    // The window shows the last drawn frame again, nothing drawn: for when the system asks (an
    // expose, a resize, a return from the background). Nothing happens headless or before the
    // first frame.
    void presentAgain();
    std::uint64_t getRepaints() const { return repaints_; }
    // After render targets lost their pixels (a driver reset): the next frame is drawn whole.
    void forgetTargetPixels();

    void setClearColor(const Color4B& color) { clearColor_ = color; }
    const Color4B& getClearColor() const { return clearColor_; }

  private:
    friend struct testing::Peek;

    RenderContext() = default;
    bool initRenderer(SDL_Window* window, bool vsync);
    void drawHook(Scene* scene);
    bool repeatsShownFrame();
    void presentLetterboxed();
    void composeAheadIfAsked(Scene* scene);
    void updateViewport();

    SDL_Window* window_ = nullptr;
    bool ownsWindow_ = false;
    bool headless_ = true;
    SDL_Renderer* sdlRenderer_ = nullptr;
    SDL_Texture* target_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    Size screenSize_;
    Rect viewport_;          // window coordinates
    Rect drawableViewport_;  // renderer output pixels
    Color4B clearColor_{0, 0, 0, 255};
    bool accelerated_ = false;
    bool drawEveryFrame_ = true;
    bool drawRequested_ = false;
    bool hasFrame_ = false;
    bool ownsVideoSubsystem_ = false;
    std::uint64_t framesDrawn_ = 0;
    std::vector<RefPtr<Node>> composeWithout_;
    bool composingAhead_ = false;
    bool skipsUnchanged_ = false;
    std::optional<std::uint64_t> shown_;  // the signature of the frame the target holds
    std::uint64_t framesSkipped_ = 0;
    std::uint64_t repaints_ = 0;
    void (*glFlush_)() = nullptr;  // the GL renderer's, to submit headless frames
};

}  // namespace engine
