// The table's invite dialog against the local server: online friends only, "In Game" friends
// without a button, one invitation per opening, and no invitations to a running sit-and-go.
#include "Modules/VGameModule.h"
#include "Packets/VHandPackets.h"
#include "ScreensFixture.h"
#include "Stage/UI/UI.h"
#include "Table/VInviteView.h"

using namespace stage;

namespace {

// Tests share one invite view: the table state is handed straight to VGameModule, while the friend
// rows come from the local server's answer or from a direct call to OnFriendUpdate. Boot must run
// first, since it creates the opener layer that holds the view, and AtTable comes before
// OpenInvite so that the module already knows the table. An opening asks for the friend list
// unless the stored one is recent, so most checks pump until the server's log shows the answer.
class InviteDialog : public ScreensFixture {
protected:
    // The table the player sits at, as the table module last heard of it.
    static void AtTable(int tableType, int stateType, int bigBlind = 100, int roomId = 5) {
        SCPTexasGameTableSnapshot snapshot;
        snapshot.Snapshot.GameTableType = tableType;
        snapshot.Snapshot.StateType = stateType;
        snapshot.Snapshot.BigBlind = bigBlind;
        snapshot.Snapshot.RoomId = roomId;
        // No server message is involved, so a test can change the table between an opening and a
        // click.
        VGameModule::Inst()->HandleGameTableSnapshot(&snapshot);
    }
    // Opens as the table screen does: once created, later only the room id and the set-up again.
    VInviteView* OpenInvite(int roomId) {
        // The view is already a child of the opener on later openings, so only init() runs again
        // on the same object.
        if (!invite) {
            invite = VInviteView::create();
            EXPECT_NE(invite, nullptr);
            // EXPECT_NE does not leave the function, so this return keeps a null view from being
            // used below.
            if (!invite) return nullptr;
            invite->SetRoomId(roomId);
            opener->addChild(invite);
        } else {
            invite->SetRoomId(roomId);
            EXPECT_TRUE(invite->init());
        }
        return invite;
    }
    static Node* Center(VInviteView* v) { return test::find(v->GetSceneRoot(), "Panel_root/Panel_center"); }
    static ui::ListView* List(VInviteView* v) { return test::find<ui::ListView>(Center(v), "ListView_3"); }
    // Visibility is read from the scene root, because a closed view stays attached to its parent.
    static bool Shown(VInviteView* v) { return v->GetSceneRoot()->isVisible(); }

