// The texture cache and the sprite-frame cache: keys, removal by name or path, sheet reading
// and the checks that keep bad frames out.
#include <SDL.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/Texture2D.h"
#include "engine/sprites/SpriteFrame.h"
#include "engine/storage/FileUtils.h"
#include "engine/testing/Peek.h"
#include "support/HeadlessFixture.h"

namespace {

using engine::Color4B;
using engine::SpriteFrameCache;
using engine::TextureCache;
using engine::testing::Peek;
using enginetest::SheetFrameEntry;

// Counts matches of `what` in `text`. The search resumes one character after the last hit, so
// overlapping matches count too: "aa" is found twice in "aaa". The tests use it with "\n" to count
// reported lines and with a file name to prove that something was reported exactly as often as
// expected.
std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

// Gives each test a 32 x 16 opaque picture, sheet.png, in the writable directory, and `loadSheet`
// to write a sheet over it and load it in one go. The frame rectangles in the tests below are
// chosen against that size, so changing the picture changes which of them fit.
class SpriteFrameCacheTest : public enginetest::HeadlessFixture {
  protected:
    SpriteFrameCacheTest() : HeadlessFixture(engine::Size(16.f, 16.f)) {}

    void SetUp() override {
        HeadlessFixture::SetUp();
        // A fatal failure here makes googletest skip the test body, so no test runs without its
        // picture.
        ASSERT_TRUE(enginetest::writePNG(writablePath() + "sheet.png", 32, 16,
                                         [](int, int) { return Color4B(9, 9, 9, 255); }));
    }

    // Writes a sheet of the 32 x 16 texture and loads it, returning standard error.
    std::string loadSheet(const std::string& name, const std::vector<SheetFrameEntry>& frames,
                          const std::string& declaredSize = "{32,16}", bool* added = nullptr) {
        // EXPECT rather than ASSERT, because the fatal macros need a function that returns void
        // and this one returns the captured text.
        EXPECT_TRUE(enginetest::writeTextFile(
            writablePath() + name, enginetest::sheetPlist("sheet.png", declaredSize, frames)));
        // Starts after the file is written, so the text returned holds only what loading printed.
        // Googletest allows one standard error capture at a time: a caller must not have one open
        // when it calls `loadSheet`.
        testing::internal::CaptureStderr();
        bool result =
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(writablePath() + name);
        // Callers that don't care about the outcome leave `added` null. The others read success
        // and messages separately, since a sheet can load and still complain about single frames.
        if (added) {
            *added = result;
        }
        return testing::internal::GetCapturedStderr();
    }
};

// --- Texture cache --------------------------------------------------------------------------

TEST_F(SpriteFrameCacheTest, TextureCacheFindsAndDropsByNameOrFullPath) {
    auto* cache = TextureCache::getInstance();
    const std::string path = writablePath() + "sheet.png";
    // Lets the bare name "sheet.png" resolve to the file that `SetUp` wrote, so the name and the
    // full path below mean the same file.
    engine::FileUtils::getInstance()->addSearchPath(writablePath());

    engine::Texture2D* byName = cache->addImage("sheet.png");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->getPixelsWide(), 32);
    EXPECT_EQ(byName->getPixelsHigh(), 16);
    // The key stays the name first asked for, even though the full path finds the same texture.
    EXPECT_EQ(byName->getKey(), "sheet.png");
    EXPECT_EQ(cache->addImage("sheet.png"), byName) << "loaded once";
    EXPECT_EQ(cache->addImage(path), byName) << "the same file by its full path";
    EXPECT_EQ(cache->getTextureForKey("sheet.png"), byName);
    EXPECT_EQ(cache->getTextureForKey(path), byName);
    // One entry after three `addImage` calls with two spellings: the full path did not create a
    // second copy.
    EXPECT_EQ(Peek::textureCount(*cache), 1u);

    // Removal by the full path (what a capture reports) drops the entry added by bare name.
    cache->removeTextureForKey(path);
    EXPECT_EQ(cache->getTextureForKey("sheet.png"), nullptr);
    EXPECT_EQ(Peek::textureCount(*cache), 0u);

