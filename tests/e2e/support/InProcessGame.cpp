// InProcessGame: launch, frame stepping and input as the runner does them; the safe finger.
#include "support/InProcessGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "AppDelegate.h"
#include "BotState.h"
#include "GameManager.h"
#include "GameplayScene.h"
#include "HunterBot.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderContext.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/SettingsStore.h"
#include "engine/text/Label.h"
#include "game/support/GameTeardown.h"
#include "game/support/Rand48Control.h"
#include "support/Process.h"

namespace e2e {

namespace {

// A fixed step for each frame, so what a script does depends on how many frames it plays and not
// on the clock.
constexpr float kFrameDelta = 1.f / 60.f;

}  // namespace

// The writable folder, search paths, default frame size, settings store and rand48 state belong to
// the whole process. They are set before the app launches at the end, so that the launch already
// meets them.
InProcessGame::InProcessGame(engine::Size device)
    : device_(device), folder_(apptest::makeTempDir("e2e-inprocess")) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->clearSearchPaths();
    files->addSearchPath(ZELLIVAN_ASSETS_DIR, true);
    // Dropped before the writable path changes, so the next use builds a store that reads the new,
    // empty folder instead of keeping an earlier game's values.
    engine::SettingsStore::destroyInstance();
    files->setWritablePath(folder_);
    engine::GLView::setDefaultFrameSize(device_);
    // lrand48 keeps one state for the process, so draws made by an earlier game here would
    // otherwise carry over into this one.
    resetLrand48ToProcessStart();
    // Pictures need a renderer to have a size (a button without one takes no touch); frames
    // are not drawn, as in the runner's headless mode.
    if (engine::Window::holdVideoUntilExit(true)) {
        context_ = engine::RenderContext::createHeadless(device_);
    }
    if (context_) {
        context_->setDrawEveryFrame(false);
        context_->install();
    } else {
        // This marks the test as failed but does not stop the constructor: the launch below goes
        // on with a null context_.
        ADD_FAILURE() << "no headless renderer";
    }

    engine::Director* director = engine::Director::getInstance();
    // The hook captures this, so it must not be called once this object is gone.
    director->setInputHook([this] { deliverPending(); });
    app_ = std::make_unique<AppDelegate>();
    app_->initGLContextAttrs();
    app_->applicationDidFinishLaunching();
}

