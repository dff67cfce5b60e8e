// HeadlessFixture: set-up and tear-down of a headless engine for drawing tests.
#include "support/HeadlessFixture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/SpriteFrame.h"
#include "engine/storage/FileUtils.h"

namespace enginetest {

using engine::Color4B;

// --- CapturedImage ----------------------------------------------------------------------------

CapturedImage CapturedImage::load(const std::string& path) {
    // Each early return hands back this image with zero width and height, which is what makes
    // valid() false and every pixel read transparent black.
    CapturedImage image;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        return image;
    }
    // RGBA32 means the bytes lie in memory as red, green, blue, alpha on either byte order, so the
    // loop below can read p[0] to p[3] as the channels whatever pixel format the PNG had.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        return image;
    }
    image.width_ = rgba->w;
    image.height_ = rgba->h;
    image.pixels_.resize(std::size_t(rgba->w) * std::size_t(rgba->h));
    SDL_LockSurface(rgba);
    for (int row = 0; row < rgba->h; ++row) {
        // Rows are stepped by pitch, not by width * 4, because SDL may pad each row; pixels_
        // itself is packed without padding.
        const auto* src = static_cast<const std::uint8_t*>(rgba->pixels) + row * rgba->pitch;
        for (int column = 0; column < rgba->w; ++column) {
            const std::uint8_t* p = src + column * 4;
            image.pixels_[std::size_t(row) * std::size_t(rgba->w) + std::size_t(column)] =
                Color4B(p[0], p[1], p[2], p[3]);
        }
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return image;
}

Color4B CapturedImage::imagePixelAt(int column, int row) const {
    // The column needs its own check: in a 32-pixel-wide image, column 32 of row 0 would otherwise
    // index element 32, which is the first pixel of row 1.
    if (column < 0 || row < 0 || column >= width_ || row >= height_) {
        return Color4B(0, 0, 0, 0);
    }
    return pixels_[std::size_t(row) * std::size_t(width_) + std::size_t(column)];
}

Color4B CapturedImage::pixelAt(int x, int y) const {
    // Flips y: in an image 32 high, y = 0 reads row 31 and y = 31 reads row 0. A y of 32 becomes
    // row -1, which imagePixelAt answers with transparent black, so no check is needed here.
    return imagePixelAt(x, height_ - 1 - y);
}

