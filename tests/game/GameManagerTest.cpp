// GameManager: defaults, the level controller it owns, the counters and the two persisted
// records across a restart.
#include "GameManager.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "GameLevelDataController.h"
#include "ScreenManager.h"
#include "engine/base/Ref.h"
#include "support/TempWritableFolder.h"

namespace {

// Checks the game manager singleton against a temporary settings folder. SetUp fixes the screen
// size first, because the manager builds its level controller from that size when it is created.
// TearDown destroys both singletons, so each test creates its own manager on first use, and
// restart() replaces the manager within a test to show what was really stored.
class GameManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ScreenManager::getInstance()->setScreenSize(engine::Size(300.f, 500.f));
    }
    void TearDown() override {
        GameManager::destroyInstance();
        ScreenManager::destroyInstance();
        engine::AutoreleasePool::getInstance().drain();
    }
    // As the next process would see it: the store reads its file again.
    GameManager* restart() {
        // The old manager goes before the settings are read again, so the new one can take its
        // records only from the reopened store and not from values held in memory.
        GameManager::destroyInstance();
        TempWritableFolder::reopenSettings();
        return GameManager::getInstance();
    }

    // As a member it exists before SetUp and is destroyed after TearDown, so the folder outlives
    // the manager that writes into it.
    TempWritableFolder folder;
};

TEST_F(GameManagerTest, AFreshInstallHasTheDefaults) {
    GameManager* game = GameManager::getInstance();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game, GameManager::getInstance());
    // A new player starts from 2, which is also the number of hunters in level 0.
    EXPECT_EQ(game->getHighScore(), 2);
    EXPECT_TRUE(game->isFirstBootup());
    EXPECT_EQ(game->getGameoverExplanation(), "");
    EXPECT_EQ(game->getNumOfCompletedAttacks(), 0);
    EXPECT_EQ(game->currentBackground, -1);
    EXPECT_TRUE(game->hunters.empty());
}

TEST_F(GameManagerTest, OwnsALevelControllerBuiltFromTheScreenSize) {
    GameManager* game = GameManager::getInstance();
    ASSERT_NE(game->levelController, nullptr);
    // The controller hangs under the manager as its child, and that link is what ties its lifetime
    // to the manager's.
    EXPECT_EQ(game->levelController->getParent(), game);
    EXPECT_EQ(game->levelController->getDifficultLevel(), 0);
    EXPECT_FLOAT_EQ(game->levelController->getMoveSpeed(), 50.f);
    EXPECT_FLOAT_EQ(game->levelController->getFlySpeed(), 750.f);

    // The table is fixed at creation; the controller survives the pool's drain.
    ScreenManager::getInstance()->setScreenSize(engine::Size(600.f, 1000.f));
    // A controller rebuilt for the new width would report 600 / 6 = 100. The drain gives up the
    // pool's references, so reading 50 afterwards also shows that the controller does not depend
    // on the pool.
    engine::AutoreleasePool::getInstance().drain();
    EXPECT_FLOAT_EQ(GameManager::getInstance()->levelController->getMoveSpeed(), 50.f);
}

TEST_F(GameManagerTest, CountsCompletedAttacks) {
    GameManager* game = GameManager::getInstance();
    game->incrementCompletedAttacks();
    game->incrementCompletedAttacks();
    EXPECT_EQ(game->getNumOfCompletedAttacks(), 2);
    game->resetCompletedAttacks();
    EXPECT_EQ(game->getNumOfCompletedAttacks(), 0);
}

TEST_F(GameManagerTest, ReplacesTheExplanation) {
    GameManager* game = GameManager::getInstance();
    // Two calls in a row show that the second text takes the place of the first and is not
    // appended to it.
    game->setGameoverExplanation("Finger left screen area");
    game->setGameoverExplanation("Cats caught your finger");
    EXPECT_EQ(game->getGameoverExplanation(), "Cats caught your finger");
}

TEST_F(GameManagerTest, SavesTheHighScoreWithoutComparing) {
    GameManager* game = GameManager::getInstance();
    game->saveNewHighScore(9);
    game->saveNewHighScore(4);  // Callers compare; a smaller value still overwrites.
    EXPECT_EQ(game->getHighScore(), 4);
}

TEST_F(GameManagerTest, TheRecordsSurviveARestart) {
    GameManager* game = GameManager::getInstance();
    game->saveNewHighScore(7);
    game->setFirstBootupComplete();
    EXPECT_FALSE(game->isFirstBootup());
    // Looked up before the restart: the setters themselves have written the file, without waiting
    // for the manager to be destroyed.
    EXPECT_TRUE(std::filesystem::exists(folder.file(engine::SettingsStore::kFileName)));

    GameManager* next = restart();
    EXPECT_EQ(next->getHighScore(), 7);
    EXPECT_FALSE(next->isFirstBootup());
    EXPECT_EQ(next->getGameoverExplanation(), "");  // Not persisted.
}

TEST_F(GameManagerTest, AFreshInstallStaysFreshAcrossARestart) {
    // Reading a default must not count as a record: the next start still has to see a first
    // bootup.
    GameManager::getInstance()->getHighScore();
    GameManager* next = restart();
    EXPECT_EQ(next->getHighScore(), 2);
    EXPECT_TRUE(next->isFirstBootup());
}

}  // namespace
