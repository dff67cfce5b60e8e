// AudioManager: what reaches the engine's audio back end for each operation and switch, the
// effect table, the random attack sound and the switches across a restart.
#include "AudioManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/SettingsStore.h"
#include "support/Rand48Control.h"
#include "support/TempWritableFolder.h"

namespace {

// Drives the AudioManager singleton and checks the calls it leaves in the engine's recording back
// end. Both the manager and the engine are destroyed around each test, so recordings start empty
// and the manager reads its switches from the settings store when startAudio() first builds it. A
// test that needs particular switches therefore stores them before startAudio(), and clears the
// recording afterwards if the volume calls made at startup would get in the way. The random attack
// sound is tested by steering the draws of lrand48().
class AudioManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        AudioManager::destroyInstance();
        engine::AudioEngine::destroyInstance();
    }
    void TearDown() override {
        AudioManager::destroyInstance();
        engine::AudioEngine::destroyInstance();
    }
    // Stores the switches as an earlier run would have left them.
    void storeSwitches(bool musicOff, bool sfxOff) {
        // The stored flags mean "off": true here makes shouldPlayMusic() return false, and the
        // effects flag works the same way. A manager that already exists does not notice the
        // change until it is told to reload.
        engine::SettingsStore::getInstance()->setBoolForKey("saveMusicKey", musicOff);
        engine::SettingsStore::getInstance()->setBoolForKey("saveSFXKey", sfxOff);
    }
    // Builds the manager on the first call after a destroyInstance(); further calls return the
    // same object, with the switches it holds by then.
    static AudioManager* startAudio() { return AudioManager::getInstance(); }
    engine::RecordingAudioBackend& recording() {
        return *engine::AudioEngine::getInstance()->getRecording();
    }
    // The operation names in the order they were made, so comparing the whole vector checks order
    // and also that nothing else was called.
    std::vector<std::string> ops() {
        std::vector<std::string> names;
        for (const engine::AudioCall& call : recording().calls()) {
            names.push_back(call.op);
        }
        return names;
    }
    // Searches from the newest call back and gives null when the operation was not recorded. The
    // result points into the recording, so use it before clear() or another audio call.
    const engine::AudioCall* last(const std::string& op) {
        const auto& calls = recording().calls();
        for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
            if (it->op == op) {
                return &*it;
            }
        }
        return nullptr;
    }

    // Built before SetUp and destroyed after TearDown, so the temporary folder outlasts the
    // manager and the engine.
    TempWritableFolder folder;
};

TEST_F(AudioManagerTest, AFreshInstallPlaysMusicAndEffectsAtDefaultVolumes) {
    AudioManager* audio = startAudio();
    EXPECT_TRUE(audio->shouldPlayMusic());
    EXPECT_TRUE(audio->shouldPlaySFX());
    EXPECT_EQ(engine::AudioEngine::getInstance()->getBackgroundMusicVolume(), 1.0f);
    EXPECT_EQ(engine::AudioEngine::getInstance()->getEffectsVolume(), 1.5f);

    audio->playBackgroundMusic(BackgroundMusicGameplay, true);
    const engine::AudioCall* music = last("playBackgroundMusic");
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->file, "game_music2.mp3");
    EXPECT_TRUE(music->loop);
}

TEST_F(AudioManagerTest, SetsBothVolumesUnlessBothSwitchesAreOff) {
    // The four combinations of the two switches. One switch left on is enough for both volumes to
    // be set; only the last row, with both off, expects no volume call.
    const struct {
        bool musicOff, sfxOff, volumesSet;
    } cases[] = {
        {false, false, true}, {true, false, true}, {false, true, true}, {true, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.musicOff << c.sfxOff);
        // Each row needs a new engine for an empty recording and a new manager to read the
        // switches, which must be stored before startAudio() builds it.
        AudioManager::destroyInstance();
        engine::AudioEngine::destroyInstance();
        storeSwitches(c.musicOff, c.sfxOff);
        AudioManager* audio = startAudio();
        EXPECT_EQ(audio->shouldPlayMusic(), !c.musicOff);
        EXPECT_EQ(audio->shouldPlaySFX(), !c.sfxOff);
        EXPECT_EQ(recording().count("setBackgroundMusicVolume"), c.volumesSet ? 1u : 0u);
        EXPECT_EQ(recording().count("setEffectsVolume"), c.volumesSet ? 1u : 0u);
    }
}

