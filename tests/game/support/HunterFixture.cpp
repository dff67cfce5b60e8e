// HunterFixture: the scene, sheets and singletons hunters need, and their teardown.
#include "support/HunterFixture.h"

#include "GameManager.h"
#include "HunterBot.h"
#include "ScaleManager.h"
#include "ScreenManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/SpriteFrame.h"
#include "engine/storage/FileUtils.h"
#include "support/GameTeardown.h"
#include "support/Rand48Control.h"

namespace huntertest {

HunterFixture::HunterFixture(engine::Size screenSize) : screenSize_(screenSize) {}

// ASSERT macros return from the function on failure, and GoogleTest then skips the test body but
// still runs TearDown, so that must cope with a half-built scene.
void HunterFixture::SetUp() {
    // The folder is made when the fixture is constructed, so all that is left here is to check
    // that it exists.
    ASSERT_TRUE(folder_.valid());
    auto* files = engine::FileUtils::getInstance();
    files->clearSearchPaths();
    files->addSearchPath(ZELLIVAN_ASSETS_DIR, true);

    // As the gameplay scene's set-up does, before any cat exists.
    ScreenManager::getInstance()->setScreenSize(screenSize_);
    ScaleManager::getInstance()->setScaleValues(screenSize_);
    // The plist is named without a folder, so the search path has to be registered by now.
    ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
        "game_art-0001-default.plist"));
    ASSERT_NE(GameManager::getInstance(), nullptr);
    engine::AudioEngine::getInstance()->setBackend(nullptr);

    auto* director = engine::Director::getInstance();
    director->setWinSize(screenSize_);
    scene_ = engine::Scene::create();
    director->runWithScene(scene_);
    step(1, 0.f);  // The scene starts at the first frame.

    // Far from every spot a test puts a cat, until the test says otherwise.
    touchAt(engine::Point(screenSize_.width * 0.5f, screenSize_.height * 0.5f));
}

void HunterFixture::TearDown() {
    destroyGameSingletons();
    // A plain pointer keeps nothing alive. It is cleared so that scene() cannot hand out a scene
    // that went with the director.
    scene_ = nullptr;
    engine::FileUtils::getInstance()->clearSearchPaths();
}

HunterBot* HunterFixture::addHunter() {
    HunterBot* hunter = HunterBot::create();
    if (!hunter) {
        // ASSERT macros only work in functions returning void, so the failure is recorded this way
        // and the caller gets null.
        ADD_FAILURE() << "HunterBot::create failed";
        return nullptr;
    }
    auto& hunters = GameManager::getInstance()->hunters;
    // The tag is read before push_back, so it equals the hunter's index in the list: the first
    // gets 0, the second 1.
    hunter->setTag(static_cast<int>(hunters.size()));
    scene_->addChild(hunter);
    hunters.push_back(hunter);
    return hunter;
}

HunterBot* HunterFixture::addHunterOnFloorAt(float widthFraction) {
    HunterBot* hunter = addHunter();
    if (hunter) {
        // The centre is one radius above y = 0, so the hunter's circle just touches the floor. On
        // a 750 wide screen, 0.5 gives x = 375.
        hunter->setPosition(screenSize_.width * widthFraction, hunter->getRadius());
    }
    return hunter;
}

void HunterFixture::touchAt(engine::Point scenePoint) {
    // View y runs down from the top: on a 1334 high screen, scene y 100 is stored as 1234.
    ScreenManager::getInstance()->storeLastTouchPosition(
        engine::Point(scenePoint.x, screenSize_.height - scenePoint.y));
}

void HunterFixture::step(int frames, float dt) {
    for (int i = 0; i < frames; ++i) {
        engine::Director::getInstance()->mainLoop(dt);
    }
}

// The condition is tested before each frame, so one that already holds returns 0 with nothing
// stepped. One that first holds after the last allowed frame returns limit, thanks to the extra
// test after the loop.
int HunterFixture::stepUntil(const std::function<bool()>& done, int limit, float dt) {
    for (int frames = 0; frames < limit; ++frames) {
        if (done()) {
            return frames;
        }
        step(1, dt);
    }
    return done() ? limit : -1;
}

void HunterFixture::startPastForcedPause(HunterBot* hunter) {
    hunter->startHunting();
    // This fixes a single draw, the next one, so it comes after startHunting and right before the
    // frame that draws the pause length.
    setNextFraction(0.f);
    step();
    ASSERT_EQ(hunter->getCurrentState(), BotStatePausing);
    ASSERT_GE(stepUntil([hunter] { return hunter->getCurrentState() == BotStateNone; }, 20), 0);
}

void HunterFixture::nextChoiceIsCrawl(float seconds, int coin) {
    // The duration is 0.2 + r x 2, drawn right after the choice; then the coin.
    const float r = (seconds - 0.2f) / 2.f;
    // For 1.2 seconds r is 0.5, and the accepted window of 0.498 to 0.502 gives 1.196 to 1.204
    // seconds. The coin must be 0 or 1: no remainder of 2 matches another value, and the search
    // would fail.
    ASSERT_TRUE(setNextLrand48Draws(rand31ForFraction(kDrawCrawl),
                                    {fractionWithin(r - 0.002f, r + 0.002f),
                                     remainderIs(2, static_cast<std::uint32_t>(coin))}));
}

std::vector<std::string> HunterFixture::playedEffects() const {
    std::vector<std::string> files;
    for (const engine::AudioCall& call :
         engine::AudioEngine::getInstance()->getRecording()->calls()) {
        if (call.op == "playEffect") {
            files.push_back(call.file);
        }
    }
    return files;
}

void HunterFixture::forgetPlayedEffects() {
    // This empties the whole recording, so calls other than playEffect are forgotten too.
    engine::AudioEngine::getInstance()->getRecording()->clear();
}

}  // namespace huntertest
