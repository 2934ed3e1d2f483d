// The friends screen against the local server: the friend list, the messages with their accept
// buttons and the delete mode, the search by id, and the profile popup it opens.
#include <climits>

#include "Core/VHelper.h"
#include "Lobby/VPlayerInfoView.h"
#include "Lobby/VSocialView.h"
#include "ScreensFixture.h"
#include "Stage/UI/UI.h"

using namespace stage;

namespace {

class SocialScreen : public ScreensFixture {
protected:
    // Opens the screen and waits for the friend list it asks for (the waiting overlay covers the
    // screen meanwhile, as on a device).
    VSocialView* Open() {
        VSocialView* view = VSocialView::create();
        EXPECT_NE(view, nullptr);
        if (!view) return nullptr;
        opener->addChild(view);
        EXPECT_TRUE(Waiting());
        EXPECT_TRUE(Pump([] { return !Waiting(); }));
        return view;
    }
    static Node* Center(Node* view) { return test::find(view, "social/Panel_root/Panel_center"); }
    static ui::ListView* List(Node* view) { return test::find<ui::ListView>(Center(view), "ListView_1"); }
    static std::vector<ui::Widget*> Rows(Node* view) { return List(view)->getItems(); }
    static bool Visible(Node* view, const std::string& path) {
        Node* n = test::find(Center(view), path);
        return n && n->isVisible();
    }
    static std::string TextAt(Node* root, const std::string& path) {
        if (auto* t = test::find<ui::Text>(root, path)) return t->getString();
        return "<no text " + path + ">";
    }
    // A tab pressed, and whatever it asked for answered.
    bool Tab(Node* view, const char* name) {
        const bool taken = test::click(Center(view), std::string("Panel_menus/") + name);
        return Pump([] { return !Waiting(); }) && taken;
    }
    // The rows' sender ids, in order.
    static std::vector<int> Tags(Node* view) {
        std::vector<int> tags;
        for (ui::Widget* row : Rows(view)) tags.push_back(row->getTag());
        return tags;
    }
};

TEST_F(SocialScreen, OpeningListsTheServersFriendsWithTheirStateAndChips) {
    Boot();
    VSocialView* view = Open();
    ASSERT_TRUE(Pump([&] { return Rows(view).size() == 1; }));
    EXPECT_EQ(Count("recv #1 CSPFriendListUpdate"), 1);
    ui::Widget* row = Rows(view)[0];
    EXPECT_EQ(row->getTag(), 1002);
    EXPECT_TRUE(row->isVisible());
    EXPECT_EQ(TextAt(row, "Panel_1/Label_name"), "Ana");
    EXPECT_EQ(TextAt(row, "off_line"), "OFFLINE");
    EXPECT_EQ(TextAt(row, "Label_online"), VHelper::TransferTime(1700000300));
    EXPECT_EQ(TextAt(row, "Text_1"), VHelper::GetChipNumShow(150000));
    for (const char* hidden : {"Text_4", "Text_9_1", "Text_9_0_0", "Button_2", "Image_bg_cell_n"})
        EXPECT_FALSE(row->getChildByName(hidden)->isVisible()) << hidden;
    EXPECT_FALSE(Visible(view, "Panel_players"));
    EXPECT_TRUE(Visible(view, "Panel_select"));
    EXPECT_TRUE(Visible(view, "Panel_select/Image_select_bg"));
    EXPECT_FALSE(Visible(view, "Deleting"));
    EXPECT_TRUE(test::find<ui::CheckBox>(Center(view), "Panel_menus/Button_friend")->isSelected());
    EXPECT_TRUE(Visible(view, "Panel_menus/Button_friend/BitmapLabel_s"));
    EXPECT_FALSE(Visible(view, "Panel_menus/Button_message/BitmapLabel_s"));
    // The avatar sits in the photo panel, behind its children.
    EXPECT_NE(row->getChildByName("Panel_photo")->getChildren().size(), 0u);

    // Only online friends: Ana is offline.
    ASSERT_TRUE(test::click(Center(view), "Panel_select/Image_alloron_bg"));
    EXPECT_FALSE(view->IsShowAll());
    EXPECT_TRUE(Visible(view, "Panel_select/Image_select_bg_0"));
    EXPECT_TRUE(Rows(view).empty());
}

TEST_F(SocialScreen, AnOnlineFriendReadsOnlineAndTouchingTheRowOpensTheProfile) {
    Boot();
    RawClient ana(server->Port());
    ASSERT_TRUE(ana.Login("friend-ana", kSalt));
    ASSERT_TRUE(PumpUntilServer("send #2 SCPPlayerData"));
    VSocialView* view = Open();
    ASSERT_TRUE(Pump([&] { return Rows(view).size() == 1; }));
    ui::Widget* row = Rows(view)[0];
    EXPECT_EQ(TextAt(row, "off_line"), "ONLINE");
    EXPECT_FALSE(row->getChildByName("Label_online")->isVisible());
    test::click(Center(view), "Panel_select/Image_alloron_bg");
    ASSERT_EQ(Tags(view), std::vector<int>{1002});  // online only: still there

    // The row highlights while pressed and asks for the profile on release.
    row = Rows(view)[0];
    ASSERT_TRUE(test::click(row));
    EXPECT_FALSE(row->getChildByName("Image_bg_cell_n")->isVisible());
    ASSERT_TRUE(Pump([&] { return view->getChildByName(VPlayerInfoView::kName) != nullptr; }));
    EXPECT_EQ(Count("recv #1 CSPRequestPlayerInfo AccountId=1002"), 1);
    auto* profile = dynamic_cast<VPlayerInfoView*>(view->getChildByName(VPlayerInfoView::kName));
    EXPECT_FALSE(profile->IsSelf());
    Node* pc = test::find(profile, "player_info/Panel_root/Panel_center");
    EXPECT_EQ(TextAt(pc, "Panel_player_info/Label_id"), "1002");
    EXPECT_EQ(test::find<ui::TextBMFont>(pc, "Panel_menus/Button_bag/BitmapLabel")->getString(),
              "Delete Friend");

    // Deleting the friend from the profile: the box, the request, the row and the popup go.
    ASSERT_TRUE(test::click(pc, "Panel_menus/Button_bag"));
    ASSERT_EQ(boxes, std::vector<std::string>{Text("friend_delete")});
    Node* box = Scene()->getChildren().back();
    ASSERT_TRUE(test::click(box, "Panel_root/Panel_center/Image_bg/Panel_Both/Button_sure"));
    ASSERT_TRUE(Pump([&] { return Rows(view).empty(); }));
    EXPECT_EQ(Count("recv #1 CSPDeleteFriend AccountId=1002"), 1);
    EXPECT_EQ(view->getChildByName(VPlayerInfoView::kName), nullptr);
    EXPECT_TRUE(Visible(view, "Panel_players"));
    EXPECT_EQ(TextAt(Center(view), "Panel_players/Label_desc_0"), "No friends yet");
}

TEST_F(SocialScreen, TheMessagesTabFetchesOnceAndAcceptingARequestMakesAFriend) {
    Boot();
    VSocialView* view = Open();
    ASSERT_TRUE(Pump([&] { return Rows(view).size() == 1; }));
    ASSERT_TRUE(Tab(view, "Button_message"));
    ASSERT_TRUE(Pump([&] { return Rows(view).size() == 1; }));
    EXPECT_EQ(Count("recv #1 CSPMessageList"), 1);
    ui::Widget* row = Rows(view)[0];
    EXPECT_EQ(row->getTag(), 1003);
    EXPECT_FALSE(row->getChildByName("CheckBox_auto")->isVisible());
    EXPECT_EQ(TextAt(row, "Panel_cell_msg/Text_5"), "add you as friend. ");
    EXPECT_EQ(TextAt(row, "Panel_cell_msg/Label_info_0"), "Bo");
    EXPECT_FALSE(row->getChildByPath("Panel_cell_msg/Label_info")->isVisible());
    EXPECT_EQ(test::find<ui::Button>(row, "Panel_cell_msg/Button_check")->getTitleText(), "Accept");
    EXPECT_TRUE(Visible(view, "Deleting"));
    EXPECT_FALSE(Visible(view, "Panel_select"));

    // Bo asked first, so asking back makes him a friend; his request leaves the list.
    ASSERT_TRUE(test::click(row, "Panel_cell_msg/Button_check"));
    ASSERT_TRUE(Pump([&] { return Rows(view).empty(); }));
    EXPECT_EQ(Count("recv #1 CSPFriendRequest AccountId=1003"), 1);
    EXPECT_TRUE(Visible(view, "Panel_players"));
    EXPECT_EQ(TextAt(Center(view), "Panel_players/Label_desc_0"), "No messages yet");
    EXPECT_FALSE(Visible(view, "Deleting"));
    EXPECT_EQ(boxes, std::vector<std::string>{Text("send_friend_request")});
    ASSERT_TRUE(AnswerBox());

    // Back and forth: the messages come from the store now.
    ASSERT_TRUE(Tab(view, "Button_friend"));
    ASSERT_TRUE(Tab(view, "Button_message"));
    PumpFor(0.2);
    EXPECT_EQ(Count("recv #1 CSPMessageList"), 1);
    // Pressing the selected tab changes nothing but its look.
    ASSERT_TRUE(Tab(view, "Button_message"));
    EXPECT_TRUE(test::find<ui::CheckBox>(Center(view), "Panel_menus/Button_message")->isSelected());
    EXPECT_TRUE(Visible(view, "Panel_players"));
}

TEST_F(SocialScreen, TheFriendListIsAskedAgainOnlyAfterTwoSeconds) {
    Boot();
    VFakeClockScope clock(VClock::NowSeconds());
    VSocialView* view = Open();
    ASSERT_TRUE(Pump([&] { return Rows(view).size() == 1; }));
    ASSERT_EQ(Count("recv #1 CSPFriendListUpdate"), 1);  // opening does not touch the refresh time
    ASSERT_TRUE(Tab(view, "Button_message"));
    ASSERT_TRUE(Tab(view, "Button_friend"));  // the last refresh is long ago: asked
    ASSERT_TRUE(PumpUntilServer("recv #1 CSPFriendListUpdate", 2));
    ASSERT_TRUE(Pump([&] { return Rows(view).size() == 1; }));
    VClock::AdvanceSeconds(2);
    ASSERT_TRUE(Tab(view, "Button_message"));
    ASSERT_TRUE(Tab(view, "Button_friend"));  // within 2 seconds: the store
    EXPECT_EQ(Tags(view), std::vector<int>{1002});
    VClock::AdvanceSeconds(1);
    ASSERT_TRUE(Tab(view, "Button_message"));
    ASSERT_TRUE(Tab(view, "Button_friend"));
    ASSERT_TRUE(PumpUntilServer("recv #1 CSPFriendListUpdate", 3));
    EXPECT_EQ(Tags(view), std::vector<int>{1002});  // the answer replaced the rows, no double
}

TEST_F(SocialScreen, AListAnsweredForAnotherTabDoesNotLandInThisOne) {
    Boot();
    VSocialView* view = Open();
    ASSERT_TRUE(Tab(view, "Button_message"));
    ASSERT_EQ(Tags(view), std::vector<int>{1003});
    // A friend list asked for elsewhere (the lobby, a table's invite dialog) while the messages
    // are shown.
    VHallModule::Inst()->RequestUpdateFriendList(kGuestId);
    ASSERT_TRUE(PumpUntilServer("send #1 SCPFriendListUpdateResponse", 2));
    ASSERT_EQ(Tags(view), std::vector<int>{1003});  // only the message
    ASSERT_NE(Rows(view)[0]->getChildByName("CheckBox_auto"), nullptr);

    // Delete mode works on that list alone.
    ASSERT_TRUE(test::click(Center(view), "Deleting"));
    test::step(0.5);
    EXPECT_TRUE(Rows(view)[0]->getChildByName("CheckBox_auto")->isVisible());

    // And the other way round: a message list while the friends are shown.
    ASSERT_TRUE(Tab(view, "Button_friend"));
    ASSERT_EQ(Tags(view), std::vector<int>{1002});
    VHallModule::Inst()->RequestUpdateMessageList(kGuestId);
    ASSERT_TRUE(PumpUntilServer("send #1 SCPMessageListResponse", 2));
    EXPECT_EQ(Tags(view), std::vector<int>{1002});
}

TEST_F(SocialScreen, DeletingMessagesAfterAcceptingAnInvitationDeletesTheTickedOnes) {
    AddMessage(1003, "Bo", 7);  // a kind this client does not show
    AddMessage(1002, "Ana", 2, 5, 100, 0);
    AddMessage(1004, "Whale", 2, 7, 2000, 1);
    Boot();  // the guest's list: [request Bo, kind 7 Bo, invitation Ana, invitation Whale]
    VSocialView* view = Open();
    ASSERT_TRUE(Tab(view, "Button_message"));
    ASSERT_TRUE(Pump([&] { return Rows(view).size() == 3; }));
    ASSERT_EQ(Tags(view), (std::vector<int>{1003, 5, 7}));  // invitations are tagged with the room
    ui::Widget* whale = Rows(view)[2];
    EXPECT_EQ(TextAt(whale, "Panel_cell_msg_2/Label_online"),
              VHelper::GetChipNumShow(1000) + "/" + VHelper::GetChipNumShow(2000));
    EXPECT_EQ(TextAt(whale, "Panel_cell_msg_2/off_line"), Text("table_type_1"));
    EXPECT_EQ(TextAt(whale, "Panel_cell_msg_2/Panel_1/Label_name"), "Whale");

    // Accepting Ana's invitation joins her table and takes her whole row out.
    ASSERT_TRUE(test::click(Rows(view)[1], "Panel_cell_msg_2/Button_2"));
    EXPECT_EQ(Tags(view), (std::vector<int>{1003, 7}));
    ASSERT_TRUE(PumpUntilServer("recv #1 CSPPlayerGameEnterEx RoomId=5"));

    // Delete mode: the panels move aside and the ticks appear.
    ASSERT_TRUE(test::click(Center(view), "Deleting"));
    EXPECT_TRUE(Visible(view, "OK"));
    EXPECT_TRUE(Visible(view, "Cancel"));
    const float x = Rows(view)[1]->getChildByName("Panel_cell_msg_2")->getPositionX();
    test::step(0.5);
    EXPECT_FLOAT_EQ(Rows(view)[1]->getChildByName("Panel_cell_msg_2")->getPositionX(), x + 60);
    auto* tick = dynamic_cast<ui::CheckBox*>(Rows(view)[1]->getChildByName("CheckBox_auto"));
    ASSERT_TRUE(tick->isVisible() && tick->isEnabled());
    ASSERT_TRUE(test::click(tick));
    ASSERT_TRUE(tick->isSelected());
    ASSERT_TRUE(test::click(Center(view), "OK"));
    EXPECT_EQ(Tags(view), std::vector<int>{1003});
    EXPECT_TRUE(Visible(view, "Deleting"));
    EXPECT_FALSE(Visible(view, "OK"));
    ASSERT_TRUE(PumpUntilServer("recv #1 CSPDeleteMessage")) << ServerLog();
    EXPECT_EQ(Count("recv #1 CSPDeleteMessage Messages=\"1004,2\""), 1) << ServerLog();

    // The server kept the rest: Bo's request among them.
    VHallModule::Inst()->RequestUpdateMessageList(kGuestId);
    ASSERT_TRUE(PumpUntilServer("send #1 SCPMessageListResponse", 2));
    std::vector<std::pair<int, int>> kept;
    for (const VMessageList& m : VFriend::Inst()->GetMessageList()) kept.emplace_back(m.Id, m.Type);
    EXPECT_EQ(kept, (std::vector<std::pair<int, int>>{{1003, 1}, {1003, 7}, {1002, 2}}));
}

TEST_F(SocialScreen, AcceptingTheLastInvitationStillJoinsTheTable) {
    lobby.FindPlayer(kGuestId)->messages.clear();
    AddMessage(1002, "Ana", 2, 12, 1000, 0);
    Boot();
    VSocialView* view = Open();
    ASSERT_TRUE(Tab(view, "Button_message"));
    ASSERT_EQ(Tags(view), std::vector<int>{12});
    ASSERT_TRUE(test::click(Rows(view)[0], "Panel_cell_msg_2/Button_2"));
    EXPECT_TRUE(Rows(view).empty());
    EXPECT_TRUE(VFriend::Inst()->GetMessageList().empty());
    EXPECT_TRUE(Visible(view, "Panel_players"));
    EXPECT_EQ(TextAt(Center(view), "Panel_players/Label_desc_0"), "No messages yet");
    EXPECT_FALSE(Visible(view, "Deleting"));
    EXPECT_TRUE(PumpUntilServer("recv #1 CSPPlayerGameEnterEx RoomId=12"));
}

TEST_F(SocialScreen, CancellingTheDeleteModeUnticksAndHidesTheTicks) {
    Boot();
    VSocialView* view = Open();
    ASSERT_TRUE(Tab(view, "Button_message"));
    ASSERT_TRUE(Pump([&] { return Rows(view).size() == 1; }));
    ui::Widget* row = Rows(view)[0];
    const float x = row->getChildByName("Panel_cell_msg")->getPositionX();
    ASSERT_TRUE(test::click(Center(view), "Deleting"));
    test::step(0.5);
    auto* tick = dynamic_cast<ui::CheckBox*>(row->getChildByName("CheckBox_auto"));
    ASSERT_TRUE(test::click(tick));
    ASSERT_TRUE(test::click(Center(view), "Cancel"));
    EXPECT_FALSE(tick->isSelected());
    test::step(0.5);
    EXPECT_FALSE(tick->isVisible());
    EXPECT_FALSE(tick->isEnabled());
    EXPECT_FLOAT_EQ(row->getChildByName("Panel_cell_msg")->getPositionX(), x);
    EXPECT_TRUE(Visible(view, "Deleting"));

    // Confirming with nothing ticked sends nothing and rebuilds the rows.
    ASSERT_TRUE(test::click(Center(view), "Deleting"));
    ASSERT_TRUE(test::click(Center(view), "OK"));
    EXPECT_EQ(Tags(view), std::vector<int>{1003});
    PumpFor(0.2);
    EXPECT_EQ(Count("CSPDeleteMessage"), 0);
}

TEST_F(SocialScreen, SearchingByIdFindsAPlayerToBefriend) {
    Boot();
    VSocialView* view = Open();
    ASSERT_TRUE(Tab(view, "Button_Add-friend"));
    EXPECT_TRUE(Visible(view, "ID-search"));
    EXPECT_FALSE(Visible(view, "ListView_1"));
    EXPECT_FALSE(Visible(view, "Panel_select"));
    auto* field = test::find<ui::TextField>(Center(view), "ID-search/Image_106/TextField_8");
    auto* results = test::find<ui::ListView>(Center(view), "ID-search/ListView_2");

    ASSERT_TRUE(test::click(Center(view), "ID-search/Button_48"));  // empty: nothing sent
    ASSERT_TRUE(test::typeInto(field, " 1003abc"));
    ASSERT_TRUE(test::click(Center(view), "ID-search/Button_48"));
    ASSERT_TRUE(Pump([&] { return results->getItemCount() == 1; }));
    EXPECT_EQ(Count("recv #1 CSPSearchFriend"), 1);
    EXPECT_EQ(Count("recv #1 CSPSearchFriend AccountId=1003"), 1);
    ui::Widget* row = results->getItem(0);
    EXPECT_EQ(row->getTag(), 1003);
    EXPECT_EQ(TextAt(row, "Panel_1/Label_name"), "Bo");
    EXPECT_FALSE(row->getChildByName("Image_220")->isVisible());
    auto* add = test::find<ui::Button>(row, "Button_108");
    ASSERT_TRUE(add->isVisible());

    // Bo asked first: the request makes him a friend, and the add button goes.
    ASSERT_TRUE(test::click(add));
    ASSERT_TRUE(Pump([&] { return !add->isVisible(); }));
    EXPECT_EQ(Count("recv #1 CSPFriendRequest AccountId=1003"), 1);
    EXPECT_EQ(field->getString(), "");
    ASSERT_TRUE(AnswerBox());

    // A friend found again has no add button.
    ASSERT_TRUE(test::typeInto(field, "1002"));
    ASSERT_TRUE(test::click(Center(view), "ID-search/Button_48"));
    ASSERT_TRUE(Pump([&] { return results->getItemCount() == 1 && results->getItem(0)->getTag() == 1002; }));
    EXPECT_FALSE(results->getItem(0)->getChildByName("Button_108")->isVisible());
}

TEST(SocialSearchText, IsReadAsALeadingDecimalNumberClampedTo32Bits) {
    const std::pair<const char*, int> cases[] = {
        {"1003", 1003},
        {"  42x", 42},
        {"abc", 0},
        {"-17", -17},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"+8", 8},
    };
    for (const auto& c : cases) EXPECT_EQ(VSocialView::ParsePlayerId(c.first), c.second) << c.first;
}

