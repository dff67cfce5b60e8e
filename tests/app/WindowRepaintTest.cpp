// A window under a private Xvfb, in this process: a frame that repeats the last one is neither
// drawn nor presented, and the window shows its frame again when the system asks (a resize, an
// expose after it was unmapped). Each check waits for what it expects, with a deadline only to
// fail instead of hanging.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/director/Director.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrame.h"
#include "support/XvfbDesktop.h"
#include "support/Zellivan.h"

namespace apptest {
namespace {

using namespace std::chrono_literals;

const engine::Size kDevice(200.f, 320.f);
constexpr auto kDeadline = 30s;

class WindowRepaintTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!desktop_.findTools()) {
            GTEST_SKIP() << "needs Xvfb and xdotool (scripts/install-deps installs them)";
        }
        // Video is started once a process: another test may have started it headless.
        if (SDL_WasInit(SDL_INIT_VIDEO) && std::string(SDL_GetCurrentVideoDriver()) != "x11") {
            GTEST_SKIP() << "SDL video already runs on another driver in this process";
        }
        dir_ = makeTempDir("window-repaint");
        ASSERT_TRUE(desktop_.start(dir_ + "/xvfb.err")) << readFile(dir_ + "/xvfb.err");
        setenv("DISPLAY", desktop_.display().c_str(), 1);
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        ASSERT_TRUE(engine::Window::holdVideoUntilExit(false));
        window_ = engine::Window::create("Repaint", kDevice);
        ASSERT_TRUE(window_);
        context_ = engine::RenderContext::createForWindow(window_->getSDLWindow(), kDevice, false);
        ASSERT_TRUE(context_);
        context_->install();
        engine::RenderContext* context = context_.get();
        window_->onRepaint = [context] { context->presentAgain(); };
        ASSERT_TRUE(writePicture(dir_ + "/cat.png"));
        scene_ = engine::Scene::create();
        scene_->retain();
        cat_ = engine::Sprite::create(dir_ + "/cat.png");
        ASSERT_TRUE(cat_);
        // In the top half: a window shown upside down would show it in the bottom half.
        cat_->setPosition(engine::Point(kDevice.width / 2.f, kDevice.height * 0.75f));
        cat_->setScale(3.f);
        scene_->addChild(cat_);
    }

    void TearDown() override {
        if (scene_)
            scene_->release();
        engine::Director::destroyInstance();
        engine::SpriteFrameCache::destroyInstance();
        engine::TextureCache::destroyInstance();
        context_.reset();
        window_.reset();
        desktop_.stop();
        if (!dir_.empty() && !HasFailure())
            std::filesystem::remove_all(dir_);
    }

    // A 20 x 20 picture of one warm colour.
    bool writePicture(const std::string& path) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 20, 20, 32, SDL_PIXELFORMAT_RGBA32);
        if (!s)
            return false;
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 230, 120, 30, 255));
        const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
        SDL_FreeSurface(s);
        return ok;
    }

    // The window's events, then a frame drawn (or skipped).
    void frame() {
        window_->pumpEvents();
        context_->drawScene(scene_);
    }

    // Frames until `done` holds; false when the deadline passes first.
    bool framesUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + kDeadline;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            frame();
            SDL_Delay(5);
        }
        return true;
    }

    // The window, read from the X server, shows the picture a quarter down its middle, and not
    // three quarters down.
    bool showsTheCat(const std::string& import, const std::string& window) {
        const std::string shot = dir_ + "/window.png";
        runProcess({import, "-window", window, shot}, {{"DISPLAY", desktop_.display()}}, 30s);
        SDL_Surface* loaded = IMG_Load(shot.c_str());
        if (!loaded)
            return false;
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        if (!rgba)
            return false;
        auto catAt = [rgba](int row) {
            const auto* p = static_cast<const std::uint8_t*>(rgba->pixels) + row * rgba->pitch +
                            (rgba->w / 2) * 4;
            return p[0] == 230 && p[1] == 120 && p[2] == 30;
        };
        const bool shown = catAt(rgba->h / 4) && !catAt(rgba->h * 3 / 4);
        SDL_FreeSurface(rgba);
        return shown;
    }

    std::string windowId() {
        std::string out = desktop_.xdotool({"search", "--name", "^Repaint$"});
        return out.substr(0, out.find('\n'));
    }

    XvfbDesktop desktop_;
    std::string dir_;
    std::unique_ptr<engine::Window> window_;
    std::unique_ptr<engine::RenderContext> context_;
    engine::Scene* scene_ = nullptr;
    engine::Sprite* cat_ = nullptr;
};

TEST_F(WindowRepaintTest, AStillFrameIsNotPresentedButTheWindowIsRepaintedWhenAsked) {
    frame();
    ASSERT_EQ(context_->getFramesDrawn(), 1u);
    for (int i = 0; i < 30; ++i)
        frame();
    EXPECT_EQ(context_->getFramesDrawn(), 1u) << "a frame that changed nothing was drawn";
    EXPECT_EQ(context_->getFramesSkipped(), 30u);

    cat_->setPosition(cat_->getPosition() + engine::Point(1.f, 0.f));
    frame();
    EXPECT_EQ(context_->getFramesDrawn(), 2u) << "a frame that moved the picture was skipped";

    const std::string window = windowId();
    ASSERT_FALSE(window.empty());

    // A resize: the letterbox is worked out again when the frame is shown, and not drawn again.
    desktop_.xdotool({"windowsize", window, "300", "400"});
    EXPECT_TRUE(framesUntil([&] { return context_->getViewport().size.height == 400.f; }))
        << "the resized window was not shown again";
    EXPECT_EQ(context_->getFramesDrawn(), 2u) << "showing it again drew the scene again";

    // Unmapped, the window's pixels are gone; mapped again, it is exposed and shown again.
    desktop_.xdotool({"windowunmap", window});
    ASSERT_TRUE(framesUntil([&] { return window_->isInBackground(); }));
    const std::uint64_t repaints = context_->getRepaints();
    desktop_.xdotool({"windowmap", window});
    // (Without a window manager the focus may stay away: the window can still count as being in
    // the background.)
    EXPECT_TRUE(framesUntil([&] { return context_->getRepaints() > repaints; }))
        << "the exposed window was not shown again";
    EXPECT_EQ(context_->getFramesDrawn(), 2u);
    const std::string import = findProgram("import");
    if (!import.empty()) {
        EXPECT_TRUE(framesUntil([&] { return showsTheCat(import, window); }))
            << "the window does not show the frame";
    }
}

}  // namespace
}  // namespace apptest
