// Sprites drawn headless and read back: sheet frames (rotated, trimmed), flips, tint, opacity,
// missing images, the scene dump, and frame animations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/director/Director.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/Animation.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrame.h"
#include "engine/testing/Peek.h"
#include "support/HeadlessFixture.h"

namespace {

using engine::Color3B;
using engine::Color4B;
using engine::Point;
using engine::Size;
using engine::Sprite;
using engine::testing::Peek;
using enginetest::colorNear;

constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kWhite{255, 255, 255, 255};
constexpr Color4B kBlack{0, 0, 0, 255};

// The test picture, upright: 8 x 6 with quadrants red (top left), green (top right), blue
// (bottom left) and white (bottom right). (u, v): column and row, row 0 on top.
constexpr int kPicW = 8;
// Width and height differ so that a frame drawn without undoing its turn would cover 6 x 8 pixels
// and miss the 8 x 6 corners that expectPicture samples.
constexpr int kPicH = 6;
// The split falls at u 4 and v 3. Each quadrant has its own colour, so a flip, a quarter turn or a
// swap of axes changes what the corners show.
Color4B pictureAt(int u, int v) {
    bool right = u >= kPicW / 2;
    bool top = v < kPicH / 2;
    return top ? (right ? kGreen : kRed) : (right ? kWhite : kBlue);
}

// The sheet: the picture upright at (1, 1) and stored turned clockwise at (12, 2), on a
// transparent 24 x 16 texture.
Color4B sheetAt(int column, int row) {
    // The upright copy fills columns 1 to 8 and rows 1 to 6. The turned one fills columns 12 to 17
    // and rows 2 to 9, so the two never overlap.
    if (column >= 1 && column < 1 + kPicW && row >= 1 && row < 1 + kPicH) {
        return pictureAt(column - 1, row - 1);
    }
    // Turned clockwise, upright (u, v) lies at (kPicH - 1 - v, u) of the footprint.
    int fx = column - 12;
    int fy = row - 2;
    // The bounds are swapped here: the turned footprint is kPicH wide and kPicW high, 6 x 8.
    if (fx >= 0 && fx < kPicH && fy >= 0 && fy < kPicW) {
        // This inverts the mapping above: u is fy and v is kPicH - 1 - fx. Sheet pixel (17, 2)
        // gives fx 5 and fy 0, hence picture (0, 0), red: the upright top left is stored at the
        // footprint's top right.
        return pictureAt(fy, kPicH - 1 - fx);
    }
    // Everything around the two copies is transparent, so a frame cut too wide or at the wrong
    // place shows the background at a corner instead of a quadrant's colour.
    return Color4B(0, 0, 0, 0);
}

// The four corners as seen on the screen, after any turn or flip. Tables fill it by position, so
// the order of the members matters.
struct Colours {
    Color4B topLeft, topRight, bottomLeft, bottomRight;
};

// Each test starts with the sheet written to the writable folder and its four frames in the frame
// cache, so test bodies can ask for frames by bare name.
class SpriteTest : public enginetest::HeadlessFixture {
  protected:
    // One unit of the 40 x 40 scene must be one pixel of the capture, since expectPicture is given
    // sprite positions as pixel numbers. The largest content, 12 x 10 placed at (10, 10), ends at
    // 22 and leaves background all round.
    SpriteTest() : HeadlessFixture(Size(40.f, 40.f)) {}

