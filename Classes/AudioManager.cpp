// AudioManager: effect and music names, the random attack sound and the stored switches.
#include "AudioManager.h"

#include <cstdio>
#include <cstdlib>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/storage/SettingsStore.h"

namespace {

constexpr const char* kGameplayMusicFile = "game_music2.mp3";
constexpr float kDefaultMusicVolume = 1.0f;
constexpr float kDefaultEffectsVolume = 1.5f;
constexpr const char* kMissingFileError = "Error: Couldn't find audio file";

// The function-local static is built on first call, and both getInstance and destroyInstance work
// through this one slot, which owns the object.
std::unique_ptr<AudioManager>& instanceSlot() {
    static std::unique_ptr<AudioManager> instance;
    return instance;
}

engine::AudioEngine* audio() {
    return engine::AudioEngine::getInstance();
}

engine::SettingsStore* store() {
    return engine::SettingsStore::getInstance();
}

}  // namespace

// Builds the manager on first use. The returned pointer is borrowed and dangles after
// destroyInstance, so fetch it anew rather than keeping it.
AudioManager* AudioManager::getInstance() {
    auto& slot = instanceSlot();
    if (!slot) {
        slot.reset(new AudioManager());
    }
    return slot.get();
}

void AudioManager::destroyInstance() {
    instanceSlot().reset();
}

// The store holds "off" flags, so a key that was never written reads as false and leaves that kind
// of sound on.
AudioManager::AudioManager()
    : musicOff(store()->getBoolForKey(kMusicOffKey, false)),
      sfxOff(store()->getBoolForKey(kSFXOffKey, false)) {
    initDefaultVolumeLevel();
}

void AudioManager::initDefaultVolumeLevel() {
    // One enabled switch is enough to set both volumes; the engine's levels are left alone only
    // when both are off.
    if (musicOff && sfxOff) {
        return;
    }
    audio()->setBackgroundMusicVolume(kDefaultMusicVolume);
    audio()->setEffectsVolume(kDefaultEffectsVolume);
}

void AudioManager::setBackgroundMusicVolume(float volume) {
    audio()->setBackgroundMusicVolume(volume);
}

void AudioManager::playBackgroundMusic(BackgroundMusic music, bool loop) {
    // Checked before the switch, so an unknown track is logged even while music is off.
    if (music != BackgroundMusicGameplay) {
        engine::logLine(kMissingFileError);
        return;
    }
    if (musicOff) {
        return;
    }
    audio()->playBackgroundMusic(kGameplayMusicFile, loop);
}

void AudioManager::pauseBackgroundMusic() {
    audio()->pauseBackgroundMusic();
}

void AudioManager::resumeBackgroundMusic() {
    // Pausing is unconditional but resuming is not: music switched off stays silent when the app
    // returns to the foreground.
    if (!musicOff) {
        audio()->resumeBackgroundMusic();
    }
}

void AudioManager::stopBackgroundMusic() {
    if (audio()->isBackgroundMusicPlaying()) {
        audio()->stopBackgroundMusic(false);
    }
}

// The effects switch is tested here for both overloads, since the numbered one ends in this call.
unsigned AudioManager::playSoundEffect(const std::string& file, bool loop) {
    if (sfxOff) {
        return 0;
    }
    return audio()->playEffect(file, loop, 1.0f, 0.0f, 1.0f);
}

unsigned AudioManager::playSoundEffect(SoundFX fx, bool loop) {
    switch (fx) {
        case SoundFXAttack:
            // The name is drawn before the switch is tested, so an attack advances the shared
            // lrand48 sequence even with effects off.
            return playSoundEffect(getRandomAttackFilenameSFX(), loop);
        case SoundFXJump:
            return playSoundEffect("Jump2.wav", loop);
        case SoundFXEmpty2:
        case SoundFXEmpty4:
            return playSoundEffect("", loop);
        case SoundFXHappyMeow:
            return playSoundEffect("cat_happy_mewo.m4a", loop);
        case SoundFXPurr:
            return playSoundEffect("cat_purring.mp3", loop);
        case SoundFXBadSound:
            return playSoundEffect("bad_sound.wav", loop);
    }
    // Reached by numbers without a case, such as the 28, 37 and 38 that BaseScene casts to
    // SoundFX.
    engine::logLine(kMissingFileError);
    return 0;
}

std::string AudioManager::getRandomAttackFilenameSFX() {
    // Both numbers are drawn every time, whichever name comes out.
    const long n = lrand48() % 9 + 1;
    const long k = lrand48() % 4;
    // Draws 0 to 2 pick a fixed name; 3 falls through to a numbered hiss. With k = 3 and n = 5 the
    // result is cat_hiss5.wav, so each hiss has about a 1 in 36 chance.
    switch (k) {
        case 0:
            return "cat_fly1.wav";
        case 1:
            return "cat_attack1.wav";
        case 2:
            return "cat_attack2.wav";
        default:
            break;
    }
    char name[32];
    std::snprintf(name, sizeof name, "cat_hiss%ld.wav", n);
    return name;
}

void AudioManager::stopSoundEffect(unsigned id) {
    audio()->stopEffect(id);
}

void AudioManager::toggleMusic() {
    musicOff = !musicOff;
    // Must be stored before musicSettingsChanged, which reads the switch back from the store and
    // would otherwise undo the flip.
    store()->setBoolForKey(kMusicOffKey, musicOff);
    store()->flush();
    musicSettingsChanged();
}

void AudioManager::toggleSFX() {
    sfxOff = !sfxOff;
    store()->setBoolForKey(kSFXOffKey, sfxOff);
    store()->flush();
    SFXSettingsChanged();
}

void AudioManager::musicSettingsChanged() {
    musicOff = store()->getBoolForKey(kMusicOffKey, false);
    if (musicOff) {
        audio()->stopBackgroundMusic(false);
        return;
    }
    // Volumes are set again first, because they were skipped if both switches were off at
    // construction. The track is then started anew, not resumed.
    initDefaultVolumeLevel();
    playBackgroundMusic(BackgroundMusicGameplay, true);
}

void AudioManager::SFXSettingsChanged() {
    sfxOff = store()->getBoolForKey(kSFXOffKey, false);
    if (sfxOff) {
        // Silences effects already sounding; switching back on restarts none of them.
        audio()->stopAllEffects();
        return;
    }
    initDefaultVolumeLevel();
}

void AudioManager::playGemMatchingSFX(int count) {
    if (sfxOff) {
        return;
    }
    // The zero is a fixed part of the name, not padding: a count of 3 gives sfx_match_3_03.mp3.
    playSoundEffect("sfx_match_3_0" + std::to_string(count) + ".mp3", false);
}

void AudioManager::preloadGameplaySFX() {
    if (sfxOff) {
        return;
    }
    audio()->preloadEffect("sfx_basicMatchGems4.wav");
    audio()->preloadEffect("sfx_Squeak_04.wav");
}
