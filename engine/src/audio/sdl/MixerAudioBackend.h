// SDL2_mixer's audio back end: music through Mix_Music, effects as cached chunks on channels.
#pragma once

#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <SDL_mixer.h>

#include "engine/audio/AudioEngine.h"

namespace engine {

class MixerAudioBackend : public AudioBackend {
  public:
    // Opens the audio device; null (reported once) when it cannot be opened.
    static std::unique_ptr<MixerAudioBackend> open();
    ~MixerAudioBackend() override;

    void playBackgroundMusic(const std::string& path, bool loop) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void stopBackgroundMusic(bool releaseData) override;
    bool isBackgroundMusicPlaying() const override;
    void setBackgroundMusicVolume(float volume) override;
    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan,
                        float gain) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void preloadEffect(const std::string& path) override;
    void unloadEffect(const std::string& path) override;
    void setEffectsVolume(float volume) override;

  private:
    MixerAudioBackend(int frequency, Uint16 format, int channels);
    Mix_Chunk* chunkFor(const std::string& path);
    Mix_Chunk* pitchedChunkFor(const std::string& path, float pitch);
    int freeChannel() const;
    void haltChannelsPlaying(const Mix_Chunk* chunk);
    void freeMusic();
    void reportOnce(const std::string& path, const char* what);

    // A chunk resampled for a pitch; its samples are ours, not the mixer's.
    struct PitchedChunk {
        Mix_Chunk* chunk = nullptr;
        unsigned char* samples = nullptr;
    };

    int frequency_;
    Uint16 format_;
    int channels_;
    Mix_Music* music_ = nullptr;
    std::string musicPath_;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;
    // Key: path and pitch in hundredths.
    std::map<std::pair<std::string, int>, PitchedChunk> pitched_;
    // Per mixer channel: the id of the effect started on it last (0: none), and its gain.
    std::vector<unsigned> channelIds_;
    std::vector<float> channelGains_;
    unsigned nextId_ = 1;
    float effectsVolume_ = 1.f;
    std::set<std::string> reported_;
};

}  // namespace engine