// Taken down in dependency order: the game's singletons, the settings store, the app, and then the
// context they drew with. The folder goes last, when nothing should still write to it.
InProcessGame::~InProcessGame() {
    destroyGameSingletons();
    engine::SettingsStore::destroyInstance();
    app_.reset();
    // After everything drawn with it.
    context_.reset();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setWritablePath("");
    files->clearSearchPaths();
    // With an error_code the removal reports failure instead of throwing, which would end the
    // process inside a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

// played_ counts the steps already consumed, so the caller must keep passing the same script and
// only append to it. With 10 steps played and 2 appended, only steps 10 and 11 run; with nothing
// appended the call does nothing.
void InProcessGame::catchUp(const GameScript& script) {
    const std::vector<ScriptStep>& steps = script.steps();
    for (; played_ < steps.size(); ++played_) {
        play(steps[played_]);
    }
}

void InProcessGame::play(const ScriptStep& step) {
    switch (step.kind) {
        case ScriptStep::Kind::Frames:
            // The first of these frames delivers all the input queued so far; the others run with
            // an empty queue unless something is added. A count of zero leaves the queue waiting.
            for (int i = 0; i < step.frames; ++i) {
                frame();
            }
            break;
        case ScriptStep::Kind::Screenshot:
            // A screenshot step costs one frame of game time, so it must be played even though no
            // picture is wanted here. Queued input arrives with it.
            frame();
            break;
        case ScriptStep::Kind::Dump:
        case ScriptStep::Kind::Key:
            // The switches change what is heard and a note shown, never where anything goes.
            break;
        default:
            // Touches and foreground changes only wait here. Input at the end of a script has no
            // effect until a later step plays a frame.
            pending_.push_back(step);
            break;
    }
}

void InProcessGame::frame() {
    engine::Director* director = engine::Director::getInstance();
    // As the runner: a stopped loop still hears about the foreground.
    if (!director->isAnimating()) {
        // This empties the queue, so if the hook is also called during the same frame it finds
        // nothing to deliver twice.
        deliverPending();
    }
    director->mainLoop(kFrameDelta);
}

void InProcessGame::deliverPending() {
    std::vector<ScriptStep> steps;
    // The queue is emptied before anything is dispatched, so a nested call cannot deliver the same
    // step again and the loop walks a list that nobody else changes.
    steps.swap(pending_);
    engine::EventDispatcher* events = engine::Director::getInstance()->getEventDispatcher();
    for (const ScriptStep& step : steps) {
        switch (step.kind) {
            case ScriptStep::Kind::Down:
                events->dispatchTouchBegan(step.touchId, step.point);
                break;
            case ScriptStep::Kind::Move:
                events->dispatchTouchMoved(step.touchId, step.point);
                break;
            case ScriptStep::Kind::Up:
                // The runner lifts a touch where it last was.
                events->dispatchTouchEnded(step.touchId, lastPoint(step.touchId));
                break;
            case ScriptStep::Kind::Cancel:
                events->dispatchTouchCancelled(step.touchId);
                break;
            case ScriptStep::Kind::Background:
                // background_ makes the app's two callbacks alternate: a second Background in a
                // row, or a Foreground without a Background before it, is ignored.
                if (!background_) {
                    background_ = true;
                    events->cancelAllTouches();
                    app_->applicationDidEnterBackground();
                }
                break;
            case ScriptStep::Kind::Foreground:
                if (background_) {
                    background_ = false;
                    app_->applicationWillEnterForeground();
                }
                break;
            default:
                break;
        }
        // Up and Cancel leave the stored point alone. A Down at A, a Move to B and an Up therefore
        // end the touch at B, whatever point the Up step carries.
        if (step.kind == ScriptStep::Kind::Down || step.kind == ScriptStep::Kind::Move) {
            lastPoints_[step.touchId] = step.point;
        }
    }
}

engine::Point InProcessGame::lastPoint(int touchId) const {
    auto it = lastPoints_.find(touchId);
    // A finger that was never down or moved gives the default point.
    return it == lastPoints_.end() ? engine::Point() : it->second;
}

GameplayScene* InProcessGame::scene() const {
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (!running || running->getChildren().empty()) {
        return nullptr;
    }
    // Only the first child is looked at. When another screen stands there the cast gives nullptr,
    // so callers can use this to ask whether play is showing.
    return dynamic_cast<GameplayScene*>(running->getChildren().front());
}

const std::vector<HunterBot*>& InProcessGame::hunters() const {
    // This is the manager's own list, not a copy, so its contents can change with each frame
    // played.
    return GameManager::getInstance()->hunters;
}

namespace {

// Searches depth first, the node itself before its children, and returns the first label whose
// whole text is equal. It does not ask whether the label is visible.
const engine::Label* findLabel(const engine::Node* node, const std::string& text) {
    if (auto* label = dynamic_cast<const engine::Label*>(node);
        label && label->getString() == text) {
        return label;
    }
    for (const engine::Node* child : node->getChildren()) {
        if (const engine::Label* found = findLabel(child, text)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

std::optional<engine::Point> InProcessGame::viewPositionOfText(const std::string& text) const {
    const engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    const engine::Label* label = running ? findLabel(running, text) : nullptr;
    if (!label) {
        return std::nullopt;
    }
    // A label's position is in its parent's space, so the parent does the conversion to world
    // space before y is flipped.
    return toView(label->getParent()->convertToWorldSpace(label->getPosition()));
}

engine::Point InProcessGame::toView(engine::Point scene) const {
    // On a screen 480 high, scene y 100 becomes view y 380. Applying the flip twice gives the
    // first point back.
    return engine::Point(scene.x, device_.height - scene.y);
}

engine::Point InProcessGame::viewPositionOf(const HunterBot* hunter) const {
    return toView(hunter->getPosition());
}

engine::Point viewPositionOf(const HunterBot* hunter) {
    return sceneToView(hunter->getPosition());
}

// --- The safe finger -----------------------------------------------------------------------

namespace {

// How close the cat is to the point, now or later on its present leap; in cat radii.
float danger(const HunterBot* hunter, engine::Point p) {
    const engine::Point at = hunter->getPosition();
    float nearest = at.distance(p);
    const engine::Point direction = hunter->getDirection();
    if (hunter->getCurrentState() == BotStateFlying && direction != engine::Point()) {
        // The distance to the rest of the leap's line (only ahead of the cat).
        const engine::Point to = p - at;
        // The leap's direction is used as a unit vector. A cat at (0, 0) flying along (1, 0) is 50
        // from the point (30, 40), but along is 30 and the rest is (0, 40), so it will pass at 40.
        // With a radius of 20 the result is 2.
        const float along = to.dot(direction);
        if (along > 0.f) {
            nearest = std::min(nearest, (to - direction * along).length());
        }
    }
    return nearest / hunter->getRadius();
}

// The point of a grid over the screen (away from the edges the cats live on) that is
// farthest from every cat, in scene coordinates.
engine::Point safestPoint(const std::vector<HunterBot*>& hunters, engine::Size screen) {
    constexpr int kColumns = 15;
    constexpr int kRows = 27;
    constexpr float kMargin = 0.12f;
    engine::Point best;
    float bestScore = -1.f;
    for (int c = 0; c < kColumns; ++c) {
        for (int r = 0; r < kRows; ++r) {
            // The columns run from 12% to 88% of the width in 14 equal steps, so column 7 is the
            // middle; the rows divide the height the same way in 26 steps.
            const engine::Point p(
                screen.width * (kMargin + (1.f - 2.f * kMargin) * c / (kColumns - 1)),
                screen.height * (kMargin + (1.f - 2.f * kMargin) * r / (kRows - 1)));
            float score = std::numeric_limits<float>::max();
            for (const HunterBot* hunter : hunters) {
                score = std::min(score, danger(hunter, p));
            }
            // A tie keeps the earlier point. With no cats every score is the same maximum, so the
            // first grid point, at 12% of both sides, is returned.
            if (score > bestScore) {
                bestScore = score;
                best = p;
            }
        }
    }
    return best;
}

}  // namespace

bool keepFingerAwayFromCats(InProcessGame& game, GameScript& script,
                            const std::function<bool()>& done, int maxFrames) {
    // Outside the grid, so the first frame always writes a move.
    engine::Point held(-1.f, -1.f);
    for (int frame = 0; frame < maxFrames; ++frame) {
        if (done()) {
            return true;
        }
        const engine::Point view = game.toView(safestPoint(game.hunters(), game.device()));
        // A move is written only when the chosen spot changes; the finger otherwise stays where it
        // was last put.
        if (view != held) {
            script.move(view);
            held = view;
        }
        script.frames(1);
        game.catchUp(script);
    }
    // The loop asks before each frame, so the outcome of the last frame still has to be asked for
    // here.
    return done();
}

}  // namespace e2e