TEST_F(AudioManagerTest, PlaysEachEffectByItsFile) {
    const struct {
        SoundFX fx;
        const char* file;
    } cases[] = {{SoundFXJump, "Jump2.wav"},
                 {SoundFXEmpty2, ""},
                 {SoundFXHappyMeow, "cat_happy_mewo.m4a"},
                 {SoundFXEmpty4, ""},
                 {SoundFXPurr, "cat_purring.mp3"},
                 {SoundFXBadSound, "bad_sound.wav"}};
    AudioManager* audio = startAudio();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fx);
        // Without this, calls from startup or from the row before would break the count of one.
        recording().clear();
        const unsigned id = audio->playSoundEffect(c.fx, true);
        ASSERT_EQ(recording().count("playEffect"), 1u);
        const engine::AudioCall* call = last("playEffect");
        EXPECT_EQ(call->file, c.file);
        EXPECT_TRUE(call->loop);
        EXPECT_EQ(call->value, 1.0f);  // Pitch.
        EXPECT_EQ(call->pan, 0.0f);
        EXPECT_EQ(call->gain, 1.0f);
        EXPECT_EQ(id, call->id);  // Whatever the engine gave.
    }
}

TEST_F(AudioManagerTest, NumbersWithoutAFileReportAndPlayNothing) {
    AudioManager* audio = startAudio();
    recording().clear();
    // These numbers are cast straight to SoundFX. For each one the manager must return 0 and print
    // exactly one line, without handing anything to the back end.
    for (int value : {7, 28, 29, 31, 32, 36, 37, 38, 44, 46, -1}) {
        SCOPED_TRACE(value);
        // Google Test allows one stdout capture at a time, so each turn closes its own with
        // GetCapturedStdout() before the next begins.
        testing::internal::CaptureStdout();
        EXPECT_EQ(audio->playSoundEffect(static_cast<SoundFX>(value), false), 0u);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: Couldn't find audio file\n");
    }
    testing::internal::CaptureStdout();
    audio->playBackgroundMusic(static_cast<BackgroundMusic>(1), true);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: Couldn't find audio file\n");
    // The recording was last cleared before the loop, so this covers the effect numbers as well as
    // the music number.
    EXPECT_TRUE(recording().calls().empty());
}

TEST_F(AudioManagerTest, EffectsOffSilencesEveryEffect) {
    storeSwitches(false, true);
    AudioManager* audio = startAudio();
    // With music on and effects off the manager still sets both volumes at startup; those two
    // calls must go, or the final check for an empty recording would fail.
    recording().clear();
    // The overload taking a file name obeys the switch too, and reports silence with the id 0.
    EXPECT_EQ(audio->playSoundEffect("Jump2.wav", false), 0u);
    // Steps through the integers between the two enumerators, so numbers that have no name are
    // tried as well.
    for (int fx = SoundFXAttack; fx <= SoundFXBadSound; ++fx) {
        EXPECT_EQ(audio->playSoundEffect(static_cast<SoundFX>(fx), false), 0u);
    }
    audio->playGemMatchingSFX(2);
    audio->preloadGameplaySFX();
    EXPECT_TRUE(recording().calls().empty());
}

TEST_F(AudioManagerTest, MusicOffPlaysAndResumesNothingButStillPauses) {
    storeSwitches(true, false);
    AudioManager* audio = startAudio();
    // Effects are on here, so startup has recorded the two volume calls, which would otherwise
    // appear in ops().
    recording().clear();
    audio->playBackgroundMusic(BackgroundMusicGameplay, true);
    audio->resumeBackgroundMusic();
    audio->pauseBackgroundMusic();
    // One entry in the whole list shows both halves: play and resume were held back by the switch,
    // and pause went through in spite of it.
    EXPECT_EQ(ops(), std::vector<std::string>{"pauseBackgroundMusic"});
}

TEST_F(AudioManagerTest, PassesMusicVolumeAndStopsWhateverTheSwitches) {
    storeSwitches(true, true);
    AudioManager* audio = startAudio();
    audio->setBackgroundMusicVolume(0.12f);
    EXPECT_EQ(engine::AudioEngine::getInstance()->getBackgroundMusicVolume(), 0.12f);
    // No effect was started here, so 42 is not an id the manager has handed out. It is passed on
    // as given, without a check against playing effects.
    audio->stopSoundEffect(42);
    const engine::AudioCall* stop = last("stopEffect");
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->id, 42u);
}

