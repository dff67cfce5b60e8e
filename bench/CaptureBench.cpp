// CaptureBench: the cost of a 1080 x 1920 screen capture (readback and PNG file) of a drawn
// game-like frame, and how far the process's first capture raises its resident memory.
//
// BM_Capture writes in one go (tests and tools do); BM_GameCapture goes the game's way, the
// compression spread over the frames after the captured one, and says what each frame pays.
//
// The frame: the living-room background stretched to the screen, cats on the edges, a few
// labels and a particle system, as the screen looks when the cats catch the finger. The frame
// is drawn once for BM_Capture, whose iterations only read it back and write the file.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "FinishDrawing.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/RenderContext.h"
#include "engine/render/ScreenCapture.h"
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

std::unique_ptr<RenderContext> context;
Scene* scene = nullptr;
std::string folder;

void buildScene() {
    auto* files = FileUtils::getInstance();
    files->addSearchPath(ZELLIVAN_ASSETS_DIR, true);
    Director::getInstance()->setWinSize(Size(kWidth, kHeight));
    context = RenderContext::createHeadless(Size(kWidth, kHeight));
    if (!context) {
        std::fprintf(stderr, "CaptureBench: no renderer\n");
        std::exit(1);
    }
    context->install();
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheets/game_art-0001-default.plist");

    scene = Scene::create();
    scene->retain();
    Sprite* background = Sprite::create("images/background1.png");
    if (background) {
        background->setPosition(kWidth / 2.f, kHeight / 2.f);
        background->setScaleX(kWidth / background->getContentSize().width);
        background->setScaleY(kHeight / background->getContentSize().height);
        scene->addChild(background);
    }
    const char* cats[] = {"cat3_Relaxed1.png", "cat3_Relaxed2.png", "cat3_Spooked1.png",
                          "cat3_Flying.png"};
    for (int i = 0; i < 12; ++i) {
        Sprite* cat = Sprite::createWithSpriteFrameName(cats[i % 4]);
        if (!cat) {
            continue;
        }
        const bool left = i % 2 == 0;
        cat->setPosition(left ? 90.f : kWidth - 90.f, 200.f + float(i / 2) * 280.f);
        cat->setRotation(left ? 90.f : -90.f);
        cat->setScale(0.8f);
        scene->addChild(cat);
    }
    for (int i = 0; i < 3; ++i) {
        Label* label = Label::createWithTTF(i == 0 ? "Caught!" : "Level " + std::to_string(i + 1),
                                            "fonts/AmericanTypewriter-CondensedBold.ttf", 96.f);
        if (label) {
            label->setPosition(kWidth / 2.f, kHeight - 200.f - float(i) * 150.f);
            scene->addChild(label);
        }
    }
    if (ParticleSystem* particles = ParticleSystem::create("particles/finger_of_doom.plist")) {
        particles->setPosition(kWidth / 2.f, kHeight / 2.f);
        scene->addChild(particles);
    }
    Director::getInstance()->runWithScene(scene);
    for (int i = 0; i < 60; ++i) {
        Director::getInstance()->mainLoop(1.f / 60.f);
    }
}

long statusKilobytes(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) {
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
        }
    }
    return -1;
}

struct MemoryGrowth {
    double peakMegabytes = -1.0;  // the resident high-water mark over what was resident before
    double keptMegabytes = -1.0;  // still resident after (the allocator keeps freed blocks)
};

// One capture's effect on resident memory (Linux: writing 5 to clear_refs resets the mark).
MemoryGrowth measureCapture(const std::string& path) {
    {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
    }
    const long before = statusKilobytes("VmRSS");
    const bool ok = context->writeLastFrameToPNG(path);
    const long peak = statusKilobytes("VmHWM");
    const long after = statusKilobytes("VmRSS");
    MemoryGrowth growth;
    if (ok && before >= 0 && peak >= 0 && after >= 0) {
        growth.peakMegabytes = double(peak - before) / 1024.0;
        growth.keptMegabytes = double(after - before) / 1024.0;
    }
    return growth;
}

void BM_Capture(benchmark::State& state) {
    const std::string path = folder + "Capture0.png";
    // The fastest capture too: the other builds sharing the machine slow the mean down.
    double fastest = 1e9;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!context->writeLastFrameToPNG(path)) {
            state.SkipWithError("capture failed");
            break;
        }
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        fastest = std::min(fastest, took.count());
    }
    state.counters["fastest_ms"] = fastest;
    std::error_code ignored;
    state.counters["file_KB"] = double(std::filesystem::file_size(path, ignored)) / 1024.0;
}

// One frame, until the GPU has drawn it.
double frameMilliseconds() {
    const auto start = std::chrono::steady_clock::now();
    Director::getInstance()->mainLoop(1.f / 60.f);
    finishDrawing();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The game's way: the frame after the request is read back, and the file is compressed over
// the frames after it. Each iteration runs frames until the file is there. The frames also
// draw the scene, whose own cost (plain_frame_ms, the cheapest frame with no capture) is in
// every frame time; for each kind of frame the cheapest of all iterations is shown.
void BM_GameCapture(benchmark::State& state) {
    double plain = 1e9;
    for (int i = 0; i < 30; ++i) {
        plain = std::min(plain, frameMilliseconds());
    }
    double frames = 0.0, readBackFrame = 1e9, heaviestLater = 1e9;
    for (auto _ : state) {
        bool done = false, succeeded = false;
        utils::captureScreen(
            [&](bool ok, const std::string&) {
                done = true;
                succeeded = ok;
            },
            folder + "Capture1.png");
        readBackFrame = std::min(readBackFrame, frameMilliseconds());
        double heaviest = 0.0;
        int count = 1;
        while (!done && count <= utils::kCaptureFramesAtMost + 1) {
            heaviest = std::max(heaviest, frameMilliseconds());
            ++count;
        }
        if (!succeeded) {
            state.SkipWithError("capture failed");
            break;
        }
        heaviestLater = std::min(heaviestLater, heaviest);
        frames += count;
    }
    state.counters["frames"] =
        frames / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["plain_frame_ms"] = plain;
    state.counters["read_back_frame_ms"] = readBackFrame;
    state.counters["heaviest_later_frame_ms"] = heaviestLater;
}

}  // namespace

int main(int argc, char** argv) {
    // llvmpipe's thread count changes every number here: fix it before SDL starts.
    setenv("LP_NUM_THREADS", "4", 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string pattern =
        (std::filesystem::temp_directory_path() / "zellivan-capture-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "CaptureBench: no temporary folder\n");
        return 1;
    }
    folder = pattern + "/";
    buildScene();
    context->drawScene(scene);
    // The first capture of a process may pay for the driver's own one-off allocations.
    const MemoryGrowth first = measureCapture(folder + "first.png");
    std::printf("first capture: resident peak +%.1f MB, kept +%.1f MB\n", first.peakMegabytes,
                first.keptMegabytes);

    benchmark::RegisterBenchmark("BM_Capture", BM_Capture)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(3.0);
    benchmark::RegisterBenchmark("BM_GameCapture", BM_GameCapture)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(3.0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("renderer: %s\n", Peek::isAccelerated(*context) ? "accelerated" : "software");

    scene->release();
    context->uninstall();
    Director::destroyInstance();
    SpriteFrameCache::destroyInstance();
    TextureCache::destroyInstance();
    AutoreleasePool::getInstance().drain();
    context.reset();
    std::filesystem::remove_all(folder);
    benchmark::Shutdown();
    return 0;
}
