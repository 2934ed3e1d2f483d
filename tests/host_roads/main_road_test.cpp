// The main road from the shipped script, in one process against the local game server.
//
// The table screen's action panel, chat picker and menu are not built yet, so the script is played up
// to its mark "actions" (the guest login, the lobby, the shop and the profile, the quick game, the
// empty seat and the local seat's first turn), and then the hands go on without the player: the turn
// clock acts for the seat, and after every hand every seat's chips are checked against the server's
// report. The whole road, with its calls, raise, fold, all-in, chat, leave and quit, is the disabled
// test below: once those controls are built, remove its DISABLED_ prefix (run it before with
// --gtest_also_run_disabled_tests).
#include "Core/VLocalPlayer.h"
#include "HostRoadFixture.h"
#include "Modules/VGameModule.h"
#include "Table/VGameView.h"

namespace {

class MainRoad : public HostRoadFixture {};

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
