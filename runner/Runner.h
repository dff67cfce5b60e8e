// Runner: starts the application in a window or headless and drives its frames from the
// window's clock, a script or a recording.
//
// The game is the caller's (app/), so the same runner serves any game.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Game.h"
#include "Options.h"
#include "StartState.h"

namespace engine {
class Application;
}  // namespace engine

namespace runner {

class FrameDriver;
class FrontEnd;
class RecordingWriter;
class Session;

// One finished frame, for benchmarks: its number from 0, what it cost (input, logic and any
// drawing, measured around the whole frame) and whether it was drawn.
struct FrameTiming {
    std::uint64_t frame = 0;
    double seconds = 0.0;
    bool drawn = false;
};
using FrameObserver = std::function<void(const FrameTiming&)>;

// The whole program: parses the command line, runs, and returns the exit code
// (0 success, 1 a failure while running, 2 a bad command line, script or recording).
int runMain(int argc, const char* const* argv, const Game& game);

class Runner {
  public:
    explicit Runner(Options options);
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Called after every frame (benchmarks); the run is otherwise the same.
    void setFrameObserver(FrameObserver observer) { observer_ = std::move(observer); }
    // Headless runs skip frames nobody sees; a benchmark of drawing asks for every one.
    void setDrawEveryFrame(bool drawEveryFrame) { drawEveryFrame_ = drawEveryFrame; }
    // Told the exit code once the run is over (the dump and the recording written), or was
    // refused before its first frame.
    void setRunEndObserver(std::function<void(int exitCode)> observer) {
        onRunEnd_ = std::move(observer);
    }
    int run(const Game& game);
    // The recording so far, ending as it would if the run ended now ("" when not recording).
    std::string recordingSoFar() const;

  private:
    int startAndRun(const Game& game);
    int runSession(engine::Application& app, FrameDriver& driver, const Game& game);
    std::unique_ptr<FrameDriver> loadDriver(const Game& game, int& exitCode);
    std::unique_ptr<FrameDriver> loadReplay();
    void configureFiles();
    int loop(FrameDriver& driver, Session& session);
    int finishRun(FrameDriver& driver, Session& session);
    bool stepFrame(FrameDriver& driver, Session& session);
    void runObservedFrame(Session& session, float delta);
    bool writeFinalDump();
    void shutDown();

    Options options_;
    Program program_;  // the game's, from run on
    // Destroyed after the window, the renderer and the recorder: its private data folder goes
    // once nothing of the game can write there.
    ReplayStart replayStart_;
    std::optional<StartState> recordedStart_;
    FrameObserver observer_;
    std::function<void(int exitCode)> onRunEnd_;
    bool runEndTold_ = false;
    Session* session_ = nullptr;  // while the frames run
    bool drawEveryFrame_ = false;
    std::uint64_t observedFrames_ = 0;
    // Made once the options are final (a replay's device comes from its file).
    std::unique_ptr<FrontEnd> frontEnd_;
    std::unique_ptr<RecordingWriter> recorder_;
};

}  // namespace runner
