// Autoplay: reading the scene, the finger's strategy and the frame-by-frame driver.
//
// Sections: the finger's strategy; reading the scene; the driver.
#include "Autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "GameManager.h"
#include "HunterBot.h"
#include "OutputFile.h"
#include "PopupDispatcher.h"
#include "Session.h"
#include "engine/director/Director.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/Menu.h"

namespace runner {

namespace {

using engine::Point;

constexpr int kTouchId = 0;
// A tap: down, then up this many frames later.
constexpr int kTapFrames = 2;
// A player reads a page or a popup before tapping it, and an animated item must come to rest.
constexpr float kTapDelay = 0.5f;
// A button that never sits still (a pulsing one) is tapped after this anyway.
constexpr float kRestlessTapDelay = 2.f;
// After "Hold Finger Down" appears.
constexpr float kPressDelay = 0.3f;
// Full-screen overlays and popup backgrounds cover at least this much of the screen.
constexpr float kFullScreenShare = 0.8f;
// Faster than any cat moves: a jump this big between frames is a cat put somewhere else.
constexpr float kTeleportScreensPerSecond = 6.f;
// Without a cat to measure, a catch radius of this fraction of the screen width.
constexpr float kFallbackCatRadius = 0.06f;
constexpr float kNoCatSafety = 1.0e6f;

float distanceToSegment(const Point& p, const Point& a, const Point& b) {
    const Point ab = b - a;
    const float length2 = ab.lengthSquared();
    if (length2 <= 0.f)
        return p.distance(a);
    const float t = std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / length2, 0.f, 1.f);
    return p.distance(a + ab * t);
}

// Where the cat will be after t seconds if it keeps going (no further than the look-ahead, and
// never off the screen: a leap ends at an edge).
Point catAt(const AutoplayCat& cat, float t, const engine::Size& screen,
            const FingerTuning& tuning) {
    const Point p = cat.at + cat.velocity * std::min(t, tuning.lookAhead);
    return Point(std::clamp(p.x, 0.f, screen.width), std::clamp(p.y, 0.f, screen.height));
}

float largestRadius(const std::vector<AutoplayCat>& cats, const engine::Size& screen) {
    float radius = 0.f;
    for (const AutoplayCat& cat : cats)
        radius = std::max(radius, cat.radius);
    return radius > 0.f ? radius : screen.width * kFallbackCatRadius;
}

}  // namespace

// --- The finger's strategy ----------------------------------------------------------------------

float safetyOf(const Point& point, const std::vector<AutoplayCat>& cats,
               const FingerTuning& tuning) {
    float safety = kNoCatSafety;
    for (const AutoplayCat& cat : cats) {
        const Point ahead = cat.at + cat.velocity * tuning.lookAhead;
        safety = std::min(safety, distanceToSegment(point, cat.at, ahead) - 2.f * cat.radius);
    }
    return safety;
}

std::vector<Point> candidatePoints(const engine::Size& screen, float catRadius,
                                   const FingerTuning& tuning) {
    const float margin =
        std::max(tuning.edgeMarginRadii * catRadius, 0.05f * std::min(screen.width, screen.height));
    const float left = std::min(margin, screen.width * 0.5f);
    const float bottom = std::min(margin, screen.height * 0.5f);
    const float width = screen.width - 2.f * left;
    const float height = screen.height - 2.f * bottom;
    const int columns = std::max(tuning.columns, 1);
    const int rows = std::max(tuning.rows, 1);
    std::vector<Point> points;
    points.reserve(static_cast<std::size_t>(columns * rows));
    for (int row = 0; row < rows; ++row) {
        const float v = rows == 1 ? 0.5f : static_cast<float>(row) / static_cast<float>(rows - 1);
        for (int column = 0; column < columns; ++column) {
            const float u =
                columns == 1 ? 0.5f : static_cast<float>(column) / static_cast<float>(columns - 1);
            points.emplace_back(left + u * width, bottom + v * height);
        }
    }
    return points;
}

