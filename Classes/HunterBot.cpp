// HunterBot: set-up, the per-frame state machine, the three actions, keeping inside the screen
// and turning the sprites to match the edge and the leap.
//
// Sections: creation and set-up; floor spots; scene calls; per-frame update and catch test;
// pausing; moving; flying; edges; orientation; description.
#include "HunterBot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "AudioManager.h"
#include "DEVodeda.h"
#include "GameLevelDataController.h"
#include "GameManager.h"
#include "HelperFunctions.h"
#include "ScaleManager.h"
#include "ScreenManager.h"
#include "UIBuilder.h"
#include "UIConfig.h"
#include "engine/base/PortableMath.h"
#include "engine/sprites/Animation.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrame.h"

namespace {

constexpr const char* kCatsSheet = "cats-0001-default.plist";
constexpr const char* kCatsTexture = "cats-0001-default.png";
constexpr int kCatsBatchCapacity = 29;
constexpr int kWalkFrames = 6;
constexpr float kWalkFrameSeconds = 0.1f;
constexpr float kSpriteScale = 0.9f;
// The member initialiser in the header holds the same 4.0, but initCustom overwrites it with this
// value, so a change belongs here as well.
constexpr float kInitialTimeRemaining = 4.0f;

constexpr float kCatchFreezeSeconds = 0.5f;
constexpr const char* kScratchSound = "cat_scratch2.mp3";
constexpr const char* kCatchAttackSound = "cat_attack2.mp3";

constexpr float kPauseMinSeconds = 0.1f;
constexpr float kPauseMaxSeconds = 1.5f;
constexpr float kMoveMinSeconds = 0.2f;
constexpr float kMoveMaxSeconds = 2.2f;

// Floor spots, as fractions of the screen width.
constexpr float kFloorMin = 0.1f;
constexpr float kFloorMax = 0.9f;
// Used twice in getRandomGroundPosition: as the distance that counts as crowded, and as the margin
// cut from both ends of the chosen gap.
constexpr float kFloorClearance = 0.05f;
constexpr float kFloorNarrowestGap = 0.01f;

// The projection steps a tenth of a second of base fly speed at a time. A step always moves
// at least 0.7 of its length along the leading axis, so a real screen needs a few dozen steps;
// the cap only stops a degenerate screen from looping for ever.
constexpr float kProjectionStepSeconds = 0.1f;
constexpr int kMaxProjectionSteps = 100000;

// 180 divided by pi, kept in double so that the product is rounded to float only once.
constexpr double kDegreesPerRadian = 57.29577951308232;

// Looked up afresh on each call, so speeds and action weights come from the controller in place at
// that moment. Callers use the result without a check, so a controller must be set before a cat
// starts updating.
GameLevelDataController* levelController() {
    return GameManager::getInstance()->levelController;
}

// The frame name with the number filled in: "catwalk%d.png" and 3 give "catwalk3.png".
std::string numberedName(const char* pattern, int number) {
    // snprintf cuts a name that would need more than 63 characters and still ends it with a zero.
    // The pattern must hold exactly one int conversion.
    char name[64];
    std::snprintf(name, sizeof name, pattern, number);
    return name;
}

const char* visualStateName(HunterVisualState state) {
    switch (state) {
        case HunterVisualStateRelaxed:
            return "Relaxed";
        case HunterVisualStateSpooked:
            return "Spooked";
        case HunterVisualStateWalking:
            return "Walking";
        case HunterVisualStateFlying:
            return "Flying";
    }
    // Reached only by a value outside the enum. With no default case above, a compiler can still
    // warn when a new state is added without a name.
    return "Unknown";
}

const char* botStateName(BotState state) {
    switch (state) {
        case BotStateNone:
            return "None";
        case BotStatePausing:
            return "Pausing";
        case BotStateFlying:
            return "Flying";
        case BotStateMoving:
            return "Moving";
    }
    return "Unknown";
}

}  // namespace

