// ParticleSystem: particle files (settings, embedded and neighbouring textures, hostile
// content), presets, emission and removal, world-space particles, drawing, and the rule that
// particles never touch the game's lrand48 sequence.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Peek.h"
#include "support/HeadlessFixture.h"

namespace {

using engine::BlendFunc;
using engine::Color4B;
using engine::Color4F;
using engine::ParticleSystem;
using engine::Point;
using engine::Size;
using engine::testing::Peek;
using enginetest::CapturedImage;
using enginetest::colorNear;

// --- Building particle files ------------------------------------------------------------------

using Settings = std::map<std::string, std::string>;  // key -> plist value element

// std::to_string writes fixed notation with six decimals, so 0.25 becomes 0.250000 and 1e30
// becomes a long run of digits without an exponent. A value too small for six decimals would reach
// the file as zero.
std::string real(double v) {
    return "<real>" + std::to_string(v) + "</real>";
}

// The text goes in unescaped, so it must not hold & or <. Tests also use this to put a string
// where the reader expects a number.
std::string text(const std::string& s) {
    return "<string>" + s + "</string>";
}

// Every standard emitter key: a still, white gravity emitter of 50 particles living 2 s.
Settings stillEmitter() {
    Settings s;
    for (const char* key : {"angle",
                            "angleVariance",
                            "speed",
                            "speedVariance",
                            "gravityx",
                            "gravityy",
                            "radialAcceleration",
                            "radialAccelVariance",
                            "tangentialAcceleration",
                            "tangentialAccelVariance",
                            "particleLifespanVariance",
                            "startParticleSizeVariance",
                            "finishParticleSizeVariance",
                            "rotationStart",
                            "rotationStartVariance",
                            "rotationEnd",
                            "rotationEndVariance",
                            "startColorVarianceRed",
                            "startColorVarianceGreen",
                            "startColorVarianceBlue",
                            "startColorVarianceAlpha",
                            "finishColorVarianceRed",
                            "finishColorVarianceGreen",
                            "finishColorVarianceBlue",
                            "finishColorVarianceAlpha",
                            "sourcePositionx",
                            "sourcePositiony",
                            "sourcePositionVariancex",
                            "sourcePositionVariancey",
                            "maxRadius",
                            "maxRadiusVariance",
                            "minRadius",
                            "minRadiusVariance",
                            "rotatePerSecond",
                            "rotatePerSecondVariance"}) {
        // Zero speed, gravity and variances keep the particles on the emitter and make their size,
        // colour and lifespan predictable. A test then overrides only the keys it is about.
        s[key] = real(0);
    }
    for (const char* key :
         {"startColorRed", "startColorGreen", "startColorBlue", "startColorAlpha", "finishColorRed",
          "finishColorGreen", "finishColorBlue", "finishColorAlpha"}) {
        s[key] = real(1);
    }
    // With a lifespan of 2 s, 50 particles work out at 25 per second, the rate behind the frame
    // counts in tests that use this emitter.
    s["maxParticles"] = real(50);
    // A negative duration means endless emission, so a system built from these settings stays in
    // the scene unless a test sets a duration.
    s["duration"] = real(-1);
    s["emitterType"] = real(0);
    s["particleLifespan"] = real(2);
    s["startParticleSize"] = real(20);
    // -1 is an accepted special value here; the hostile-values test shows that another negative
    // size, -7, is refused.
    s["finishParticleSize"] = real(-1);
    s["blendFuncSource"] = "<integer>770</integer>";
    s["blendFuncDestination"] = "<integer>771</integer>";
    return s;
}

// Values are pasted in as finished elements, so a test can give a key the wrong element type. The
// map is sorted by key, which makes the output the same for the same settings, whatever order they
// were set in.
std::string plistXml(const Settings& settings) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [key, value] : settings) {
        xml += "  <key>" + key + "</key>" + value + "\n";
    }
    return xml + "</dict>\n</plist>\n";
}

void writeFile(const std::string& path, const std::string& contents) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the caller goes on to load it. An existing file is replaced, not appended to.
    std::ofstream(path, std::ios::binary) << contents;
}

