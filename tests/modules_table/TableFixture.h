/*
 * Turns the module's signals into lines of text, so that a test can compare a whole sequence of
 * events with a list of strings. The Put overloads write one argument each, Call joins them into a
 * line, and the handlers registered by Listen append these lines to the fixture's event list. A
 * test usually brings in a table with EnterTable, which also wipes the traces of the arrival, then
 * acts on the module or delivers a packet through the peer, and reads the events, the scene, the
 * log or the next request. The signals belong to singletons that outlive each fixture, so whatever
 * Listen registers has to be removed again in TearDown.
 */
#pragma once
// The table module with a running empty scene, the packaged texts, a logged-in local player and the
// game object's session connected to a loopback peer that plays the server. Every signal of the
// module (and the lobby signals it raises) is recorded as a line "Name(arg,arg,...)".
//
// The module lives for the process, as in the app: its chat history and its chat interval carry over
// from one test to the next when a binary runs several. ctest runs each test in a process of its
// own; the tests that read those two start from a clock far after anything before them.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "App/VGame.h"
#include "Core/VLocalPlayer.h"
#include "Core/VLocalize.h"
#include "Modules/VGameModule.h"
#include "Modules/VHallModule.h"
#include "Packets/VHandPackets.h"
#include "Packets/VMailRankPackets.h"
#include "Packets/VPlayerPackets.h"
#include "Packets/VTablePackets.h"
#include "Stage/Director.h"
#include "Stage/Log.h"
#include "Stage/Scene.h"
#include "Stage/Settings.h"
#include "Stage/Sprite.h"
#include "Stage/Testing/UITesting.h"
#include "Stage/UI/Text.h"
#include "UI/VLoading.h"
#include "VSessionPeer.h"

// ---- one text per signal argument ----
inline void Put(std::ostream& o, int v) {
    o << v;
}
inline void Put(std::ostream& o, long long v) {
    o << v;
}
inline void Put(std::ostream& o, bool v) {
    o << (v ? 1 : 0);
}
// Without the cast a stream writes a signed char as a character, so a reason code of 1 would
// become an unprintable byte.
inline void Put(std::ostream& o, signed char v) {
    o << static_cast<int>(v);
}
inline void Put(std::ostream& o, float v) {
    o << v;
}
inline void Put(std::ostream& o, const std::string& v) {
    o << v;
}
// Writes the two enum values as numbers, so a card with colour 2 and number 9 reads "2:9".
inline void Put(std::ostream& o, const VCard& c) {
    o << static_cast<int>(c.mColor) << ':' << static_cast<int>(c.mNumber);
}
// The account id alone stands for the whole record, for example "player7"; a test that cares about
// other fields has to read them from the module.
inline void Put(std::ostream& o, const VGamePlayerData& p) {
    o << "player" << p.Base.AccountId;
}
inline void Put(std::ostream& o, const VTexasGameTableSnapshot& s) {
    o << "room" << s.RoomId;
}
// Declared ahead of its body because the overload for a player's hand just below already passes it
// a vector.
template <class T>
void Put(std::ostream& o, const std::vector<T>& v);
inline void Put(std::ostream& o, const VTexasGamePlayerHand& h) {
    o << h.Slot << '=';
    Put(o, h.HandCards);
}
// Slot and winnings, for example "3=250". The cast gives the chips a plain integer form whatever
// their declared type is.
inline void Put(std::ostream& o, const VTexasRoundResultItem& r) {
    o << r.Slot << '=' << static_cast<long long>(r.WinChip);
}
// The pot comes first, then each winner closed by a semicolon: 500 chips split between seats 3 and
// 5 read "500>3:300;5:200;". A pot without winners ends at the '>'.
inline void Put(std::ostream& o, const VTexasPotResult& p) {
    o << static_cast<long long>(p.Chip) << '>';
    for (const VPotItem& w : p.Winners) o << w.Slot << ':' << static_cast<long long>(w.Chip) << ';';
}
// An empty vector gives "[]", and 1, 2 gives "[1,2]". Overloads for built-in element types must
// stand above this template, since argument-dependent lookup does not find them later.
template <class T>
void Put(std::ostream& o, const std::vector<T>& v) {
    o << '[';
    for (size_t i = 0; i < v.size(); ++i) {
        if (i) o << ',';
        Put(o, v[i]);
    }
    o << ']';
}

