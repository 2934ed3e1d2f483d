// The table screen against the local server's real table in-process: the app boots and logs in,
// enters a room, sits down and plays hands with the bots, the local seat checking when it may and
// folding otherwise, through the table module's requests. After every street's pots, every result
// and every next count-down, what the screen shows (pots, board, shown hands, own cards, seats and
// their chips) agrees with the server's own view of the table when it sent that packet.
#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "ScreenFixture.h"
#include "VAppAgainstServer.h"

using namespace stage;

namespace {

class ScreenServer : public VAppAgainstServer {
protected:
    ScreenServer() {
        options.salt = "table-screen-salt";  // 17 characters, a test value only
        options.deviceGuid = "guid-table-screen";
        // The server's clock moves with the frames; a hand's streets take a while of them.
        options.fakeClockStart = 1800000000;
        options.framesMoveClock = true;
        options.pumpSeconds = 30;
        options.keepServerLog = false;
        // The packaged rooms and gaps between hands (the result's reset needs its 5 s), bots that
        // think half a second and no turn timer running out on the local seat.
        options.tables = true;
        options.turnSeconds = 60;
        options.botSeconds = 0.5;
        options.seed = 11;
    }
    void SetUp() override {
        VAppAgainstServer::SetUp();
        if (HasFatalFailure()) return;
        Settings::getInstance()->setBoolForKey("Effect", true);
        ASSERT_TRUE(LogInGuestUntil([] { return VLocalPlayer::Inst()->GetAccountId() >= 10001; }, 30));
        Listen();
    }
    void TearDown() override {
        Unlisten();
        VGameView::mControl.CloseView();
        VAppAgainstServer::TearDown();
    }
    void WireServer() override {
        tables->SetRecorder([this](int, const VPacket& packet, const VTableView& view) {
            std::lock_guard<std::mutex> lock(mMutex);
            mViews[packet.Opcode()].push_back(view);
        });
    }
    // After every frame Pump steps, what arrived in it is checked against the server.
    void AfterFrame() override { CheckWhatArrived(); }

    // The server's view with the n-th packet of that kind (1-based).
    VTableView Recorded(uint16_t opcode, int n) {
        std::lock_guard<std::mutex> lock(mMutex);
        const auto& views = mViews[opcode];
        return n >= 1 && static_cast<size_t>(n) <= views.size() ? views[static_cast<size_t>(n) - 1]
                                                                : VTableView();
    }

    void CheckWhatArrived() {
        VGameView* view = VGameView::mControl.GetView();
        if (!view) return;
        if (mPotsSeen != mPotsChecked) {
            mPotsChecked = mPotsSeen;
            CheckPots(*view, Recorded(SCPTexasUpdatePots::mOpcode, mPotsSeen));
        }
        if (mResultsSeen != mResultsChecked) {
            mResultsChecked = mResultsSeen;
            CheckCards(*view, Recorded(SCPTexasRoundResult::mOpcode, mResultsSeen));
        }
        if (mCountDownsSeen != mCountDownsChecked) {
            mCountDownsChecked = mCountDownsSeen;
            CheckSeats(*view, Recorded(SCPTexasRoundCountDown::mOpcode, mCountDownsSeen));
        }
    }

    static std::string PotShown(VGameView& v, int i) {
        VChipView* pot = v.GetPotsViews(i);
        if (!pot || !pot->GetRoot()->isVisible()) return "";
        return dynamic_cast<ui::Text*>(pot->GetRoot()->getChildByName("Text_chips"))->getString();
    }
    void CheckPots(VGameView& v, const VTableView& t) {
        SCOPED_TRACE("pots of hand " + std::to_string(t.handNumber));
        ++potChecks;
        for (int i = 0; i < VGameView::kPotCount; ++i) {
            const std::string want =
                static_cast<size_t>(i) < t.pots.size() ? VHelper::GetChipNumShow(t.pots[i]) : "";
            EXPECT_EQ(PotShown(v, i), want) << "pot " << i;
        }
    }
    static std::vector<std::string> Faces(VHandView* row) {
        std::vector<std::string> out;
        for (Sprite* s : row->GetCards())
            if (s->isVisible()) out.push_back(s->getTextureName());
        return out;
    }
    static std::vector<std::string> Faces(const std::vector<VCard>& cards) {
        std::vector<std::string> out;
        for (const VCard& c : cards) out.push_back(VHelper::GetCardResName(c));
        return out;
    }
    void CheckCards(VGameView& v, const VTableView& t) {
        SCOPED_TRACE("cards of hand " + std::to_string(t.handNumber));
        ++cardChecks;
        // Streets can come frames apart: the board is read once the last card has landed and turned
        // (it is placed 0.7 s after its street and turned 0.9 s after it, in 0.5 s).
        for (int i = 0; i < 60; ++i) Frame();
        EXPECT_EQ(Faces(v.GetCommonCards()), Faces(t.board));
        for (const VTableSeatView& s : t.seats) {
            VPlayerView* seat = v.GetPlayerView(s.slot);
            ASSERT_NE(seat, nullptr) << s.slot;
            if (!s.inHand || s.folded) continue;
            const bool own = s.player.accountId == VLocalPlayer::Inst()->GetAccountId();
            if (s.shown && !own) ++shownChecks;
            if (own || s.shown)
                EXPECT_EQ(Faces(seat->GetHoleCards()), Faces(s.holeCards)) << "seat " << s.slot;
            else
                EXPECT_EQ(Faces(seat->GetHoleCards()), (std::vector<std::string>(2, "Card/card_back.png")))
                    << "seat " << s.slot;
        }
    }
    void CheckSeats(VGameView& v, const VTableView& t) {
        SCOPED_TRACE("seats before hand " + std::to_string(t.handNumber + 1));
        ++seatChecks;
        for (int slot = 0; slot < t.seatCount; ++slot) {
            VPlayerView* seat = v.GetPlayerView(slot);
            ASSERT_NE(seat, nullptr) << slot;
            const VTableSeatView* s = t.Seat(slot);
            EXPECT_EQ(seat->GetPlayerDown(), s != nullptr) << "seat " << slot;
            if (!s) continue;
            EXPECT_EQ(seat->GetChipNum(), s->chips) << "seat " << slot;
            auto* label = dynamic_cast<ui::TextBMFont*>(
                test::find(seat->GetSeatRoot(), "Panel_2/btn_seat/nd_player/BitmapFontLabel_2"));
            EXPECT_EQ(label->getString(), VHelper::GetChipNumShow(s->chips)) << "seat " << slot;
        }
    }

