// InputEvent: one piece of input for the game, queued until the start of the next frame.
#pragma once

#include <string>

#include "engine/base/Types.h"

namespace runner {

struct InputEvent {
    enum class Kind { Down, Move, Up, Cancel, Background, Foreground, Key };
    Kind kind = Kind::Down;
    int touchId = 0;
    engine::Point point;  // view coordinates: device pixels, origin top-left
    char key = 0;         // Key: one of the game's keys (Program::keys)

    bool isTouch() const { return kind <= Kind::Cancel; }
};

// "down", "move", ... as scripts and recordings spell them.
const char* kindName(InputEvent::Kind kind);
// Readable form for the verbose log and recordings: "down 10 20 0", "background".
std::string describe(const InputEvent& event);

// The highest touch id scripts and recordings may use.
inline constexpr int kMaxTouchId = 1000;
// 'm' or 'M' -> 'M' when keys (upper case, as scripts spell them) holds it; 0 for a key the
// game does not act on.
char desktopKey(int character, const std::string& keys);

// Coordinates further than this from the screen are certainly a mistake.
inline constexpr double kMaxCoordinate = 1.0e6;

}  // namespace runner
