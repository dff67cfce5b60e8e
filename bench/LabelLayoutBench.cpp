// LabelLayoutBench: what laying out labels costs when a screen builds them. A popup makes about
// fifteen labels in one frame, each broken into lines and measured when it is created (the
// texture waits for the first draw, so no rendering is timed here).
// "PopupLabel" is one wrapped two-line message in a box; "ShortLabel" a caption of one or two
// words; "PopupLabels" the whole set a game-over popup creates; "SqueezedLabel" a caption
// squeezed to fit its box, which measures the text once per step of the search.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "UIBuilder.h"
#include "engine/base/Ref.h"
#include "engine/storage/FileUtils.h"
#include "engine/testing/Peek.h"
#include "engine/text/Label.h"

namespace {

constexpr const char* kFont = "EditUndoBRK.ttf";
constexpr const char* kButtonFont = "AmericanTypewriter-CondensedBold";
constexpr engine::TextHAlignment kCenter = engine::TextHAlignment::CENTER;
constexpr engine::TextHAlignment kRight = engine::TextHAlignment::RIGHT;
// Two lines in its box.
constexpr const char* kMessage =
    "Hold your finger on the screen while the cats crawl, pause and leap at it";

struct LabelSpec {
    const char* text;
    const char* font;
    float fontSize;
    engine::Size box;
    engine::TextHAlignment alignment;
};

// What a game-over popup of a 1080-wide screen asks for (box 900 x 600).
const std::vector<LabelSpec>& popupLabels() {
    static const std::vector<LabelSpec> specs = {
        {"Level Completed", kFont, 60.f, {810.f, 120.f}, kCenter},
        {"Cats caught your finger", kFont, 35.f, {810.f, 120.f}, kCenter},
        {kMessage, kFont, 35.f, {810.f, 120.f}, kCenter},
        {"Medals:", kFont, 40.f, {405.f, 120.f}, kCenter},
        {"Score:", kFont, 43.f, {405.f, 120.f}, kRight},
        {"1200", kFont, 65.f, {116.f, 120.f}, kRight},
        {"High Score:", kFont, 43.f, {405.f, 120.f}, kRight},
        {"34500", kFont, 60.f, {116.f, 120.f}, kRight},
        {"10 Cats", kFont, 30.f, {450.f, 100.f}, kCenter},
        {"25 Cats", kFont, 30.f, {450.f, 100.f}, kCenter},
        {"50 Cats", kFont, 30.f, {450.f, 100.f}, kCenter},
        {"Share your score with your friends", kFont, 30.f, {810.f, 100.f}, kCenter},
        {"Play Again", kButtonFont, 45.f, {0.f, 0.f}, kCenter},
        {"Main Menu", kButtonFont, 45.f, {0.f, 0.f}, kCenter},
        {"00:42.17", "OCRAStd", 50.f, {0.f, 0.f}, engine::TextHAlignment::LEFT},
    };
    return specs;
}

engine::Label* create(const LabelSpec& spec) {
    return engine::Label::createWithSystemFont(spec.text, spec.font, spec.fontSize, spec.box,
                                               spec.alignment, engine::TextVAlignment::CENTER);
}

// Fonts opened and their glyphs loaded once, as in a running game.
struct Session {
    Session() {
        engine::FileUtils::getInstance()->addSearchPath(ZELLIVAN_ASSETS_DIR, true);
        for (const LabelSpec& spec : popupLabels()) {
            create(spec);
        }
        engine::AutoreleasePool::getInstance().drain();
    }
    ~Session() {
        engine::AutoreleasePool::getInstance().drain();
        engine::testing::Peek::purgeCachedFonts();
    }
};

void createEach(benchmark::State& state, const std::vector<LabelSpec>& specs) {
    Session session;
    for (auto _ : state) {
        for (const LabelSpec& spec : specs) {
            benchmark::DoNotOptimize(create(spec));
        }
        engine::AutoreleasePool::getInstance().drain();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(specs.size()));
}

void PopupLabel(benchmark::State& state) {
    createEach(state, {popupLabels()[2]});
}
BENCHMARK(PopupLabel)->Unit(benchmark::kMicrosecond);

void ShortLabel(benchmark::State& state) {
    createEach(state, {popupLabels()[6]});
}
BENCHMARK(ShortLabel)->Unit(benchmark::kMicrosecond);

void PopupLabels(benchmark::State& state) {
    createEach(state, popupLabels());
}
BENCHMARK(PopupLabels)->Unit(benchmark::kMicrosecond);

void SqueezedLabel(benchmark::State& state) {
    Session session;
    for (auto _ : state) {
        benchmark::DoNotOptimize(uibuilder::detail::squeezedFontSize(
            "Share your score with your friends", 60.f, kFont, 500.f, kCenter,
            engine::TextVAlignment::CENTER, 0.f));
        engine::AutoreleasePool::getInstance().drain();
    }
}
BENCHMARK(SqueezedLabel)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
