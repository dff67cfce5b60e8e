// SDL2_mixer's audio back end for the window.
//
// Effect ids are handed out in order and mapped to the channel they started on; when a channel
// is reused its old id simply stops matching, so stopping a finished effect does nothing.
#include "audio/sdl/MixerAudioBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/Log.h"

namespace engine {

namespace {

// SDL_mixer numbers its channels from 0 as int; the per-channel arrays use the same numbers.
std::size_t slot(int channel) {
    return static_cast<std::size_t>(channel);
}

constexpr int kChannels = 32;
constexpr float kMinPitch = 0.5f;
constexpr float kMaxPitch = 2.f;

// 1 is full volume; more is clamped to what the mixer can play.
int mixVolume(float volume) {
    if (!(volume > 0.f)) {
        return 0;
    }
    return static_cast<int>(std::lround(std::min(volume, 1.f) * MIX_MAX_VOLUME));
}

}  // namespace

std::unique_ptr<AudioBackend> createMixerAudioBackend() {
    return MixerAudioBackend::open();
}

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::open() {
    static bool reported = false;
    const auto failed = [](const char* what) {
        if (!reported) {
            reported = true;
            logError("Audio: %s: %s", what, SDL_GetError());
        }
        return nullptr;
    };
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return failed("cannot start SDL audio");
    }
    // Decoders that are not there show up later as files that cannot be loaded.
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        failed("cannot open the audio device");
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    Mix_AllocateChannels(kChannels);
    return std::unique_ptr<MixerAudioBackend>(new MixerAudioBackend(frequency, format, channels));
}

MixerAudioBackend::MixerAudioBackend(int frequency, Uint16 format, int channels)
    : frequency_(frequency),
      format_(format),
      channels_(channels),
      channelIds_(kChannels, 0),
      channelGains_(kChannels, 1.f) {}