TEST_F(AudioManagerTest, StopsMusicOnlyWhenItPlays) {
    // The recording back end plays a track it can find.
    std::ofstream(folder.file("game_music2.mp3")) << "mp3";
    // The path must be known before playing, because the track counts as playing only when its
    // file is found.
    engine::FileUtils::getInstance()->addSearchPath(folder.path());
    AudioManager* audio = startAudio();
    audio->stopBackgroundMusic();
    EXPECT_EQ(recording().count("stopBackgroundMusic"), 0u);
    audio->playBackgroundMusic(BackgroundMusicGameplay, true);
    // If the track were not playing, the stop below would be skipped by the manager and the last
    // check would say nothing about it.
    ASSERT_TRUE(engine::AudioEngine::getInstance()->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic();
    const engine::AudioCall* stop = last("stopBackgroundMusic");
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->value, 0.f);  // The track's data stays loaded.
    // This fixture's TearDown does not touch the search paths, so the test removes its own.
    engine::FileUtils::getInstance()->clearSearchPaths();
}

TEST_F(AudioManagerTest, TogglingMusicTwiceStopsThenRestartsTheTrack) {
    AudioManager* audio = startAudio();
    recording().clear();
    audio->toggleMusic();
    EXPECT_FALSE(audio->shouldPlayMusic());
    EXPECT_TRUE(engine::SettingsStore::getInstance()->getBoolForKey("saveMusicKey"));
    // No track was started in this test, yet the stop is recorded: toggling off does not wait for
    // music to be playing, unlike stopBackgroundMusic().
    EXPECT_EQ(ops(), std::vector<std::string>{"stopBackgroundMusic"});

    recording().clear();
    audio->toggleMusic();
    EXPECT_TRUE(audio->shouldPlayMusic());
    // The default passed is true, so false can only come from a stored value and not from a
    // missing key.
    EXPECT_FALSE(engine::SettingsStore::getInstance()->getBoolForKey("saveMusicKey", true));
    // The volumes are set before the track starts, and either toggle sets both of them when
    // switching back on.
    EXPECT_EQ(ops(), (std::vector<std::string>{"setBackgroundMusicVolume", "setEffectsVolume",
                                               "playBackgroundMusic"}));
    EXPECT_TRUE(last("playBackgroundMusic")->loop);
}

TEST_F(AudioManagerTest, TogglingEffectsStopsThemThenRestoresTheVolumes) {
    AudioManager* audio = startAudio();
    recording().clear();
    audio->toggleSFX();
    EXPECT_FALSE(audio->shouldPlaySFX());
    EXPECT_EQ(ops(), std::vector<std::string>{"stopAllEffects"});
    recording().clear();
    audio->toggleSFX();
    EXPECT_TRUE(audio->shouldPlaySFX());
    // The same two volume calls as when music comes back on, but no playBackgroundMusic: the
    // effects switch leaves the track alone.
    EXPECT_EQ(ops(), (std::vector<std::string>{"setBackgroundMusicVolume", "setEffectsVolume"}));
}

TEST_F(AudioManagerTest, ChangeNotificationsReloadTheStoredSwitches) {
    AudioManager* audio = startAudio();
    // Stored after the manager was built, so it still holds its startup values, and only the two
    // notifications below can make it pick these up.
    storeSwitches(true, true);
    audio->musicSettingsChanged();
    audio->SFXSettingsChanged();
    EXPECT_FALSE(audio->shouldPlayMusic());
    EXPECT_FALSE(audio->shouldPlaySFX());
}

TEST_F(AudioManagerTest, TheSwitchesSurviveARestart) {
    startAudio()->toggleMusic();
    startAudio()->toggleSFX();
    // The old manager has to go before the settings are reopened, so that the next one starts from
    // the stored switches and not from values kept in memory.
    AudioManager::destroyInstance();
    TempWritableFolder::reopenSettings();
    AudioManager* next = startAudio();
    EXPECT_FALSE(next->shouldPlayMusic());
    EXPECT_FALSE(next->shouldPlaySFX());
}

