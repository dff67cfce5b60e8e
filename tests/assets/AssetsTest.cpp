// The shipped assets, loaded through the engine the way the game loads them: the sprite sheets,
// the particle files, the standalone pictures, and every asset name the game's sources use.
//
// Sections: fixture; sheets; cat frames; particle files; names the game uses; pictures and sounds;
// icons.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "SourceLiterals.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Texture2D.h"
#include "engine/sprites/SpriteFrame.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/Plist.h"

namespace {

// Checks the shipped assets at two levels: the AssetsTest fixture loads them through the engine on
// a headless renderer, while the plain tests work on files or sample text directly. The fixture
// loads both sheets listed here before each test, so frames can be looked up by name. The name
// check joins literals scanned from the game's sources with a hand-kept table of run-time names
// and expands numbered patterns; each resulting name must be a file or a sheet frame. The header
// readers return default values for input they do not recognise, which the tests then report as
// mismatches.
const char* const kSheets[] = {"game_art-0001-default.plist", "cats-0001-default.plist"};

// --- Fixture ----------------------------------------------------------------------------------

// Mesa's EGL keeps allocations reachable only from globals of the driver libraries that SDL
// unloads with the last OpenGL window, and the leak checker then reports them. One extra hold
// on the GL library for the whole run keeps them loaded; SDL counts the holds.
class GLLibraryHold : public ::testing::Environment {
  public:
    // Only the video start is asserted, since a failed library load is covered by the fallback
    // named below. There is no TearDown to give the hold back, so it outlives the last test.
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // Without EGL the contexts fall back to the software renderer and nothing is unloaded.
        SDL_GL_LoadLibrary(nullptr);
    }
};
// GoogleTest takes ownership of the environment and deletes it, so nothing here may free it. The
// variable exists only so that its initialiser registers the environment before the tests run.
[[maybe_unused]] ::testing::Environment* const kGLLibraryHold =
    ::testing::AddGlobalTestEnvironment(new GLLibraryHold);

// Gives each test fresh engine state: one search path, the 750 x 1334 design size, an installed
// headless context and both sheets. GoogleTest calls TearDown even after a fatal failure in SetUp,
// so TearDown has to cope with a context_ that is still null.
class AssetsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto* files = engine::FileUtils::getInstance();
        files->clearSearchPaths();
        files->addSearchPath(ZELLIVAN_ASSETS_DIR, true);
        engine::Director::getInstance()->setWinSize(engine::Size(750.f, 1334.f));
        context_ = engine::RenderContext::createHeadless(engine::Size(750.f, 1334.f));
        ASSERT_NE(context_, nullptr) << "no headless renderer";
        context_->install();
        for (const char* sheet : kSheets) {
            ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet))
                << sheet << " did not load";
        }
    }

    void TearDown() override {
        if (context_) {
            context_->uninstall();
        }
        // Scenes and caches go before the context: their textures belong to its renderer.
        engine::Director::destroyInstance();
        engine::SpriteFrameCache::destroyInstance();
        engine::TextureCache::destroyInstance();
        // Whatever still waits in the pool must also go before the reset, for the same reason: it
        // may hold a texture of that renderer.
        engine::AutoreleasePool::getInstance().drain();
        context_.reset();
        engine::FileUtils::getInstance()->clearSearchPaths();
    }

    static engine::SpriteFrame* frame(const std::string& name) {
        return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    }

    static bool fileExists(const std::string& name) {
        return engine::FileUtils::getInstance()->isFileExist(name);
    }

    // The dictionary at the top of a property-list asset.
    static engine::PlistValue readPlist(const std::string& name) {
        auto bytes = engine::FileUtils::getInstance()->getDataFromFile(name);
        // Failures are recorded with ADD_FAILURE because the ASSERT macros cannot be used in a
        // function that returns a value. The empty dictionary lets the caller carry on to its own
        // null check after find(), which then ends the test.
        if (!bytes) {
            ADD_FAILURE() << name << " cannot be read";
            return engine::PlistValue::makeDict();
        }
        engine::PlistResult result = engine::parsePlist(bytes->data(), bytes->size(), name);
        if (!result || !result.value->isDict()) {
            ADD_FAILURE() << name << ": " << result.error;
            return engine::PlistValue::makeDict();
        }
        return *result.value;
    }

  private:
    std::unique_ptr<engine::RenderContext> context_;
};

