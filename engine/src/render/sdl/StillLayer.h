// StillLayer: the start of the frame that the last frames drew alike, kept drawn in a texture of
// the frame target's size; a frame that starts the same way copies it 1:1 instead of drawing it
// again, and draws only the tiles where it differs from the last frame. It also composes ahead
// the start of a frame to come, over quiet frames. It draws through the renderer's QuadBatch.
// Internal to the SDL back end.
#pragma once

#include <SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/Types.h"
#include "render/sdl/Occlusion.h"
#include "render/sdl/PendingQuad.h"

namespace engine {

class QuadBatch;

// The target a frame is drawn into, as the renderer's target stack has it now.
struct FrameTarget {
    SDL_Texture* texture = nullptr;  // null: the screen
    int width = 0;
    int height = 0;
    bool sized = false;    // a texture whose size is known
    bool clipped = false;  // a clip is pushed
};

class StillLayer {
  public:
    // enabled: whether the layer is used at first (SDL's software renderer blends otherwise).
    StillLayer(SDL_Renderer* sdlRenderer, QuadBatch& batch, bool enabled);
    ~StillLayer();
    StillLayer(const StillLayer&) = delete;
    StillLayer& operator=(const StillLayer&) = delete;

    // Off lets go of everything it holds; frames are drawn the plain way.
    void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }
    // After render targets lost their pixels: made anew, the next frame drawn whole.
    void forgetTargetPixels();

    // A frame, in the order the renderer calls them.
    void beginFrame(const FrameTarget& target, std::size_t targetDepth, const Color4B& clear);
    // The frame's first run at its target is the run queued now.
    bool isFirstRun(std::size_t targetDepth) const {
        return firstRunPending_ && targetDepth == frameDepth_;
    }
    const Color4B& frameClear() const { return frameClear_; }
    // Draws the start of the batch's pending run from the layer where it can, and clears the
    // target when nothing covers it.
    void startFrame(const FrameTarget& target);
    // A later run at `targetDepth` goes to the target: its tiles are to be drawn again.
    void noteLaterRun(std::size_t targetDepth);
    // The target was cleared: its pixels are no longer the ones the layer knows.
    void noteCleared(std::size_t targetDepth);
    // The frame is dropped undrawn.
    void skipFrame() { firstRunPending_ = false; }
    // How many quads the frame took from the layer.
    std::size_t endFrame();

    // An opaque, unblended rectangle over the whole target writes every pixel.
    bool paintsWholeTarget(const PendingQuad& quad, const FrameTarget& target) const;

    // Composing ahead: the renderer's prediction names the start of a frame to come. Each of
    // workWhileIdle and composeAhead is true when it drew a band (and so moved SDL's clip).
    void beginPrediction() { ahead_.asked = true; }
    bool composeAhead(std::vector<PendingQuad>& predicted, const FrameTarget& target);
    bool workWhileIdle(const FrameTarget& target);
    void forgetComposedAhead();
    bool composedAheadReady() const;
    // The last frame drew under a quarter of a screen.
    bool lastFrameWasQuiet() const;

  private:
    bool startFromStillLayer(const FrameTarget& target);
    void fitTo(int w, int h);
    bool worthIt(std::size_t count) const;
    std::size_t stillForFrames(std::size_t alikeNow);
    bool extend(std::size_t from, std::size_t to, const FrameTarget& target);
    bool truncate(std::size_t count, const FrameTarget& target);
    void release();
    void destroy();
    bool create();
    void prepare(int w, int h);
    void warmUpDrawingStates();
    static std::size_t tileCount(int w, int h);
    PendingQuad copyOf(SDL_Texture* texture, int x0, int y0, int x1, int y1) const;
    void match(bool drawsOnlyChanges, const FrameTarget& target);
    void takeComposedAhead();
    bool composeAheadBand(const FrameTarget& target);
    void composeLayerAhead(std::size_t count);
    void markChangedQuads(const std::vector<PendingQuad>& previous,
                          const std::vector<PendingQuad>& run);
    std::vector<SDL_Rect> touchedRects(int w, int h) const;
    bool drawOnlyWhatChanged(int w, int h);
    void markTiles(const occlusion::Quad& quad);

    SDL_Renderer* sdl_ = nullptr;
    QuadBatch& batch_;

    SDL_Texture* texture_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    Color4B clearColour_;
    std::vector<PendingQuad> quads_;    // what it holds, drawn over clearColour_
    std::vector<PendingQuad> lastRun_;  // the last frame's first run, for the next to compare
    // How many quads each of the last frames started with as the frame before it did (the
    // newest last): the layer takes in only what stayed the same over all of them.
    std::array<std::size_t, 6> alikeRecently_{};
    std::size_t recentFrames_ = 0;
    bool enabled_ = true;
    bool firstRunPending_ = false;  // the frame's first run at its target is still to come
    bool prepared_ = false;         // its texture made and the drawing states warmed up
    std::size_t frameDepth_ = 0;    // the target stack's depth the frame is drawn at
    Color4B frameClear_;
    std::size_t usedThisFrame_ = 0;  // quads the frame took from the layer

    // The frame target keeps its pixels from one frame to the next: after a frame it shows
    // lastRun_ drawn over composedClear_, except on the tiles later runs drew on.
    static constexpr int kTile = 32;
    SDL_Texture* composedTarget_ = nullptr;  // null: the target's pixels are not known
    Color4B composedClear_;
    bool tracking_ = false;              // this frame's later runs mark their tiles
    std::vector<std::uint8_t> touched_;  // tiles, row by row
    int tileColumns_ = 0;
    int tileRows_ = 0;

    // The start a coming frame will draw (the page under the one on top), composed ahead in a
    // texture of the layer's size a band of rows at a time, over frames that draw little: the
    // frame that starts with it takes it as the layer, and the old layer's texture is the next
    // one to compose into.
    struct Ahead {
        SDL_Texture* texture = nullptr;
        std::vector<PendingQuad> quads;
        Color4B clear;
        int rowsComposed = 0;
        // The front end names what is to come (the page under the top one); else it is the
        // start the last frames drew alike, for a layer made from nothing.
        bool asked = false;
        bool inLayer = false;  // what was named is what the layer holds already
    };
    Ahead ahead_;
};

}  // namespace engine