    // The removal emptied the cache, so this has to load anew. The result isn't compared with
    // `byName`, a pointer the cache has already let go.
    engine::Texture2D* again = cache->addImage("sheet.png");
    ASSERT_NE(again, nullptr);
    // The opposite direction from the removal above: drop by bare name, then look up by full path.
    cache->removeTextureForKey("sheet.png");
    EXPECT_EQ(cache->getTextureForKey(path), nullptr);

    // Textures added by hand are found by their key only.
    auto* made = engine::Texture2D::createWithFile(path);
    // `createWithFile` makes a texture without entering it in the cache; only the `addTexture`
    // call below gives it a key.
    ASSERT_NE(made, nullptr);
    cache->addTexture(made, "made");
    EXPECT_EQ(cache->getTextureForKey("made"), made);
    Peek::removeTexture(*cache, made);
    EXPECT_EQ(cache->getTextureForKey("made"), nullptr);
}

TEST_F(SpriteFrameCacheTest, MissingOrBrokenImagesAreReportedOnceAndGiveNull) {
    // A file that exists but can't be decoded fails at a later point than one that can't be found,
    // so both kinds are tried.
    ASSERT_TRUE(enginetest::writeTextFile(writablePath() + "broken.png", "not a picture"));
    auto* cache = TextureCache::getInstance();
    testing::internal::CaptureStderr();
    EXPECT_EQ(cache->addImage("absent.png"), nullptr);
    // The second request must fail like the first but stay silent. The count of one below covers
    // both calls, which keeps a picture asked for again and again from flooding the log.
    EXPECT_EQ(cache->addImage("absent.png"), nullptr);
    EXPECT_EQ(cache->addImage(writablePath() + "broken.png"), nullptr);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(occurrences(errors, "absent.png"), 1u) << errors;
    EXPECT_EQ(occurrences(errors, "broken.png"), 1u) << errors;
}

// A PNG signature and IHDR chunk announcing width x height RGBA pixels, and nothing else.
std::string pngHeaderOnly(std::uint32_t width, std::uint32_t height) {
    std::string ihdr = "IHDR";
    for (std::uint32_t v : {width, height}) {
        // PNG stores integers with the highest byte first: 100000 is 0x000186A0 and goes out as 00
        // 01 86 A0.
        for (int shift = 24; shift >= 0; shift -= 8) {
            ihdr.push_back(char(v >> shift));
        }
    }
    // The explicit length keeps the zero bytes; building the string from the bare literal would
    // stop at the first one. Together with two 4-byte sizes these 5 bytes make the 13 bytes of
    // IHDR data.
    ihdr += std::string("\x08\x06\0\0\0", 5);
    // The checksum runs over type and data but not over the length field, as PNG requires. A wrong
    // value could get the file refused as damaged, and the size limits would go untested.
    const auto crc = std::uint32_t(
        crc32(0, reinterpret_cast<const Bytef*>(ihdr.data()), static_cast<uInt>(ihdr.size())));
    // Twelve bytes: the 8-byte signature and the chunk length, 0x0d or 13, which counts the data
    // without the type or checksum. The length argument is needed again because of the embedded
    // zeros.
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0d", 12);
    png += ihdr;
    for (int shift = 24; shift >= 0; shift -= 8) {
        png.push_back(char(crc >> shift));
    }
    return png;
}

