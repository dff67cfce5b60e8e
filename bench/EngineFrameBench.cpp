// Cost of one logic frame (Director::mainLoop, nothing drawn) for a tree of 1,000 nodes that
// each run an eased move inside a repeating sequence; reported per node.
#include <benchmark/benchmark.h>

#include "engine/actions/Actions.h"
#include "engine/actions/Easing.h"
#include "engine/director/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// Builds the node tree once, outside the timed loop, hands it to the Director singleton, then
// times only mainLoop calls that each advance a sixtieth of a second.
constexpr int kGroups = 10;
constexpr int kNodesPerGroup = 100;
constexpr int kNodes = kGroups * kNodesPerGroup;

Action* easedSequence(int index) {
    // Runs from 0.50 s at index 0 to 0.99 s at index 49, then repeats, so the moves do not all end
    // in the same frame.
    float duration = 0.5f + 0.01f * static_cast<float>(index % 50);
    auto* out = EaseSineInOut::create(MoveBy::create(duration, Point(120.f, 40.f)));
    // The opposite offset cancels the first move, so nodes do not drift however many frames are
    // run.
    auto* back = EaseSineInOut::create(MoveBy::create(duration, Point(-120.f, -40.f)));
    return RepeatForever::create(Sequence::create(out, back));
}

void BM_FrameStep(benchmark::State& state) {
    Director* director = Director::getInstance();
    director->setWinSize(Size(750.f, 1334.f));
    Scene* scene = Scene::create();
    for (int g = 0; g < kGroups; ++g) {
        Node* group = Node::create();
        scene->addChild(group);
        for (int i = 0; i < kNodesPerGroup; ++i) {
            Node* node = Node::create();
            node->setPosition(static_cast<float>(i * 7), static_cast<float>(g * 130));
            group->addChild(node, i % 3);
            node->runAction(easedSequence(g * kNodesPerGroup + i));
        }
    }
    director->runWithScene(scene);
    // A zero-length step before timing keeps first-frame work out of the figures.
    director->mainLoop(0.f);

    for (auto _ : state) {
        director->mainLoop(1.f / 60.f);
    }
    benchmark::DoNotOptimize(scene->getChildren().front()->getChildren().front()->getPosition());
    // Rate times iterations, inverted, gives seconds per node: a 200 us frame over 1,000 nodes
    // reports 200 ns.
    state.counters["per_node"] = benchmark::Counter(
        kNodes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // The library may call this function repeatedly while choosing an iteration count.
    Director::destroyInstance();
}
BENCHMARK(BM_FrameStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
