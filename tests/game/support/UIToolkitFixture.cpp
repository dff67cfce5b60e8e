// UIToolkitFixture: engine, managers, test pictures and the optional headless renderer.
#include "support/UIToolkitFixture.h"

#include <filesystem>

#include "ScaleManager.h"
#include "ScreenManager.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/render/Texture2D.h"
#include "engine/sprites/SpriteFrame.h"
#include "engine/storage/FileUtils.h"
#include "engine/testing/Peek.h"
#include "engine/text/Label.h"

namespace uitest {

namespace {

using enginetest::writePNG;
using enginetest::writeTextFile;

// Gives a braced list a type. The painting lambdas have no declared return type, and a bare list
// can neither be deduced as one nor stand in a conditional expression.
engine::Color4B solid(engine::Color4B c) {
    return c;
}

// Frames of the test sheet: name, x, width (all 64 high, side by side).
struct TestFrame {
    const char* name;
    int x;
    int width;
};
// Each x is the previous x plus the previous width: 0 + 64 = 64, 64 + 120 = 184. The last frame
// ends at 304, the width of the picture painted in writeTestAssets, whose column limits must
// change together with this table.
constexpr TestFrame kSheetFrames[] = {
    {"starburst.png", 0, 64},
    {"button_01.png", 64, 120},
    {"button_OFF_01.png", 184, 120},
};

std::string sheetPlist() {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
        "<key>frames</key><dict>\n";
    for (const TestFrame& f : kSheetFrames) {
        // The width is used twice, as frame size and as source size, because nothing is trimmed.
        // button_01.png gets the frame {{64,0},{120,64}} and the source size {120,64}.
        const std::string w = std::to_string(f.width);
        xml += std::string("<key>") + f.name + "</key><dict><key>frame</key><string>{{" +
               std::to_string(f.x) + ",0},{" + w + ",64}}</string><key>offset</key>" +
               "<string>{0,0}</string><key>rotated</key><false/><key>sourceSize</key><string>{" +
               w + ",64}</string></dict>\n";
    }
    // The texture name must match the picture that writeTestAssets puts beside the plist.
    xml +=
        "</dict>\n<key>metadata</key><dict><key>format</key><integer>2</integer>"
        "<key>textureFileName</key><string>uiTestSheet.png</string></dict>\n</dict></plist>\n";
    return xml;
}

std::string particlePlist() {
    // The values are kept as text so they reach the file exactly as written. Emission lasts 0.2 s
    // and a particle lives 0.3 s, so an effect is over after about half a second and tests need
    // few frames to see it end.
    const std::pair<const char*, const char*> numbers[] = {
        {"angle", "90"},          {"angleVariance", "180"},    {"duration", "0.2"},
        {"emitterType", "0"},     {"maxParticles", "30"},      {"particleLifespan", "0.3"},
        {"speed", "120"},         {"startParticleSize", "20"}, {"finishParticleSize", "4"},
        {"startColorRed", "1"},   {"startColorGreen", "0.8"},  {"startColorBlue", "0.2"},
        {"startColorAlpha", "1"}, {"blendFuncSource", "770"},  {"blendFuncDestination", "1"},
    };
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n";
    for (const auto& [key, value] : numbers) {
        xml += std::string("<key>") + key + "</key><real>" + value + "</real>\n";
    }
    xml += "<key>textureFileName</key><string>uiTestParticle.png</string>\n</dict></plist>\n";
    return xml;
}

}  // namespace

UIToolkitFixture::UIToolkitFixture(bool withRenderer, engine::Size screen)
    : screen_(screen), withRenderer_(withRenderer) {}

const std::vector<std::string>& UIToolkitFixture::particleFileNames() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid across tests.
    static const std::vector<std::string> names = {
        "particles_sparks.plist", "particle_ui_stars.plist", "bomb_boost.plist",
        "finger_of_doom.plist",   "timer_sparks.plist",      "energy_modified.plist",
        "teal_explosion.plist",   "blue_torch.plist",        "smoke_cloud.plist",
        "blue_stars_ui.plist",    "FingerCaught3.plist",     "NewMedal.plist",
        "blackExplosion.plist"};
    return names;
}