// Refused with one line naming the file, from the header alone, whichever way the file comes:
// by name (sized from its header, decoded when drawn) or as bytes in memory.
TEST_F(SpriteFrameCacheTest, HugePicturesAreRefusedBeforeDecoding) {
    // Sizes that separate the two limits. 8193 is one past the side limit. 8192 x 8192 passes on
    // its sides but needs 256 MB at 4 bytes a pixel. 1024 x 16385 breaks both, 4096 bytes over 64
    // MB, and must be reported for its side, so the side limit takes precedence in the message.
    const struct {
        const char* name;
        std::uint32_t width, height;
        const char* reason;
    } cases[] = {
        {"huge.png", 100000, 100000, "8192 pixels on a side"},
        {"wide.png", 8193, 1, "8192 pixels on a side"},
        {"square.png", 8192, 8192, "64 MB decoded"},
        {"tall.png", 1024, 16385, "8192 pixels on a side"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string png = pngHeaderOnly(c.width, c.height);
        ASSERT_TRUE(enginetest::writeTextFile(writablePath() + c.name, png));
        testing::internal::CaptureStderr();
        EXPECT_EQ(engine::Texture2D::createWithFile(writablePath() + c.name), nullptr);
        // Bytes in memory have no path, so the name passed along is what the message must show.
        EXPECT_EQ(engine::Texture2D::createWithImageData(
                      std::vector<std::uint8_t>(png.begin(), png.end()), c.name),
                  nullptr);
        const std::string errors = testing::internal::GetCapturedStderr();
        // Two refusals share one capture, from the file and from memory, hence two lines, two
        // names and two reasons.
        EXPECT_EQ(occurrences(errors, "\n"), 2u) << errors;
        EXPECT_EQ(occurrences(errors, c.name), 2u) << errors;
        EXPECT_EQ(occurrences(errors, c.reason), 2u) << errors;
    }
    // Within the limits, the size is taken from the header and the pixels wait for a draw.
    ASSERT_TRUE(enginetest::writeTextFile(writablePath() + "big.png", pngHeaderOnly(4096, 4096)));
    // 4096 x 4096 at 4 bytes is exactly 64 MB, so the memory limit itself is still allowed. The
    // file has no pixel data, so getting a texture at all shows that decoding is put off.
    engine::Texture2D* big = engine::Texture2D::createWithFile(writablePath() + "big.png");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->getPixelsWide(), 4096);
}

// Pictures other than PNG tell their size only once decoded (SDL_image): the same limits.
TEST_F(SpriteFrameCacheTest, OtherFormatsPastTheLimitsAreRefusedToo) {
    // One pixel past the side limit but only about 32 KB of pixels, so the side length is the sole
    // reason to refuse it.
    SDL_Surface* strip = SDL_CreateRGBSurfaceWithFormat(0, 8193, 1, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(strip, nullptr);
    // Room for 8193 x 4 = 32772 bytes of pixels plus the BMP headers. The stream below writes
    // straight into this memory and can't grow it.
    std::vector<std::uint8_t> bmp(64u << 10);
    SDL_RWops* to = SDL_RWFromMem(bmp.data(), int(bmp.size()));
    // The last argument, 0, leaves the stream open so that its position can still be read
    // afterwards.
    ASSERT_EQ(SDL_SaveBMP_RW(strip, to, 0), 0);
    // The position after saving is the file's length, and the spare bytes behind it are cut off.
    // It must be read before `SDL_RWclose` frees the stream.
    bmp.resize(std::size_t(SDL_RWtell(to)));
    SDL_RWclose(to);
    SDL_FreeSurface(strip);
    testing::internal::CaptureStderr();
    EXPECT_EQ(engine::Texture2D::createWithImageData(bmp, "strip.bmp"), nullptr);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(occurrences(errors, "\n"), 1u) << errors;
    EXPECT_EQ(occurrences(errors, "8192 pixels on a side"), 1u) << errors;
}

// --- Sheets ---------------------------------------------------------------------------------

TEST_F(SpriteFrameCacheTest, ReadsFramesWithTheirGeometry) {
    bool added = false;
    // An entry gives name, rectangle, rotation, offset, source size and extra XML, in that order.
    // The three frames cover a plain one, a turned one with a fractional and negative offset, and
    // one that leaves offset and source size blank.
    std::string errors = loadSheet("good.plist",
                                   {
                                       {"a.png", "{{0,0},{8,4}}", false, "{0,0}", "{8,4}", ""},
                                       {"b.png", "{{10,2},{6,12}}", true, "{1.5,-2}", "{20,9}", ""},
                                       {"c.png", "{{20,0},{4,4}}", false, "", "", ""},
                                   },
                                   "{32,16}", &added);
    EXPECT_TRUE(added);
    EXPECT_EQ(errors, "");
    auto* cache = SpriteFrameCache::getInstance();
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded(writablePath() + "good.plist"));

    engine::SpriteFrame* b = cache->getSpriteFrameByName("b.png");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->isRotated());
    // Upright 6 x 12, stored turned: 12 x 6 texels.
    EXPECT_EQ(b->getRect(), engine::Rect(10.f, 2.f, 12.f, 6.f));
    // Rotation swaps only the sides of the texture rectangle. Offset and original size come back
    // as the sheet wrote them.
    EXPECT_EQ(b->getOffset(), engine::Point(1.5f, -2.f));
    EXPECT_EQ(b->getOriginalSize(), engine::Size(20.f, 9.f));
    EXPECT_EQ(b->getName(), "b.png");
    EXPECT_EQ(b->getTexture()->getPixelsWide(), 32);

    engine::SpriteFrame* c = cache->getSpriteFrameByName("c.png");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getOriginalSize(), engine::Size(4.f, 4.f)) << "no source size: the frame's";
    // A blank offset reads as zero and is not an error; `errors` was empty for the whole sheet.
    EXPECT_EQ(c->getOffset(), engine::Point(0.f, 0.f));
    // Frames of one sheet share one texture object.
    EXPECT_EQ(c->getTexture(), b->getTexture());
}

