// RawSceneBench: what SDL2 alone costs for the game's pictures, none of our engine involved, so
// the engine's frames have a yardstick measured on the same machine in the same run:
//   clear        the target cleared and nothing drawn
//   floor        one opaque full-screen picture copied 1:1 (the least a frame can cost)
//   plain-play   the room scaled from 750 x 1334 to the screen with linear filtering
//   plain-popup  that room, a full-screen dimming plate and the game-complete backing over it,
//                blended, the way a popup frame is drawn without the engine's still layer
//   first-page   the first How to Play page's backing and picture, scaled and blended, over the
//                room already at the screen's size copied 1:1: new art a first start's first
//                frame cannot do without (it also dims the room around the page)
//   popup-coming the full-screen plate and the game-complete backing alone, blended over what
//                the target holds: what a frame of the popup fading in cannot do without when
//                the room under it comes by a copy
// Each frame is drawn into a screen-size target, as the engine does, and waited for (glFinish).
//
//   RawSceneBench [--threads N] [--size WxH] [--frames N]
//
// --threads sets LP_NUM_THREADS (llvmpipe's threads) before the GL driver loads. Prints one line
// per scene: "<scene> <mean ms> <best ms> <first frame ms>" (the first frame of a scene pays for
// llvmpipe compiling the shaders of its states).
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Options {
    int width = 1080;
    int height = 1920;
    int frames = 120;
    const char* threads = nullptr;
};

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--threads") == 0) {
            o.threads = argv[i + 1];
        } else if (std::strcmp(argv[i], "--size") == 0) {
            if (std::sscanf(argv[i + 1], "%dx%d", &o.width, &o.height) != 2)
                return false;
        } else if (std::strcmp(argv[i], "--frames") == 0) {
            o.frames = std::max(1, std::atoi(argv[i + 1]));
        } else {
            return false;
        }
    }
    return argc % 2 == 1 && o.width > 0 && o.height > 0 && o.width <= 8192 && o.height <= 8192;
}

SDL_Texture* load(SDL_Renderer* renderer, const char* name) {
    const std::string path = std::string(ZELLIVAN_ASSETS_DIR) + "/images/" + name;
    SDL_Texture* texture = IMG_LoadTexture(renderer, path.c_str());
    if (!texture)
        std::fprintf(stderr, "RawSceneBench: cannot load %s: %s\n", path.c_str(), IMG_GetError());
    else
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

struct Scene {
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* target = nullptr;
    SDL_Texture* screenPicture = nullptr;  // the room already at the screen's size
    SDL_Texture* room = nullptr;
    SDL_Texture* backing = nullptr;
    SDL_Texture* pageBacking = nullptr;
    SDL_Texture* pagePicture = nullptr;
    int width = 0;
    int height = 0;
    void (*glFinish)() = nullptr;
};

void drawNothing(Scene&) {}

void drawFloor(Scene& s) {
    SDL_RenderCopy(s.renderer, s.screenPicture, nullptr, nullptr);
}

void drawPlainPlay(Scene& s) {
    SDL_RenderCopy(s.renderer, s.room, nullptr, nullptr);
}

void drawPopupComing(Scene& s) {
    SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 150);
    SDL_RenderFillRect(s.renderer, nullptr);
    const float scale = float(s.width) / 750.f;
    const int w = int(680.f * scale), h = int(760.f * scale);
    const SDL_Rect card{(s.width - w) / 2, (s.height - h) / 2, w, h};
    SDL_RenderCopy(s.renderer, s.backing, nullptr, &card);
}

void drawPlainPopup(Scene& s) {
    SDL_RenderCopy(s.renderer, s.room, nullptr, nullptr);
    drawPopupComing(s);
}

