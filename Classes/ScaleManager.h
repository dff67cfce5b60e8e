// ScaleManager: the factors that fit art drawn for a 750 x 1334 portrait screen onto the
// actual screen. All zero until the gameplay scene calls setScaleValues.
#pragma once

#include <memory>

#include "engine/base/Types.h"

namespace engine {
class Node;
}

class ScaleManager {
  public:
    static constexpr float kDesignWidth = 750.f;
    static constexpr float kDesignHeight = 1334.f;

    static ScaleManager* getInstance();
    // Forgets the instance (tests); the next getInstance starts at zero again.
    static void destroyInstance();

    void setScaleValues(engine::Size size);
    // Sets the requested axes outright to factor x multiplier; other axes keep their scale.
    void applyUniversalScale(engine::Node* node, bool useSquareScale, float multiplier = 1.f,
                             bool scaleX = true, bool scaleY = true) const;

    engine::Size getFullscreenScale() const { return fullscreenScale; }
    engine::Size getSquareScale() const { return engine::Size(squareScale, squareScale); }
    engine::Size getScreenSize() const { return screenSize; }

  private:
    ScaleManager() = default;
    friend std::default_delete<ScaleManager>;
    ~ScaleManager() = default;

    engine::Size screenSize;
    engine::Size fullscreenScale;
    float squareScale = 0.f;
};
