// Audio engine: background music and sound effects behind a back end.
// Back ends: SDL2_mixer for the window, a recording back end (headless runs and tests) that
// keeps the latest calls. A file that cannot be played is reported once and yields id 0.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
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
    float pan = 0.f;   // playEffect only
    float gain = 1.f;  // playEffect only
};

// Records the calls with the file name as given. A name that FileUtils cannot find (or "")
// plays nothing: the call is still recorded, an effect gets id 0, and a missing name is
// reported once. Headless runs play for hours without anyone reading the calls, so only the
// latest ones are kept: at least kKeptCalls of them (the oldest half goes when twice as many
// have come), far more than a test makes between two clear()s. count() stays exact.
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

    // The latest calls, oldest first.
    const std::vector<AudioCall>& calls() const { return calls_; }
    void clear();
    // Calls of that operation since the last clear(), kept or not.
    std::size_t count(const std::string& op) const;

    static constexpr std::size_t kKeptCalls = 4096;

  private:
    bool playable(const std::string& file);
    void record(AudioCall call);

    std::vector<AudioCall> calls_;
    std::map<std::string, std::size_t, std::less<>> counts_;
    bool musicPlaying_ = false;
    unsigned nextId_ = 1;
    std::set<std::string> reported_;
};

// SDL2_mixer's back end for the window. Opens the audio device; on failure reports once and
// returns null (the caller keeps the recording back end).
std::unique_ptr<AudioBackend> createMixerAudioBackend();

class AudioEngine {
  public:
    static AudioEngine* getInstance();
    // Not destroyed by exit-time destruction: a mixer back end must close before SDL_Quit, so
    // the runner calls this explicitly.
    static void destroyInstance();

    // Default back end: recording. The runner installs SDL2_mixer's for the window. Null puts
    // a fresh recording back end in place.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    // The recording back end when that is the one in use, else null.
    RecordingAudioBackend* getRecording() const;

    // Bare names are resolved through FileUtils for a real back end (a name that is not found
    // is reported once and plays nothing); the recording back end gets the name as given.
    // Music whose file is still on its way (FileUtils::isArriving) counts as playing and
    // starts when the file arrives, paused if it was paused meanwhile; stopping it, or other
    // music, cancels that.
    // Volumes: 0 is silent, 1 full; a back end clamps what it cannot play louder. NaN is
    // ignored.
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
    // The path to hand to the back end; "" when there is nothing to play.
    std::string pathFor(const std::string& file);
    bool awaitMusic(const std::string& file, bool loop);
    void playAwaitedMusic();

    struct AwaitedMusic {
        std::string file;
        bool loop = false;
        bool paused = false;
    };

    std::unique_ptr<AudioBackend> backend_;
    float musicVolume_ = 1.f;
    float effectsVolume_ = 1.f;
    std::set<std::string> reported_;
    std::optional<AwaitedMusic> awaitedMusic_;
};

}  // namespace engine
