#include "VAudio.h"

#include "Stage/Audio.h"
#include "Stage/Settings.h"

namespace {
VAudio::StateReader& Reader() {
    static VAudio::StateReader reader;
    return reader;
}

bool Switch(const char* key) {
    return stage::Settings::getInstance()->getBoolForKey(key, false);
}
}  // namespace

void VAudio::SetPlayerStateReader(StateReader reader) {
    Reader() = std::move(reader);
}

void VAudio::PlayBkgMusic() {
    StopBackgroundMusic();
    const int state = Reader() ? Reader()() : 0;
    if (state == 1)
        PlayBackgroundMusic(kHallMusic);
    else if (state == 2)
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

void VAudio::setVolume(float v) {
    stage::AudioEngine::getInstance()->setBackgroundMusicVolume(v);
    stage::AudioEngine::getInstance()->setEffectsVolume(v);
}