// Gives the form in which events are recorded and expected: Call("Fold", 5, true) returns
// "Fold(5,1)".
template <class... A>
std::string Call(const char* name, const A&... args) {
    std::ostringstream o;
    o << name << '(';
    // The fold below runs from left to right. The first argument finds 0 here and gets no comma,
    // each later one finds a larger number and gets one.
    int i = 0;
    ((o << (i++ ? "," : ""), Put(o, args)), ...);
    o << ')';
    return o.str();
}

// Builds a card from the same two numbers that Put writes, so a test can state a card in the form
// it will see in the event list. The casts do no range check.
inline VCard Card(int colour, int number) {
    return VCard(static_cast<ECardColor>(colour), static_cast<ECardNumber>(number));
}

// GoogleTest creates a new object for each test, so the events, the peer and the folder start
// fresh, while the modules and the local player are singletons and keep what SetUp does not reset.
class TableFixture : public ::testing::Test {
protected:
    // SetUp gives this account id to the local player and BaseTable gives it to seat 3. The two
    // must agree, because the module recognises the local player's own entry by its account.
    static constexpr int kLocalId = 42;

    // The order matters: the UI is reset before the new scene starts, and the resource path is set
    // before the texts are loaded. A failed assertion here skips the test body, but GoogleTest
    // still calls TearDown, so Unlisten can run with nothing registered.
    void SetUp() override {
        ++TestsInThisProcess();
        stage::test::resetUi();
        stage::test::useResources(APP_RESOURCES);
        scene = stage::test::runEmptyScene();
        ASSERT_TRUE(VLocalize::Inst()->Init());
        // Raising the start signal again would run its handlers a second time on the same game
        // object, and the accessor tests count exactly one handler per table packet.
        static bool started = false;  // the game object starts once a process
        if (!started) {
            VGame::Inst()->mStartEvent();
            started = true;
        }
        // SetData replaces the whole record, so names or chips from an earlier test do not leak
        // in. The state is not part of that record and is set separately.
        VPlayerData me;
        me.Base.AccountId = kLocalId;
        me.Base.Name = "Me";
        VLocalPlayer::Inst()->SetData(me);
        VLocalPlayer::Inst()->SetState(PlayerState_Hall);
        ASSERT_TRUE(peer.Connect());
        // Comes last, so signals raised while the player and the connection are set up are not
        // recorded.
        Listen();
    }
    // The handlers hold a pointer to this fixture, so they are removed before it is destroyed; a
    // later signal would otherwise call into a dead object.
    void TearDown() override {
        Unlisten();
        stage::test::resetUi();
    }

    static VGameModule* M() { return VGameModule::Inst(); }
    // Returns a reference to a counter shared by all fixtures of the process. SetUp raises it
    // before the body runs, so the first test reads 1.
    static int& TestsInThisProcess() {
        static int n = 0;
        return n;
    }

    // A fake-clock start (seconds) a long way after every earlier one of this process, so that
    // no chat packet sent before counts against the interval.
    static int64_t FreshClockStart() {
        static int64_t next = 4000000000;  // also after the system clock, which other tests run on
        // Adds before returning: the first call gives 4001000000, the second 4002000000. Both
        // exceed 32 bits, so callers have to keep the 64-bit type.
        return next += 1000000;
    }

    // ---- the table ----
    static VTexasGamePlayerData Seat(int slot, int id, const std::string& name, long long chips,
                                     bool playing = false) {
        // The same chip count goes into the player's own chips and the chips at the seat, so a
        // test that needs them to differ must change one afterwards.
        VTexasGamePlayerData p;
        p.Player.Base.AccountId = id;
        p.Player.Base.Name = name;
        p.Player.Chip = chips;
        p.Slot = slot;
        p.SeatChip = chips;
        p.Playing = playing;
        return p;
    }
    // A 9-seat table: Ann at 0, the local player at 3, Bob (playing, no chips left) at 5.
    static VTexasGameTableSnapshot BaseTable() {
        // LocalSlot has to name the seat whose entry carries kLocalId. The local player's entry is
        // also the second in the list, and tests that want a mere spectator erase it by that index
        // and set LocalSlot to -1.
        VTexasGameTableSnapshot s;
        s.RoomId = 77;
        s.MaxPlayerNum = 9;
        s.BigBlind = 20;
        s.MinBuyin = 200;
        s.MaxBuyin = 2000;
        s.Players = {Seat(0, 7, "Ann", 1000), Seat(3, kLocalId, "Me", 800), Seat(5, 9, "Bob", 0, true)};
        s.LocalSlot = 3;
        return s;
    }
    // The table arrives; what its arrival shows, logs and raises is then forgotten.
    void EnterTable(const VTexasGameTableSnapshot& table = BaseTable()) {
        // The table goes through the session like a real server packet, not straight into the
        // module. A failed assertion only leaves this helper, and the test calling it carries on.
        SCPTexasGameTableSnapshot packet;
        packet.Snapshot = table;
        ASSERT_TRUE(peer.Deliver(packet));
        Forget();
    }
    // Clears the recorded events, everything on the scene and the log. Requests already sent to
    // the peer are not touched and still come out of NextRequest.
    void Forget() {
        events.clear();
        scene->removeAllChildren();
        stage::LogRecorder::clear();
    }

