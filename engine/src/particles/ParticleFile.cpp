// Particle files: emitter settings read from a property list, checked value by value, and the
// particle texture (a file next to the particle file, embedded PNG data, or a bare asset name).
//
// Sections: limits; reading numbers; embedded image data; the emitter settings; the texture.
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Texture2D.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/Plist.h"
#include "particles/sdl/ParticleTexture.h"

namespace engine {

// --- Limits ---------------------------------------------------------------------------------

namespace {

// These limits are inclusive on both sides. A float still has steps of 1/16 at 1e6, so values this
// large keep some fraction when they are narrowed from double.
constexpr double kMaxMagnitude = 1e6;     // positions, speeds, angles, accelerations
constexpr double kMaxParticleSize = 1e4;  // pixels
constexpr double kMaxColorValue = 1e3;    // colours and their variances
constexpr double kMaxLifespan = 1e5;      // seconds
// 8 MiB of text. Base64 turns four characters into three bytes, so at most 6 MiB come out, which
// also fits zlib's 32-bit input count.
constexpr std::size_t kMaxEncodedImage = 8u << 20;
// 16 MiB after decompression, checked while inflating, so a small stream that expands enormously
// is stopped early.
constexpr std::size_t kMaxImageBytes = 16u << 20;
// 4096 x 4096 pixels at four bytes each is 64 MiB, the most a picture accepted here takes as RGBA.
constexpr std::uint32_t kMaxImageSide = 4096;

// --- Reading numbers ------------------------------------------------------------------------

// Reads keys from one emitter dictionary; the first bad value is reported and ends the read.
class SettingsReader {
  public:
    SettingsReader(const PlistValue& settings, const std::string& file)
        : settings_(settings), file_(file) {}

    // Reading goes on after a bad value, with fallbacks in its place, so the caller asks once at
    // the end rather than after each read.
    bool ok() const { return ok_; }

    // An absent key gives the fallback; a present one must be a finite number in range.
    float number(const char* key, double fallback, double min, double max) {
        const PlistValue* value = settings_.find(key);
        if (!value) {
            return float(fallback);
        }
        return checked(key, value->asNumber(), min, max, fallback);
    }
    // A missing key fails the read but still returns `min`, so the caller has a number in range to
    // carry on with until it looks at ok().
    float required(const char* key, double min, double max) {
        const PlistValue* value = settings_.find(key);
        if (!value) {
            fail(key, "is missing");
            return float(min);
        }
        return checked(key, value->asNumber(), min, max, min);
    }
    // For values of either sign: absent means 0, and `limit` bounds the magnitude.
    float symmetric(const char* key, double limit) { return number(key, 0.0, -limit, limit); }
    // Builds each key from prefix and channel: "startColor" with "Red" reads "startColorRed". An
    // absent channel, alpha included, is 0. The longest key used here, "finishColorVarianceGreen",
    // has 24 characters and fits the buffer.
    Color4F color(const char* prefix, double min) {
        const auto component = [&](const char* channel) {
            char key[64];
            std::snprintf(key, sizeof key, "%s%s", prefix, channel);
            return number(key, 0.0, min, kMaxColorValue);
        };
        // Read into locals because C++ leaves the order of evaluating function arguments open;
        // this way the channel reported first is the same on each run.
        const float red = component("Red");
        const float green = component("Green");
        const float blue = component("Blue");
        return Color4F(red, green, blue, component("Alpha"));
    }
    // The value must equal one of the listed factors. `fallback` should be in the list too: after
    // a bad number, number() returns it and the loop then finds it.
    int blendFactor(const char* key, int fallback) {
        static constexpr std::array<int, 10> kFactors = {
            blend::ZERO,      blend::ONE,
            blend::SRC_COLOR, blend::ONE_MINUS_SRC_COLOR,
            blend::SRC_ALPHA, blend::ONE_MINUS_SRC_ALPHA,
            blend::DST_ALPHA, blend::ONE_MINUS_DST_ALPHA,
            blend::DST_COLOR, blend::ONE_MINUS_DST_COLOR};
        // Whole numbers up to 0xFFFF are exact in a float, so comparing with == is exact, and a
        // fraction such as 1.5 matches nothing.
        float f = number(key, fallback, 0.0, 0xFFFF);
        for (int factor : kFactors) {
            if (float(factor) == f) {
                return factor;
            }
        }
        fail(key, "is not a blend factor");
        return fallback;
    }
    bool flag(const char* key, bool fallback) {
        const PlistValue* value = settings_.find(key);
        if (!value) {
            return fallback;
        }
        std::optional<bool> b = value->asBool();
        if (!b) {
            fail(key, "is not a boolean");
            return fallback;
        }
        return *b;
    }
    // Absent and empty both give ""; a value of another type fails the read.
    std::string string(const char* key) {
        const PlistValue* value = settings_.find(key);
        if (!value) {
            return "";
        }
        if (!value->isString()) {
            fail(key, "is not a string");
            return "";
        }
        return value->string();
    }
    // Also called from outside for rules a range cannot express. The first problem is logged and
    // later ones are silent, so one broken file gives one line from this reader.
    void fail(const char* key, const char* problem) {
        if (ok_) {
            logError("Particle file %s: %s %s", file_.c_str(), key, problem);
        }
        ok_ = false;
    }

