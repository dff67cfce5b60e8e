// Files on their way (the browser's assets behind the first frame): their names find nothing
// until they arrive and an early ask says so once; the engine's look-ahead (a room's header,
// the music) waits for them instead of missing them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/render/Texture2D.h"
#include "engine/storage/FileUtils.h"

namespace {

namespace fs = std::filesystem;
using engine::AudioEngine;
using engine::FileUtils;

// A 2 x 3 grey PNG: enough for a texture's header.
const unsigned char kTinyPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x08, 0x00, 0x00, 0x00,
    0x00, 0x9c, 0x81, 0x81, 0x5d, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78,
    0xda, 0x63, 0x68, 0x68, 0x60, 0x00, 0x23, 0x00, 0x0d, 0x89, 0x03, 0x01, 0xe9, 0x41,
    0xe7, 0x3b, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// What the music back end was asked, in order.
class ListeningBackend : public engine::AudioBackend {
  public:
    explicit ListeningBackend(std::vector<std::string>& heard) : heard_(heard) {}
    void playBackgroundMusic(const std::string& path, bool loop) override {
        // Only the file name is noted, because the folder is a temporary one with a random name.
        // The suffix tells a looping start from a single one.
        heard_.push_back("play " + fs::path(path).filename().string() + (loop ? " loop" : ""));
        playing_ = true;
    }
    void pauseBackgroundMusic() override { heard_.push_back("pause"); }
    void resumeBackgroundMusic() override { heard_.push_back("resume"); }
    // The flag passed to stop is ignored, so the record shows only that a stop was asked for.
    void stopBackgroundMusic(bool) override {
        heard_.push_back("stop");
        playing_ = false;
    }
    // Follows the last play or stop; a pause leaves it true, so paused music still counts as
    // playing here.
    bool isBackgroundMusicPlaying() const override { return playing_; }
    void setBackgroundMusicVolume(float) override {}
    // Effects play no part in these tests. They leave no trace in the record, and every one gets
    // the same id.
    unsigned playEffect(const std::string&, bool, float, float, float) override { return 1; }
    void stopEffect(unsigned) override {}
    void stopAllEffects() override {}
    void preloadEffect(const std::string&) override {}
    void unloadEffect(const std::string&) override {}
    void setEffectsVolume(float) override {}

  private:
    std::vector<std::string>& heard_;
    bool playing_ = false;
};

// The file, texture and audio singletons outlive a single test, so they are reset both before and
// after each one. Otherwise a search path or texture from one test could answer a lookup in the
// next.
class ArrivingFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/arriving-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        // Made before the search path is added, so this picture is in the folder from the start,
        // unlike those the tests add later.
        make("sheets/here.png");
        files()->clearSearchPaths();
        files()->addSearchPath(root_.string(), true);
        engine::TextureCache::destroyInstance();
        AudioEngine::destroyInstance();
    }
    void TearDown() override {
        AudioEngine::destroyInstance();
        engine::TextureCache::destroyInstance();
        files()->clearSearchPaths();
        // With an error code, remove_all reports a failure instead of throwing out of the
        // teardown.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    static FileUtils* files() { return FileUtils::getInstance(); }
    // The browser writes the later files into the folder after the game has indexed it.
    void make(const std::string& relative) {
        fs::create_directories((root_ / relative).parent_path());
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before the next line runs. The bytes are the same PNG whatever the name says,
        // even for the .mp3 files, as the recording back end never opens them.
        std::ofstream(root_ / relative, std::ios::binary)
            .write(reinterpret_cast<const char*>(kTinyPng), sizeof kTinyPng);
    }
    fs::path root_;
};