// --- Sheets -----------------------------------------------------------------------------------

bool overlap(const engine::Rect& a, const engine::Rect& b, float gap) {
    // The comparisons are strict on both axes, so a spacing of exactly gap is no overlap. With a
    // gap of 4, spans 0 to 10 and 14 to 20 pass, because 14 < 10 + 4 is false; a second span
    // starting at 13 would fail if the other axis is close too.
    return a.origin.x < b.origin.x + b.size.width + gap &&
           b.origin.x < a.origin.x + a.size.width + gap &&
           a.origin.y < b.origin.y + b.size.height + gap &&
           b.origin.y < a.origin.y + a.size.height + gap;
}

// Takes the names from the raw property list but the rectangles from the frame cache, so a frame
// that is listed but was not registered fails as well.
TEST_F(AssetsTest, SheetFramesLieInsideTheirTextureWithTransparentGaps) {
    for (const char* sheet : kSheets) {
        SCOPED_TRACE(sheet);
        const engine::PlistValue plist = readPlist(sheet);
        const engine::PlistValue* frames = plist.find("frames");
        ASSERT_NE(frames, nullptr);
        ASSERT_TRUE(frames->isDict());
        ASSERT_FALSE(frames->dict().empty());
        std::vector<std::pair<std::string, engine::Rect>> rects;
        for (const auto& [name, unused] : frames->dict()) {
            engine::SpriteFrame* f = frame(name);
            ASSERT_NE(f, nullptr) << name;
            ASSERT_NE(f->getTexture(), nullptr) << name;
            const engine::Rect& r = f->getRect();
            const engine::Size texture = f->getTexture()->getContentSize();
            EXPECT_GE(r.origin.x, 0.f) << name;
            EXPECT_GE(r.origin.y, 0.f) << name;
            EXPECT_LE(r.origin.x + r.size.width, texture.width) << name;
            EXPECT_LE(r.origin.y + r.size.height, texture.height) << name;
            EXPECT_GT(r.size.width * r.size.height, 0.f) << name;
            rects.emplace_back(name, r);
        }
        // Neighbours at least 4 pixels apart (2 of padding each), so filtering never bleeds.
        for (std::size_t i = 0; i < rects.size(); ++i) {
            // Starting at i + 1 compares each pair once and never a frame with itself.
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                EXPECT_FALSE(overlap(rects[i].second, rects[j].second, 4.f))
                    << rects[i].first << " and " << rects[j].first << " are too close";
            }
        }
    }
}

// --- Cat frames -------------------------------------------------------------------------------

