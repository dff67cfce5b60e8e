// ScriptPlayer: runs a checked script, one frame at a time, so that a window can keep
// showing frames and handling events between them.
#pragma once

#include <memory>
#include <string>

#include "FrameDriver.h"
#include "Script.h"

namespace runner {

class ScriptPlayer : public FrameDriver {
  public:
    // The name is the script file's, for messages.
    ScriptPlayer(Script script, std::string name);
    std::optional<float> nextFrame(Session& session) override;
    // 1 when a screenshot or a dump failed, else 0.
    int exitCode() const override;
    // Each dump or screenshot whose file cannot be written, a line each ("script.txt:LINE: ...").
    std::string refusedOutput() const override;

  private:
    void requestScreenshot(const ScriptCommand& command);
    void dump(const ScriptCommand& command);

    struct Captures {
        int pending = 0;
        int failed = 0;
    };
    Script script_;
    std::string name_;
    std::size_t next_ = 0;
    std::uint64_t framesLeft_ = 0;
    bool finished_ = false;
    int failures_ = 0;
    // Shared with the capture callbacks, which may outlive the player if the run stops early.
    std::shared_ptr<Captures> captures_ = std::make_shared<Captures>();
};

}  // namespace runner
