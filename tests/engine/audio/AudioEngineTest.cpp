// AudioEngine: the recording back end sees every call; missing or unplayable files give id 0
// and one report; SDL2_mixer's back end on the dummy audio driver.
#include "engine/audio/AudioEngine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/storage/FileUtils.h"

namespace {

namespace fs = std::filesystem;
using engine::AudioEngine;
using engine::FileUtils;
using engine::RecordingAudioBackend;

std::size_t lineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// A short 16-bit mono tone.
void writeWav(const fs::path& path) {
    const int rate = 22050;
    // A fifth of a second: 22050 / 5 = 4410 samples, or 8820 bytes of data.
    const int samples = rate / 5;
    std::ofstream out(path, std::ios::binary);
    // Both helpers write the integer's bytes as they lie in memory. WAV fields are little-endian,
    // so this relies on a little-endian host.
    const auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out << "RIFF";
    // Counts the bytes after this field: 4 for "WAVE", 24 for the format chunk, 8 for the data
    // chunk's header, then the samples. Here that is 36 + 8820 = 8856.
    u32(36 + samples * 2);
    out << "WAVEfmt ";
    u32(16);
    // Format 1 is uncompressed PCM; the next 1 is the channel count.
    u16(1);
    u16(1);
    u32(rate);
    // Bytes per second, then bytes per sample frame, then bits per sample. All three follow from
    // 16-bit mono and must change together with it.
    u32(rate * 2);
    u16(2);
    u16(16);
    out << "data";
    u32(samples * 2);
    for (int i = 0; i < samples; ++i) {
        // Going through int16_t first keeps the two's complement bits of negative samples: -8000
        // is stored as 57536.
        u16(static_cast<std::uint16_t>(
            static_cast<std::int16_t>(8000 * std::sin(i * 2 * 3.14159265 * 440 / rate))));
    }
}

class AudioEngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char pattern[] = "/tmp/audio-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        writeWav(folder_ / "tone.wav");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a test opens it.
        std::ofstream(folder_ / "broken.wav") << "not a sound";
        std::ofstream(folder_ / "music.mp3") << "recorded, never decoded";
        FileUtils::getInstance()->clearSearchPaths();
        FileUtils::getInstance()->addSearchPath(folder_.string());
        // Makes the next getInstance() build a new engine, so volumes and recorded calls do not
        // leak between tests.
        AudioEngine::destroyInstance();
    }
    void TearDown() override {
        AudioEngine::destroyInstance();
        FileUtils::getInstance()->clearSearchPaths();
        // With an error_code, remove_all reports failure without throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    fs::path folder_;
};