namespace {

// The cats' ways after the finger arrives: one distance per cat, cheap.
float arrivalSafety(const Point& from, const Point& to, const std::vector<AutoplayCat>& cats,
                    const engine::Size& screen, const FingerTuning& tuning) {
    const float arrival = from.distance(to) / std::max(tuning.maxSpeed, 1.f);
    float safety = kNoCatSafety;
    for (const AutoplayCat& cat : cats) {
        const Point later = catAt(cat, arrival, screen, tuning);
        const Point last = catAt(cat, tuning.lookAhead, screen, tuning);
        safety = std::min(safety, distanceToSegment(to, later, last) - 2.f * cat.radius);
    }
    return safety;
}

// The cats on the way there, about one sample per frame of travel.
float pathSafety(const Point& from, const Point& to, const std::vector<AutoplayCat>& cats,
                 const engine::Size& screen, const FingerTuning& tuning) {
    const float length = from.distance(to);
    const float speed = std::max(tuning.maxSpeed, 1.f);
    const int samples = std::clamp(static_cast<int>(length / (speed / 60.f)), 1, 64);
    const float arrival = length / speed;
    float safety = kNoCatSafety;
    for (int i = 0; i < samples; ++i) {
        const float share = static_cast<float>(i) / static_cast<float>(samples);
        const Point finger = from + (to - from) * share;
        for (const AutoplayCat& cat : cats) {
            const Point where = catAt(cat, arrival * share, screen, tuning);
            safety = std::min(safety, finger.distance(where) - 2.f * cat.radius);
        }
    }
    return safety;
}

}  // namespace

float routeSafety(const Point& from, const Point& to, const std::vector<AutoplayCat>& cats,
                  const engine::Size& screen, const FingerTuning& tuning) {
    return std::min(arrivalSafety(from, to, cats, screen, tuning),
                    pathSafety(from, to, cats, screen, tuning));
}

Point safestPress(const std::vector<AutoplayCat>& cats, const engine::Size& screen,
                  const FingerTuning& tuning) {
    Point best(screen.width * 0.5f, screen.height * 0.5f);
    float bestSafety = -std::numeric_limits<float>::infinity();
    for (const Point& point : candidatePoints(screen, largestRadius(cats, screen), tuning)) {
        const float safety = safetyOf(point, cats, tuning);
        if (safety > bestSafety) {
            bestSafety = safety;
            best = point;
        }
    }
    return best;
}

Point nextTarget(const std::vector<AutoplayCat>& cats, const engine::Size& screen,
                 const Point& finger, const Point& target, const FingerTuning& tuning) {
    auto utility = [&](const Point& point) {
        return routeSafety(finger, point, cats, screen, tuning) -
               tuning.nearWeight * point.distance(finger);
    };
    // Branch and bound: the way there can only make a point worse than its arrival alone, so
    // the ways are walked best arrival first, until no arrival can beat the best point found.
    // Ties go to staying, then to the earlier point of the grid, whatever the order of the walk.
    const std::vector<Point> points = candidatePoints(screen, largestRadius(cats, screen), tuning);
    struct Bound {
        float value;
        std::size_t index;
    };
    std::vector<Bound> bounds;
    bounds.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const float cost = tuning.nearWeight * points[i].distance(finger);
        bounds.push_back({arrivalSafety(finger, points[i], cats, screen, tuning) - cost, i});
    }
    std::stable_sort(bounds.begin(), bounds.end(),
                     [](const Bound& a, const Bound& b) { return a.value > b.value; });
    Point best = finger;
    float bestUtility = utility(finger);
    std::size_t bestIndex = points.size();  // staying
    for (const Bound& bound : bounds) {
        if (bound.value < bestUtility)
            break;
        const Point& point = points[bound.index];
        const float cost = tuning.nearWeight * point.distance(finger);
        const float value =
            std::min(bound.value, pathSafety(finger, point, cats, screen, tuning) - cost);
        const bool earlier = bestIndex == points.size() ? false : bound.index < bestIndex;
        if (value > bestUtility || (value == bestUtility && earlier)) {
            bestUtility = value;
            best = point;
            bestIndex = bound.index;
        }
    }
    // Wandering between two nearly equal points looks nervous and gains nothing; but a target a
    // cat is coming for is left at once.
    const bool targetThreatened =
        routeSafety(finger, target, cats, screen, tuning) < largestRadius(cats, screen);
    if (targetThreatened || bestUtility > utility(target) + tuning.stickiness * screen.width)
        return best;
    return target;
}

