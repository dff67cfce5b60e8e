// Window geometry: the letterbox and the first window size keep the device's aspect.
#include <gtest/gtest.h>

#include "engine/platform/Window.h"

namespace engine {
namespace {

TEST(WindowGeometry, LetterboxKeepsTheAspectAndCentres) {
    struct Case {
        Size output;
        Size device;
        Rect expected;
    };
    const Case cases[] = {
        {{750, 1334}, {750, 1334}, {0, 0, 750, 1334}},
        {{1500, 1334}, {750, 1334}, {375, 0, 750, 1334}},  // bars left and right
        {{750, 2000}, {750, 1334}, {0, 333, 750, 1334}},   // bars above and below
        {{375, 667}, {750, 1334}, {0, 0, 375, 667}},       // half size
        {{1920, 1080}, {1080, 1920}, {656, 0, 608, 1080}},
        {{0, 0}, {750, 1334}, {0, 0, 0, 0}},  // minimised
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Window::letterbox(c.output, c.device), c.expected)
            << c.output.width << "x" << c.output.height;
    }
}

TEST(WindowGeometry, FirstWindowFitsNinetyPercentOfTheDisplay) {
    Size s = Window::initialWindowSize(Size(750, 1334), Size(1280, 1024));
    EXPECT_LE(s.height, 1024 * 0.9f);
    EXPECT_NEAR(s.width / s.height, 750.f / 1334.f, 0.005f);
    Size wide = Window::initialWindowSize(Size(1334, 750), Size(1280, 1024));
    EXPECT_LE(wide.width, 1280 * 0.9f);
    EXPECT_NEAR(wide.width / wide.height, 1334.f / 750.f, 0.005f);
    // A big display may show the device larger than life.
    EXPECT_GT(Window::initialWindowSize(Size(750, 1334), Size(3840, 2160)).height, 1334);
}

// After the window comes back with SDL still believing the button down, the first press is read
// from the real button: once it has been seen up, its next press is a touch.
TEST(WindowGeometry, ThePressSdlDropsAfterTheReturnIsReadFromTheRealButton) {
    using Stale = Window::StaleButton;
    struct Case {
        Stale state;
        bool sdlDown;
        bool reallyDown;
        Stale next;
        bool pressNow;
    };
    const Case cases[] = {
        {Stale::WaitForRelease, true, true, Stale::WaitForRelease, false},  // still held
        {Stale::WaitForRelease, true, false, Stale::WaitForPress, false},   // released away
        {Stale::WaitForPress, true, false, Stale::WaitForPress, false},
        {Stale::WaitForPress, true, true, Stale::None, true},       // the press SDL drops
        {Stale::WaitForRelease, false, false, Stale::None, false},  // SDL saw the release
        {Stale::WaitForPress, false, true, Stale::None, false},
        {Stale::None, true, true, Stale::None, false},
    };
    for (const Case& c : cases) {
        Window::StaleButtonStep step = Window::stepStaleButton(c.state, c.sdlDown, c.reallyDown);
        EXPECT_EQ(step.next, c.next) << int(c.state) << c.sdlDown << c.reallyDown;
        EXPECT_EQ(step.pressNow, c.pressNow) << int(c.state) << c.sdlDown << c.reallyDown;
    }
}

}  // namespace
}  // namespace engine
