// Label: font resolution, layout (content size, wrapping, alignment), outline pixels, colour
// and opacity, and rendering only when something changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/director/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/FileUtils.h"
#include "engine/testing/Peek.h"
#include "engine/text/Label.h"
#include "support/HeadlessFixture.h"

namespace {

using engine::Color3B;
using engine::Color4B;
using engine::Label;
using engine::Point;
using engine::Rect;
using engine::Size;
using engine::TextHAlignment;
using engine::TextVAlignment;
using engine::testing::Peek;
using enginetest::CapturedImage;
using enginetest::colorNear;

// The pixels of the capture inside a scene rectangle that pass a test; empty() when none do.
struct InkBounds {
    // The starting values lie beyond any pixel, so the first hit replaces all four. Afterwards
    // right is at least 0, which is why empty() needs to look at that one alone.
    int left = 1 << 30, right = -1, bottom = 1 << 30, top = -1;
    bool empty() const { return right < 0; }
    float centreX() const { return (left + right) * 0.5f; }
    float centreY() const { return (bottom + top) * 0.5f; }
};

// Works in scene coordinates over a half-open range: x1 and y1 are not included, so two bands that
// share an edge never count a pixel twice. The range is clamped to the image, and the returned
// bounds are inclusive pixel positions.
template <class Test>
InkBounds inkIn(const CapturedImage& image, int x0, int y0, int x1, int y1, Test isInk) {
    InkBounds ink;
    for (int y = std::max(0, y0); y < std::min(image.height(), y1); ++y) {
        for (int x = std::max(0, x0); x < std::min(image.width(), x1); ++x) {
            if (isInk(image.pixelAt(x, y))) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.bottom = std::min(ink.bottom, y);
                ink.top = std::max(ink.top, y);
            }
        }
    }
    return ink;
}

// Takes the strongest channel rather than an average, so pure red or pure blue counts as ink as
// much as white does. Faint anti-aliased edges, at 128 or below, do not, so measured bounds can
// fall slightly inside the drawn shape.
bool bright(const Color4B& c) {
    return std::max({c.r, c.g, c.b}) > 128;
}

InkBounds inkOf(const CapturedImage& image) {
    return inkIn(image, 0, 0, image.width(), image.height(), bright);
}

class LabelTest : public enginetest::HeadlessFixture {
  protected:
    // The fixed screen size is what the tests' numbers rest on: (200, 150) is its centre, and 400
    // is the full width scanned by the line test.
    LabelTest() : HeadlessFixture(Size(400.f, 300.f)) {}

    // Fonts are purged after the base has let go of the scenes and their labels. Emptying the
    // cache between tests matters to those that count font messages or take the search paths away,
    // as a font opened by an earlier test could otherwise still serve.
    void TearDown() override {
        HeadlessFixture::TearDown();
        Peek::purgeCachedFonts();
    }

    // A label alone in the running scene, its box's bottom-left corner at (x, y).
    Label* showLabel(const std::string& text, float size, const Size& box = Size::ZERO,
                     TextHAlignment h = TextHAlignment::LEFT,
                     TextVAlignment v = TextVAlignment::TOP, float x = 20.f, float y = 20.f) {
        // Later calls reuse the running scene and empty it, so a label returned by an earlier call
        // must not be used after the next one. The scene reused is the one runNewScene made, which
        // is also the one captureTo draws.
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        if (scene) {
            scene->removeAllChildren();
        } else {
            scene = runNewScene();
        }
        Label* label = Label::createWithSystemFont(text, "Arial", size, box, h, v);
        label->setAnchorPoint(Point::ANCHOR_BOTTOM_LEFT);
        label->setPosition(x, y);
        scene->addChild(label);
        // This frame makes a new scene the running one and gives the label its first rendering, so
        // tests that count renderings start from 1 after this call.
        stepFrames(1);
        return label;
    }

    // The label is never put in a scene, so this takes the size from layout alone, without
    // drawing.
    static Size measure(const std::string& text, float size, const Size& box = Size::ZERO) {
        return Label::createWithSystemFont(text, "Arial", size, box)->getContentSize();
    }
};

// --- Fonts ------------------------------------------------------------------------------------

