// The action panel against the local server's table: the app logs in, quick-starts into a cash table
// with bots and sits down; on every local turn the test clicks the panel's widgets (call or check, a
// raise by the slider, a quick bet, all in, fold, now and then a pre-action box ahead of the turn), and
// the server accepts every request the panel sends: its table moves the local seat's bet exactly as
// the request said. The table module's mirror is compared with the server's table after every packet
// (TableRoadFixture).
#include <cstdlib>
#include <iostream>

#include "Core/VHelper.h"
#include "Stage/Log.h"
#include "Stage/Sprite.h"
#include "Stage/Testing/UITesting.h"
#include "Stage/UI/UI.h"
#include "Table/VGameView.h"
#include "Table/VPlayerView.h"
#include "TableRoadFixture.h"

using namespace stage;

namespace {

class PanelAtTheServer : public TableRoadFixture {
protected:
    enum Choice { Follow, SliderRaise, QuickBet, Fold, AllIn, Count };

    static VGameModule* M() { return VGameModule::Inst(); }
    static int Local() { return M()->GetSnapshot().LocalSlot; }
    static VGameView* View() { return VGameView::mControl.GetView(); }
    static Node* Root() { return View()->GetRootPanel(); }
    static bool Shown(const std::string& path) {
        Node* n = test::find(Root(), path);
        if (!n) return false;
        for (; n && n != View(); n = n->getParent())
            if (!n->isVisible()) return false;
        return n == View();
    }
    static bool Usable(const std::string& path) {
        auto* w = test::find<ui::Widget>(Root(), path);
        return w && w->isEnabled() && Shown(path);
    }
    static std::string Op(const char* name) {
        return std::string("nd_bottom_button/nd_operator_btns/") + name;
    }

    void SetUp() override {
        TableRoadFixture::SetUp();
        // A pause after each result and a count-down, so that a hand's packets never overtake the
        // screen's reset of the last one.
        config.timing.countDownSeconds = 1;
        config.timing.resultSeconds = 1;
        config.rooms[0].minBuyin = 400;
        config.rooms[0].maxBuyin = 2000;
        onTablePacket = [this](uint16_t op, const VPacket& packet) { OnTable(op, packet); };
    }

    void OnTable(uint16_t op, const VPacket& packet) {
        int slot = -1;
        if (op == SCPTexasCall::mOpcode) slot = static_cast<const SCPTexasCall&>(packet).Slot;
        if (op == SCPTexasCheck::mOpcode) slot = static_cast<const SCPTexasCheck&>(packet).Slot;
        if (op == SCPTexasFold::mOpcode) slot = static_cast<const SCPTexasFold&>(packet).Slot;
        if (op == SCPTexasRaise::mOpcode) slot = static_cast<const SCPTexasRaise&>(packet).Slot;
        if (slot >= 0 && slot == Local()) ownActionView = lastView;
        if (op == SCPTexasPollingMenu::mOpcode &&
            static_cast<const SCPTexasPollingMenu&>(packet).Slot == Local()) {
            pollView = lastView;
            // A selected box acts in this very packet's handling, before any click could.
            if (preActionSet && !boxFired) {
                boxFired = true;
                boxPolls = ownPolls;
                boxView = lastView;
            }
        }
        if (op == SCPTexasRoundResult::mOpcode) ++results;
    }

    void EnterRoom() {
        VHallModule::Inst()->mQuickStart = true;
        VHallModule::Inst()->RequestRoomTemplates();
        ASSERT_TRUE(PumpUntil([] { return M()->GetSnapshot().RoomId != 0 && View() != nullptr; }));
        Drained();
    }
    void SitDown() {
        int slot = -1;
        for (int s = 0; s < M()->GetSnapshot().MaxPlayerNum && slot < 0; ++s)
            if (M()->GetPlayerData(s) == nullptr) slot = s;
        ASSERT_GE(slot, 0);
        const int answers = SitAnswers();
        M()->MsgPlayerSitDown(slot);
        ASSERT_TRUE(PumpUntil([&] { return SitAnswers() > answers; }));
        if (LastSitResult() == 0) {
            ASSERT_TRUE(PumpUntil([&] { return Local() == slot; }));
        }
        Drained();
        if (LastSitResult() != 0) Step(kBotSeconds);
    }

    // The last table request the client logged, "" when none since the last clear.
    static std::string LastRequest() {
        std::string last;
        for (const std::string& line : LogRecorder::texts())
            if (line.rfind("Send========== CSPTexas", 0) == 0) last = line.substr(15);
        return last;
    }