    void SetUp() override {
        HeadlessFixture::SetUp();
        // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs against a sheet
        // that was not written or loaded.
        ASSERT_TRUE(enginetest::writePNG(writablePath() + "sheet.png", 24, 16, sheetAt));
        // The rectangle of a turned frame gives its corner on the sheet but its upright size:
        // {8,6}, although it covers 6 x 8 there. The trimmed entries reuse the same pixels and
        // differ only in the offset and the untrimmed size.
        std::vector<enginetest::SheetFrameEntry> frames = {
            {"plain.png", "{{1,1},{8,6}}", false, "{0,0}", "{8,6}", ""},
            {"turned.png", "{{12,2},{8,6}}", true, "{0,0}", "{8,6}", ""},
            {"trimmed.png", "{{1,1},{8,6}}", false, "{1,-1}", "{12,10}", ""},
            {"turnedTrimmed.png", "{{12,2},{8,6}}", true, "{1,-1}", "{12,10}", ""},
        };
        ASSERT_TRUE(
            enginetest::writeTextFile(writablePath() + "sheet.plist",
                                      enginetest::sheetPlist("sheet.png", "{24,16}", frames)));
        ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
            writablePath() + "sheet.plist"));
    }

    // A sprite of the frame with its bottom-left corner at (10, 10) of a fresh scene.
    Sprite* placeSprite(const std::string& frameName) {
        // Every call runs a new scene, so in the table tests the sprite of the case before is not
        // in the picture.
        engine::Scene* scene = runNewScene();
        Sprite* sprite = Sprite::createWithSpriteFrameName(frameName);
        // With this anchor the position is the corner of the whole content, empty trim included. A
        // trimmed picture therefore starts to the right of and above (10, 10).
        sprite->setAnchorPoint(Point::ANCHOR_BOTTOM_LEFT);
        sprite->setPosition(10.f, 10.f);
        scene->addChild(sprite);
        return sprite;
    }

    // Checks the four corner pixels of the 8 x 6 picture whose bottom-left pixel is (x0, y0),
    // and that the pixels just outside it show the background.
    void expectPicture(const enginetest::CapturedImage& image, int x0, int y0,
                       const Colours& expected, const Color4B& background = kBlack) {
        // Both ends are inclusive, and y grows upwards in the capture. For (10, 10) the picture
        // spans x 10 to 17 and y 10 to 15, and the background is sampled at x 9 and 18 and at y 9
        // and 16.
        const int x1 = x0 + kPicW - 1;
        const int y1 = y0 + kPicH - 1;
        // The checks are EXPECTs, so one run reports every wrong corner. Which ones fail together
        // tells a flip from a shift. The pixels between the corners are not looked at.
        EXPECT_TRUE(colorNear(image.pixelAt(x0, y1), expected.topLeft)) << "top left";
        EXPECT_TRUE(colorNear(image.pixelAt(x1, y1), expected.topRight)) << "top right";
        EXPECT_TRUE(colorNear(image.pixelAt(x0, y0), expected.bottomLeft)) << "bottom left";
        EXPECT_TRUE(colorNear(image.pixelAt(x1, y0), expected.bottomRight)) << "bottom right";
        // One pixel on each side is enough to notice a picture drawn too large or shifted by one,
        // as long as the background differs from the corner next to it.
        EXPECT_TRUE(colorNear(image.pixelAt(x0 - 1, y0), background)) << "left of it";
        EXPECT_TRUE(colorNear(image.pixelAt(x1 + 1, y1), background)) << "right of it";
        EXPECT_TRUE(colorNear(image.pixelAt(x0, y0 - 1), background)) << "below it";
        EXPECT_TRUE(colorNear(image.pixelAt(x1, y1 + 1), background)) << "above it";
    }
};

constexpr Colours kUpright{kRed, kGreen, kBlue, kWhite};

// --- Sheet frames ---------------------------------------------------------------------------

TEST_F(SpriteTest, SheetFramesDrawUprightAtTheirTrimOffset) {
    // The picture's place is relative to the content's corner; the loop adds the sprite's position
    // of 10 to it.
    struct Case {
        const char* frame;
        Size contentSize;
        int pictureX, pictureY;  // the picture's bottom-left inside the content
    };
    // Trimmed: the 8 x 6 picture centred in 12 x 10, moved by the offset (1, -1).
    const Case cases[] = {
        {"plain.png", Size(8.f, 6.f), 0, 0},
        {"turned.png", Size(8.f, 6.f), 0, 0},
        {"trimmed.png", Size(12.f, 10.f), 3, 1},
        {"turnedTrimmed.png", Size(12.f, 10.f), 3, 1},
    };
    // The centred picture starts at ((12 - 8) / 2, (10 - 6) / 2) = (2, 2). The offset moves it to
    // (3, 1), as its y points up, so on the screen it starts at (13, 11).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        Sprite* sprite = placeSprite(c.frame);
        // The content size is the untrimmed one. Layout that relies on it must not change when a
        // picture is trimmed or turned on its sheet.
        EXPECT_EQ(sprite->getContentSize(), c.contentSize);
        auto image = captureTo("frame.png");
        // A capture that failed ends the test here, before expectPicture reads pixels from it.
        ASSERT_TRUE(image.valid());
        expectPicture(image, 10 + c.pictureX, 10 + c.pictureY, kUpright);
    }
}

