// ScreenManager: touch history and prediction under a controlled clock, the caught flag,
// numbered capture files and their removal, sharing and the screen-size test.
#include "ScreenManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "HostBridge.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/render/RenderContext.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "support/TempWritableFolder.h"

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// Time moves only when a test advances it, so elapsed times are exact and do not depend on how
// fast the machine runs.
struct FakeClock {
    ScreenManager::TimePoint now{std::chrono::seconds(1'000'000)};
    // The returned function reads the current value through this object's address. Later advances
    // are therefore seen by the manager, and the object must stay alive and in place for as long
    // as the manager may call the function.
    ScreenManager::Clock function() {
        return [this] { return now; };
    }
    template <class Duration>
    void advance(Duration d) {
        // The cast lets a test pass any duration, even one finer than the system clock's tick,
        // which would not convert implicitly. Whatever is finer than that tick is cut off.
        now += std::chrono::duration_cast<std::chrono::system_clock::duration>(d);
    }
};

// One headless renderer for the whole process, never destroyed: closing it unloads the GL
// driver, whose own allocations the leak checker would then report as ours.
engine::RenderContext* processRenderContext() {
    // The static is set on the first call only, and release() gives up ownership so that no
    // destructor runs at exit. If creation fails, the null is kept as well, and the caller has to
    // check for it.
    static engine::RenderContext* context =
        engine::RenderContext::createHeadless(engine::Size(64.f, 96.f)).release();
    return context;
}

// The frame that is captured, then as many as writing it may take.
void stepFramesUntilWritten() {
    // The bound is inclusive, which gives one frame more than kCaptureFramesAtMost: the extra one
    // is the frame being captured.
    for (int frame = 0; frame <= engine::utils::kCaptureFramesAtMost; ++frame) {
        engine::Director::getInstance()->mainLoop(1.f / 60.f);
    }
}

// Every test gets a new manager on the fake clock, a temporary folder for capture files and a list
// of the host calls that were skipped. The director, texture cache and installed renderer are
// shared by the process, so teardown clears them for the tests that touch them.
class ScreenManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ScreenManager::destroyInstance();
        screen = ScreenManager::getInstance();
        // The clock goes in before any touch is stored. The first store measures its interval from
        // here, as TheFirstStoreMovesFromTheOriginSinceCreation expects.
        screen->setClockForTesting(clock.function());
        // Without a Java VM a host call cannot be made, so the report that it was skipped is the
        // evidence that it was attempted. Only the method name is kept; the second argument is
        // ignored.
        HostBridge::setSkipReporter([this](const std::string& method, const std::string&) {
            skippedCalls.push_back(method);
        });
    }
    void TearDown() override {
        // The reporter captured this fixture, so it has to go before the fixture is destroyed.
        HostBridge::setSkipReporter(nullptr);
        ScreenManager::destroyInstance();
        // Only the test that draws installs a context, so there is usually none to find. It is
        // uninstalled and not destroyed, because processRenderContext() hands out the same one for
        // the whole run.
        if (engine::RenderContext* context = engine::RenderContext::getInstalled()) {
            context->uninstall();
        }
        engine::TextureCache::destroyInstance();
        engine::Director::destroyInstance();
        // Draining comes last so that anything the singletons leave to the pool while they are
        // destroyed is freed too.
        engine::AutoreleasePool::getInstance().drain();
    }

    // A file standing in for a finished capture.
    std::string makeCaptureFile(const std::string& name) {
        const std::string path = folder.file(name);
        // The temporary stream closes at the end of this statement, so the file is complete on
        // disk before its path is returned. Its text is no real picture; the tests using it need
        // only a file that exists.
        std::ofstream(path) << "png";
        return path;
    }

    // Members are destroyed after TearDown, by which time the manager is gone. The folder and the
    // clock therefore outlive the manager that uses them.
    TempWritableFolder folder;
    FakeClock clock;
    ScreenManager* screen = nullptr;
    std::vector<std::string> skippedCalls;
};

TEST_F(ScreenManagerTest, StartsEmpty) {
    EXPECT_EQ(screen->getScreenSize(), engine::Size(0.f, 0.f));
    EXPECT_EQ(screen->getLastTouchPosition(), engine::Point(0.f, 0.f));
    EXPECT_EQ(screen->predictNextTouchPosition(), engine::Point(0.f, 0.f));
    EXPECT_FALSE(screen->wasCursorCaught());
    EXPECT_EQ(screen->getCaptureFilename(), "");
    EXPECT_EQ(screen->getLastScreenshotFilename(), "");
}