TEST_F(SpriteFrameCacheTest, ReadsTheOtherFormatsKeyNames) {
    // Here the keys are `textureRect`, `textureRotated`, `spriteOffset`, `spriteSourceSize` and
    // `textureFileName`, where the messages tested below speak of "frame", "rotated", "offset" and
    // "sourceSize".
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
        "<key>frames</key><dict><key>x.png</key><dict>"
        "<key>textureRect</key><string>{{2,2},{4,8}}</string>"
        "<key>textureRotated</key><true/>"
        "<key>spriteOffset</key><string>{1,1}</string>"
        "<key>spriteSourceSize</key><string>{6,10}</string>"
        "<key>spriteSize</key><string>{4,8}</string>"
        "</dict></dict><key>metadata</key><dict><key>format</key><integer>3</integer>"
        "<key>textureFileName</key><string>sheet.png</string></dict></dict></plist>";
    ASSERT_TRUE(enginetest::writeTextFile(writablePath() + "three.plist", xml));
    ASSERT_TRUE(
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(writablePath() + "three.plist"));
    engine::SpriteFrame* x = SpriteFrameCache::getInstance()->getSpriteFrameByName("x.png");
    ASSERT_NE(x, nullptr);
    EXPECT_TRUE(x->isRotated());
    // The upright 4 x 8 size is swapped to 8 x 4 for a turned frame, the same as with the other
    // key names.
    EXPECT_EQ(x->getRect(), engine::Rect(2.f, 2.f, 8.f, 4.f));
    EXPECT_EQ(x->getOriginalSize(), engine::Size(6.f, 10.f));
}