TEST_F(AssetsTest, AllCatFramesShareOneCanvas) {
    // The hunter swaps these sprites in place, so they must share size and centre; the
    // spooked frame's height (shown at 0.9) is the catch radius's basis.
    const std::vector<std::string> cats = {
        "cat3_Relaxed1.png", "cat3_Relaxed2.png", "cat3_Spooked1.png", "cat3_Flying.png",
        "catwalk0.png",      "catwalk1.png",      "catwalk2.png",      "catwalk3.png",
        "catwalk4.png",      "catwalk5.png"};
    // This frame is the reference for all the others, so its own height is limited first: 110 to
    // 140 gives 99 to 126 at the scale of 0.9.
    engine::SpriteFrame* reference = frame("cat3_Spooked1.png");
    ASSERT_NE(reference, nullptr);
    const engine::Size size = reference->getOriginalSize();
    EXPECT_GE(size.height, 110.f);
    EXPECT_LE(size.height, 140.f);
    for (const std::string& name : cats) {
        engine::SpriteFrame* f = frame(name);
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(f->getOriginalSize().width, size.width) << name;
        EXPECT_EQ(f->getOriginalSize().height, size.height) << name;
        // Equal canvases alone do not line the pictures up. A nonzero offset would make the cat
        // jump sideways or up when one frame replaces another.
        EXPECT_EQ(f->getOffset().x, 0.f) << name;
        EXPECT_EQ(f->getOffset().y, 0.f) << name;
    }
    // The walking sprite lives in a batch node on the cat sheet's texture, so every walk
    // frame must come from that one texture.
    engine::Texture2D* walkTexture = frame("catwalk0.png")->getTexture();
    // All the walk names passed the null check in the loop above, so frame() can be dereferenced
    // here without another one.
    for (int k = 1; k < 6; ++k) {
        EXPECT_EQ(frame("catwalk" + std::to_string(k) + ".png")->getTexture(), walkTexture) << k;
    }
}

// --- Particle files ---------------------------------------------------------------------------

struct ParticleCase {
    const char* file;
    // Seconds after which the system is done by itself (emission plus longest life); 0 for an
    // endless system.
    float endsWithin;
};

// The times are upper limits, not exact lengths, and 0 demands an endless system. A particle file
// is covered by the test below only when it has a row here.
const ParticleCase kParticleFiles[] = {
    {"FingerCaught3.plist", 1.0f},    {"NewMedal.plist", 2.0f},
    {"particles_sparks.plist", 2.0f}, {"particle_ui_stars.plist", 0.f},
    {"bomb_boost.plist", 2.0f},       {"finger_of_doom.plist", 0.f},
    {"timer_sparks.plist", 0.f},      {"energy_modified.plist", 2.0f},
    {"teal_explosion.plist", 2.0f},   {"blue_torch.plist", 0.f},
    {"smoke_cloud.plist", 3.0f},      {"blue_stars_ui.plist", 0.f},
    {"blackExplosion.plist", 2.0f},
};

// Looks at each file twice: as a raw property list, to see where its texture comes from, and
// through ParticleSystem::create, to see what the engine made of it. A texture name without a file
// is accepted when the picture is embedded.
TEST_F(AssetsTest, EveryParticleFileLoadsWithItsOwnTexture) {
    for (const ParticleCase& c : kParticleFiles) {
        SCOPED_TRACE(c.file);
        engine::PlistValue settings = readPlist(c.file);
        const engine::PlistValue* textureName = settings.find("textureFileName");
        const engine::PlistValue* textureData = settings.find("textureImageData");
        ASSERT_NE(textureName, nullptr);
        ASSERT_TRUE(textureName->isString());
        EXPECT_TRUE(fileExists(textureName->string()) || textureData != nullptr)
            << textureName->string() << " is neither an asset nor embedded";

        engine::ParticleSystem* system = engine::ParticleSystem::create(c.file);
        ASSERT_NE(system, nullptr);
        EXPECT_GT(system->getTotalParticles(), 0);
        EXPECT_GT(system->getLife(), 0.f);
        EXPECT_GT(system->getEmissionRate(), 0.f);
        EXPECT_NE(system->getTexture(), nullptr);
        if (c.endsWithin > 0.f) {
            // This has to come before the sum: a negative duration would pull lastDeath down and
            // let an endless effect pass the limit.
            ASSERT_GE(system->getDuration(), 0.f) << "a one-shot effect must not run forever";
            // The last particle to die is one emitted at the very end with the longest life. A
            // duration of 0.1 with life 0.5 and variance 0.2 ends at 0.8, which fits a limit of
            // 1.0.
            const float lastDeath =
                system->getDuration() + system->getLife() + system->getLifeVar();
            EXPECT_LE(lastDeath, c.endsWithin);
        } else {
            EXPECT_EQ(system->getDuration(), engine::ParticleSystem::DURATION_INFINITY);
        }
    }
}