TEST_F(LabelTest, BundledFontsResolveByFileNameAndBySystemName) {
    // The list mixes file names with extension and system names without one, and Arial is asked
    // for in both ways.
    const char* fonts[] = {"EditUndoBRK.ttf", "Arial", "OCRAStd",
                           "AmericanTypewriter-CondensedBold", "Arial.ttf"};
    for (const char* font : fonts) {
        testing::internal::CaptureStderr();
        Label* label = Label::createWithSystemFont("Dodge 2 Cats", font, 30.f);
        std::string errors = testing::internal::GetCapturedStderr();
        ASSERT_NE(label, nullptr) << font;
        // Silence is the real check here: a name that did not resolve would fall back to Arial
        // with a message and still produce a label of plausible size.
        EXPECT_EQ(errors, "") << font;
        EXPECT_GT(label->getContentSize().width, 30.f) << font;
        EXPECT_GT(label->getContentSize().height, 20.f) << font;
    }
    // Different files really are opened: a monospaced font measures differently.
    EXPECT_NE(Label::createWithSystemFont("iiii", "OCRAStd", 30.f)->getContentSize().width,
              Label::createWithSystemFont("iiii", "Arial", 30.f)->getContentSize().width);
}

TEST_F(LabelTest, UnknownFontFallsBackToArialWithOneLine) {
    testing::internal::CaptureStderr();
    Label* first = Label::createWithSystemFont("Hello", "NoSuchFont", 30.f);
    Label* second = Label::createWithSystemFont("Hello", "NoSuchFont", 30.f);
    std::string errors = testing::internal::GetCapturedStderr();
    // Two labels ask for the same missing font, yet one line is expected, so the message must come
    // once per name and not once per label.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find("NoSuchFont"), std::string::npos) << errors;
    EXPECT_EQ(first->getContentSize(), measure("Hello", 30.f));
    EXPECT_EQ(second->getContentSize(), measure("Hello", 30.f));
}

TEST_F(LabelTest, NoFontAtAllGivesAnEmptyLabel) {
    // With no search paths, neither Arial nor a fallback can be found. This must happen before the
    // label is created, since that is when the font is resolved.
    engine::FileUtils::getInstance()->clearSearchPaths();
    engine::Scene* scene = runNewScene();
    testing::internal::CaptureStderr();
    Label* label = Label::createWithSystemFont("Hello", "Arial", 30.f);
    std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_EQ(label->getContentSize(), Size::ZERO);
    scene->addChild(label);
    // Placed mid-screen, so that an empty capture means nothing was drawn rather than something
    // drawn out of view.
    label->setPosition(200.f, 150.f);
    stepFrames(2);
    EXPECT_TRUE(inkOf(captureTo("nofont.png")).empty());
}

// --- Content size -----------------------------------------------------------------------------

TEST_F(LabelTest, ContentSizeFollowsTheBox) {
    Size text = measure("Tap to Begin...", 25.f);
    EXPECT_GT(text.width, 100.f);
    EXPECT_EQ(Label::createWithSystemFont("Tap to Begin...", "Arial", 25.f)->measureText(), text);
    // When both sides of the box are given, the box is the content size, however small the text
    // inside it.
    EXPECT_EQ(measure("Tap to Begin...", 25.f, Size(300.f, 80.f)), Size(300.f, 80.f));
    // A width alone: the height grows to the text.
    EXPECT_EQ(measure("Tap to Begin...", 25.f, Size(300.f, 0.f)), Size(300.f, text.height));
    EXPECT_EQ(measure("", 25.f), Size::ZERO);
}

TEST_F(LabelTest, OutlineIsPartOfTheMeasuredSize) {
    Size plain = measure("42", 70.f);
    // The outline adds its width on both sides of each dimension: a width of 10 makes the label 20
    // wider and 20 higher, and 2.5 adds 5. A width of 0 adds nothing and leaves the stroke
    // disabled.
    struct Case {
        float width;
        float grows;
    } cases[] = {{10.f, 20.f}, {2.5f, 5.f}, {0.f, 0.f}};
    for (const Case& c : cases) {
        Label* label = Label::createWithSystemFont("42", "Arial", 70.f);
        label->enableStroke(Color3B::BLACK, c.width);
        EXPECT_EQ(label->getContentSize(), plain + Size(c.grows, c.grows)) << c.width;
        EXPECT_EQ(label->isStrokeEnabled(), c.width > 0.f);
    }
}