// Needs folder_ to be set, with its trailing slash, since the file names are simply appended to
// it.
void UIToolkitFixture::writeTestAssets() {
    // The sheet: a white star square, a green button and a dark green pressed button.
    ASSERT_TRUE(writePNG(folder_ + "uiTestSheet.png", 304, 64, [](int column, int) {
        // The limits follow kSheetFrames: columns 0 to 63 are the star, 64 to 183 the button and
        // 184 to 303 the pressed button. The row does not matter.
        if (column < 64) {
            return solid({255, 255, 255, 255});
        }
        return column < 184 ? solid({0, 200, 0, 255}) : solid({0, 90, 0, 255});
    }));
    ASSERT_TRUE(writeTextFile(folder_ + "uiTestSheet.plist", sheetPlist()));
    // These buttons are files of their own, not sheet frames. They differ from the sheet's buttons
    // in size, 100 by 40 against 120 by 64, and in colour, so a test can tell which source was
    // used.
    ASSERT_TRUE(writePNG(folder_ + "plainButton_01.png", 100, 40, [](int, int) {
        return solid({200, 0, 0, 255});
    }));
    ASSERT_TRUE(writePNG(folder_ + "plainButton_OFF_01.png", 100, 40, [](int, int) {
        return solid({90, 0, 0, 255});
    }));
    ASSERT_TRUE(writePNG(folder_ + "uiTestParticle.png", 16, 16, [](int column, int row) {
        const int dx = column - 8;
        const int dy = row - 8;
        // A disc around (8, 8) with a radius of about 7.5. Column 15 in row 8 gives 49 and is
        // inside; column 0 gives 64 and is outside. Outside pixels are white too, with zero alpha.
        const bool inside = dx * dx + dy * dy <= 56;
        // The cast is needed because a braced list does not accept a narrowing int that is not a
        // constant.
        return solid({255, 255, 255, std::uint8_t(inside ? 255 : 0)});
    }));
    ASSERT_TRUE(writePNG(folder_ + "starParticle.png", 8, 8, [](int, int) {
        return solid({255, 255, 255, 255});
    }));
    // All the names share one definition, so these effects differ only in file name.
    for (const std::string& name : particleFileNames()) {
        ASSERT_TRUE(writeTextFile(folder_ + name, particlePlist()));
    }
}

void UIToolkitFixture::SetUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zellivan-ui-XXXXXX").string();
    // mkdtemp replaces the X characters inside the string itself, so folder_ can only be taken
    // from pattern afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern + "/";
    writeTestAssets();

    auto* files = engine::FileUtils::getInstance();
    files->clearSearchPaths();
    files->addSearchPath(folder_, false);
    files->addSearchPath(ZELLIVAN_ASSETS_DIR, true);
    // Whatever the engine writes lands in the same folder as the test pictures and is removed with
    // them.
    files->setWritablePath(folder_);

    auto* director = engine::Director::getInstance();
    director->setWinSize(screen_);
    ScreenManager::getInstance()->setScreenSize(screen_);
    ScaleManager::getInstance()->setScaleValues(screen_);
    if (withRenderer_) {
        // The context is installed before the sheet is loaded and the scene made, so both find it
        // in place. Without a renderer context_ stays null, which capture() checks.
        context_ = engine::RenderContext::createHeadless(screen_);
        ASSERT_NE(context_, nullptr) << "no headless renderer";
        context_->install();
    }
    // The full path picks this very sheet, whatever the search paths hold.
    ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
        folder_ + "uiTestSheet.plist"));

    scene_ = engine::Scene::create();
    director->runWithScene(scene_);
    stepFrames(1, 0.f);  // the scene becomes the running one
}

void UIToolkitFixture::TearDown() {
    scene_ = nullptr;
    enginetest::releaseRenderContext(context_);
    engine::testing::Peek::purgeCachedFonts();
    ScaleManager::destroyInstance();
    ScreenManager::destroyInstance();
    std::error_code ignored;
    // The error_code overload does not throw, so a file that cannot be removed does not fail the
    // test. If SetUp stopped before folder_ was set, the empty path removes nothing.
    std::filesystem::remove_all(folder_, ignored);
    // FileUtils is not destroyed here, so its paths are reset; otherwise they would still name the
    // deleted folder.
    engine::FileUtils::getInstance()->setWritablePath("");
    engine::FileUtils::getInstance()->clearSearchPaths();
}

void UIToolkitFixture::stepFrames(int n, float dt) {
    for (int i = 0; i < n; ++i) {
        engine::Director::getInstance()->mainLoop(dt);
    }
}

Capture UIToolkitFixture::capture(const std::string& file) {
    if (!context_) {
        // Without a renderer the result is an empty Capture and no failure is reported.
        return {};
    }
    // A name starting with a slash is used as it is, and that file outlives the test. Another name
    // goes into the test folder and disappears in TearDown.
    const std::string path = file.starts_with("/") ? file : folder_ + file;
    // Draws the scene as it stands, without a main loop step, so taking a picture moves no
    // animation on.
    context_->drawScene(engine::Director::getInstance()->getRunningScene());
    if (!context_->writeLastFrameToPNG(path)) {
        ADD_FAILURE() << "could not write " << path;
        return {};
    }
    // The picture is read back from the file, so the test examines what was really saved.
    return Capture::load(path);
}

}  // namespace uitest