// Stricter than this file's row in kParticleFiles, which limits only the sum. Emission and life
// are limited separately here, so a long emission of short-lived particles fails.
TEST_F(AssetsTest, FingerBurstIsShort) {
    engine::ParticleSystem* burst = engine::ParticleSystem::create("FingerCaught3.plist");
    ASSERT_NE(burst, nullptr);
    EXPECT_LE(burst->getDuration(), 0.2f);
    EXPECT_LT(burst->getLife() + burst->getLifeVar(), 0.9f);
}

// --- Names the game uses ----------------------------------------------------------------------

// Numbered names the game builds with printf patterns, by the text before the number.
const std::map<std::string, std::pair<int, int>> kNumberedNames = {
    {"catwalk", {0, 5}},    {"cat_hiss", {1, 9}},     {"medal", {1, 4}},
    {"background", {1, 3}}, {"cat3_Relaxed", {1, 2}}, {"Welcome_Flow", {1, 4}},
};

// Turns a pattern into the names it stands for. The text before the first %d, %i, %ld or %li is
// the key into kNumberedNames, whose range includes both ends: "medal%d.png" finds {1, 4} and
// gives medal1.png to medal4.png. A name without a conversion comes back unchanged as the only
// element.
std::vector<std::string> expand(const std::string& pattern) {
    static const std::regex conversion(R"(%l?[di])");
    std::smatch m;
    if (!std::regex_search(pattern, m, conversion)) {
        return {pattern};
    }
    const std::string prefix = m.prefix().str();
    auto range = kNumberedNames.find(prefix);
    // An unknown prefix fails the test instead of being skipped, so a new numbered asset cannot go
    // unchecked unnoticed.
    if (range == kNumberedNames.end()) {
        ADD_FAILURE() << "numbered asset name \"" << pattern
                      << "\": add its range to kNumberedNames";
        return {};
    }
    std::vector<std::string> names;
    for (int k = range->second.first; k <= range->second.second; ++k) {
        names.push_back(prefix + std::to_string(k) + m.suffix().str());
    }
    return names;
}

// Names the game asks for that are built at run time, so no source holds them whole.
const char* const kBuiltNames[] = {
    "game_art-0001-default.plist",
    "cats-0001-default.plist",
    "cats-0001-default.png",
    "cat3_Relaxed%d.png",
    "cat3_Spooked1.png",
    "cat3_Flying.png",
    "catwalk%d.png",
    "Logo2.png",
    "claw_scratch.png",
    "cat_lady3.png",
    "powerupGemDestroyAllColor.png",
    "starburst.png",
    "medalBacking.png",
    "medal%d.png",
    "button_01.png",
    "button_OFF_01.png",
    "button_small_01.png",
    "button_small_OFF_01.png",
    "button1_01.png",
    "button1_OFF_01.png",
    "ScreenBackground_Teal.png",
    "background_01.png",
    "storeWindow_01.png",
    "boostSelectionWindow_01.png",
    "gameplayWindow_01.png",
    "background%d.png",
    "opaqueBackground_01.png",
    "opaqueBackground_OFF_01.png",
    "welcomeFlowBacking.png",
    "Welcome_Flow%d.png",
    "rewardsBacking.png",
    "ChatBubble2_01.png",
    "backgroundStars_01.png",
    "starParticle.png",
    "game_music2.mp3",
    "cat_long_yowl.mp3",
    "cat_scratch2.mp3",
    "cat_attack2.mp3",
    "cat_fly1.wav",
    "cat_attack1.wav",
    "cat_attack2.wav",
    "cat_hiss%d.wav",
    "Jump2.wav",
    "cat_purring.mp3",
    "bad_sound.wav",
    "sfx_basicMatchGems4.wav",
    "sfx_Squeak_04.wav",
    "EditUndoBRK.ttf",
};

