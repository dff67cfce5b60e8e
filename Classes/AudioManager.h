// AudioManager: the music track and the sound effects, obeying the stored music and effects
// switches. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

enum BackgroundMusic : std::int32_t {
    BackgroundMusicGameplay = 0,
};

// Only 0 to 6 have a file; every other number reports an error and plays nothing.
enum SoundFX : std::int32_t {
    SoundFXAttack = 0,  // A fresh random attack sound each time.
    SoundFXJump = 1,
    SoundFXEmpty2 = 2,
    SoundFXHappyMeow = 3,
    SoundFXEmpty4 = 4,
    SoundFXPurr = 5,
    SoundFXBadSound = 6,
};

class AudioManager {
  public:
    static constexpr const char* kMusicOffKey = "saveMusicKey";
    static constexpr const char* kSFXOffKey = "saveSFXKey";

    static AudioManager* getInstance();
    // Forgets the instance (tests); the next getInstance reads the switches again.
    static void destroyInstance();

    bool shouldPlayMusic() const { return !musicOff; }
    bool shouldPlaySFX() const { return !sfxOff; }

    void initDefaultVolumeLevel();
    void setBackgroundMusicVolume(float volume);
    void playBackgroundMusic(BackgroundMusic music, bool loop);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void stopBackgroundMusic();

    // Returns the engine's effect id, or 0 when nothing was played.
    unsigned playSoundEffect(const std::string& file, bool loop);
    unsigned playSoundEffect(SoundFX fx, bool loop);
    std::string getRandomAttackFilenameSFX();
    void stopSoundEffect(unsigned id);

    // Flip a switch, store it and apply it.
    void toggleMusic();
    void toggleSFX();
    void musicSettingsChanged();
    void SFXSettingsChanged();

    void playGemMatchingSFX(int count);
    void preloadGameplaySFX();

  private:
    AudioManager();
    friend std::default_delete<AudioManager>;
    ~AudioManager() = default;

    bool musicOff = false;
    bool sfxOff = false;
};