TEST_F(SocialScreen, ListsEndAtAZeroIdAndOnlineOnlyEndsAtTheFirstOfflineFriend) {
    Boot();
    VSocialView* view = Open();
    ASSERT_TRUE(Pump([&] { return Rows(view).size() == 1; }));
    auto friendOf = [](int id, bool online) {
        VFriendList f;
        f.Id = id;
        f.Name = "P" + std::to_string(id);
        f.Online = online;
        return f;
    };
    const std::vector<VFriendList> list = {friendOf(1, true), friendOf(2, false), friendOf(3, true),
                                           friendOf(0, true), friendOf(4, true)};
    VHallModule::Inst()->mFriendListUpdateEvent(list);
    EXPECT_EQ(Tags(view), (std::vector<int>{1, 2, 3}));
    VFriend::Inst()->SetFriendList(list);
    ASSERT_TRUE(test::click(Center(view), "Panel_select/Image_alloron_bg"));  // online only, from the store
    EXPECT_EQ(Tags(view), std::vector<int>{1});

    VHallModule::Inst()->mFriendListUpdateEvent(std::vector<VFriendList>());
    EXPECT_TRUE(Visible(view, "Panel_players"));
    EXPECT_EQ(TextAt(Center(view), "Panel_players/Label_desc_0"), "No friends yet");
    EXPECT_FALSE(Visible(view, "Panel_players/Label_desc"));
}

