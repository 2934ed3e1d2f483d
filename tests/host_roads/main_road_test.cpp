// The main road from the shipped script, in one process against the local game server.
//
// The table screen's action panel, chat picker and menu are not built yet, so the script is played up
// to its mark "actions" (the guest login, the lobby, the shop and the profile, the quick game, the
// empty seat and the local seat's first turn), and then the hands go on without the player: the turn
// clock acts for the seat, and after every hand every seat's chips are checked against the server's
// report. The whole road, with its calls, raise, fold, all-in, chat, leave and quit, is the disabled
// test below: once those controls are built, remove its DISABLED_ prefix (run it before with
// --gtest_also_run_disabled_tests).
#include <algorithm>

#include "Core/VLocalPlayer.h"
#include "HostRoadFixture.h"
#include "Modules/VGameModule.h"
#include "Stage/Sprite.h"
#include "Stage/UI/UI.h"
#include "Table/VGameView.h"
#include "Table/VPlayerView.h"

namespace {

class MainRoad : public HostRoadFixture {
protected:
    // The script's lines from "mark FROM" up to "mark TO".
    static std::string Section(const std::string& script, const std::string& from, const std::string& to) {
        const std::string start = "\nmark " + from + "\n", end = "\nmark " + to + "\n";
        const size_t a = script.find(start), b = script.find(end);
        EXPECT_NE(a, std::string::npos) << from;
        EXPECT_NE(b, std::string::npos) << to;
        if (a == std::string::npos || b == std::string::npos || b < a) return "";
        return script.substr(a + start.size(), b - a - start.size());
    }
};

// A stand-in for the table's action panel, bound by the test on the screen's own widgets, so that the
// script's hand steps can be played against the server before the real panel is built. It is no model
// of that panel: it shows the buttons on the local seat's turn and sends what a click asks for.
class StandInPanel {
public:
    // `turnNow`: the local seat's turn has come already.
    explicit StandInPanel(bool turnNow) {
        VGameView* view = VGameView::mControl.GetView();
        stage::Node* root = view->GetRootPanel();
        auto find = [root](const char* name) {
            return dynamic_cast<stage::ui::Widget*>(root->findDescendantByName(name));
        };
        mBottom = view->GetBottomPanel();
        mRise = view->GetRisePanel();
        mSlider = dynamic_cast<stage::ui::Slider*>(find("Slider_rise"));
        mConfirm = find("Button_23");
        mAllIn = find("ALL-IN");
        for (const char* name : {"nd_operator_btns", "btn_fold", "btn_follow", "btn_rise"})
            mShown.push_back(find(name));
        EXPECT_TRUE(mBottom && mRise && mSlider && mConfirm && mAllIn);
        for (stage::ui::Widget* w : mShown) EXPECT_NE(w, nullptr);
        find("btn_follow")->addClickEventListener([this](stage::Ref*) {
            if (ToCall() > 0)
                M()->MsgTexasCall();
            else
                M()->MsgTexasCheck();
            Hide();
        });
        find("btn_fold")->addClickEventListener([this](stage::Ref*) {
            M()->MsgTexasFold();
            Hide();
        });
        find("btn_rise")->addClickEventListener([this](stage::Ref*) {
            mRise->setVisible(true);
            mSlider->setMaxPercent(100);
            mSlider->setPercent(0);
            mConfirm->setVisible(true);
            mAllIn->setVisible(false);
        });
        mSlider->addEventListener([this](stage::Ref*, stage::ui::Slider::EventType) {
            const bool end = mSlider->getPercent() == mSlider->getMaxPercent();
            mConfirm->setVisible(!end);
            mAllIn->setVisible(end);
        });
        mAllIn->setTouchEnabled(true);
        mConfirm->addClickEventListener([this](stage::Ref*) {
            // Half the slider's share of what is left after the call, at least two big blinds.
            const long long room = Chips() - ToCall();
            const long long by =
                std::max<long long>(2LL * M()->GetSnapshot().BigBlind,
                                    room * mSlider->getPercent() / mSlider->getMaxPercent() / 2);
            M()->MsgTexasRaise(std::min(by, room));
            Hide();
        });
        mAllIn->addClickEventListener([this](stage::Ref*) {
            M()->MsgTexasRaise(Chips() - ToCall());
            Hide();
        });
        M()->mPollingMenuEvent.Add(
            [this](int slot, int) {
                if (slot == M()->GetSnapshot().LocalSlot) Show();
            },
            this);
        if (turnNow) Show();
    }
    ~StandInPanel() { M()->mPollingMenuEvent.Remove(this); }

