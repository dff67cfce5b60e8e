// GameplayScene: the two teaching aids. The four welcome pages (first start, and Help on the
// game-complete popup) and the tips shown when the finger leaves the screen in the first level.
//
// Sections: welcome pages; tips.
#include <string>

#include "GameLevelDataController.h"
#include "GameManager.h"
#include "GameplayScene.h"
#include "HelperFunctions.h"
#include "NodeAnimations.h"
#include "ScaleManager.h"
#include "UIBuilder.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Texture2D.h"
#include "engine/sprites/Sprite.h"
#include "engine/storage/FileUtils.h"
#include "engine/text/Label.h"
#include "engine/ui/Menu.h"

namespace {

constexpr int kOverlayZOrder = 5;
constexpr std::uint8_t kWelcomeDimming = 230;
constexpr std::uint8_t kTipsDimming = 150;
const engine::Point kCentre(0.5f, 0.5f);

struct WelcomePage {
    const char* text;
    const char* image;
};

constexpr const char* kWelcomeTitle = "How to Play";
constexpr const char* kWelcomeBacking = "welcomeFlowBacking.png";
constexpr WelcomePage kWelcomePages[GameplayScene::kWelcomeSteps] = {
    {"Step One: Tap and hold screen", "Welcome_Flow1.png"},
    {"Step Two: Cats chase finger", "Welcome_Flow2.png"},
    {"Step Three: Move Finger quickly", "Welcome_Flow3.png"},
    {"Step Four: Don't get Caught", "Welcome_Flow4.png"},
};

// Black text laid out on a page's backing, in the backing's own units.
uibuilder::_LabelConfig pageText(engine::Sprite* backing) {
    uibuilder::_LabelConfig config;
    config.fontColor = engine::Color3B::BLACK;
    config.applyScale = false;
    config.relativeArea = backing->getBoundingBox().size;
    return config;
}

// A page's picture. The browser fetches the pictures of the pages under the first one behind
// the first frame: such a picture joins its page when it arrives, where it would have been placed
// now. Until then the page lies hidden under the first one, and the touch that would uncover it
// waits for the files too.
void addPicture(const std::string& image, engine::Sprite* backing) {
    uibuilder::_ImageConfig picture;
    picture.applyScale = false;
    picture.relativeArea = backing->getBoundingBox().size;
    picture.useSpriteFrame = 0.f;
    const engine::Point place(0.5f, 0.35f);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (!files->isArriving(image)) {
        uibuilder::addImage(image, place, backing, picture);
        return;
    }
    const engine::Point position = uibuilder::placeInArea(place, picture.relativeArea, backing);
    backing->retain();
    files->whenFilesArrive(
        [image, backing, position, anchor = picture.anchorPoint, zOrder = picture.zOrder] {
            // A page turned or closed meanwhile needs no picture.
            if (backing->getParent()) {
                if (engine::Sprite* sprite = engine::Sprite::create(image)) {
                    sprite->setAnchorPoint(anchor);
                    sprite->setPosition(position);
                    backing->addChild(sprite, zOrder);
                }
            }
            backing->release();
        });
}

}  // namespace

// --- Welcome pages ----------------------------------------------------------------------------

void GameplayScene::showHowToPlayTutorial(engine::Node* /*sender*/) {
    // Opened again (Help pressed twice in one frame): the pages already showing stay.
    if (welcomeOverlay) {
        return;
    }
    if (tapToBeginLabel) {
        tapToBeginLabel->stopAllActions();
        tapToBeginLabel->setString("Tap to Continue");
    }
    welcomeOverlay = addDimmingOverlay(&GameplayScene::welcomeFlowTapped, kWelcomeDimming);

    // Equal z-orders draw in order of arrival: the last page added, step one, lies on top.
    uibuilder::_ImageConfig backingConfig;
    backingConfig.applyScale = false;
    backingConfig.useSquareScale = false;
    backingConfig.useSpriteFrame = 0.f;
    backingConfig.zOrder = kOverlayZOrder;
    for (int step = kWelcomeSteps - 1; step >= 0; --step) {
        welcomeSteps[static_cast<std::size_t>(step)] =
            uibuilder::addImage(kWelcomeBacking, kCentre, this, backingConfig);
    }
    for (int step = 0; step < kWelcomeSteps; ++step) {
        const WelcomePage& page = kWelcomePages[step];
        addWelcomeFlowStep(kWelcomeTitle, page.text, page.image,
                           welcomeSteps[static_cast<std::size_t>(step)]);
    }
    for (engine::Sprite* backing : welcomeSteps) {
        ScaleManager::getInstance()->applyUniversalScale(backing, true, 1.f, true, true);
    }
    composeNextWelcomePage();
}

