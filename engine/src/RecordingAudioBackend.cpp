// The recording audio back end: headless runs and tests hear nothing but can see every call.
#include <algorithm>

#include "engine/AudioEngine.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {

namespace {

// Stands in for real sound output by logging requests. Each playback or volume method starts an
// AudioCall with callOf(), fills in the fields that matter to it and appends it to calls_, so the
// list keeps the order of the requests. Requests for missing files are logged too; playable() only
// decides the music flag and whether an effect gets an id.
AudioCall callOf(const char* op, const std::string& file = "") {
    AudioCall call;
    call.op = op;
    call.file = file;
    return call;
}

}  // namespace

// An empty name is refused silently. A missing file is reported once, however often it is
// requested, but looked up each time, so it becomes playable as soon as it exists.
bool RecordingAudioBackend::playable(const std::string& file) {
    if (file.empty()) {
        return false;
    }
    if (FileUtils::getInstance()->isFileExist(file)) {
        return true;
    }
    if (reported_.insert(file).second) {
        logError("Audio: cannot find sound file \"%s\"", file.c_str());
    }
    return false;
}

void RecordingAudioBackend::playBackgroundMusic(const std::string& path, bool loop) {
    AudioCall call = callOf("playBackgroundMusic", path);
    call.loop = loop;
    calls_.push_back(call);
    // A track that cannot be found clears the flag even if another was playing. Pausing and
    // resuming leave it alone.
    musicPlaying_ = playable(path);
}

void RecordingAudioBackend::pauseBackgroundMusic() {
    calls_.push_back(callOf("pauseBackgroundMusic"));
}

void RecordingAudioBackend::resumeBackgroundMusic() {
    calls_.push_back(callOf("resumeBackgroundMusic"));
}

void RecordingAudioBackend::stopBackgroundMusic(bool releaseData) {
    AudioCall call = callOf("stopBackgroundMusic");
    call.value = releaseData ? 1.f : 0.f;
    calls_.push_back(call);
    musicPlaying_ = false;
}

void RecordingAudioBackend::setBackgroundMusicVolume(float volume) {
    AudioCall call = callOf("setBackgroundMusicVolume");
    call.value = volume;
    calls_.push_back(call);
}

unsigned RecordingAudioBackend::playEffect(const std::string& path, bool loop, float pitch,
                                           float pan, float gain) {
    AudioCall call = callOf("playEffect", path);
    call.loop = loop;
    // The general value field carries the pitch here; pan and gain have their own.
    call.value = pitch;
    call.pan = pan;
    call.gain = gain;
    if (playable(path)) {
        // Drawn only for a playable file, so failed requests use up no ids.
        call.id = nextId_++;
        if (nextId_ == 0) {
            nextId_ = 1;  // 0 always means "nothing playing"
        }
    }
    calls_.push_back(call);
    return call.id;
}

void RecordingAudioBackend::stopEffect(unsigned id) {
    AudioCall call = callOf("stopEffect");
    call.id = id;
    // A float holds whole numbers exactly only up to 16777216, so compare the id field for larger
    // ones.
    call.value = static_cast<float>(id);
    calls_.push_back(call);
}

void RecordingAudioBackend::stopAllEffects() {
    calls_.push_back(callOf("stopAllEffects"));
}

void RecordingAudioBackend::preloadEffect(const std::string& path) {
    calls_.push_back(callOf("preloadEffect", path));
    // Called only to report a missing file; the result is not needed.
    playable(path);
}

void RecordingAudioBackend::unloadEffect(const std::string& path) {
    calls_.push_back(callOf("unloadEffect", path));
}

void RecordingAudioBackend::setEffectsVolume(float volume) {
    AudioCall call = callOf("setEffectsVolume");
    call.value = volume;
    calls_.push_back(call);
}

// Matches the recorded method name exactly, such as "playEffect"; an unknown name gives 0.
std::size_t RecordingAudioBackend::count(const std::string& op) const {
    return static_cast<std::size_t>(std::count_if(calls_.begin(), calls_.end(),
                                                  [&](const AudioCall& c) { return c.op == op; }));
}

}  // namespace engine