TEST_F(SpriteFrameCacheTest, BadFramesAreSkippedWithAnErrorNamingFileAndFrame) {
    struct Case {
        SheetFrameEntry frame;
        const char* reason;  // part of the message
    };
    // Each frame breaks one rule on the 32 x 16 texture. "outside.png" reaches 28 + 8 = 36 across
    // and "below.png" 10 + 8 = 18 down. The `nan` and `inf` entries matter because a number parser
    // may accept them, and NaN then slips through plain range comparisons.
    const Case cases[] = {
        {{"outside.png", "{{28,0},{8,4}}", false, "{0,0}", "", ""}, "outside"},
        {{"below.png", "{{0,10},{4,8}}", false, "{0,0}", "", ""}, "outside"},
        // 4 x 14 fits upright, but stored turned it needs 14 texels across from x 20.
        {{"turnedOut.png", "{{20,0},{4,14}}", true, "{0,0}", "", ""}, "outside"},
        {{"noFrame.png", "", false, "{0,0}", "", ""}, "\"frame\""},
        {{"garbled.png", "{{0,0},{4}}", false, "{0,0}", "", ""}, "malformed \"frame\""},
        {{"notANumber.png", "{{0,0},{nan,4}}", false, "{0,0}", "", ""}, "\"frame\""},
        {{"infinite.png", "{{0,0},{inf,4}}", false, "{0,0}", "", ""}, "\"frame\""},
        {{"empty.png", "{{0,0},{0,4}}", false, "{0,0}", "", ""}, "empty"},
        {{"negative.png", "{{-2,0},{4,4}}", false, "{0,0}", "", ""}, "negative"},
        {{"badOffset.png", "{{0,0},{4,4}}", false, "{x,1}", "", ""}, "\"offset\""},
        {{"badSource.png", "{{0,0},{4,4}}", false, "{0,0}", "{-4,4}", ""}, "\"sourceSize\""},
        {{"badRotated.png", "{{0,0},{4,4}}", false, "{0,0}", "",
          "<key>rotated</key><string>sideways</string>"},
         "\"rotated\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame.name);
        // Starts each case with an empty cache. Otherwise "good.png" from the case before would
        // satisfy the last check even if this sheet had added nothing. Pointers from an earlier
        // `getInstance` are void after this, so the loop fetches the instance anew.
        engine::SpriteFrameCache::destroyInstance();
        const std::string sheet = "bad-" + c.frame.name + ".plist";
        bool added = false;
        std::string errors =
            loadSheet(sheet, {c.frame, {"good.png", "{{0,0},{4,4}}", false, "{0,0}", "", ""}},
                      "{32,16}", &added);
        EXPECT_TRUE(added) << "the good frame of the sheet is kept";
        EXPECT_NE(errors.find(sheet), std::string::npos) << errors;
        // The quotes matter: the sheet's own file name contains the frame name, so a search
        // without them would match even if the message named only the file.
        EXPECT_NE(errors.find("'" + c.frame.name + "'"), std::string::npos) << errors;
        EXPECT_NE(errors.find(c.reason), std::string::npos) << errors;
        EXPECT_EQ(occurrences(errors, "\n"), 1u) << "one line: " << errors;
        // Keeps anything the failing lookup prints out of the test output; the text is dropped on
        // purpose.
        testing::internal::CaptureStderr();
        EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName(c.frame.name), nullptr);
        testing::internal::GetCapturedStderr();
        EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName("good.png"), nullptr);
    }
}

TEST_F(SpriteFrameCacheTest, FramesAreCheckedAgainstTheDeclaredAndTheRealSize) {
    struct Case {
        const char* declaredSize;
        const char* frame;
        const char* message;
    };
    // The texture is 32 x 16.
    const Case cases[] = {
        {"{16,16}", "{{0,0},{24,4}}", "'wide.png' lies outside the sheet's declared size"},
        {"{64,64}", "{{0,0},{24,20}}", "'wide.png' lies outside its texture (32x16)"},
        {"", "{{30,0},{4,4}}", "'wide.png' lies outside its texture (32x16)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        SpriteFrameCache::destroyInstance();
        // Starts as true, so the expectation below holds only if loading really reported failure.
        bool added = true;
        std::string errors =
            loadSheet("declared.plist", {{"wide.png", c.frame, false, "{0,0}", "", ""}},
                      c.declaredSize, &added);
        EXPECT_FALSE(added) << "no usable frame left";
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
        // Losing the last frame brings a second message about the sheet, on top of the one about
        // the frame.
        EXPECT_NE(errors.find("no usable frames"), std::string::npos) << errors;
    }
}

TEST_F(SpriteFrameCacheTest, BrokenSheetsAddNothingAndAreReportedOnce) {
    struct Case {
        const char* name;
        std::string content;
        const char* reason;
    };
    const std::string head = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>";
    const Case cases[] = {
        {"not-xml.plist", "{{{{", ""},
        {"no-frames.plist", head + "<key>metadata</key><dict/></dict></plist>", "\"frames\""},
        {"format9.plist",
         head + "<key>frames</key><dict/><key>metadata</key><dict><key>format</key>"
                "<integer>9</integer></dict></dict></plist>",
         "format"},
        {"no-texture.plist",
         enginetest::sheetPlist("absent-texture.png", "",
                                {{"a.png", "{{0,0},{1,1}}", false, "{0,0}", "", ""}}),
         "absent-texture.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(enginetest::writeTextFile(writablePath() + c.name, c.content));
        // The cache is kept from case to case on purpose: the frame count after the loop then
        // shows that none of the broken sheets left a frame behind.
        auto* cache = SpriteFrameCache::getInstance();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(cache->addSpriteFramesWithFile(writablePath() + c.name));
        // A repeated attempt fails again but adds no second report; the sheet's name may appear
        // once over both calls.
        EXPECT_FALSE(cache->addSpriteFramesWithFile(writablePath() + c.name));
        std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(occurrences(errors, c.name), 1u) << errors;
        EXPECT_NE(errors.find(c.reason), std::string::npos) << errors;
        EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded(writablePath() + c.name));
    }
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("absent.plist"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("absent.plist"), std::string::npos);
    EXPECT_EQ(Peek::spriteFrameCount(*SpriteFrameCache::getInstance()), 0u);
}

TEST_F(SpriteFrameCacheTest, ASheetWithoutMetadataUsesItsNamesakePicture) {
    std::string xml =
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict>"
        "<key>n.png</key><dict><key>frame</key><string>{{0,0},{2,2}}</string></dict>"
        "</dict></dict></plist>";
    // The file name is the point here: with no metadata to name a texture, "sheet.plist" must lead
    // to "sheet.png", the picture from `SetUp`.
    ASSERT_TRUE(enginetest::writeTextFile(writablePath() + "sheet.plist", xml));
    ASSERT_TRUE(
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(writablePath() + "sheet.plist"));
    engine::SpriteFrame* n = SpriteFrameCache::getInstance()->getSpriteFrameByName("n.png");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->getTexture()->getPixelsWide(), 32);
}