// The turned frames are the hard cases: a flip has to act on the upright picture, not on the axes
// it is stored along. Mixing up the axes would turn a left-right flip into an upside-down one.
TEST_F(SpriteTest, FlipsMirrorThePictureAndItsTrim) {
    struct Case {
        const char* frame;
        bool flipX, flipY;
        int pictureX, pictureY;
        Colours colours;
    };
    // The colours are in screen order. A left-right flip swaps the members within each row, an
    // upside-down flip swaps the two rows, and doing both swaps the diagonals.
    const Colours mirrored{kGreen, kRed, kWhite, kBlue};
    const Colours upsideDown{kBlue, kWhite, kRed, kGreen};
    const Colours both{kWhite, kBlue, kGreen, kRed};
    // A flip mirrors the trim too: x 3 of 12 becomes 12 - 3 - 8 = 1, y 1 of 10 becomes 3.
    const Case cases[] = {
        {"plain.png", true, false, 0, 0, mirrored},
        {"turned.png", true, false, 0, 0, mirrored},
        {"turned.png", false, true, 0, 0, upsideDown},
        {"trimmed.png", true, true, 1, 3, both},
        {"turnedTrimmed.png", true, false, 1, 1, mirrored},
        {"turnedTrimmed.png", false, true, 3, 3, upsideDown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.frame) + (c.flipX ? " flipX" : "") + (c.flipY ? " flipY" : ""));
        Sprite* sprite = placeSprite(c.frame);
        // Both flags are set for each case, and the sprite is new each time, so no flip carries
        // over from the row before.
        sprite->setFlippedX(c.flipX);
        sprite->setFlippedY(c.flipY);
        auto image = captureTo("flip.png");
        expectPicture(image, 10 + c.pictureX, 10 + c.pictureY, c.colours);
    }
}

