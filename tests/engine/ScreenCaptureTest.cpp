// Screen capture: the next drawn frame lands as a PNG in the writable folder, and the callback
// hears where, or that it failed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Scene.h"
#include "engine/ScreenCapture.h"
#include "engine/Sprite.h"
#include "support/HeadlessFixture.h"

namespace {

using engine::Color4B;
using engine::Size;
using enginetest::colorNear;

constexpr Color4B kBlack{0, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};

// calls tells a callback that reported failure from one that never came, since succeeded is false
// in both cases.
struct Outcome {
    int calls = 0;
    bool succeeded = false;
    std::string path;
};

class ScreenCaptureTest : public enginetest::HeadlessFixture {
  protected:
    ScreenCaptureTest() : HeadlessFixture(Size(48.f, 32.f)) {}

    // A scene with a green 8 x 8 square whose bottom-left corner is at (4, 4).
    void showSquare() {
        engine::Scene* scene = runNewScene();
        ASSERT_TRUE(enginetest::writePNG(writablePath() + "green.png", 8, 8,
                                         [](int, int) { return kGreen; }));
        square_ = engine::Sprite::create(writablePath() + "green.png");
        // With this anchor the position is the square's corner, so the pixels it covers can be
        // read straight from setPosition.
        square_->setAnchorPoint(engine::Point::ANCHOR_BOTTOM_LEFT);
        square_->setPosition(4.f, 4.f);
        scene->addChild(square_);
    }

    void capture(const std::string& name) {
        // The callback writes into the fixture, so it must run during the test. It counts each
        // call, which lets a test notice a second one.
        engine::utils::captureScreen(
            [this](bool succeeded, const std::string& path) {
                ++outcome_.calls;
                outcome_.succeeded = succeeded;
                outcome_.path = path;
            },
            name);
    }

    engine::Sprite* square_ = nullptr;
    Outcome outcome_;
};

bool exists(const std::string& path) {
    return std::filesystem::exists(path);
}

TEST_F(ScreenCaptureTest, TheNextFrameLandsInTheWritableFolder) {
    showSquare();
    capture("Capture0.png");
    EXPECT_EQ(outcome_.calls, 0) << "nothing happens before the frame is drawn";
    square_->setPosition(20.f, 12.f);  // what the next frame shows is what gets captured
    stepFrames(1);

    ASSERT_EQ(outcome_.calls, 1);
    EXPECT_TRUE(outcome_.succeeded);
    EXPECT_EQ(outcome_.path, writablePath() + "Capture0.png");
    auto image = enginetest::CapturedImage::load(outcome_.path);
    ASSERT_TRUE(image.valid());
    EXPECT_EQ(image.width(), 48);
    EXPECT_EQ(image.height(), 32);
    // From (20, 12) the 8 x 8 square covers x 20 to 27 and y 12 to 19. Two opposite corners are
    // green, x 28 is just outside, and (5, 5) is black because the square left it before the frame
    // was drawn.
    EXPECT_TRUE(colorNear(image.pixelAt(20, 12), kGreen));
    EXPECT_TRUE(colorNear(image.pixelAt(27, 19), kGreen));
    EXPECT_TRUE(colorNear(image.pixelAt(5, 5), kBlack));
    EXPECT_TRUE(colorNear(image.pixelAt(28, 12), kBlack));
    EXPECT_EQ(image.pixelAt(0, 0).a, 255) << "screenshots are opaque";

    // Nothing but the picture (and the square's source) is left behind.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(writablePath())) {
        EXPECT_EQ(entry.path().string().find(".partial"), std::string::npos) << entry.path();
        ++files;
    }
    // The two are green.png, written by showSquare, and Capture0.png.
    EXPECT_EQ(files, 2);

    // Further frames show that the request was used up by the first one.
    stepFrames(2);
    EXPECT_EQ(outcome_.calls, 1) << "one capture, one callback";
}

