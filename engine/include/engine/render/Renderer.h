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
struct RenderBatch;
struct StillLayer;
class TextureCopier;
namespace occlusion {
struct Box;
struct Quad;
}  // namespace occlusion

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

    int getDrawCallsLastFrame() const { return drawCallsLastFrame_; }
    int getDrawCallsThisFrame() const { return drawCallsThisFrame_; }
    SDL_Renderer* getSDLRenderer() const { return sdl_; }
    const Size& getScreenSize() const { return screenSize_; }
    // Copies of the batches flushed between startRecording and stopRecording, so a benchmark
    // can replay the very same geometry straight through SDL.
    struct RecordedBatch {
        SDL_Texture* texture = nullptr;
        int sdlBlendMode = 0;                // an SDL_BlendMode
        std::vector<std::uint8_t> vertices;  // SDL_Vertex records
        int vertexCount = 0;
        std::vector<int> indices;
    };
    void startRecording() {
        recording_ = true;
        recorded_.clear();
    }
    std::vector<RecordedBatch> stopRecording() {
        recording_ = false;
        return std::move(recorded_);
    }

    // The start of a frame that draws what the last frame started with (the room, and under a
    // popup the whole scene behind it) is kept drawn in a texture of the frame's size and
    // copied 1:1, instead of being drawn again. The same pixels either way; on by default where
    // blending is custom (accelerated renderers). Off draws every frame the plain way.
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
    // The last frame drew under a quarter of a screen: the next has room for work ahead.
    bool lastFrameDrewLittle() const { return lastFrameWasQuiet(); }
    // How many quads the last frame took from the kept start (0 when it drew them all).
    std::size_t getStillQuadsLastFrame() const { return stillQuadsLastFrame_; }

    // False on SDL's software renderer, whose blending knows only SDL's built-in modes; custom
    // blend functions are then approximated by the nearest one.
    bool supportsCustomBlending() const { return customBlending_; }

  private:
    void cullHiddenParts();
    PendingQuad visiblePart(const PendingQuad& quad, const occlusion::Quad& piece, bool cutUp);
    static occlusion::Box shownBoundsOf(const PendingQuad& quad);
    void drawPending();
    void startFrame();
    bool paintsWholeTarget(const PendingQuad& quad) const;
    bool startFromStillLayer();
    bool stillLayerWorthIt(std::size_t count) const;
    std::size_t stillForFrames(std::size_t alikeNow);
    bool extendStillLayer(std::size_t from, std::size_t to);
    bool truncateStillLayer(std::size_t count);
    void applyStillLayerSwitch();
    void releaseStillLayer();
    void destroyStillLayer();
    bool createStillLayer();
    void prepareStillLayer(int w, int h);
    void warmUpDrawingStates();
    bool frameTargetSize(int& w, int& h) const;
    static std::size_t tileCount(int w, int h);
    PendingQuad copyOf(SDL_Texture* texture, int x0, int y0, int x1, int y1) const;
    void matchStillLayer(bool drawsOnlyChanges);
    void takeComposedAhead();
    void composeAheadBand();
    void composeLayerAhead(std::size_t count);
    void workWhileIdle();
    bool lastFrameWasQuiet() const;
    void markChangedQuads(const std::vector<PendingQuad>& previous,
                          const std::vector<PendingQuad>& run);
    std::vector<SDL_Rect> touchedRects(int w, int h) const;
    bool drawOnlyWhatChanged(int w, int h);
    PendingQuad flatRect(const SDL_Rect& rect, const Color4B& colour) const;
    void markTouchedTiles();
    void markTiles(const occlusion::Quad& quad);
    void appendToBatch(const PendingQuad& quad);
    void drawBatch();
    bool isDirectCopy(const PendingQuad& quad) const;
    void copyQueuedCopies();
    occlusion::Box coverOf(const occlusion::Quad& quad, Texture2D* texture) const;
    void applyClip();
    SDL_Texture* whiteTexture();
    void record(int sdlBlendMode);
    void setSDLTarget(SDL_Texture* target);

    SDL_Renderer* sdl_ = nullptr;
    Size screenSize_;
    std::unique_ptr<RenderBatch> batch_;
    std::unique_ptr<StillLayer> still_;
    std::unique_ptr<TextureCopier> copier_;
    SDL_Texture* sdlTarget_ = nullptr;  // what SDL draws into now
    std::uint64_t nextUploadStamp_ = 0;
    std::size_t stillQuadsLastFrame_ = 0;
    std::vector<Rect> clipStack_;
    struct TargetEntry {
        SDL_Texture* texture;
        Size size;
        std::vector<Rect> savedClips;  // the clip stack of the target below
    };
    std::vector<TargetEntry> targetStack_;
    int drawCallsThisFrame_ = 0;
    float areaDrawnThisFrame_ = 0.f;  // pixels drawn, not copied
    int drawCallsLastFrame_ = 0;
    bool customBlending_ = true;
    bool plain_ = false;
    bool predicting_ = false;
    bool predictionOpen_ = false;  // the first run of the prediction is still to come
    std::vector<PendingQuad> predicted_;
    float areaDrawnLastFrame_ = 0.f;
    bool reuseWanted_ = true;
    SDL_Texture* white_ = nullptr;  // for flat quads, made on first use
    bool recording_ = false;
    std::vector<RecordedBatch> recorded_;
};

}  // namespace engine