  private:
    // The test runs on the double, before narrowing, so rounding to float cannot bring a value
    // just outside the range back in. A rejected value is replaced by the fallback and never
    // reaches a setter.
    float checked(const char* key, std::optional<double> v, double min, double max,
                  double fallback) {
        if (!v) {
            fail(key, "is not a finite number");
            return float(fallback);
        }
        if (*v < min || *v > max) {
            fail(key, "is out of range");
            return float(fallback);
        }
        return float(*v);
    }

    // Both are references: the dictionary and the file name must outlive the reader.
    const PlistValue& settings_;
    const std::string& file_;
    bool ok_ = true;
};

// --- Embedded image data --------------------------------------------------------------------

std::optional<std::vector<std::uint8_t>> decodeBase64(const std::string& text) {
    // Each character adds six bits to `bits`, and four of them make three bytes: "TWFu" is 19, 22,
    // 5, 46, which gives 0x4D616E, the bytes "Man".
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t bits = 0;
    int count = 0;
    bool padding = false;
    for (char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z') {
            v = c - 'A';
        } else if (c >= 'a' && c <= 'z') {
            v = c - 'a' + 26;
        } else if (c >= '0' && c <= '9') {
            v = c - '0' + 52;
        } else if (c == '+') {
            v = 62;
        } else if (c == '/') {
            v = 63;
        } else if (c == '=') {
            // Padding is noted but not counted, and may be left out: "TQ" and "TQ==" decode alike.
            // Whitespace may still follow it.
            padding = true;
            continue;
        } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            continue;
        } else {
            return std::nullopt;
        }
        if (padding) {
            return std::nullopt;  // data after the padding
        }
        bits = (bits << 6) | std::uint32_t(v);
        if (++count == 4) {
            out.push_back(std::uint8_t(bits >> 16));
            out.push_back(std::uint8_t(bits >> 8));
            out.push_back(std::uint8_t(bits));
            bits = 0;
            count = 0;
        }
    }
    // A single leftover character carries six bits, too few for a byte, so the text was cut short
    // or damaged.
    if (count == 1) {
        return std::nullopt;
    }
    // Two characters hold 12 bits, of which the low 4 are filler: "TQ" is 1232, and 1232 >> 4 is
    // 77, "M". Three hold 18 bits with 2 of filler, giving two bytes.
    if (count == 2) {
        out.push_back(std::uint8_t(bits >> 4));
    } else if (count == 3) {
        out.push_back(std::uint8_t(bits >> 10));
        out.push_back(std::uint8_t(bits >> 2));
    }
    return out;
}

// gzip (or zlib) stream to bytes, refusing output beyond kMaxImageBytes.
std::optional<std::vector<std::uint8_t>> inflateImage(const std::vector<std::uint8_t>& packed) {
    // Zeroed fields make zlib use its own allocator and start with no input.
    z_stream stream{};
    // 15 window bits + 32: the header decides between gzip and zlib.
    if (inflateInit2(&stream, 15 + 32) != Z_OK) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> out;
    std::array<std::uint8_t, 16384> chunk;
    // zlib declares its input pointer non-const but does not write through it.
    stream.next_in = const_cast<Bytef*>(packed.data());
    stream.avail_in = uInt(packed.size());
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = chunk.data();
        stream.avail_out = uInt(chunk.size());
        status = inflate(&stream, Z_NO_FLUSH);
        // Covers damaged data, and also the case where the input ended exactly as the chunk
        // filled: the next call can make no progress and returns an error.
        if (status != Z_OK && status != Z_STREAM_END) {
            break;
        }
        // `avail_out` is what inflate left unused, so the difference is the number of bytes it
        // produced this round.
        out.insert(out.end(), chunk.data(), chunk.data() + (chunk.size() - stream.avail_out));
        // Checked after each chunk, so the output passes the limit by at most 16384 bytes before
        // it is refused. The loop is left with an error status rather than a return, so inflateEnd
        // still frees the stream.
        if (out.size() > kMaxImageBytes) {
            status = Z_MEM_ERROR;
            break;
        }
        // Room left in the chunk with no input left means inflate wants more data than there is.
        // Without this check the loop would need another call to find out.
        if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) {
            status = Z_DATA_ERROR;  // truncated stream
        }
    }
    inflateEnd(&stream);
    // Success means the end of the stream was reached, where zlib has also verified its checksum.
    // Bytes after that end are ignored.
    if (status != Z_STREAM_END) {
        return std::nullopt;
    }
    return out;
}