// --- Creation and set-up -------------------------------------------------------------------

HunterBot* HunterBot::create() {
    // A failed init is deleted directly because the cat has not been handed to autorelease yet. On
    // success the caller gets an autoreleased cat, already set up by initCustom, and must attach
    // or retain it to keep it.
    auto* hunter = new HunterBot();
    if (!hunter->Node::init()) {
        delete hunter;
        return nullptr;
    }
    hunter->autorelease();
    hunter->initCustom();
    return hunter;
}

HunterBot::~HunterBot() = default;

// The template body can stay in this file because every use of it is here too. Null pointers are
// skipped, so a call made before the sprites exist changes nothing.
template <class Apply>
void HunterBot::forAllSprites(Apply apply) {
    for (engine::Sprite* sprite : {flyingSprite, relaxedSprite, spookedSprite, walkingSprite}) {
        if (sprite) {
            apply(sprite);
        }
    }
}

// Meant to run once per cat: each run adds four new sprites and a batch without removing earlier
// ones. The order matters further down, since scaling needs the sprites, radius needs the scaling,
// and the floor spot needs radius.
void HunterBot::initCustom() {
    justStartedHunting = false;
    lastActionWasFlight = false;
    needsTransformRefresh = false;
    returningToStart = false;
    freezeTime = 0.f;

    // Draw order matters: two draws for the sound, one for the variant, then the floor spot.
    attackSoundFile = AudioManager::getInstance()->getRandomAttackFilenameSFX();
    establishHuntingArea(ScreenManager::getInstance()->getScreenSize());
    currentState = BotStateNone;
    // lrand48 gives no negative numbers, so the remainder is 0 or 1 and the variant is 1 or 2.
    const int variant = static_cast<int>(lrand48() % 2) + 1;

    addSprites(variant);
    addWalkingSprite();
    runWalkAnimation();
    forAllSprites([](engine::Sprite* sprite) {
        ScaleManager::getInstance()->applyUniversalScale(sprite, true, kSpriteScale, true, true);
    });
    // Half the height of the spooked sprite after scaling. This one number serves every pose as
    // the distance kept from the edges and as the base of the catch range, so measuring before the
    // scaling would put the cat at the wrong height.
    radius = spookedSprite->getBoundingBox().size.height / 2.f;

    setVisualState(HunterVisualStateRelaxed);
    gameTimeRemaining = kInitialTimeRemaining;
    resetPosition();
}

void HunterBot::addSprites(int variant) {
    // These frames come from the main sheet, which start-up loads before any cat exists.
    const uibuilder::_ImageConfig config;
    // The sprite is created as a child of this cat, and the fallback gets the same z-order, so a
    // missing frame leaves the pointers usable by code that does not check them, such as the
    // radius measurement.
    auto add = [this, &config](const std::string& frame) {
        engine::Sprite* sprite = uibuilder::addImage(frame, engine::Point::ZERO, this, config);
        if (!sprite) {
            // Keep an empty sprite so every later step has something to turn and scale.
            sprite = engine::Sprite::create();
            addChild(sprite, config.zOrder);
        }
        return sprite;
    };
    relaxedSprite = add(numberedName("cat3_Relaxed%d.png", variant));
    spookedSprite = add("cat3_Spooked1.png");
    flyingSprite = add("cat3_Flying.png");
}

void HunterBot::addWalkingSprite() {
    engine::Node* batch = engine::SpriteBatchNode::create(kCatsTexture, kCatsBatchCapacity);
    if (!batch) {
        batch = engine::Node::create();
    }
    // Must come before the first lookup of a catwalk frame, both for the sprite below and for
    // runWalkAnimation, which initCustom calls next.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kCatsSheet);
    walkingSprite = engine::Sprite::createWithSpriteFrameName("catwalk0.png");
    if (!walkingSprite) {
        walkingSprite = engine::Sprite::create();
    }
    walkingSprite->setPosition(engine::Point::ZERO);
    batch->addChild(walkingSprite);
    addChild(batch);
}

