// PopupFixture: set-up and tear-down of the engine and the game singletons around a popup test.
#include "support/PopupFixture.h"

#include <cmath>

#include "AudioManager.h"
#include "GameManager.h"
#include "ScaleManager.h"
#include "ScreenManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/director/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/sprites/SpriteFrame.h"
#include "engine/storage/SettingsStore.h"
#include "engine/testing/Peek.h"

namespace popuptest {

::testing::AssertionResult pointNear(const engine::Point& actual, const engine::Point& expected,
                                     float tolerance) {
    // Each axis is compared on its own and the limit itself passes. With a tolerance of 0.01, a
    // point 0.008 off on both axes is near, although its distance is about 0.0113. A NaN
    // coordinate fails the comparison and so the assertion.
    if (std::fabs(actual.x - expected.x) <= tolerance &&
        std::fabs(actual.y - expected.y) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ") is not within " << tolerance << " of ("
           << expected.x << ", " << expected.y << ")";
}

// --- Scenes ------------------------------------------------------------------------------------

DelegateScene* DelegateScene::create() {
    return engine::createAndInit<DelegateScene>();
}

void DelegateScene::record(const std::string& callback, engine::Node* node, void* data) {
    // Whether a popup is showing is sampled during the callback, since by the time a test looks at
    // the call the answer may have changed.
    calls.push_back({callback, node, data, PopupDispatcher::getInstance()->isPopupShowing()});
}

void DelegateScene::onFirst(engine::Node* node, void* data) {
    record("first", node, data);
    // Calling an empty std::function throws, so the hook is optional only through this test. It
    // runs after record(), so a popup it shows or hides does not alter the entry for this call.
    if (whenFirstRuns) {
        whenFirstRuns();
    }
}

void DelegateScene::onSecond(engine::Node* node, void* data) {
    record("second", node, data);
}

void DelegateScene::showHowToPlayTutorial(engine::Node* sender) {
    // Help requests have their own list, so a test can check that calls stayed empty while Help
    // was pressed.
    helpSenders.push_back(sender);
}

PlainScene* PlainScene::create() {
    return engine::createAndInit<PlainScene>();
}

void PlainScene::onFirst(engine::Node* /*node*/, void* /*data*/) {
    ++firstCalls;
}

// --- Fixture -----------------------------------------------------------------------------------

PopupFixture::PopupFixture(const engine::Size& screen) : HeadlessFixture(screen) {}

void PopupFixture::SetUp() {
    // The base goes first: it prepares the folder and the engine that the steps below rely on.
    HeadlessFixture::SetUp();
    // The store follows the fixture's fresh writable folder.
    engine::SettingsStore::destroyInstance();
    ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
        "game_art-0001-default.plist"));
    ScreenManager::getInstance()->setScreenSize(screenSize());
    ScaleManager::getInstance()->setScaleValues(screenSize());
    // Sizes are registered before the scene runs, so they are in place before a test can show its
    // first popup.
    popups()->registerWindowSize(screenSize());
    scene_.reset(DelegateScene::create());
    runScene(scene_.get());
}

void PopupFixture::TearDown() {
    // The dispatcher goes first: hiding its popup touches the scene.
    PopupDispatcher::destroyInstance();
    // Drops the fixture's own reference, after which scene() returns null.
    scene_.reset();
    GameManager::destroyInstance();
    AudioManager::destroyInstance();
    engine::AudioEngine::destroyInstance();
    HeadlessFixture::TearDown();
    // Destroyed here as well as in SetUp, so settings held in memory do not carry over to whatever
    // test runs next.
    engine::SettingsStore::destroyInstance();
    ScreenManager::destroyInstance();
    ScaleManager::destroyInstance();
    engine::testing::Peek::purgeCachedFonts();
}

void PopupFixture::runScene(engine::Scene* scene) {
    // SetUp's call finds no running scene and starts the first one; a later call from a test
    // replaces it. The frame stepped at the end lets the change take effect. scene_ keeps its
    // reference meanwhile, so scene() stays usable after a replacement.
    auto* director = engine::Director::getInstance();
    if (director->getRunningScene()) {
        director->replaceScene(scene);
    } else {
        director->runWithScene(scene);
    }
    stepFrames(1);
}