// The 24 bytes are the signature (8), the first chunk's length and type (4 + 4), then width and
// height (4 + 4). Passing this test is what makes the reads at offsets 16 and 20 stay in bounds.
bool isPng(const std::vector<std::uint8_t>& bytes) {
    static constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P',  'N',  'G',
                                                               '\r', '\n', 0x1A, '\n'};
    return bytes.size() >= 24 && std::equal(kSignature.begin(), kSignature.end(), bytes.begin());
}

// The caller makes sure that four bytes exist from `at`. The casts come before the shifts because
// a byte promotes to signed int, where 0x80 << 24 would reach the sign bit. Bytes 0, 0, 1, 0 give
// 256.
std::uint32_t bigEndian32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 |
           std::uint32_t(bytes[at + 2]) << 8 | std::uint32_t(bytes[at + 3]);
}

// PNG bytes from the textureImageData text (base64 of a gzip'd or a raw PNG); nullopt with
// the reason when it is not a reasonable picture.
std::optional<std::vector<std::uint8_t>> decodeImageData(const std::string& encoded,
                                                         const char** problem) {
    // Tested first, before anything is allocated for the decoded bytes.
    if (encoded.size() > kMaxEncodedImage) {
        *problem = "is too large";
        return std::nullopt;
    }
    auto bytes = decodeBase64(encoded);
    if (!bytes) {
        *problem = "is not base64";
        return std::nullopt;
    }
    // A raw PNG skips decompression; anything else must be a gzip or zlib stream.
    if (!isPng(*bytes)) {
        bytes = inflateImage(*bytes);
        if (!bytes) {
            *problem = "is neither a PNG nor a compressed PNG within the size limit";
            return std::nullopt;
        }
    }
    // Needed for inflated data, which may be a valid stream of something other than a PNG; a raw
    // PNG simply passes again.
    if (!isPng(*bytes)) {
        *problem = "does not hold a PNG";
        return std::nullopt;
    }
    // The header's width and height, at fixed offsets after the signature.
    std::uint32_t width = bigEndian32(*bytes, 16);
    std::uint32_t height = bigEndian32(*bytes, 20);
    // The size is read from the header before any pixels are decoded, since a few bytes can claim
    // a huge picture.
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide) {
        *problem = "holds a picture of unreasonable size";
        return std::nullopt;
    }
    return bytes;
}

// Keeps the slash, so a file name can be appended directly: "fx/fire.plist" gives "fx/". A path
// without a slash gives "".
std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// --- Parsed files ---------------------------------------------------------------------------