    // The chat button sends the first quick text at once (the chat picker stands between them).
    static void BindChat() {
        VGameView* view = VGameView::mControl.GetView();
        auto* chat = dynamic_cast<stage::ui::Widget*>(view->GetRootPanel()->findDescendantByName("btn_chat"));
        ASSERT_NE(chat, nullptr);
        chat->setVisible(true);
        chat->setEnabled(true);
        chat->addClickEventListener([](stage::Ref*) { M()->ChatText(0); });
    }

private:
    static VGameModule* M() { return VGameModule::Inst(); }
    static long long Chips() {
        const VTexasGamePlayerData* me = M()->GetPlayerData(M()->GetSnapshot().LocalSlot);
        return me ? me->SeatChip : 0;
    }
    static long long ToCall() {
        const VTableHand& hand = M()->GetHand();
        const long long highest = *std::max_element(hand.StreetBets.begin(), hand.StreetBets.end());
        return highest - hand.GetStreetBet(M()->GetSnapshot().LocalSlot);
    }
    void Show() {
        mBottom->setVisible(true);
        for (stage::ui::Widget* w : mShown) w->setVisible(true);
    }
    void Hide() {
        mBottom->setVisible(false);
        mRise->setVisible(false);
    }
    stage::ui::Widget* mBottom = nullptr;
    stage::ui::Widget* mRise = nullptr;
    stage::ui::Slider* mSlider = nullptr;
    stage::ui::Widget* mConfirm = nullptr;
    stage::ui::Widget* mAllIn = nullptr;
    std::vector<stage::ui::Widget*> mShown;
};

TEST_F(MainRoad, TheGuestSitsAtAQuickGameAndTheChipsAgreeWithTheServerAfterEveryHand) {
    StartServer("guid-main-road");
    ASSERT_TRUE(Play(ReadScript("main-road.txt"), "actions"));
    ASSERT_TRUE(stoppedAtMark);
    for (const char* seen : {"screen opened: VMallView", "screen opened: VPlayerInfoView",
                             "table screen opened", "sits down with", "your turn"})
        EXPECT_GE(Logged(seen), 1) << seen;
    EXPECT_GE(table.LocalSlot(), 0);
    EXPECT_TRUE(table.TurnPending());
    EXPECT_NE(VGameView::mControl.GetView(), nullptr);
    EXPECT_EQ(CountServer("recv #1 CSPTexasPlayerSitDown"), 1);

    // Two whole hands: the turn clock checks or folds for the seat (and stands it up after the second
    // time); the chips are checked after each.
    ASSERT_TRUE(Play("wait-result 90; check-chips; wait-deal 60; wait-result 90; check-chips"));
    EXPECT_EQ(chipChecks, 2);
    EXPECT_GE(CountServer(" settled: pots "), 2);
}

// The script's hand steps (a call, a raise with the slider, a fold, an all-in) against the server, on
// the stand-in panel, and a chat text relayed: what the script waits for, expects and checks holds
// whatever the bots do.
TEST_F(MainRoad, TheScriptsHandStepsPlayWholeHandsOnAStandInPanel) {
    StartServer("guid-main-road");
    const std::string script = ReadScript("main-road.txt");
    ASSERT_TRUE(Play(script, "actions"));
    StandInPanel panel(table.TurnPending());
    ASSERT_TRUE(Play(Section(script, "actions", "chat"), "", 180));
    StandInPanel::BindChat();
    ASSERT_TRUE(Play("click btn_chat; expect-chat text"));
    ASSERT_TRUE(Play(Section(script, "allin", "leave"), "", 120));
    EXPECT_EQ(chipChecks, 4);
    std::vector<VHostTable::Action> kinds;
    for (const VHostTable::LocalAction& a : table.LocalActions()) {
        EXPECT_FALSE(a.timedOut);
        kinds.push_back(a.action);
    }
    for (VHostTable::Action k : {VHostTable::Raise, VHostTable::Fold, VHostTable::AllIn})
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), k), kinds.end()) << VHostTable::ActionName(k);
    EXPECT_GE(Logged("slide Slider_rise to 50%"), 1);
}

TEST_F(MainRoad, DISABLED_TheWholeRoadPlaysHandsWithTheActionPanelChatsLeavesAndQuits) {
    StartServer("guid-main-road");
    ASSERT_TRUE(Play(ReadScript("main-road.txt"), "", 300));
    EXPECT_EQ(chipChecks, 4);
    EXPECT_EQ(Logged("reached lobby"), 1);
    EXPECT_TRUE(stage::Director::getInstance()->isEnded());
    EXPECT_EQ(CountServer("recv #1 CSPChatText"), 1);
    EXPECT_EQ(CountServer("recv #1 CSPChatFace"), 1);
    EXPECT_EQ(CountServer("recv #1 CSPPlayerGameLeave"), 1);
}

}  // namespace
