// GameScript: a runner script built in code. The same steps are written out for the zellivan
// binary and played in-process (InProcessGame), so both see the same frames and input.
//
// Only whole frames are written ("frames N", never "wait S"), so nothing depends on how the
// runner rounds seconds.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace e2e {

// The device screen of every test (the runner's default).
inline constexpr float kScreenWidth = 750.f;
inline constexpr float kScreenHeight = 1334.f;
inline constexpr int kFramesPerSecond = 60;

struct ScriptStep {
    enum class Kind {
        Frames,
        Down,
        Move,
        Up,
        Cancel,
        Background,
        Foreground,
        Key,
        Screenshot,
        Dump
    };
    Kind kind = Kind::Frames;
    int frames = 0;       // Frames
    engine::Point point;  // Down, Move (view coordinates)
    int touchId = 0;      // Down, Move, Up, Cancel
    std::string path;     // Screenshot, Dump ("" = standard output)
    char key = 0;         // Key: a desktop key, 'M' or 'S'
};

class GameScript {
  public:
    GameScript& frames(int count);
    // Whole frames: ceil(seconds x 60).
    GameScript& seconds(double seconds);
    GameScript& down(engine::Point view, int touchId = 0);
    GameScript& move(engine::Point view, int touchId = 0);
    GameScript& up(int touchId = 0);
    GameScript& cancel(int touchId = 0);
    // Down, a frame, up, a frame.
    GameScript& tap(engine::Point view, int touchId = 0);
    GameScript& background();
    GameScript& foreground();
    // A desktop key: M switches the music, S the sound effects.
    GameScript& key(char key);
    GameScript& screenshot(const std::string& file);
    // To a file in the data folder, or to standard output (in order with the game's lines).
    GameScript& dump(const std::string& file = "");

    const std::vector<ScriptStep>& steps() const { return steps_; }
    std::string text() const;

  private:
    GameScript& add(ScriptStep step);
    std::vector<ScriptStep> steps_;
};

// The middle of the screen, in view coordinates.
inline engine::Point screenCentre() {
    return engine::Point(kScreenWidth * 0.5f, kScreenHeight * 0.5f);
}
// Scene space (y up) to view space (y down) and back.
inline engine::Point sceneToView(engine::Point scene) {
    return engine::Point(scene.x, kScreenHeight - scene.y);
}

}  // namespace e2e
