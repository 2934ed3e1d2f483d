/*
 * Checks which engine calls the VAudio helpers make for a given player state and pair of sound
 * switches. The audio engine keeps a list of its calls, so a test sets state and switches, calls a
 * helper and reads the list back. Engine, settings and player store are singletons shared by the
 * tests, which is why the fixture resets them around each one. Calls made while preparing land in
 * the same list and have to be cleared before the call under test.
 */
#include "Stage/Audio.h"

#include "Core/VAudio.h"
#include "Core/VLocalPlayer.h"
#include "Stage/Settings.h"
#include "TablesFixture.h"

namespace {

using Kind = stage::AudioCall::Kind;

class Audio : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        stage::AudioEngine::getInstance()->reset();
    }
    void TearDown() override {
        // The player store is a singleton, so a state left here would decide the music in
        // whichever test runs next.
        SetState(PlayerState_Startup);
        TablesTest::TearDown();
    }
    // Takes an int and casts it, which lets the case table list states as bare numbers.
    static void SetState(int state) { VLocalPlayer::Inst()->SetState(static_cast<PlayerState>(state)); }
    static void Switches(bool music, bool effect) {
        stage::Settings::getInstance()->setBoolForKey("Music", music);
        stage::Settings::getInstance()->setBoolForKey("Effect", effect);
    }
    // Reduces the list to the kinds of call, in order, for tests where paths and other arguments
    // don't matter.
    static std::vector<Kind> Kinds() {
        std::vector<Kind> kinds;
        for (const auto& c : stage::AudioEngine::getInstance()->calls()) kinds.push_back(c.kind);
        return kinds;
    }
    static stage::AudioEngine* Engine() { return stage::AudioEngine::getInstance(); }
};

TEST_F(Audio, BackgroundMusicFollowsThePlayersPlaceAndTheMusicSwitch) {
    struct Case {
        int state;
        bool music;
        const char* playing;  // null: nothing plays
    } cases[] = {
        {1, true, "sound/background_hall.mp3"},
        {2, true, "sound/background_game.mp3"},
        {0, true, nullptr},
        {3, true, nullptr},
        {7, true, nullptr},
        {1, false, nullptr},
        {2, false, nullptr},
    };
    for (const Case& c : cases) {
        Engine()->reset();
        // Another track plays first, so there is something to stop; clearing the list then keeps
        // this call out of the counts below.
        Engine()->playBackgroundMusic("sound/old.mp3");
        Engine()->clearCalls();
        Switches(c.music, true);
        SetState(c.state);
        VAudio::PlayBkgMusic();
        const auto& calls = Engine()->calls();
        ASSERT_FALSE(calls.empty());
        // The stop comes first in each case. State 1 with music on gives a stop and then the
        // looping hall track; state 1 with music off gives the stop alone, so the old track still
        // ends.
        EXPECT_EQ(calls[0].kind, Kind::StopMusic);
        EXPECT_FALSE(calls[0].releaseData);  // the loaded music stays
        if (c.playing) {
            ASSERT_EQ(calls.size(), 2u) << c.state;
            EXPECT_EQ(calls[1].kind, Kind::PlayMusic);
            EXPECT_EQ(calls[1].path, c.playing);
            EXPECT_TRUE(calls[1].loop);
            EXPECT_TRUE(Engine()->isBackgroundMusicPlaying());
        } else {
            EXPECT_EQ(calls.size(), 1u) << c.state << c.music;
            EXPECT_FALSE(Engine()->isBackgroundMusicPlaying());
        }
    }
}

TEST_F(Audio, EffectsFollowTheEffectSwitchButVoiceClipsAlwaysPlay) {
    Switches(true, false);
    VAudio::PlayClickedEffect();
    VAudio::PlayCloseEffect();
    VAudio::PlayEffect("sound/bet.mp3");
    EXPECT_TRUE(Engine()->calls().empty());
    // The effect switch is still off at this point, yet the clip reaches the engine with its path
    // unchanged.
    VAudio::PlayRecord("/tmp/writable/Record_7");
    ASSERT_EQ(Engine()->playedEffects(), std::vector<std::string>{"/tmp/writable/Record_7"});

    Engine()->clearCalls();
    // Now music is off and effects are on, which shows that effects don't depend on the music
    // switch.
    Switches(false, true);
    VAudio::PlayClickedEffect();
    VAudio::PlayCloseEffect();
    VAudio::PlayEffect("");  // a typed chat text has no sound file
    EXPECT_EQ(Engine()->playedEffects(),
              (std::vector<std::string>{"sound/ui_button.mp3", "sound/ui_close.mp3", ""}));
    for (const auto& c : Engine()->calls()) {
        EXPECT_FALSE(c.loop);
        EXPECT_EQ(c.pitch, 1.0f);
        EXPECT_EQ(c.pan, 0.0f);
        EXPECT_EQ(c.gain, 1.0f);
    }
}

TEST_F(Audio, SwitchesNeverWrittenReadAsOff) {
    // The key has to be absent, not stored as false, or the test would not reach the default.
    ASSERT_FALSE(stage::Settings::getInstance()->hasKey("Music"));
    SetState(PlayerState_Hall);
    VAudio::PlayBkgMusic();
    VAudio::PlayBackgroundMusic("sound/background_hall.mp3");
    VAudio::PlayClickedEffect();
    // Three helpers leave one call: PlayBkgMusic stops the old track before it looks at the
    // switch, while the other two read theirs as off and do nothing.
    EXPECT_EQ(Kinds(), std::vector<Kind>{Kind::StopMusic});

    // At start-up, where the player store begins, no music plays.
    SetState(PlayerState_Startup);
    Switches(true, true);
    Engine()->clearCalls();
    VAudio::PlayBkgMusic();
    EXPECT_EQ(Kinds(), std::vector<Kind>{Kind::StopMusic});
}

TEST_F(Audio, SwitchesAreReadOnEveryCall) {
    Switches(true, true);
    VAudio::PlayBackgroundMusic("sound/background_hall.mp3");
    EXPECT_TRUE(Engine()->isBackgroundMusicPlaying());
    VAudio::StopBackgroundMusic();
    EXPECT_FALSE(Engine()->isBackgroundMusicPlaying());
    // The same effect is asked for twice with a switch change in between. A value read once and
    // kept would give no entry or two; one entry shows a fresh read.
    stage::Settings::getInstance()->setBoolForKey("Effect", false);
    VAudio::PlayClickedEffect();
    stage::Settings::getInstance()->setBoolForKey("Effect", true);
    VAudio::PlayClickedEffect();
    EXPECT_EQ(Engine()->playedEffects(), std::vector<std::string>{"sound/ui_button.mp3"});

    // One volume goes to music and effects alike.
    VAudio::setVolume(0.4f);
    EXPECT_FLOAT_EQ(Engine()->getBackgroundMusicVolume(), 0.4f);
    EXPECT_FLOAT_EQ(Engine()->getEffectsVolume(), 0.4f);
}

}  // namespace