// Started once during set-up and not restarted later: setVisualState only shows or hides the
// walking sprite, so a crawl may begin at whatever frame the loop has reached.
void HunterBot::runWalkAnimation() {
    std::vector<engine::SpriteFrame*> frames;
    auto* cache = engine::SpriteFrameCache::getInstance();
    for (int i = 0; i < kWalkFrames; ++i) {
        frames.push_back(cache->getSpriteFrameByName(numberedName("catwalk%d.png", i)));
    }
    engine::Animation* walk = engine::Animation::createWithSpriteFrames(frames, kWalkFrameSeconds);
    engine::Animate* animate = engine::Animate::create(walk);
    if (animate) {
        walkingSprite->runAction(engine::RepeatForever::create(animate));
    }
}

void HunterBot::setVisualState(HunterVisualState state) {
    visualState = state;
    // Hiding all four first means that at most one sprite is visible afterwards, whichever was
    // shown before. A value outside the enum leaves the cat hidden.
    forAllSprites([](engine::Sprite* sprite) { sprite->setVisible(false); });
    engine::Sprite* shown = nullptr;
    switch (state) {
        case HunterVisualStateRelaxed:
            shown = relaxedSprite;
            break;
        case HunterVisualStateSpooked:
            shown = spookedSprite;
            break;
        case HunterVisualStateWalking:
            shown = walkingSprite;
            break;
        case HunterVisualStateFlying:
            shown = flyingSprite;
            break;
    }
    if (shown) {
        shown->setVisible(true);
    }
}

void HunterBot::resetPosition() {
    setVisualState(HunterVisualStateRelaxed);
    // The height of the spot is radius, so this must not run before initCustom has measured it.
    setPosition(getRandomGroundPosition());
}

// The two distances bound the speed scaling in bufferFlyingSpeed; they do not limit how far a leap
// goes. An area of 320 by 568 gives a maximum of 568 and a minimum of 448.
void HunterBot::establishHuntingArea(engine::Size size) {
    huntingArea = size;
    maxFlightDistance = size.height;
    minFlightDistance = size.width * 1.4f;
}

// --- Floor spots ---------------------------------------------------------------------------

engine::Point HunterBot::getRandomGroundPosition() {
    const float width = ScreenManager::getInstance()->getScreenSize().width;
    float x = HelperFunctions::getRandomFloatInRange(kFloorMin, kFloorMax);

    std::vector<float> taken;
    // Only read: nothing in this walk adds or removes cats. The list may hold this cat too;
    // it counts when it is on the floor.
    for (HunterBot* other : GameManager::getInstance()->hunters) {
        if (other && other->onGround()) {
            // Stored as a fraction of the width so that it compares directly with x and the floor
            // limits.
            taken.push_back(other->getPositionX() / width);
        }
    }
    std::sort(taken.begin(), taken.end());

    // The first random x is kept unless a cat on the floor is closer than 0.05 of the width, so
    // the second draw below happens only on a crowded spot.
    const bool crowded = std::any_of(taken.begin(), taken.end(),
                                     [x](float v) { return std::fabs(x - v) < kFloorClearance; });
    if (crowded) {
        // The widest gap between neighbours and the floor's ends; ties keep the leftmost.
        float lo = kFloorMin;
        float hi = kFloorMin;
        const std::size_t n = taken.size();
        // With n cats there are n + 1 gaps, counting the two at the floor's ends. For cats at 0.3
        // and 0.5 the gaps are 0.2, 0.2 and 0.4; the last one wins, and after the clearance x is
        // drawn between 0.55 and 0.85.
        for (std::size_t i = 0; i <= n; ++i) {
            const float right = i == n ? kFloorMax : taken[i];
            const float left = i == 0 ? kFloorMin : taken[i - 1];
            if (right - left > hi - lo) {
                lo = left;
                hi = right;
            }
        }
        lo += kFloorClearance;
        hi -= kFloorClearance;
        // Cutting 0.05 from each side leaves too little when the widest gap is under about 0.11.
        // The draw then uses the whole floor and accepts that cats may overlap.
        if (lo > hi || hi - lo < kFloorNarrowestGap) {
            lo = kFloorMin;
            hi = kFloorMax;
        }
        x = HelperFunctions::getRandomFloatInRange(lo, hi);
    }
    return engine::Point(width * x, radius);
}

