// Session: the running application and the input waiting for the next frame.
//
// All input, from the window, a script or a recording, is queued and delivered in order at
// the start of the next frame; then that frame runs. A recording sees exactly what each frame
// delivered, so a replay that queues the same input before the same frames gets the same game.
#pragma once

#include <functional>
#include <vector>

#include "InputEvent.h"

namespace engine {
class Application;
}

namespace runner {

class RecordingWriter;
class TouchMarks;

class Session {
  public:
    Session(engine::Application& app, bool verbose);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Makes the Director deliver the queue at the start of every frame.
    void installInputHook();
    void setRecorder(RecordingWriter* recorder) { recorder_ = recorder; }
    // Marks that follow the fingers the game is given, kept on top of the running scene.
    void setTouchMarks(TouchMarks* marks) { marks_ = marks; }
    // What a key event does when its frame starts; without one, keys are dropped.
    void setKeyHandler(std::function<void(char key)> onKey) { onKey_ = std::move(onKey); }

    void queue(const InputEvent& event);
    // Input from the device (the window, the page): the moves of a finger between two frames
    // reach the game as one, where the finger is when the frame starts, as a phone's engine
    // delivers them (and a recording holds one move a frame).
    void queueFromDevice(const InputEvent& event);
    bool hasPendingInput() const { return !pending_.empty() || !held_.empty(); }
    // While held (the game's files are still on their way), touches and keys wait in order and
    // reach the game in the first frame after the hold ends; leaving the screen and coming back
    // are delivered at once.
    void setInputHeld(bool held);
    bool isInputHeld() const { return inputHeld_; }
    // One frame: the queued input, then the Director's frame with this delta.
    void runFrame(float delta);

    bool isInBackground() const { return background_; }
    engine::Application& getApplication() const { return app_; }

  private:
    void dropWhatTheGameIgnores();
    void deliverPending();
    void deliver(const InputEvent& event);

    engine::Application& app_;
    bool verbose_;
    bool background_ = false;
    std::vector<InputEvent> pending_;
    bool inputHeld_ = false;
    std::vector<InputEvent> held_;
    RecordingWriter* recorder_ = nullptr;
    TouchMarks* marks_ = nullptr;
    std::function<void(char key)> onKey_;
};

}  // namespace runner