// Each row sets tint, opacity, RGB scaling and blending together, because the final pixel depends
// on all four. The expected colours are worked out for an opaque source pixel over the row's
// background.
TEST_F(SpriteTest, TintOpacityAndBlendingColourThePicture) {
    struct Case {
        const char* name;
        Color3B tint;
        uint8_t opacity;
        bool opacityModifyRGB;
        engine::BlendFunc blend;
        Color4B background;
        Colours expected;
    };
    // The last two rows need a background that is not black. Over black, what the blending keeps
    // of the background is zero either way, and an additive sprite would look like an ordinary
    // half-opaque one.
    const Color4B grey{64, 64, 64, 255};
    // Tint scales each channel, so white under (255, 128, 0) gives (255, 128, 0), and blue gives
    // black. Opacity 128 is about half: 255 becomes 128 over black. Premultiplied over grey gives
    // 128 + 64 * 127 / 255, about 160, and 32 where the source is 0. Additive keeps the whole
    // background: 128 + 64 = 192, and 64 where the source is 0.
    const Case cases[] = {
        {"tint multiplies",
         Color3B(255, 128, 0),
         255,
         false,
         engine::BlendFunc::ALPHA_NON_PREMULTIPLIED,
         kBlack,
         {kRed, Color4B(0, 128, 0, 255), kBlack, Color4B(255, 128, 0, 255)}},
        {"half opacity",
         Color3B::WHITE,
         128,
         false,
         engine::BlendFunc::ALPHA_NON_PREMULTIPLIED,
         kBlack,
         {Color4B(128, 0, 0, 255), Color4B(0, 128, 0, 255), Color4B(0, 0, 128, 255),
          Color4B(128, 128, 128, 255)}},
        {"premultiplied",
         Color3B::WHITE,
         128,
         true,
         engine::BlendFunc::ALPHA_PREMULTIPLIED,
         grey,
         {Color4B(160, 32, 32, 255), Color4B(32, 160, 32, 255), Color4B(32, 32, 160, 255),
          Color4B(160, 160, 160, 255)}},
        {"additive",
         Color3B::WHITE,
         128,
         false,
         engine::BlendFunc::ADDITIVE,
         grey,
         {Color4B(192, 64, 64, 255), Color4B(64, 192, 64, 255), Color4B(64, 64, 192, 255),
          Color4B(192, 192, 192, 255)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clear colour is set before the capture and also passed to expectPicture, so the
        // pixels outside the picture are compared with the same background.
        context().setClearColor(c.background);
        Sprite* sprite = placeSprite("turned.png");
        sprite->setColor(c.tint);
        sprite->setOpacity(c.opacity);
        // With this on, the colour itself is scaled by the opacity. Premultiplied blending needs
        // that, as it adds the source colour without multiplying it by alpha.
        sprite->setOpacityModifyRGB(c.opacityModifyRGB);
        sprite->setBlendFunc(c.blend);
        auto image = captureTo("tint.png");
        expectPicture(image, 10, 10, c.expected, c.background);
    }
}

// The sprite keeps its own colour and opacity throughout; whatever changes in the picture comes
// from the parent.
TEST_F(SpriteTest, DrawsWithTheColourAndOpacityItsParentCascades) {
    engine::Scene* scene = runNewScene();
    engine::Node* parent = engine::Node::create();
    // Both cascades are switched on explicitly, one for colour and one for opacity, and the
    // expected corners need the two together.
    parent->setCascadeColorEnabled(true);
    parent->setCascadeOpacityEnabled(true);
    scene->addChild(parent);
    Sprite* sprite = Sprite::createWithSpriteFrameName("plain.png");
    sprite->setAnchorPoint(Point::ANCHOR_BOTTOM_LEFT);
    sprite->setPosition(10.f, 10.f);
    parent->addChild(sprite);
    // These are set after the sprite was added, so the change has to reach a child that is already
    // there, not only one added later.
    parent->setColor(Color3B(0, 255, 255));
    parent->setOpacity(128);

    auto image = captureTo("cascade.png");
    // Cyan removes red and half opacity over black halves the rest. White becomes (0, 128, 128),
    // green (0, 128, 0), blue (0, 0, 128), and red goes black.
    const Color4B halfCyan{0, 128, 128, 255};
    expectPicture(image, 10, 10,
                  {kBlack, Color4B(0, 128, 0, 255), Color4B(0, 0, 128, 255), halfCyan});
}

// --- Missing images and the dump ------------------------------------------------------------

TEST_F(SpriteTest, MissingImagesGiveEmptySpritesReportedOncePerName) {
    engine::Scene* scene = runNewScene();
    // Capturing covers just the four creations, so messages printed by later drawing do not
    // disturb the count.
    testing::internal::CaptureStderr();
    // Each missing name is asked for twice, once through the file path and once through the frame
    // cache, to show that the second failure stays silent.
    Sprite* fromFile = Sprite::create("no-such-picture.png");
    Sprite* fromFileAgain = Sprite::create("no-such-picture.png");
    Sprite* fromFrame = Sprite::createWithSpriteFrameName("no-such-frame.png");
    Sprite* fromFrameAgain = Sprite::createWithSpriteFrameName("no-such-frame.png");
    std::string errors = testing::internal::GetCapturedStderr();

    // A missing image still gives a usable node: not null, of zero size and without a texture.
    // Callers can add and position it without a check, but must not assume that it has a texture.
    for (Sprite* sprite : {fromFile, fromFileAgain, fromFrame, fromFrameAgain}) {
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getContentSize(), Size::ZERO);
        EXPECT_EQ(sprite->getTexture(), nullptr);
        scene->addChild(sprite);
    }
    // Counts how often the name occurs, not how many lines were printed, so a message that
    // repeated the name would fail too. The search resumes one character after each hit and ends
    // at npos.
    auto count = [&errors](const std::string& name) {
        std::size_t n = 0;
        for (auto at = errors.find(name); at != std::string::npos; at = errors.find(name, at + 1)) {
            ++n;
        }
        return n;
    };
    EXPECT_EQ(count("no-such-picture.png"), 1u) << errors;
    EXPECT_EQ(count("no-such-frame.png"), 1u) << errors;

    engine::NodeDescription description;
    // The name asked for is kept although no frame was found, so the scene dump can still say
    // which picture is missing.
    fromFrame->describe(description);
    EXPECT_EQ(description.type, "Sprite");
    EXPECT_EQ(description.image, "no-such-frame.png");

    // Drawing them draws nothing and breaks nothing.
    stepFrames(2);
    auto image = captureTo("empty.png");
    EXPECT_TRUE(colorNear(image.pixelAt(20, 20), kBlack));
}

TEST_F(SpriteTest, DescriptionNamesTheFrameOrFile) {
    ASSERT_TRUE(
        enginetest::writePNG(writablePath() + "dot.png", 2, 2, [](int, int) { return kWhite; }));
    const std::string dotPath = writablePath() + "dot.png";

    // One description is used for every call below, so describe must overwrite what the previous
    // node left in it.
    engine::NodeDescription d;
    Sprite* framed = Sprite::createWithSpriteFrameName("plain.png");
    framed->describe(d);
    EXPECT_EQ(d.type, "Sprite");
    EXPECT_EQ(d.image, "plain.png");

    // Swapping the frame on a living sprite must update the described name as well, not just the
    // pixels.
    framed->setSpriteFrame("turned.png");
    framed->describe(d);
    EXPECT_EQ(d.image, "turned.png");

    // A sprite made from a file is described by the very path it was given, not by the bare file
    // name.
    Sprite* fromFile = Sprite::create(dotPath);
    fromFile->describe(d);
    EXPECT_EQ(d.image, dotPath);
    EXPECT_EQ(fromFile->getContentSize(), Size(2.f, 2.f));

    auto* batch = engine::SpriteBatchNode::create(writablePath() + "sheet.png", 29);
    ASSERT_NE(batch, nullptr);
    batch->describe(d);
    EXPECT_EQ(d.type, "SpriteBatchNode");
    EXPECT_EQ(d.image, writablePath() + "sheet.png");
    // The batch loads the sheet by path and the sprite gets it through the frame cache, yet both
    // must hold the same texture object. Two copies would cost memory and break up the runs the
    // renderer can draw together.
    EXPECT_EQ(batch->getTexture(), framed->getTexture()) << "the sheet's texture is shared";
}

TEST_F(SpriteTest, BatchNodeChildrenDrawAsChildren) {
    engine::Scene* scene = runNewScene();
    auto* batch = engine::SpriteBatchNode::create(writablePath() + "sheet.png", 29);
    batch->setPosition(10.f, 10.f);
    scene->addChild(batch);
    Sprite* sprite = Sprite::createWithSpriteFrameName("turned.png");
    sprite->setAnchorPoint(Point::ANCHOR_BOTTOM_LEFT);
    // The sprite stays at (0, 0) within the batch, so the picture can only appear at (10, 10) if
    // the batch's own position is applied to its children.
    batch->addChild(sprite);
    auto image = captureTo("batch.png");
    expectPicture(image, 10, 10, kUpright);

    auto* missing = engine::SpriteBatchNode::create("no-such-sheet.png", 29);
    ASSERT_NE(missing, nullptr) << "a missing texture still gives a valid node";
    EXPECT_EQ(missing->getTexture(), nullptr);
}

TEST_F(SpriteTest, SpritesOfOneSheetDrawInOneCall) {
    // Counted as drawn to the screen: not taken into the still layer and copied.
    context().getRenderer().setReusesStillStart(false);
    engine::Scene* scene = runNewScene();
    auto* batch = engine::SpriteBatchNode::create(writablePath() + "sheet.png", 29);
    scene->addChild(batch);
    const char* names[] = {"plain.png", "turned.png", "trimmed.png", "turnedTrimmed.png"};
    // The sprites stand on a grid of 8 x 5, 5 units apart. Rotation goes up in steps of 9 degrees,
    // every third sprite is flipped, and odd ones hang under the batch while even ones hang under
    // the scene. None of this may split the draw call.
    for (int i = 0; i < 40; ++i) {
        Sprite* sprite = Sprite::createWithSpriteFrameName(names[i % 4]);
        sprite->setPosition(float(i % 8) * 5.f, float(i / 8) * 5.f);
        sprite->setRotation(float(i) * 9.f);
        sprite->setFlippedX(i % 3 == 0);
        (i % 2 ? batch : static_cast<engine::Node*>(scene))->addChild(sprite);
    }
    stepFrames(1);
    // The count covers the last frame only, so exactly one step is taken before each reading.
    EXPECT_EQ(Peek::drawCallsLastFrame(context().getRenderer()), 1);

    // A sprite of another texture, then one more of the sheet: three runs.
    ASSERT_TRUE(
        enginetest::writePNG(writablePath() + "dot.png", 2, 2, [](int, int) { return kWhite; }));
    // The forty sheet sprites are still there. The dot is drawn after them and the extra sheet
    // sprite after the dot, so the runs are sheet, dot, sheet. Joining the two sheet runs would
    // change what lies on top.
    scene->addChild(Sprite::create(writablePath() + "dot.png"));
    scene->addChild(Sprite::createWithSpriteFrameName("plain.png"));
    stepFrames(1);
    EXPECT_EQ(Peek::drawCallsLastFrame(context().getRenderer()), 3);
}

// --- Frame animations -----------------------------------------------------------------------

TEST_F(SpriteTest, AnimateShowsTheFrameOfTheElapsedTimeForEver) {
    engine::Scene* scene = runNewScene();
    // The sprite starts with a frame that is not in the animation, so the first check proves that
    // the action has already replaced it at elapsed 0.
    Sprite* sprite = Sprite::createWithSpriteFrameName("turnedTrimmed.png");
    scene->addChild(sprite);
    stepFrames(1, 0.f);  // the scene starts running

    auto& frames = *engine::SpriteFrameCache::getInstance();
    std::vector<engine::SpriteFrame*> list = {frames.getSpriteFrameByName("plain.png"),
                                              frames.getSpriteFrameByName("turned.png"),
                                              frames.getSpriteFrameByName("trimmed.png")};
    auto* animation = engine::Animation::createWithSpriteFrames(list, 0.1f);
    ASSERT_NE(animation, nullptr);
    // Three frames of 0.1 s each. The steps below use this as the length of one round.
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.3f);

    sprite->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));

    // The first frame after runAction starts the action (elapsed 0); each later one adds 1/60 s.
    struct Step {
        int frames;  // frames stepped since the previous check
        const char* shown;
    };
    // The counts add up: after 1 + 5 + 1 steps the elapsed time is 6 / 60 = 0.1 s, just on the
    // change to the second frame. Rounding there must not hold back the picture for one more tick.
    const Step steps[] = {
        {1, "plain.png"},     // elapsed 0
        {5, "plain.png"},     // 5/60 s
        {1, "turned.png"},    // 0.1 s: a frame boundary on a tick is not missed
        {6, "trimmed.png"},   // 0.2 s
        {7, "plain.png"},     // 0.3167 s: the second round
        {6, "turned.png"},    // 0.4167 s
        {60, "trimmed.png"},  // 1.4167 s: 0.2167 s into the fifth round
    };
    for (const Step& step : steps) {
        stepFrames(step.frames);
        engine::NodeDescription d;
        sprite->describe(d);
        EXPECT_EQ(d.image, step.shown)
            << "at frame " << engine::Director::getInstance()->getTotalFrames();
    }
    // The last check left trimmed.png showing, so the size is its untrimmed 12 x 10. It was 8 x 6
    // while the other two frames were shown.
    EXPECT_EQ(sprite->getContentSize(), Size(12.f, 10.f)) << "the shown frame's size";
}

