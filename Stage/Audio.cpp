/*
 * Records audio calls in order and keeps a small music state beside them. The public calls append
 * to mCalls through STAGE_RECORD with the arguments as given and then update the state, so the
 * record can hold a call or value that the state ignored. Effects leave no state of their own
 * except the id counter and the volume.
 */
#include "Stage/Audio.h"

#include <algorithm>

namespace stage {

namespace {
// The record is for tests; a long-running host must not grow it without bound.
constexpr size_t kMaxCalls = 100000;
}  // namespace

AudioEngine* AudioEngine::getInstance() {
    // Never deleted, so it stays usable while other statics are destroyed at exit.
    static AudioEngine* instance = new AudioEngine;
    return instance;
}

// At 100000 records the oldest 50000 go in one erase, so the costly shift of the vector happens
// once per 50000 calls, not on each one. A braced argument needs its own parentheses, or the
// preprocessor splits it at the commas.
#define STAGE_RECORD(call)                                                                            \
    do {                                                                                              \
        if (mCalls.size() >= kMaxCalls) mCalls.erase(mCalls.begin(), mCalls.begin() + kMaxCalls / 2); \
        mCalls.push_back(call);                                                                       \
    } while (0)

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    AudioCall c{AudioCall::Kind::PlayMusic, path};
    c.loop = loop;
    STAGE_RECORD(c);
    mMusic = path;
    // An empty path is recorded but counts as no music.
    mMusicPlaying = !path.empty();
    mMusicPaused = false;
}

void AudioEngine::stopBackgroundMusic(bool releaseData) {
    AudioCall c{AudioCall::Kind::StopMusic, ""};
    c.releaseData = releaseData;
    STAGE_RECORD(c);
    mMusicPlaying = false;
    mMusicPaused = false;
    if (releaseData) mMusic.clear();
}

void AudioEngine::pauseBackgroundMusic() {
    STAGE_RECORD((AudioCall{AudioCall::Kind::PauseMusic, ""}));
    // Without playing music the pause is only recorded.
    if (mMusicPlaying) mMusicPaused = true;
}

void AudioEngine::resumeBackgroundMusic() {
    STAGE_RECORD((AudioCall{AudioCall::Kind::ResumeMusic, ""}));
    mMusicPaused = false;
}

unsigned AudioEngine::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    AudioCall c{AudioCall::Kind::PlayEffect, path};
    c.loop = loop, c.pitch = pitch, c.pan = pan, c.gain = gain, c.effectId = mNextEffect++;
    // After the largest unsigned value the counter wraps to 0, which must not be handed out as an
    // id.
    if (mNextEffect == 0) mNextEffect = 1;
    STAGE_RECORD(c);
    return c.effectId;
}

void AudioEngine::stopEffect(unsigned effectId) {
    AudioCall c{AudioCall::Kind::StopEffect, ""};
    c.effectId = effectId;
    STAGE_RECORD(c);
}

void AudioEngine::stopAllEffects() {
    STAGE_RECORD((AudioCall{AudioCall::Kind::StopAllEffects, ""}));
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    AudioCall c{AudioCall::Kind::SetMusicVolume, ""};
    c.volume = volume;
    STAGE_RECORD(c);
    // A volume of 1.5 is recorded as 1.5 but kept as 1.
    mMusicVolume = std::clamp(volume, 0.0f, 1.0f);
}

void AudioEngine::setEffectsVolume(float volume) {
    AudioCall c{AudioCall::Kind::SetEffectsVolume, ""};
    c.volume = volume;
    STAGE_RECORD(c);
    mEffectsVolume = std::clamp(volume, 0.0f, 1.0f);
}

std::vector<std::string> AudioEngine::playedEffects() const {
    std::vector<std::string> out;
    for (const auto& c : mCalls)
        if (c.kind == AudioCall::Kind::PlayEffect) out.push_back(c.path);
    return out;
}

void AudioEngine::reset() {
    mCalls.clear();
    mMusic.clear();
    mMusicPlaying = mMusicPaused = false;
    mMusicVolume = mEffectsVolume = 1;
    mNextEffect = 1;
}

}  // namespace stage