Point stepToward(const Point& finger, const Point& target, float dt, float maxSpeed) {
    const Point way = target - finger;
    const float length = way.length();
    const float step = maxSpeed * std::max(dt, 0.f);
    if (length <= step)
        return target;
    return finger + way * (step / length);
}

std::string formatGameLine(const AutoplayGame& game) {
    return "game " + std::to_string(game.number) + ": level " + std::to_string(game.level) +
           ", score " + std::to_string(game.score) + ", " + game.explanation;
}

// --- Reading the scene --------------------------------------------------------------------------

struct AutoplayScene {
    engine::Size screen;
    std::vector<AutoplayCat> cats;
    std::vector<const engine::Node*> catNodes;  // parallel to cats
    std::vector<engine::MenuItem*> tappable;    // in drawing order: the last is on top
    bool holdPrompt = false;
    bool titlePrompt = false;
    PopupState popup = PopupStateNone;
};

namespace {

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

engine::Rect worldRect(const engine::Node* node) {
    const engine::Size& size = node->getContentSize();
    return node->getNodeToWorldTransform().applyToRect(
        engine::Rect(0.f, 0.f, size.width, size.height));
}

Point centreOf(const engine::Rect& rect) {
    return Point(rect.origin.x + rect.size.width * 0.5f, rect.origin.y + rect.size.height * 0.5f);
}

bool coversScreen(const engine::Rect& rect, const engine::Size& screen) {
    return rect.size.width * rect.size.height >= kFullScreenShare * screen.width * screen.height;
}

float catRadiusOf(const engine::Node* node) {
    if (const auto* hunter = dynamic_cast<const HunterBot*>(node))
        return hunter->getRadius();
    // Another kind of cat: half its smallest picture, about what a catch is measured with.
    float smallest = 0.f;
    for (const engine::Node* child : node->getChildren()) {
        const engine::Size size = child->getBoundingBox().size * node->getScaleY();
        const float side = std::min(size.width, size.height);
        if (side > 0.f && (smallest == 0.f || side < smallest))
            smallest = side;
    }
    return smallest * 0.5f;
}

bool isTappable(const engine::MenuItem* item) {
    if (!item->isEnabled() || item->getContentSize().width <= 0.f ||
        item->getContentSize().height <= 0.f) {
        return false;
    }
    const auto* menu = dynamic_cast<const engine::Menu*>(item->getParent());
    return !menu || menu->isEnabled();
}

void look(engine::Node* node, AutoplayScene& scene) {
    if (auto* item = dynamic_cast<engine::MenuItem*>(node)) {
        if (isTappable(item))
            scene.tappable.push_back(item);
        return;
    }
    if (auto* label = dynamic_cast<const engine::Label*>(node)) {
        const std::string& text = label->getString();
        scene.holdPrompt |= text == "Hold Finger Down";
        scene.titlePrompt |= startsWith(text, "Tap to Begin");
        return;
    }
    if (dynamic_cast<const engine::Sprite*>(node))
        return;
    engine::NodeDescription description;
    node->describe(description);
    if (description.type == "HunterBot") {
        AutoplayCat cat;
        cat.at = node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                                   : node->getPosition();
        cat.radius = catRadiusOf(node);
        scene.cats.push_back(cat);
        scene.catNodes.push_back(node);
    }
}

// Visits the visible nodes in drawing order without re-sorting the scene's own lists: children
// of negative z, the node, then the rest, equal z in order of arrival. Nothing is changed, so
// the walk never disturbs the frame that follows.
void walk(engine::Node* node, AutoplayScene& scene, int depth) {
    if (!node->isVisible() || depth > 256)
        return;
    const std::vector<engine::Node*> children = node->getChildrenInDrawingOrder();
    std::size_t next = 0;
    for (; next < children.size() && children[next]->getLocalZOrder() < 0; ++next)
        walk(children[next], scene, depth + 1);
    look(node, scene);
    if (std::find(scene.catNodes.begin(), scene.catNodes.end(), node) != scene.catNodes.end())
        return;  // a cat's own pictures hold nothing to tap
    for (; next < children.size(); ++next)
        walk(children[next], scene, depth + 1);
}

std::size_t runningActionsUnder(const engine::Node* node, int depth = 0) {
    std::size_t actions = node->getNumberOfRunningActions();
    if (depth < 256) {
        for (const engine::Node* child : node->getChildren())
            actions += runningActionsUnder(child, depth + 1);
    }
    return actions;
}

}  // namespace