// Sizes and places as the game lays the page out: at 1080 wide the backing is 950 x 1382.
void drawFirstPage(Scene& s) {
    SDL_RenderCopy(s.renderer, s.screenPicture, nullptr, nullptr);
    const float scale = float(s.width) / 750.f;
    const int w = int(660.f * scale), h = int(960.f * scale);
    const SDL_Rect backing{(s.width - w) / 2, (s.height - h) / 2, w, h};
    SDL_RenderCopy(s.renderer, s.pageBacking, nullptr, &backing);
    const int side = int(560.f * scale);
    const SDL_Rect picture{(s.width - side) / 2, backing.y + int(0.65f * float(h)) - side / 2, side,
                           side};
    SDL_RenderCopy(s.renderer, s.pagePicture, nullptr, &picture);
}

// Mean and best milliseconds of a frame drawn into the target and waited for.
void measure(Scene& s, const char* name, void (*draw)(Scene&), int frames) {
    std::vector<double> ms;
    double first = 0.0;
    for (int i = 0; i < frames + 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        SDL_SetRenderTarget(s.renderer, s.target);
        SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
        SDL_RenderClear(s.renderer);
        draw(s);
        SDL_SetRenderTarget(s.renderer, nullptr);
        SDL_RenderFlush(s.renderer);
        s.glFinish();
        const double took =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        if (i == 0)
            first = took;
        if (i >= 5)
            ms.push_back(took);  // the first frames warm the driver up
    }
    double total = 0.0;
    for (double m : ms)
        total += m;
    std::printf("%s %.3f %.3f %.3f\n", name, total / double(ms.size()),
                *std::min_element(ms.begin(), ms.end()), first);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: RawSceneBench [--threads N] [--size WxH] [--frames N]\n");
        return 2;
    }
    if (o.threads)
        setenv("LP_NUM_THREADS", o.threads, 1);  // before the GL driver loads
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "RawSceneBench: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("raw", 0, 0, 16, 16, SDL_WINDOW_HIDDEN);
    Scene s;
    s.width = o.width;
    s.height = o.height;
    s.renderer = window ? SDL_CreateRenderer(window, -1,
                                             SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE)
                        : nullptr;
    SDL_RendererInfo info;
    if (!s.renderer || SDL_GetRendererInfo(s.renderer, &info) != 0 ||
        std::strncmp(info.name, "opengl", 6) != 0) {
        std::fprintf(stderr, "RawSceneBench: no OpenGL renderer: %s\n", SDL_GetError());
        return 1;
    }
    s.glFinish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
    s.target = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                 o.width, o.height);
    s.room = load(s.renderer, "background1.png");
    s.backing = load(s.renderer, "rewardsBacking.png");
    s.pageBacking = load(s.renderer, "welcomeFlowBacking.png");
    s.pagePicture = load(s.renderer, "Welcome_Flow1.png");
    s.screenPicture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_TARGET, o.width, o.height);
    if (!s.glFinish || !s.target || !s.room || !s.backing || !s.pageBacking || !s.pagePicture ||
        !s.screenPicture)
        return 1;
    // The room scaled once to the screen, then only ever copied 1:1.
    SDL_SetRenderTarget(s.renderer, s.screenPicture);
    SDL_RenderCopy(s.renderer, s.room, nullptr, nullptr);
    SDL_SetRenderTarget(s.renderer, nullptr);
    SDL_SetTextureScaleMode(s.screenPicture, SDL_ScaleModeNearest);
    for (SDL_Texture* opaque : {s.room, s.screenPicture})
        SDL_SetTextureBlendMode(opaque, SDL_BLENDMODE_NONE);
    for (SDL_Texture* blended : {s.backing, s.pageBacking, s.pagePicture})
        SDL_SetTextureBlendMode(blended, SDL_BLENDMODE_BLEND);

    measure(s, "clear", drawNothing, o.frames);
    measure(s, "floor", drawFloor, o.frames);
    measure(s, "plain-play", drawPlainPlay, o.frames);
    measure(s, "plain-popup", drawPlainPopup, o.frames);
    measure(s, "first-page", drawFirstPage, o.frames);
    measure(s, "popup-coming", drawPopupComing, o.frames);

    SDL_DestroyRenderer(s.renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
