// DesktopKeys: what the runner's own keys do. M switches the music and S the sound effects
// (stored, so the choice survives a restart), and a short note over the running scene says
// which switch changed and how.
#pragma once

#include <string>

namespace runner {

// The note's name in the scene, so that a newer note replaces an older one.
inline constexpr const char* kKeyNoteName = "keyNote";
// How long a note stays, fade included.
inline constexpr float kKeyNoteSeconds = 1.5f;

// key is one of the program's keys (gameProgram); any other value does nothing.
void applyDesktopKey(char key);

// "Music off", "Sound effects on", ... for the switch state after a press.
std::string keyNoteText(char key, bool switchedOn);

// Puts the note over the running scene for kKeyNoteSeconds; nothing without a scene.
void showKeyNote(const std::string& text);

}  // namespace runner