TEST_F(LabelTest, MeasuringAtAnotherSizeLeavesTheLabelAlone) {
    Label* label = Label::createWithSystemFont("Hold Finger Down", "Arial", 40.f);
    Size before = label->getContentSize();
    Size half = label->measureText(20.f);
    // Glyph widths are not exactly proportional to font size, so half the size gives only about
    // half the width. The margin is 8% of the full width: for a label 300 wide, 150 give or take
    // 24.
    EXPECT_NEAR(half.width, before.width / 2.f, before.width * 0.08f);
    EXPECT_EQ(label->getContentSize(), before);
    EXPECT_EQ(label->getSystemFontSize(), 40.f);
}

TEST_F(LabelTest, LineBreaksAndWrappingAddLines) {
    float one = measure("alpha", 40.f).height;
    float two = measure("alpha\nbeta", 40.f).height;
    // The distance between lines is taken from the difference of two heights, because the height
    // of a single line need not equal it. A text of n lines is then one + (n - 1) * skip high.
    float skip = two - one;
    EXPECT_GT(skip, 30.f);
    // Words wrap at the box width...
    EXPECT_NEAR(measure("alpha beta gamma delta", 40.f, Size(200.f, 0.f)).height, one + 2 * skip,
                1.f);
    // ...and a word wider than the box breaks between letters.
    EXPECT_GE(measure("WWWWWWWWWW", 40.f, Size(150.f, 0.f)).height, one + 2 * skip - 1.f);
    // Without a box nothing wraps, so the same words stay on one line and the height matches
    // exactly.
    EXPECT_EQ(measure("alpha beta gamma delta", 40.f).height, one);
}

// --- Pixels -----------------------------------------------------------------------------------

TEST_F(LabelTest, WrappedTextStaysInsideItsBox) {
    Label* label = showLabel("WWWWWWWWWW alpha beta", 40.f, Size(150.f, 0.f));
    InkBounds ink = inkOf(captureTo("wrap.png"));
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(ink.left, 20);
    // The label's corner is at x = 20 and its box is 150 wide, so the ink may reach 170 at most.
    EXPECT_LE(ink.right, 20 + 150);
    EXPECT_GE(ink.bottom, 20);
    EXPECT_LE(ink.top, 20 + int(label->getContentSize().height));
    // Ink more than 120 high at font size 40 shows that the text really did break into several
    // lines, so the bounds above were tested on wrapped text.
    EXPECT_GT(ink.top - ink.bottom, 3 * 40);
}

TEST_F(LabelTest, AlignmentPlacesTheTextInTheBox) {
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
        float expectX;  // where the ink's centre lies, as a fraction of the box
        float expectY;
    } cases[] = {
        {TextHAlignment::LEFT, TextVAlignment::TOP, 0.f, 1.f},
        {TextHAlignment::CENTER, TextVAlignment::CENTER, 0.5f, 0.5f},
        {TextHAlignment::RIGHT, TextVAlignment::BOTTOM, 1.f, 0.f},
    };
    const Size box(300.f, 200.f);
    for (const Case& c : cases) {
        showLabel("Hi", 40.f, box, c.h, c.v, 50.f, 50.f);
        InkBounds ink = inkOf(captureTo("align.png"));
        ASSERT_FALSE(ink.empty());
        const float textW = float(ink.right - ink.left);
        const float textH = float(ink.top - ink.bottom);
        // The ink can slide by the box's width less its own, and the fraction picks the place.
        // With ink 40 wide in the box of 300 at x = 50, left gives a centre of 50 + 0 + 20 = 70,
        // centre gives 50 + 130 + 20 = 200 and right gives 50 + 260 + 20 = 330.
        const float wantX = 50.f + c.expectX * (box.width - textW) + textW / 2.f;
        const float wantY = 50.f + c.expectY * (box.height - textH) + textH / 2.f;
        // The line box has room for ascent and descent around the ink.
        EXPECT_NEAR(ink.centreX(), wantX, 6.f) << int(c.h);
        EXPECT_NEAR(ink.centreY(), wantY, 14.f) << int(c.v);
    }
}