// --- Scene calls ---------------------------------------------------------------------------

void HunterBot::startHunting() {
    returningToStart = false;
    // A cat in mid-leap keeps its flying sprite; the next action it starts sets a new one.
    if (currentState != BotStateFlying) {
        setVisualState(HunterVisualStateSpooked);
    }
    // Read once by the next updateTimer that is not frozen, which offers a pause as the forced
    // action so that the hunt opens with one.
    justStartedHunting = true;
    // Calling startHunting again while the updates are running must not register the timer twice.
    if (!isScheduled(&HunterBot::updateTimer)) {
        schedule(&HunterBot::updateTimer);
    }
}

// The flag stays set until startHunting clears it. Meanwhile catches are off, a cat away from the
// floor keeps choosing flights to floor spots, and a cat on the floor keeps pausing in its relaxed
// pose.
void HunterBot::returnToStartingPosiiton() {
    // Takes effect at the next choice; a running action finishes first.
    returningToStart = true;
}

// --- Per-frame update and catch test -------------------------------------------------------

void HunterBot::updateTimer(float dt) {
    // Holds the cat after a catch. The update that brings freezeTime to zero or below still
    // returns, so action resumes one update later. Only this method reads freezeTime: timers set
    // with scheduleOnce are not held by it and may end a pause or a crawl meanwhile.
    if (freezeTime > 0.f) {
        freezeTime -= dt;
        return;
    }
    BotState forced = BotStateNone;
    if (justStartedHunting) {
        // Dropped when an action is still running at this first update.
        forced = BotStatePausing;
        justStartedHunting = false;
    }
    // The state switch below still runs in the update that makes a catch; the freeze takes hold
    // from the next one.
    checkForCaughtCursor();

    switch (currentState) {
        case BotStateNone:
            if (returningToStart) {
                // A flight home can meet a side wall before the floor. It then ends there, and
                // this line starts another flight on a later update, until the cat is on the
                // ground.
                currentState = onGround() ? BotStatePausing : BotStateFlying;
            } else {
                currentState = levelController()->generateNextWeightedAction(
                    gameTimeRemaining, forced, lastActionWasFlight);
                // Cleared after the controller has read it and before the action starts, because
                // initiateBotFlying sets it again. Clearing it later would wipe out the flight
                // just begun.
                lastActionWasFlight = false;
            }
            initiateChosenAction();
            // Runs after the action has started, since the orientation depends on the direction or
            // homePoint set there.
            updateSpriteTransform();
            break;
        case BotStatePausing:
            generalUpdate();
            break;
        case BotStateFlying:
            generalUpdate();
            updateBotFlying(dt);
            break;
        case BotStateMoving:
            generalUpdate();
            updateBotMoving(dt);
            break;
    }
}

// Carries out the refresh asked for in a corner, before the frame's movement. A cat crawling out
// of a corner is oriented in the corner on one update, takes its step, and on the next is oriented
// to the single edge it is now on, which leaves the flag clear.
void HunterBot::generalUpdate() {
    if (needsTransformRefresh) {
        needsTransformRefresh = false;
        updateSpriteTransform();
    }
}

