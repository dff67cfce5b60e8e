// StrokeLabelBench: what a counting stroke label costs per frame. While it counts, the label
// changes its text and its outline is drawn again (17 copies of the text into a scratch
// texture, then that into the outline texture), so this is the toolkit's most expensive frame.
// "Outline" measures createStroke alone for a seven-digit number; "CountingFrame" a whole
// frame (update and draw) of a 1080 x 1920 screen holding one counting stroke label, and
// "StillFrame" the same screen with the label standing still.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "ScaleManager.h"
#include "ScreenManager.h"
#include "StrokeLabel.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/render/RenderContext.h"
#include "engine/scene/Scene.h"
#include "engine/storage/FileUtils.h"
#include "engine/text/Label.h"

namespace {

constexpr engine::Size kScreen(1080.f, 1920.f);
constexpr const char* kFont = "EditUndoBRK.ttf";

struct Session {
    std::unique_ptr<engine::RenderContext> context;
    engine::Scene* scene = nullptr;

    Session() {
        engine::FileUtils::getInstance()->addSearchPath(ZELLIVAN_ASSETS_DIR, true);
        engine::Director::getInstance()->setWinSize(kScreen);
        ScreenManager::getInstance()->setScreenSize(kScreen);
        ScaleManager::getInstance()->setScaleValues(kScreen);
        context = engine::RenderContext::createHeadless(kScreen);
        if (context) {
            context->install();
        }
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        engine::Director::getInstance()->mainLoop(0.f);
    }
    ~Session() {
        if (context) {
            context->uninstall();
        }
        engine::Director::destroyInstance();
        engine::AutoreleasePool::getInstance().drain();
        context.reset();
    }
};

void Outline(benchmark::State& state) {
    Session session;
    if (!session.context) {
        state.SkipWithError("no headless renderer");
        return;
    }
    engine::Label* label = engine::Label::createWithSystemFont("1200000", kFont, 80.f);
    session.scene->addChild(label);
    label->setScale(ScaleManager::getInstance()->getSquareScale().width);
    int n = 0;
    for (auto _ : state) {
        label->setString(std::to_string(1000000 + n++));
        engine::RenderTexture* outline =
            uibuilder::createStroke(label, 4.f, engine::Color3B(0, 0, 255), 100);
        benchmark::DoNotOptimize(outline);
        engine::AutoreleasePool::getInstance().drain();
    }
}
BENCHMARK(Outline)->Unit(benchmark::kMicrosecond);

void CountingFrame(benchmark::State& state) {
    Session session;
    if (!session.context) {
        state.SkipWithError("no headless renderer");
        return;
    }
    StrokeLabel* label =
        uibuilder::addStrokeLabel("0", engine::Point(0.5f, 0.5f), 80.f, kFont, session.scene,
                                  uibuilder::_LabelConfig(), uibuilder::_StrokeLabelConfig());
    label->getLabel()->useParticleFx(TallyCompleteParticleFXNone);
    label->getLabel()->pulseOnTallyComplete(false);
    for (auto _ : state) {
        if (!label->getIsTallying()) {
            label->getLabel()->setString("0");
            label->tallyLabel(1200000, 1e6f);
        }
        engine::Director::getInstance()->mainLoop(1.f / 60.f);
    }
}
BENCHMARK(CountingFrame)->Unit(benchmark::kMicrosecond);

// The same screen with the label standing still, for comparison.
void StillFrame(benchmark::State& state) {
    Session session;
    if (!session.context) {
        state.SkipWithError("no headless renderer");
        return;
    }
    uibuilder::addStrokeLabel("1200000", engine::Point(0.5f, 0.5f), 80.f, kFont, session.scene,
                              uibuilder::_LabelConfig(), uibuilder::_StrokeLabelConfig());
    for (auto _ : state) {
        engine::Director::getInstance()->mainLoop(1.f / 60.f);
    }
}
BENCHMARK(StillFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