TEST_F(LabelTest, EachLineIsAlignedOnItsOwn) {
    const float one = measure("ii", 40.f).height;
    const float skip = measure("ii\nWWWWW", 40.f).height - one;
    // The box starts at y = 20 and is 230 high, so its top edge is at 250. With top alignment the
    // first line fills the band of one skip below that, and the second line the band below it.
    const int top = 250;
    for (TextHAlignment h : {TextHAlignment::LEFT, TextHAlignment::CENTER, TextHAlignment::RIGHT}) {
        showLabel("ii\nWWWWW", 40.f, Size(360.f, 230.f), h, TextVAlignment::TOP, 20.f, 20.f);
        CapturedImage image = captureTo("lines.png");
        InkBounds first = inkIn(image, 0, int(top - skip), 400, top, bright);
        InkBounds second = inkIn(image, 0, int(top - 2 * skip), 400, int(top - skip), bright);
        ASSERT_FALSE(first.empty());
        ASSERT_FALSE(second.empty());
        // The first line must be the narrower one; this confirms that each band caught its own
        // line before their edges are compared.
        EXPECT_LT(first.right - first.left, second.right - second.left);
        // The box spans x = 20 to 380, which gives the limits used: near 20 on the left, 200 at
        // the centre and close to 380 on the right. Comparing both lines also catches a block that
        // is aligned as a whole while its lines keep a common left edge.
        switch (h) {
            case TextHAlignment::LEFT:
                EXPECT_NEAR(first.left, second.left, 4);
                EXPECT_LT(first.left, 30);
                break;
            case TextHAlignment::CENTER:
                EXPECT_NEAR(first.centreX(), second.centreX(), 3.f);
                EXPECT_NEAR(first.centreX(), 200.f, 4.f);
                break;
            case TextHAlignment::RIGHT:
                EXPECT_NEAR(first.right, second.right, 4);
                EXPECT_GT(first.right, 370);
                break;
        }
    }
}

TEST_F(LabelTest, OutlineSurroundsTheGlyphsInItsColour) {
    Label* label = showLabel("H", 120.f);
    label->setTextColor(Color4B(255, 0, 0, 255));
    label->enableStroke(Color3B::BLUE, 6.f);
    stepFrames(1);
    CapturedImage image = captureTo("stroke.png");
    InkBounds ink = inkOf(image);
    ASSERT_FALSE(ink.empty());
    // A row through both stems of the H, below its bar.
    const int row = ink.bottom + (ink.top - ink.bottom) / 5;
    int x = ink.left;
    int blueRun = 0;
    // Both channels are tested so that mixed purple pixels end the run; only clearly blue ones
    // count as outline.
    while (x < ink.right && image.pixelAt(x, row).b > 150 && image.pixelAt(x, row).r < 100) {
        ++blueRun;
        ++x;
    }
    while (x < ink.right && !(image.pixelAt(x, row).r > 150)) {
        ++x;  // the anti-aliased seam between outline and glyph
    }
    // The stem's start is kept because the colour checks below are placed relative to it.
    int redStart = x;
    int redRun = 0;
    while (x < ink.right && image.pixelAt(x, row).r > 150 && image.pixelAt(x, row).b < 100) {
        ++redRun;
        ++x;
    }
    EXPECT_GE(blueRun, 4) << "outline in front of the stem";
    EXPECT_GE(redRun, 8) << "the stem itself";
    EXPECT_TRUE(colorNear(image.pixelAt(redStart + redRun / 2, row), Color4B(255, 0, 0, 255), 8));
    // Four pixels left of the stem is past the blended seam but still within the outline, which is
    // 6 wide.
    EXPECT_TRUE(colorNear(image.pixelAt(redStart - 4, row), Color4B(0, 0, 255, 255), 8));
    // Below the glyph's foot the outline shows too, and nothing lies outside it.
    EXPECT_TRUE(colorNear(image.pixelAt(redStart + redRun / 2, ink.bottom + 1),
                          Color4B(0, 0, 255, 255), 30));
    // The box starts at x = 20 and includes the outline, so the outline must begin inside it
    // rather than spill over its left edge.
    EXPECT_GE(ink.left, 20);
}