    // ---- what the player sees ----
    std::vector<std::string> Toasts() const {
        // A toast is recognised by its looks: a sprite directly on the scene with this background
        // image and a text as its first child. A change to that image or to the order of children
        // makes toasts vanish from the result.
        std::vector<std::string> found;
        for (stage::Node* child : scene->getChildren()) {
            auto* s = dynamic_cast<stage::Sprite*>(child);
            // The check for children has to come before the first child is read below.
            if (!s || s->getTextureName() != "Images/bkg_01.png" || s->getChildren().empty()) continue;
            if (auto* label = dynamic_cast<stage::ui::Text*>(s->getChildren()[0]))
                found.push_back(label->getString());
        }
        return found;
    }
    // A node directly on the scene counts as a prompt if it has a "Panel_root" child; the order is
    // that of the scene's children.
    std::vector<stage::Node*> Prompts() const {
        std::vector<stage::Node*> found;
        for (stage::Node* child : scene->getChildren())
            if (child->getChildByName("Panel_root")) found.push_back(child);
        return found;
    }
    // A missing label gives a marker text, so it cannot pass for a label that is present but
    // empty.
    static std::string LabelOf(stage::Node* prompt) {
        auto* label = stage::test::find<stage::ui::Text>(prompt, "Panel_root/Panel_center/Image_bg/Label");
        return label ? label->getString() : "<no label>";
    }
    // A prompt that lacks the single-button panel counts as not single, the same as one where the
    // panel is hidden.
    static bool IsSingle(stage::Node* prompt) {
        auto* single = stage::test::find(prompt, "Panel_root/Panel_center/Image_bg/Panel_Single");
        return single && single->isVisible();
    }
    // The button's name decides the panel: "Button_sure_single" is looked for in Panel_Single,
    // every other name in Panel_Both. The result is that of the click.
    static bool Answer(stage::Node* prompt, const std::string& button) {
        const std::string panel = button == "Button_sure_single" ? "Panel_Single/" : "Panel_Both/";
        return stage::test::click(prompt, "Panel_root/Panel_center/Image_bg/" + panel + button);
    }
    bool Overlay() const { return scene->getChildByName(VLoading::kName) != nullptr; }
    static std::string Text(const char* key) { return VLocalize::Inst()->GetText(key); }

    // ---- the log ----
    static std::vector<std::string> Logs() { return stage::LogRecorder::texts(); }
    // The lines whose text starts with the prefix, in order.
    static std::vector<std::string> Logs(const std::string& prefix) {
        std::vector<std::string> out;
        // Searching backwards from position 0 can only match at the very start, so a line that
        // merely contains the prefix further on is left out.
        for (const std::string& line : Logs())
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }
    // All sent lines come first, then all received ones. The order within each group is kept, but
    // how the two were interleaved is lost.
    static std::vector<std::string> TableLogs() {
        std::vector<std::string> out = Logs("Send==========");
        for (const std::string& line : Logs("Get==========")) out.push_back(line);
        return out;
    }

    // The next request on the wire, head included; empty when none came.
    std::vector<unsigned char> NextRequest() {
        // A request includes its head, so an empty result cannot be confused with a request that
        // has no body.
        auto bytes = peer.NextPacket();
        return bytes ? *bytes : std::vector<unsigned char>();
    }