// A file that cannot be opened gives an empty vector, not an error, so callers check for emptiness
// before relying on the bytes.
std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An 8 x 8 PNG of one colour, written to path.
void writePng(const std::string& path, const Color4B& color) {
    // RGBA32 names the byte order in memory, so red comes first on little-endian and big-endian
    // machines alike.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr,
                 SDL_MapRGBA(surface->format, color.r, color.g, color.b, color.a));
    IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
}

std::vector<std::uint8_t> gzip(const std::vector<std::uint8_t>& bytes) {
    z_stream z{};
    // Window bits of 15 plus 16 ask zlib for a gzip header and trailer instead of its own zlib
    // wrapper.
    deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // The buffer is sized for the worst case plus some headroom, which lets a single deflate call
    // with Z_FINISH complete the stream without a loop.
    std::vector<std::uint8_t> out(deflateBound(&z, uLong(bytes.size())) + 32);
    // zlib's input pointer is not const by default, but deflate only reads through it, so the
    // caller's bytes stay unchanged.
    z.next_in = const_cast<Bytef*>(bytes.data());
    z.avail_in = uInt(bytes.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    // total_out is the number of bytes really produced; without this cut the result would end in
    // unused zeros.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Three bytes at a time are packed into a 24-bit number and cut into four 6-bit digits. The single
// byte 0xFF becomes 0xFF0000, giving digits 63, 48 and two pads: "/w==". Empty input gives an
// empty string.
std::string base64(const std::vector<std::uint8_t>& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Bytes missing from the last group stay zero bits in n, and the padding below tells the
        // reader to ignore them.
        std::uint32_t n = std::uint32_t(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            n |= std::uint32_t(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            n |= bytes[i + 2];
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        // One leftover byte yields two digits and two pads, two leftover bytes yield three digits
        // and one pad.
        out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[n & 63] : '=';
        // i moves in threes, so this holds first at i = 54, the 19th group: 19 groups of four
        // digits make lines of 76 characters.
        if (i % 57 == 54) {
            out += '\n';  // files wrap their data; the reader must not mind
        }
    }
    return out;
}

// Only line ends are counted, so a message without a final newline would not show up. The tests
// use it to demand exactly one report per problem.
int lines(const std::string& s) {
    return int(std::count(s.begin(), s.end(), '\n'));
}

// Exposes the particles for checks of the simulation.
class ParticleProbe : public ParticleSystem {
  public:
    // The probe starts with room for no particles; the test then calls initWithFile on it to give
    // it real settings. It is autoreleased, so the caller does not delete it.
    static ParticleProbe* create() {
        auto* probe = new ParticleProbe();
        probe->initWithTotalParticles(0);
        probe->autorelease();
        return probe;
    }
    // This is a reference to the live vector, not a copy, so read it between frames and do not
    // keep iterators across a step.
    const std::vector<Particle>& particles() const { return particles_; }
};

// The canvas is 400 by 300, which makes (200, 150) its centre. The helpers write a particle file,
// show a system alone in the scene, and recognise the empty system that a failed load returns.
class ParticleSystemTest : public enginetest::HeadlessFixture {
  protected:
    ParticleSystemTest() : HeadlessFixture(Size(400.f, 300.f)) {}

    // An existing file of the same name is overwritten. Tests that loop over cases with one name
    // therefore depend on the engine noticing that the file changed, which
    // KeptSettingsFollowTheFileWhenItChanges checks.
    std::string writeSystem(const std::string& name, const Settings& settings) {
        std::string path = writablePath() + name;
        writeFile(path, plistXml(settings));
        return path;
    }

    // The system on its own in the running scene.
    engine::Scene* show(ParticleSystem* system, const Point& at) {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        if (scene) {
            // The scene is reused between the cases of one test, so the previous system has to go
            // first; otherwise it would add to the pixels and child counts of the next case.
            scene->removeAllChildren();
        } else {
            scene = runNewScene();
        }
        // Set after loading, this replaces any position the particle file gave through its source
        // position keys.
        system->setPosition(at);
        scene->addChild(system);
        return scene;
    }

    // All three signs matter: no capacity and no emission mean nothing is drawn, and auto-removal
    // lets the system leave the scene by itself once it is shown.
    static bool isEmpty(const ParticleSystem* system) {
        return system->getTotalParticles() == 0 && !system->isActive() &&
               system->isAutoRemoveOnFinish();
    }
};

// --- Particle files ---------------------------------------------------------------------------

TEST_F(ParticleSystemTest, EmbeddedTextureDataLoads) {
    const std::string png = writablePath() + "green.png";
    writePng(png, Color4B(0, 200, 0, 255));
    const std::vector<std::uint8_t> bytes = readFile(png);
    ASSERT_FALSE(bytes.empty());
    // With the picture gone from disk, the name green.png cannot be found beside the particle
    // file, so the texture has to come from the embedded data.
    std::filesystem::remove(png);

    struct Case {
        const char* what;
        std::string data;
    } cases[] = {{"gzip'd PNG", base64(gzip(bytes))}, {"raw PNG", base64(bytes)}};
    for (const Case& c : cases) {
        // Both encodings go through the same checks: the reader must take image data with or
        // without the gzip layer.
        Settings settings = stillEmitter();
        settings["textureFileName"] = text("green.png");
        settings["textureImageData"] = text(c.data);
        testing::internal::CaptureStderr();
        ParticleSystem* system = ParticleSystem::create(writeSystem("embedded.plist", settings));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
        ASSERT_NE(system->getTexture(), nullptr) << c.what;
        // Eight pixels is the width writePng gives its pictures, which tells the embedded texture
        // from the built-in particle.
        EXPECT_EQ(system->getTexture()->getPixelsWide(), 8);

        show(system, Point(100.f, 150.f));
        // Ten frames at 60 per second and 25 particles per second emit about four particles,
        // enough to cover the sampled pixel.
        stepFrames(10);
        CapturedImage image = captureTo("embedded.png");
        // Particles of size 20 centred on x = 100 reach from 90 to 110, so the pixel at 100 must
        // be green and the one at 130 must still be background.
        EXPECT_TRUE(colorNear(image.pixelAt(100, 150), Color4B(0, 200, 0, 255), 4)) << c.what;
        EXPECT_TRUE(colorNear(image.pixelAt(130, 150), Color4B(0, 0, 0, 255), 4)) << c.what;
    }
}

TEST_F(ParticleSystemTest, FileSettingsReachTheSystem) {
    // The values mostly differ from each other and from the defaults above, so a key read into the
    // wrong field shows up as a mismatch.
    Settings s = stillEmitter();
    s["maxParticles"] = real(120);
    s["particleLifespan"] = real(1.5);
    s["particleLifespanVariance"] = real(0.25);
    s["duration"] = real(0.75);
    s["angle"] = real(45);
    s["angleVariance"] = real(10);
    s["speed"] = real(180);
    s["speedVariance"] = real(50);
    s["gravityx"] = real(3);
    s["gravityy"] = real(-90);
    s["startParticleSize"] = real(12);
    s["finishParticleSize"] = real(4);
    s["startColorRed"] = real(0.5);
    s["finishColorVarianceBlue"] = real(0.25);
    s["sourcePositionx"] = real(160);
    s["sourcePositiony"] = real(240);
    s["sourcePositionVariancex"] = real(7);
    s["blendFuncSource"] = "<integer>770</integer>";
    s["blendFuncDestination"] = "<integer>1</integer>";
    ParticleSystem* system = ParticleSystem::create(writeSystem("settings.plist", s));

    EXPECT_EQ(system->getTotalParticles(), 120);
    // The file has no rate of its own; it is derived as capacity over lifespan, here 120 / 1.5 =
    // 80 particles per second.
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 120.f / 1.5f);
    EXPECT_FLOAT_EQ(system->getLife(), 1.5f);
    EXPECT_FLOAT_EQ(system->getLifeVar(), 0.25f);
    EXPECT_FLOAT_EQ(system->getDuration(), 0.75f);
    EXPECT_FLOAT_EQ(system->getAngle(), 45.f);
    EXPECT_FLOAT_EQ(system->getAngleVar(), 10.f);
    EXPECT_FLOAT_EQ(system->getSpeed(), 180.f);
    EXPECT_FLOAT_EQ(system->getSpeedVar(), 50.f);
    EXPECT_EQ(system->getGravity(), Point(3.f, -90.f));
    EXPECT_FLOAT_EQ(system->getStartSize(), 12.f);
    EXPECT_FLOAT_EQ(system->getEndSize(), 4.f);
    EXPECT_EQ(system->getStartColor(), Color4F(0.5f, 1.f, 1.f, 1.f));
    // Only the blue variance was set, so the zeros also show that it did not leak into another
    // channel.
    EXPECT_EQ(system->getEndColorVar(), Color4F(0.f, 0.f, 0.25f, 0.f));
    EXPECT_EQ(system->getPosition(), Point(160.f, 240.f)) << "the emitter's canvas position";
    EXPECT_EQ(system->getPosVar(), Point(7.f, 0.f));
    EXPECT_EQ(system->getBlendFunc(), BlendFunc::ADDITIVE);
    EXPECT_EQ(system->getEmitterMode(), ParticleSystem::Mode::GRAVITY);
    EXPECT_NE(system->getTexture(), nullptr) << "no texture named: the built-in particle";
}

// A file is parsed once (or preloaded) and its settings kept; changed on disk, it is read anew.
TEST_F(ParticleSystemTest, KeptSettingsFollowTheFileWhenItChanges) {
    Settings s = stillEmitter();
    s["maxParticles"] = real(120);
    const std::string file = writeSystem("kept.plist", s);
    testing::internal::CaptureStderr();
    ParticleSystem::preloadFile(file);
    // Preloading a missing file must stay silent as well; the report belongs to the moment a
    // system is created from it.
    ParticleSystem::preloadFile(writablePath() + "absent.plist");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "problems wait for a real system";
    EXPECT_EQ(ParticleSystem::create(file)->getTotalParticles(), 120);
    EXPECT_EQ(ParticleSystem::create(file)->getTotalParticles(), 120);

    // The new number is two characters shorter than 120.000000, so the file differs in size as
    // well as in content, even if both writes fall within one timestamp tick.
    s["maxParticles"] = real(7);
    writeSystem("kept.plist", s);
    EXPECT_EQ(ParticleSystem::create(file)->getTotalParticles(), 7);
}

TEST_F(ParticleSystemTest, RadiusEmitterCirclesAtItsRadius) {
    Settings s = stillEmitter();
    s["emitterType"] = real(1);
    // Equal outer and inner radii leave the particles nothing to move between, so they only turn,
    // at 90 degrees per second.
    s["maxRadius"] = real(80);
    s["minRadius"] = real(80);
    s["rotatePerSecond"] = real(90);
    auto* probe = ParticleProbe::create();
    ASSERT_TRUE(probe->initWithFile(writeSystem("radius.plist", s)));
    EXPECT_EQ(probe->getEmitterMode(), ParticleSystem::Mode::RADIUS);
    show(probe, Point(200.f, 150.f));
    // Half a second at 25 particles per second gives about 12 particles, well above the minimum of
    // five that the next check demands, so the loop cannot pass on an empty list.
    stepFrames(30);
    ASSERT_GT(probe->particles().size(), 5u);
    for (const auto& p : probe->particles()) {
        // The length is 80 although the emitter stands at (200, 150), so a particle's position is
        // measured from the emitter's centre here, not from the corner of the canvas.
        EXPECT_NEAR(p.position.length(), 80.f, 0.01f);
    }
}

TEST_F(ParticleSystemTest, TextureFileBesideTheParticleFileComesFirst) {
    // The picture exists only in this subfolder, so finding it by its bare name requires a search
    // beside the particle file.
    const std::string folder = writablePath() + "effects/";
    std::filesystem::create_directories(folder);
    writePng(folder + "dot.png", Color4B(255, 0, 0, 255));
    Settings s = stillEmitter();
    s["textureFileName"] = text("dot.png");
    const std::string file = folder + "dots.plist";
    writeFile(file, plistXml(s));
    ParticleSystem* system = ParticleSystem::create(file);
    ASSERT_NE(system->getTexture(), nullptr);
    EXPECT_EQ(system->getTexture()->getPixelsWide(), 8);

    s["textureFileName"] = text("nowhere.png");
    // The same path is rewritten, so this half also needs the changed file to be read again
    // instead of the settings kept from the first load.
    writeFile(file, plistXml(s));
    testing::internal::CaptureStderr();
    ParticleSystem* fallback = ParticleSystem::create(file);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lines(errors), 1) << errors;
    EXPECT_NE(errors.find("nowhere.png"), std::string::npos) << errors;
    ASSERT_NE(fallback->getTexture(), nullptr);
    // The red picture is 8 pixels wide, so any other width shows that it was not carried over from
    // the previous load.
    EXPECT_NE(fallback->getTexture()->getPixelsWide(), 8) << "the built-in particle instead";
    EXPECT_EQ(fallback->getTotalParticles(), 50) << "a missing picture does not spoil the system";
}

TEST_F(ParticleSystemTest, HostileValuesAreRejectedNamingFileAndKey) {
    // Each case spoils one key of an otherwise valid file, so the report can be tied to that key.
    // The cases cover missing keys, wrong types, non-finite numbers, values out of range and an
    // unknown mode or blend factor.
    struct Case {
        const char* key;
        std::string value;  // "" removes the key
    } cases[] = {
        {"particleLifespan", real(-1)},
        {"particleLifespan", real(0)},
        {"particleLifespan", text("nan")},
        {"particleLifespan", ""},
        {"maxParticles", real(1e9)},
        {"maxParticles", real(0)},
        {"maxParticles", text("inf")},
        {"maxParticles", ""},
        {"speed", text("fast")},
        {"gravityy", real(1e30)},
        {"startParticleSize", real(1e30)},
        {"finishParticleSize", real(-7)},
        {"emitterType", real(3)},
        {"duration", real(-5)},
        {"blendFuncSource", "<integer>12345</integer>"},
        {"startColorRed", text("-inf")},
        {"textureFileName", "<integer>4</integer>"},
    };
    for (const Case& c : cases) {
        Settings s = stillEmitter();
        if (c.value.empty()) {
            s.erase(c.key);
        } else {
            s[c.key] = c.value;
        }
        const std::string file = writeSystem("hostile.plist", s);
        testing::internal::CaptureStderr();
        ParticleSystem* system = ParticleSystem::create(file);
        std::string errors = testing::internal::GetCapturedStderr();
        // Creation returns an object even when the file is refused, so game code can use the
        // result without a null check.
        ASSERT_NE(system, nullptr) << c.key;
        EXPECT_TRUE(isEmpty(system)) << c.key << " = " << c.value;
        EXPECT_EQ(lines(errors), 1) << errors;
        EXPECT_NE(errors.find("hostile.plist"), std::string::npos) << errors;
        EXPECT_NE(errors.find(c.key), std::string::npos) << errors;
    }
}

TEST_F(ParticleSystemTest, BadTextureDataFallsBackToTheBuiltInParticle) {
    // 32 MB of zeros squeeze into a few kilobytes: the reader must stop inflating.
    std::vector<std::uint8_t> zeros(32u << 20, 0);
    // Each entry fails at a different stage. The 100 equal bytes decode but are neither an image
    // nor gzip, and the last entry starts with the gzip signature but stops after 8 bytes, before
    // the 10-byte header is complete.
    struct Case {
        const char* what;
        std::string data;
    } cases[] = {
        {"not base64", "!!!!"},
        {"not compressed", base64(std::vector<std::uint8_t>(100, 7))},
        {"a decompression bomb", base64(gzip(zeros))},
        {"a truncated stream", base64(std::vector<std::uint8_t>{0x1f, 0x8b, 8, 0, 0, 0, 0, 0})},
    };
    for (const Case& c : cases) {
        Settings s = stillEmitter();
        // No file of this name is written, so the reader cannot quietly recover by loading the
        // picture from disk.
        s["textureFileName"] = text("packed.png");
        s["textureImageData"] = text(c.data);
        testing::internal::CaptureStderr();
        ParticleSystem* system = ParticleSystem::create(writeSystem("packed.plist", s));
        std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lines(errors), 1) << c.what << ": " << errors;
        EXPECT_NE(errors.find("textureImageData"), std::string::npos) << errors;
        EXPECT_NE(system->getTexture(), nullptr) << c.what;
        // Unlike a bad number, bad picture data costs only the picture: the 50 particles from the
        // settings remain.
        EXPECT_EQ(system->getTotalParticles(), 50) << c.what;
    }
}