void PopupFixture::stepSeconds(float seconds) {
    // Counts frames at 60 a second, rounded to the nearest: 0.25 s is 15 frames, 0.01 s is 1 and
    // 0.005 s is none. Rounding also keeps a product that lands just under a whole number from
    // losing a frame.
    stepFrames(static_cast<int>(std::lround(seconds * 60.f)));
}

void PopupFixture::tap(engine::Node* node) {
    ASSERT_NE(node, nullptr);
    const engine::Size size = node->getContentSize();
    // The middle is taken in the node's own space and then transformed, so the position and scale
    // of its parents are accounted for.
    const engine::Point world =
        node->convertToWorldSpace(engine::Point(size.width * 0.5f, size.height * 0.5f));
    const engine::Point view = engine::Node::convertWorldToView(world);
    auto* events = engine::Director::getInstance()->getEventDispatcher();
    // Both events carry the same touch id, which makes them one touch. No frame is stepped here: a
    // test that waits for an animation or a scheduled action must step afterwards.
    events->dispatchTouchBegan(1, view);
    events->dispatchTouchEnded(1, view);
}

// --- Scene-tree queries ------------------------------------------------------------------------

std::vector<engine::Node*> PopupFixture::descendants(engine::Node* root) {
    // Each child comes before its own descendants, and the root itself is left out: a root with
    // children A and B, where A holds C, gives A, C, B. A null root gives an empty list. The
    // pointers hold no references, so use them before the tree changes.
    std::vector<engine::Node*> found;
    if (!root) {
        return found;
    }
    for (engine::Node* child : root->getChildren()) {
        found.push_back(child);
        for (engine::Node* below : descendants(child)) {
            found.push_back(below);
        }
    }
    return found;
}

std::string PopupFixture::imageOf(const engine::Node* node) {
    engine::NodeDescription description;
    node->describe(description);
    return description.image;
}

engine::Label* PopupFixture::findLabel(engine::Node* root, const std::string& text) {
    // The first label whose whole text matches wins. The root is not looked at, even if it is a
    // label.
    for (engine::Node* node : descendants(root)) {
        auto* label = dynamic_cast<engine::Label*>(node);
        if (label && label->getString() == text) {
            return label;
        }
    }
    return nullptr;
}

std::vector<engine::Sprite*> PopupFixture::spritesShowing(engine::Node* root,
                                                          const std::string& image) {
    std::vector<engine::Sprite*> found;
    for (engine::Node* node : descendants(root)) {
        auto* sprite = dynamic_cast<engine::Sprite*>(node);
        if (sprite && imageOf(sprite) == image) {
            found.push_back(sprite);
        }
    }
    return found;
}

engine::Sprite* PopupFixture::childSprite(engine::Node* parent, const std::string& image) {
    // Looks at direct children only, unlike spritesShowing, and needs a parent that is not null.
    for (engine::Node* child : parent->getChildren()) {
        auto* sprite = dynamic_cast<engine::Sprite*>(child);
        if (sprite && imageOf(sprite) == image) {
            return sprite;
        }
    }
    return nullptr;
}

engine::MenuItem* PopupFixture::buttonCaptioned(engine::Node* root, const std::string& caption) {
    engine::Label* label = findLabel(root, caption);
    // The item must be the label's direct parent. Only the first label with this text is tried, so
    // the caption should be unique under the root.
    return label ? dynamic_cast<engine::MenuItem*>(label->getParent()) : nullptr;
}

int PopupFixture::countOfType(engine::Node* root, const std::string& type) {
    int count = 0;
    for (engine::Node* node : descendants(root)) {
        engine::NodeDescription description;
        node->describe(description);
        // Compares the type name the node reports about itself, so a derived class counts only if
        // it reports the same name.
        count += description.type == type ? 1 : 0;
    }
    return count;
}

}  // namespace popuptest