// Touches arrive with y growing downwards and are stored with y growing upwards: 480 - 30 = 450,
// while x stays 10.
TEST_F(ScreenManagerTest, FlipsTouchesIntoSceneSpace) {
    screen->setScreenSize(engine::Size(320.f, 480.f));
    screen->storeLastTouchPosition(engine::Point(10.f, 30.f));
    EXPECT_EQ(screen->getLastTouchPosition(), engine::Point(10.f, 450.f));
}

// The same flip with a height of 0 gives 0 - 30 = -30, so the screen size must be set before
// touches are stored for the positions to be usable.
TEST_F(ScreenManagerTest, WithoutAScreenSizeTheViewYIsNegated) {
    screen->storeLastTouchPosition(engine::Point(10.f, 30.f));
    EXPECT_EQ(screen->getLastTouchPosition(), engine::Point(10.f, -30.f));
}

TEST_F(ScreenManagerTest, PredictsFromTheLastTwoStores) {
    screen->setScreenSize(engine::Size(100.f, 100.f));
    screen->storeLastTouchPosition(engine::Point(10.f, 10.f));
    clock.advance(milliseconds(10));
    screen->storeLastTouchPosition(engine::Point(20.f, 10.f));
    clock.advance(milliseconds(5));
    EXPECT_EQ(screen->getLastTouchPosition(), engine::Point(20.f, 90.f));
    // Vector (10, 0) over 10 ms, asked 5 ms later: half a step on.
    EXPECT_EQ(screen->predictNextTouchPosition(), engine::Point(25.f, 90.f));
}

// The point before the first store counts as (0, 0) in scene space, not as a flipped view origin.
// The touch is stored as (30, 100 - 40), and 5 ms after a 10 ms interval adds half the vector: (30
// + 15, 60 + 30).
TEST_F(ScreenManagerTest, TheFirstStoreMovesFromTheOriginSinceCreation) {
    screen->setScreenSize(engine::Size(100.f, 100.f));
    clock.advance(milliseconds(10));  // Since the manager was created.
    screen->storeLastTouchPosition(engine::Point(30.f, 40.f));
    clock.advance(milliseconds(5));
    // Vector = the point itself, (30, 60).
    EXPECT_EQ(screen->predictNextTouchPosition(), engine::Point(45.f, 90.f));
}

