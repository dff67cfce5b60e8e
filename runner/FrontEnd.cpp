// FrontEnd: the choice between them, and what they share.
#include "FrontEnd.h"

#include <utility>

#include "FramePacer.h"
#include "HeadlessFrontEnd.h"
#include "Options.h"
#include "WindowFrontEnd.h"
#include "engine/render/RenderContext.h"
#ifdef __EMSCRIPTEN__
#include "browser/BrowserFrontEnd.h"
#endif

namespace runner {

FrontEnd::FrontEnd(Program program) : program_(std::move(program)) {}

// Defined here, where RenderContext is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
FrontEnd::~FrontEnd() = default;

void FrontEnd::runLoop(const FrameStep& step) {
    for (;;) {
        // Taken before the step, so that pace can count the frame's own cost. The step that ends
        // the run is not paced.
        const double frameStart = steadySeconds();
        if (!step())
            break;
        pace(frameStart);
    }
}

void FrontEnd::close() {
    context_.reset();
}

std::unique_ptr<FrontEnd> makeFrontEnd(const Options& options, const Program& program) {
    // Asked before the platform is, so headless wins in a browser build too.
    if (options.headless)
        return std::make_unique<HeadlessFrontEnd>(program);
#ifdef __EMSCRIPTEN__
    return std::make_unique<BrowserFrontEnd>(program);
#else
    return std::make_unique<WindowFrontEnd>(program);
#endif
}

}  // namespace runner