void HunterBot::checkForCaughtCursor() {
    if (returningToStart) {
        return;
    }
    const engine::Point touch = ScreenManager::getInstance()->getLastTouchPosition();
    const float d = touch.distance(getPosition());
    // The range is the cat's full diameter, measured from its centre. With a radius of 20 a touch
    // 39 away is caught and one at exactly 40 is not. A touch still in range when the freeze ends
    // is caught again.
    if (d < 2.f * radius) {
        ScreenManager::getInstance()->cursorCaught(true);
        DEVodeda::vibrate(1);
        freezeTime = kCatchFreezeSeconds;
        AudioManager* audio = AudioManager::getInstance();
        audio->playSoundEffect(kScratchSound, false);
        audio->playSoundEffect(kCatchAttackSound, false);
    }
}

void HunterBot::initiateChosenAction() {
    switch (currentState) {
        case BotStatePausing:
            initiateBotPausing();
            break;
        case BotStateFlying:
            initiateBotFlying();
            break;
        case BotStateMoving:
            initiateBotMoving();
            break;
        case BotStateNone:
            break;
    }
}

// --- Pausing -------------------------------------------------------------------------------

void HunterBot::initiateBotPausing() {
    scheduleOnce(&HunterBot::endBotPausing,
                 HelperFunctions::getRandomFloatInRange(kPauseMinSeconds, kPauseMaxSeconds));
    // The same pause serves both moods: alert during the hunt, relaxed once the cat has been sent
    // back.
    setVisualState(returningToStart ? HunterVisualStateRelaxed : HunterVisualStateSpooked);
}

// Only frees the state; the next action is chosen by the next updateTimer that finds BotStateNone.
void HunterBot::endBotPausing(float) {
    currentState = BotStateNone;
}

// --- Moving --------------------------------------------------------------------------------

void HunterBot::initiateBotMoving() {
    const float duration = HelperFunctions::getRandomFloatInRange(kMoveMinSeconds, kMoveMaxSeconds);
    // Drawn before the edge is known, so every crawl uses one coin, even when the cat is on no
    // edge and the result goes unused.
    const bool coin = lrand48() % 2 == 1;
    // Floor and roof are tested before the walls, so a cat in a corner sets off sideways. If the
    // coin points it into the wall, updateBotMoving caps the step and ends the crawl, and a new
    // action is chosen.
    if (onGround() || onRoof()) {
        direction = engine::Point(coin ? 1.f : -1.f, 0.f);
    } else if (onWall()) {
        direction = engine::Point(0.f, coin ? 1.f : -1.f);
    }
    // On no edge the last direction is kept.
    scheduleOnce(&HunterBot::endBotMoving, duration);
    setVisualState(HunterVisualStateWalking);
}

// When an edge cuts the crawl short, its end timer has to be removed as well. Left in place it
// would fire later, set BotStateNone during some other action and break that off.
void HunterBot::updateBotMoving(float dt) {
    const engine::Point step = direction * dt * levelController()->getMoveSpeed();
    setPosition(getPosition() + step);
    if (capPosition()) {
        // Ran into a corner before its time was up.
        unschedule(&HunterBot::endBotMoving);
        endBotMoving(dt);
    }
}

void HunterBot::endBotMoving(float) {
    currentState = BotStateNone;
}

// --- Flying --------------------------------------------------------------------------------

void HunterBot::initiateBotFlying() {
    engine::Point target = ScreenManager::getInstance()->getLastTouchPosition();
    // homePoint is kept as well as used here, because updateSpriteTransform aims the sprites at it
    // for a flight home instead of at the last touch.
    if (returningToStart) {
        target = getRandomGroundPosition();
        homePoint = target;
    }
    // Aimed exactly at the centre this is (0, 0): updateBotFlying then ends the leap at once.
    direction = (target - getPosition()).getNormalized();
    // projectTargetDestToBounds reads direction, so direction must be set first. The projected
    // point is used only to choose the speed; the leap itself ends where capPosition first
    // corrects it.
    const engine::Point end = projectTargetDestToBounds(target);
    bufferFlyingSpeed(getPosition().distance(end));

    setVisualState(HunterVisualStateFlying);
    AudioManager::getInstance()->playSoundEffect(attackSoundFile, false);
    lastActionWasFlight = true;
}

