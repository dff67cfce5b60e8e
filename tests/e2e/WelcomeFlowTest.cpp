// The title and the welcome pages: a first start, a later start, and a start left before the
// last page.
#include <gtest/gtest.h>

#include "support/Flow.h"
#include "support/GameRun.h"

namespace e2e {
namespace {

// Both tables are indexed by the number of taps made so far: entry 0 belongs to the page on top at
// the start, entry 3 to the last one.
const char* const kPageTexts[] = {"Step One: Tap and hold screen", "Step Two: Cats chase finger",
                                  "Step Three: Move Finger quickly", "Step Four: Don't get Caught"};
const char* const kPageImages[] = {"Welcome_Flow1.png", "Welcome_Flow2.png", "Welcome_Flow3.png",
                                   "Welcome_Flow4.png"};

// The pages, in drawing order: the last one is on top.
std::vector<const json*> pages(const json& scene) {
    // The pointers lead into the scene, so keep it alive while using them. A temporary scene will
    // do only where the list is used up in the same statement, as for a count.
    return findAll(scene, "image", "welcomeFlowBacking.png");
}

bool storesFirstBootDone(const DataFolder& data) {
    const std::string settings = data.read("settings.plist");
    // A missing key and a stored false both give false. The newline and the tab are part of the
    // match.
    return settings.find("<key>firstBootKey</key>\n\t<true/>") != std::string::npos;
}

TEST(WelcomeFlow, AFreshStartShowsFourPagesStepOneOnTopAndStoresTheFlagAfterTheFourthTap) {
    GameScript script;
    launch(script).dump("page0.json");
    // The files are numbered by taps made: page0 before the first tap, page4 after the last.
    for (int tap = 1; tap <= 4; ++tap) {
        script.tap(screenCentre()).frames(10).dump("page" + std::to_string(tap) + ".json");
    }
    script.frames(60).dump("still.json");
    DataFolder data("welcome");
    RunResult run = runGame(data, script);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    for (int shown = 0; shown < 4; ++shown) {
        SCOPED_TRACE("after " + std::to_string(shown) + " taps");
        json scene = data.dump("page" + std::to_string(shown) + ".json");
        std::vector<const json*> left = pages(scene);
        // After one tap, for example, three pages are left and step two is on top. The count never
        // falls below 1 in this loop, so back() is valid on the next line.
        ASSERT_EQ(left.size(), 4u - shown);
        const json& top = *left.back();
        EXPECT_TRUE(findText(top, "How to Play"));
        // Searches the top page only: the pages underneath are still in the scene with their own
        // texts, and a search of the whole scene could find those.
        EXPECT_TRUE(findText(top, kPageTexts[shown]));
        EXPECT_EQ(countImage(top, kPageImages[shown]), 1);
        // Still the title: a tap on a page never reaches it.
        EXPECT_TRUE(findText(scene, "Tap to Continue"));
        EXPECT_FALSE(findText(scene, "Dodge 2 Cats"));
        const json* overlay = findFirst(scene, "image", "opaqueBackground_01.png");
        ASSERT_TRUE(overlay);
    }

    json done = data.dump("page4.json");
    EXPECT_TRUE(pages(done).empty());
    EXPECT_EQ(countImage(done, "opaqueBackground_01.png"), 0) << "the dimming went with them";
    const json* prompt = findText(done, "Tap to Begin");
    ASSERT_TRUE(prompt);
    // It stays still after the pages: the pulse is not started again.
    json still = data.dump("still.json");
    const json* later = findText(still, "Tap to Begin");
    ASSERT_TRUE(later);
    // The dumps are 60 frames apart, so a pulse would very likely show as a different scale.
    EXPECT_EQ((*prompt)["scale"], (*later)["scale"]);
    EXPECT_TRUE(storesFirstBootDone(data)) << data.read("settings.plist");
}

TEST(WelcomeFlow, ALaterStartShowsThePulsingPromptAndNoPages) {
    DataFolder data("later");
    GameScript first;
    tapThroughWelcomePages(launch(first));
    // Both runs use the same data folder. This one goes through all the pages and leaves the flag
    // there, which makes the next run a later start.
    ASSERT_EQ(runGame(data, first).exitCode, 0);

    GameScript script;
    // The 20 frames between the dumps give the pulse time to change the prompt's scale.
    launch(script).dump("a.json").frames(20).dump("b.json").screenshot("title.png");
    RunResult run = runGame(data, script);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    json a = data.dump("a.json");
    json b = data.dump("b.json");
    EXPECT_TRUE(pages(a).empty());
    EXPECT_EQ(countImage(a, "opaqueBackground_01.png"), 0);
    EXPECT_EQ(countImage(a, "Logo2.png"), 1);
    EXPECT_EQ(backgroundImageOf(a), "background1.png");
    EXPECT_EQ(countType(a, "HunterBot"), 2);
    const json* promptA = findText(a, "Tap to Begin...");
    const json* promptB = findText(b, "Tap to Begin...");
    ASSERT_TRUE(promptA && promptB);
    EXPECT_NE((*promptA)["scale"], (*promptB)["scale"]) << "the prompt pulses";
    EXPECT_TRUE(data.exists("title.png"));
}

TEST(WelcomeFlow, LeavingBeforeTheLastPageShowsThePagesAgainAtTheNextStart) {
    DataFolder data("unfinished");
    GameScript first;
    launch(first);
    // One tap short of the four that store the flag.
    for (int tap = 0; tap < 3; ++tap) {
        first.tap(screenCentre()).frames(10);
    }
    ASSERT_EQ(runGame(data, first).exitCode, 0);
    EXPECT_FALSE(storesFirstBootDone(data));

    GameScript again;
    launch(again).dump("again.json");
    ASSERT_EQ(runGame(data, again).exitCode, 0);
    // All four pages come back, not just the one that was left: how far the first run got is not
    // remembered.
    EXPECT_EQ(pages(data.dump("again.json")).size(), 4u);
}

}  // namespace
}  // namespace e2e