TEST_F(ParticleSystemTest, MissingOrMalformedFileGivesAnEmptySystemThatLeaves) {
    // This file is well-formed XML, but its top level is an array where the settings dictionary
    // should be.
    const std::string notADict = writablePath() + "array.plist";
    writeFile(notADict,
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><real>1</real></array>"
              "</plist>");
    const std::string garbage = writablePath() + "garbage.plist";
    // The text breaks off inside a value, with every tag still open, as a half-written file would.
    writeFile(garbage, "<plist><dict><key>maxParticles</key><real>5");
    for (const std::string& file : {std::string("no_such_effect.plist"), notADict, garbage}) {
        testing::internal::CaptureStderr();
        ParticleSystem* system = ParticleSystem::create(file);
        std::string errors = testing::internal::GetCapturedStderr();
        ASSERT_NE(system, nullptr);
        EXPECT_TRUE(isEmpty(system)) << file;
        EXPECT_EQ(lines(errors), 1) << errors;
        engine::Scene* scene = show(system, Point(50.f, 50.f));
        stepFrames(3);
        // Showing the empty system is enough to get rid of it: it removes itself within three
        // frames, so a bad file leaves no dead node in the scene.
        EXPECT_EQ(scene->getChildrenCount(), 0u) << file;
    }
}