// System font names the labels use; the engine maps a name X to the bundled X.ttf.
const char* const kSystemFonts[] = {"OCRAStd", "Arial", "AmericanTypewriter-CondensedBold"};

// The whole string must be a bare file name. It has to begin with a letter or digit, which drops
// fragments such as ".png" and "_01.png" that the game appends to other text, and a slash is not
// allowed. The percent sign is let through so that patterns like "catwalk%d.png" reach expand.
bool isAssetName(const std::string& s) {
    static const std::regex asset(R"(^[A-Za-z0-9][A-Za-z0-9_%\-]*\.(png|plist|ttf|wav|mp3|m4a)$)");
    return std::regex_match(s, asset);
}

// A name never loaded: made at run time (screenshots, numbered match sounds that have no file).
bool isRuntimeName(const std::string& s) {
    return s.find("Capture") != std::string::npos || s.find("sfx_match_3_0") != std::string::npos;
}

// The string literals of one source, except those of the table of pictures that have no
// pressed variant: those names are compared with, never loaded.
std::vector<std::string> assetLiterals(const std::string& source) {
    std::string text = source;
    // The brackets are part of the search text, so a mere use of the table's name does not match,
    // only its declaration.
    const std::size_t table = text.find("kNoPressedVariant[]");
    if (table != std::string::npos) {
        const std::size_t end = text.find("};", table);
        // Cuts from the table's name up to its closing brace, which stays in the text. Without a
        // closing brace, everything after the name goes.
        text.erase(table, end == std::string::npos ? std::string::npos : end - table);
    }
    std::vector<std::string> out;
    for (const std::string& s : assettest::stringLiterals(text)) {
        if (isAssetName(s) && !isRuntimeName(s)) {
            out.push_back(s);
        }
    }
    return out;
}

// Collects the names from the .cpp and .h files directly inside Classes; the iterator does not
// descend into subfolders. The set folds names that several sources, or a source and kBuiltNames,
// have in common.
std::set<std::string> namesUsedByTheGame() {
    std::set<std::string> names;
    const std::filesystem::path classes = std::filesystem::path(ZELLIVAN_SOURCE_DIR) / "Classes";
    for (const auto& entry : std::filesystem::directory_iterator(classes)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") {
            continue;
        }
        for (const std::string& literal : assetLiterals(assettest::readText(entry.path()))) {
            for (const std::string& name : expand(literal)) {
                names.insert(name);
            }
        }
    }
    // The table holds patterns as well as plain names, so its entries go through expand too.
    for (const char* built : kBuiltNames) {
        for (const std::string& name : expand(built)) {
            names.insert(name);
        }
    }
    return names;
}

// The sample has a case for each filter: two names inside the skipped table, a plain name, two
// fragments, a %ld pattern, a run-time screenshot name and an ordinary sentence. Just two literals
// survive, in source order and not yet expanded. The range {0, 5} counts both ends, hence six walk
// names.
TEST(AssetNameScanTest, FindsLiteralsAndSkipsTheNoPressedVariantTable) {
    const std::string source =
        "static constexpr std::string_view kNoPressedVariant[] = {\"closeIcon.png\", "
        "\"pauseScreen.png\"};\n"
        "auto a = addImage(\"Logo2.png\"); auto b = \".png\"; auto c = \"_01.png\";\n"
        "play(\"cat_hiss%ld.wav\"); capture(\"Capture0.png\"); auto d = \"no asset here\";\n";
    EXPECT_EQ(assetLiterals(source), (std::vector<std::string>{"Logo2.png", "cat_hiss%ld.wav"}));
    EXPECT_EQ(expand("catwalk%d.png").size(), 6u);
    EXPECT_EQ(expand("cat_hiss%ld.wav").back(), "cat_hiss9.wav");
}

