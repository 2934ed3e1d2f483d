/*
 * Routes music and effects to the engine's audio engine, checking the stored switch at the moment
 * something is to be played. Turning "Music" off therefore does not silence a track that is
 * already running; that takes StopBackgroundMusic.
 */
#include "Core/VAudio.h"

#include "Core/VLocalPlayer.h"
#include "Stage/Audio.h"
#include "Stage/Settings.h"

namespace {
bool Switch(const char* key) {
    return stage::Settings::getInstance()->getBoolForKey(key, false);
}
}  // namespace

void VAudio::PlayBkgMusic() {
    // Stops before looking at the state, so a state without music of its own ends up silent
    // instead of keeping the previous track.
    StopBackgroundMusic();
    const PlayerState state = VLocalPlayer::Inst()->GetState();
    if (state == PlayerState_Hall)
        PlayBackgroundMusic(kHallMusic);
    else if (state == PlayerState_Game)
        PlayBackgroundMusic(kGameMusic);
}

void VAudio::PlayBackgroundMusic(const std::string& path) {
    if (Switch("Music")) stage::AudioEngine::getInstance()->playBackgroundMusic(path, true);
}

void VAudio::StopBackgroundMusic() {
    stage::AudioEngine::getInstance()->stopBackgroundMusic(false);
}

void VAudio::PlayEffect(const std::string& path) {
    if (Switch("Effect")) stage::AudioEngine::getInstance()->playEffect(path, false, 1.0f, 0.0f, 1.0f);
}

void VAudio::PlayClickedEffect() {
    PlayEffect(kClickSound);
}

void VAudio::PlayCloseEffect() {
    PlayEffect(kCloseSound);
}

void VAudio::PlayRecord(const std::string& path) {
    stage::AudioEngine::getInstance()->playEffect(path, false, 1.0f, 0.0f, 1.0f);
}

// Sets one level for both music and effects and leaves the on/off switches as they are.
void VAudio::setVolume(float v) {
    stage::AudioEngine::getInstance()->setBackgroundMusicVolume(v);
    stage::AudioEngine::getInstance()->setEffectsVolume(v);
}