engine::Point HunterBot::projectTargetDestToBounds(engine::Point target) const {
    const float step = levelController()->getFlySpeed() * kProjectionStepSeconds;
    engine::Point p = target;
    auto clampToArea = [this](engine::Point& q) {
        bool clamped = false;
        if (q.x < 0.f) {
            q.x = 0.f;
            clamped = true;
        } else if (q.x > huntingArea.width) {
            q.x = huntingArea.width;
            clamped = true;
        }
        if (q.y < 0.f) {
            q.y = 0.f;
            clamped = true;
        } else if (q.y > huntingArea.height) {
            q.y = huntingArea.height;
            clamped = true;
        }
        return clamped;
    };
    // The negated test also catches a step that is not a number, which a plain comparison with
    // zero would let through.
    if (direction == engine::Point::ZERO || !(step > 0.f)) {
        // Stepping would never reach an edge: the target itself, kept inside, is the end.
        clampToArea(p);
        return p;
    }
    for (int i = 0; i < kMaxProjectionSteps; ++i) {
        // Starts at the target and walks on past it along the line of the leap. With a fly speed
        // of 500 a step is 50, so a target at (300, 400) and direction (1, 0) in an area 320 wide
        // goes to x = 350 and is clamped to (320, 400).
        p += direction * step;
        if (clampToArea(p)) {
            break;
        }
    }
    return p;
}

// Long leaps run at full fly speed and shorter ones more slowly, down to a floor. In an area of
// 320 by 568, a distance of 900 is cut to 568 and gives the full speed, while 200 is raised to 448
// and gives about 0.79 of it. The area's height must not be zero, as it is the divisor.
void HunterBot::bufferFlyingSpeed(float distance) {
    if (distance > maxFlightDistance) {
        distance = maxFlightDistance;
    } else if (distance < minFlightDistance) {
        distance = minFlightDistance;
    }
    flightSpeed = distance / maxFlightDistance * levelController()->getFlySpeed();
}

// Direction and speed were fixed at take-off, so the cat flies straight on even if the finger
// moves. A cat on the floor aimed at a point below its own centre is capped at its first step and
// lands at once.
void HunterBot::updateBotFlying(float dt) {
    const engine::Point step = direction * dt * flightSpeed;
    setPosition(getPosition() + step);
    // A leap without a direction never meets an edge, so it ends at its first step.
    if (capPosition() || direction == engine::Point::ZERO) {
        endBotFlying();
    }
}

void HunterBot::endBotFlying() {
    GameManager::getInstance()->incrementCompletedAttacks();
    currentState = BotStateNone;
}

// --- Edges ---------------------------------------------------------------------------------

bool HunterBot::onRoof() const {
    return getPositionY() + radius == huntingArea.height;
}

// The exact comparison works because capPosition and getRandomGroundPosition store radius itself
// as the height, and crawling along the floor adds zero to it. Any code that places a cat on an
// edge must use the same value, or the cat counts as being on none.
bool HunterBot::onGround() const {
    return getPositionY() - radius == 0.f;
}

bool HunterBot::onLeftWall() const {
    return getPositionX() - radius == 0.f;
}

bool HunterBot::onRightWall() const {
    return getPositionX() + radius == huntingArea.width;
}

// The result tells the callers to end a crawl or a leap. With a radius of 20, a cat at (15, 10) is
// put at (20, 20). Standing exactly at the left wall or the floor is not a correction, so a cat
// may crawl along them or leap away without being stopped.
bool HunterBot::capPosition() {
    // Every test reads the position as it was on entry; a corner is fixed on both axes.
    const engine::Point p = getPosition();
    engine::Point capped = p;
    bool corrected = false;
    if (p.x - radius < 0.f) {
        capped.x = radius;
        corrected = true;
    }
    if (p.x + radius > huntingArea.width) {
        capped.x = huntingArea.width - radius;
        corrected = true;
    }
    if (p.y - radius < 0.f) {
        capped.y = radius;
        corrected = true;
    }
    if (p.y + radius > huntingArea.height) {
        capped.y = huntingArea.height - radius;
        corrected = true;
    }
    if (corrected) {
        setPosition(capped);
    }
    return corrected;
}