// --- The driver ---------------------------------------------------------------------------------

Autoplay::Autoplay(std::unique_ptr<FrameDriver> clock, int games, FingerTuning tuning)
    : clock_(std::move(clock)), games_(games), tuning_(tuning) {}

Autoplay::~Autoplay() = default;

std::optional<float> Autoplay::nextFrame(Session& session) {
    if (done_)
        return std::nullopt;
    std::optional<float> delta = clock_->nextFrame(session);
    if (!delta)
        return std::nullopt;
    if (session.isInBackground()) {
        // Leaving the screen cancelled the finger; start again from what is shown on return.
        phase_ = Phase::Idle;
        tapFramesLeft_ = 0;
        lastDelta_ = *delta;
        return delta;
    }
    // The game's files are still arriving: a tap now would wait unanswered, and be repeated.
    if (session.isInputHeld()) {
        lastDelta_ = *delta;
        return delta;
    }
    AutoplayScene scene;
    engine::Director* director = engine::Director::getInstance();
    scene.screen = director->getVisibleSize();
    if (engine::Scene* running = director->getRunningScene())
        walk(running, scene, 0);
    scene.popup = PopupDispatcher::getInstance()->getPopupState();
    observe(scene, lastDelta_);
    act(scene, session, *delta);
    lastDelta_ = *delta;
    if (done_)
        return std::nullopt;
    return delta;
}

void Autoplay::observe(AutoplayScene& scene, float dt) {
    const float teleport = kTeleportScreensPerSecond * scene.screen.height;
    std::map<const engine::Node*, Point> positions;
    for (std::size_t i = 0; i < scene.cats.size(); ++i) {
        AutoplayCat& cat = scene.cats[i];
        auto last = lastCatPositions_.find(scene.catNodes[i]);
        if (last != lastCatPositions_.end() && dt > 0.f) {
            cat.velocity = (cat.at - last->second) / dt;
            if (cat.velocity.length() > teleport)
                cat.velocity = Point::ZERO;
        }
        positions[scene.catNodes[i]] = cat.at;
    }
    lastCatPositions_ = std::move(positions);
}

void Autoplay::act(const AutoplayScene& scene, Session& session, float dt) {
    idleSeconds_ += dt;
    if (idleSeconds_ > kStuckSeconds) {
        std::fprintf(stderr, "autoplay: no level started and no game ended for %.0f s; giving up\n",
                     static_cast<double>(kStuckSeconds));
        stuck_ = true;
        done_ = true;
        return;
    }
    if (!scene.holdPrompt)
        readySeconds_ = 0.f;
    if (phase_ == Phase::Tapping) {
        finishTap(session);
        return;
    }
    if (scene.popup == PopupStateGameComplete && !popupSeen_) {
        popupSeen_ = true;
        AutoplayGame game;
        game.number = ++gamesFinished_;
        game.level = levelsThisGame_;
        game.score = PopupDispatcher::getInstance()->getScore();
        game.explanation = GameManager::getInstance()->getGameoverExplanation();
        std::string whyNot;
        if (!writeStandardOutput(formatGameLine(game) + "\n", whyNot)) {
            // A game nobody hears about is a failed run, not a played one.
            std::fprintf(stderr, "autoplay: %s\n", whyNot.c_str());
            outputFailed_ = true;
            done_ = true;
            return;
        }
        levelsThisGame_ = 0;
        finishing_ = games_ > 0 && gamesFinished_ >= games_;
        madeProgress();
    } else if (scene.popup != PopupStateGameComplete) {
        popupSeen_ = false;
        popupStillSeconds_ = 0.f;
        popupActions_ = 0;
    }

    if (phase_ == Phase::Holding) {
        // Play has stopped: an overlay or a popup is up. Lifting now ends nothing.
        if (!scene.tappable.empty() || scene.popup != PopupStateNone) {
            lift(session);
            return;
        }
        keepHolding(scene, session, dt);
        return;
    }
    if (scene.popup == PopupStateGameComplete) {
        handleGameComplete(scene, session);
    } else if (!scene.tappable.empty()) {
        const engine::MenuItem* top = scene.tappable.back();
        tapWhenSettled(top, worldRect(top), session);
    } else if (scene.holdPrompt) {
        readySeconds_ += dt;
        if (readySeconds_ >= kPressDelay) {
            readySeconds_ = 0.f;
            ++levelsThisGame_;
            press(safestPress(scene.cats, scene.screen, tuning_), session);
            madeProgress();
        }
    } else if (scene.titlePrompt) {
        const engine::Rect whole(0.f, 0.f, scene.screen.width, scene.screen.height);
        tapWhenSettled(nullptr, whole, session);
    }
}