void GameplayScene::addWelcomeFlowStep(const std::string& title, const std::string& text,
                                       const std::string& image, engine::Sprite* backing) {
    if (!backing) {
        return;
    }
    uibuilder::addLabel(title, engine::Point(0.5f, 0.87f), 80.f, kFontName, backing,
                        pageText(backing));
    uibuilder::addLabel(text, engine::Point(0.5f, 0.72f), 32.f, kFontName, backing,
                        pageText(backing));
    addPicture(image, backing);
}

void GameplayScene::welcomeFlowTapped(engine::Node* /*sender*/) {
    int top = 0;
    while (top < kWelcomeSteps && !welcomeSteps[static_cast<std::size_t>(top)]) {
        ++top;
    }
    if (top == kWelcomeSteps) {
        return;
    }
    removeAndClear(welcomeSteps[static_cast<std::size_t>(top)]);
    composeNextWelcomePage();
    if (top < kWelcomeSteps - 1) {
        return;
    }
    GameManager::getInstance()->setFirstBootupComplete();
    removeAndClear(welcomeOverlay);
    // It stays still: the pulsing is not started again.
    if (tapToBeginLabel) {
        tapToBeginLabel->setString("Tap to Begin");
    }
}

// The popup's Help shows the pages in the frame it is pressed: while the popup is up their
// pictures go up a few rows a frame, and they are let go when the next game starts.
void GameplayScene::keepWelcomePagesUploaded(bool keep) {
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    auto apply = [cache, keep](const char* name) {
        if (keep) {
            cache->keepUploaded(name);
        } else {
            cache->letGo(name);
        }
    };
    apply(kWelcomeBacking);
    for (const WelcomePage& page : kWelcomePages) {
        apply(page.image);
    }
}

// The tap that takes the page on top away shows the one under it in a frame too short to draw
// it: it is composed ahead while the page is read. Under the last page is the title, whose
// prompt changes with that tap: nothing to compose.
void GameplayScene::composeNextWelcomePage() {
    engine::RenderContext* context = engine::RenderContext::getInstalled();
    if (!context) {
        return;
    }
    int top = 0;
    while (top < kWelcomeSteps && !welcomeSteps[static_cast<std::size_t>(top)]) {
        ++top;
    }
    if (top >= kWelcomeSteps - 1) {
        context->composeAheadWithout({});
        return;
    }
    context->composeAheadWithout({welcomeSteps[static_cast<std::size_t>(top)]});
}

// --- Tips -------------------------------------------------------------------------------------

void GameplayScene::showHowToPlayTips() {
    // They use the presentation's fields: nothing may be left in them.
    removeNextLevelHelpText();
    overlayButton = addDimmingOverlay(&GameplayScene::processImmediateGameOver, kTipsDimming);

    // The level controller is back at the first level here, so this is its duration.
    const float timer = GameManager::getInstance()->levelController->getTimer();
    const std::string seconds =
        HelperFunctions::getFormattedNumber(static_cast<int>(timer + 1e-10f) + 1, true);
    uibuilder::_LabelConfig tips;
    tips.fontColor = engine::Color3B::WHITE;
    tips.squeezeToFit = false;
    tips.zOrder = kOverlayZOrder;
    headlineLabel = uibuilder::addLabel(
        "Finger left screen area...\n\nHow to Play:\n 1. Tap and Hold Screen\n 2. Move Finger to "
        "Dodge Cats\n 3. Survive for " +
            seconds + " Seconds",
        engine::Point(0.5f, 0.6f), 40.f, kFontName, this, tips);

    uibuilder::_LabelConfig prompt;
    prompt.fontColor = engine::Color3B::WHITE;
    prompt.strokeSize = 1.f;
    prompt.zOrder = kOverlayZOrder;
    dismissLabel = uibuilder::addLabel("Tap 'Once' to Continue", engine::Point(0.5f, 0.3f), 25.f,
                                       kFontName, this, prompt);
    const float s = dismissLabel->getScale();
    NodeAnimations::beginPulsing(dismissLabel, s, s * 0.85f, true, true, 0.5f);
}
