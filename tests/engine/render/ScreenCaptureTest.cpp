// Screen capture: the next drawn frame lands as a PNG in the writable folder, and the callback
// hears where, or that it failed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "engine/director/Director.h"
#include "engine/render/ScreenCapture.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/Sprite.h"
#include "engine/storage/FileUtils.h"
#include "engine/testing/Peek.h"
#include "support/HeadlessFixture.h"

namespace {

using engine::Color4B;
using engine::Size;
using engine::testing::Peek;
using enginetest::colorNear;

// What a capture shows where nothing was drawn.
constexpr Color4B kBlack{0, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};

// What the callback reported. The count tells no call, one call and repeated calls apart; the
// other two fields keep the latest call's values, so after two captures the path shows which
// finished last.
struct Outcome {
    int calls = 0;
    bool succeeded = false;
    std::string path;
};

class ScreenCaptureTest : public enginetest::HeadlessFixture {
  protected:
    // The size can be passed in so that the large-screen tests reuse everything here with a screen
    // of their own.
    explicit ScreenCaptureTest(const Size& screen = Size(48.f, 32.f)) : HeadlessFixture(screen) {}

    // A scene with a green 8 x 8 square whose bottom-left corner is at (4, 4).
    void showSquare() { addSquare(runNewScene(), 4.f); }

    // Puts the green square on the scene, its bottom-left corner at (corner, corner).
    void addSquare(engine::Scene* scene, float corner) {
        // The picture is written into the same writable folder as the captures, so a test that
        // counts the files there has to count this one too.
        ASSERT_TRUE(enginetest::writePNG(writablePath() + "green.png", 8, 8,
                                         [](int, int) { return kGreen; }));
        square_ = engine::Sprite::create(writablePath() + "green.png");
        // With this anchor the position is the lowest pixel covered: a corner at 4 covers 4 to 11
        // both ways.
        square_->setAnchorPoint(engine::Point::ANCHOR_BOTTOM_LEFT);
        square_->setPosition(corner, corner);
        scene->addChild(square_);
    }

    // Only asks for the capture; the picture is taken from the next frame drawn. The callback
    // writes into this fixture, so a test has to step frames, or finish the pending captures,
    // before it reads outcome_.
    void capture(const std::string& name) {
        engine::utils::captureScreen(
            [this](bool succeeded, const std::string& path) {
                ++outcome_.calls;
                outcome_.succeeded = succeeded;
                outcome_.path = path;
            },
            name);
    }

    // The frame that is captured, then as many as the writing may take.
    void stepFramesUntilWritten() { stepFrames(1 + engine::utils::kCaptureFramesAtMost); }

    // The square added last; each call of addSquare points it at a new sprite. It is not deleted
    // here.
    engine::Sprite* square_ = nullptr;
    Outcome outcome_;
};

// Follows links, so a dangling link counts as missing. The tests that plant links ask
// symlink_status instead.
bool exists(const std::string& path) {
    return std::filesystem::exists(path);
}

// A file that cannot be opened gives an empty string, so comparing with the expected text also
// catches a missing file.
std::string readTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(ScreenCaptureTest, TheNextFrameLandsInTheWritableFolder) {
    showSquare();
    capture("Capture0.png");
    EXPECT_EQ(outcome_.calls, 0) << "nothing happens before the frame is drawn";
    EXPECT_EQ(Peek::capturesInProgress(), 1);
    square_->setPosition(20.f, 12.f);  // what the next frame shows is what gets captured
    stepFrames(1);
    square_->setPosition(36.f, 20.f);  // and not what the frames after it show
    // One frame more than the writing needs by now, since the captured frame is already drawn.
    stepFramesUntilWritten();

    ASSERT_EQ(outcome_.calls, 1);
    EXPECT_EQ(Peek::capturesInProgress(), 0);
    EXPECT_TRUE(outcome_.succeeded);
    EXPECT_EQ(outcome_.path, writablePath() + "Capture0.png");
    auto image = enginetest::CapturedImage::load(outcome_.path);
    ASSERT_TRUE(image.valid());
    EXPECT_EQ(image.width(), 48);
    EXPECT_EQ(image.height(), 32);
    // The square was at (20, 12) when captured and covers 20..27 by 12..19. This pixel and the
    // next are its opposite corners; (28, 12) is just outside. (5, 5) lies in its first place and
    // (37, 21) in its last, and both must be black.
    EXPECT_TRUE(colorNear(image.pixelAt(20, 12), kGreen));
    EXPECT_TRUE(colorNear(image.pixelAt(27, 19), kGreen));
    EXPECT_TRUE(colorNear(image.pixelAt(5, 5), kBlack));
    EXPECT_TRUE(colorNear(image.pixelAt(28, 12), kBlack));
    EXPECT_TRUE(colorNear(image.pixelAt(37, 21), kBlack));
    EXPECT_EQ(image.pixelAt(0, 0).a, 255) << "screenshots are opaque";

    // Nothing but the picture (and the square's source) is left behind.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(writablePath())) {
        EXPECT_EQ(entry.path().string().find(".partial"), std::string::npos) << entry.path();
        ++files;
    }
    // green.png and Capture0.png.
    EXPECT_EQ(files, 2);