TEST_F(AssetsTest, EveryNameTheGameUsesExists) {
    const std::set<std::string> names = namesUsedByTheGame();
    // With an empty set the loop below would pass without having checked a single name.
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        // The length test must stay first. For a name shorter than four characters the unsigned
        // subtraction would wrap round, and compare would throw.
        const bool isPicture = name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
        // A picture may be a frame of a loaded sheet or a file of its own.
        const bool found =
            fileExists(name) ||
            (isPicture &&
             engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name) != nullptr);
        EXPECT_TRUE(found) << name << " is used by the game but is no asset";
    }
    for (const char* font : kSystemFonts) {
        EXPECT_TRUE(fileExists(std::string(font) + ".ttf")) << font;
    }
}

// --- Pictures and sounds ----------------------------------------------------------------------

TEST_F(AssetsTest, FullScreenPicturesAreDrawnForTheDesignScreen) {
    for (const char* file : {"background1.png", "background2.png", "background3.png",
                             "opaqueBackground_01.png", "opaqueBackground_OFF_01.png"}) {
        engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(file);
        ASSERT_NE(texture, nullptr) << file;
        EXPECT_EQ(texture->getPixelsWide(), 750) << file;
        EXPECT_EQ(texture->getContentSize().height, 1334.f) << file;
    }
    // These two are looked up as frames, not files. The original size is compared because a
    // frame's rectangle in its sheet can be smaller than the picture it stands for.
    for (const char* name : {"ScreenBackground_Teal.png", "background_01.png"}) {
        ASSERT_NE(frame(name), nullptr) << name;
        EXPECT_EQ(frame(name)->getOriginalSize().width, 750.f) << name;
        EXPECT_EQ(frame(name)->getOriginalSize().height, 1334.f) << name;
    }
}

// A room fills the screen under everything: one see-through pixel makes every frame blend it.
TEST_F(AssetsTest, RoomsAreOpaque) {
    // The fixture installed this context in SetUp, so the lookup relies on running inside an
    // AssetsTest.
    SDL_Renderer* renderer = engine::RenderContext::getInstalled()->getSDLRenderer();
    for (const char* file : {"background1.png", "background2.png", "background3.png"}) {
        engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(file);
        ASSERT_NE(texture, nullptr) << file;
        ASSERT_NE(texture->getSDLTexture(renderer), nullptr) << file;
        EXPECT_TRUE(texture->isOpaque()) << file;
    }
}

// A file that cannot be opened gives an empty vector and no error. The header readers turn that
// into default values, so a missing file shows up as a wrong size in the test.
std::vector<unsigned char> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Zero means "not found": a file without a format or data chunk leaves its fields at 0, and the
// comparisons in EffectsAreShortMonoWavs fail on it.
struct WavHeader {
    std::uint16_t format = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0, dataBytes = 0;
};

// The fields of a canonical RIFF/WAVE file; all zero when the file is not one.
WavHeader readWavHeader(const std::string& path) {
    const std::vector<unsigned char> b = readBytes(path);
    // RIFF numbers are little-endian: the bytes 0x22 0x56 read as 0x5622, which is 22050. Neither
    // lambda checks its range, so the caller must have made sure that the bytes exist.
    auto u16 = [&](std::size_t at) { return std::uint16_t(b[at] | b[at + 1] << 8); };
    auto u32 = [&](std::size_t at) {
        return std::uint32_t(u16(at) | std::uint32_t(u16(at + 2)) << 16);
    };
    WavHeader h;
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
        return h;
    }
    // Walks the chunks after the 12-byte file header. Each starts with a 4-byte id and a 4-byte
    // size, and the condition makes sure that both can be read. Unknown chunks are stepped over,
    // so the format and data chunks need not be next to each other.
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string id(b.begin() + long(at), b.begin() + long(at) + 4);
        const std::uint32_t size = u32(at + 4);
        // 24 bytes are the 8 of the chunk header and the 16 of the basic format fields, the last
        // of which is the bit depth at offset 22.
        if (id == "fmt " && at + 24 <= b.size()) {
            h.format = u16(at + 8);
            h.channels = u16(at + 10);
            h.rate = u32(at + 12);
            h.bits = u16(at + 22);
        } else if (id == "data") {
            h.dataBytes = size;
        }
        // A chunk of odd size is followed by a padding byte that its size does not count. A chunk
        // at 12 with size 5 puts the next one at 12 + 8 + 5 + 1 = 26.
        at += 8 + size + (size & 1);
    }
    return h;
}