    // The local turn: the panel is set, the test clicks (unless a box acted already), the server takes
    // the request.
    void Act() {
        const bool viaBox = boxFired;
        answeredPolls = viaBox ? boxPolls : ownPolls;
        const int local = Local();
        // The table as the server held it when it gave the local seat its turn.
        const VTableView turn = viaBox ? boxView : pollView;
        const VTableSeatView* seat = turn.Seat(local);
        ASSERT_NE(seat, nullptr);
        const VTableSeatView before = *seat;
        const int64_t highest = turn.highestBet;
        const int64_t toCall = highest - before.streetBet;
        int actions = ownActions;
        const int refusals = Refusals();

        if (viaBox) {
            // The box acted as the turn came: the request is out, perhaps answered already.
            preActionSet = false;
            boxFired = false;
            actions = actionsAtBox;
            EXPECT_FALSE(test::find<ui::CheckBox>(Root(), Op("CheckBox_follow_see"))->isSelected());
            ++done["pre-action"];
        } else {
            // What the panel reads is what the server holds.
            ASSERT_TRUE(Shown("nd_bottom_button"));
            EXPECT_EQ(View()->GetPlayerView(local)->GetChipNum(), before.chips);
            EXPECT_EQ(View()->GetSelfBet(), before.streetBet);
            EXPECT_EQ(View()->GetMaxBet(), highest);
            EXPECT_TRUE(Shown(Op("btn_follow")));
            EXPECT_EQ(Shown(Op("btn_follow/BitmapLabel_see")), toCall == 0);
            LogRecorder::clear();
        }
        const Choice choice = viaBox ? Follow : static_cast<Choice>(turns++ % Count);
        std::string shownAmount;  // the raise panel's amount when confirmed
        bool wentAllIn = false;
        if (viaBox) {
            // Nothing to click.
        } else if (choice == Follow || (choice == Fold && toCall == 0)) {
            ASSERT_TRUE(test::click(Root(), Op("btn_follow")));
            ++done[toCall == 0 ? "check" : "call"];
        } else if (choice == Fold) {
            ASSERT_TRUE(test::click(Root(), Op("btn_fold")));
            ++done["fold"];
        } else if (choice == QuickBet) {
            std::string pick;
            for (const char* name : {"btn_quick_blind_bet_3", "btn_quick_blind_bet_4", "btn_quick_bet_half",
                                     "btn_quick_bet_one", "btn_quick_blind_bet_5", "btn_quick_bet_two"}) {
                const std::string path = std::string("nd_bottom_button/nd_quick_bet/") + name;
                if (pick.empty() && Usable(path)) pick = path;
            }
            ASSERT_TRUE(test::click(Root(), pick.empty() ? Op("btn_follow") : pick));
            ++done[pick.empty() ? "no quick bet" : "quick bet"];
        } else {
            ASSERT_TRUE(test::click(Root(), Op("btn_rise")));
            if (Shown("nd_rise_ex")) {
                auto* slider = test::find<ui::Slider>(Root(), "nd_rise_ex/Slider_rise");
                const int max = slider->getMaxPercent();
                const bool allIn = choice == AllIn || max == 0;
                ASSERT_TRUE(test::moveSlider(slider, allIn ? max : max / 2));
                wentAllIn = allIn;
                if (!allIn)
                    shownAmount = test::find<ui::Text>(Root(), "nd_rise_ex/Button_23/lb_bet")->getString();
                ASSERT_TRUE(test::click(Root(), allIn ? "nd_rise_ex/ALL-IN" : "nd_rise_ex/Button_23"));
                ++done[allIn ? "all in" : "raise by slider"];
            } else {
                ++done["raise button without the slider"];
            }
        }
        ASSERT_TRUE(PumpUntil([&] { return ownActions > actions || Refusals() > refusals; }));
        const std::string request = LastRequest();
        ASSERT_EQ(Refusals(), refusals) << request << " refused; " << Describe(lastView);
        Drained();

        // The server's seat moved as the request said.
        const VTableSeatView* after = ownActionView.Seat(local);
        ASSERT_NE(after, nullptr) << request;
        SCOPED_TRACE(request + " at " + Describe(ownActionView) + "; the turn came at " + Describe(turn));
        if (request == "CSPTexasFold") {
            EXPECT_TRUE(after->folded);
        } else if (request == "CSPTexasCheck") {
            EXPECT_EQ(toCall, 0);
            EXPECT_EQ(after->streetBet, before.streetBet);
        } else if (request == "CSPTexasCall") {
            EXPECT_EQ(after->streetBet,
                      before.streetBet + std::min(std::max<int64_t>(toCall, 0), before.chips));
        } else {
            const std::string prefix = "CSPTexasRaise Bet = ";
            ASSERT_EQ(request.rfind(prefix, 0), 0u);
            const long long by = std::atoll(request.c_str() + prefix.size());
            const bool othersCanAnswer =
                std::any_of(turn.seats.begin(), turn.seats.end(), [&](const VTableSeatView& s) {
                    return s.slot != local && s.inHand && !s.folded && !s.allIn && !s.left;
                });
            if (othersCanAnswer) {
                EXPECT_EQ(after->streetBet, highest + by);
                // The panel's amount is what the seat put in now; all in is every chip.
                if (!shownAmount.empty()) {
                    EXPECT_EQ(shownAmount, VHelper::GetChipNumShow(after->streetBet - before.streetBet));
                }
                if (wentAllIn) {
                    EXPECT_TRUE(after->allIn);
                }
            } else {  // nobody left to answer: the server takes it as a call
                EXPECT_EQ(after->streetBet, before.streetBet + std::min(toCall, before.chips));
            }
            if (after->allIn) ++done["all in, any road"];
            ++raises;
        }
        ++actionsTaken;
    }

