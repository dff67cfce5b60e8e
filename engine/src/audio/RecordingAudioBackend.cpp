// The recording audio back end: headless runs and tests hear nothing but can see the calls.
#include <cstddef>
#include <utility>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"

namespace engine {

namespace {

// Stands in for a sound device by noting each playback request instead of playing it. The methods
// build a record, fill in the fields that apply and pass it to record(), which keeps a bounded
// history and a running count per operation. Files are still checked for existence, so missing
// ones are logged once per name, start no music and use up no effect id.
AudioCall callOf(const char* op, const std::string& file = "") {
    AudioCall call;
    call.op = op;
    call.file = file;
    return call;
}

}  // namespace

void RecordingAudioBackend::record(AudioCall call) {
    // Trims in blocks rather than on every call: at twice kKeptCalls the oldest half goes, so at
    // least the latest kKeptCalls records remain.
    if (calls_.size() >= 2 * kKeptCalls) {
        calls_.erase(calls_.begin(), calls_.begin() + std::ptrdiff_t(kKeptCalls));
    }
    // Must come before the move, which may empty call.op.
    ++counts_[call.op];
    calls_.push_back(std::move(call));
}

// Only the history goes: the music flag, the next id and the names already reported stay.
void RecordingAudioBackend::clear() {
    calls_.clear();
    counts_.clear();
}

// An empty name is refused without a log line.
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
    record(call);
    // Set after recording, so calls for missing files are seen too. A missing file clears the flag
    // even if other music was playing.
    musicPlaying_ = playable(path);
}

// Leaves musicPlaying_ alone, so paused music still counts as playing.
void RecordingAudioBackend::pauseBackgroundMusic() {
    record(callOf("pauseBackgroundMusic"));
}

void RecordingAudioBackend::resumeBackgroundMusic() {
    record(callOf("resumeBackgroundMusic"));
}

void RecordingAudioBackend::stopBackgroundMusic(bool releaseData) {
    AudioCall call = callOf("stopBackgroundMusic");
    // The flag travels in value as 1 or 0.
    call.value = releaseData ? 1.f : 0.f;
    record(call);
    musicPlaying_ = false;
}

void RecordingAudioBackend::setBackgroundMusicVolume(float volume) {
    AudioCall call = callOf("setBackgroundMusicVolume");
    call.value = volume;
    record(call);
}

unsigned RecordingAudioBackend::playEffect(const std::string& path, bool loop, float pitch,
                                           float pan, float gain) {
    AudioCall call = callOf("playEffect", path);
    call.loop = loop;
    // Pitch has no field of its own here; look for it in value.
    call.value = pitch;
    call.pan = pan;
    call.gain = gain;
    // The id is assigned before recording so that the record carries it.
    if (playable(path)) {
        call.id = nextId_++;
        if (nextId_ == 0) {
            nextId_ = 1;  // 0 always means "nothing playing"
        }
    }
    record(call);
    return call.id;
}

void RecordingAudioBackend::stopEffect(unsigned id) {
    AudioCall call = callOf("stopEffect");
    call.id = id;
    // Large ids lose precision as a float; compare call.id for an exact match.
    call.value = static_cast<float>(id);
    record(call);
}

void RecordingAudioBackend::stopAllEffects() {
    record(callOf("stopAllEffects"));
}

void RecordingAudioBackend::preloadEffect(const std::string& path) {
    record(callOf("preloadEffect", path));
    // Called only for its log line about a missing file; the result is not needed.
    playable(path);
}

void RecordingAudioBackend::unloadEffect(const std::string& path) {
    record(callOf("unloadEffect", path));
}

void RecordingAudioBackend::setEffectsVolume(float volume) {
    AudioCall call = callOf("setEffectsVolume");
    call.value = volume;
    record(call);
}

// Counts since the last clear(), including calls already trimmed from the history. An operation
// that was not recorded gives 0.
std::size_t RecordingAudioBackend::count(const std::string& op) const {
    const auto it = counts_.find(op);
    return it == counts_.end() ? 0 : it->second;
}

}  // namespace engine