TEST_F(LabelTest, ColourAndOpacityCascadeOntoTheText) {
    engine::Scene* scene = runNewScene();
    engine::Node* parent = engine::Node::create();
    // Without this the parent's opacity would stay its own, and the half-opaque case would show
    // the label at full strength.
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    scene->addChild(parent);
    // A single upright stroke this large covers the centre of the screen, so the one pixel sampled
    // there is solid glyph and not an edge.
    Label* label = Label::createWithSystemFont("I", "Arial", 150.f);
    label->setPosition(200.f, 150.f);
    parent->addChild(label);

    // Text colour and node colour multiply per channel: (255, 255, 0) times (255, 0, 255) leaves
    // (255, 0, 0). Opacity blends over the black background, so white at 128 of 255 comes out as
    // 128 grey, while the captured alpha stays 255.
    struct Case {
        Color4B text;
        Color3B node;
        uint8_t parentOpacity;
        Color4B expect;
    } cases[] = {
        {{255, 255, 255, 255}, Color3B::WHITE, 255, {255, 255, 255, 255}},
        {{255, 255, 255, 255}, Color3B::WHITE, 128, {128, 128, 128, 255}},
        {{255, 255, 0, 255}, Color3B(255, 0, 255), 255, {255, 0, 0, 255}},
        {{0, 255, 0, 255}, Color3B::WHITE, 255, {0, 255, 0, 255}},
    };
    for (const Case& c : cases) {
        label->setTextColor(c.text);
        label->setColor(c.node);
        parent->setOpacity(c.parentOpacity);
        stepFrames(1);
        CapturedImage image = captureTo("tint.png");
        EXPECT_TRUE(colorNear(image.pixelAt(200, 150), c.expect, 6)) << int(c.parentOpacity);
    }
}

TEST_F(LabelTest, EmptyTextDrawsNothing) {
    Label* label = showLabel("", 40.f);
    EXPECT_EQ(label->getContentSize(), Size::ZERO);
    EXPECT_TRUE(inkOf(captureTo("empty.png")).empty());
    label->setString("Now");
    stepFrames(1);
    EXPECT_FALSE(inkOf(captureTo("now.png")).empty());
    // Going back to no text must also stop the old picture from being drawn, not just reset the
    // size.
    label->setString("");
    stepFrames(1);
    EXPECT_TRUE(inkOf(captureTo("empty-again.png")).empty());
}

// --- Rendering only when needed ----------------------------------------------------------------

TEST_F(LabelTest, RendersOnlyWhenTextOrStyleChanges) {
    Label* label = showLabel("10", 70.f);
    stepFrames(5);
    EXPECT_EQ(Peek::renderCount(*label), 1);

    // Setting the string it already has must not count as a change. Node colour, opacity and
    // position are applied when the finished picture is drawn, so they need no new one.
    label->setString("10");
    label->setColor(Color3B::RED);
    label->setOpacity(200);
    label->setPosition(60.f, 60.f);
    stepFrames(5);
    EXPECT_EQ(Peek::renderCount(*label), 1) << "same text, node colour, opacity, position";

    int expected = 1;
    // Each edit must cost exactly one rendering: three frames pass, so one that repeated on every
    // frame would show. The expected count runs on from edit to edit, so one wrong step makes the
    // later ones fail too.
    auto change = [&](const char* what, auto&& edit) {
        edit();
        stepFrames(3);
        ++expected;
        EXPECT_EQ(Peek::renderCount(*label), expected) << what;
    };
    change("text", [&] { label->setString("9"); });
    change("text colour", [&] { label->setTextColor(Color4B(10, 20, 30, 255)); });
    change("stroke", [&] { label->enableStroke(Color3B::BLUE, 4.f); });
    // The width stays at 4, so only the colour differs from the edit before. The edits build on
    // one another, so their order matters.
    change("stroke colour", [&] { label->enableStroke(Color3B::GREEN, 4.f); });
    change("font size", [&] { label->setSystemFontSize(60.f); });
    change("font", [&] { label->setSystemFontName("OCRAStd"); });
    change("box", [&] { label->setDimensions(200.f, 100.f); });
    change("alignment", [&] { label->setHorizontalAlignment(TextHAlignment::RIGHT); });
}

