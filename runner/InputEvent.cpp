// InputEvent: names and the line form shared by the verbose log and recordings.
#include "InputEvent.h"

#include <cstdio>

namespace runner {

// The switch names every kind and has no default, so a compiler that warns about unhandled enum
// values points here when a kind is added. The "?" is reached by a value outside the enum. The
// results are string literals, so callers may keep the pointer.
const char* kindName(InputEvent::Kind kind) {
    switch (kind) {
        case InputEvent::Kind::Down:
            return "down";
        case InputEvent::Kind::Move:
            return "move";
        case InputEvent::Kind::Up:
            return "up";
        case InputEvent::Kind::Cancel:
            return "cancel";
        case InputEvent::Kind::Background:
            return "background";
        case InputEvent::Kind::Foreground:
            return "foreground";
        case InputEvent::Kind::Key:
            return "key";
    }
    return "?";
}

std::string describe(const InputEvent& event) {
    // Ample: the longest word is ten letters, a float in %.9g takes at most 15 characters and an
    // int 11.
    char line[160];
    switch (event.kind) {
        case InputEvent::Kind::Down:
        case InputEvent::Kind::Move:
        case InputEvent::Kind::Up:
            // %.9g keeps every bit of a float, so a replay delivers exactly the same points.
            std::snprintf(line, sizeof line, "%s %.9g %.9g %d", kindName(event.kind),
                          static_cast<double>(event.point.x), static_cast<double>(event.point.y),
                          event.touchId);
            return line;
        case InputEvent::Kind::Cancel:
            std::snprintf(line, sizeof line, "cancel %d", event.touchId);
            return line;
        case InputEvent::Kind::Key:
            // A zero key is written as "?", since a NUL from %c would end the string right after
            // "key ".
            std::snprintf(line, sizeof line, "key %c", event.key ? event.key : '?');
            return line;
        case InputEvent::Kind::Background:
        case InputEvent::Kind::Foreground:
            break;
    }
    return kindName(event.kind);
}

char desktopKey(int character, const std::string& keys) {
    // Folds ASCII letters alone, whatever the locale: 'm' is 109, less 32 gives 77, 'M'. Digits
    // and key codes beyond char pass through unchanged.
    if (character >= 'a' && character <= 'z')
        character -= 'a' - 'A';
    for (char key : keys) {
        if (character == key)
            return key;
    }
    return 0;
}

}  // namespace runner