TEST(AssetFilesTest, EffectsAreShortMonoWavs) {
    int checked = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(ZELLIVAN_ASSETS_DIR)) {
        if (entry.path().extension() != ".wav") {
            continue;
        }
        SCOPED_TRACE(entry.path().filename().string());
        const WavHeader h = readWavHeader(entry.path().string());
        EXPECT_EQ(h.format, 1);  // PCM
        EXPECT_EQ(h.channels, 1);
        EXPECT_EQ(h.rate, 22050u);
        EXPECT_EQ(h.bits, 16);
        EXPECT_GT(h.dataBytes, 0u);
        // 3 seconds of 22050 samples at 2 bytes each are 132300 bytes. The byte count stands for a
        // length only together with the checks above for mono, rate and bit depth.
        EXPECT_LT(h.dataBytes, 3u * 22050u * 2u) << "an effect should last under 3 seconds";
        ++checked;
    }
    // Without this, a folder holding no .wav file at all would pass.
    EXPECT_GT(checked, 0);
}

TEST(AssetFilesTest, AssetsStayUnderFifteenMegabytes) {
    std::uintmax_t total = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(ZELLIVAN_ASSETS_DIR)) {
        // The iterator yields directories as well, and file_size has no portable meaning for
        // those.
        if (entry.is_regular_file()) {
            total += entry.file_size();
        }
    }
    // The limit is 15728640 bytes, counted over all subfolders.
    EXPECT_LT(total, 15u * 1024u * 1024u);
}

// --- Icons ------------------------------------------------------------------------------------

std::uint32_t bigEndian32(const std::vector<unsigned char>& b, std::size_t at) {
    // The bytes are widened before the shift, because a byte of 0x80 or more, promoted to a signed
    // int, would not fit after moving up 24 bits. The bytes 0, 0, 2, 0 give 512. The caller checks
    // the range.
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 |
           std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// The defaults mark data that is no PNG: a side of 0 and a colour type of -1 match no entry of the
// icon table.
struct PngHeader {
    std::uint32_t width = 0, height = 0;
    int colourType = -1;  // 2 is RGB (no alpha), 6 RGBA
};

// Width, height and colour type from the IHDR chunk, which a PNG must start with.
PngHeader readPngHeader(const std::vector<unsigned char>& b, std::size_t at = 0) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // All offsets count from at, so the same reader serves a file of its own and a PNG embedded in
    // an ICO file. The 26 bytes run from the signature to the colour type at offset 25, with the
    // width at 16 and the height at 20. The length test comes first because the other two read
    // those bytes.
    if (b.size() < at + 26 || !std::equal(signature, signature + 8, b.begin() + long(at)) ||
        std::string(b.begin() + long(at) + 12, b.begin() + long(at) + 16) != "IHDR") {
        return {};
    }
    return {bigEndian32(b, at + 16), bigEndian32(b, at + 20), b[at + 25]};
}

