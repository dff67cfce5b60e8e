// Levels from the title on: the first level's presentation, the prompt, the countdown, the
// completed level and the second level's presentation, then a lift in the second level. One
// game, played once for the whole suite: the finger survives by keeping away from the cats,
// steered by the same game played in this process first.
#include <gtest/gtest.h>

#include <memory>

#include "GameplayScene.h"
#include "support/Flow.h"
#include "support/GameRun.h"
#include "support/InProcessGame.h"

namespace e2e {
namespace {

class LevelFlow : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        GameScript script;
        tapThroughWelcomePages(launch(script));
        // The two dumps are taken 30 and 70 frames after the title's touch, that is before and
        // after the one second in which the logo and the prompt go.
        script.tap(screenCentre()).frames(30).dump("intro.json");
        script.frames(40).dump("introLater.json");
        dismissPresentation(script).dump("ready.json");
        // The finger stays down from here until the first level is over; the steering below only
        // moves it.
        script.down(screenCentre());
        {
            // The scene pointer and the conditions that use it are valid only as long as this
            // game, so they all stay inside the block.
            InProcessGame game;
            game.catchUp(script);
            GameplayScene* scene = game.scene();
            int frames = 0;
            // Builds a stop condition that counts its own calls: after(50) is false for calls 1 to
            // 50 and true at the 51st. The counter is shared by all conditions made here, so it
            // must be set back to 0 before each new use. The count is captured by value because
            // the parameter is gone once after() returns.
            auto after = [&](int count) { return [&, count] { return ++frames > count; }; };
            survived = keepFingerAwayFromCats(game, script, after(50), 60);
            script.dump("play50.json");
            frames = 0;
            // Once a stretch has failed, the && skips the steering that follows and keeps the flag
            // false. The script is still finished and run, and SetUp() reports the failure.
            survived = survived && keepFingerAwayFromCats(game, script, after(20), 30);
            script.dump("play70.json");
            survived = survived &&
                       keepFingerAwayFromCats(
                           game, script, [&] { return scene->getTimeRemaining() < 1.f; }, 60 * 8);
            script.dump("lastSecond.json");
            survived =
                survived && keepFingerAwayFromCats(
                                game, script, [&] { return scene->getLevelIndex() == 1; }, 60);
            // The finger is still down from the first level and has to be lifted before the
            // presentation can be tapped away.
            script.frames(30).dump("level2.json").up().frames(5);
            dismissPresentation(script).dump("ready2.json");
            script.down(screenCentre());
            // The steps since the last steering were added to the script alone, so the in-process
            // game has to play them before it can steer again.
            game.catchUp(script);
            frames = 0;
            survived = survived && keepFingerAwayFromCats(game, script, after(20), 30);
        }
        // The lift in the second level.
        script.up().frames(3).dump().frames(20).dump().frames(80).dump().frames(60);
        data = std::make_unique<DataFolder>("levels");
        run = runGame(*data, script, {"--verbose"});
    }
    static void TearDownTestSuite() { data.reset(); }

    // Runs before each test. A fatal failure here skips the test's body, so a lost game is
    // reported as such and not as a row of missing texts.
    void SetUp() override {
        ASSERT_TRUE(survived) << "the in-process game did not get through the first level";
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }

    // Static, because GoogleTest makes a new fixture object for each test while the game is played
    // once.
    static inline bool survived = false;
    static inline std::unique_ptr<DataFolder> data;
    static inline RunResult run;
};

std::string textOf(const json* node) {
    return node ? (*node)["text"].get<std::string>() : "<none>";
}

// The result points into the scene passed in, which must outlive it. Null when no label fits.
const json* timerLabel(const json& scene) {
    // The only label in the top tenth of the screen that shows a number.
    for (const json* label : findAll(scene, "type", "Label")) {
        const std::string text = (*label)["text"];
        // The empty check is needed: an empty text has no character outside the digits either and
        // would pass for a number. World y grows upwards, so the top tenth is everything above 0.9
        // of the height, and labels with opacity 0 are passed over as invisible.
        if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos &&
            (*label)["worldPosition"]["y"].get<float>() > kScreenHeight * 0.9f &&
            (*label)["opacity"].get<int>() > 0) {
            return label;
        }
    }
    return nullptr;
}

