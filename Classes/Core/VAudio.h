#pragma once
// Background music by where the local player is, button sounds, table sound effects and received
// voice clips, over the engine's audio engine. The settings "Music" and "Effect" gate music and
// effects; they are read on every call, and a key never written reads as off.
#include <string>

class VAudio {
public:
    VAudio() = delete;

    // Stops the music, then plays the lobby's or the table's music by where the local player is
    // (the player store's state); at start-up and in the tutorial nothing plays.
    static void PlayBkgMusic();
    static void PlayBackgroundMusic(const std::string& path);
    static void StopBackgroundMusic();
    static void PlayEffect(const std::string& path);
    static void PlayClickedEffect();
    static void PlayCloseEffect();
    // A received voice clip plays whatever "Effect" says.
    static void PlayRecord(const std::string& path);
    static void setVolume(float v);

    static constexpr const char* kHallMusic = "sound/background_hall.mp3";
    static constexpr const char* kGameMusic = "sound/background_game.mp3";
    static constexpr const char* kClickSound = "sound/ui_button.mp3";
    static constexpr const char* kCloseSound = "sound/ui_close.mp3";
};
