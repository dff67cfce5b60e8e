// InProcessGame: the game launched in this process exactly as the runner launches it headless
// (same device, same fresh rand48 state, same frame delta, input delivered at the start of the
// next frame), without drawing. A script played here and by the binary gives the same game,
// so the test can look at the cats here to decide where the finger goes, and then check what
// the binary does with the script that came out.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/GameScript.h"

class AppDelegate;
class GameplayScene;
class HunterBot;

namespace engine {
class RenderContext;
}

namespace e2e {

class InProcessGame {
  public:
    // A fresh writable folder (nothing stored yet), the assets, and the launch on a screen of
    // that size (the runner's default unless told).
    explicit InProcessGame(engine::Size device = engine::Size(kScreenWidth, kScreenHeight));
    ~InProcessGame();
    InProcessGame(const InProcessGame&) = delete;
    InProcessGame& operator=(const InProcessGame&) = delete;

    // Plays the steps of the script not played yet.
    void catchUp(const GameScript& script);

    GameplayScene* scene() const;
    const std::vector<HunterBot*>& hunters() const;
    // Where the label showing this text is (a button's caption is its middle), in view
    // coordinates; nullopt when no label shows it.
    std::optional<engine::Point> viewPositionOfText(const std::string& text) const;
    const engine::Size& device() const { return device_; }
    // Scene space (y up) to view space (y down) on this game's screen.
    engine::Point toView(engine::Point scene) const;
    engine::Point viewPositionOf(const HunterBot* hunter) const;

  private:
    void play(const ScriptStep& step);
    void frame();
    void deliverPending();
    engine::Point lastPoint(int touchId) const;

    engine::Size device_;
    std::string folder_;
    std::unique_ptr<engine::RenderContext> context_;
    std::unique_ptr<AppDelegate> app_;
    std::vector<ScriptStep> pending_;
    std::map<int, engine::Point> lastPoints_;
    std::size_t played_ = 0;
    bool background_ = false;
};

// Holds finger 0 (already down) on the safest spot of the screen, frame by frame, until done()
// holds or maxFrames have passed: far from every cat and off the line of every leap. Each
// frame's move goes into the script and is played. Returns whether done() came true.
bool keepFingerAwayFromCats(InProcessGame& game, GameScript& script,
                            const std::function<bool()>& done, int maxFrames);

// Where a cat is on the screen now, in view coordinates of the runner's default screen.
engine::Point viewPositionOf(const HunterBot* hunter);

}  // namespace e2e