TEST_F(AudioEngineTest, TheRecordingBackEndSeesEveryCall) {
    AudioEngine* audio = AudioEngine::getInstance();
    RecordingAudioBackend* rec = audio->getRecording();
    ASSERT_NE(rec, nullptr);

    audio->setBackgroundMusicVolume(1.0f);
    audio->setEffectsVolume(1.5f);
    audio->playBackgroundMusic("music.mp3", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->pauseBackgroundMusic();
    audio->resumeBackgroundMusic();
    audio->setBackgroundMusicVolume(0.12f);
    const unsigned first = audio->playEffect("tone.wav", false, 1.f, 0.f, 1.f);
    // The arguments differ from one another and from those of the first call, so a swapped volume,
    // pan or gain shows up in the record checked below.
    const unsigned second = audio->playEffect("tone.wav", true, 0.8f, -0.5f, 0.5f);
    audio->stopEffect(second);
    audio->preloadEffect("tone.wav");
    audio->unloadEffect("tone.wav");
    audio->stopAllEffects();
    audio->stopBackgroundMusic(false);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());

    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 1.5f);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.12f);

    // Only commands are expected here. The isBackgroundMusicPlaying() queries made along the way
    // must leave no entry.
    const std::vector<std::string> ops = {"setBackgroundMusicVolume",
                                          "setEffectsVolume",
                                          "playBackgroundMusic",
                                          "pauseBackgroundMusic",
                                          "resumeBackgroundMusic",
                                          "setBackgroundMusicVolume",
                                          "playEffect",
                                          "playEffect",
                                          "stopEffect",
                                          "preloadEffect",
                                          "unloadEffect",
                                          "stopAllEffects",
                                          "stopBackgroundMusic"};
    // Fatal on purpose: the indexing below, up to calls[12], needs all 13 entries.
    ASSERT_EQ(rec->calls().size(), ops.size());
    for (std::size_t i = 0; i < ops.size(); ++i) {
        EXPECT_EQ(rec->calls()[i].op, ops[i]) << i;
    }
    const auto& calls = rec->calls();
    EXPECT_FLOAT_EQ(calls[1].value, 1.5f);
    EXPECT_EQ(calls[2].file, "music.mp3");  // the name as given
    EXPECT_TRUE(calls[2].loop);
    EXPECT_FLOAT_EQ(calls[5].value, 0.12f);
    EXPECT_EQ(calls[7].file, "tone.wav");
    EXPECT_TRUE(calls[7].loop);
    EXPECT_FLOAT_EQ(calls[7].value, 0.8f);
    EXPECT_FLOAT_EQ(calls[7].pan, -0.5f);
    EXPECT_FLOAT_EQ(calls[7].gain, 0.5f);
    EXPECT_EQ(calls[7].id, second);
    EXPECT_EQ(calls[8].id, second);
    EXPECT_EQ(calls[12].value, 0.f);  // data kept
    EXPECT_EQ(rec->count("playEffect"), 2u);
    rec->clear();
    EXPECT_TRUE(rec->calls().empty());
}

// Hours of headless play: the calls kept stay bounded, the latest are always there, and the
// counts stay exact.
TEST_F(AudioEngineTest, TheRecordingKeepsTheLatestCallsWithinABound) {
    AudioEngine* audio = AudioEngine::getInstance();
    RecordingAudioBackend* rec = audio->getRecording();
    // Each pass makes two calls, so about twenty times kKeptCalls go through the recorder, far
    // beyond what it may keep.
    constexpr std::size_t kCalls = 10 * RecordingAudioBackend::kKeptCalls + 3;
    for (std::size_t i = 0; i < kCalls; ++i) {
        audio->setBackgroundMusicVolume(float(i % 2));
        audio->playEffect("tone.wav");
    }
    EXPECT_GE(rec->calls().size(), RecordingAudioBackend::kKeptCalls);
    // The log may hold up to twice kKeptCalls, so code reading it cannot count on an exact length,
    // nor on index 0 being the first call ever made.
    EXPECT_LE(rec->calls().size(), 2 * RecordingAudioBackend::kKeptCalls);
    EXPECT_EQ(rec->count("playEffect"), kCalls);
    EXPECT_EQ(rec->count("setBackgroundMusicVolume"), kCalls);
    const auto& calls = rec->calls();
    EXPECT_EQ(calls.back().op, "playEffect");
    // The entry before the last is the final volume change. Its pass number is 10 * kKeptCalls +
    // 2, which is even, so the value is 0.
    EXPECT_FLOAT_EQ(calls[calls.size() - 2].value, float((kCalls - 1) % 2));
    // Ids go on from the calls that were let go.
    EXPECT_EQ(calls.back().id, unsigned(kCalls));

    rec->clear();
    // clear() resets the totals as well as the kept calls.
    EXPECT_EQ(rec->count("playEffect"), 0u);
    audio->playEffect("tone.wav");
    EXPECT_EQ(rec->calls().size(), 1u);
    EXPECT_EQ(rec->count("playEffect"), 1u);
}