TEST_F(SocialScreen, ClosingLeavesNoListenerActionOrNodeBehind) {
    Boot();
    const Holdings before = Hold();
    VSocialView* view = Open();
    ASSERT_TRUE(Pump([&] { return Rows(view).size() == 1; }));
    ASSERT_TRUE(Tab(view, "Button_message"));
    ASSERT_TRUE(Pump([&] { return Rows(view).size() == 1; }));
    ASSERT_TRUE(test::click(Center(view), "Deleting"));  // actions running
    ASSERT_TRUE(Tab(view, "Button_Add-friend"));
    VHallModule::Inst()->RequestPlayerDataInfo(1004);
    ASSERT_TRUE(Pump([&] { return view->getChildByName(VPlayerInfoView::kName) != nullptr; }));
    EXPECT_NE(Hold().Text(), before.Text());

    // The profile lies over the screen: the first click closes it, the second the screen.
    ASSERT_TRUE(test::click(Center(view), "Button_3"));
    EXPECT_EQ(view->getChildByName(VPlayerInfoView::kName), nullptr);
    ASSERT_TRUE(test::click(Center(view), "Button_3"));
    test::stepFrames(2);
    EXPECT_EQ(Hold().Text(), before.Text());
    EXPECT_EQ(opener->getChildByName(VSocialView::kName), nullptr);

    // The background closes it too.
    view = Open();
    ASSERT_TRUE(test::tapAt(Vec2(20, 20)));  // outside the dialog
    test::stepFrames(2);
    EXPECT_EQ(Hold().Text(), before.Text());
}

}  // namespace
