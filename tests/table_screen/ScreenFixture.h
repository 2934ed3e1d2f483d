/*
 * Fills server packets from plain values, hands them to the handlers of the shared VGameModule,
 * and then reads back from the node tree what the screen draws. A test derived from ScreenFixture
 * usually sends a table snapshot first, then the packets of a hand, and lets frames or seconds
 * pass before it reads anything that moves or fades. Of the senders, Snapshot alone steps a frame
 * by itself. The module, the view control and the local player are singletons or statics that
 * outlive a test, so SetUp and TearDown put them into a known state.
 */
#pragma once
// The table screen on the stand-in: a running empty scene over the packaged resources, the texts and
// effects loaded, sounds on (so that every played effect is recorded), a logged-in local player and
// the table module fed the server's packets through its handlers, as its packet factory would. The
// screen opens through its view control on the module's open signal, as in the app.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Core/VAudio.h"
#include "Core/VHelper.h"
#include "Core/VLocalPlayer.h"
#include "Core/VLocalize.h"
#include "Modules/VFriend.h"
#include "Modules/VGameModule.h"
#include "Packets/VHandPackets.h"
#include "Packets/VPlayerPackets.h"
#include "Packets/VTablePackets.h"
#include "Stage/Audio.h"
#include "Stage/Director.h"
#include "Stage/Node.h"
#include "Stage/ProgressTimer.h"
#include "Stage/Scene.h"
#include "Stage/Settings.h"
#include "Stage/Sprite.h"
#include "Stage/Testing/UITesting.h"
#include "Stage/UI/UI.h"
#include "Table/VChipView.h"
#include "Table/VEffect.h"
#include "Table/VGameView.h"
#include "Table/VHandView.h"
#include "Table/VPlayerView.h"
#include "UI/VUrlSprite.h"

// The casts check nothing: a colour or number outside the enums still makes a card, just not a
// real one.
inline VCard Card(int colour, int number) {
    return VCard(static_cast<ECardColor>(colour), static_cast<ECardNumber>(number));
}

class ScreenFixture : public ::testing::Test {
protected:
    // Table gives the other players the ids 100 + slot, so no seat from 0 up can collide with this
    // one.
    static constexpr int kLocalId = 42;

    // A failed ASSERT here skips the test body but not TearDown, which therefore has to cope with
    // a half-built screen.
    void SetUp() override {
        stage::test::resetUi();
        stage::test::useResources(APP_RESOURCES);
        // Made before the settings are written below and held in a member, so that it lasts until
        // the end of TearDown.
        folder = std::make_unique<stage::test::TempWritableFolder>();
        stage::Director::getInstance()->setAnimationInterval(0.025);  // 40 frames a second
        scene = stage::test::runEmptyScene();
        ASSERT_TRUE(VLocalize::Inst()->Init());
        // The effect singleton may still hold what an earlier test loaded, so it is emptied before
        // Init fills it again.
        VEffect::Inst()->Clear();
        ASSERT_TRUE(VEffect::Inst()->Init());
        stage::Settings::getInstance()->setBoolForKey("Effect", true);
        stage::Settings::getInstance()->setBoolForKey("Music", true);
        VPlayerData me;
        me.Base.AccountId = kLocalId;
        me.Base.Name = "Me";
        me.Base.Gold = 100000;
        VLocalPlayer::Inst()->SetData(me);
        VLocalPlayer::Inst()->SetState(PlayerState_Hall);
        // The getter returns a reference, so this assignment writes into the player itself and
        // undoes what an earlier test may have set.
        VLocalPlayer::Inst()->GetBrokeSupplyFlag() = false;
        // A fresh friend list: the screen asks for none.
        VFriend::Inst()->SetFriendRefreshTime(VHelper::GetTime());
    }
    // The view is closed while its scene still stands. The control is static, so a view left open
    // would carry over into the next test. The folder goes last, once nothing on screen is left to
    // use it.
    void TearDown() override {
        VGameView::mControl.CloseView();
        stage::test::resetUi();
        folder.reset();
    }

    static VGameModule* M() { return VGameModule::Inst(); }
    // Asked afresh at every use, since the view changes when the screen closes and opens again.
    // Most readers below use the result without a null check, so the screen must be open before
    // they are called.
    static VGameView* View() { return VGameView::mControl.GetView(); }

