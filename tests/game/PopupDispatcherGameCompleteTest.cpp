// PopupDispatcher: the game-complete popup: its lines and medal row against the stored best,
// the new-best presentation and store at 0.75 s, the buttons waking at 0.85 s, Play Again and
// Help, and hiding before the timers fire.
#include "PopupDispatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "GameManager.h"
#include "GameplayScene.h"
#include "HostBridge.h"
#include "NodeAnimations.h"
#include "ScreenManager.h"
#include "engine/text/Label.h"
#include "engine/ui/Menu.h"
#include "support/PopupFixture.h"

namespace {

using popuptest::DelegateScene;
using popuptest::PlainScene;
using popuptest::pointNear;
using popuptest::PopupFixture;

constexpr int kNoStoredBest = -1;

// Builds a game-complete popup through the dispatcher and judges it from outside: nodes are looked
// up in the scene by image name or text, and time moves on only when a test steps it. That lets a
// test stop just before and just after a timer and compare the stored best, the medal row and the
// buttons.
class PopupDispatcherGameCompleteTest : public PopupFixture {
  protected:
    // The reporters set in this file's tests capture a local vector by reference. Clearing the
    // reporter before the base teardown keeps a late host call from writing into a vector that is
    // already gone.
    void TearDown() override {
        HostBridge::setSkipReporter(nullptr);
        PopupFixture::TearDown();
    }
    // Has to run before show(), since the popup builds its medal row and its red line against the
    // best stored at that moment. With kNoStoredBest the manager is left untouched, as in a first
    // game.
    void storeBest(int best) {
        if (best != kNoStoredBest) {
            GameManager::getInstance()->saveNewHighScore(best);
        }
    }
    // The explanation goes to the manager first because the popup takes it from there and shows it
    // as a label on the box. The null last argument is the callback's data, which the scene later
    // records as it arrived.
    void show(int score) {
        GameManager::getInstance()->setGameoverExplanation("Cats caught your finger");
        popups()->showGameCompletePopup("Game Over", "Ok", score, &DelegateScene::onFirst, scene(),
                                        nullptr);
    }
    // Looks the box up again on every call, so no test keeps a pointer past hiding. It is null
    // while no such popup is on the scene.
    engine::Sprite* box() { return childSprite(scene(), "rewardsBacking.png"); }
    // Both kinds of medal sprite count as part of the row. The four medals share one earned image,
    // so a medal's number can be told only by its place, not by its picture.
    static bool isMedalImage(const std::string& image) {
        return image == "medal1.png" || image == "medalBacking.png";
    }
    // The box's medal sprites, left to right (earlier ones first at the same place).
    std::vector<engine::Sprite*> medals() {
        std::vector<engine::Sprite*> found;
        for (engine::Node* child : box()->getChildren()) {
            // The box also holds labels and menus; the cast gives null for those and they are left
            // out.
            auto* sprite = dynamic_cast<engine::Sprite*>(child);
            if (sprite && isMedalImage(imageOf(sprite))) {
                found.push_back(sprite);
            }
        }
        // Places within 1 unit compare as equal, and the stable sort then keeps child order.
        // Sprites at x 100 (backing), 200 (backing) and 100 (medal added later) come out as
        // backing, medal, backing. This works as an ordering because the places are a fifth of the
        // box width apart, far more than the tolerance.
        std::stable_sort(found.begin(), found.end(), [](engine::Sprite* a, engine::Sprite* b) {
            return a->getPositionX() < b->getPositionX() - 1.f;
        });
        return found;
    }
    // Shown colour: the text colour tinted by the node colour.
    static engine::Color3B shownColor(const engine::Label* label) {
        // Either colour can make a label red or black, so the product is compared instead of one
        // of them. White text under a red node gives 255 * 255 / 255 = 255 for red and 0 for the
        // others; black text stays black under any node colour.
        const engine::Color4B text = label->getTextColor();
        const engine::Color3B node = label->getColor();
        // The channels are multiplied as int, so 255 * 255 = 65025 does not wrap before the
        // division brings it back to at most 255.
        return engine::Color3B(static_cast<std::uint8_t>(text.r * node.r / 255),
                               static_cast<std::uint8_t>(text.g * node.g / 255),
                               static_cast<std::uint8_t>(text.b * node.b / 255));
    }
};

// --- The medal scenarios ------------------------------------------------------------------

struct MedalCase {
    // Becomes the end of the test's name, so it must be unique and hold only characters that
    // googletest accepts in names.
    const char* name;
    int storedBest;
    int score;
    // Whether the best's caption and value are red. It is not the same as a changed store: a first
    // game with 2 stores 2 and still stays black.
    bool newBest;
    // The best as the popup shows it at once, with the new score already counted in although it is
    // stored later.
    const char* bestShown;
    // The row follows the stored best, not the new score: with 4 stored and 9 scored it starts
    // with one earned medal and three backings.
    std::vector<std::string> rowAtBuild;
    // The medals that the score adds to those of the stored best, in ascending order because they
    // are compared with a left-to-right walk.
    std::vector<int> presented;  // Medal numbers, 1 to 4.
    int bestAfter;
};

// googletest finds this through the namespace of MedalCase and prints the case name on a failure
// instead of the bytes of the struct.
void PrintTo(const MedalCase& c, std::ostream* os) {
    *os << c.name;
}

const std::string kEarned = "medal1.png";
const std::string kBacking = "medalBacking.png";

// Adds the parameter to the fixture in a class of its own, so that the tests without a case can go
// on using the plain fixture with TEST_F.
class MedalScenarios : public PopupDispatcherGameCompleteTest,
                       public ::testing::WithParamInterface<MedalCase> {};

// Follows one popup through four moments: as built, at 0.7 s when nothing may be stored yet, at
// 0.8 s just after the presentation began, and at 1.3 s when the fades are over. A timer that
// fires too early fails the second stop, one that fires too late the third.
TEST_P(MedalScenarios, RowRedLinePresentationAndStore) {
    const MedalCase& c = GetParam();
    storeBest(c.storedBest);
    // Read from the manager and not from the case, because -1 there means that nothing was stored
    // and is not a score the manager was given.
    const int bestBefore = GameManager::getInstance()->getHighScore();
    show(c.score);
    ASSERT_NE(box(), nullptr);

    engine::Label* scoreValue = findLabel(box(), std::to_string(c.score));
    ASSERT_NE(scoreValue, nullptr);
    engine::Label* bestCaption = findLabel(box(), "High Score:");
    ASSERT_NE(bestCaption, nullptr);
    // With equal scores both lines read the same number: the second one is the best.
    std::vector<engine::Label*> numbers;
    for (engine::Node* node : descendants(box())) {
        auto* label = dynamic_cast<engine::Label*>(node);
        if (label && label->getString() == c.bestShown) {
            numbers.push_back(label);
        }
    }
    ASSERT_FALSE(numbers.empty());
    // In these five cases the best shown equals the score, so both value labels match and the
    // later one in tree order is taken.
    engine::Label* bestValue = numbers.back();
    // Checks that pick: y grows upwards and the score line is higher than the best line, so the
    // score's own label would fail here. The 1 unit allows for rounding.
    EXPECT_LT(bestValue->getPositionY(), bestCaption->getPositionY() + 1.f);
    const engine::Color3B expected = c.newBest ? engine::Color3B::RED : engine::Color3B::BLACK;
    EXPECT_EQ(shownColor(bestValue), expected);
    EXPECT_EQ(shownColor(bestCaption), expected);
    // The score's caption stays black even with a new best; red belongs to the best line alone.
    EXPECT_EQ(shownColor(findLabel(box(), "Score:")), engine::Color3B::BLACK);

    std::vector<std::string> row;
    for (engine::Sprite* medal : medals()) {
        row.push_back(imageOf(medal));
    }
    EXPECT_EQ(row, c.rowAtBuild);

    stepSeconds(0.7f);
    EXPECT_EQ(GameManager::getInstance()->getHighScore(), bestBefore);
    EXPECT_EQ(countOfType(box(), "ParticleSystem"), 0);

    stepSeconds(0.1f);
    EXPECT_EQ(GameManager::getInstance()->getHighScore(), c.bestAfter);
    // One particle system per presented medal, so a case that presents none must show none.
    EXPECT_EQ(countOfType(box(), "ParticleSystem"), static_cast<int>(c.presented.size()));
    const std::vector<engine::Sprite*> after = medals();
    // Presenting adds a medal on top and leaves the backing in place. From 4 to 9 that makes 4 + 3
    // = 7 sprites.
    ASSERT_EQ(after.size(), 4u + c.presented.size());
    std::vector<int> added;
    // Here i walks the sprites and k the places. From 4 to 9 the first sprite has no partner, so k
    // moves to 2; then three pairs follow, at i = 1, 3 and 5, and give 2, 3 and 4.
    for (std::size_t i = 0, k = 1; i < after.size(); ++i) {
        // A presented medal lies over the backing at its place.
        if (i + 1 < after.size() &&
            std::fabs(after[i + 1]->getPositionX() - after[i]->getPositionX()) < 1.f) {
            // The stable order in medals() puts the sprite added later second, so this one is the
            // medal and not its backing.
            EXPECT_EQ(imageOf(after[i + 1]), kEarned);
            EXPECT_LT(after[i + 1]->getOpacity(), 255);  // Fading in over 0.3 s.
            added.push_back(static_cast<int>(k));
            // Steps over the second sprite of the pair; otherwise it would count as a place of its
            // own and the later medal numbers would be too high.
            ++i;
        }
        ++k;
    }
    EXPECT_EQ(added, c.presented);

    stepSeconds(0.5f);
    for (engine::Sprite* medal : medals()) {
        EXPECT_EQ(medal->getOpacity(), 255);
    }
}

// The cases separate what could be mistaken for one rule: a first score that is stored without a
// medal or red, a new best that adds medals, a new best with the row already full, and an equal
// score that changes nothing. The last argument turns the case name into the test name.
INSTANTIATE_TEST_SUITE_P(
    PopupDispatcherGameCompleteTest, MedalScenarios,
    ::testing::Values(
        MedalCase{"FirstGameAtTheMinimum",
                  kNoStoredBest,
                  2,
                  false,
                  "2",
                  {kBacking, kBacking, kBacking, kBacking},
                  {},
                  2},
        MedalCase{"FirstGameWithFour",
                  kNoStoredBest,
                  4,
                  true,
                  "4",
                  {kBacking, kBacking, kBacking, kBacking},
                  {1},
                  4},
        MedalCase{
            "FourThenNine", 4, 9, true, "9", {kEarned, kBacking, kBacking, kBacking}, {2, 3, 4}, 9},
        MedalCase{
            "NineThenTwelve", 9, 12, true, "12", {kEarned, kEarned, kEarned, kEarned}, {}, 12},
        MedalCase{"EqualScores", 5, 5, false, "5", {kEarned, kEarned, kBacking, kBacking}, {}, 5}),
    [](const ::testing::TestParamInfo<MedalCase>& info) { return std::string(info.param.name); });

// --- Layout and entrance ------------------------------------------------------------------

TEST_F(PopupDispatcherGameCompleteTest, TheLinesCaptionsAndButtonsSitOnTheBox) {
    // The stored best and the score differ here, so "6" and "3" each point to one line.
    storeBest(6);
    show(3);
    EXPECT_EQ(popups()->getPopupState(), PopupStateGameComplete);
    EXPECT_EQ(popups()->getScore(), 3);
    EXPECT_EQ(popups()->getPopupData().firstButtonText, "Ok");
    ASSERT_NE(box(), nullptr);
    const engine::Size b = box()->getContentSize();
    EXPECT_TRUE(pointNear(box()->getPosition(), engine::Point(375.f, 1334.f * 0.7f)));

    engine::Label* explanation = findLabel(box(), "Cats caught your finger");
    ASSERT_NE(explanation, nullptr);
    EXPECT_TRUE(
        pointNear(explanation->getPosition(), engine::Point(b.width * 0.5f, b.height * 0.65f)));
    EXPECT_FLOAT_EQ(explanation->getSystemFontSize(), 35.f);

    // Caption and value meet at 55 % of the width.
    engine::Label* caption = findLabel(box(), "Score:");
    engine::Label* value = findLabel(box(), "3");
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(
        pointNear(caption->getPosition(), engine::Point(b.width * 0.55f, b.height * 0.57f)));
    EXPECT_EQ(caption->getAnchorPoint(), engine::Point(1.f, 0.5f));
    EXPECT_EQ(caption->getHorizontalAlignment(), engine::TextHAlignment::RIGHT);
    EXPECT_TRUE(pointNear(value->getPosition(), caption->getPosition()));
    // The caption is anchored at its right edge and the value at its left edge, both on the same
    // point, so a longer number grows away from the caption.
    EXPECT_EQ(value->getAnchorPoint(), engine::Point(0.f, 0.5f));
    EXPECT_FLOAT_EQ(value->getSystemFontSize(), 65.f);
    EXPECT_FLOAT_EQ(findLabel(box(), "6")->getSystemFontSize(), 60.f);
    EXPECT_FLOAT_EQ(findLabel(box(), "High Score:")->getPositionY(), b.height * 0.43f);

    // The cat sits just right of the value's area.
    const engine::Size s3(b.width * 0.9f / 7.f, b.height * 0.2f);
    // The cat is a child of the value label, so its position is in the label's space and not the
    // box's. For a box 700 wide, s3 is 700 * 0.9 / 7 = 90 wide and the cat stands at x = 90.9.
    auto cats = spritesShowing(value, "cat3_Relaxed1.png");
    ASSERT_EQ(cats.size(), 1u);
    EXPECT_TRUE(
        pointNear(cats[0]->getPosition(), engine::Point(s3.width * 1.01f, s3.height * 0.6f)));
    EXPECT_FLOAT_EQ(cats[0]->getScale(), 0.8f);
    // One of the two is the cat under the score's value; the other stands elsewhere in the box.
    EXPECT_EQ(spritesShowing(box(), "cat3_Relaxed1.png").size(), 2u);

    EXPECT_NE(findLabel(box(), "Medals:"), nullptr);
    // Places count from 1 and thresholds from 0. The medals stand at 20, 40, 60 and 80 % of the
    // width, each above its caption.
    for (int k = 1; k <= 4; ++k) {
        engine::Label* medalCaption =
            findLabel(box(), std::to_string(PopupDispatcher::kMedalThresholds[k - 1]) + " Cats");
        ASSERT_NE(medalCaption, nullptr) << "medal " << k;
        EXPECT_TRUE(pointNear(medalCaption->getPosition(),
                              engine::Point(b.width * 0.2f * k, b.height * 0.06f)));
        // Indexing by place works because nothing has been presented yet, so each place holds a
        // single sprite.
        EXPECT_TRUE(pointNear(medals()[k - 1]->getPosition(),
                              engine::Point(b.width * 0.2f * k, b.height * 0.16f)));
    }

    engine::MenuItem* playAgain = buttonCaptioned(box(), "Play Again");
    engine::MenuItem* help = buttonCaptioned(box(), "Help");
    ASSERT_NE(playAgain, nullptr);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(imageOf(dynamic_cast<engine::MenuItemSprite*>(playAgain)->getNormalImage()),
              "button_01.png");
    EXPECT_EQ(imageOf(dynamic_cast<engine::MenuItemSprite*>(help)->getNormalImage()),
              "button_small_01.png");
    // The negative height factor puts both buttons below the lower edge of the box.
    EXPECT_TRUE(
        pointNear(playAgain->getPosition(), engine::Point(b.width * 0.83f, b.height * -0.15f)));
    EXPECT_TRUE(pointNear(help->getPosition(), engine::Point(b.width * 0.11f, b.height * -0.15f)));
    EXPECT_EQ(findLabel(box(), "Ok"), nullptr);  // The stored button text is not shown.
    EXPECT_EQ(childSprite(scene(), "cat_lady3.png"), nullptr);  // No announcer here.
}

TEST_F(PopupDispatcherGameCompleteTest, EverythingFadesInTogetherAfterHalfASecond) {
    // A first game with 2 presents no medal, so the opacity of the first medal sprite shows the
    // entrance alone and not a presentation's fade.
    show(2);
    engine::Label* title = findLabel(box(), "Game Over");
    engine::MenuItem* playAgain = buttonCaptioned(box(), "Play Again");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(playAgain, nullptr);
    stepSeconds(0.45f);
    EXPECT_EQ(title->getOpacity(), 0);
    EXPECT_EQ(playAgain->getOpacity(), 0);
    EXPECT_EQ(medals()[0]->getOpacity(), 0);
    // This makes 1.3 s in all, after the entrance has ended; the stop before it was still inside
    // the half second of waiting.
    stepSeconds(0.85f);
    EXPECT_EQ(title->getOpacity(), 255);
    EXPECT_EQ(playAgain->getOpacity(), 255);
    EXPECT_EQ(findLabel(box(), "Medals:")->getOpacity(), 255);
    EXPECT_EQ(box()->getOpacity(), 255);
}

// --- Buttons ------------------------------------------------------------------------------

TEST_F(PopupDispatcherGameCompleteTest, PressesBeforeTheButtonsWakeAreIgnored) {
    std::vector<std::string> skipped;
    // With no host attached, a call to it is skipped and reported here by method name. This turns
    // the advert request into something a test can see.
    HostBridge::setSkipReporter(
        [&](const std::string& method, const std::string&) { skipped.push_back(method); });
    show(2);
    engine::MenuItem* playAgain = buttonCaptioned(box(), "Play Again");
    engine::MenuItem* help = buttonCaptioned(box(), "Help");
    EXPECT_FALSE(playAgain->isEnabled());
    EXPECT_FALSE(help->isEnabled());

    // Between the two timers: the presentation at 0.75 s has run, the buttons wake at 0.85 s. Taps
    // now must reach neither the scene nor the host.
    stepSeconds(0.8f);
    tap(playAgain);
    tap(help);
    stepFrames(1);
    EXPECT_TRUE(popups()->isPopupShowing());
    EXPECT_TRUE(scene()->calls.empty());
    EXPECT_TRUE(scene()->helpSenders.empty());
    EXPECT_TRUE(skipped.empty());

    stepSeconds(0.1f);
    EXPECT_TRUE(playAgain->isEnabled());
    // Help lays the pages over the popup, which stays.
    tap(help);
    // The Help handler has already run although no frame was stepped after the tap, unlike the
    // Play Again callback further down.
    ASSERT_EQ(scene()->helpSenders.size(), 1u);
    EXPECT_EQ(scene()->helpSenders[0], help);
    EXPECT_TRUE(popups()->isPopupShowing());

    // Play Again asks the host for the advert (skipped: no host here), then closes.
    tap(playAgain);
    EXPECT_EQ(skipped, std::vector<std::string>{"showChartboostInterstitial"});
    EXPECT_FALSE(popups()->isPopupShowing());
    // The popup is closed by the tap itself, while its callback waits for the next frame. The
    // scene notes whether a popup was showing at that time, and it must not have been.
    stepFrames(1);
    ASSERT_EQ(scene()->calls.size(), 1u);
    EXPECT_EQ(scene()->calls[0].node, scene());
    EXPECT_EQ(scene()->calls[0].data, nullptr);
    EXPECT_FALSE(scene()->calls[0].popupShowingThen);
}

// The gameplay scene's Help handler must stay public and keep its signature, or its popup
// would silently lose the Help button.
static_assert(PopupDispatcher::offersHowToPlay<GameplayScene>);
static_assert(PopupDispatcher::offersHowToPlay<DelegateScene>);
// The counterpart to the two checks above: a test that held for every scene type would fail here.
static_assert(!PopupDispatcher::offersHowToPlay<PlainScene>);

// Whether a scene has the Help handler is known at compile time from its type. Without it the
// popup must still work in full, with Play Again as its one button.
TEST_F(PopupDispatcherGameCompleteTest, ASceneWithoutTheHelpHandlerGetsNoHelpButton) {
    engine::RefPtr<PlainScene> plain(PlainScene::create());
    runScene(plain.get());
    popups()->showGameCompletePopup("Game Over", "Ok", 3, &PlainScene::onFirst, plain.get(),
                                    nullptr);
    engine::Sprite* rewards = childSprite(plain.get(), "rewardsBacking.png");
    ASSERT_NE(rewards, nullptr);
    EXPECT_EQ(buttonCaptioned(rewards, "Help"), nullptr);
    engine::MenuItem* playAgain = buttonCaptioned(rewards, "Play Again");
    ASSERT_NE(playAgain, nullptr);
    stepSeconds(0.9f);
    tap(playAgain);
    stepFrames(1);
    EXPECT_EQ(plain->firstCalls, 1);
}

// --- Hiding -------------------------------------------------------------------------------

TEST_F(PopupDispatcherGameCompleteTest, HidingBeforeTheTimersSkipsThePresentationAndTheStore) {
    // With 4 stored, a score of 9 would present three medals and store 9. The test therefore has
    // something to lose if a timer outlives the popup.
    storeBest(4);
    const std::size_t before = scene()->getChildrenCount();
    show(9);
    stepSeconds(0.5f);
    popups()->hidePopup();
    EXPECT_EQ(scene()->getChildrenCount(), before);
    EXPECT_EQ(popups()->getPopupData().title, "Game Over");
    // Hiding clears the callbacks but keeps the texts, so the title can still be read above.
    EXPECT_EQ(popups()->getPopupData().firstCallback, nullptr);

    // Now 1.5 s after showing, past both timers; one left running would have stored 9 by now.
    stepSeconds(1.f);
    EXPECT_EQ(GameManager::getInstance()->getHighScore(), 4);
    EXPECT_EQ(countOfType(scene(), "ParticleSystem"), 0);
    EXPECT_TRUE(scene()->calls.empty());
}

TEST_F(PopupDispatcherGameCompleteTest, WithoutAScreenshotNoShareButtonIsAdded) {
    show(3);
    const std::size_t children = box()->getChildrenCount();
    // The printed line is captured because it shows that the call ran: with no screenshot the name
    // after the colon is empty and nothing is added.
    testing::internal::CaptureStdout();
    popups()->addScreenshotOfGameplay(0.f);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Screenshot filename is: \n");
    EXPECT_EQ(box()->getChildrenCount(), children);
    EXPECT_EQ(findLabel(scene(), "Tap to Share Screenshot"), nullptr);
}

TEST_F(PopupDispatcherGameCompleteTest, TheLastScreenshotCanBeOfferedForSharing) {
    // A real file is needed, since the button's sprites are made from this path.
    const std::string path = writablePath() + "Capture0.png";
    ASSERT_TRUE(enginetest::writePNG(path, 75, 133,
                                     [](int, int) { return engine::Color4B(200, 120, 40, 255); }));
    // Reports a finished capture by hand; the popup later asks for the last screenshot and gets
    // this path.
    ScreenManager::getInstance()->screenshotComplete(true, path);
    std::vector<std::string> skipped;
    HostBridge::setSkipReporter(
        [&](const std::string& method, const std::string&) { skipped.push_back(method); });
    const std::size_t before = scene()->getChildrenCount();
    show(3);

    testing::internal::CaptureStdout();
    popups()->addScreenshotOfGameplay(0.f);
    popups()->addScreenshotOfGameplay(0.f);  // A second call replaces the first button.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Screenshot filename is: " + path + "\nScreenshot filename is: " + path + "\n");
    auto shots = spritesShowing(box(), path);
    // One button; the screenshot is its own pressed picture too.
    ASSERT_EQ(shots.size(), 2u);
    auto* button = dynamic_cast<engine::MenuItem*>(shots[0]->getParent());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(shots[1]->getParent(), button);
    const engine::Size b = box()->getContentSize();
    EXPECT_TRUE(pointNear(button->getPosition(), engine::Point(b.width * 0.5f, b.height * -0.66f)));
    EXPECT_FLOAT_EQ(button->getScale(), 0.25f);  // Not larger than the 750-wide screen.
    EXPECT_NE(button->getActionByTag(NodeAnimations::kPulseTag), nullptr);
    engine::Label* caption = findLabel(scene(), "Tap to Share Screenshot");
    ASSERT_NE(caption, nullptr);
    // The caption hangs on the scene and not on the box, so removing the box would not take it
    // along; the child count after hiding covers this.
    EXPECT_EQ(caption->getParent(), scene());
    EXPECT_TRUE(pointNear(caption->getPosition(), engine::Point(375.f, 1334.f * 0.03f)));

    tap(button);
    EXPECT_EQ(skipped, std::vector<std::string>{"shareFacebookPhoto"});
    EXPECT_TRUE(popups()->isPopupShowing());

    popups()->hidePopup();
    EXPECT_EQ(scene()->getChildrenCount(), before);
    EXPECT_EQ(findLabel(scene(), "Tap to Share Screenshot"), nullptr);
}

}  // namespace