TEST_F(LabelTest, PulsingDoesNotRenderEveryFrame) {
    Label* label = showLabel("Tap to Dismiss", 35.f);
    const float s = 1.4f;
    // A pulse between s and 0.85 s that starts at its small end.
    for (int frame = 0; frame < 240; ++frame) {
        // The phase runs from 0 to 1 and back in about 63 frames, so the scale swings between 1.4
        // * 0.85 = 1.19 and 1.4, and 240 frames make nearly four pulses.
        float phase = 0.5f - 0.5f * std::cos(frame * 0.1f);
        label->setScale(s * (0.85f + 0.15f * phase));
        stepFrames(1);
    }
    // One rendering came from showLabel at scale 1, which leaves at most two for growing to the
    // pulse's full size.
    EXPECT_LE(Peek::renderCount(*label), 3);
    int settled = Peek::renderCount(*label);
    for (int frame = 0; frame < 120; ++frame) {
        label->setScale(s * (0.85f + 0.15f * (0.5f - 0.5f * std::cos(frame * 0.1f))));
        stepFrames(1);
    }
    // Nearly two more pulses stay within the sizes already shown, so shrinking and growing again
    // must not cost any rendering.
    EXPECT_EQ(Peek::renderCount(*label), settled);
}

TEST_F(LabelTest, ShownMuchLargerItRendersOnceAtTheNewSize) {
    Label* label =
        showLabel("H", 20.f, Size::ZERO, TextHAlignment::LEFT, TextVAlignment::TOP, 100.f, 40.f);
    EXPECT_EQ(Peek::renderCount(*label), 1);
    label->setScale(6.f);
    stepFrames(10);
    // Ten frames at the new scale, but just one further rendering: the first picture was for size
    // 20 and this one is shown at 120.
    EXPECT_EQ(Peek::renderCount(*label), 2);
    EXPECT_EQ(label->getContentSize(), measure("H", 20.f)) << "units stay the game's";

    // Sharp: across a stem's edge the text goes from dark to bright within a pixel or two,
    // where a 6x enlarged small texture would blur it over several.
    CapturedImage image = captureTo("sharp.png");
    InkBounds ink = inkOf(image);
    ASSERT_FALSE(ink.empty());
    const int row = ink.bottom + (ink.top - ink.bottom) / 5;
    int blurred = 0;
    // These 16 pixels start in the dark just left of the ink and cross the stem's left edge. The
    // text is white, so the red channel alone tells dark (40 or less) from bright (215 or more),
    // and the rest counts as blur.
    for (int x = ink.left - 4; x < ink.left + 12; ++x) {
        uint8_t v = image.pixelAt(x, row).r;
        blurred += v > 40 && v < 215;
    }
    EXPECT_LE(blurred, 2);

    // Back to normal size and a new text: still rendered once, at the largest size seen.
    label->setScale(5.5f);
    label->setString("HH");
    stepFrames(3);
    label->setScale(6.f);
    stepFrames(3);
    // The three are the first rendering, the one for scale 6 and the one for the new text. The
    // return from 5.5 to 6 adds none.
    EXPECT_EQ(Peek::renderCount(*label), 3);
}

TEST_F(LabelTest, ParentScaleCountsAsShownSize) {
    engine::Scene* scene = runNewScene();
    engine::Node* holder = engine::Node::create();
    scene->addChild(holder);
    Label* label = Label::createWithSystemFont("5", "Arial", 30.f);
    holder->addChild(label);
    stepFrames(2);
    EXPECT_EQ(Peek::renderCount(*label), 1);
    // A small growth is met by stretching the picture already there; only the doubling further
    // down is large enough to call for a new one.
    holder->setScale(1.1f);
    stepFrames(2);
    EXPECT_EQ(Peek::renderCount(*label), 1);
    holder->setScale(2.f);
    stepFrames(2);
    EXPECT_EQ(Peek::renderCount(*label), 2);
}

