// WindowManager: asks an X display for a window manager that supports full screen (the
// extended window manager hints' check window and _NET_WM_STATE_FULLSCREEN).
//
// X11's headers define None, Bool, Status, Window and the like as macros and types: this file
// includes nothing of the engine but its own header.
#include "platform/sdl/WindowManager.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace engine {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

// Calls use(values, count) when the window's property holds 32-bit values of the type (Xlib
// hands them over as longs).
template <class Use>
void readProperty(Display* display, ::Window window, const char* name, Atom type, Use&& use) {
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(display, name, False);
    if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actualType, &format,
                           &count, &after, &data) == Success &&
        actualType == type && format == 32 && data) {
        use(reinterpret_cast<const long*>(data), count);
    }
    if (data)
        XFree(data);
}

::Window checkWindow(Display* display, ::Window window) {
    ::Window named = 0;
    readProperty(display, window, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW,
                 [&](const long* values, unsigned long count) {
                     if (count > 0)
                         named = static_cast<::Window>(values[0]);
                 });
    return named;
}

// A check window named by a window manager that has gone is no window: Xlib's own handler
// would end the process for asking about it.
int ignoreError(Display*, XErrorEvent*) {
    return 0;
}

bool askDisplay(Display* display) {
    const ::Window root = DefaultRootWindow(display);
    // A window manager that follows the hints names a check window on the root, and the check
    // window names itself.
    const ::Window manager = checkWindow(display, root);
    if (manager == 0 || checkWindow(display, manager) != manager)
        return false;
    const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    bool supported = false;
    readProperty(display, root, "_NET_SUPPORTED", XA_ATOM,
                 [&](const long* values, unsigned long count) {
                     for (unsigned long i = 0; i < count; ++i)
                         supported = supported || static_cast<Atom>(values[i]) == fullscreen;
                 });
    return supported;
}

}  // namespace

bool honoursFullscreenRequests(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return true;
    Display* display = info.info.x11.display;
    XSync(display, False);
    XErrorHandler previous = XSetErrorHandler(ignoreError);
    const bool honoured = askDisplay(display);
    XSync(display, False);
    XSetErrorHandler(previous);
    return honoured;
}

#else

bool honoursFullscreenRequests(SDL_Window*) {
    return true;
}

#endif

}  // namespace engine