TEST_F(ArrivingFilesTest, NamesOnTheirWayFindNothingUntilTheyArriveAndSaySoOnce) {
    files()->setArrivingFiles({"later.png", "sounds/music.mp3"});
    EXPECT_TRUE(files()->hasArrivingFiles());
    // The file is already on disk, under a folder that is searched. The lookups below must still
    // fail until filesArrived is called, as a file could be there but half written.
    make("images/later.png");
    testing::internal::CaptureStderr();
    EXPECT_EQ(files()->fullPathForFilename("later.png"), "");
    EXPECT_FALSE(files()->isFileExist("later.png"));
    // Only the bare name was announced, but the same file asked for with its folder is held back
    // too. It gets a message of its own, because messages are kept apart by the name asked for.
    EXPECT_EQ(files()->fullPathForFilename("images/later.png"), "");
    EXPECT_NE(files()->fullPathForFilename("here.png"), "") << "what is here is found";
    const std::string said = testing::internal::GetCapturedStderr();
    // Four questions give two lines: the second one for later.png is silent, and here.png was
    // found.
    EXPECT_EQ(said,
              "asset asked for before it arrived: later.png\n"
              "asset asked for before it arrived: images/later.png\n");

    std::vector<int> order;
    // While files are on their way the callbacks are only stored. filesArrived runs them in the
    // order they were added, before it returns.
    files()->whenFilesArrive([&] { order.push_back(1); });
    files()->whenFilesArrive([&] { order.push_back(2); });
    EXPECT_TRUE(order.empty());
    files()->filesArrived();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_FALSE(files()->hasArrivingFiles());
    // The lookup that failed earlier must not be remembered as missing. The same name now leads to
    // the file in its subfolder.
    EXPECT_EQ(files()->fullPathForFilename("later.png"), (root_ / "images/later.png").string())
        << "found by its bare name: the folder was indexed again";
    files()->whenFilesArrive([&] { order.push_back(3); });
    EXPECT_EQ(order.back(), 3) << "nothing on its way: at once";
}

TEST_F(ArrivingFilesTest, ALookedUpPictureIsLookedUpWhenItArrives) {
    files()->setArrivingFiles({"room2.png"});
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    testing::internal::CaptureStderr();
    // Unlike a direct lookup, this early ask prints nothing: the cache puts the work off until the
    // files arrive.
    cache->lookUpImage("room2.png");
    cache->lookUpImage("here.png");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "waiting is no fault";
    EXPECT_EQ(cache->getTextureForKey("room2.png"), nullptr);
    ASSERT_NE(cache->getTextureForKey("here.png"), nullptr);
    // The file has to be in place before filesArrived, because that call performs the waiting
    // lookup.
    make("images/room2.png");
    files()->filesArrived();
    engine::Texture2D* room = cache->getTextureForKey("room2.png");
    ASSERT_NE(room, nullptr);
    // The size comes from the picture written by make, 2 wide and 3 high, so the entry really was
    // read after the arrival.
    EXPECT_EQ(room->getPixelsWide(), 2);
    EXPECT_EQ(room->getPixelsHigh(), 3);
}

TEST_F(ArrivingFilesTest, MusicOnItsWayStartsWhenItArrivesAsItWasLeft) {
    struct Case {
        const char* name;
        std::vector<std::string> meanwhile;  // what the game does before the file arrives
        std::vector<std::string> heardOnArrival;
    };
    // The engine has to replay the state the game left, not every call it made. A pause followed
    // by a resume cancels out and only the start is heard, while a stop or a change of music drops
    // the waiting start altogether.
    const std::vector<Case> cases = {
        {"plays on arrival", {}, {"play music.mp3 loop"}},
        {"paused meanwhile", {"pause"}, {"play music.mp3 loop", "pause"}},
        {"paused and resumed", {"pause", "resume"}, {"play music.mp3 loop"}},
        {"stopped meanwhile", {"stop"}, {}},
        {"other music meanwhile", {"other"}, {}},
    };
    // This file is never announced as arriving, so the "other" step can start it at once.
    make("sounds/other.mp3");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        files()->clearSearchPaths();
        files()->addSearchPath(root_.string(), true);
        // Removes the music left by the case before. In the first case there is nothing to remove,
        // which is not an error.
        fs::remove(root_ / "sounds/music.mp3");
        files()->setArrivingFiles({"music.mp3"});
        // A new engine for every case, so neither waiting music nor a pause carries over.
        AudioEngine::destroyInstance();
        std::vector<std::string> heard;
        AudioEngine* audio = AudioEngine::getInstance();
        audio->setBackend(std::make_unique<ListeningBackend>(heard));
        audio->playBackgroundMusic("music.mp3", true);
        EXPECT_TRUE(audio->isBackgroundMusicPlaying()) << "it is on its way";
        // The steps are plain words, each mapped to one engine call. An unknown word would do
        // nothing, and the case would then test less than its name says.
        for (const std::string& step : c.meanwhile) {
            if (step == "pause")
                audio->pauseBackgroundMusic();
            if (step == "resume")
                audio->resumeBackgroundMusic();
            if (step == "stop")
                audio->stopBackgroundMusic();
            if (step == "other")
                audio->playBackgroundMusic("other.mp3", false);
        }
        make("sounds/music.mp3");
        // Drops what was heard during the steps, such as the start of other.mp3, so the comparison
        // covers only what the arrival itself causes.
        heard.clear();
        files()->filesArrived();
        EXPECT_EQ(heard, c.heardOnArrival);
    }
}

}  // namespace
