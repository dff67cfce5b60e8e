// The ways a game ends and what follows: a catch, a lift in the first level, a cancel on the
// title, a second finger, leaving the screen; the popup's Play Again and Help. The steps that
// must hit a cat or a button are aimed with the same game played in this process.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "GameplayScene.h"
#include "HunterBot.h"
#include "support/Flow.h"
#include "support/GameRun.h"
#include "support/InProcessGame.h"

namespace e2e {
namespace {

// At 60 frames per second this is 1 s, 0.15 s more than the buttons need. Callers add it to the
// frames that bring the popup up.
constexpr int kPopupButtonsWait = 60;  // The popup's buttons take presses after 0.85 s.

const char* const kTips =
    "Finger left screen area...\n\nHow to Play:\n 1. Tap and Hold Screen\n 2. Move Finger to "
    "Dodge Cats\n 3. Survive for 8 Seconds";

// The first cat, where it rests before play: a touch there is caught at once.
engine::Point firstCat(InProcessGame& game, const GameScript& script) {
    // The catch-up has to come first: it brings the in-process game to the end of the script so
    // far, so the position read next belongs to the moment at which the next step will be played.
    game.catchUp(script);
    // There must be at least one cat, since front() on an empty list is undefined. The position is
    // only good for the step added right after: once play runs, the cats move on.
    return viewPositionOf(game.hunters().front());
}

// Plays the script so far and finds the button's caption.
engine::Point buttonAt(InProcessGame& game, const GameScript& script, const std::string& caption) {
    game.catchUp(script);
    std::optional<engine::Point> at = game.viewPositionOfText(caption);
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void. A
    // missing caption still fails the test, and the centre is returned so that the script can be
    // finished and its output looked at.
    EXPECT_TRUE(at) << "no button '" << caption << "'";
    return at.value_or(screenCentre());
}

// A first level lost to a cat, up to the popup taking presses.
GameScript& caughtUpToThePopup(InProcessGame& game, GameScript& script) {
    // Extends the caller's script and returns the same object, so more steps can be chained on.
    // The in-process game is left just before the touch; the next buttonAt() with the same pair
    // plays the rest.
    readyForFirstLevel(script);
    // The argument is worked out before down() adds its step, so the cat is located in a game that
    // has not been touched yet. Of the 163 frames that follow the touch, about 90 pass before the
    // popup opens at 1.5 s, which leaves the buttons some 73 frames, or 1.2 s, to become active.
    script.down(firstCat(game, script)).frames(3).up().frames(100 + kPopupButtonsWait);
    return script;
}

// Checks both ends of a line and leaves the middle open, for lines that carry a path which differs
// between runs. The two ends are tested separately, so in a short line they may overlap.
bool hasLineStartingWith(const RunResult& run, const std::string& start, const std::string& end) {
    return std::any_of(run.items.begin(), run.items.end(), [&](const OutputItem& item) {
        // rfind with position 0 can only match at the very start, which makes it a prefix test.
        // The size check must stand before the compare: with a line shorter than the ending, the
        // unsigned subtraction would wrap round and compare would throw.
        return !item.isDump && item.line.rfind(start, 0) == 0 && item.line.size() >= end.size() &&
               item.line.compare(item.line.size() - end.size(), end.size(), end) == 0;
    });
}

// Looks at the start of the name only, so a capture with any number counts. An empty folder gives
// false.
bool wroteACapture(const DataFolder& data) {
    std::vector<std::string> files = data.files();
    return std::any_of(files.begin(), files.end(),
                       [](const std::string& name) { return name.rfind("Capture", 0) == 0; });
}

// Position of a node in drawing order (a depth-first walk of the dump).
int drawingIndex(const json& root, const json* wanted) {
    // Nodes are numbered from 0, a parent before its children and siblings in order: a root with
    // children A and B, where A has one child, gives root 0, A 1, A's child 2, B 3. A higher index
    // is drawn later and so lies on top.
    int index = 0;
    int found = -1;
    // A std::function and not auto, because the lambda has to call itself by name.
    std::function<void(const json&)> walk = [&](const json& node) {
        // Compares addresses, not contents, so that two nodes with equal fields stay apart. The
        // wanted pointer must therefore point into this very root, not into a copy; otherwise, and
        // for null, the result is -1.
        if (&node == wanted) {
            found = index;
        }
        ++index;
        for (const json& child : node["children"]) {
            walk(child);
        }
    };
    walk(root);
    return found;
}

// The five dumps fall 3, 23, 43, 83 and 100 frames after the touch, and each timed event is pinned
// between two of them: the screenshot between 0.05 s and 0.38 s, the end of the claw marks between
// 0.38 s and 0.72 s, the popup between 1.38 s and 1.67 s. Changing one frame count moves all the
// later dumps.
TEST(GameOver, ACatchScratchesTheFingerCapturesTheScreenAndOpensThePopupAfterOneAndAHalfSeconds) {
    GameScript script;
    InProcessGame game;
    readyForFirstLevel(script);
    // Kept in a variable because the claw marks are compared with this same point further down.
    const engine::Point cat = firstCat(game, script);
    // The catch is seen at the frame after the touch; the times below count from the touch.
    script.down(cat).frames(3).dump();  // 0.05 s
    script.frames(20).dump();           // 0.38 s
    script.frames(20).dump();           // 0.72 s
    script.frames(40).dump();           // 1.38 s
    script.up().frames(17).dump();      // 1.67 s
    DataFolder data("caught");
    RunResult run = runGame(data, script, {"--verbose"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<json> dumps = run.dumps();
    // Must be fatal: the checks below index the dumps without looking at the size again.
    ASSERT_EQ(dumps.size(), 5u);

    EXPECT_TRUE(findText(dumps[0], "Finger Scratched"));
    const json* claws = findFirst(dumps[0], "image", "claw_scratch.png");
    ASSERT_TRUE(claws);
    const engine::Point clawsAt = viewPositionOf(*claws);
    EXPECT_NEAR(clawsAt.x, cat.x, 1.f);
    EXPECT_NEAR(clawsAt.y, cat.y, 1.f);
    EXPECT_EQ(countImage(dumps[1], "claw_scratch.png"), 1);
    EXPECT_EQ(countImage(dumps[2], "claw_scratch.png"), 0) << "claw marks last half a second";

    const int shot = run.lineIndex("Taking Screenshot...");
    // Printed lines and dumps are numbered in one common sequence, so comparing the two indexes
    // tells which came first in the run.
    EXPECT_GT(shot, run.dumpIndex(0));
    EXPECT_LT(shot, run.dumpIndex(1));
    EXPECT_EQ(data.pngSize("Capture0.png"), std::make_pair(750, 1334));

    const int popup = run.lineIndex("Showing Gameover popup!");
    EXPECT_GT(popup, run.dumpIndex(3));
    EXPECT_LT(popup, run.dumpIndex(4));
    EXPECT_FALSE(findText(dumps[3], "Game Over"));
    EXPECT_TRUE(findText(dumps[4], "Game Over"));
    EXPECT_TRUE(findText(dumps[4], "Cats caught your finger"));
    EXPECT_TRUE(findText(dumps[4], "2")) << "the first level's two cats";
    EXPECT_NE(run.err.find("host call skipped: cacheChartboostInterstitial"), std::string::npos)
        << run.err;
    // A score of 2 does not beat the first best of 2: nothing stored.
    EXPECT_EQ(data.read("settings.plist").find("HighScore_RozeriRura"), std::string::npos);
}

// The second touch comes 13 frames after the first and is gone by frame 33, well inside the 1.5 s
// before the popup. The first dump is at frame 38 (0.63 s), the second at frame 108 (1.8 s), when
// the popup must have opened on time.
TEST(GameOver, TouchesDuringTheEndingStartNothing) {
    GameScript script;
    InProcessGame game;
    readyForFirstLevel(script);
    script.down(firstCat(game, script)).frames(3).up().frames(10);
    // Goes through a whole touch, with down, move and lift, since each of them means something
    // during play: a hold starts it, a move can meet a cat and a lift ends it.
    script.down(screenCentre()).frames(10).move(engine::Point(200, 300)).frames(10).up().frames(5);
    script.dump().frames(70).dump();
    DataFolder data("ending");
    RunResult run = runGame(data, script);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<json> dumps = run.dumps();
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_TRUE(findText(dumps[0], "Finger Scratched"));
    EXPECT_FALSE(findText(dumps[0], "Dodge the Cats")) << "the touch started play again";
    EXPECT_FALSE(findText(dumps[0], "Finger left screen area..."));
    EXPECT_TRUE(findText(dumps[1], "Game Over"));
    // The popup still gives the catch as the reason, so the later lift has not replaced it.
    EXPECT_TRUE(findText(dumps[1], "Cats caught your finger"));
}

// Nothing has to be hit here, so the script is written without an in-process game.
TEST(GameOver, ALiftInTheFirstLevelShowsTheTipsAndTheirTapThePopupWithoutAScreenshot) {
    GameScript script;
    readyForFirstLevel(script);
    script.down(screenCentre()).frames(5).up().frames(5).dump("tips.json");
    // 120 frames are 2 s, longer than the 1.5 s after which a catch opens the popup. A popup that
    // did not wait for the tap would show up in this dump.
    script.frames(120).dump("waiting.json");
    script.tap(screenCentre()).frames(5).dump("popup.json").frames(60);
    DataFolder data("tips");
    RunResult run = runGame(data, script, {"--verbose"});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // A dump with a file name is read back from the data folder; one without a name arrives in the
    // program's output and is read with run.dumps().
    json tips = data.dump("tips.json");
    EXPECT_TRUE(findText(tips, kTips));
    EXPECT_TRUE(findText(tips, "Tap 'Once' to Continue"));
    EXPECT_FALSE(findText(tips, "Finger Released"));
    json waiting = data.dump("waiting.json");
    EXPECT_TRUE(findText(waiting, kTips)) << "the tips wait for a tap";
    EXPECT_FALSE(findText(waiting, "Game Over"));

    json popup = data.dump("popup.json");
    EXPECT_FALSE(findText(popup, kTips));
    EXPECT_TRUE(findText(popup, "Game Over"));
    EXPECT_TRUE(findText(popup, "Finger left screen area"));
    EXPECT_TRUE(run.hasLine("Showing Gameover popup!"));
    EXPECT_FALSE(run.hasLine("Taking Screenshot..."));
    EXPECT_FALSE(wroteACapture(data));
    EXPECT_EQ(run.err.find("cacheChartboostInterstitial"), std::string::npos)
        << "no interstitial is cached for this game";
}

TEST(GameOver, PlayAgainStartsANewGameOnAnotherBackgroundAndDeletesTheCapture) {
    GameScript script;
    InProcessGame game;
    caughtUpToThePopup(game, script).dump("popup.json");
    // The button is looked up in a game that has played everything up to the popup dump, and only
    // then is the tap added to the script.
    script.tap(buttonAt(game, script, "Play Again")).frames(30).dump("again.json");
    DataFolder data("again");
    RunResult run = runGame(data, script);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    json popup = data.dump("popup.json");
    EXPECT_TRUE(findText(popup, "Game Over"));
    EXPECT_EQ(backgroundImageOf(popup), "background1.png");
    json again = data.dump("again.json");
    EXPECT_FALSE(findText(again, "Game Over"));
    EXPECT_TRUE(findText(again, "Dodge 2 Cats"));
    EXPECT_FALSE(findText(again, "Level Completed"));
    EXPECT_TRUE(findText(again, "for 8 seconds..."));
    const std::string background = backgroundImageOf(again);
    // Needed beside the next check: an empty name also differs from "background1.png" and would
    // let a missing background pass.
    EXPECT_FALSE(background.empty());
    EXPECT_NE(background, "background1.png");
    // Fresh cats, resting on the floor.
    EXPECT_EQ(countType(again, "HunterBot"), 2);
    // One resting text for each of the two cats, so neither is still chasing from the lost game.
    EXPECT_EQ(findAll(again, "text", "Relaxed/None").size(), 2u);
    // The line holds a path between its fixed start and the file name, hence the check of both
    // ends.
    EXPECT_TRUE(hasLineStartingWith(run, "Removing Filename: ", "Capture0.png")) << run.out;
    EXPECT_FALSE(wroteACapture(data));
}

TEST(GameOver, HelpShowsTheFourPagesOverThePopupAndAfterThemThePopupWorksAgain) {
    GameScript script;
    InProcessGame game;
    caughtUpToThePopup(game, script);
    script.tap(buttonAt(game, script, "Help")).frames(10).dump("help.json");
    // One tap for each page, with 10 frames for the page to go before the next tap.
    for (int page = 0; page < 4; ++page) {
        script.tap(screenCentre()).frames(10);
    }
    script.dump("back.json");
    // Looks the button up again after the four taps have been played, so the press is aimed at the
    // popup as it stands once the pages are gone.
    script.tap(buttonAt(game, script, "Play Again")).frames(30).dump("again.json");
    DataFolder data("help");
    RunResult run = runGame(data, script);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    json help = data.dump("help.json");
    std::vector<const json*> pages = findAll(help, "image", "welcomeFlowBacking.png");
    ASSERT_EQ(pages.size(), 4u);
    // The last page found is the one drawn last, on top, which is why the first step is expected
    // there.
    EXPECT_TRUE(findText(*pages.back(), "Step One: Tap and hold screen"));
    const json* title = findText(help, "Game Over");
    // Must be fatal: for a null title drawingIndex() gives -1, which is less than any page's
    // index, and the order check below would pass for nothing.
    ASSERT_TRUE(title) << "the popup stays open underneath";
    // Comparing with the first page is enough, as the other three are drawn after it.
    EXPECT_LT(drawingIndex(help, title), drawingIndex(help, pages.front()))
        << "the pages lie over the popup";

    json back = data.dump("back.json");
    EXPECT_TRUE(findAll(back, "image", "welcomeFlowBacking.png").empty());
    EXPECT_TRUE(findText(back, "Game Over"));
    EXPECT_TRUE(findText(back, "Play Again"));
    json again = data.dump("again.json");
    EXPECT_FALSE(findText(again, "Game Over"));
    EXPECT_TRUE(findText(again, "Dodge 2 Cats"));
}

TEST(GameOver, ACancelOnTheTitleEndsTheGameAndTheNextGameShowsOnePresentation) {
    GameScript script;
    InProcessGame game;
    // Stops at the title, without leaveTitle(), because the touch under test is itself the title's
    // first one.
    tapThroughWelcomePages(launch(script));
    // The touch has already brought the presentation up when the cancel comes 10 frames later, so
    // the game ends with it on screen. That is why the first dump shows both the presentation and
    // no popup yet.
    script.down(screenCentre()).frames(10).cancel().frames(5).dump("cancelled.json");
    script.frames(100 + kPopupButtonsWait).dump("popup.json");
    script.tap(buttonAt(game, script, "Play Again")).frames(30).dump("again.json");
    DataFolder data("cancel");
    RunResult run = runGame(data, script);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    json cancelled = data.dump("cancelled.json");
    EXPECT_TRUE(findText(cancelled, "Dodge 2 Cats"));
    EXPECT_FALSE(findText(cancelled, "Game Over"));
    json popup = data.dump("popup.json");
    EXPECT_TRUE(findText(popup, "Game Over"));
    EXPECT_TRUE(findText(popup, "2"));
    // A cancel is neither a catch nor a lift, so the popup names neither reason.
    EXPECT_FALSE(findText(popup, "Cats caught your finger"));
    EXPECT_FALSE(findText(popup, "Finger left screen area"));
    EXPECT_TRUE(run.hasLine("Taking Screenshot..."));
    EXPECT_TRUE(run.hasLine("Showing Gameover popup!"));

    // The presentation left under the popup went: one overlay, one set of texts.
    json again = data.dump("again.json");
    // Counts instead of just searching: a presentation left over from the cancelled game would
    // make this 2, which a plain search would not notice.
    EXPECT_EQ(findAll(again, "text", "Dodge 2 Cats").size(), 1u);
    EXPECT_EQ(countImage(again, "opaqueBackground_01.png"), 1);
    EXPECT_FALSE(findText(again, "Game Over"));
}

TEST(GameOver, ASecondFingerIsClaimedAndIgnoredButItsMovesCount) {
    GameScript script;
    InProcessGame game;
    readyForFirstLevel(script);
    // The second argument tells the fingers apart: 1 is the second finger, and steps without it
    // belong to the first, number 0.
    script.down(screenCentre()).frames(2).down(engine::Point(500, 500), 1).frames(2).dump();
    // Here play has been running for a few frames and the cats are moving, so the position has to
    // be taken at this point and used in the very next step.
    const engine::Point cat = firstCat(game, script);
    // Only finger 1 moves; the first stays at the centre, so the catch in the second dump can be
    // put down to the second finger.
    script.move(cat, 1).frames(3).dump();
    DataFolder data("second");
    RunResult run = runGame(data, script);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<json> dumps = run.dumps();
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_TRUE(findText(dumps[0], "Dodge the Cats"));
    EXPECT_FALSE(findText(dumps[0], "Finger Scratched"));
    EXPECT_TRUE(findText(dumps[1], "Finger Scratched")) << "the second finger met the cat";
}

TEST(GameOver, LiftingTheSecondFingerEndsTheGameLikeTheFirst) {
    GameScript script;
    readyForFirstLevel(script);
    script.down(screenCentre()).frames(2).down(engine::Point(500, 500), 1).frames(2);
    // The second finger goes first, while the first still holds, and the dump in between shows
    // that this alone ended play.
    script.up(1).frames(3).dump().up(0).frames(3).dump();
    DataFolder data("secondlift");
    RunResult run = runGame(data, script);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<json> dumps = run.dumps();
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_TRUE(findText(dumps[0], kTips));
    // The first finger's lift changes nothing: play had already stopped.
    EXPECT_TRUE(findText(dumps[1], kTips));
    // A second ending would put up the tips again, and this count would be 2.
    EXPECT_EQ(findAll(dumps[1], "text", "Tap 'Once' to Continue").size(), 1u);
}

TEST(GameOver, LeavingTheScreenEndsPlayAndTheEndingWaitsForTheReturn) {
    GameScript script;
    readyForFirstLevel(script);
    // The 120 frames away are 2 s, more than the 1.5 s the popup takes. If time went on in the
    // background, the first dump would already show it.
    script.down(screenCentre()).frames(5).background().frames(120).dump();
    // 100 frames are 1.67 s, enough for the whole ending to run from the return on.
    script.foreground().frames(100).dump();
    DataFolder data("background");
    RunResult run = runGame(data, script);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<json> dumps = run.dumps();
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_FALSE(findText(dumps[0], "Game Over"));
    // No time passes while away: the screenshot and the popup come after the return.
    EXPECT_GT(run.lineIndex("Taking Screenshot..."), run.dumpIndex(0));
    EXPECT_TRUE(findText(dumps[1], "Game Over"));
}

// What the player sees after Play Again with a second finger that goes down `apart` frames after
// the release, is lifted, and then a hold.
struct AfterPlayAgain {
    bool presentation = false;
    bool holdPrompt = false;
    bool playing = false;
    // Counts the resting texts: 2 before play starts, 0 once both cats are after the finger.
    std::size_t catsResting = 0;
    // Compares all four members, so whole lists of observations can be checked with one EXPECT_EQ.
    bool operator==(const AfterPlayAgain&) const = default;
};
// GoogleTest prints values through this operator when a comparison fails. It has to stay in the
// namespace of the struct to be found.
std::ostream& operator<<(std::ostream& out, const AfterPlayAgain& a) {
    return out << "{presentation " << a.presentation << ", hold prompt " << a.holdPrompt
               << ", playing " << a.playing << ", cats resting " << a.catsResting << "}";
}
std::vector<AfterPlayAgain> playAgainWithASecondFinger(int apart) {
    GameScript script;
    InProcessGame game;
    caughtUpToThePopup(game, script);
    // Press and release are written out so that the next step can follow the release with no frame
    // between them.
    script.down(buttonAt(game, script, "Play Again")).frames(1).up();
    // With 0 nothing is added, and the second finger goes down in the same frame as the release.
    if (apart > 0) {
        script.frames(apart);
    }
    script.down(screenCentre(), 1).frames(30).dump();
    script.up(1).frames(30).dump();
    script.down(screenCentre()).frames(30).dump();
    DataFolder data("again2");
    RunResult run = runGame(data, script);
    // Not fatal, as the function returns a value. After a failed run the list may be short, so
    // callers check its size before indexing.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<AfterPlayAgain> seen;
    for (const json& dump : run.dumps()) {
        AfterPlayAgain after;
        after.presentation = findText(dump, "Dodge 2 Cats") != nullptr;
        after.holdPrompt = findText(dump, "Hold Finger Down") != nullptr;
        after.playing = findText(dump, "Dodge the Cats") != nullptr;
        after.catsResting = findAll(dump, "text", "Relaxed/None").size();
        seen.push_back(after);
    }
    return seen;
}

TEST(GameOver, ASecondFingerInTheFrameOfPlayAgainMeetsTheNewGameAsAFrameLater) {
    const std::vector<AfterPlayAgain> later = playAgainWithASecondFinger(1);
    const std::vector<AfterPlayAgain> sameFrame = playAgainWithASecondFinger(0);
    ASSERT_EQ(later.size(), 3u);
    // A frame later the finger lands on the presentation, its lift dismisses it, and the hold
    // that follows starts play.
    EXPECT_EQ(later[0], (AfterPlayAgain{true, false, false, 2}));
    EXPECT_EQ(later[1], (AfterPlayAgain{false, true, false, 2}));
    EXPECT_EQ(later[2], (AfterPlayAgain{false, false, true, 0}));
    // Comparing the lists also compares their lengths, so this one needs no size check of its own.
    EXPECT_EQ(sameFrame, later);
}

}  // namespace
}  // namespace e2e