    // Declared before the peer, so the temporary folder exists first and is removed after the peer
    // is gone.
    stage::test::TempWritableFolder folder;
    VSessionPeer peer;
    // Set in SetUp and not deleted by the fixture.
    stage::Scene* scene = nullptr;
    // One line per signal in the order raised, since the last Forget or the start of the test.
    std::vector<std::string> events;

private:
    void Note(std::string line) { events.push_back(std::move(line)); }

    // The last argument of each Add is the key under which Unlisten removes the handler. A signal
    // added here must be listed there too.
    void Listen() {
        VGameModule* m = M();
        // The recorded names are shorter than the signals' own, and tests have to use these:
        // mPlayerLeaveEvent for seat 4 is noted as "Leave(4)".
        m->mPlayerLeaveEvent.Add([this](int s) { Note(Call("Leave", s)); }, this);
        m->mChatTextEvent.Add([this](int s, const std::string& name, int index, const std::string& text,
                                     int sex) { Note(Call("ChatText", s, name, index, text, sex)); },
                              this);
        m->mChatFaceEvent.Add([this](int s, const std::string& face) { Note(Call("ChatFace", s, face)); },
                              this);
        m->mEmojiEvent.Add([this](int from, int to, int id) { Note(Call("Emoji", from, to, id)); }, this);
        m->mChatVoiceEvent.Add([this](int s, const std::string& path,
                                      int seconds) { Note(Call("ChatVoice", s, path, seconds)); },
                               this);
        // Signals without arguments are noted as fixed text with empty brackets, the same shape
        // Call gives.
        m->mOpenGameViewEvent.Add([this] { Note("OpenGameView()"); }, this);
        m->mCloseGameViewEvent.Add([this] { Note("CloseGameView()"); }, this);
        m->mTableSnapshotEvent.Add([this](const VTexasGameTableSnapshot& s) { Note(Call("Snapshot", s)); },
                                   this);
        m->mPlayerSitDownEvent.Add(
            [this](const VGamePlayerData& p, int s, float d) { Note(Call("SitDown", p, s, d)); }, this);
        // With whether the seat's entry is already gone.
        m->mPlayerStandUpEvent.Add(
            [this](int s, signed char r) { Note(Call("StandUp", s, r, M()->GetPlayerData(s) == nullptr)); },
            this);
        m->mRoundCountDownEvent.Add([this](int c) { Note(Call("CountDown", c)); }, this);
        m->mPreFlopEvent.Add([this](const std::vector<VCard>& cards, const std::vector<int>& slots,
                                    const std::vector<int>& blinds,
                                    int bb) { Note(Call("PreFlop", cards, slots, blinds, bb)); },
                             this);
        m->mFlopRoundEvent.Add([this](const std::vector<VCard>& cards) { Note(Call("Flop", cards)); }, this);
        m->mTurnRoundEvent.Add([this](const VCard& c) { Note(Call("Turn", c)); }, this);
        m->mRiverRoundEvent.Add([this](const VCard& c) { Note(Call("River", c)); }, this);
        m->mPollingMenuEvent.Add([this](int s, int t) { Note(Call("Polling", s, t)); }, this);
        m->mTexasCallEvent.Add([this](int s, long long b, long long t) { Note(Call("Call", s, b, t)); },
                               this);
        // With whether the seat's entry is already marked folded.
        m->mTexasFoldEvent.Add(
            [this](int s) {
                // A seat without an entry is noted as 0, like one not yet marked: "Fold(5,1)"
                // means the entry was marked before the signal ran, "Fold(5,0)" that it was not.
                const VTexasGamePlayerData* p = M()->GetPlayerData(s);
                Note(Call("Fold", s, p != nullptr && p->Folded));
            },
            this);
        m->mTexasCheckEvent.Add([this](int s) { Note(Call("Check", s)); }, this);
        m->mTexasRaiseEvent.Add([this](int s, long long b, long long t) { Note(Call("Raise", s, b, t)); },
                                this);
        m->mUpdatePotsEvent.Add([this](const std::vector<long long>& pots) { Note(Call("Pots", pots)); },
                                this);
        m->mPlayerHandsEvent.Add(
            [this](const std::vector<VTexasGamePlayerHand>& h) { Note(Call("Hands", h)); }, this);
        m->mRoundResultEvent.Add(
            [this](const std::vector<VTexasRoundResultItem>& r, const std::vector<VTexasPotResult>& p) {
                Note(Call("Result", r, p));
            },
            this);
        // With the chips the seat's entry holds while the signal runs (-1 for no entry).
        m->mPlayerChipUpdateEvent.Add(
            [this](int s, long long c) {
                // Records the announced amount beside the stored one, so "ChipUpdate(0,900,900)"
                // shows that the entry was updated before the signal. The LL on -1 keeps both
                // branches of the same type.
                const VTexasGamePlayerData* p = M()->GetPlayerData(s);
                Note(Call("ChipUpdate", s, c, p ? static_cast<long long>(p->SeatChip) : -1LL));
            },
            this);
        m->mTexasUpdateSettingEvent.Add([this](bool b) { Note(Call("UpdateSetting", b)); }, this);
        m->mBrokeSupplyResponseEvent.Add([this] { Note("BrokeSupplyResponse()"); }, this);
        m->mOpenMallViewEvent.Add([this](int tab) { Note(Call("OpenMall", tab)); }, this);
        m->mOpenInviteViewEvent.Add([this] { Note("OpenInvite()"); }, this);
        m->mSNGResultEvent.Add([this](int r, int g, int d) { Note(Call("SNG", r, g, d)); }, this);
        m->mNextBlindsNotifyEvent.Add([this](int bb, int t) { Note(Call("NextBlinds", bb, t)); }, this);
        m->mBlindsUpdateEvent.Add([this](int bb) { Note(Call("BlindsUpdate", bb)); }, this);
        m->mOpenGameInfoViewEvent.Add([this](int s) { Note(Call("OpenGameInfo", s)); }, this);
        m->mEnableChatEvent.Add([this](bool f) { Note(Call("EnableChat", f)); }, this);
        m->mRoomLockEvent.Add([this](bool f) { Note(Call("RoomLock", f)); }, this);
        m->mBrokeSupplyNotifyEvent.Add(
            [this](int g, int n, int max) { Note(Call("BrokeSupplyNotify", g, n, max)); }, this);
        // The lobby's, with the local player's state when the lobby opens.
        VHallModule* hall = VHallModule::Inst();
        hall->mOpenHallViewEvent.Add(
            [this] { Note(Call("OpenHall", static_cast<int>(VLocalPlayer::Inst()->GetState()))); }, this);
        hall->mCloseHallViewEvent.Add([this] { Note("CloseHall()"); }, this);
        // Noted under a different word than the signal's name, so expectations have to say
        // "GameEnterRefused" with the code.
        hall->mGameEnterResponseEvent.Add([this](int code) { Note(Call("GameEnterRefused", code)); }, this);
    }