TEST_F(ScreenCaptureTest, ACaptureReplacesAnOlderFileAndKeepsAbsolutePaths) {
    showSquare();
    const std::string elsewhere = writablePath() + "sub/";
    std::filesystem::create_directories(elsewhere);
    // The old content is not a picture, so the green pixel read at the end can only come from a
    // file that was replaced.
    ASSERT_TRUE(enginetest::writeTextFile(elsewhere + "shot.png", "old"));
    // A name that is already a full path must be used as it stands, not joined to the writable
    // folder.
    capture(elsewhere + "shot.png");
    stepFrames(1);
    ASSERT_EQ(outcome_.calls, 1);
    EXPECT_TRUE(outcome_.succeeded);
    EXPECT_EQ(outcome_.path, elsewhere + "shot.png");
    EXPECT_TRUE(
        colorNear(enginetest::CapturedImage::load(elsewhere + "shot.png").pixelAt(5, 5), kGreen));
}

TEST_F(ScreenCaptureTest, AFrameThatWouldBeSkippedIsDrawnForACapture) {
    showSquare();
    context().setDrawEveryFrame(false);
    stepFrames(3);
    // Counted after the skipped frames, so the difference below belongs to the capture alone.
    const auto drawn = context().getFramesDrawn();
    // Moved while drawing is off: the picture can show the new place only if a frame was really
    // drawn for the capture, not taken from an older one.
    square_->setPosition(30.f, 20.f);
    capture("skipped.png");
    stepFrames(1);
    EXPECT_EQ(context().getFramesDrawn(), drawn + 1);
    ASSERT_TRUE(outcome_.succeeded);
    auto image = enginetest::CapturedImage::load(outcome_.path);
    EXPECT_TRUE(colorNear(image.pixelAt(31, 21), kGreen));
    EXPECT_TRUE(colorNear(image.pixelAt(5, 5), kBlack));
}

TEST_F(ScreenCaptureTest, FailuresCallBackWithFalseAndTheIntendedPath) {
    struct Case {
        const char* name;
        std::function<void()> breakIt;
        std::string expectedFolder;  // relative to the writable folder, "" for the folder itself
    };
    // Each entry breaks one thing the capture needs: the folder's existence, the right to write in
    // it, or the renderer.
    const Case cases[] = {
        {"folder gone",
         [this] { engine::FileUtils::getInstance()->setWritablePath(writablePath() + "gone/"); },
         "gone/"},
        {"folder read-only",
         [this] {
             std::filesystem::create_directories(writablePath() + "locked");
             // Mode 0500 lets the owner list and enter the folder but not create files in it.
             chmod((writablePath() + "locked").c_str(), 0500);
             engine::FileUtils::getInstance()->setWritablePath(writablePath() + "locked/");
         },
         "locked/"},
        {"no renderer", [this] { context().uninstall(); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        showSquare();
        // This and the install below undo what the previous case broke, so the cases do not add
        // up.
        engine::FileUtils::getInstance()->setWritablePath(writablePath());
        context().install();
        outcome_ = Outcome();
        // Broken only after the scene and its picture are in place, so the capture is the step
        // that fails.
        c.breakIt();
        if (geteuid() == 0 && std::string(c.name) == "folder read-only") {
            continue;  // root writes anywhere
        }
        testing::internal::CaptureStderr();
        capture("Capture1.png");
        // The request is still accepted in each case; the failure has to be reported by the time
        // one frame has passed.
        stepFrames(1);
        std::string errors = testing::internal::GetCapturedStderr();
        ASSERT_EQ(outcome_.calls, 1);
        EXPECT_FALSE(outcome_.succeeded);
        // The path reported on failure is the one the picture would have had, built from the
        // writable folder as the case left it.
        EXPECT_EQ(outcome_.path, writablePath() + c.expectedFolder + "Capture1.png");
        EXPECT_FALSE(exists(outcome_.path));
        // A failed capture must not leave its half-written temporary file either.
        EXPECT_FALSE(exists(outcome_.path + ".partial"));
        EXPECT_NE(errors.find("Capture1.png"), std::string::npos) << errors;
    }
    // Gives the owner write access back before the fixture is taken down.
    chmod((writablePath() + "locked").c_str(), 0700);
}

}  // namespace
