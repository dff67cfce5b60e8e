// Autoplay: a computer finger that plays whole games; our demo, soak test and benchmark workload.
//
// Each frame it reads the running scene the way a player sees it: the cats (nodes describing
// themselves as "HunterBot", with the catch radius they report), what can be tapped (visible,
// enabled menu items: overlays and buttons), the prompts ("Tap to Begin", "Hold Finger Down") and
// the game-complete popup. It taps through pages, presentations and popups, presses when the game
// asks for a held finger and then keeps the finger at the safest point near it, never lifting it,
// until play stops. The finger moves no faster than a quick human's. Nothing here is random, so a
// headless run plays the same games every time; its input goes through the session like any other,
// so --record keeps it.
//
// Sections: the finger's strategy (pure functions, tested on their own); the driver.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FrameDriver.h"
#include "Options.h"
#include "engine/base/Types.h"

namespace engine {
class Node;
}

namespace runner {

// --- The finger's strategy ----------------------------------------------------------------------
// Scene coordinates throughout (origin bottom-left, y up).

struct AutoplayCat {
    engine::Point at;
    engine::Point velocity;  // units per second, from the last two frames
    float radius = 0.f;      // a catch happens within twice this
};

struct FingerTuning {
    float maxSpeed = 2500.f;   // units per second: a quick human finger
    float lookAhead = 0.45f;   // seconds of a cat's current motion treated as dangerous
    float nearWeight = 0.3f;   // how much each unit of travel costs against safety
    float stickiness = 0.04f;  // fraction of the screen width a new target must gain
    int columns = 7;           // the coarse grid of candidate points
    int rows = 12;
    float edgeMarginRadii = 3.f;  // how far the grid keeps from the edges, in cat radii
};

// How far the point is from being caught by any cat: the distance to the stretch each cat will
// cover next, less its catch distance. Large is safe; without cats, a large constant.
float safetyOf(const engine::Point& point, const std::vector<AutoplayCat>& cats,
               const FingerTuning& tuning);

// The same for a finger going from one point to another as fast as it may: the closest any cat
// comes on the way (each cat moving on as it moves now), and after the arrival.
float routeSafety(const engine::Point& from, const engine::Point& to,
                  const std::vector<AutoplayCat>& cats, const engine::Size& screen,
                  const FingerTuning& tuning);

// The candidate points: a grid over the screen, kept away from the edges the cats crawl on.
std::vector<engine::Point> candidatePoints(const engine::Size& screen, float catRadius,
                                           const FingerTuning& tuning);

// Where to press: the safest candidate.
engine::Point safestPress(const std::vector<AutoplayCat>& cats, const engine::Size& screen,
                          const FingerTuning& tuning);

// The next target while holding: the best trade of safety against travel from the finger; the
// current target is kept unless another point is clearly better.
engine::Point nextTarget(const std::vector<AutoplayCat>& cats, const engine::Size& screen,
                         const engine::Point& finger, const engine::Point& target,
                         const FingerTuning& tuning);

// One frame's step from the finger toward the target, no longer than maxSpeed * dt.
engine::Point stepToward(const engine::Point& finger, const engine::Point& target, float dt,
                         float maxSpeed);

// --- The driver -------------------------------------------------------------------------------

// What one frame's look at the scene found (Autoplay.cpp).
struct AutoplayScene;

// One finished game, as the headless run reports it.
struct AutoplayGame {
    int number = 0;
    int level = 0;  // the level the game ended in, from 1
    int score = 0;
    std::string explanation;
};
// "game 1: level 3, score 4, Cats caught your finger"
std::string formatGameLine(const AutoplayGame& game);

class Autoplay : public FrameDriver {
  public:
    // clock gives every frame's delta (fixed headless, the real time in a window); games = 0
    // plays for ever.
    Autoplay(std::unique_ptr<FrameDriver> clock, int games, FingerTuning tuning = {});
    ~Autoplay() override;

    std::optional<float> nextFrame(Session& session) override;
    // How long the game-complete popup stays up after its last animation before the finger
    // plays again or the run ends (0, the default, as soon as its button is still).
    void setPopupReadingSeconds(float seconds) { popupReadingSeconds_ = seconds; }

    // 1 when the game stopped getting anywhere (a soak test's hang) or a game's line could not
    // be written, else 0.
    int exitCode() const override { return stuck_ || outputFailed_ ? 1 : 0; }

    // Seconds of game time in which no level started and no game ended, after which the run
    // gives up: taps alone are no progress, a button may do nothing.
    static constexpr float kStuckSeconds = 120.f;

  private:
    enum class Phase { Idle, Tapping, Holding };

    void observe(AutoplayScene& scene, float dt);
    void act(const AutoplayScene& scene, Session& session, float dt);
    void handleGameComplete(const AutoplayScene& scene, Session& session);
    void keepHolding(const AutoplayScene& scene, Session& session, float dt);
    // A tap on the point once the item there has sat still long enough.
    bool tapWhenSettled(const engine::Node* item, const engine::Rect& rect, Session& session);
    // False while the popup holding the button animates, and for the reading time after.
    bool popupRead(const engine::Node* button);
    void press(const engine::Point& scenePoint, Session& session);
    void lift(Session& session);
    void tap(const engine::Point& scenePoint, Session& session);
    void finishTap(Session& session);
    void madeProgress() { idleSeconds_ = 0.f; }

    std::unique_ptr<FrameDriver> clock_;
    int games_;
    FingerTuning tuning_;

    Phase phase_ = Phase::Idle;
    engine::Point finger_;  // scene coordinates of the finger while it is down
    engine::Point target_;
    int tapFramesLeft_ = 0;
    float lastDelta_ = 0.f;

    // What is waiting to be tapped, and since when it has not moved.
    bool settlingValid_ = false;
    const engine::Node* settling_ = nullptr;  // compared only, never dereferenced
    engine::Rect settlingRect_;
    float waitedSeconds_ = 0.f;
    float stillSeconds_ = 0.f;
    float readySeconds_ = 0.f;  // how long "Hold Finger Down" has been up

    std::map<const engine::Node*, engine::Point> lastCatPositions_;  // keys compared only

    float popupReadingSeconds_ = 0.f;
    float popupStillSeconds_ = 0.f;  // since the popup's last animation
    std::size_t popupActions_ = 0;   // running in the popup, at the last look
    bool popupSeen_ = false;
    int levelsThisGame_ = 0;
    int gamesFinished_ = 0;
    bool finishing_ = false;
    float idleSeconds_ = 0.f;
    bool stuck_ = false;
    bool outputFailed_ = false;
    bool done_ = false;
};

// The game's computer player for the runner: on the front end's clock, with the popup left up
// for reading when someone watches.
std::unique_ptr<FrameDriver> makeAutoplay(std::unique_ptr<FrameDriver> clock,
                                          const Options& options);

}  // namespace runner