    // A template because the signals differ in their argument types. They are taken by reference,
    // so removal acts on the module's own signal and not on a copy.
    template <class... E>
    void RemoveFrom(E&... signals) {
        (signals.Remove(this), ...);
    }
    // Has to cover each signal that Listen uses; one left out would keep a handler pointing at a
    // destroyed fixture and call it in the next test.
    void Unlisten() {
        VGameModule* m = M();
        RemoveFrom(m->mPlayerLeaveEvent, m->mChatTextEvent, m->mChatFaceEvent, m->mEmojiEvent,
                   m->mChatVoiceEvent, m->mOpenGameViewEvent, m->mCloseGameViewEvent, m->mTableSnapshotEvent,
                   m->mPlayerSitDownEvent, m->mPlayerStandUpEvent, m->mRoundCountDownEvent, m->mPreFlopEvent,
                   m->mFlopRoundEvent, m->mTurnRoundEvent, m->mRiverRoundEvent, m->mPollingMenuEvent,
                   m->mTexasCallEvent, m->mTexasFoldEvent, m->mTexasCheckEvent, m->mTexasRaiseEvent,
                   m->mUpdatePotsEvent, m->mPlayerHandsEvent, m->mRoundResultEvent, m->mPlayerChipUpdateEvent,
                   m->mTexasUpdateSettingEvent, m->mBrokeSupplyResponseEvent, m->mOpenMallViewEvent,
                   m->mOpenInviteViewEvent, m->mSNGResultEvent, m->mNextBlindsNotifyEvent,
                   m->mBlindsUpdateEvent, m->mOpenGameInfoViewEvent, m->mEnableChatEvent, m->mRoomLockEvent,
                   m->mBrokeSupplyNotifyEvent);
        VHallModule* hall = VHallModule::Inst();
        RemoveFrom(hall->mOpenHallViewEvent, hall->mCloseHallViewEvent, hall->mGameEnterResponseEvent);
    }
};