// The size a label renders at follows the frames the game ran, drawn or not: a window draws
// every frame, a headless run only those it captures, and both show the same pixels. Grown a
// little after its first frame, the label keeps its first rendering either way.
TEST_F(LabelTest, WhatItRendersAtDoesNotHangOnWhichFramesWereDrawn) {
    // Runs the same steps in a scene of its own each time, so the two captures differ only in
    // whether the stepped frames were drawn.
    auto growAndCapture = [this](bool drawEveryFrame, const std::string& file) {
        engine::Scene* scene = runNewScene();
        context().setDrawEveryFrame(drawEveryFrame);
        Label* label = Label::createWithSystemFont("Hold Finger Down", "Arial", 30.f);
        label->enableStroke(engine::Color3B(0, 0, 0), 2.f);
        label->setPosition(200.f, 150.f);
        scene->addChild(label);
        // This frame passes at scale 1, before the growth, and in the undrawn run nothing is
        // rendered in it. The label must still take note of it, or its first drawing would be made
        // for size 33.6 (30 * 1.12) instead of 30 and the pixels would differ.
        stepFrames(1);
        label->setScale(1.12f);
        stepFrames(5);
        // Back to the setting SetUp made, so the second run and the capture start from the same
        // state.
        context().setDrawEveryFrame(true);
        return captureTo(file);
    };
    const CapturedImage everyFrame = growAndCapture(true, "every-frame.png");
    const CapturedImage capturedOnly = growAndCapture(false, "captured-only.png");
    // Two invalid images would have no pixels to compare and so would pass the loop below without
    // a difference.
    ASSERT_TRUE(everyFrame.valid() && capturedOnly.valid());
    int differing = 0;
    for (int y = 0; y < everyFrame.height(); ++y) {
        for (int x = 0; x < everyFrame.width(); ++x) {
            differing += everyFrame.pixelAt(x, y) == capturedOnly.pixelAt(x, y) ? 0 : 1;
        }
    }
    EXPECT_EQ(differing, 0);
}

// Building a screen renders no text: a label's layout follows each change at once, its texture
// is made when it is first drawn.
TEST_F(LabelTest, UpdateContentLeavesRenderingToTheDrawAndHiddenLabelsNeverRender) {
    engine::Scene* shown = runNewScene();
    Label* label = Label::createWithSystemFont("0", "Arial", 70.f);
    const float plain = label->getContentSize().width;
    label->enableStroke(engine::Color3B(0, 0, 0), 4.f);
    // Brings the layout up to date without a frame or a drawing, which the count of 0 below
    // confirms.
    label->updateContent();
    EXPECT_EQ(Peek::renderCount(*label), 0);
    // A stroke of 4 on both sides adds 8 to the width.
    EXPECT_FLOAT_EQ(label->getContentSize().width, plain + 8.f) << "the stroke is laid out";
    shown->addChild(label);
    // No frame has been stepped, so the capture itself is the label's first drawing and accounts
    // for the single rendering.
    captureTo("label.png");
    EXPECT_EQ(Peek::renderCount(*label), 1);

    // A transparent label (the game keeps two) is laid out but never rendered.
    engine::Scene* scene = runNewScene();
    Label* hidden = Label::createWithSystemFont("0", "Arial", 70.f);
    hidden->setOpacity(0);
    scene->addChild(hidden);
    // The text changes 29 times with a frame after each, so a label that rendered in spite of its
    // zero opacity would show a count well above 0.
    for (int i = 1; i < 30; ++i) {
        hidden->setString(std::to_string(i));
        stepFrames(1);
    }
    EXPECT_EQ(Peek::renderCount(*hidden), 0);
    // The size is still worked out for a label that is never drawn, so code that reads it can rely
    // on it.
    EXPECT_GT(hidden->getContentSize().width, 0.f);
}

TEST_F(LabelTest, DescribesItselfWithItsText) {
    Label* label = Label::createWithSystemFont("Level Completed", "EditUndoBRK.ttf", 40.f);
    engine::NodeDescription description;
    // The label fills in the description passed to it; the type and the text are checked
    // separately below.
    label->describe(description);
    EXPECT_EQ(description.type, "Label");
    EXPECT_EQ(description.text, "Level Completed");
}

}  // namespace
