// FrontEnd: the choice between them, and what they share.
#include "FrontEnd.h"

#include "HeadlessFrontEnd.h"
#include "Options.h"
#include "WindowFrontEnd.h"
#include "engine/render/RenderContext.h"

namespace runner {

FrontEnd::~FrontEnd() = default;

void FrontEnd::close() {
    context_.reset();
}

std::unique_ptr<FrontEnd> makeFrontEnd(const Options& options) {
    if (options.headless)
        return std::make_unique<HeadlessFrontEnd>();
    return std::make_unique<WindowFrontEnd>();
}

}  // namespace runner