TEST_F(ScreenManagerTest, ExtrapolatesOnlyWhileTheLastStoreIsFresh) {
    // The stored step is 10 units over 10 ms, so x is 20 plus one unit per whole millisecond since
    // the store. At 20 ms that gives 40, and from 21 ms on the prediction falls back to 20.
    const struct {
        microseconds sinceStore;
        float expectedX;
    } cases[] = {
        {microseconds(0), 20.f},       // No time yet: no step.
        {microseconds(5'900), 25.f},   // Truncated to 5 ms.
        {microseconds(20'000), 40.f},  // Exactly 20 ms still extrapolates.
        {microseconds(20'999), 40.f},  // Still 20 whole milliseconds.
        {microseconds(21'000), 20.f},  // Older than 20 ms: the newest point.
        {microseconds(500'000), 20.f},
    };
    screen->setScreenSize(engine::Size(100.f, 100.f));
    screen->storeLastTouchPosition(engine::Point(10.f, 50.f));
    clock.advance(microseconds(10'700));  // The interval counts whole milliseconds: 10.
    screen->storeLastTouchPosition(engine::Point(20.f, 50.f));
    const FakeClock atStore = clock;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sinceStore.count());
        // Each case starts again from the moment of the second store. Assigning to the clock
        // changes its value but not its address, so the function held by the manager still reads
        // the right object.
        clock = atStore;
        clock.advance(c.sinceStore);
        EXPECT_EQ(screen->predictNextTouchPosition(), engine::Point(c.expectedX, 50.f));
    }
}

// An interval of 0.4 ms counts as 0 whole milliseconds and cannot serve as a divisor. The
// prediction is then the newest point, although the touch moved 50 units.
TEST_F(ScreenManagerTest, StoresWithinOneMillisecondPredictNoMovement) {
    screen->setScreenSize(engine::Size(100.f, 100.f));
    screen->storeLastTouchPosition(engine::Point(10.f, 10.f));
    clock.advance(microseconds(400));
    screen->storeLastTouchPosition(engine::Point(60.f, 10.f));
    clock.advance(milliseconds(5));
    EXPECT_EQ(screen->predictNextTouchPosition(), engine::Point(60.f, 90.f));
}

TEST_F(ScreenManagerTest, KeepsTheCaughtFlagUntilCleared) {
    screen->cursorCaught(true);
    EXPECT_TRUE(screen->wasCursorCaught());
    screen->storeLastTouchPosition(engine::Point(1.f, 1.f));
    EXPECT_TRUE(screen->wasCursorCaught());
    screen->cursorCaught(false);
    EXPECT_FALSE(screen->wasCursorCaught());
}

// The number belongs to the manager instance, so destroying it starts the count at 0 again. The
// fixture's own pointer is stale from then on, which is why the last lines ask for the instance
// afresh.
TEST_F(ScreenManagerTest, NumbersCaptureFilesFromZeroInEachProcess) {
    screen->generateNextCaptureFilename();
    EXPECT_EQ(screen->getCaptureFilename(), "Capture0.png");
    screen->generateNextCaptureFilename();
    EXPECT_EQ(screen->getCaptureFilename(), "Capture1.png");
    ScreenManager::destroyInstance();  // As a new process would.
    ScreenManager::getInstance()->generateNextCaptureFilename();
    EXPECT_EQ(ScreenManager::getInstance()->getCaptureFilename(), "Capture0.png");
}

TEST_F(ScreenManagerTest, RecordsASuccessfulCapture) {
    const std::string path = makeCaptureFile("Capture0.png");
    screen->screenshotComplete(true, path);
    EXPECT_EQ(screen->getLastScreenshotFilename(), path);
}

// The path is passed in even when the capture failed; the flag alone decides whether it is
// recorded.
TEST_F(ScreenManagerTest, AFailedCaptureRecordsNothing) {
    screen->screenshotComplete(false, folder.file("Capture0.png"));
    EXPECT_EQ(screen->getLastScreenshotFilename(), "");
}

TEST_F(ScreenManagerTest, RemovesTheCaptureFileOnce) {
    const std::string path = makeCaptureFile("Capture0.png");
    screen->screenshotComplete(true, path);

    // One capture of the output spans both calls, so a single printed line proves that the second
    // call found nothing to do.
    testing::internal::CaptureStdout();
    screen->removeCaptureFileIfExists();
    screen->removeCaptureFileIfExists();  // Nothing recorded any more: silent.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Removing Filename: " + path + "\n");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(screen->getLastScreenshotFilename(), "");
}

// No file is ever made at this path. The removal still prints its line and forgets the path, so a
// file deleted by someone else does not stay recorded.
TEST_F(ScreenManagerTest, RemovingAFileThatIsGoneIsNotAnError) {
    const std::string path = folder.file("Capture3.png");
    screen->screenshotComplete(true, path);
    testing::internal::CaptureStdout();
    screen->removeCaptureFileIfExists();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Removing Filename: " + path + "\n");
    EXPECT_EQ(screen->getLastScreenshotFilename(), "");
}

TEST_F(ScreenManagerTest, ACaptureReplacesTheEarlierFile) {
    const std::string earlier = makeCaptureFile("Capture7.png");
    screen->screenshotComplete(true, earlier);

    testing::internal::CaptureStdout();
    // No frame is run here, so the earlier file is removed by the request itself and not when the
    // new picture is finished. The new name starts at 0 because it comes from the manager's
    // counter, not from the recorded Capture7.png.
    screen->captureScreenshot();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Taking Screenshot...\nRemoving Filename: " + earlier + "\n");
    EXPECT_FALSE(std::filesystem::exists(earlier));
    EXPECT_EQ(screen->getCaptureFilename(), "Capture0.png");
}

TEST_F(ScreenManagerTest, ACaptureWithNothingToDrawFailsQuietly) {
    engine::Director::getInstance()->setWinSize(engine::Size(64.f, 64.f));
    testing::internal::CaptureStdout();
    screen->captureScreenshot();
    engine::Director::getInstance()->mainLoop(1.f / 60.f);  // No renderer: the capture fails.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Taking Screenshot...\n");
    EXPECT_EQ(screen->getLastScreenshotFilename(), "");
    screen->shareLastScreenshotToFacebook();
    EXPECT_TRUE(skippedCalls.empty());  // Never succeeded: no host call at all.
}

TEST_F(ScreenManagerTest, CapturesTheDrawnFrameIntoNumberedFiles) {
    engine::RenderContext* context = processRenderContext();
    ASSERT_NE(context, nullptr) << "no headless renderer";
    // The window takes the size of the headless surface, 64 x 96, so that the scene drawn and the
    // picture read back match.
    engine::Director::getInstance()->setWinSize(context->getScreenSize());
    context->install();
    engine::Director::getInstance()->runWithScene(engine::Scene::create());

    testing::internal::CaptureStdout();
    screen->captureScreenshot();
    // The result is recorded only once the file is written, which can take several frames after
    // the request, so the checks wait for the largest number allowed.
    stepFramesUntilWritten();
    const std::string first = folder.file("Capture0.png");
    EXPECT_EQ(screen->getLastScreenshotFilename(), first);
    EXPECT_TRUE(std::filesystem::exists(first));

    screen->captureScreenshot();
    stepFramesUntilWritten();
    const std::string second = folder.file("Capture1.png");
    // The second request prints its own line before it removes the first file, and the first
    // request has nothing to remove.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Taking Screenshot...\nTaking Screenshot...\nRemoving Filename: " + first + "\n");
    EXPECT_FALSE(std::filesystem::exists(first));  // At most one capture file at a time.
    EXPECT_TRUE(std::filesystem::exists(second));
    EXPECT_EQ(screen->getLastScreenshotFilename(), second);
}

// One success is enough to allow sharing from then on. Neither removing the file nor a later
// failure takes that back, so the host is still called while the recorded path is empty.
TEST_F(ScreenManagerTest, AFailedCaptureAfterASuccessKeepsSharingAnEmptyPath) {
    screen->screenshotComplete(true, makeCaptureFile("Capture0.png"));
    screen->removeCaptureFileIfExists();
    screen->screenshotComplete(false, folder.file("Capture1.png"));
    EXPECT_EQ(screen->getLastScreenshotFilename(), "");
    screen->shareLastScreenshotToFacebook();
    EXPECT_EQ(skippedCalls, std::vector<std::string>{"shareFacebookPhoto"});
}

TEST_F(ScreenManagerTest, DropsTheEarlierPictureFromTheTextureCache) {
    // A 1 x 1 PNG.
    const std::vector<std::uint8_t> png = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
        0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
        0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
        0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF, 0x89, 0x99,
        0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    const std::string earlier = makeCaptureFile("Capture0.png");
    engine::Texture2D* texture = engine::Texture2D::createWithImageData(png, earlier);
    ASSERT_NE(texture, nullptr);
    // The picture is cached under its file path, the same string that screenshotComplete records,
    // and that match is what lets the manager find the entry again.
    engine::TextureCache::getInstance()->addTexture(texture, earlier);
    ASSERT_NE(engine::TextureCache::getInstance()->getTextureForKey(earlier), nullptr);

    screen->screenshotComplete(true, earlier);
    EXPECT_NE(engine::TextureCache::getInstance()->getTextureForKey(earlier), nullptr);
    // Recording a different path drops the texture of the one recorded before it, while recording
    // the path above left its own texture in place. Only the path matters here: Capture1.png is
    // never created.
    screen->screenshotComplete(true, folder.file("Capture1.png"));
    EXPECT_EQ(engine::TextureCache::getInstance()->getTextureForKey(earlier), nullptr);
}

TEST_F(ScreenManagerTest, SharesOnlyAfterASuccessfulCapture) {
    screen->shareLastScreenshotToFacebook();
    screen->shareLastScreenshotToTwitter("message");
    EXPECT_TRUE(skippedCalls.empty());

    screen->screenshotComplete(true, makeCaptureFile("Capture0.png"));
    screen->shareLastScreenshotToFacebook();  // No Java VM here: the call is skipped.
    screen->shareLastScreenshotToTwitter("message");
    // The single entry comes from the Facebook call after the success. The Twitter call adds none,
    // before or after it.
    EXPECT_EQ(skippedCalls, std::vector<std::string>{"shareFacebookPhoto"});
}

TEST_F(ScreenManagerTest, ComparesTheScreenWithTheIPhone6) {
    // The rows fit a rule that both sides must be above 750. 751 x 751 counts as larger although
    // its height is well under 1334, while 2000 x 750 does not.
    const struct {
        engine::Size size;
        bool larger;
    } cases[] = {
        {{750.f, 1334.f}, false}, {{750.f, 2000.f}, false}, {{2000.f, 750.f}, false},
        {{751.f, 751.f}, true},   {{1080.f, 1920.f}, true}, {{0.f, 0.f}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width << " x " << c.size.height);
        screen->setScreenSize(c.size);
        EXPECT_EQ(screen->largerResolutionThaniPhone6(), c.larger);
    }
}

}  // namespace
