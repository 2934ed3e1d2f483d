// The main road from the shipped script, in one process against the local game server: first up to its
// mark "actions" (the guest login, the lobby, the shop and the profile, the quick game, the empty seat
// and the local seat's first turn) with two hands left to the turn clock, then the whole road with its
// calls, raise, fold, all-in, chat, leave and quit through the table's own controls; after every hand
// every seat's chips are checked against the server's report.
#include <algorithm>

#include "Core/VLocalPlayer.h"
#include "HostRoadFixture.h"
#include "Modules/VGameModule.h"
#include "Stage/Sprite.h"
#include "Table/VGameView.h"
#include "Table/VPlayerView.h"

namespace {

using MainRoad = HostRoadFixture;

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

TEST_F(MainRoad, TheWholeRoadPlaysHandsWithTheActionPanelChatsLeavesAndQuits) {
    StartServer("guid-main-road");
    ASSERT_TRUE(Play(ReadScript("main-road.txt"), "", 300));
    EXPECT_EQ(chipChecks, 4);
    EXPECT_EQ(Logged("reached lobby"), 1);
    EXPECT_TRUE(stage::Director::getInstance()->isEnded());
    EXPECT_EQ(CountServer("recv #1 CSPChatText"), 1);
    EXPECT_EQ(CountServer("recv #1 CSPChatFace"), 1);
    EXPECT_EQ(CountServer("recv #1 CSPPlayerGameLeave"), 1);
    // Every action came from the panel, none from the turn clock, and each kind the road names is there.
    std::vector<VHostTable::Action> kinds;
    for (const VHostTable::LocalAction& a : table.LocalActions()) {
        EXPECT_FALSE(a.timedOut);
        kinds.push_back(a.action);
    }
    for (VHostTable::Action k : {VHostTable::Call, VHostTable::Raise, VHostTable::Fold, VHostTable::AllIn})
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), k), kinds.end()) << VHostTable::ActionName(k);
    EXPECT_GE(Logged("slide Slider_rise to 50%"), 1);
}

}  // namespace
