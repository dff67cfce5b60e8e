// The audio engine: one front for music and effects, whatever back end plays them.
#include "engine/audio/AudioEngine.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"

namespace engine {

namespace {

// Gives the program one audio object, made on first use, that cleans up names and numbers before
// handing them to a replaceable back end. Music whose file is still arriving is parked in
// awaitedMusic_ and started by a callback; pause, resume and stop act on that parked request as
// well as on the back end. While the back end is the recording one, file names go through
// unresolved. Volumes are also kept here so that a new back end can receive them. The slot is
// returned by reference so that creation and destruction change the same pointer.
AudioEngine*& instanceSlot() {
    static AudioEngine* instance = nullptr;
    return instance;
}

// NaN stays NaN so that callers can ignore it; below 0 is silence.
float sanitizedVolume(float volume) {
    // There is no upper limit here: 1.5 reaches the back end as 1.5.
    return std::isnan(volume) ? volume : std::max(volume, 0.f);
}

}  // namespace

// Starting with the recording back end means backend_ is never null, which the methods rely on.
AudioEngine::AudioEngine() : backend_(std::make_unique<RecordingAudioBackend>()) {}

AudioEngine::~AudioEngine() = default;

AudioEngine* AudioEngine::getInstance() {
    AudioEngine*& instance = instanceSlot();
    if (!instance) {
        instance = new AudioEngine();
    }
    return instance;
}

// Pointers obtained earlier dangle after this; the next getInstance() builds a new engine with
// default state.
void AudioEngine::destroyInstance() {
    AudioEngine*& instance = instanceSlot();
    delete instance;
    instance = nullptr;
}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    // Null selects the recording back end. The old one is destroyed and its music is not
    // restarted, but a parked request survives and will start on the new one.
    backend_ = backend ? std::move(backend) : std::make_unique<RecordingAudioBackend>();
    // A fresh back end plays at full volume; carry over only what was changed.
    if (musicVolume_ != 1.f) {
        backend_->setBackgroundMusicVolume(musicVolume_);
    }
    if (effectsVolume_ != 1.f) {
        backend_->setEffectsVolume(effectsVolume_);
    }
}

// Null for other back ends, so it doubles as the test for recording mode.
RecordingAudioBackend* AudioEngine::getRecording() const {
    return dynamic_cast<RecordingAudioBackend*>(backend_.get());
}

// Returns an empty string when there is nothing to play. In recording mode the name comes back
// unchanged, found or not, because that back end checks the file itself.
std::string AudioEngine::pathFor(const std::string& file) {
    if (getRecording()) {
        return file;
    }
    if (file.empty()) {
        return "";
    }
    std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty() || !FileUtils::getInstance()->isFileExist(path)) {
        // insert() reports true only for a new name, so a missing sound requested repeatedly is
        // logged once.
        if (reported_.insert(file).second) {
            logError("Audio: cannot find sound file \"%s\"", file.c_str());
        }
        return "";
    }
    return path;
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    if (awaitMusic(file, loop)) {
        return;
    }
    // An older parked request must go, or it would replace this music when its file arrives.
    awaitedMusic_.reset();
    const std::string path = pathFor(file);
    // With a real back end a missing file leaves the current music playing.
    if (!path.empty() || getRecording()) {
        backend_->playBackgroundMusic(path, loop);
    }
}

// True when the file is on its way: what played stops, as new music would stop it, and this
// music starts when the file is there.
bool AudioEngine::awaitMusic(const std::string& file, bool loop) {
    if (!FileUtils::getInstance()->isArriving(file)) {
        return false;
    }
    backend_->stopBackgroundMusic(false);
    // Read before the assignment below. If A is waiting and B is requested, the callback
    // registered for A is reused and plays B.
    const bool alreadyWaiting = awaitedMusic_.has_value();
    awaitedMusic_ = AwaitedMusic{file, loop, false};
    if (!alreadyWaiting) {
        // Looks the engine up when it runs instead of capturing this, which could be gone by then.
        FileUtils::getInstance()->whenFilesArrive(
            [] { AudioEngine::getInstance()->playAwaitedMusic(); });
    }
    return true;
}

void AudioEngine::playAwaitedMusic() {
    // Stopping and then requesting again can leave two callbacks registered; the first one to run
    // takes the request and the second ends here.
    if (!awaitedMusic_) {
        return;
    }
    // Copied because the reset destroys the stored request.
    const AwaitedMusic music = *awaitedMusic_;
    awaitedMusic_.reset();
    const std::string path = pathFor(music.file);
    if (path.empty()) {
        return;
    }
    backend_->playBackgroundMusic(path, music.loop);
    // Starts and pauses at once, so that a later resume has music to continue.
    if (music.paused) {
        backend_->pauseBackgroundMusic();
    }
}

void AudioEngine::pauseBackgroundMusic() {
    if (awaitedMusic_) {
        awaitedMusic_->paused = true;
    }
    backend_->pauseBackgroundMusic();
}

void AudioEngine::resumeBackgroundMusic() {
    if (awaitedMusic_) {
        awaitedMusic_->paused = false;
    }
    backend_->resumeBackgroundMusic();
}

void AudioEngine::stopBackgroundMusic(bool releaseData) {
    // Without this, parked music would start after the caller had stopped it.
    awaitedMusic_.reset();
    backend_->stopBackgroundMusic(releaseData);
}

bool AudioEngine::isBackgroundMusicPlaying() const {
    // Parked music counts as playing, even when paused.
    return awaitedMusic_.has_value() || backend_->isBackgroundMusicPlaying();
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    volume = sanitizedVolume(volume);
    if (std::isnan(volume)) {
        return;
    }
    musicVolume_ = volume;
    backend_->setBackgroundMusicVolume(volume);
}

// Returns the back end's id, or 0 when the file is not found. In recording mode the call goes on
// regardless, so that it is recorded.
unsigned AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan,
                                 float gain) {
    const std::string path = pathFor(file);
    if (path.empty() && !getRecording()) {
        return 0;
    }
    // Odd numbers from callers become the neutral ones rather than reaching the mixer.
    if (!std::isfinite(pitch) || pitch <= 0.f) {
        pitch = 1.f;
    }
    if (!std::isfinite(pan)) {
        pan = 0.f;
    }
    // NaN and infinity become 1, while negative gain becomes 0.
    gain = std::isfinite(gain) ? std::max(gain, 0.f) : 1.f;
    return backend_->playEffect(path, loop, pitch, pan, gain);
}

void AudioEngine::stopEffect(unsigned id) {
    // 0 is what playEffect() returns when nothing started, so callers may pass it back unchecked.
    if (id != 0) {
        backend_->stopEffect(id);
    }
}

void AudioEngine::stopAllEffects() {
    backend_->stopAllEffects();
}

void AudioEngine::preloadEffect(const std::string& file) {
    const std::string path = pathFor(file);
    if (!path.empty() || getRecording()) {
        backend_->preloadEffect(path);
    }
}

void AudioEngine::unloadEffect(const std::string& file) {
    // Nothing is loaded under a name that cannot be found; no need to report it again.
    const std::string path =
        getRecording() ? file : FileUtils::getInstance()->fullPathForFilename(file);
    if (!path.empty() || getRecording()) {
        backend_->unloadEffect(path);
    }
}

void AudioEngine::setEffectsVolume(float volume) {
    volume = sanitizedVolume(volume);
    if (std::isnan(volume)) {
        return;
    }
    // Kept for setBackend(), which passes it on when it differs from 1.
    effectsVolume_ = volume;
    backend_->setEffectsVolume(volume);
}

}  // namespace engine
