// Audio engine: background music and sound effects behind a back end.
// Back ends: SDL2_mixer for the window, a recording back end (headless runs and tests) that
// keeps every call. A file that cannot be played is reported once and yields id 0.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void playBackgroundMusic(const std::string& path, bool loop) = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual void stopBackgroundMusic(bool releaseData) = 0;
    virtual bool isBackgroundMusicPlaying() const = 0;
    virtual void setBackgroundMusicVolume(float volume) = 0;
    // 0 when the file cannot be played.
    virtual unsigned playEffect(const std::string& path, bool loop, float pitch, float pan,
                                float gain) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void preloadEffect(const std::string& path) = 0;
    virtual void unloadEffect(const std::string& path) = 0;
    virtual void setEffectsVolume(float volume) = 0;
};

// One recorded call: the operation name ("playEffect", ...), the file, and the numbers.
struct AudioCall {
    std::string op;
    std::string file;
    bool loop = false;
    float value = 0.f;  // volume, pitch or id as the operation implies
    unsigned id = 0;
};

class RecordingAudioBackend : public AudioBackend {
public:
    void playBackgroundMusic(const std::string& path, bool loop) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void stopBackgroundMusic(bool releaseData) override;
    bool isBackgroundMusicPlaying() const override { return musicPlaying_; }
    void setBackgroundMusicVolume(float volume) override;
    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan,
                        float gain) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void preloadEffect(const std::string& path) override;
    void unloadEffect(const std::string& path) override;
    void setEffectsVolume(float volume) override;

    const std::vector<AudioCall>& calls() const { return calls_; }
    void clear() { calls_.clear(); }
    std::size_t count(const std::string& op) const;

private:
    std::vector<AudioCall> calls_;
    bool musicPlaying_ = false;
    unsigned nextId_ = 1;
};

class AudioEngine {
public:
    static AudioEngine* getInstance();
    static void destroyInstance();

    // Default back end: recording. The runner installs SDL2_mixer's for the window.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend* getBackend() const { return backend_.get(); }
    // The recording back end when that is the one in use, else null.
    RecordingAudioBackend* getRecording() const;

    // Bare names are resolved through FileUtils; the recorded file is the name as given.
    void playBackgroundMusic(const std::string& file, bool loop = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void stopBackgroundMusic(bool releaseData = false);
    bool isBackgroundMusicPlaying() const;
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const { return musicVolume_; }

    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.f,
                        float pan = 0.f, float gain = 1.f);
    void stopEffect(unsigned id);
    void stopAllEffects();
    void preloadEffect(const std::string& file);
    void unloadEffect(const std::string& file);
    void setEffectsVolume(float volume);
    float getEffectsVolume() const { return effectsVolume_; }

private:
    AudioEngine();
    ~AudioEngine();
    std::unique_ptr<AudioBackend> backend_;
    float musicVolume_ = 1.f;
    float effectsVolume_ = 1.f;
};

}  // namespace engine