TEST_F(LevelFlow, TheTitleTouchPresentsTheFirstLevel) {
    json intro = data->dump("intro.json");
    EXPECT_TRUE(findText(intro, "Dodge 2 Cats"));
    EXPECT_TRUE(findText(intro, "for 8 seconds..."));
    EXPECT_TRUE(findText(intro, "Tap to Dismiss"));
    EXPECT_FALSE(findText(intro, "Level Completed"));
    const json* headline = findText(intro, "");
    ASSERT_TRUE(headline) << "the first level's headline is there, empty";
    EXPECT_NEAR((*headline)["worldPosition"]["y"].get<float>(), kScreenHeight * 0.7f, 1.f);
    const json* overlay = findFirst(intro, "type", "MenuItem");
    ASSERT_TRUE(overlay);
    EXPECT_EQ((*overlay)["opacity"], 150);
    EXPECT_EQ(countType(intro, "HunterBot"), 2);

    // The logo and the prompt are gone a second after the touch.
    json later = data->dump("introLater.json");
    EXPECT_EQ(countImage(later, "Logo2.png"), 0);
    EXPECT_FALSE(findText(later, "Tap to Begin"));
    EXPECT_TRUE(findText(later, "Dodge 2 Cats"));
}

TEST_F(LevelFlow, TheTapOnThePresentationAsksToHoldAndShowsTheTimer) {
    json ready = data->dump("ready.json");
    EXPECT_TRUE(findText(ready, "Hold Finger Down"));
    EXPECT_FALSE(findText(ready, "Tap to Dismiss"));
    EXPECT_FALSE(findText(ready, "Dodge 2 Cats"));
    EXPECT_EQ(countImage(ready, "opaqueBackground_01.png"), 0);
    EXPECT_EQ(textOf(timerLabel(ready)), "8");
}

// Of 8 seconds about 0.83 have passed at the first dump, and the 7.17 left show as 8. At the
// second about 1.17 have passed, and 6.83 show as 7. In the last second anything above 0 shows as
// 1.
TEST_F(LevelFlow, TheCountdownShowsTheRoundedUpSeconds) {
    json early = data->dump("play50.json");
    EXPECT_TRUE(findText(early, "Dodge the Cats"));
    EXPECT_EQ(textOf(timerLabel(early)), "8");
    json past = data->dump("play70.json");
    EXPECT_EQ(textOf(timerLabel(past)), "7") << "more than 0.99 s have passed";
    json last = data->dump("lastSecond.json");
    EXPECT_EQ(textOf(timerLabel(last)), "1");
}

TEST_F(LevelFlow, SurvivingTheFirstLevelPresentsTheSecondWithOneMoreCat) {
    json level2 = data->dump("level2.json");
    EXPECT_TRUE(findText(level2, "Level Completed"));
    EXPECT_TRUE(findText(level2, "Now, dodge 3 Cats"));
    EXPECT_TRUE(findText(level2, "for 9 seconds..."));
    EXPECT_TRUE(findText(level2, "Tap to Dismiss"));
    EXPECT_EQ(countType(level2, "HunterBot"), 3);
    // The timer already shows the next level's seconds under the presentation.
    EXPECT_EQ(textOf(timerLabel(level2)), "9");
    EXPECT_FALSE(findText(level2, "Game Over"));

    json ready = data->dump("ready2.json");
    EXPECT_TRUE(findText(ready, "Hold Finger Down"));
    EXPECT_EQ(textOf(timerLabel(ready)), "9");
}

TEST_F(LevelFlow, ALiftInTheSecondLevelEndsTheGameWithAScreenshotAndThePopup) {
    const std::vector<json> dumps = run.dumps();
    // Only the three dumps after the lift have no file name; the named ones are read from the data
    // folder and are not counted here.
    ASSERT_EQ(dumps.size(), 3u);
    EXPECT_TRUE(findText(dumps[0], "Finger Released"));
    EXPECT_FALSE(findText(dumps[0], "Finger left screen area..."))
        << "tips are for the first level only";
    // The screenshot about 0.2 s after the end, the popup at 1.5 s.
    const int shot = run.lineIndex("Taking Screenshot...");
    EXPECT_GT(shot, run.dumpIndex(0));
    EXPECT_LT(shot, run.dumpIndex(1));
    const int popup = run.lineIndex("Showing Gameover popup!");
    EXPECT_GT(popup, run.dumpIndex(1));
    EXPECT_LT(popup, run.dumpIndex(2));
    EXPECT_FALSE(findText(dumps[1], "Game Over"));
    EXPECT_TRUE(findText(dumps[2], "Game Over"));
    EXPECT_TRUE(findText(dumps[2], "Finger left screen area"));
    EXPECT_TRUE(findText(dumps[2], "3")) << "the score: the second level's three cats";
    EXPECT_TRUE(data->exists("Capture0.png"));
    EXPECT_NE(run.err.find("host call skipped: cacheChartboostInterstitial"), std::string::npos)
        << run.err;
    // Three beats the first best of 2: stored by the popup 0.75 s after it opened.
    const std::string settings = data->read("settings.plist");
    // Matches the file's layout too, with the value on the line after its key and indented by one
    // tab.
    EXPECT_NE(settings.find("<key>HighScore_RozeriRura</key>\n\t<integer>3</integer>"),
              std::string::npos)
        << settings;
}

}  // namespace
}  // namespace e2e