    // ---- the server's packets, handed to the table module ----
    static VTexasGamePlayerData Seat(int slot, int id, const std::string& name, long long chips,
                                     bool playing = false) {
        // The chips go into both Player.Chip and SeatChip, so the two agree whichever one is read.
        VTexasGamePlayerData p;
        p.Player.Base.AccountId = id;
        p.Player.Base.Name = name;
        p.Player.Chip = chips;
        p.Slot = slot;
        p.SeatChip = chips;
        p.Playing = playing;
        return p;
    }
    // A table of `seats` with the local player at `localSlot` (none for -1) and others at `others`.
    static VTexasGameTableSnapshot Table(int seats, int localSlot, const std::vector<int>& others) {
        VTexasGameTableSnapshot s;
        s.RoomId = 1234;
        s.MaxPlayerNum = seats;
        s.BigBlind = 20;
        s.MinBuyin = 200;
        s.MaxBuyin = 2000;
        s.ChatFlag = true;
        // Slot 3 becomes account 103, named P3, with 1000 chips. The local player gets 800, so the
        // stacks can be told apart. Nothing stops localSlot from also being in others, which would
        // put two players on one seat.
        for (int slot : others) s.Players.push_back(Seat(slot, 100 + slot, "P" + std::to_string(slot), 1000));
        if (localSlot >= 0) s.Players.push_back(Seat(localSlot, kLocalId, "Me", 800));
        s.LocalSlot = localSlot;
        return s;
    }
    // The packet lives on the stack and the handler gets a pointer to it that is good for this
    // call alone. The frame afterwards lets the screen take up the new table.
    void Snapshot(const VTexasGameTableSnapshot& s) {
        SCPTexasGameTableSnapshot p;
        p.Snapshot = s;
        M()->HandleGameTableSnapshot(&p);
        Frames(1);
    }
    void SitDown(int slot, int id, const std::string& name, long long chips) {
        SCPTexasPlayerSitDown p;
        p.Slot = slot;
        p.Player.Base.AccountId = id;
        p.Player.Base.Name = name;
        p.Player.Chip = chips;
        M()->HandlePlayerSitDown(&p);
    }
    void StandUp(int slot, int reason) {
        SCPTexasPlayerStandUp p;
        p.Slot = slot;
        // The cast follows the declared type of the field, so tests can pass a plain int or an
        // unscoped enum value.
        p.Reason = static_cast<decltype(p.Reason)>(reason);
        M()->HandlePlayerStandUp(&p);
    }
    void Leave(int slot) {
        SCPPlayerLeave p;
        p.Slot = slot;
        M()->HandlePlayerLeave(&p);
    }
    void CountDown() {
        SCPTexasRoundCountDown p;
        p.CountDown = 3;
        M()->HandleRoundCountDown(&p);
    }
    // The dealer and blind slots are not checked against the dealt seats, and no posted blinds are
    // filled in, just the size of the big blind.
    void PreFlop(std::vector<VCard> own, std::vector<int> seats, int dealer, int small, int big,
                 int bigBlind) {
        SCPTexasPreFlop p;
        p.HandCards = std::move(own);
        p.PlayingSlots = std::move(seats);
        p.DealerSlot = dealer;
        p.SmallBlindSlot = small;
        p.BigBlindSlot = big;
        p.BigBlind = bigBlind;
        M()->HandlePreFlop(&p);
    }
    void Polling(int slot, int seconds) {
        SCPTexasPollingMenu p;
        p.Slot = slot;
        p.TimeLeft = seconds;
        M()->HandlePollingMenu(&p);
    }
    // Bet and total are sent as given and nothing here adds them up, so the caller keeps them
    // consistent from one action to the next. The seat's remaining chips are not part of this
    // packet; they travel through Chips.
    void Call(int slot, long long bet, long long total) {
        SCPTexasCall p;
        p.Slot = slot;
        p.Bet = bet;
        p.BetTotal = total;
        M()->HandleTexasCall(&p);
    }
    void Raise(int slot, long long bet, long long total) {
        SCPTexasRaise p;
        p.Slot = slot;
        p.Bet = bet;
        p.BetTotal = total;
        M()->HandleTexasRaise(&p);
    }
    void Check(int slot) {
        SCPTexasCheck p;
        p.Slot = slot;
        M()->HandleTexasCheck(&p);
    }
    void FoldAt(int slot) {
        SCPTexasFold p;
        p.Slot = slot;
        M()->HandleTexasFold(&p);
    }
    // The amount is the new stack itself, not the change: a seat of 800 that pays 20 is sent as
    // 780.
    void Chips(int slot, long long chips) {
        SCPGamePlayerChipUpdate p;
        p.Slot = slot;
        p.Chip = chips;
        M()->HandlePlayerChipUpdate(&p);
    }
    void Pots(const std::vector<long long>& pots) {
        SCPTexasUpdatePots p;
        // Copying through iterators converts element by element, so the packet may use another
        // integer type than long long.
        p.Pots.assign(pots.begin(), pots.end());
        M()->HandleUpdatePots(&p);
    }
    void Flop(std::vector<VCard> cards) {
        SCPTexasFlopRound p;
        p.Cards = std::move(cards);
        M()->HandleFlopRound(&p);
    }
    void Turn(const VCard& card) {
        SCPTexasTurnRound p;
        p.Card = card;
        M()->HandleTurnRound(&p);
    }
    void River(const VCard& card) {
        SCPTexasRiverRound p;
        p.Card = card;
        M()->HandleRiverRound(&p);
    }
    void Hands(std::vector<VTexasGamePlayerHand> hands) {
        SCPTexasPlayerHands p;
        p.Hands = std::move(hands);
        M()->HandleTexasPlayerHands(&p);
    }
    static VTexasRoundResultItem Item(int slot, long long win, std::vector<VCard> hand,
                                      std::vector<VCard> best) {
        VTexasRoundResultItem r;
        r.Slot = slot;
        r.WinChip = win;
        r.HandCards = std::move(hand);
        r.BestCards = std::move(best);
        return r;
    }
    // Chips come first here, while the other helpers start with the slot. Both are integers, so
    // swapped arguments still compile: Share(500, 3) gives 500 chips to seat 3.
    static VPotItem Share(long long chips, int slot) {
        VPotItem w;
        w.Chip = chips;
        w.Slot = slot;
        return w;
    }
    // Builds the packet part for Hands. The overload further down, which takes a VHandView, reads
    // a row of cards from the screen instead.
    static VTexasGamePlayerHand Shown(int slot, std::vector<VCard> cards) {
        VTexasGamePlayerHand h;
        h.Slot = slot;
        h.HandCards = std::move(cards);
        return h;
    }
    // Items are per seat and pots per pot. Nothing ties the two lists together, so the caller
    // makes the wins match the shares.
    void Result(std::vector<VTexasRoundResultItem> items, std::vector<VTexasPotResult> pots) {
        SCPTexasRoundResult p;
        p.Items = std::move(items);
        p.PotResults = std::move(pots);
        M()->HandleRoundResult(&p);
    }