    // The local seat checks when nothing is to call and folds otherwise.
    void Act(int slot) {
        if (slot != M()->GetSnapshot().LocalSlot) return;
        const VTableHand& hand = M()->GetHand();
        long long highest = 0;
        for (long long bet : hand.StreetBets) highest = std::max(highest, bet);
        if (hand.GetStreetBet(slot) >= highest) {
            M()->MsgTexasCheck();
            ++checks;
        } else {
            M()->MsgTexasFold();
            ++folds;
        }
    }

    static VGameModule* M() { return VGameModule::Inst(); }

    void Listen() {
        M()->mUpdatePotsEvent.Add([this](const std::vector<long long>&) { ++mPotsSeen; }, this);
        M()->mRoundResultEvent.Add([this](const std::vector<VTexasRoundResultItem>&,
                                          const std::vector<VTexasPotResult>&) { ++mResultsSeen; },
                                   this);
        M()->mRoundCountDownEvent.Add([this](int) { ++mCountDownsSeen; }, this);
        M()->mPollingMenuEvent.Add([this](int slot, int) { Act(slot); }, this);
    }
    void Unlisten() {
        M()->mUpdatePotsEvent.Remove(this);
        M()->mRoundResultEvent.Remove(this);
        M()->mRoundCountDownEvent.Remove(this);
        M()->mPollingMenuEvent.Remove(this);
    }

    // Enters a table of the room, sits at its first free seat and plays `hands` hands.
    void PlayHands(int room, int seats, int hands) {
        M()->MsgEnterGame(room);
        ASSERT_TRUE(Pump([] { return VGameView::mControl.GetView() != nullptr; }));
        VGameView* view = VGameView::mControl.GetView();
        ASSERT_EQ(static_cast<int>(view->GetPlayerViews().size()), seats);
        int free = -1;
        for (int slot = 0; slot < seats && free < 0; ++slot)
            if (!M()->GetPlayerData(slot)) free = slot;
        ASSERT_GE(free, 0);
        M()->MsgPlayerSitDown(free);
        ASSERT_TRUE(Pump([&] { return view->GetSlotSelf() == free; }));
        Pump([] { return false; }, 0.1);
        // The own seat is at the bottom.
        EXPECT_TRUE(view->GetPlayerView(free)
                        ->GetSeatRoot()
                        ->convertToWorldSpace(Vec2::ZERO)
                        .distance(view->GetPlayerViewRoot(free, -1)->convertToWorldSpace(Vec2::ZERO)) < 0.5f);
        EXPECT_EQ(view->GetPlayerViewRoot(free, free)->getName(), seats == 9 ? "seat_0" : "seat5_0");

        const int start = mCountDownsSeen;
        ASSERT_TRUE(Pump([&] { return mCountDownsSeen >= start + hands + 1; }, 60))
            << "hands played " << mCountDownsSeen - start;
        EXPECT_GE(mResultsSeen, hands);
        EXPECT_GE(potChecks, 1);
        EXPECT_GE(seatChecks, hands);
        EXPECT_GE(cardChecks, hands);
        EXPECT_GT(checks + folds, 0);
    }

    int potChecks = 0, cardChecks = 0, seatChecks = 0, shownChecks = 0;
    int checks = 0, folds = 0;

private:
    std::mutex mMutex;
    std::map<uint16_t, std::deque<VTableView>> mViews;
    int mPotsSeen = 0, mPotsChecked = 0;
    int mResultsSeen = 0, mResultsChecked = 0;
    int mCountDownsSeen = 0, mCountDownsChecked = 0;
};

TEST_F(ScreenServer, HandsAtANineSeatTableShowWhatTheServerDealt) {
    PlayHands(1, 9, 4);
}

TEST_F(ScreenServer, HandsAtAFiveSeatTableShowWhatTheServerDealt) {
    PlayHands(11, 5, 3);
}

}  // namespace