// The side of each PNG an ICO file holds, in the order of its directory.
std::vector<std::uint32_t> icoSides(const std::vector<unsigned char>& b) {
    auto u16 = [&](std::size_t at) { return unsigned(b[at] | b[at + 1] << 8); };
    std::vector<std::uint32_t> sides;
    // An ICO file starts with three 16-bit words: a zero, the type, which is 1 for icons, and the
    // number of entries.
    if (b.size() < 6 || u16(0) != 0 || u16(2) != 1) {
        return sides;
    }
    // Directory entries are 16 bytes each, so three of them start at 6, 22 and 38. The second
    // condition stops at the end of the data when the count promises more than the file holds.
    for (std::size_t entry = 6; entry < 6 + 16 * std::size_t(u16(4)) && entry + 16 <= b.size();
         entry += 16) {
        const std::size_t offset = u16(entry + 12) | std::size_t(u16(entry + 14)) << 16;
        const PngHeader png = readPngHeader(b, offset);
        // The directory keeps the side in a single byte, which cannot hold 256; a stored 0 stands
        // for it.
        const std::uint32_t listed = b[entry] == 0 ? 256 : b[entry];
        // A PNG that is unreadable, or whose size differs from the listed one, is entered as 0.
        // The list thus keeps its order and length, and the comparison in the test shows which
        // entry is wrong.
        sides.push_back(png.width == listed && png.height == listed ? listed : 0);
    }
    return sides;
}

struct IconFile {
    const char* path;  // from the source tree's root
    std::uint32_t side;
    bool opaque;  // home-screen launchers show any see-through pixel as black
};

// The files the desktop entry and the web manifest name.
const IconFile kIconFiles[] = {
    {"packaging/icons/hicolor/16x16/apps/org.zellivan.Zellivan.png", 16, false},
    {"packaging/icons/hicolor/22x22/apps/org.zellivan.Zellivan.png", 22, false},
    {"packaging/icons/hicolor/24x24/apps/org.zellivan.Zellivan.png", 24, false},
    {"packaging/icons/hicolor/32x32/apps/org.zellivan.Zellivan.png", 32, false},
    {"packaging/icons/hicolor/48x48/apps/org.zellivan.Zellivan.png", 48, false},
    {"packaging/icons/hicolor/64x64/apps/org.zellivan.Zellivan.png", 64, false},
    {"packaging/icons/hicolor/128x128/apps/org.zellivan.Zellivan.png", 128, false},
    {"packaging/icons/hicolor/256x256/apps/org.zellivan.Zellivan.png", 256, false},
    {"packaging/icons/hicolor/512x512/apps/org.zellivan.Zellivan.png", 512, false},
    {"web/site/icons/icon-192.png", 192, false},
    {"web/site/icons/icon-512.png", 512, false},
    {"web/site/icons/icon-maskable-192.png", 192, true},
    {"web/site/icons/icon-maskable-512.png", 512, true},
    {"web/site/icons/apple-touch-icon.png", 180, true},
    {"web/site/icons/favicon-32.png", 32, false},
};

TEST(AssetFilesTest, IconsHaveTheirSizes) {
    const std::filesystem::path root(ZELLIVAN_SOURCE_DIR);
    for (const IconFile& icon : kIconFiles) {
        SCOPED_TRACE(icon.path);
        const PngHeader png = readPngHeader(readBytes(root / icon.path));
        EXPECT_EQ(png.width, icon.side);
        EXPECT_EQ(png.height, icon.side);
        if (icon.opaque) {
            // The check is on the format, not on the pixels: an RGBA file fails even when every
            // pixel in it is solid.
            EXPECT_EQ(png.colourType, 2) << "an opaque icon has no alpha channel";
        }
    }
    // Order and number count as well: an extra size or another sequence in the directory fails.
    EXPECT_EQ(icoSides(readBytes(root / "web/site/favicon.ico")),
              (std::vector<std::uint32_t>{16, 32, 48}));
    const std::vector<unsigned char> svg =
        readBytes(root / "packaging/icons/hicolor/scalable/apps/org.zellivan.Zellivan.svg");
    const std::string text(svg.begin(), svg.end());
    // Searching backwards from position 0 can match only at the start, so the file must open with
    // the svg tag itself, without an XML declaration or blank space before it.
    EXPECT_EQ(text.rfind("<svg ", 0), 0u);
    EXPECT_EQ(text.find("<script"), std::string::npos);
    EXPECT_EQ(text.find("href"), std::string::npos) << "the icon must not reach outside its file";
}

}  // namespace