    // ---- what the player sees ----
    static void Frames(int n) { stage::test::stepFrames(n); }
    static void Seconds(double s) { stage::test::step(s); }
    // Counts exact path matches over the whole recorded list, so to test one event, compare the
    // count before and after it.
    static int Played(const std::string& path) {
        const std::vector<std::string> all = stage::AudioEngine::getInstance()->playedEffects();
        return static_cast<int>(std::count(all.begin(), all.end(), path));
    }
    // World coordinates make nodes under different parents comparable, such as a seat's view and
    // its spot in the layout.
    static stage::Vec2 World(stage::Node* n) { return n->convertToWorldSpace(stage::Vec2::ZERO); }
    // Allows for float rounding: an offset of 0.4 on an axis still counts as the same place, 0.5
    // does not.
    static bool Near(const stage::Vec2& a, const stage::Vec2& b) {
        return std::fabs(a.x - b.x) < 0.5f && std::fabs(a.y - b.y) < 0.5f;
    }
    // The spot of a view position in the layout of that many seats.
    static stage::Node* PositionSpot(int seats, int position) {
        // Any count other than 9 uses the five-seat layout: position 3 is seat_3 at nine seats and
        // seat5_3 otherwise.
        const std::string path = seats == 9 ? "sp_desk/nodeSeat9/seat_" + std::to_string(position)
                                            : "sp_desk/nodeSeat5/seat5_" + std::to_string(position);
        return stage::test::find(View()->getChildren()[0], path);
    }
    // The view position a seat's view stands at now; -1 when at none.
    static int PositionOf(int seat) {
        VPlayerView* v = View()->GetPlayerView(seat);
        const int seats = M()->GetMaxPlayerNum();
        // A null view fails the condition at once and gives -1. So does a view caught sliding
        // between two spots, so let the movement finish before asking.
        for (int i = 0; v && i < seats; ++i)
            if (Near(World(v->GetSeatRoot()), World(PositionSpot(seats, i)))) return i;
        return -1;
    }
    static VPlayerView* SeatView(int seat) { return View()->GetPlayerView(seat); }
    static stage::Node* SeatNode(int seat, const std::string& path) {
        return stage::test::find(SeatView(seat)->GetSeatRoot(), "Panel_2/btn_seat/" + path);
    }
    static std::string Badge(int seat) {
        // A missing node casts to null and reads as "", the same as a hidden badge, so an empty
        // result does not prove that the label exists.
        auto* badge =
            dynamic_cast<stage::ui::TextBMFont*>(SeatNode(seat, "nd_player/nd_info/BitmapFontLabel_1"));
        return badge && badge->isVisible() ? badge->getString() : "";
    }
    static std::string ChipsShown(int seat) {
        // Unlike Badge, this does not look at visibility: the text comes back even while the label
        // is hidden.
        auto* label = dynamic_cast<stage::ui::TextBMFont*>(SeatNode(seat, "nd_player/BitmapFontLabel_2"));
        return label ? label->getString() : "";
    }
    // The seat's street bet stack: its amount, or "" when hidden.
    static std::string BetShown(int seat) {
        stage::ui::Widget* stack = SeatView(seat)->GetBackgroundBet();
        if (!stack || !stack->isVisible()) return "";
        auto* text = dynamic_cast<stage::ui::Text*>(stack->getChildByName("Text_chips"));
        return text ? text->getString() : "";
    }
    static std::string PotShown(int index) {
        VChipView* pot = View()->GetPotsViews(index);
        if (!pot || !pot->GetRoot()->isVisible()) return "";
        auto* text = dynamic_cast<stage::ui::Text*>(pot->GetRoot()->getChildByName("Text_chips"));
        return text ? text->getString() : "";
    }
    // The boxes on the running scene, oldest first.
    std::vector<stage::Node*> Prompts() const {
        // Searches the scene itself rather than the table view, so it also works with the screen
        // closed. The pointers are not owned; fetch them again after a box may have closed.
        std::vector<stage::Node*> found;
        for (stage::Node* child : scene->getChildren())
            if (child->getChildByName("Panel_root")) found.push_back(child);
        return found;
    }
    static std::string LabelOf(stage::Node* prompt) {
        auto* label = stage::test::find<stage::ui::Text>(prompt, "Panel_root/Panel_center/Image_bg/Label");
        // The marker keeps a missing label apart from one whose text is empty.
        return label ? label->getString() : "<no label>";
    }
    static std::string PotLabel() { return View()->GetPotLabel()->getString(); }
    // The card pictures a row shows, "-" for a hidden card.
    static std::vector<std::string> Shown(VHandView* row) {
        // Hidden cards keep their place, so the index stays the card's position: five sprites with
        // three showing give three names and then two "-".
        std::vector<std::string> out;
        for (stage::Sprite* s : row->GetCards()) out.push_back(s->isVisible() ? s->getTextureName() : "-");
        return out;
    }
    static std::vector<std::string> Board() { return Shown(View()->GetCommonCards()); }
    static int VisibleBoardCards() {
        int n = 0;
        for (stage::Sprite* s : View()->GetCommonCards()->GetCards()) n += s->isVisible();
        return n;
    }
    static std::string Face(const VCard& c) { return VHelper::GetCardResName(c); }
    // A face-down card is visible, so Shown reports this picture for it and not "-".
    static constexpr const char* kBack = "Card/card_back.png";
    // Expects the ring's node to exist, unlike the text readers above, which turn a missing node
    // into a string.
    static bool RingShown(int seat) { return SeatNode(seat, "nd_player/nd_cooldown")->isVisible(); }
    // Read whether or not the ring is showing, so pair it with RingShown.
    static float RingPercent(int seat) { return SeatView(seat)->GetCooldownRing()->getPercentage(); }

    std::unique_ptr<stage::test::TempWritableFolder> folder;
    stage::Scene* scene = nullptr;
};
