// ScaleManager: screen-to-art scale factors.
#include "ScaleManager.h"

#include <algorithm>

#include "engine/scene/Node.h"

namespace {

// Keeps one lazily created instance whose factors setScaleValues works out from the screen size
// and applyUniversalScale later writes to nodes, so the size must be set before nodes are scaled.
std::unique_ptr<ScaleManager>& instanceSlot() {
    static std::unique_ptr<ScaleManager> instance;
    return instance;
}

}  // namespace

ScaleManager* ScaleManager::getInstance() {
    auto& slot = instanceSlot();
    if (!slot) {
        slot.reset(new ScaleManager());
    }
    return slot.get();
}

void ScaleManager::destroyInstance() {
    instanceSlot().reset();
}

void ScaleManager::setScaleValues(engine::Size size) {
    screenSize = size;
    fullscreenScale = engine::Size(size.width / kDesignWidth, size.height / kDesignHeight);
    // The smaller factor keeps evenly scaled art within both axes: a 1500 x 2001 screen gives 2.0
    // and 1.5, so 1.5 is used.
    squareScale = std::min(fullscreenScale.width, fullscreenScale.height);
}

void ScaleManager::applyUniversalScale(engine::Node* node, bool useSquareScale, float multiplier,
                                       bool scaleX, bool scaleY) const {
    if (!node) {
        return;
    }
    const float factorX = useSquareScale ? squareScale : fullscreenScale.width;
    const float factorY = useSquareScale ? squareScale : fullscreenScale.height;
    if (scaleX) {
        node->setScaleX(factorX * multiplier);
    }
    if (scaleY) {
        node->setScaleY(factorY * multiplier);
    }
}