MixerAudioBackend::~MixerAudioBackend() {
    Mix_HaltChannel(-1);
    freeMusic();
    for (auto& [key, pitched] : pitched_) {
        Mix_FreeChunk(pitched.chunk);
        SDL_free(pitched.samples);
    }
    for (auto& [path, chunk] : chunks_) {
        Mix_FreeChunk(chunk);
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudioBackend::reportOnce(const std::string& path, const char* what) {
    if (reported_.insert(path).second) {
        logError("Audio: cannot play \"%s\": %s", path.c_str(), what);
    }
}

// ---------------------------------------------------------------------------------------------
// Music

void MixerAudioBackend::freeMusic() {
    if (music_) {
        Mix_HaltMusic();
        Mix_FreeMusic(music_);
        music_ = nullptr;
    }
    musicPath_.clear();
}

void MixerAudioBackend::playBackgroundMusic(const std::string& path, bool loop) {
    if (!music_ || path != musicPath_) {
        freeMusic();
        music_ = Mix_LoadMUS(path.c_str());
        if (!music_) {
            reportOnce(path, Mix_GetError());
            return;
        }
        musicPath_ = path;
    }
    // Playing the loaded track again starts it from the beginning.
    if (Mix_PlayMusic(music_, loop ? -1 : 0) != 0) {
        reportOnce(path, Mix_GetError());
    }
}

void MixerAudioBackend::pauseBackgroundMusic() {
    Mix_PauseMusic();
}

void MixerAudioBackend::resumeBackgroundMusic() {
    Mix_ResumeMusic();
}

void MixerAudioBackend::stopBackgroundMusic(bool releaseData) {
    Mix_HaltMusic();
    if (releaseData) {
        freeMusic();
    }
}

// Paused music still counts as playing, as it does for the mixer.
bool MixerAudioBackend::isBackgroundMusicPlaying() const {
    return Mix_PlayingMusic() != 0;
}

void MixerAudioBackend::setBackgroundMusicVolume(float volume) {
    Mix_VolumeMusic(mixVolume(volume));
}

// ---------------------------------------------------------------------------------------------
// Effects

Mix_Chunk* MixerAudioBackend::chunkFor(const std::string& path) {
    const auto it = chunks_.find(path);
    if (it != chunks_.end()) {
        return it->second;
    }
    // Our own RWops, closed here: the mixer leaks the one Mix_LoadWAV opens when decoding fails.
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    Mix_Chunk* chunk = file ? Mix_LoadWAV_RW(file, 0) : nullptr;
    if (file) {
        SDL_RWclose(file);
    }
    if (!chunk) {
        reportOnce(path, Mix_GetError());
        return nullptr;
    }
    chunks_.emplace(path, chunk);
    return chunk;
}

// The mixer has no pitch control: a pitched effect is the chunk resampled as if it had been
// recorded at frequency × pitch, cached per hundredth of pitch.
Mix_Chunk* MixerAudioBackend::pitchedChunkFor(const std::string& path, float pitch) {
    Mix_Chunk* base = chunkFor(path);
    const int hundredths =
        static_cast<int>(std::lround(std::clamp(pitch, kMinPitch, kMaxPitch) * 100.f));
    if (!base || hundredths == 100) {
        return base;
    }
    const auto key = std::make_pair(path, hundredths);
    const auto it = pitched_.find(key);
    if (it != pitched_.end()) {
        return it->second.chunk;
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, format_, static_cast<Uint8>(channels_),
                          frequency_ * hundredths / 100, format_, static_cast<Uint8>(channels_),
                          frequency_) <= 0) {
        return base;
    }
    cvt.len = static_cast<int>(base->alen);
    cvt.buf = static_cast<Uint8*>(
        SDL_malloc(static_cast<std::size_t>(cvt.len) * static_cast<std::size_t>(cvt.len_mult)));
    if (!cvt.buf) {
        return base;
    }
    std::memcpy(cvt.buf, base->abuf, base->alen);
    Mix_Chunk* chunk = nullptr;
    if (SDL_ConvertAudio(&cvt) == 0) {
        chunk = Mix_QuickLoad_RAW(cvt.buf, static_cast<Uint32>(cvt.len_cvt));
    }
    if (!chunk) {
        SDL_free(cvt.buf);
        return base;
    }
    pitched_.emplace(key, PitchedChunk{chunk, cvt.buf});
    return chunk;
}

int MixerAudioBackend::freeChannel() const {
    for (int channel = 0; channel < kChannels; ++channel) {
        if (!Mix_Playing(channel)) {
            return channel;
        }
    }
    return -1;
}

unsigned MixerAudioBackend::playEffect(const std::string& path, bool loop, float pitch, float pan,
                                       float gain) {
    Mix_Chunk* chunk = pitchedChunkFor(path, pitch);
    const int channel = chunk ? freeChannel() : -1;
    if (channel < 0) {
        return 0;  // unplayable (reported) or every channel busy
    }
    // Volume and panning go on the channel before it starts, so no sample plays unshaped.
    channelGains_[slot(channel)] = gain;
    Mix_Volume(channel, mixVolume(effectsVolume_ * gain));
    const float p = std::clamp(pan, -1.f, 1.f);
    const auto left = static_cast<Uint8>(std::lround(255.f * std::min(1.f, 1.f - p)));
    const auto right = static_cast<Uint8>(std::lround(255.f * std::min(1.f, 1.f + p)));
    Mix_SetPanning(channel, left, right);
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        return 0;
    }
    const unsigned id = nextId_++;
    if (nextId_ == 0) {
        nextId_ = 1;
    }
    channelIds_[slot(channel)] = id;
    return id;
}

void MixerAudioBackend::stopEffect(unsigned id) {
    for (int channel = 0; channel < kChannels; ++channel) {
        if (channelIds_[slot(channel)] == id) {
            Mix_HaltChannel(channel);
            channelIds_[slot(channel)] = 0;
        }
    }
}

void MixerAudioBackend::stopAllEffects() {
    Mix_HaltChannel(-1);
    std::fill(channelIds_.begin(), channelIds_.end(), 0u);
}

void MixerAudioBackend::preloadEffect(const std::string& path) {
    chunkFor(path);
}

void MixerAudioBackend::haltChannelsPlaying(const Mix_Chunk* chunk) {
    for (int channel = 0; channel < kChannels; ++channel) {
        if (Mix_Playing(channel) && Mix_GetChunk(channel) == chunk) {
            Mix_HaltChannel(channel);
            channelIds_[slot(channel)] = 0;
        }
    }
}

void MixerAudioBackend::unloadEffect(const std::string& path) {
    for (auto it = pitched_.begin(); it != pitched_.end();) {
        if (it->first.first == path) {
            haltChannelsPlaying(it->second.chunk);
            Mix_FreeChunk(it->second.chunk);
            SDL_free(it->second.samples);
            it = pitched_.erase(it);
        } else {
            ++it;
        }
    }
    const auto it = chunks_.find(path);
    if (it != chunks_.end()) {
        haltChannelsPlaying(it->second);
        Mix_FreeChunk(it->second);
        chunks_.erase(it);
    }
}

void MixerAudioBackend::setEffectsVolume(float volume) {
    effectsVolume_ = volume;
    for (int channel = 0; channel < kChannels; ++channel) {
        Mix_Volume(channel, mixVolume(effectsVolume_ * channelGains_[slot(channel)]));
    }
}

}  // namespace engine
