// GameManager: the game state singleton and its persisted records.
#include "GameManager.h"

#include "GameLevelDataController.h"
#include "ScreenManager.h"
#include "engine/storage/SettingsStore.h"

namespace {

// Holds the one reference to the instance; exit-time destruction releases it.
struct InstanceHolder {
    GameManager* instance = nullptr;
    ~InstanceHolder() { reset(); }
    void reset() {
        if (instance) {
            // Clearing the pointer makes a second reset do nothing, so destroyInstance followed by
            // the reset at exit releases only once.
            instance->release();
            instance = nullptr;
        }
    }
};

InstanceHolder& holder() {
    static InstanceHolder slot;
    return slot;
}

engine::SettingsStore* store() {
    return engine::SettingsStore::getInstance();
}

}  // namespace

GameManager* GameManager::getInstance() {
    InstanceHolder& slot = holder();
    if (!slot.instance) {
        auto* manager = new GameManager();
        // The slot is filled only after setUp succeeds, so nothing called from setUp may ask for
        // getInstance: it would find the slot empty and start building a second manager.
        if (!manager->Node::init() || !manager->setUp()) {
            delete manager;
            // The slot stays empty after a failure, so the next call tries again from the start.
            return nullptr;
        }
        slot.instance = manager;
    }
    return slot.instance;
}

GameManager* GameManager::getIfCreated() {
    return holder().instance;
}

void GameManager::destroyInstance() {
    holder().reset();
}

GameManager::~GameManager() = default;

bool GameManager::setUp() {
    levelController =
        GameLevelDataController::create(ScreenManager::getInstance()->getScreenSize());
    if (!levelController) {
        return false;
    }
    // The child list keeps the controller alive; levelController is a plain pointer, valid only
    // while the controller stays a child.
    addChild(levelController);
    return true;
}

int GameManager::getHighScore() const {
    return store()->getIntegerForKey(kHighScoreKey, kDefaultHighScore);
}

void GameManager::saveNewHighScore(int score) {
    store()->setIntegerForKey(kHighScoreKey, score);
}

void GameManager::setGameoverExplanation(std::string explanation) {
    gameoverExplanation = std::move(explanation);
}

bool GameManager::isFirstBootup() const {
    // The record stores "completed", the reverse of the question: a missing key reads false, so a
    // fresh install answers true.
    return !store()->getBoolForKey(kFirstBootKey, false);
}

void GameManager::setFirstBootupComplete() {
    store()->setBoolForKey(kFirstBootKey, true);
}
