// HeadlessFixture: a test fixture with a Director, file search paths, a fresh writable folder and
// an installed headless RenderContext; helpers step frames and read pixels back from captures.
//
// Coordinates of CapturedImage::pixelAt are scene coordinates (origin bottom-left, y up, one unit
// per pixel): pixelAt(0, 0) is the bottom-left pixel of the screen. imagePixelAt uses the PNG's own
// rows (origin top-left, y down).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/render/RenderContext.h"

#include "engine/scene/Scene.h"

namespace enginetest {

// A PNG decoded into RGBA bytes.
class CapturedImage {
  public:
    // Empty (valid() false) when the file cannot be read.
    static CapturedImage load(const std::string& path);

    bool valid() const { return width_ > 0 && height_ > 0; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Scene coordinates: (0, 0) is the bottom-left pixel. Out of range: transparent black.
    engine::Color4B pixelAt(int x, int y) const;
    // Image coordinates: (0, 0) is the top-left pixel.
    engine::Color4B imagePixelAt(int column, int row) const;

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<engine::Color4B> pixels_;
};

// Colours equal within `tolerance` per channel (filtering and blending round differently on
// different renderers).
::testing::AssertionResult colorNear(const engine::Color4B& actual, const engine::Color4B& expected,
                                     int tolerance = 3);

// Writes a PNG of w x h pixels whose colour at (column, row) (image coordinates, row 0 on top)
// the function gives; returns false when it cannot.
bool writePNG(const std::string& path, int w, int h,
              const std::function<engine::Color4B(int column, int row)>& pixel);

bool writeTextFile(const std::string& path, const std::string& text);

// One frame of a sprite-sheet property list; empty strings leave the key out.
struct SheetFrameEntry {
    std::string name;
    std::string frame;  // "{{x,y},{w,h}}"
    bool rotated = false;
    std::string offset = "{0,0}";
    std::string sourceSize;
    std::string rawXml;  // extra keys, written as they are; a "rotated" key here replaces ours
};
// A sheet (format 2 key names) naming its texture; `size` "" leaves the metadata size out.
std::string sheetPlist(const std::string& textureFile, const std::string& size,
                       const std::vector<SheetFrameEntry>& frames);

// Uninstalls the context and lets it go after the Director, the frame and texture caches and the
// autorelease pool: their textures belong to its renderer. A null context is fine.
void releaseRenderContext(std::unique_ptr<engine::RenderContext>& context);

// Which renderer the fixture asks for.
enum class RendererChoice { Default, Software };

class HeadlessFixture : public ::testing::Test {
  protected:
    explicit HeadlessFixture(const engine::Size& screenSize = engine::Size(750.f, 1334.f),
                             RendererChoice renderer = RendererChoice::Default);
    ~HeadlessFixture() override;

    void SetUp() override;
    void TearDown() override;

    // Runs n frames of dt seconds each through the Director (update, draw, after-draw, drain).
    void stepFrames(int n, float dt = 1.f / 60.f);
    // A fresh scene handed to the Director (replacing any other) and returned. The Director
    // makes it the running scene at the start of the next frame; captureTo draws it at once.
    engine::Scene* runNewScene();
    // Draws the scene of the last runNewScene (else the running scene) as it is now (no time
    // passes), writes it to path (a bare name goes into the writable folder) and loads it back.
    CapturedImage captureTo(const std::string& path);

    // The writable folder, with a trailing slash; a fresh temporary folder for every test.
    const std::string& writablePath() const { return writablePath_; }
    engine::RenderContext& context() { return *context_; }
    const engine::Size& screenSize() const { return screenSize_; }
    // tests/engine/data, with a trailing slash.
    static std::string dataPath();

  private:
    engine::Size screenSize_;
    RendererChoice rendererChoice_;
    std::string writablePath_;
    std::unique_ptr<engine::RenderContext> context_;
    engine::RefPtr<engine::Scene> lastScene_;
};

}  // namespace enginetest