    stepFrames(2);
    EXPECT_EQ(outcome_.calls, 1) << "one capture, one callback";
}

TEST_F(ScreenCaptureTest, ACaptureReplacesAnOlderFileAndKeepsAbsolutePaths) {
    showSquare();
    const std::string elsewhere = writablePath() + "sub/";
    std::filesystem::create_directories(elsewhere);
    // Not a PNG at all, so a picture that loads from this path below can only be the new one.
    ASSERT_TRUE(enginetest::writeTextFile(elsewhere + "shot.png", "old"));
    // An absolute path is used as it stands, not put under the writable folder.
    capture(elsewhere + "shot.png");
    stepFramesUntilWritten();
    ASSERT_EQ(outcome_.calls, 1);
    EXPECT_TRUE(outcome_.succeeded);
    EXPECT_EQ(outcome_.path, elsewhere + "shot.png");
    EXPECT_TRUE(
        colorNear(enginetest::CapturedImage::load(elsewhere + "shot.png").pixelAt(5, 5), kGreen));
}

TEST_F(ScreenCaptureTest, AFrameThatWouldBeSkippedIsDrawnForACapture) {
    showSquare();
    context().setDrawEveryFrame(false);
    // Lets the unchanged scene settle, so that the count read next is not still rising from its
    // first frames.
    stepFrames(3);
    const auto drawn = context().getFramesDrawn();
    square_->setPosition(30.f, 20.f);
    capture("skipped.png");
    stepFramesUntilWritten();
    // Many frames are stepped, but the counter may rise by one: the capture forces its own frame,
    // and the frames spent writing are skipped as before.
    EXPECT_EQ(context().getFramesDrawn(), drawn + 1) << "only the captured frame is drawn";
    ASSERT_TRUE(outcome_.succeeded);
    auto image = enginetest::CapturedImage::load(outcome_.path);
    EXPECT_TRUE(colorNear(image.pixelAt(31, 21), kGreen));
    EXPECT_TRUE(colorNear(image.pixelAt(5, 5), kBlack));
}

