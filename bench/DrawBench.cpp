// DrawBench: the cost of drawing a typical frame at 1080 x 1920 headless, next to the same
// quads pushed straight through SDL_RenderGeometry.
//
// The scene: a full-screen picture, 200 sprites from one sheet, 10 labels and a 500-particle
// system. "Raw" replays the batches our renderer flushed for that scene (same textures, blend
// modes and vertices), so the difference is what the scene graph, the sprites and the batching
// cost on top of SDL. Both sides draw into a device-size target and end with a one-pixel
// readback, so each measured frame includes the GPU work (llvmpipe here).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrame.h"
#include "engine/storage/FileUtils.h"
#include "engine/testing/Peek.h"
#include "engine/text/Label.h"

namespace {

using namespace engine;
using engine::testing::Peek;

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;
constexpr int kSprites = 200;
constexpr int kLabels = 10;
constexpr int kParticles = 500;

// A picture made in memory (no art files needed).
Texture2D* makePicture(int w, int h, const std::string& key, Uint32 (*pixel)(int, int)) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y) {
        auto* row =
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < w; ++x) {
            row[x] = pixel(x, y);
        }
    }
    return Texture2D::createWithSurface(surface, key);
}

struct Bench {
    std::unique_ptr<RenderContext> context;
    Scene* scene = nullptr;
    ParticleSystem* particles = nullptr;
    std::vector<engine::testing::RecordedBatch> batches;
    SDL_Texture* rawTarget = nullptr;
};

Bench* bench = nullptr;

void buildScene() {
    auto* files = FileUtils::getInstance();
    files->addSearchPath(ZELLIVAN_ASSETS_DIR, true);
    Director::getInstance()->setWinSize(Size(kWidth, kHeight));
    bench->context = RenderContext::createHeadless(Size(kWidth, kHeight));
    if (!bench->context) {
        std::fprintf(stderr, "DrawBench: no renderer\n");
        std::exit(1);
    }
    bench->context->install();
    // A scene that stands still would come from the renderer's still layer almost free; the
    // comparison with raw SDL is about drawing the quads (BM_EngineFrameStill has the layer).
    bench->context->getRenderer().setReusesStillStart(false);

    Texture2D* background = makePicture(kWidth, kHeight, "background", [](int x, int y) {
        return 0xff000000u | Uint32((x * 255) / kWidth) | (Uint32((y * 255) / kHeight) << 8);
    });
    TextureCache::getInstance()->addTexture(background, "background");

    // A 512 x 512 sheet of 16 frames, 128 x 128 each; every other one stored turned.
    Texture2D* sheet = makePicture(512, 512, "sheet", [](int x, int y) {
        int cx = x % 128 - 64, cy = y % 128 - 64;
        Uint32 alpha = cx * cx + cy * cy < 60 * 60 ? 0xffu : 0u;
        return (alpha << 24) | Uint32(x / 2) | (Uint32(y / 2) << 16) | 0x00008000u;
    });
    TextureCache::getInstance()->addTexture(sheet, "sheet");
    auto* frames = SpriteFrameCache::getInstance();
    for (int i = 0; i < 16; ++i) {
        Rect rect(float(i % 4) * 128.f, float(i / 4) * 128.f, 128.f, 128.f);
        frames->addSpriteFrame(
            SpriteFrame::create(sheet, rect, i % 2 == 1, Point::ZERO, Size(128.f, 128.f)),
            "frame" + std::to_string(i) + ".png");
    }

    bench->scene = Scene::create();
    bench->scene->retain();
    Sprite* picture = Sprite::createWithTexture(background);
    picture->setPosition(kWidth / 2.f, kHeight / 2.f);
    bench->scene->addChild(picture);

    auto* batch = SpriteBatchNode::create("sheet", 29);
    bench->scene->addChild(batch);
    for (int i = 0; i < kSprites; ++i) {
        Sprite* sprite =
            Sprite::createWithSpriteFrameName("frame" + std::to_string(i % 16) + ".png");
        sprite->setPosition(float((i * 97) % kWidth), float((i * 211) % kHeight));
        sprite->setRotation(float(i * 13 % 360));
        sprite->setScale(0.6f + float(i % 5) * 0.2f);
        sprite->setFlippedX(i % 3 == 0);
        sprite->setOpacity(uint8_t(155 + i % 100));
        (i < kSprites / 2 ? static_cast<Node*>(batch) : bench->scene)->addChild(sprite);
    }

    for (int i = 0; i < kLabels; ++i) {
        Label* label =
            Label::createWithSystemFont("Dodge " + std::to_string(i + 2) + " Cats", "Arial", 64.f);
        if (!label) {
            continue;
        }
        label->setPosition(kWidth / 2.f, 300.f + float(i) * 140.f);
        bench->scene->addChild(label);
    }

    bench->particles = ParticleSun::createWithTotalParticles(kParticles);
    if (bench->particles) {
        bench->particles->setLife(2.f);
        bench->particles->setLifeVar(0.f);
        bench->particles->setEmissionRate(float(kParticles) / 2.f);
        bench->particles->setStartSize(40.f);
        bench->particles->setPosVar(Point(300.f, 300.f));
        bench->particles->setPosition(kWidth / 2.f, kHeight / 2.f);
        bench->scene->addChild(bench->particles);
    }

    Director::getInstance()->runWithScene(bench->scene);
    // Three seconds of frames fill the particle system; the scene then stands still.
    for (int i = 0; i < 180; ++i) {
        Director::getInstance()->mainLoop(1.f / 60.f);
    }

    Renderer& renderer = bench->context->getRenderer();
    Peek::startRecording(renderer, bench->batches);
    bench->context->drawScene(bench->scene);
    Peek::stopRecording(renderer);

    bench->rawTarget = SDL_CreateTexture(bench->context->getSDLRenderer(), SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_TARGET, kWidth, kHeight);
}