namespace {

// Particle files read so far, by full path. A burst started again (an effect shown again and
// again) would otherwise parse its file again in the frame it starts; a file changed on disk
// since (another size or time) is read anew. Failures are not kept, so they are reported each
// time.
struct ParsedFile {
    // Modification time and size together decide whether the kept settings still match the file on
    // disk.
    struct timespec modified {};
    off_t size = 0;
    // Shared and const: several particle systems may read the same parsed dictionary, and none can
    // change it for the others.
    std::shared_ptr<const PlistValue> settings;
    std::string texturePath;  // the picture file it drew from last time, "" before
};

// The map holds shared pointers, so a caller using an entry keeps it alive even when a changed
// file replaces it in the map.
std::unordered_map<std::string, std::shared_ptr<ParsedFile>>& parsedFiles() {
    // Never destroyed: particle systems may be made until the process ends.
    static auto* files = new std::unordered_map<std::string, std::shared_ptr<ParsedFile>>();
    return *files;
}

// Compares nanoseconds too, so two saves within one second can be told apart where the file system
// records them.
bool sameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Returns the kept entry while time and size match, otherwise parses the file. On failure it
// returns null with the reason in `error`, and leaves the map as it was.
std::shared_ptr<ParsedFile> parsedFile(const std::string& resolved, std::string& error) {
    struct stat st {};
    // Taken before the file is loaded: if the file changes in between, the entry carries the older
    // time and the next call reads it again.
    const bool known = ::stat(resolved.c_str(), &st) == 0;
    auto& files = parsedFiles();
    auto kept = files.find(resolved);
    if (known && kept != files.end() && sameTime(kept->second->modified, st.st_mtim) &&
        kept->second->size == st.st_size) {
        return kept->second;
    }
    PlistResult plist = loadPlistFile(resolved);
    if (!plist) {
        error = plist.error;
        return nullptr;
    }
    auto parsed = std::make_shared<ParsedFile>();
    parsed->settings = std::make_shared<const PlistValue>(std::move(*plist.value));
    // Without a time and size there is nothing to compare later, so such a file is returned but
    // not kept, and is parsed on each call.
    if (known) {
        parsed->modified = st.st_mtim;
        parsed->size = st.st_size;
        // Replaces an outdated entry, and with it the remembered picture path, since the changed
        // file may name another picture.
        files[resolved] = parsed;
    }
    return parsed;
}

}  // namespace

// Fills the two things initWithFile() reuses: the parsed dictionary and the path of its picture. A
// missing or unreadable file is passed over silently here, because initWithFile() logs it when the
// effect is really wanted. The emitter values are not checked here.
void ParticleSystem::preloadFile(const std::string& plistFile) {
    const std::string resolved = FileUtils::getInstance()->fullPathForFilename(plistFile);
    std::string error;
    if (resolved.empty()) {
        return;
    }
    // Made once, its picture is known too: the first burst then finds everything ready.
    if (const std::shared_ptr<ParsedFile> parsed = parsedFile(resolved, error);
        parsed && parsed->settings->isDict()) {
        // A throwaway system that gives access to the same texture search a real one uses. It does
        // not go through initWithFile(), so `sourceFile_` is set by hand for the search's log
        // lines.
        auto* probe = new ParticleSystem();
        probe->sourceFile_ = plistFile;
        probe->loadFileTexture(*parsed->settings, resolved, parsed->texturePath);
        probe->release();
    }
}

// --- The emitter settings -------------------------------------------------------------------

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    // Set before anything can fail, because the settings reader and the texture search name this
    // file in their messages.
    sourceFile_ = plistFile;
    // The qualified call runs this class's own version even if a subclass overrides it. It starts
    // with 0 particles; the real number comes from the file in applyFileSettings().
    if (!ParticleSystem::initWithTotalParticles(0)) {
        return false;
    }
    const std::string resolved = FileUtils::getInstance()->fullPathForFilename(plistFile);
    if (resolved.empty()) {
        logError("Particle file %s not found", plistFile.c_str());
        // From here on each failure empties the system before returning false, so values applied
        // from a bad file do not stay in effect.
        becomeEmpty();
        return false;
    }
    std::string error;
    const std::shared_ptr<ParsedFile> parsed = parsedFile(resolved, error);
    if (!parsed) {
        logError("Particle file %s", error.c_str());
        becomeEmpty();
        return false;
    }
    // A plain pointer into `parsed`, which is held until the function returns and keeps the
    // dictionary alive.
    const PlistValue* settings = parsed->settings.get();
    if (!settings->isDict()) {
        logError("Particle file %s: not a dictionary of emitter settings", plistFile.c_str());
        becomeEmpty();
        return false;
    }
    if (!applyFileSettings(*settings, resolved)) {
        becomeEmpty();
        return false;
    }
    // Comes after the settings were accepted, so a rejected file loads no picture. It cannot fail
    // the init: without a usable picture the soft round particle is set.
    loadFileTexture(*settings, resolved, parsed->texturePath);
    return true;
}