TEST_F(ParticleSystemTest, BundledEffectsLoadWithoutComplaint) {
    // The count is checked at the end, because an empty folder would otherwise let the test pass
    // without loading anything.
    int files = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(ZELLIVAN_ASSETS_DIR) + "/particles")) {
        if (entry.path().extension() != ".plist") {
            continue;
        }
        ++files;
        const std::string name = entry.path().filename().string();
        testing::internal::CaptureStderr();
        ParticleSystem* system = ParticleSystem::create(name);  // by bare name, as the game asks
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << name;
        EXPECT_GT(system->getTotalParticles(), 0) << name;
        ASSERT_NE(system->getTexture(), nullptr) << name;
        // This key belongs to the built-in particle. A bundled effect that ended up with it would
        // have lost its own picture.
        EXPECT_NE(system->getTexture()->getKey(), "engine:soft-particle") << name;

        // One-shot effects leave by themselves; endless ones stay.
        const bool oneShot = system->getDuration() >= 0.f;
        engine::Scene* scene = show(system, Point(200.f, 150.f));
        // 240 frames are 4 s, so every bundled one-shot effect must finish emitting and outlive
        // its last particle within that time.
        stepFrames(240);
        EXPECT_EQ(scene->getChildrenCount(), oneShot ? 0u : 1u) << name;
    }
    EXPECT_GE(files, 13);
}