TEST_F(AudioEngineTest, MissingFilesGiveIdZeroAndOneReportPerName) {
    AudioEngine* audio = AudioEngine::getInstance();
    testing::internal::CaptureStderr();
    EXPECT_EQ(audio->playEffect("cat_hiss3.wav"), 0u);
    EXPECT_EQ(audio->playEffect("cat_hiss3.wav"), 0u);
    EXPECT_EQ(audio->playEffect("cat_fly1.wav"), 0u);
    EXPECT_EQ(audio->playEffect(""), 0u);
    const std::string err = testing::internal::GetCapturedStderr();
    // Two lines for four failures: the repeated name is reported once and the empty name not at
    // all.
    EXPECT_EQ(lineCount(err), 2u) << err;
    EXPECT_NE(err.find("cat_hiss3.wav"), std::string::npos);
    // Failed plays are recorded too, including the one with the empty name.
    EXPECT_EQ(audio->getRecording()->count("playEffect"), 4u);

    testing::internal::CaptureStderr();
    audio->playBackgroundMusic("game_music2.mp3", true);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(audio->getRecording()->calls().back().file, "game_music2.mp3");
    EXPECT_EQ(lineCount(testing::internal::GetCapturedStderr()), 1u);

    // NaN volumes never reach a back end.
    audio->getRecording()->clear();
    audio->setEffectsVolume(std::nanf(""));
    EXPECT_TRUE(audio->getRecording()->calls().empty());
    // Still 1, the starting volume of a new engine, so the NaN was dropped rather than stored.
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 1.f);

    // Passing null must still leave the engine with a recording back end, not with none.
    audio->setBackend(nullptr);
    EXPECT_NE(audio->getRecording(), nullptr);
}

TEST_F(AudioEngineTest, MixerBackEndPlaysAndReportsUnplayableFilesOnce) {
    // Has to come before the mixer is created, because SDL picks its driver when audio is opened.
    // The final 0 keeps a driver already set in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::unique_ptr<engine::AudioBackend> mixer = engine::createMixerAudioBackend();
    ASSERT_NE(mixer, nullptr) << "the dummy audio driver should always open";
    AudioEngine* audio = AudioEngine::getInstance();
    audio->setEffectsVolume(1.5f);  // carried over to the new back end, clamped there
    audio->setBackend(std::move(mixer));
    EXPECT_EQ(audio->getRecording(), nullptr);

    // Looped, so it cannot end by itself before stopEffect(a) is reached.
    const unsigned a = audio->playEffect("tone.wav", true);
    const unsigned b = audio->playEffect("tone.wav", false, 1.5f, 0.7f, 0.5f);
    const unsigned c = audio->playEffect("tone.wav", false, 0.5f, -1.f, 2.f);
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(c, 0u);
    EXPECT_NE(a, b);
    audio->stopEffect(a);
    // Stopping an id twice, or one that was never handed out, must do nothing.
    audio->stopEffect(a);
    audio->stopEffect(12345);

    testing::internal::CaptureStderr();
    EXPECT_EQ(audio->playEffect("broken.wav"), 0u);
    EXPECT_EQ(audio->playEffect("broken.wav"), 0u);
    EXPECT_EQ(audio->playEffect("absent.wav"), 0u);
    EXPECT_EQ(audio->playEffect("absent.wav"), 0u);
    EXPECT_EQ(audio->playEffect(""), 0u);
    // The name was already reported as an effect, so music adds no line: broken.wav and absent.wav
    // account for the two expected below.
    audio->playBackgroundMusic("broken.wav", true);
    audio->playBackgroundMusic("broken.wav", true);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lineCount(err), 2u) << err;

    audio->playBackgroundMusic("tone.wav", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->pauseBackgroundMusic();
    audio->resumeBackgroundMusic();
    audio->setBackgroundMusicVolume(0.12f);
    audio->playBackgroundMusic("tone.wav", true);  // again: from the start
    audio->stopBackgroundMusic(true);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());

    audio->preloadEffect("tone.wav");
    audio->unloadEffect("tone.wav");  // also stops what still plays it
    // Unloading is not final: the next play loads the file again and gets a valid id.
    EXPECT_NE(audio->playEffect("tone.wav"), 0u);
    audio->stopAllEffects();
    // TearDown calls this again, so destroying an engine that is already gone has to be harmless.
    AudioEngine::destroyInstance();  // closes the device
}

}  // namespace