// Values go to the setters as they are read, and the verdict comes at the end. When this returns
// false the system holds a mix of file values and fallbacks, so the caller must empty it.
bool ParticleSystem::applyFileSettings(const PlistValue& settings, const std::string&) {
    SettingsReader in(settings, sourceFile_);
    const float maxParticles = in.required("maxParticles", 1, MAX_TOTAL_PARTICLES);
    const float duration = in.number("duration", DURATION_INFINITY, -1.0, kMaxLifespan);
    // The range lets through everything from -1 up, so values such as -0.5 need this second test.
    if (duration < 0.f && duration != DURATION_INFINITY) {
        in.fail("duration", "is negative (only -1, endless, is allowed)");
    }
    const float emitterType = in.number("emitterType", 0, 0, 1);
    // The range check alone would accept fractions such as 0.5, which name no mode.
    if (emitterType != 0.f && emitterType != 1.f) {
        in.fail("emitterType", "is neither 0 (gravity) nor 1 (radius)");
    }
    const float lifespan = in.required("particleLifespan", 0.0, kMaxLifespan);
    // The range includes 0, which must be refused because the emission rate divides by the
    // lifespan. The ok() test leaves out the case of a missing or bad value, already reported.
    if (in.ok() && !(lifespan > 0.f)) {
        in.fail("particleLifespan", "must be above 0");
    }

    // A one-shot effect leaves the scene once its last particle died, unless the file says
    // otherwise; an endless one stays until removed.
    const bool autoRemove = in.flag("autoRemoveOnFinish", duration >= 0.f);

    // A fraction is cut off: 250.7 becomes 250. The lower limit of 1 means the result is at least
    // one particle.
    setTotalParticles(int(maxParticles));
    setDuration(duration);
    setAutoRemoveOnFinish(autoRemove);
    setEmitterMode(emitterType == 1.f ? Mode::RADIUS : Mode::GRAVITY);
    setLife(lifespan);
    setLifeVar(in.number("particleLifespanVariance", 0, 0, kMaxLifespan));
    setAngle(in.symmetric("angle", kMaxMagnitude));
    setAngleVar(in.symmetric("angleVariance", kMaxMagnitude));

    // The gravity values and the radius values below are both read whichever mode was chosen, so a
    // bad value for the unused mode still rejects the file.
    setGravity(
        Point(in.symmetric("gravityx", kMaxMagnitude), in.symmetric("gravityy", kMaxMagnitude)));
    setSpeed(in.symmetric("speed", kMaxMagnitude));
    setSpeedVar(in.symmetric("speedVariance", kMaxMagnitude));
    setRadialAccel(in.symmetric("radialAcceleration", kMaxMagnitude));
    setRadialAccelVar(in.symmetric("radialAccelVariance", kMaxMagnitude));
    setTangentialAccel(in.symmetric("tangentialAcceleration", kMaxMagnitude));
    setTangentialAccelVar(in.symmetric("tangentialAccelVariance", kMaxMagnitude));

    // Radius mode: particles travel from maxRadius to minRadius.
    setStartRadius(in.symmetric("maxRadius", kMaxMagnitude));
    setStartRadiusVar(in.symmetric("maxRadiusVariance", kMaxMagnitude));
    setEndRadius(in.symmetric("minRadius", kMaxMagnitude));
    setEndRadiusVar(in.symmetric("minRadiusVariance", kMaxMagnitude));
    setRotatePerSecond(in.symmetric("rotatePerSecond", kMaxMagnitude));
    setRotatePerSecondVar(in.symmetric("rotatePerSecondVariance", kMaxMagnitude));

    setStartSize(in.number("startParticleSize", 0, 0, kMaxParticleSize));
    setStartSizeVar(in.symmetric("startParticleSizeVariance", kMaxParticleSize));
    const float finishSize = in.number("finishParticleSize", 0, -1, kMaxParticleSize);
    // As with the duration, -1 is a marker and the other negative values the range admits are
    // refused here.
    if (finishSize < 0.f && finishSize != START_SIZE_EQUAL_TO_END_SIZE) {
        in.fail("finishParticleSize", "is negative (only -1, the start size, is allowed)");
    }
    setEndSize(finishSize);
    setEndSizeVar(in.symmetric("finishParticleSizeVariance", kMaxParticleSize));
    setStartSpin(in.symmetric("rotationStart", kMaxMagnitude));
    setStartSpinVar(in.symmetric("rotationStartVariance", kMaxMagnitude));
    setEndSpin(in.symmetric("rotationEnd", kMaxMagnitude));
    setEndSpinVar(in.symmetric("rotationEndVariance", kMaxMagnitude));

    setStartColor(in.color("startColor", 0.0));
    // A variance may be negative, unlike the colours themselves, hence the lower limit of -1000
    // instead of 0.
    setStartColorVar(in.color("startColorVariance", -kMaxColorValue));
    setEndColor(in.color("finishColor", 0.0));
    setEndColorVar(in.color("finishColorVariance", -kMaxColorValue));

    // The designer's canvas position of the emitter is where the system starts; callers
    // normally place it themselves. Particles spread around it by the variance.
    setPosition(Point(in.symmetric("sourcePositionx", kMaxMagnitude),
                      in.symmetric("sourcePositiony", kMaxMagnitude)));
    setPosVar(Point(in.symmetric("sourcePositionVariancex", kMaxMagnitude),
                    in.symmetric("sourcePositionVariancey", kMaxMagnitude)));

    BlendFunc blendFunc;
    // The fallbacks together are ordinary alpha blending: the particle weighted by its alpha, over
    // the background weighted by one minus that alpha.
    blendFunc.src = in.blendFactor("blendFuncSource", blend::SRC_ALPHA);
    blendFunc.dst = in.blendFactor("blendFuncDestination", blend::ONE_MINUS_SRC_ALPHA);
    setBlendFunc(blendFunc);
    // Called for the type check alone: an entry that is not a string fails the read here.
    // loadFileTexture() fetches the text itself.
    in.string("textureFileName");
    in.string("textureImageData");

    if (!in.ok()) {
        return false;
    }
    // Spreads the full number over one lifespan, so about that many are alive at once: 100
    // particles living 2 seconds give 50 a second. It waits until ok() has passed, since a
    // rejected lifespan may be 0.
    setEmissionRate(float(totalParticles_) / lifespan);
    return true;
}