// --- Orientation ---------------------------------------------------------------------------

void HunterBot::updateSpriteTransform() {
    if (currentState == BotStateFlying) {
        const engine::Point aim =
            returningToStart ? homePoint : ScreenManager::getInstance()->getLastTouchPosition();
        const float radians = engine::math::atan2(aim.y - getPositionY(), aim.x - getPositionX());
        float a = static_cast<float>(static_cast<double>(radians) * kDegreesPerRadian);
        // Straight up and straight down, 90 and -90, fall to the unmirrored branch.
        if (-90.f < a && a < 90.f) {
            // Aiming right: the art faces left, so mirror it and turn the other way.
            flipAllSpritesX(true);
            // Both arms come to a rotation of 60 - a, give or take a full turn. For a = 45 the
            // steps are 135, -135 and 375, which is 15; for a = -45 they are -135, 135 and 105.
            a = a >= 0.f ? 180.f - a : -180.f - a;
            a = -a;
            rotateAllSprites(240.f - a);
        } else {
            flipAllSpritesX(false);
            rotateAllSprites(110.f - a);
        }
        // A leap can start from the roof, where the sprites were flipped upside down, so that flip
        // is taken off here.
        flipAllSpritesY(false);
        return;
    }

    const bool roof = onRoof();
    const bool ground = onGround();
    const bool left = onLeftWall();
    const bool right = onRightWall();
    // The first matching edge wins, which in a corner is the roof or the floor, the same
    // preference initiateBotMoving has. On no edge the rotation and vertical flip stay as they
    // were.
    if (roof) {
        flipAllSpritesY(true);
        rotateAllSprites(0.f);
    } else if (ground) {
        flipAllSpritesY(false);
        rotateAllSprites(0.f);
    } else if (left) {
        flipAllSpritesY(false);
        rotateAllSprites(90.f);
    } else if (right) {
        flipAllSpritesY(false);
        rotateAllSprites(-90.f);
    }

    const bool crawling = currentState == BotStateMoving;
    // One crawling direction per edge needs the mirrored art: down the left wall, up the right
    // wall, and rightwards on roof and floor. A pausing cat is shown unmirrored on every edge.
    const bool mirrored = crawling && ((left && direction == engine::Point(0.f, -1.f)) ||
                                       (roof && direction == engine::Point(1.f, 0.f)) ||
                                       (right && direction == engine::Point(0.f, 1.f)) ||
                                       (ground && direction == engine::Point(1.f, 0.f)));
    flipAllSpritesX(mirrored);

    const int edges = int(roof) + int(ground) + int(left) + int(right);
    if (edges >= 2) {
        // In a corner: orient again on the next update, for as long as it stays there.
        needsTransformRefresh = true;
    }
}

void HunterBot::flipAllSpritesX(bool flipped) {
    forAllSprites([flipped](engine::Sprite* sprite) { sprite->setFlippedX(flipped); });
}

void HunterBot::flipAllSpritesY(bool flipped) {
    forAllSprites([flipped](engine::Sprite* sprite) { sprite->setFlippedY(flipped); });
}

// Sets an absolute angle instead of adding to the last one, so the repeated refresh in a corner
// does not make the cat spin.
void HunterBot::rotateAllSprites(float degrees) {
    forAllSprites([degrees](engine::Sprite* sprite) { sprite->setRotation(degrees); });
}

// --- Description ---------------------------------------------------------------------------

void HunterBot::describe(engine::NodeDescription& out) const {
    // The base class fills the description first; the type and text set afterwards then stand.
    Node::describe(out);
    out.type = "HunterBot";
    out.text = std::string(visualStateName(visualState)) + "/" + botStateName(currentState);
}
