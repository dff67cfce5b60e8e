// WindowManager: what the desktop around a window can do for it.
#pragma once

struct SDL_Window;

namespace engine {

// Whether something will show the window full screen when SDL asks: true on every desktop
// SDL drives except an X display without a window manager that knows full screen (Xvfb, a
// bare X session), where SDL's request goes unanswered and SDL believes the window is as large
// as the display when it is not.
bool honoursFullscreenRequests(SDL_Window* window);

}  // namespace engine
