// UIToolkitFixture: a 1080 x 1920 screen with the scale and screen managers set, a running
// scene, test pictures (a sheet with "starburst.png" and "button_01.png" frames, standalone
// button files, a particle file) in a fresh folder on the search path, and optionally a
// headless renderer for labels drawn into render textures and for screenshots.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/render/RenderContext.h"
#include "engine/scene/Scene.h"
#include "engine/support/HeadlessFixture.h"

namespace uitest {

// A PNG read back into RGBA bytes; pixelAt uses scene coordinates (origin bottom-left).
using Capture = enginetest::CapturedImage;

class UIToolkitFixture : public ::testing::Test {
  protected:
    explicit UIToolkitFixture(bool withRenderer = false,
                              engine::Size screen = engine::Size(1080.f, 1920.f));

    void SetUp() override;
    void TearDown() override;

    // Frames of dt seconds through the Director (update, draw when a renderer is installed,
    // pool drain).
    void stepFrames(int n, float dt = 1.f / 60.f);
    // The running scene (made running in SetUp).
    engine::Scene* scene() const { return scene_; }
    // Draws the running scene now, writes it to the file (absolute, or in the test folder) and
    // reads it back; invalid without a renderer.
    Capture capture(const std::string& file);
    // The test folder, with a trailing slash.
    const std::string& folder() const { return folder_; }
    // The 13 particle definition files, each written with the test emitter.
    static const std::vector<std::string>& particleFileNames();

    engine::Size screen_;

  private:
    void writeTestAssets();

    bool withRenderer_;
    std::string folder_;
    std::unique_ptr<engine::RenderContext> context_;
    engine::Scene* scene_ = nullptr;
};

// Draw tests: the same with a headless renderer.
class UIDrawingFixture : public UIToolkitFixture {
  protected:
    UIDrawingFixture() : UIToolkitFixture(true) {}
};

}  // namespace uitest
