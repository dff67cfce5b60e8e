// HeadlessFrontEnd: the off-screen context and the fixed clock.
#include "HeadlessFrontEnd.h"

#include <cstdint>
#include <cstdio>
#include <limits>

#include "FrameDriver.h"
#include "Options.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Renderer.h"

namespace runner {

bool HeadlessFrontEnd::open(const Options& options, bool drawEveryFrame) {
    if (!engine::Window::holdVideoUntilExit(true))
        return false;
    context_ = engine::RenderContext::createHeadless(options.device);
    if (!context_) {
        std::fprintf(stderr, "%s: cannot start headless drawing\n", program_.name.c_str());
        return false;
    }
    // Frames nobody sees are not drawn; a screen capture asks for its frame.
    context_->setDrawEveryFrame(drawEveryFrame || options.drawEveryFrame);
    context_->getRenderer().setPlainDrawing(options.plainDrawing);
    context_->install();
    return true;
}

std::unique_ptr<FrameDriver> HeadlessFrontEnd::clock(const Options& options) {
    return std::make_unique<FixedFrames>(static_cast<std::uint64_t>(options.frames));
}

std::unique_ptr<FrameDriver> HeadlessFrontEnd::endlessClock() {
    return std::make_unique<FixedFrames>(std::numeric_limits<std::uint64_t>::max());
}

}  // namespace runner