TEST_F(ScreenCaptureTest, FailuresCallBackWithFalseAndTheIntendedPath) {
    struct Case {
        const char* name;
        // Run after the folder and the renderer are put back, and before the capture is asked for.
        std::function<void()> breakIt;
        std::string expectedFolder;  // relative to the writable folder, "" for the folder itself
    };
    // writablePath() is the fixture's own folder and does not follow setWritablePath, so the paths
    // built here and the expected path below start from the same place in each case.
    const Case cases[] = {
        {"folder gone",
         [this] { engine::FileUtils::getInstance()->setWritablePath(writablePath() + "gone/"); },
         "gone/"},
        {"folder read-only",
         [this] {
             std::filesystem::create_directories(writablePath() + "locked");
             // The owner may list and enter the folder but not create a file in it.
             chmod((writablePath() + "locked").c_str(), 0500);
             engine::FileUtils::getInstance()->setWritablePath(writablePath() + "locked/");
         },
         "locked/"},
        {"no renderer", [this] { context().uninstall(); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        showSquare();
        // This line and the next two undo what the previous case broke and forget its result.
        engine::FileUtils::getInstance()->setWritablePath(writablePath());
        context().install();
        outcome_ = Outcome();
        c.breakIt();
        // Permission bits do not stop root, so the capture would succeed. The check has to come
        // before CaptureStderr: googletest allows one capture at a time, and skipping with one
        // open would abort the next case.
        if (geteuid() == 0 && std::string(c.name) == "folder read-only") {
            continue;  // root writes anywhere
        }
        testing::internal::CaptureStderr();
        capture("Capture1.png");
        stepFramesUntilWritten();
        // Taken before the assertions, so that one that returns early does not leave stderr
        // captured.
        std::string errors = testing::internal::GetCapturedStderr();
        ASSERT_EQ(outcome_.calls, 1);
        EXPECT_FALSE(outcome_.succeeded);
        EXPECT_EQ(outcome_.path, writablePath() + c.expectedFolder + "Capture1.png");
        EXPECT_FALSE(exists(outcome_.path));
        EXPECT_FALSE(exists(outcome_.path + ".partial"));
        EXPECT_NE(errors.find("Capture1.png"), std::string::npos) << errors;
    }
    // Undoes the 0500 of the read-only case, so the folder is not left locked for whoever clears
    // up.
    chmod((writablePath() + "locked").c_str(), 0700);
}

// Whatever is planted or left under the name the picture is written under: a link is never
// written through and a folder never blocks the capture; a stale file of ours is replaced; a
// file another process is writing (it holds its lock) is left alone.
TEST_F(ScreenCaptureTest, WhatLiesUnderTheTemporaryNameIsNeverWrittenThrough) {
    namespace fs = std::filesystem;
    // The links planted below point here, so any write through one would change this text.
    const std::string precious = writablePath() + "elsewhere/precious";
    fs::create_directories(writablePath() + "elsewhere");
    ASSERT_TRUE(enginetest::writeTextFile(precious, "not yours"));
    // The name a capture tries first while writing: the picture's own with .partial added.
    const std::string partial = writablePath() + "Capture2.png.partial";
    const struct {
        const char* what;
        std::function<void()> plant;
    } cases[] = {
        {"a link", [&] { fs::create_symlink(precious, partial); }},
        {"a dangling link", [&] { fs::create_symlink(writablePath() + "nowhere", partial); }},
        {"a folder", [&] { fs::create_directory(partial); }},
        {"a stale file", [&] { enginetest::writeTextFile(partial, "half a picture"); }},
        {"links under the next names too",
         [&] {
             // With the first two names taken, the picture has to be written under yet another
             // one, and the capture must still succeed.
             fs::create_symlink(precious, partial);
             fs::create_symlink(precious, partial + "-1");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        showSquare();
        outcome_ = Outcome();
        c.plant();
        // The one case where the planted file counts as a leftover of ours and may be replaced.
        const bool stale = std::string(c.what) == "a stale file";
        // symlink_status looks at the link itself. The type is noted before the capture so that it
        // can be compared afterwards; a link turned into a regular file would show.
        const auto planted = fs::symlink_status(partial).type();
        capture("Capture2.png");
        stepFramesUntilWritten();
        ASSERT_EQ(outcome_.calls, 1);
        EXPECT_TRUE(outcome_.succeeded);
        EXPECT_TRUE(colorNear(
            enginetest::CapturedImage::load(writablePath() + "Capture2.png").pixelAt(5, 5),
            kGreen));
        EXPECT_EQ(readTextFile(precious), "not yours");
        // What was not ours is still there as it was; what was ours is gone.
        EXPECT_EQ(fs::exists(fs::symlink_status(partial)), !stale);
        if (!stale) {
            EXPECT_EQ(fs::symlink_status(partial).type(), planted);
        }
        // The cases share these names, and creating a link fails where something already lies, so
        // each one is freed again. Removing a link leaves its target alone, and the error code
        // keeps a failed removal from throwing.
        std::error_code ec;
        fs::remove(partial, ec);
        fs::remove(partial + "-1", ec);
        fs::remove(writablePath() + "Capture2.png", ec);
    }
}

// A script may name any path: a pipe or a folder there stays what it was (as root, a device
// such as /dev/full became a regular file).
TEST_F(ScreenCaptureTest, APipeOrAFolderUnderThePicturesNameIsNeverReplaced) {
    namespace fs = std::filesystem;
    const std::string target = writablePath() + "Capture3.png";
    const struct {
        const char* what;
        std::function<void()> plant;
        // What must still lie under the picture's name after the failed capture.
        fs::file_type type;
    } cases[] = {
        {"a pipe", [&] { ASSERT_EQ(mkfifo(target.c_str(), 0600), 0); }, fs::file_type::fifo},
        {"a folder", [&] { fs::create_directory(target); }, fs::file_type::directory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        showSquare();
        outcome_ = Outcome();
        c.plant();
        testing::internal::CaptureStderr();
        capture("Capture3.png");
        stepFramesUntilWritten();
        const std::string errors = testing::internal::GetCapturedStderr();
        ASSERT_EQ(outcome_.calls, 1);
        EXPECT_FALSE(outcome_.succeeded);
        EXPECT_EQ(fs::symlink_status(target).type(), c.type);
        // The failure must not leave the temporary file behind either.
        EXPECT_FALSE(fs::exists(fs::symlink_status(target + ".partial")));
        EXPECT_NE(errors.find("Capture3.png"), std::string::npos) << errors;
        std::error_code ec;
        // The next case plants under the same name.
        fs::remove(target, ec);
    }
}

// A screen big enough that compressing it takes far longer than a frame's share, covered in
// noise (no green in it) that compresses slowly, with a green square over it.
class LargeScreenCaptureTest : public ScreenCaptureTest {
  protected:
    void SetUp() override {
        // The scene and the writable folder come from the base fixture, so it is set up first.
        ScreenCaptureTest::SetUp();
        engine::Scene* scene = runNewScene();
        const std::string noise = writablePath() + "noise.png";
        ASSERT_TRUE(enginetest::writePNG(noise, kWidth, kHeight, [](int column, int row) {
            // Unsigned arithmetic wraps, so the products spread over all 32 bits, and the casts
            // keep the low byte of each shift. Column 1, row 0 gives 0x9E3779B1, so red is 0x79
            // and blue 0x37. Green stays 0 everywhere, which lets a test tell the square from the
            // noise.
            const unsigned hash = unsigned(column) * 2654435761u ^ unsigned(row) * 40503u;
            return Color4B{std::uint8_t(hash >> 8), 0, std::uint8_t(hash >> 16), 255};
        }));
        engine::Sprite* background = engine::Sprite::create(noise);
        // The noise is as large as the screen, so anchored at its bottom-left corner and left at
        // the origin it covers all of it.
        background->setAnchorPoint(engine::Point::ANCHOR_BOTTOM_LEFT);
        scene->addChild(background);
        // Added after the noise, so it is drawn on top, over pixels 100 to 107 both ways.
        addSquare(scene, 100.f);
    }

    static constexpr int kWidth = 540;
    static constexpr int kHeight = 960;

    LargeScreenCaptureTest() : ScreenCaptureTest(Size(float(kWidth), float(kHeight))) {}
};

TEST_F(LargeScreenCaptureTest, IsWrittenOverTheFollowingFramesAndShowsTheCapturedOne) {
    capture("large.png");
    stepFrames(1);
    const std::string path = writablePath() + "large.png";
    // Guards the premise of the test: if the picture were complete after one frame, moving the
    // square next would prove nothing.
    EXPECT_EQ(outcome_.calls, 0) << "the frame that is captured does not write it all";
    EXPECT_FALSE(exists(path)) << "no half-written file under the real name";
    EXPECT_EQ(Peek::capturesInProgress(), 1);

    // The captured pixels are already taken, so the move must not reach the picture.
    square_->setPosition(300.f, 500.f);
    stepFrames(engine::utils::kCaptureFramesAtMost);
    ASSERT_EQ(outcome_.calls, 1);
    EXPECT_TRUE(outcome_.succeeded);
    auto image = enginetest::CapturedImage::load(path);
    ASSERT_TRUE(image.valid());
    EXPECT_EQ(image.width(), kWidth);
    EXPECT_EQ(image.height(), kHeight);
    EXPECT_TRUE(colorNear(image.pixelAt(104, 104), kGreen));
    // The noise holds no green, so exactly 0 is expected here although red and blue can be
    // anything.
    EXPECT_EQ(image.pixelAt(304, 504).g, 0) << "a later frame's square is not in the picture";
    EXPECT_FALSE(exists(path + ".partial"));
}

TEST_F(LargeScreenCaptureTest, WhatIsStillBeingWrittenCanBeFinishedAtOnce) {
    capture("first.png");
    stepFrames(1);
    // Asked for while the first picture is still being written, so two captures are under way at
    // once.
    capture("second.png");
    stepFrames(1);
    // Both must still be unfinished, or finishing them below would have nothing to do.
    ASSERT_EQ(outcome_.calls, 0);
    // Completes both within the call, callbacks included, with no further frame drawn.
    engine::utils::finishPendingCaptures();
    EXPECT_EQ(outcome_.calls, 2) << "both, in the order asked for";
    // outcome_ keeps the path of the last callback, so the second name here means the first
    // capture reported before it.
    EXPECT_EQ(outcome_.path, writablePath() + "second.png");
    EXPECT_TRUE(enginetest::CapturedImage::load(writablePath() + "first.png").valid());
    EXPECT_TRUE(enginetest::CapturedImage::load(writablePath() + "second.png").valid());
    EXPECT_EQ(Peek::capturesInProgress(), 0);
    stepFrames(2);
    // Later frames must not report the finished captures again.
    EXPECT_EQ(outcome_.calls, 2);
}

}  // namespace
