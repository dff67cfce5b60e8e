// Autoplay's finger: it gets out of a leaping cat's way in time, keeps still when nothing
// threatens it, never moves faster than a hand and stays off the edges the cats crawl on.
#include "Autoplay.h"

#include <gtest/gtest.h>

#include <cmath>

namespace runner {
namespace {

using engine::Point;
using engine::Size;

const Size kScreen(750.f, 1334.f);
constexpr float kRadius = 45.f;
constexpr float kFrame = 1.f / 60.f;

// A cat leaps in a straight line at where the finger was when it jumped, until it leaves the
// screen; the finger is steered frame by frame with what it can see (the cat's velocity from
// its last two positions). Returns the closest the cat came, less its catch distance.
float closestApproach(Point cat, Point finger, float speed, const FingerTuning& tuning) {
    const Point direction = (finger - cat).getNormalized();
    Point target = finger;
    Point lastCat = cat;
    float closest = cat.distance(finger);
    for (int frame = 0; frame < 600; ++frame) {
        AutoplayCat seen{cat, (cat - lastCat) / kFrame, kRadius};
        target = nextTarget({seen}, kScreen, finger, target, tuning);
        finger = stepToward(finger, target, kFrame, tuning.maxSpeed);
        lastCat = cat;
        cat += direction * (speed * kFrame);
        closest = std::min(closest, cat.distance(finger));
        if (cat.x < 0.f || cat.y < 0.f || cat.x > kScreen.width || cat.y > kScreen.height)
            break;
    }
    return closest - 2.f * kRadius;
}

TEST(AutoplayFinger, DodgesALeapFromEveryEdge) {
    struct Case {
        const char* from;
        Point cat;
        float speed;  // the leap speeds of the first and the last levels on this screen
    };
    const Case cases[] = {
        {"floor", {375.f, kRadius}, 2001.f},
        {"floor, off centre", {120.f, kRadius}, 1600.f},
        {"left wall", {kRadius, 500.f}, 2001.f},
        {"right wall", {kScreen.width - kRadius, 900.f}, 1600.f},
        {"roof", {500.f, kScreen.height - kRadius}, 2001.f},
    };
    const FingerTuning tuning;
    for (const Case& c : cases) {
        // The finger rests where it pressed, the safest point with the cat where it is.
        Point finger = safestPress({{c.cat, {}, kRadius}}, kScreen, tuning);
        EXPECT_GT(closestApproach(c.cat, finger, c.speed, tuning), 0.f) << c.from;
    }
}

TEST(AutoplayFinger, KeepsStillWhenNothingThreatensIt) {
    const FingerTuning tuning;
    const std::vector<AutoplayCat> resting = {{{200.f, kRadius}, {}, kRadius},
                                              {{550.f, kRadius}, {}, kRadius}};
    Point finger = safestPress(resting, kScreen, tuning);
    Point target = finger;
    for (int frame = 0; frame < 120; ++frame) {
        target = nextTarget(resting, kScreen, finger, target, tuning);
        finger = stepToward(finger, target, kFrame, tuning.maxSpeed);
    }
    EXPECT_EQ(finger, safestPress(resting, kScreen, tuning));
    // Away from both cats: in the upper part of the screen.
    EXPECT_GT(finger.y, kScreen.height * 0.5f);
}

TEST(AutoplayFinger, MovesNoFasterThanAHand) {
    const Point from(100.f, 100.f);
    const Point far(700.f, 1200.f);
    const Point step = stepToward(from, far, kFrame, 2500.f);
    EXPECT_NEAR(step.distance(from), 2500.f * kFrame, 1e-3f);
    EXPECT_NEAR((step - from).getNormalized().x, (far - from).getNormalized().x, 1e-5f);
    // A target within reach is reached exactly.
    EXPECT_EQ(stepToward(from, Point(110.f, 100.f), kFrame, 2500.f), Point(110.f, 100.f));
    EXPECT_EQ(stepToward(from, far, 0.f, 2500.f), from);
}

TEST(AutoplayFinger, CandidatesStayOffTheEdgesTheCatsCrawlOn) {
    const FingerTuning tuning;
    for (Size screen : {kScreen, Size(1080.f, 1920.f), Size(1536.f, 2048.f), Size(200.f, 100.f)}) {
        std::vector<Point> points = candidatePoints(screen, kRadius, tuning);
        ASSERT_EQ(points.size(), static_cast<std::size_t>(tuning.columns * tuning.rows));
        const float margin =
            std::min({tuning.edgeMarginRadii * kRadius, screen.width / 2, screen.height / 2});
        for (const Point& p : points) {
            EXPECT_GE(p.x, margin - 1e-3f) << screen.width;
            EXPECT_LE(p.x, screen.width - margin + 1e-3f) << screen.width;
            EXPECT_GE(p.y, margin - 1e-3f) << screen.width;
            EXPECT_LE(p.y, screen.height - margin + 1e-3f) << screen.width;
        }
    }
}

TEST(AutoplayFinger, SafetyFollowsACatsPathNotJustItsPlace) {
    const FingerTuning tuning;
    const AutoplayCat leaping{{375.f, 100.f}, {0.f, 2000.f}, kRadius};
    // Far from the cat but right in its way is worse than nearer and beside it.
    const Point ahead(375.f, 700.f);
    const Point beside(600.f, 300.f);
    EXPECT_LT(safetyOf(ahead, {leaping}, tuning), safetyOf(beside, {leaping}, tuning));
    EXPECT_LT(safetyOf(ahead, {leaping}, tuning), 0.f);
    EXPECT_GT(safetyOf(beside, {}, tuning), 1000.f) << "no cats, nothing to fear";
}

TEST(AutoplayFinger, GameLinesReadLikeThis) {
    EXPECT_EQ(formatGameLine({1, 3, 4, "Cats caught your finger"}),
              "game 1: level 3, score 4, Cats caught your finger");
}

}  // namespace
}  // namespace runner
