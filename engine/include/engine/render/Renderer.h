// Renderer: draws textured, tinted quads over SDL_Renderer, batching consecutive quads that
// share a texture and blend mode into one SDL_RenderGeometry call.
// Coordinates handed in are scene space (origin bottom-left, y up); the renderer flips them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/base/Types.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;

namespace engine {

class Texture2D;
struct PendingQuad;
class QuadBatch;
class StillLayer;
struct FrameTarget;
namespace testing {
struct Peek;
}

// Corners in scene space: bottom-left, bottom-right, top-left, top-right; uv in 0..1 per corner,
// in the texture's own orientation (v = 0 is the top row of the image).
struct QuadVertex {
    Point position;
    Point uv;
};

class Renderer {
  public:
    // screenSize: the virtual device screen in engine units.
    Renderer(SDL_Renderer* sdlRenderer, const Size& screenSize);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Clears the current target. Draw calls made outside a frame (render textures filled
    // during an update) count towards the next frame.
    void beginFrame(const Color4B& clearColor);
    // Flushes, then fills the current target (whatever the clip) with the colour.
    void clearTarget(const Color4B& color);
    // Flushes the batch; the caller presents or reads back.
    void endFrame();
    // A digest of what the frame has queued (sdl/FrameSignature.h): two frames with the same one
    // draw the same pixels. Nullopt once something of the frame went to its target (a clip,
    // another target, a clear) or when it draws a render target.
    std::optional<std::uint64_t> frameSignature() const;
    // Instead of endFrame, for a frame that would draw what its target shows already: its quads
    // are dropped and nothing is drawn; the work left for quiet frames goes on.
    void skipFrame();

    // texture may be null: a flat coloured quad.
    void drawQuad(Texture2D* texture, const QuadVertex corners[4], const Color4B& color,
                  const BlendFunc& blend);
    void flush();

    // Scissor in scene space, intersected with the enclosing clip.
    void pushClipRect(const Rect& sceneRect);
    void popClipRect();

    // Redirects drawing into a target texture (render textures); null restores the screen.
    // Each target has its own clip stack, empty when pushed; popping restores the previous
    // target with its clip.
    void pushRenderTarget(SDL_Texture* target, const Size& targetSize);
    void popRenderTarget();
    // The size scene coordinates are flipped against: the top target's, else the screen's.
    Size getTargetSize() const;

    int getDrawCallsThisFrame() const;
    SDL_Renderer* getSDLRenderer() const { return sdl_; }
    const Size& getScreenSize() const { return screenSize_; }

    // The start of a frame that draws what the last frame started with (a full-screen
    // background, and under a modal overlay the whole scene behind it) is kept drawn in a texture
    // of the frame's size and copied 1:1, instead of being drawn again. The same pixels either way;
    // on by default where blending is custom (accelerated renderers). Off draws every frame the
    // plain way.
    void setReusesStillStart(bool reuse);
    bool reusesStillStart() const;
    // Every quad drawn as queued, frame after frame: no still layer, no culling of hidden parts,
    // no folding or other shortcut. The reference the fast way must match pixel for pixel.
    void setPlainDrawing(bool plain);
    bool drawsPlainly() const { return plain_; }
    // After render targets lost their pixels (a driver reset): the kept start is made anew and
    // the next frame drawn whole.
    void forgetTargetPixels();
    // Composing ahead: between beginPredicting and composeAhead the quads drawn are not drawn but
    // taken as the start of a frame to come (the scene visited as it will be); composeAhead then
    // composes a band of it, when the frame just drawn drew little. A frame that starts with all
    // of it copies it instead of drawing it. forgetComposedAhead lets its texture go.
    void beginPredicting();
    void composeAhead();
    void forgetComposedAhead();
    // The whole of the start to come is composed and waits for its frame.
    bool composedAheadReady() const;
    // The last frame drew under a quarter of a screen: the next has time for work ahead.
    bool lastFrameDrewLittle() const;

  private:
    friend struct testing::Peek;

    FrameTarget frameTarget() const;
    void workWhileIdle();
    void applyStillLayerSwitch();
    void applyClip();
    SDL_Texture* whiteTexture();

    SDL_Renderer* sdl_ = nullptr;
    Size screenSize_;
    bool customBlending_ = true;
    std::unique_ptr<QuadBatch> batch_;
    std::unique_ptr<StillLayer> layer_;
    std::uint64_t nextUploadStamp_ = 0;
    std::size_t stillQuadsLastFrame_ = 0;
    std::vector<Rect> clipStack_;
    struct TargetEntry {
        SDL_Texture* texture;
        Size size;
        std::vector<Rect> savedClips;  // the clip stack of the target below
    };
    std::vector<TargetEntry> targetStack_;
    bool plain_ = false;
    bool reuseWanted_ = true;
    bool predicting_ = false;
    bool predictionOpen_ = false;  // the first run of the prediction is still to come
    std::vector<PendingQuad> predicted_;
    SDL_Texture* white_ = nullptr;  // for flat quads, made on first use
};

}  // namespace engine
