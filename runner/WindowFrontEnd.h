// WindowFrontEnd: a desktop window whose mouse, fingers and keys are the player's, paced by
// vsync or, where there is none, by sleeping to the application's frame deadlines.
#pragma once

#include "FramePacer.h"
#include "FrontEnd.h"

namespace engine {
class Window;
}

namespace runner {

class WindowFrontEnd : public FrontEnd {
  public:
    explicit WindowFrontEnd(Program program);
    ~WindowFrontEnd() override;

    bool open(const Options& options, bool drawEveryFrame) override;
    void configureAudio(const Options& options) override;
    std::unique_ptr<FrameDriver> clock(const Options& options) override;
    std::unique_ptr<FrameDriver> endlessClock() override;
    void connect(Session& session, bool verbose, bool keys, bool touches) override;
    void disconnect() override;
    void retitle() override;
    bool hearsStopAsQuit() const override { return true; }
    bool pumpEvents() override;
    void pace(double frameStartSeconds) override;
    bool opened() const override { return FrontEnd::opened() || window_ != nullptr; }
    void close() override;

  private:
    std::unique_ptr<engine::Window> window_;
    FramePacer pacer_;
};

}  // namespace runner