// --- The texture ----------------------------------------------------------------------------

void ParticleSystem::loadFileTexture(const PlistValue& settings, const std::string& resolved,
                                     std::string& texturePath) {
    TextureCache* cache = TextureCache::getInstance();
    // `texturePath` belongs to the kept ParsedFile, so what one system finds here spares the next
    // one the search.
    if (!texturePath.empty()) {
        if (Texture2D* texture = cache->addImage(texturePath)) {
            setTexture(texture);
            return;
        }
        texturePath.clear();  // gone since: look again
    }
    const PlistValue* nameValue = settings.find("textureFileName");
    const PlistValue* dataValue = settings.find("textureImageData");
    const std::string name = nameValue ? nameValue->string() : "";
    const std::string data = dataValue ? dataValue->string() : "";
    std::error_code ignored;
    bool reported = false;

    // Next to the particle file first: designers keep a system's picture beside it.
    if (!name.empty()) {
        // A name starting with a slash is used as it stands; others are taken relative to the
        // particle file's folder.
        std::string beside = name.front() == '/' ? name : folderOf(resolved) + name;
        // The error_code overload reports trouble as false instead of throwing, so an unreadable
        // folder just moves the search on.
        if (std::filesystem::is_regular_file(beside, ignored)) {
            if (Texture2D* texture = cache->addImage(beside)) {
                setTexture(texture);
                texturePath = beside;
                return;
            }
        }
    }
    // Embedded pictures belong to their file; the key keeps two files' pictures apart.
    if (!data.empty()) {
        // For example "fx/fire.plist#fire.png". No path is remembered for an embedded picture, so
        // later systems come back here and look it up by this key.
        const std::string key = resolved + "#" + name;
        Texture2D* texture = cache->getTextureForKey(key);
        const char* problem = nullptr;
        if (!texture) {
            // Decoded when the cache has nothing under the key, which saves repeating the base64
            // and inflate work for each burst.
            if (auto png = decodeImageData(data, &problem)) {
                texture = Texture2D::createWithImageData(*png, key);
                if (texture) {
                    cache->addTexture(texture, key);
                }
            }
        }
        if (texture) {
            setTexture(texture);
            return;
        }
        logError("Particle file %s: textureImageData %s; using the soft round particle",
                 sourceFile_.c_str(), problem ? problem : "is not a picture");
        // Keeps the "not found" message below from adding a second line about the same file.
        reported = true;
    }
    // Last place to look: the name through the FileUtils search, for files that refer to a shared
    // asset.
    if (!name.empty() && FileUtils::getInstance()->isFileExist(name)) {
        if (Texture2D* texture = cache->addImage(name)) {
            setTexture(texture);
            // The full path is kept rather than the name, so the next load goes straight to that
            // file.
            texturePath = FileUtils::getInstance()->fullPathForFilename(name);
            return;
        }
    }
    // A file with neither a name nor data gets the default picture without a message, as nothing
    // was asked for.
    if (!reported && !name.empty()) {
        logError("Particle file %s: texture %s not found, using the soft round particle",
                 sourceFile_.c_str(), name.c_str());
    }
    // `texturePath` stays empty on this way out, so the next system searches again and picks up a
    // picture that has appeared since.
    setTexture(softParticleTexture());
}

}  // namespace engine