TEST_F(SpriteTest, AnimateClonesAndLoops) {
    auto& frames = *engine::SpriteFrameCache::getInstance();
    // The null stands in for a frame name that the cache did not find. It must take no time in the
    // animation either.
    std::vector<engine::SpriteFrame*> list = {frames.getSpriteFrameByName("plain.png"), nullptr,
                                              frames.getSpriteFrameByName("turned.png")};
    auto* animation = engine::Animation::createWithSpriteFrames(list, 0.25f, 2);
    ASSERT_EQ(animation->getFrames().size(), 2u) << "null frames are skipped";
    auto* animate = engine::Animate::create(animation);
    EXPECT_FLOAT_EQ(animate->getDuration(), 1.f) << "two frames of 0.25 s, twice";

    auto* copy = animate->clone();
    ASSERT_NE(copy, nullptr);
    // The clone points to the same animation object and does not copy the frames.
    EXPECT_EQ(copy->getAnimation(), animation);
    EXPECT_FLOAT_EQ(copy->getDuration(), 1.f);

    Sprite* sprite = Sprite::create();
    // The action is driven by hand here, without a scene or a running clock. The target is a
    // sprite without any image, so every frame it shows was set by the action.
    copy->startWithTarget(sprite);
    // The argument of update is the fraction of the whole duration. Two rounds of two frames give
    // quarters: plain below 0.25, turned up to 0.5, plain up to 0.75, then turned. At exactly 1
    // the last frame stays and does not wrap round to the first.
    const std::pair<float, const char*> table[] = {
        {0.f, "plain.png"},   {0.2f, "plain.png"},  {0.3f, "turned.png"},
        {0.55f, "plain.png"}, {0.8f, "turned.png"}, {1.f, "turned.png"},
    };
    for (const auto& [t, name] : table) {
        copy->update(t);
        // Checked before the name is read, since the sprite had no frame until the first update.
        ASSERT_NE(sprite->getSpriteFrame(), nullptr);
        EXPECT_EQ(sprite->getSpriteFrame()->getName(), name) << "t = " << t;
    }
    // A target that is not a sprite is left alone.
    engine::Node* node = engine::Node::create();
    auto* other = engine::Animate::create(animation);
    other->startWithTarget(node);
    // There is nothing to compare; the test passes if neither call crashes on a plain node.
    other->update(0.5f);
}

}  // namespace
