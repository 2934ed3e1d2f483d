#pragma once
// Audio as a recorder: nothing is decoded or played. Every call is recorded with its parameters,
// and the music state (current file, playing, paused, volumes) is kept so tests can read both.
#include <string>
#include <vector>

namespace stage {

struct AudioCall {
    enum class Kind {
        PlayMusic,
        StopMusic,
        PauseMusic,
        ResumeMusic,
        PlayEffect,
        StopEffect,
        StopAllEffects,
        SetMusicVolume,
        SetEffectsVolume
    };
    Kind kind;
    std::string path;  // music or effect file (empty for other calls)
    bool loop = false;
    float pitch = 1, pan = 0, gain = 1;
    float volume = 0;          // for the volume calls
    bool releaseData = false;  // for StopMusic
    unsigned effectId = 0;     // for PlayEffect / StopEffect
};

class AudioEngine {
public:
    static AudioEngine* getInstance();

    void playBackgroundMusic(const std::string& path, bool loop = true);
    // The loaded music stays (releaseData false) unless asked.
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying() const { return mMusicPlaying && !mMusicPaused; }
    const std::string& getCurrentMusic() const { return mMusic; }
    bool isMusicPaused() const { return mMusicPaused; }
    // Returns an effect id (never 0), also for an empty path, which is harmless.
    unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f);
    void stopEffect(unsigned effectId);
    void stopAllEffects();
    void setBackgroundMusicVolume(float volume);
    void setEffectsVolume(float volume);
    float getBackgroundMusicVolume() const { return mMusicVolume; }
    float getEffectsVolume() const { return mEffectsVolume; }

    const std::vector<AudioCall>& calls() const { return mCalls; }
    // Paths of the PlayEffect calls, in order.
    std::vector<std::string> playedEffects() const;
    void clearCalls() { mCalls.clear(); }
    // Calls and state back to start.
    void reset();

private:
    AudioEngine() = default;
    std::vector<AudioCall> mCalls;
    std::string mMusic;
    bool mMusicPlaying = false, mMusicPaused = false;
    float mMusicVolume = 1, mEffectsVolume = 1;
    unsigned mNextEffect = 1;
};

}  // namespace stage
