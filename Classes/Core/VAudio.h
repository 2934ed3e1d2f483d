#pragma once
// Background music by where the local player is, button sounds, table sound effects and received
// voice clips, over the engine's audio engine. The settings "Music" and "Effect" gate music and
// effects; they are read on every call, and a key never written reads as off.
#include <functional>
#include <string>

class VAudio {
public:
    VAudio() = delete;

    // Where the local player is: 0 start-up, 1 lobby, 2 table, 3 tutorial. The player store
    // installs its reader; until then the player counts as being at start-up (no music).
    using StateReader = std::function<int()>;
    static void SetPlayerStateReader(StateReader reader);

    // Stops the music, then plays the lobby's or the table's music by the player's state.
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