    // Null until the first OpenInvite; after that the opener keeps the view alive, and this
    // pointer must not be used once the view is removed.
    VInviteView* invite = nullptr;
};

TEST_F(InviteDialog, WithNoFriendOnlineThereIsNobodyToInvite) {
    Boot();
    AtTable(0, 2);
    OpenInvite(5);
    EXPECT_FALSE(Shown(invite));
    ASSERT_TRUE(PumpUntilServer("send #1 SCPFriendListUpdateResponse"));
    EXPECT_EQ(boxes, std::vector<std::string>{Text("friend_list_empty")});
    EXPECT_FALSE(Shown(invite));
}

TEST_F(InviteDialog, AnOnlineFriendInTheLobbyIsInvitedToThisTable) {
    Boot();
    // With the clock faked, the test itself sets the time between openings through AdvanceSeconds.
    VFakeClockScope clock(VClock::NowSeconds());
    RawClient ana(server->Port());
    ASSERT_TRUE(ana.Login("friend-ana", kSalt));
    // Client #2 is Ana; her login must be through before the list is requested, or she would not
    // count as online.
    ASSERT_TRUE(PumpUntilServer("send #2 SCPPlayerData"));
    AtTable(0, 2, 200, 9);
    OpenInvite(9);
    ASSERT_TRUE(Pump([&] { return Shown(invite); }));
    EXPECT_EQ(Count("recv #1 CSPFriendListUpdate"), 1);
    ASSERT_EQ(List(invite)->getItemCount(), 1u);
    ui::Widget* row = List(invite)->getItem(0);
    EXPECT_EQ(row->getTag(), 1002);
    EXPECT_TRUE(row->isVisible());
    EXPECT_EQ(test::find<ui::Text>(row, "Panel_1/Label_name")->getString(), "Ana");
    EXPECT_EQ(test::find<ui::Text>(row, "Label_chips_num")->getString(), "In Lobby");
    EXPECT_FALSE(Center(invite)->getChildByName("Button_friend")->isVisible());

    ASSERT_TRUE(test::click(row, "Button_invite"));
    EXPECT_FALSE(Shown(invite));  // one invitation per opening
    ASSERT_TRUE(PumpUntilServer("send #2 SCPInviteMessage"));
    // Type 0 and blind 200 can only come from the snapshot, as OpenInvite passes nothing but the
    // room id.
    EXPECT_EQ(Count("recv #1 CSPInviteFriend FriendId=1002 RoomId=9 TableType=0 BigBlind=200"), 1)
        << ServerLog();
    EXPECT_EQ(boxes, std::vector<std::string>{Text("friend_invite_success")});
    ASSERT_TRUE(AnswerBox());

    // Opened again within 2 seconds: the stored list, no request.
    VClock::AdvanceSeconds(2);
    OpenInvite(9);
    EXPECT_TRUE(Shown(invite));
    // Leaves time for an unwanted request to reach the log before the count is checked.
    PumpFor(0.2);
    EXPECT_EQ(Count("recv #1 CSPFriendListUpdate"), 1);
    // The close button hides it; the view stays with the table.
    ASSERT_TRUE(test::click(Center(invite), "Button_1"));
    EXPECT_FALSE(Shown(invite));
    EXPECT_EQ(invite->getParent(), opener);
    // Now 3 seconds after the first request, against 2 at the previous opening, so the list is
    // requested a second time.
    VClock::AdvanceSeconds(1);
    OpenInvite(9);
    ASSERT_TRUE(PumpUntilServer("recv #1 CSPFriendListUpdate", 2));
    EXPECT_TRUE(Shown(invite));
}

TEST_F(InviteDialog, ARunningSitAndGoRefusesInvitations) {
    Boot();
    RawClient ana(server->Port());
    ASSERT_TRUE(ana.Login("friend-ana", kSalt));
    ASSERT_TRUE(PumpUntilServer("send #2 SCPPlayerData"));
    AtTable(1, 3);
    OpenInvite(5);
    ASSERT_TRUE(PumpUntilServer("send #1 SCPFriendListUpdateResponse"));
    EXPECT_EQ(boxes, std::vector<std::string>{Text("friend_SNG")});
    EXPECT_FALSE(Shown(invite));
    ASSERT_TRUE(AnswerBox());

    // Before it starts (state 0) it opens; if it starts meanwhile the invitation is refused too.
    AtTable(1, 0);
    // Passing the stored list, which holds Ana, shows the view again without another opening.
    invite->OnFriendUpdate(VFriend::Inst()->GetFriendList());
    ASSERT_TRUE(Shown(invite));
    AtTable(1, 2);
    ASSERT_TRUE(test::click(List(invite)->getItem(0), "Button_invite"));
    EXPECT_EQ(boxes.back(), Text("friend_SNG"));
    EXPECT_FALSE(Shown(invite));
    PumpFor(0.2);
    EXPECT_EQ(Count("CSPInviteFriend"), 0);
}

TEST_F(InviteDialog, FriendsAtATableCannotBeInvitedAndOfflineOnesAreLeftOut) {
    Boot();
    AtTable(0, 2);
    OpenInvite(5);
    // The server's own answer has to be in first, or it could replace the hand-made list below.
    ASSERT_TRUE(PumpUntilServer("send #1 SCPFriendListUpdateResponse"));
    auto friendOf = [](int id, bool online, bool inGame) {
        VFriendList f;
        f.Id = id;
        f.Name = "P" + std::to_string(id);
        f.Online = online;
        f.InGame = inGame;
        return f;
    };
    // Of ids 1, 2 and 3 only 2 is offline, so two rows remain, tagged 1 and 3 in the given order.
    invite->OnFriendUpdate({friendOf(1, true, true), friendOf(2, false, false), friendOf(3, true, false)});
    ASSERT_TRUE(Shown(invite));
    ASSERT_EQ(List(invite)->getItemCount(), 2u);
    ui::Widget* atTable = List(invite)->getItem(0);
    EXPECT_EQ(atTable->getTag(), 1);
    EXPECT_EQ(test::find<ui::Text>(atTable, "Label_chips_num")->getString(), "In Game");
    EXPECT_FALSE(atTable->getChildByName("Button_invite")->isVisible());
    EXPECT_EQ(List(invite)->getItem(1)->getTag(), 3);
    EXPECT_TRUE(List(invite)->getItem(1)->getChildByName("Button_invite")->isVisible());
}

TEST_F(InviteDialog, LeavingTheTableLeavesNoListenerOrNodeBehind) {
    Boot();
    const Holdings before = Hold();
    AtTable(0, 2);
    OpenInvite(5);
    ASSERT_TRUE(PumpUntilServer("send #1 SCPFriendListUpdateResponse"));
    ASSERT_TRUE(AnswerBox());  // nobody online
    // Proves that the open view does change the counts, without which the final comparison would
    // show nothing.
    EXPECT_NE(Hold().Text(), before.Text());
    invite->removeFromParent();
    test::stepFrames(2);
    EXPECT_EQ(Hold().Text(), before.Text());
}

}  // namespace
