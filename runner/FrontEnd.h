// FrontEnd: where the frames are shown and the input comes from: a desktop window or nothing
// at all (headless). The runner asks the same of each, so it has no branch of its own on which.
#pragma once

#include <functional>
#include <memory>

#include "Game.h"

namespace engine {
class RenderContext;
}

namespace runner {

class FrameDriver;
class Session;
struct Options;

// One frame of the run (input, logic, drawing); false once the run is over.
using FrameStep = std::function<bool()>;

class FrontEnd {
  public:
    // The program's name starts its messages; its title is the window's first.
    explicit FrontEnd(Program program);
    virtual ~FrontEnd();

    // Holds the video subsystem, makes the drawing context and installs it; false (with the
    // reason already printed) when there is nothing to draw into.
    virtual bool open(const Options& options, bool drawEveryFrame) = 0;
    // The sound the options ask for; without one the recording back end stays.
    virtual void configureAudio(const Options& options) = 0;
    // What paces a run with no script or recording: the frames asked for, or the real time.
    virtual std::unique_ptr<FrameDriver> clock(const Options& options) = 0;
    // A clock for the computer player that never runs out by itself.
    virtual std::unique_ptr<FrameDriver> endlessClock() = 0;

    // The player's keys and touches go to the session; the handlers point at it until
    // disconnect, which comes before the session ends.
    virtual void connect(Session&, bool /*verbose*/, bool /*keys*/, bool /*touches*/) {}
    virtual void disconnect() {}
    // Shows the application's own title once it has launched.
    virtual void retitle() {}
    // Whether Ctrl-C and SIGTERM arrive as a quit event (SDL's, in a window) rather than to
    // the runner's own handlers.
    virtual bool hearsStopAsQuit() const { return false; }
    // The events since the last frame; false once a quit was asked for.
    virtual bool pumpEvents() { return true; }
    // After a frame that began at frameStartSeconds: waits until the next one is due.
    virtual void pace(double /*frameStartSeconds*/) {}
    // Runs the steps until one says the run is over, each followed by pace.
    virtual void runLoop(const FrameStep& step);

    // Whether open made anything that shutting down must release.
    virtual bool opened() const { return context_ != nullptr; }
    // The context first, then whatever it drew into.
    virtual void close();

    engine::RenderContext& context() { return *context_; }

  protected:
    Program program_;
    std::unique_ptr<engine::RenderContext> context_;
};

// The window (in a page, the browser's), or headless when the options say so.
std::unique_ptr<FrontEnd> makeFrontEnd(const Options& options, const Program& program);

}  // namespace runner