TEST_F(SpriteFrameCacheTest, ALaterSheetReplacesFramesOfTheSameName) {
    auto* cache = SpriteFrameCache::getInstance();
    loadSheet("one.plist", {{"same.png", "{{0,0},{2,2}}", false, "{0,0}", "", ""}});
    loadSheet("two.plist", {{"same.png", "{{4,4},{3,3}}", false, "{0,0}", "", ""}});
    ASSERT_NE(cache->getSpriteFrameByName("same.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("same.png")->getRect(), engine::Rect(4, 4, 3, 3));
    // The second sheet replaced the entry and did not add another beside it.
    EXPECT_EQ(Peek::spriteFrameCount(*cache), 1u);
    cache->removeSpriteFrames();
    EXPECT_EQ(Peek::spriteFrameCount(*cache), 0u);
    // Removing the frames also clears the record of which sheets were loaded.
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded(writablePath() + "one.plist"));
}

}  // namespace

namespace {

TEST_F(SpriteFrameCacheTest, TheBundledSheetsLoadWithoutComplaint) {
    const std::filesystem::path sheets = std::filesystem::path(ZELLIVAN_ASSETS_DIR) / "sheets";
    if (!std::filesystem::is_directory(sheets)) {
        GTEST_SKIP() << "no bundled sheets";
    }
    int loaded = 0;
    for (const auto& entry : std::filesystem::directory_iterator(sheets)) {
        if (entry.path().extension() != ".plist") {
            continue;
        }
        SCOPED_TRACE(entry.path().string());
        auto* cache = SpriteFrameCache::getInstance();
        // The cache carries over from sheet to sheet, so growth is measured against this count. A
        // sheet whose frame names were all loaded before would replace frames without growing the
        // count, and fail here.
        const std::size_t before = Peek::spriteFrameCount(*cache);
        testing::internal::CaptureStderr();
        // Loads by bare file name, so this also needs the search paths to lead to the bundled
        // sheets.
        EXPECT_TRUE(cache->addSpriteFramesWithFile(entry.path().filename().string()));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_GT(Peek::spriteFrameCount(*cache), before);
        ++loaded;
    }
    // Without this, a directory that holds no .plist file would pass with nothing tested.
    EXPECT_GT(loaded, 0);
}

}  // namespace
