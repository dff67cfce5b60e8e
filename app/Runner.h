// Runner: starts the application in a window or headless and drives its frames from the
// window's clock, a script or a recording.
//
// The application is made by the caller (main.cpp), so the same runner serves any game.
#pragma once

#include <functional>
#include <memory>

#include "Options.h"

namespace engine {
class Application;
class RenderContext;
class Window;
struct KeyEvent;
}  // namespace engine

namespace runner {

class FrameDriver;
class RecordingWriter;
class Session;

using AppFactory = std::function<std::unique_ptr<engine::Application>(const Options&)>;
using KeyHandler = std::function<void(const engine::KeyEvent&)>;

// The whole program: parses the command line, runs, and returns the exit code
// (0 success, 1 a failure while running, 2 a bad command line, script or recording).
int runMain(int argc, const char* const* argv, const AppFactory& makeApp, KeyHandler onKey = {});

class Runner {
  public:
    explicit Runner(Options options);
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Keys pressed in the window (F11 and Escape are also handled by the window itself).
    void setKeyHandler(KeyHandler onKey) { onKey_ = std::move(onKey); }
    int run(const AppFactory& makeApp);

  private:
    int runSession(engine::Application& app, FrameDriver& driver);
    std::unique_ptr<FrameDriver> loadDriver(int& exitCode);
    void configureFiles();
    void configureAudio();
    bool openDisplay();
    void connectWindow(Session& session, bool acceptInput);
    void disconnectWindow();
    void retitleWindow();
    int loop(FrameDriver& driver, Session& session);
    void paceWindowFrame(double frameStartSeconds);
    bool writeFinalDump();
    void shutDown();

    Options options_;
    KeyHandler onKey_;
    std::unique_ptr<engine::Window> window_;
    std::unique_ptr<engine::RenderContext> context_;
    std::unique_ptr<RecordingWriter> recorder_;
};

}  // namespace runner