TEST_F(ParticleSystemTest, FileMayKeepAFinishedSystem) {
    Settings s = stillEmitter();
    s["duration"] = real(0.1);
    s["particleLifespan"] = real(0.2);
    // This key is not part of the still emitter; given as false, it overrides the removal that
    // would otherwise follow the end of a one-shot effect.
    s["autoRemoveOnFinish"] = "<false/>";
    ParticleSystem* kept = ParticleSystem::create(writeSystem("kept.plist", s));
    EXPECT_FALSE(kept->isAutoRemoveOnFinish());
    engine::Scene* scene = show(kept, Point(200.f, 150.f));
    // Emission lasts 0.1 s and particles 0.2 s, so after one second the system is long finished
    // and only the setting keeps it in the scene.
    stepFrames(60);
    EXPECT_FALSE(kept->isActive());
    EXPECT_EQ(kept->getParticleCount(), 0);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
}

// --- Emission and removal ----------------------------------------------------------------------

TEST_F(ParticleSystemTest, OneShotSystemRemovesItselfAfterItsLastParticle) {
    ParticleSystem* burst = ParticleSystem::createWithTotalParticles(30);
    burst->setDuration(0.1f);
    burst->setLife(0.5f);
    // 300 per second for 0.1 s fills the capacity of 30 just as emission ends.
    burst->setEmissionRate(300.f);
    burst->setSpeed(50.f);
    burst->setAutoRemoveOnFinish(true);
    engine::Scene* scene = show(burst, Point(200.f, 150.f));

    stepFrames(3);
    EXPECT_GT(burst->getParticleCount(), 0);
    stepFrames(12);  // 0.25 s: no longer emitting, particles still alive
    EXPECT_FALSE(burst->isActive());
    // The end of emission alone must not remove the system, or the particles still in flight would
    // vanish with it.
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    // This brings the total to 45 frames, 0.75 s, past the roughly 0.6 s at which the last
    // particle dies. From here on only the scene is asked, since the removed system may no longer
    // exist.
    stepFrames(30);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(ParticleSystemTest, EndlessSystemStaysUntilRemoved) {
    ParticleSystem* torch = engine::ParticleFire::create();
    // Auto-removal is switched on deliberately: it must wait for an end that an endless system
    // does not reach, even after the 10 s stepped below.
    torch->setAutoRemoveOnFinish(true);
    engine::Scene* scene = show(torch, Point(200.f, 50.f));
    stepFrames(600);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_TRUE(torch->isActive());
    EXPECT_GT(torch->getParticleCount(), 100);
}

TEST_F(ParticleSystemTest, PresetsCarryTheirClassicSettings) {
    struct Case {
        const char* name;
        ParticleSystem* system;
        int total;
        float duration;
        bool additive;
    } cases[] = {
        {"explosion", engine::ParticleExplosion::create(), 700, 0.1f, false},
        {"sun", engine::ParticleSun::create(), 350, -1.f, true},
        {"fireworks", engine::ParticleFireworks::create(), 1500, -1.f, false},
        {"fire", engine::ParticleFire::create(), 250, -1.f, true},
        {"galaxy", engine::ParticleGalaxy::create(), 200, -1.f, true},
        {"sun of 20", engine::ParticleSun::createWithTotalParticles(20), 20, -1.f, true},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.system, nullptr) << c.name;
        EXPECT_EQ(c.system->getTotalParticles(), c.total) << c.name;
        EXPECT_FLOAT_EQ(c.system->getDuration(), c.duration) << c.name;
        // Comparing two booleans checks both directions: additive presets must be additive, and
        // the others must not be.
        EXPECT_EQ(c.system->getBlendFunc() == BlendFunc::ADDITIVE, c.additive) << c.name;
        EXPECT_NE(c.system->getTexture(), nullptr) << c.name;
        EXPECT_GT(c.system->getEmissionRate(), 0.f) << c.name;
    }
    // The systems are picked by their place in the list above, so a case inserted before them
    // would shift these indices.
    auto* explosion = cases[0].system;
    EXPECT_FLOAT_EQ(explosion->getSpeed(), 70.f);
    EXPECT_FLOAT_EQ(explosion->getSpeedVar(), 40.f);
    EXPECT_FLOAT_EQ(explosion->getLife(), 5.f);
    EXPECT_FLOAT_EQ(explosion->getLifeVar(), 2.f);
    auto* fireworks = cases[2].system;
    EXPECT_EQ(fireworks->getGravity(), Point(0.f, -90.f));
    EXPECT_FLOAT_EQ(fireworks->getSpeed(), 180.f);
    EXPECT_FLOAT_EQ(fireworks->getSpeedVar(), 50.f);
}