// The same end for both sides: the frame target is read (one pixel), which waits for the GPU.
void syncWith(SDL_Renderer* sdl, SDL_Texture* target) {
    SDL_SetRenderTarget(sdl, target);
    Uint32 pixel = 0;
    SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(sdl, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    SDL_SetRenderTarget(sdl, nullptr);
    benchmark::DoNotOptimize(pixel);
}

void engineFrame() {
    bench->context->drawScene(bench->scene);
    syncWith(bench->context->getSDLRenderer(), bench->rawTarget);
}

void rawFrame() {
    SDL_Renderer* sdl = bench->context->getSDLRenderer();
    SDL_SetRenderTarget(sdl, bench->rawTarget);
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    SDL_RenderClear(sdl);
    for (const auto& b : bench->batches) {
        SDL_SetTextureBlendMode(b.texture, SDL_BlendMode(b.sdlBlendMode));
        SDL_RenderGeometry(sdl, b.texture, reinterpret_cast<const SDL_Vertex*>(b.vertices.data()),
                           b.vertexCount, b.indices.data(), int(b.indices.size()));
    }
    SDL_SetRenderTarget(sdl, nullptr);
    syncWith(sdl, bench->rawTarget);
}

void BM_EngineFrame(benchmark::State& state) {
    for (auto _ : state) {
        engineFrame();
    }
    state.counters["draw_calls"] = Peek::drawCallsLastFrame(bench->context->getRenderer());
    state.counters["particles"] = bench->particles ? bench->particles->getParticleCount() : 0;
}

// The same still scene with the still layer: after a few frames it is copied back only where
// something changed (nothing here).
void BM_EngineFrameStill(benchmark::State& state) {
    Renderer& renderer = bench->context->getRenderer();
    renderer.setReusesStillStart(true);
    for (auto _ : state) {
        engineFrame();
    }
    state.counters["still_quads"] = double(Peek::stillQuadsLastFrame(renderer));
    renderer.setReusesStillStart(false);
}

void BM_RawSDLFrame(benchmark::State& state) {
    for (auto _ : state) {
        rawFrame();
    }
    state.counters["draw_calls"] = double(bench->batches.size());
}

// The whole frame the runner pays for: update (particles, actions) and draw.
void BM_EngineMainLoop(benchmark::State& state) {
    SDL_Renderer* sdl = bench->context->getSDLRenderer();
    for (auto _ : state) {
        Director::getInstance()->mainLoop(1.f / 60.f);
        syncWith(sdl, bench->rawTarget);
    }
}

// The machine's load drifts between two long runs: alternate short runs of both and take the
// median of their ratios.
double interleavedRatio(int rounds, int framesPerRun) {
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        Uint64 t0 = SDL_GetPerformanceCounter();
        for (int i = 0; i < framesPerRun; ++i) {
            engineFrame();
        }
        Uint64 t1 = SDL_GetPerformanceCounter();
        for (int i = 0; i < framesPerRun; ++i) {
            rawFrame();
        }
        Uint64 t2 = SDL_GetPerformanceCounter();
        ratios.push_back(double(t1 - t0) / double(t2 - t1));
    }
    std::sort(ratios.begin(), ratios.end());
    return ratios[ratios.size() / 2];
}

// Remembers the mean real time of each benchmark to print the ratio at the end.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "mean") {
                times_[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double time(const std::string& name) const {
        auto it = times_.find(name);
        return it == times_.end() ? 0.0 : it->second;
    }

  private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    // llvmpipe's thread count changes every number here: fix it before SDL starts.
    setenv("LP_NUM_THREADS", "4", 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Bench state;
    bench = &state;
    buildScene();

    benchmark::RegisterBenchmark("BM_EngineFrame", BM_EngineFrame)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(3.0);
    benchmark::RegisterBenchmark("BM_EngineFrameStill", BM_EngineFrameStill)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
    benchmark::RegisterBenchmark("BM_RawSDLFrame", BM_RawSDLFrame)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(3.0);
    benchmark::RegisterBenchmark("BM_EngineMainLoop", BM_EngineMainLoop)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    double ours = reporter.time("BM_EngineFrame");
    double raw = reporter.time("BM_RawSDLFrame");
    std::printf("renderer: %s; batches per frame: %zu (%d draw calls)\n",
                Peek::isAccelerated(*state.context) ? "accelerated" : "software",
                state.batches.size(), Peek::drawCallsLastFrame(state.context->getRenderer()));
    if (raw > 0.0) {
        std::printf("engine frame / raw SDL frame (the runs above) = %.3f\n", ours / raw);
    }
    std::printf(
        "engine frame / raw SDL frame (median of 40 alternating runs of 10 frames) = "
        "%.3f\n",
        interleavedRatio(40, 10));

    SDL_DestroyTexture(state.rawTarget);
    state.scene->release();
    state.context->uninstall();
    Director::destroyInstance();
    SpriteFrameCache::destroyInstance();
    TextureCache::destroyInstance();
    AutoreleasePool::getInstance().drain();
    state.context.reset();
    benchmark::Shutdown();
    return 0;
}