    // Another seat's turn: now and then the check-or-call box, which acts on the local turn.
    void MaybePreAction() {
        if (preActionSet || Local() < 0 || !Shown(Op("CheckBox_follow_see"))) return;
        if (++otherTurns % 7 != 0) return;
        LogRecorder::clear();
        actionsAtBox = ownActions;
        ASSERT_TRUE(test::click(Root(), Op("CheckBox_follow_see")));
        preActionSet = true;
    }

    bool MyTurn() const {
        return boxFired || (Local() >= 0 && M()->GetHand().TurnSlot == Local() && ownPolls > answeredPolls);
    }

    std::map<std::string, int> done;
    VTableView ownActionView;
    VTableView pollView;
    VTableView boxView;
    int actionsAtBox = 0;
    int answeredPolls = 0;
    int turns = 0;
    int otherTurns = 0;
    int results = 0;
    int raises = 0;
    int actionsTaken = 0;
    bool preActionSet = false;  // the check-or-call box was clicked and has not acted
    bool boxFired = false;      // ... and then the local turn came
    int boxPolls = 0;
};

TEST_F(PanelAtTheServer, ClicksPlayWholeHandsAndTheServerAcceptsEveryRequest) {
    StartServer(5);
    LogIn();
    if (HasFatalFailure()) return;
    EnterRoom();
    if (HasFatalFailure()) return;

    constexpr int kHands = 30;
    int steps = 0;
    int resultsSeen = 0;
    while (handsPlayed < kHands) {
        ASSERT_LT(++steps, kHands * 80) << handsPlayed << " hands played";
        if (disagreementCount > 0) break;
        if (results != resultsSeen) {
            // The screen clears the table five seconds after a result.
            resultsSeen = results;
            test::step(5.1);
            Drained();
            // A box that did not come to act is cleared with the table.
            if (View()) {
                EXPECT_FALSE(test::find<ui::CheckBox>(Root(), Op("CheckBox_follow_see"))->isSelected());
            }
            if (!boxFired) preActionSet = false;
        }
        if (Local() < 0) {
            SitDown();
        } else if (MyTurn()) {
            Act();
        } else {
            MaybePreAction();
            Step(kBotSeconds);
        }
        if (HasFatalFailure()) return;
    }
    for (const std::string& d : disagreements) ADD_FAILURE() << d;
    EXPECT_EQ(disagreementCount, 0);
    EXPECT_EQ(Refusals(), 0);
    for (const std::string& f : AuditFailures()) ADD_FAILURE() << f;
    for (const char* what : {"call", "check", "raise by slider", "all in", "fold", "quick bet", "pre-action"})
        EXPECT_GT(done[what], 0) << what;
    std::cout << handsPlayed << " hands, " << actionsTaken << " actions, " << raises << " raises;";
    for (const auto& d : done) std::cout << ' ' << d.first << ' ' << d.second << ',';
    std::cout << '\n';
}

}  // namespace