bool writePNG(const std::string& path, int w, int h,
              const std::function<Color4B(int column, int row)>& pixel) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        return false;
    }
    for (int row = 0; row < h; ++row) {
        // As in load, the surface's pitch gives the start of a row, and the RGBA32 layout fixes
        // the byte order written below.
        auto* dst = static_cast<std::uint8_t*>(surface->pixels) + row * surface->pitch;
        for (int column = 0; column < w; ++column) {
            Color4B c = pixel(column, row);
            std::uint8_t* p = dst + column * 4;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    return ok;
}

bool writeTextFile(const std::string& path, const std::string& text) {
    // Binary mode keeps newlines as they are, so the file holds exactly the bytes of the text.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The file is closed first, so a short write does not leak it, and a failure to flush buffered
    // bytes, which shows up only in fclose, also counts.
    return std::fclose(file) == 0 && ok;
}

std::string sheetPlist(const std::string& textureFile, const std::string& size,
                       const std::vector<SheetFrameEntry>& frames) {
    // Names and values go into the XML unescaped, so callers must pass text without characters
    // such as & or <.
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\"><dict>\n<key>frames</key><dict>\n";
    for (const SheetFrameEntry& f : frames) {
        xml += "<key>" + f.name + "</key><dict>\n";
        if (!f.frame.empty()) {
            xml += "<key>frame</key><string>" + f.frame + "</string>\n";
        }
        // Looks for the key's exact text, so that the frame's dict never gets two rotated keys; a
        // test can thus put a value of another type there through rawXml.
        if (f.rawXml.find("<key>rotated</key>") == std::string::npos) {
            xml += std::string("<key>rotated</key>") + (f.rotated ? "<true/>" : "<false/>") + "\n";
        }
        if (!f.offset.empty()) {
            xml += "<key>offset</key><string>" + f.offset + "</string>\n";
        }
        if (!f.sourceSize.empty()) {
            xml += "<key>sourceSize</key><string>" + f.sourceSize + "</string>\n";
        }
        xml += f.rawXml + "</dict>\n";
    }
    xml += "</dict>\n<key>metadata</key><dict>\n<key>format</key><integer>2</integer>\n";
    xml += "<key>textureFileName</key><string>" + textureFile + "</string>\n";
    if (!size.empty()) {
        xml += "<key>size</key><string>" + size + "</string>\n";
    }
    xml += "</dict>\n</dict></plist>\n";
    return xml;
}

::testing::AssertionResult colorNear(const Color4B& actual, const Color4B& expected,
                                     int tolerance) {
    // The channels are widened to int before subtracting, so the difference can be negative: with
    // tolerance 3, 250 against 253 passes and 250 against 254 fails.
    auto near = [tolerance](int a, int b) { return std::abs(a - b) <= tolerance; };
    if (near(actual.r, expected.r) && near(actual.g, expected.g) && near(actual.b, expected.b) &&
        near(actual.a, expected.a)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "colour (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b) << ", "
           << int(actual.a) << ") is not within " << tolerance << " of (" << int(expected.r) << ", "
           << int(expected.g) << ", " << int(expected.b) << ", " << int(expected.a) << ")";
}

void releaseRenderContext(std::unique_ptr<engine::RenderContext>& context) {
    if (context) {
        context->uninstall();
    }
    engine::Director::destroyInstance();
    engine::SpriteFrameCache::destroyInstance();
    engine::TextureCache::destroyInstance();
    // Draining comes after the singletons and before the context goes, so objects that only the
    // pool still holds are let go while the renderer exists.
    engine::AutoreleasePool::getInstance().drain();
    context.reset();
}

// --- HeadlessFixture --------------------------------------------------------------------------

HeadlessFixture::HeadlessFixture(const engine::Size& screenSize, RendererChoice renderer)
    : screenSize_(screenSize), rendererChoice_(renderer) {}

HeadlessFixture::~HeadlessFixture() = default;

std::string HeadlessFixture::dataPath() {
    return std::string(ZELLIVAN_SOURCE_DIR) + "/tests/engine/data/";
}

namespace {

// SDL's video stays up for the whole test program instead of starting and stopping with every
// test's context.
void keepVideoUp() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    // The hint must be set before the video subsystem starts, since SDL picks its driver then.
    // Override priority makes it win over a driver named in the environment.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    // SDL counts the starts of a subsystem, so this one, never matched by a quit here, keeps video
    // running when a context gives up its own.
    SDL_InitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace

void HeadlessFixture::SetUp() {
    keepVideoUp();
    std::string pattern =
        (std::filesystem::temp_directory_path() / "zellivan-draw-XXXXXX").string();
    // mkdtemp replaces the X's in place, hence the writable buffer. If it fails, the assertion
    // leaves SetUp, GoogleTest skips the test body and still runs TearDown, which copes with an
    // empty path and a null context.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "cannot make a temporary folder";
    writablePath_ = pattern + "/";

    auto* files = engine::FileUtils::getInstance();
    // FileUtils is one shared instance, so paths left from elsewhere are cleared before the test's
    // own are added.
    files->clearSearchPaths();
    files->addSearchPath(dataPath(), false);
    files->addSearchPath(ZELLIVAN_ASSETS_DIR, true);
    files->setWritablePath(writablePath_);

    engine::Director::getInstance()->setWinSize(screenSize_);
    if (rendererChoice_ == RendererChoice::Software) {
        // SDL reads this hint when a renderer is created, so it is set just before that and reset
        // right after; a later fixture that asks for the default is then not given the software
        // renderer.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    }
    context_ = engine::RenderContext::createHeadless(screenSize_);
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    ASSERT_NE(context_, nullptr) << "no headless renderer";
    context_->setDrawEveryFrame(true);
    context_->install();
}

void HeadlessFixture::TearDown() {
    // The fixture's own hold on the scene goes first, so that it does not keep nodes and their
    // textures alive past the renderer.
    lastScene_.reset();
    releaseRenderContext(context_);
    // An empty path means SetUp made no folder, so there is nothing to remove. The error code
    // keeps a failed removal from throwing out of the tear-down.
    if (!writablePath_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(writablePath_, ignored);
    }
    engine::FileUtils::getInstance()->setWritablePath("");
    engine::FileUtils::getInstance()->clearSearchPaths();
}

void HeadlessFixture::stepFrames(int n, float dt) {
    for (int i = 0; i < n; ++i) {
        engine::Director::getInstance()->mainLoop(dt);
    }
}

engine::Scene* HeadlessFixture::runNewScene() {
    engine::Scene* scene = engine::Scene::create();
    auto* director = engine::Director::getInstance();
    // The stack is checked as well because a scene handed over before the first frame is not
    // running yet; a second call at that point must still replace it.
    if (director->getRunningScene() || director->getSceneStackSize() > 0) {
        director->replaceScene(scene);
    } else {
        director->runWithScene(scene);
    }
    // Remembered so that captureTo can draw this scene before the Director has made it the running
    // one.
    lastScene_.reset(scene);
    return scene;
}

CapturedImage HeadlessFixture::captureTo(const std::string& path) {
    std::string full = engine::FileUtils::getInstance()->writablePathFor(path);
    engine::Scene* scene =
        lastScene_ ? lastScene_.get() : engine::Director::getInstance()->getRunningScene();
    context_->drawScene(scene);
    if (!context_->writeLastFrameToPNG(full)) {
        // A non-fatal failure, because fatal assertions cannot be used in a function that returns
        // a value. The test goes on with an invalid image.
        ADD_FAILURE() << "could not write " << full;
        return {};
    }
    return CapturedImage::load(full);
}

}  // namespace enginetest