void Autoplay::handleGameComplete(const AutoplayScene& scene, Session& session) {
    // The popup's buttons, without its full-screen background: Play Again comes first.
    const engine::MenuItem* first = nullptr;
    for (const engine::MenuItem* item : scene.tappable) {
        if (!coversScreen(worldRect(item), scene.screen)) {
            first = item;
            break;
        }
    }
    if (!first)
        return;  // the buttons wake a moment after the popup opens
    if (!popupRead(first))
        return;
    if (finishing_) {
        done_ = true;
        return;
    }
    tapWhenSettled(first, worldRect(first), session);
}

void Autoplay::keepHolding(const AutoplayScene& scene, Session& session, float dt) {
    target_ = nextTarget(scene.cats, scene.screen, finger_, target_, tuning_);
    const Point next = stepToward(finger_, target_, dt, tuning_.maxSpeed);
    if (next == finger_)
        return;
    finger_ = next;
    InputEvent move{InputEvent::Kind::Move, kTouchId, engine::Node::convertWorldToView(finger_)};
    session.queue(move);
}

bool Autoplay::popupRead(const engine::Node* button) {
    if (popupReadingSeconds_ <= 0.f)
        return true;
    // The popup is the scene's child that holds the button.
    const engine::Node* popup = button;
    while (popup->getParent() && popup->getParent()->getParent())
        popup = popup->getParent();
    // Looping animations (a shine on the medal) run for ever: the entrance is over when the
    // number of running actions has stopped changing.
    const std::size_t actions = runningActionsUnder(popup);
    if (actions != popupActions_) {
        popupActions_ = actions;
        popupStillSeconds_ = 0.f;
        return false;
    }
    popupStillSeconds_ += lastDelta_;
    return popupStillSeconds_ >= popupReadingSeconds_;
}

bool Autoplay::tapWhenSettled(const engine::Node* item, const engine::Rect& rect,
                              Session& session) {
    if (!settlingValid_ || item != settling_) {
        settlingValid_ = true;
        settling_ = item;
        settlingRect_ = rect;
        waitedSeconds_ = 0.f;
        stillSeconds_ = 0.f;
        return false;
    }
    waitedSeconds_ += lastDelta_;
    if (rect == settlingRect_) {
        stillSeconds_ += lastDelta_;
    } else {
        settlingRect_ = rect;
        stillSeconds_ = 0.f;
    }
    if (stillSeconds_ < kTapDelay && waitedSeconds_ < kRestlessTapDelay)
        return false;
    // The same overlay may stay for the next page: it is waited for afresh.
    settlingValid_ = false;
    tap(centreOf(rect), session);
    return true;
}

void Autoplay::press(const Point& scenePoint, Session& session) {
    finger_ = scenePoint;
    target_ = scenePoint;
    phase_ = Phase::Holding;
    session.queue({InputEvent::Kind::Down, kTouchId, engine::Node::convertWorldToView(finger_)});
}

void Autoplay::lift(Session& session) {
    session.queue({InputEvent::Kind::Up, kTouchId, engine::Node::convertWorldToView(finger_)});
    phase_ = Phase::Idle;
}

void Autoplay::tap(const Point& scenePoint, Session& session) {
    press(scenePoint, session);
    phase_ = Phase::Tapping;
    tapFramesLeft_ = kTapFrames;
}

void Autoplay::finishTap(Session& session) {
    if (--tapFramesLeft_ > 0)
        return;
    lift(session);
}

std::unique_ptr<FrameDriver> makeAutoplay(std::unique_ptr<FrameDriver> clock,
                                          const Options& options) {
    auto autoplay = std::make_unique<Autoplay>(std::move(clock), options.games);
    autoplay->setPopupReadingSeconds(options.popupReadingSeconds);
    return autoplay;
}

}  // namespace runner