TEST_F(AudioManagerTest, PlaysNumberedMatchSoundsAndPreloadsInOrder) {
    AudioManager* audio = startAudio();
    recording().clear();
    audio->playGemMatchingSFX(2);
    audio->preloadGameplaySFX();
    const auto& calls = recording().calls();
    // One play and two preloads. The number given to playGemMatchingSFX() ends up as two digits in
    // the file name, so 2 gives "_02".
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].op, "playEffect");
    EXPECT_EQ(calls[0].file, "sfx_match_3_02.mp3");
    EXPECT_FALSE(calls[0].loop);
    EXPECT_EQ(calls[1].op, "preloadEffect");
    EXPECT_EQ(calls[1].file, "sfx_basicMatchGems4.wav");
    EXPECT_EQ(calls[2].file, "sfx_Squeak_04.wav");
}

TEST_F(AudioManagerTest, PicksTheAttackSoundFromTwoDraws) {
    // The first draw chooses the hiss, as its remainder modulo 9 plus one; the second, modulo 4,
    // chooses the kind: 0 fly, 1 and 2 the attacks, 3 the hiss. For example 9002 leaves 2, so with
    // k at 3 the name is cat_hiss3.wav. The rows with first draws 5 and 8 show that the hiss
    // number is ignored for the other kinds.
    const struct {
        std::uint32_t first, k;
        const char* name;
    } cases[] = {
        {0, 0, "cat_fly1.wav"},
        {5, 1, "cat_attack1.wav"},
        {8, 2, "cat_attack2.wav"},
        {0, 3, "cat_hiss1.wav"},
        {4, 3, "cat_hiss5.wav"},
        {8, 3, "cat_hiss9.wav"},
        {9 * 1000 + 2, 3, "cat_hiss3.wav"},
    };
    AudioManager* audio = startAudio();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // If the draws could not be arranged, the name that follows would prove nothing, so the
        // test stops here.
        ASSERT_TRUE(setNextLrand48Draws(c.first, {remainderIs(4, c.k)}));
        EXPECT_EQ(audio->getRandomAttackFilenameSFX(), c.name);
    }
}

TEST_F(AudioManagerTest, DrawsTwiceWhicheverNameComesOut) {
    // Draws 2, 3 and 4 are told apart by their remainders modulo 8.
    AudioManager* audio = startAudio();
    // A remainder of 0 to 3 modulo 8 is the same modulo 4, so the four turns reach the four kinds
    // of name.
    for (std::uint32_t k = 0; k < 4; ++k) {
        ASSERT_TRUE(
            setNextLrand48Draws(3, {remainderIs(8, k), remainderIs(8, 5), remainderIs(8, 6)}));
        audio->getRandomAttackFilenameSFX();
        // This should be draw 3, with remainder 5. Had the manager drawn once, it would see k,
        // which is at most 3; had it drawn three times, it would see 6.
        EXPECT_EQ(lrand48() % 8, 5) << k;
    }
}

TEST_F(AudioManagerTest, OnlyEverReturnsTheTwelveAttackNames) {
    std::set<std::string> allowed = {"cat_fly1.wav", "cat_attack1.wav", "cat_attack2.wav"};
    for (int n = 1; n <= 9; ++n) {
        allowed.insert("cat_hiss" + std::to_string(n) + ".wav");
    }
    AudioManager* audio = startAudio();
    setNextLrand48(1);
    std::set<std::string> seen;
    // The rarest names are the hisses, each with about one chance in 36 (a quarter times a ninth),
    // or some 83 expected in 3000 picks, so missing one is very unlikely.
    for (int i = 0; i < 3000; ++i) {
        const std::string name = audio->getRandomAttackFilenameSFX();
        ASSERT_TRUE(allowed.count(name)) << name;
        seen.insert(name);
    }
    EXPECT_EQ(seen, allowed);

    // First draw 2, second with remainder 1: by the rule above that is cat_attack1.wav, which
    // shows that playing SoundFXAttack goes through the same random choice.
    setNextLrand48Draws(2, {remainderIs(4, 1)});
    recording().clear();
    audio->playSoundEffect(SoundFXAttack, false);
    ASSERT_NE(last("playEffect"), nullptr);
    EXPECT_EQ(last("playEffect")->file, "cat_attack1.wav");
}

}  // namespace