TEST_F(ParticleSystemTest, ExplosionBurstsOnceAndEnds) {
    ParticleSystem* explosion = engine::ParticleExplosion::createWithTotalParticles(100);
    // The preset's own life is 5 s with a variance of 2. A short life without variance makes all
    // particles die at a known time.
    explosion->setLife(0.5f);
    explosion->setLifeVar(0.f);
    explosion->setAutoRemoveOnFinish(true);
    engine::Scene* scene = show(explosion, Point(200.f, 150.f));
    // Eight frames are about 0.13 s: after the 0.1 s burst but before the first particle dies, so
    // the full 100 are alive together.
    stepFrames(8);
    EXPECT_EQ(explosion->getParticleCount(), 100);
    // 48 frames in all make 0.8 s, later than the 0.6 s at which the last particle can die.
    stepFrames(40);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

// --- Randomness -------------------------------------------------------------------------------

TEST_F(ParticleSystemTest, ParticlesNeverDrawFromLrand48) {
    unsigned short state[3] = {0x1234, 0x5678, 0x9abc};
    seed48(state);
    // The first draw after seeding is remembered, then the same seed is set again. If nothing else
    // draws, the next lrand48 call must repeat it; a single draw by the particles would shift the
    // sequence.
    const long expected = lrand48();
    seed48(state);

    ParticleSystem* fireworks = engine::ParticleFireworks::create();
    show(fireworks, Point(200.f, 50.f));
    stepFrames(60);
    // Without this check the test would also pass if no particles were emitted and no random
    // numbers needed at all.
    ASSERT_GT(fireworks->getParticleCount(), 100);
    EXPECT_EQ(lrand48(), expected);
}

// --- Positions and drawing ---------------------------------------------------------------------

TEST_F(ParticleSystemTest, FreeParticlesStayWhereTheyWereEmitted) {
    struct Case {
        ParticleSystem::PositionType type;
        bool litAtOldPlace;
    } cases[] = {{ParticleSystem::PositionType::FREE, true},
                 {ParticleSystem::PositionType::GROUPED, false}};
    for (const Case& c : cases) {
        ParticleSystem* system = ParticleSystem::createWithTotalParticles(20);
        // Without a texture there is no picture shading to allow for, so the pixels can be
        // compared with plain white and black.
        system->setTexture(nullptr);
        system->setLife(10.f);
        system->setEmissionRate(100.f);
        system->setStartSize(16.f);
        system->setPositionType(c.type);
        show(system, Point(100.f, 150.f));
        // A third of a second at 100 per second is more than the capacity of 20, and with a life
        // of 10 s none of them dies before the capture.
        stepFrames(20);
        // Emission stops before the move, so that no new particle can light up the new place and
        // blur the difference between the two modes.
        system->stopSystem();
        system->setPosition(300.f, 150.f);
        stepFrames(1);
        CapturedImage image = captureTo("free.png");
        const Color4B white(255, 255, 255, 255), black(0, 0, 0, 255);
        // The two pixels must be opposites: free particles light only the old place, grouped ones
        // follow the system and light only the new one.
        EXPECT_TRUE(colorNear(image.pixelAt(100, 150), c.litAtOldPlace ? white : black));
        EXPECT_TRUE(colorNear(image.pixelAt(300, 150), c.litAtOldPlace ? black : white));
    }
}

TEST_F(ParticleSystemTest, AllParticlesGoOutInOneBatch) {
    ParticleSystem* sun = engine::ParticleSun::create();
    show(sun, Point(200.f, 150.f));
    stepFrames(60);
    ASSERT_GT(sun->getParticleCount(), 100);
    // The scene holds nothing but this system, so the frame's whole count belongs to it: more than
    // a hundred particles, one draw call.
    EXPECT_EQ(Peek::drawCallsLastFrame(context().getRenderer()), 1);
}

TEST_F(ParticleSystemTest, OpacityAndColourTintTheParticles) {
    // A single particle is used because overlapping half-transparent ones would add up and hide
    // the opacity of one.
    ParticleSystem* system = ParticleSystem::createWithTotalParticles(1);
    system->setTexture(nullptr);
    system->setLife(10.f);
    system->setEmissionRate(100.f);
    system->setStartSize(16.f);
    // White at both start and end keeps the particle's own colour constant, so the pixel depends
    // only on the node's colour and opacity.
    system->setStartColor(Color4F(1.f, 1.f, 1.f, 1.f));
    system->setEndColor(Color4F(1.f, 1.f, 1.f, 1.f));
    show(system, Point(200.f, 150.f));
    system->setColor(engine::Color3B(255, 0, 0));
    system->setOpacity(128);
    stepFrames(5);
    // Red 255 at opacity 128 over the black background gives 255 * 128 / 255 = 128, with a
    // tolerance of 4 for rounding in blending.
    EXPECT_TRUE(colorNear(captureTo("tint.png").pixelAt(200, 150), Color4B(128, 0, 0, 255), 4));
}

TEST_F(ParticleSystemTest, DescribesItselfWithItsFile) {
    ParticleSystem* system = ParticleSystem::create(writeSystem("named.plist", stillEmitter()));
    engine::NodeDescription description;
    system->describe(description);
    EXPECT_EQ(description.type, "ParticleSystem");
    // A substring is enough, because the system was created from a full path that depends on the
    // machine.
    EXPECT_NE(description.image.find("named.plist"), std::string::npos);
}

}  // namespace
