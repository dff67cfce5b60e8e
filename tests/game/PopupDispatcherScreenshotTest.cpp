// PopupDispatcher: the game-complete popup as drawn, with a new best score, once its
// animations are over. The captures are kept in the build folder for a look.
#include "PopupDispatcher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "GameManager.h"
#include "ScaleManager.h"
#include "engine/sprites/Sprite.h"
#include "support/PopupFixture.h"

namespace {

using popuptest::DelegateScene;
using popuptest::PopupFixture;

// Runs each test once per screen size. A test lets the animations end, captures the frame and
// compares the brightness of a few pixels at fractions of the screen, so the same checks hold for
// every size.
class PopupDispatcherScreenshotTest : public PopupFixture,
                                      public ::testing::WithParamInterface<engine::Size> {
  protected:
    // The size goes to the base constructor because the screen has to be set up before the scene
    // is used.
    PopupDispatcherScreenshotTest() : PopupFixture(GetParam()) {}

    // A bright backdrop, so that the darkened plate shows.
    void addBackdrop() {
        engine::Sprite* backdrop = engine::Sprite::create("background1.png");
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(backdrop, nullptr);
        backdrop->setPosition(engine::Point(screenSize().width / 2, screenSize().height / 2));
        ScaleManager::getInstance()->applyUniversalScale(backdrop, false);
        // Order 0 puts the backdrop below the popup's nodes, so the plate can darken it.
        scene()->addChild(backdrop, 0);
    }
    std::string keep(const std::string& path, const std::string& name) {
        const std::filesystem::path folder =
            std::filesystem::path(ZELLIVAN_BINARY_DIR) / "screenshots";
        // The overloads that take an error code do not throw, so a folder that cannot be written
        // does not fail the test; the kept picture is an extra.
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        std::filesystem::copy_file(path, folder / name,
                                   std::filesystem::copy_options::overwrite_existing, ignored);
        return (folder / name).string();
    }
    // Sum of the three colour channels, from 0 to 765, without alpha.
    static int brightness(const engine::Color4B& c) { return c.r + c.g + c.b; }
};

TEST_P(PopupDispatcherScreenshotTest, NewBestAfterTheAnimations) {
    addBackdrop();
    // A stored 4 against a score of 9 gives the fullest picture: a red best line and three medals
    // presented.
    GameManager::getInstance()->saveNewHighScore(4);
    GameManager::getInstance()->setGameoverExplanation("Cats caught your finger");
    const std::string size =
        std::to_string(int(screenSize().width)) + "x" + std::to_string(int(screenSize().height));
    // Taken before the popup opens, as the reference for the darkening measured below.
    const enginetest::CapturedImage plain = captureTo("plain.png");
    ASSERT_TRUE(plain.valid());

    popups()->showGameCompletePopup("Game Over", "Ok", 9, &DelegateScene::onFirst, scene(),
                                    nullptr);
    // Well after the entrance and the medal fades, which have ended by 1.3 s.
    stepSeconds(2.f);
    const enginetest::CapturedImage shot = captureTo("popup.png");
    ASSERT_TRUE(shot.valid());
    keep(writablePath() + "popup.png", "popup-game-complete-" + size + ".png");
    EXPECT_EQ(shot.width(), int(screenSize().width));
    EXPECT_EQ(shot.height(), int(screenSize().height));

    // Around the box the backdrop is darkened by the plate; the box itself is drawn over it.
    const int cornerX = int(screenSize().width * 0.05f);
    const int cornerY = int(screenSize().height * 0.05f);
    // Compared with the same pixel of the plain capture, so the check depends on how much the
    // plate darkens and not on the backdrop's own colour there.
    EXPECT_LT(brightness(shot.pixelAt(cornerX, cornerY)),
              brightness(plain.pixelAt(cornerX, cornerY)) / 3);
    const int boxX = int(screenSize().width * 0.5f);
    const int boxY = int(screenSize().height * 0.7f);
    EXPECT_GT(brightness(shot.pixelAt(boxX, boxY)), brightness(shot.pixelAt(cornerX, cornerY)));
}

TEST_P(PopupDispatcherScreenshotTest, TwoButtonMessageWithItsAnnouncer) {
    addBackdrop();
    popups()->showTwoButtonPopup("Careful", "The cats are getting hungry. Keep your finger moving!",
                                 "Got it", &DelegateScene::onFirst, "Later", nullptr, scene(),
                                 nullptr);
    // By 1 s the announcer has arrived and the box has faded in; both are done before 0.8 s.
    stepSeconds(1.f);
    const enginetest::CapturedImage shot = captureTo("message.png");
    ASSERT_TRUE(shot.valid());
    keep(writablePath() + "message.png", "popup-two-button-" +
                                             std::to_string(int(screenSize().width)) + "x" +
                                             std::to_string(int(screenSize().height)) + ".png");
    // The announcer stands at (0.28, 0.27) of the window, over the plate.
    const engine::Color4B announcer =
        shot.pixelAt(int(screenSize().width * 0.28f), int(screenSize().height * 0.27f));
    // A low floor on a scale up to 765: it asks only that something lighter than near-black is
    // drawn at that point.
    EXPECT_GT(brightness(announcer), 60);
}

// Three sizes of different proportions; the first is the one the layout numbers refer to. Names
// such as 750x1334 contain only letters and digits, as googletest requires.
INSTANTIATE_TEST_SUITE_P(Screens, PopupDispatcherScreenshotTest,
                         ::testing::Values(engine::Size(750.f, 1334.f),
                                           engine::Size(1080.f, 1920.f),
                                           engine::Size(1536.f, 2048.f)),
                         [](const ::testing::TestParamInfo<engine::Size>& info) {
                             return std::to_string(int(info.param.width)) + "x" +
                                    std::to_string(int(info.param.height));
                         });

}  // namespace
