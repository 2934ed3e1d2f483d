// The three screens against the local game server in-process, after a real guest login: the
// requests each action sends, the server's answers on the screen, and the account switch.
#include "Core/VHelper.h"
#include "Modules/VFriend.h"
#include "Packets/VPlayerPackets.h"
#include "ScreensFixture.h"

using namespace stage;

namespace {

class ScreensOnServer : public ServerScreens {
protected:
    // The guest login has to succeed before any test runs, since each of them relies on account
    // 1001 being the local player.
    void SetUp() override {
        ServerScreens::SetUp();
        ASSERT_TRUE(LoginAsGuest(1001));
    }
};

// ---- settings ----

TEST_F(ScreensOnServer, SwitchingAccountGoesBackToTheStartAndTheNextLoginSeesNothingOfTheLastOne) {
    // The test first fills everything an account can leave behind and asserts that it is there;
    // otherwise the checks for emptiness after the switch would prove nothing.
    VHallModule* h = VHallModule::Inst();
    // The guest's mail, friends, friend requests and an invitation from Ana, who is online.
    VMailView* mail = OpenMail();
    ASSERT_TRUE(Await("CSPMailList"));
    ASSERT_EQ(Widget<ui::ListView>(mail, "Panel_root/Panel_center_0/ListView_1")->getItemCount(), 2u);
    mail->removeFromParent();
    h->RequestUpdateFriendList(1001);
    ASSERT_TRUE(Await("CSPFriendListUpdate"));
    h->RequestUpdateMessageList(1001);
    ASSERT_TRUE(Await("CSPMessageList"));
    // A second client logs in to the same server as Ana, so the invitation travels through the
    // server like a real one.
    OtherPhone ana(server->Port());
    ASSERT_TRUE(ana.Login("friend-ana", kSalt));
    // The invitation is sent only after the server's log shows the player data going out to Ana,
    // so her login is complete by then.
    ASSERT_TRUE(Pump([this] { return Count("send #2 SCPPlayerData") == 1; }));
    CSPInviteFriend invite;
    invite.FriendId = 1001;
    invite.RoomId = 5;
    invite.BigBlind = 100;
    ASSERT_TRUE(ana.Send(invite));
    // The invitation arrives on its own, so the test pumps until it stands beside the friend
    // request that came with the message list.
    ASSERT_TRUE(Pump([] { return VFriend::Inst()->GetMessageList().size() == 2; }));
    ASSERT_EQ(VFriend::Inst()->GetFriendList().size(), 1u);
    ASSERT_TRUE(h->GetHasMessage());
    // The flag is set by hand so that finding it false after the switch shows a real reset.
    VFriend::Inst()->SetHasRequestMsg(true);
    // The rankings stay open below the settings, so the switch has to clear away more than the
    // screen it was pressed on.
    OpenRankings();
    ASSERT_TRUE(Await("CSPRankList"));

    Settings::getInstance()->setBoolForKey("Music", true);
    VAudio::PlayBkgMusic();
    // Checks that the music really plays, or its silence after the switch would mean nothing.
    ASSERT_TRUE(AudioEngine::getInstance()->isBackgroundMusicPlaying());
    VSettingView* settings = OpenSettings();
    ASSERT_NE(settings, nullptr);
    // Taken before the switch and compared at the very end: neither the switch nor the next login
    // may send this packet.
    const int gameLeaves = Count("CSPPlayerGameLeave");
    ASSERT_TRUE(test::click(Widget(settings, "Panel_root/Panel_center/ListView/switch-account")));

    // Back at the start: the lobby and the screens on it are gone, the music too.
    EXPECT_EQ(lobby, nullptr);
    EXPECT_EQ(scene->getChildByName("VHallView"), nullptr);
    ASSERT_NE(StartupScreen(), nullptr);
    EXPECT_FALSE(AudioEngine::getInstance()->isBackgroundMusicPlaying());
    EXPECT_EQ(VLocalPlayer::Inst()->GetState(), PlayerState_Startup);
    EXPECT_TRUE(VLoginModule::Inst()->IsFirstLogin());
    // Nothing of the guest is kept for the next account.
    EXPECT_TRUE(h->GetMailList().empty());
    // The reset value is 1 and not 0. With a new mail counted, the next account's mail box asks
    // the server instead of showing a cached list, as the request awaited below confirms.
    EXPECT_EQ(h->GetNewMailNum(), 1);
    EXPECT_TRUE(VFriend::Inst()->GetFriendList().empty());
    EXPECT_TRUE(VFriend::Inst()->GetMessageList().empty());
    EXPECT_FALSE(VFriend::Inst()->GetHasRequestMsg());
    EXPECT_EQ(VFriend::Inst()->GetFriendRefreshTime(), 0);
    EXPECT_FALSE(h->GetHasMessage());
    test::stepFrames(2);
    // Both sizes are unsigned, so the sum is zero only when neither signal has a listener left.
    EXPECT_EQ(h->mRankListEvent.Size() + h->mMailListEvent.Size(), 0u);  // the screens are gone

    // The next login, on the same phone, as Bo.
    Settings::getInstance()->setStringForKey("DeviceGuid", "friend-bo");
    ASSERT_TRUE(LoginAsGuest(1003));
    EXPECT_EQ(StartupScreen(), nullptr);
    // The guest's request is already in the log, so the new one is awaited as one more than the
    // count before opening.
    const int mailLists = Count("CSPMailList");
    mail = OpenMail();
    ASSERT_TRUE(Await("CSPMailList", mailLists + 1));  // asked, not the guest's cached list
    auto* empty = Widget(mail, "Panel_root/Panel_center_0/Text_21");
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(Widget<ui::ListView>(mail, "Panel_root/Panel_center_0/ListView_1")->getItemCount(), 0u);
    const int ranks = Count("CSPRankList");
    VRankListView* rank = OpenRankings();
    ASSERT_TRUE(Await("CSPRankList", ranks + 1));
    // The own row carries the new account's id, so nothing of the guest's ranking is shown in it.
    EXPECT_EQ(Widget(rank, "Panel_cell")->getTag(), 1003);
    EXPECT_TRUE(VFriend::Inst()->GetMessageList().empty());
    h->RequestUpdateFriendList(1003);
    // The guest's request was the first in the log and this one is the second. Waiting for one
    // only would return before the new answer.
    ASSERT_TRUE(Await("CSPFriendListUpdate", 2));
    EXPECT_TRUE(VFriend::Inst()->GetFriendList().empty());
    EXPECT_EQ(Count("CSPPlayerGameLeave"), gameLeaves);
}

TEST_F(ScreensOnServer, TheInvitationChoiceIsSentOnceOnClosingAndOnlyWhenItsSwitchWasUsed) {
    const std::string invitePath =
        "Panel_root/Panel_center/ListView/Panel_options/Image_bg_invite/btn_switcher";
    const std::string close = "Panel_root/Panel_center/Button_1";
    // Untouched: nothing sent.
    VSettingView* view = OpenSettings();
    // Another switch on the same screen is used, to show that only the invitation switch causes
    // the packet.
    ASSERT_TRUE(test::click(Widget(view,
                                   "Panel_root/Panel_center/ListView/Panel_options/Image_bg_audio/"
                                   "btn_switcher_0_0")));
    ASSERT_TRUE(test::click(Widget(view, close)));
    // Twice: the unchanged choice, once.
    view = OpenSettings();
    // Two presses lead back to accepting. The choice is still sent, because what counts is that
    // the switch was used and not that its value changed.
    ASSERT_TRUE(test::click(Widget(view, invitePath)));
    ASSERT_TRUE(test::click(Widget(view, invitePath)));
    EXPECT_EQ(Count("CSPSetInviteBlock"), 0);  // not before the close
    ASSERT_TRUE(test::click(Widget(view, close)));
    ASSERT_TRUE(Await("CSPSetInviteBlock AcceptInvites=true"));
    // Once: refused from now on, and Ana hears so.
    view = OpenSettings();
    // The screen opens with invitations accepted, so a single press turns them off.
    ASSERT_TRUE(test::click(Widget(view, invitePath)));
    ASSERT_TRUE(test::click(Widget(view, close)));
    ASSERT_TRUE(Await("CSPSetInviteBlock AcceptInvites=false"));
    // The three openings sent 0, 1 and 1 packets, so 2 in all.
    EXPECT_EQ(Count("CSPSetInviteBlock"), 2);

    OtherPhone ana(server->Port());
    ASSERT_TRUE(ana.Login("friend-ana", kSalt));
    ASSERT_TRUE(Pump([this] { return Count("send #2 SCPPlayerData") == 1; }));
    CSPInviteFriend invite;
    invite.FriendId = 1001;
    ASSERT_TRUE(ana.Send(invite));
    ASSERT_TRUE(Pump([this] { return Count("send #2 SCPInviteMessage Result=8") == 1; }));
    // The answer to Ana has been logged by now. Settling gives an invitation passed on by mistake
    // the time to arrive before the list is looked at.
    Settle();
    // The empty list has to be tested first, since back() must not be called on it. A last message
    // of another type is allowed.
    EXPECT_TRUE(VFriend::Inst()->GetMessageList().empty() ||
                VFriend::Inst()->GetMessageList().back().Type != VFriend::Message_Invitation);
}

// ---- rankings ----

TEST_F(ScreensOnServer, TheFourBoardsComeFromTheServerIntoTheSameRows) {
    VRankListView* view = OpenRankings();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(Await("CSPRankList RankType=0"));
    auto* list = Widget<ui::ListView>(view, "ListView_1");
    ASSERT_EQ(list->getItemCount(), 4u);
    // A copy of the row pointers, kept to show that later boards fill the same widgets instead of
    // building new ones.
    std::vector<ui::Widget*> rows = list->getItems();
    // Joins the names in list order, so one comparison checks the order and the number of rows
    // together.
    auto names = [&] {
        std::string out;
        for (ui::Widget* row : list->getItems())
            out += test::find<ui::Text>(row, "Panel_1/Label_name")->getString() + ";";
        return out;
    };
    auto amount = [&](long i) { return test::find<ui::Text>(list->getItem(i), "Text_2")->getString(); };
    auto ownRank = [&] { return Widget<ui::TextBMFont>(view, "Panel_cell/BitmapLabel_rank")->getString(); };
    EXPECT_EQ(names(), "Whale;Ana;Guest 1001;Bo;");
    EXPECT_EQ(amount(0), VHelper::GetChipNumShow(9000000));
    // The guest's name stands third in the list, and the own row must agree with that.
    EXPECT_EQ(ownRank(), "3");
    EXPECT_EQ(Widget(view, "Panel_cell")->getTag(), 1001);
    EXPECT_EQ(list->getItem(0)->getTag(), 1004);

    struct Board {
        const char* tab;
        int type;
        const char* names;
        long long first;
    };
    // The names are the same on all four boards, so the first amount is what tells them apart. The
    // last entry returns to type 0, which was loaded on opening and must come from the cache.
    const Board boards[] = {
        {"Button_max_win", 1, "Whale;Ana;Guest 1001;Bo;", 2500000},
        {"Button_today_win", 2, "Whale;Ana;Guest 1001;Bo;", 400000},
        {"Button_total_win", 3, "Whale;Ana;Guest 1001;Bo;", 12000000},
        {"Button_total_chips", 0, "Whale;Ana;Guest 1001;Bo;", 9000000},
    };
    for (const Board& b : boards) {
        SCOPED_TRACE(b.tab);
        const int before = Count("CSPRankList");
        ASSERT_TRUE(test::click(Widget(view, std::string("Panel_root/Panel_center/Panel_menus/") + b.tab)));
        // For a cached board nothing may be pending at all, in which case the wait ends at once.
        Pump([] { return !Waiting(); });
        Settle();
        // Each board is asked once; the cache serves the board seen already.
        EXPECT_EQ(Count("CSPRankList RankType=" + std::to_string(b.type)), 1);
        // A board seen for the first time adds one request and a cached one adds none, so the
        // count may grow by at most one.
        EXPECT_LE(Count("CSPRankList"), before + 1);
        EXPECT_EQ(names(), b.names);
        EXPECT_EQ(amount(0), VHelper::GetChipNumShow(b.first));
        EXPECT_EQ(list->getItems(), rows);
        for (long i = 0; i < 3; ++i) {
            // The rows have been filled several times by now, so a badge added without removing
            // the old one would make this more than 1.
            int badges = 0;
            for (Node* child : rows[static_cast<size_t>(i)]->getChildren())
                badges += child->getName() == VRankListView::kBadgeName;
            EXPECT_EQ(badges, 1) << i;
        }
        EXPECT_EQ(test::find<ui::TextBMFont>(rows[3], "BitmapLabel_rank")->getString(), "4");
    }
    // The selected tab again: asked again, from the cache.
    const int before = Count("CSPRankList");
    int answers = 0;
    // The address of `answers` serves as the key under which the listener is added and later
    // removed. The listener writes to a local variable, so it has to be removed before the test
    // ends.
    VHallModule::Inst()->mRankListEvent.Add(
        [&](const std::vector<VRankData>&, const VRankData&) { ++answers; }, &answers);
    ASSERT_TRUE(test::click(Widget(view, "Panel_root/Panel_center/Panel_menus/Button_total_chips")));
    Settle();
    // One answer without a new request shows that the press was served from the cache.
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(Count("CSPRankList"), before);
    VHallModule::Inst()->mRankListEvent.Remove(&answers);
}

TEST_F(ScreensOnServer, TouchingARankRowAsksForThatPlayerAndOpensTheProfile) {
    std::vector<std::string> opened;
    VRankListView::SetProfileOpener([&](Node*, const VPlayerData* other, bool isFriend) {
        opened.push_back(other ? other->Base.Name + (isFriend ? " friend" : " stranger") : "own");
    });
    VRankListView* view = OpenRankings();
    ASSERT_TRUE(Await("CSPRankList"));
    auto* list = Widget<ui::ListView>(view, "ListView_1");
    ASSERT_TRUE(test::tap(list->getItem(1)));  // Ana, a friend of the guest
    ASSERT_TRUE(Await("CSPRequestPlayerInfo AccountId=1002"));
    // The profile opens only when the server's answer arrives, so the test has to pump after the
    // request was seen.
    ASSERT_TRUE(Pump([&] { return !opened.empty(); }));
    EXPECT_EQ(opened, std::vector<std::string>{"Ana friend"});
    ASSERT_TRUE(test::tap(Widget(view, "Panel_cell")));
    // Nothing is pumped between the tap and this check: the own profile needs no answer from the
    // server.
    EXPECT_EQ(opened.back(), "own");
}

// ---- mail ----

TEST_F(ScreensOnServer, TheMailListComesFromTheServerAndOpeningAMailMarksItRead) {
    VMailView* view = OpenMail();
    ASSERT_TRUE(Await("CSPMailList"));
    auto* list = Widget<ui::ListView>(view, "Panel_root/Panel_center_0/ListView_1");
    ASSERT_EQ(list->getItemCount(), 2u);
    // The newest mail comes first, so "Welcome", index 0 in the module's list, is the second row
    // and carries the tag 0.
    Node* welcome = list->getItem(1);
    EXPECT_EQ(welcome->getTag(), 0);
    EXPECT_EQ(test::find<ui::Text>(welcome, "Label_title")->getString(), "Welcome");
    EXPECT_EQ(test::find<ui::TextBMFont>(welcome, "Image_icon_bg/BitmapFontLabel_2")->getString(), "1000");
    EXPECT_TRUE(test::find(welcome, "Image_1")->isVisible());
    EXPECT_FALSE(test::find(list->getItem(0), "Image_1")->isVisible());  // "News" was read

    ASSERT_TRUE(test::tapAt(test::worldCentre(welcome) + Vec2(-200, 0)));
    ASSERT_TRUE(Await("CSPMailRead MailId=501"));
    EXPECT_TRUE(Widget(view, "Panel_root/Panel_77")->isVisible());
    EXPECT_FALSE(test::find(welcome, "Image_1")->isVisible());
    // The module's list must be marked as well as the row, since the next opening builds its rows
    // from that list.
    EXPECT_TRUE(VHallModule::Inst()->GetMailList()[0].Read);
    ASSERT_TRUE(test::click(Widget(view, "Panel_root/Panel_77")));
    // Read already: opening it asks again.
    ASSERT_TRUE(test::tapAt(test::worldCentre(welcome) + Vec2(-200, 0)));
    ASSERT_TRUE(Await("CSPMailRead MailId=501", 2));

    // The next opening of the mail box shows the cached list: nothing new was announced.
    ASSERT_TRUE(test::click(Widget(view, "Panel_root/Panel_center_0/Button_19")));
    const int lists = Count("CSPMailList");
    view = OpenMail();
    list = Widget<ui::ListView>(view, "Panel_root/Panel_center_0/ListView_1");
    // The rows are checked without waiting for anything, so they can only come from the list the
    // module already holds.
    EXPECT_EQ(list->getItemCount(), 2u);
    EXPECT_FALSE(test::find(list->getItem(1), "Image_1")->isVisible());
    // Gives an unwanted request the time to reach the server's log before the counts are compared.
    Settle();
    EXPECT_EQ(Count("CSPMailList"), lists);
}

TEST_F(ScreensOnServer, ClaimingAnAttachmentCreditsItOnceAndOnlyASuccessMarksTheRow) {
    VMailView* view = OpenMail();
    ASSERT_TRUE(Await("CSPMailList"));
    auto* list = Widget<ui::ListView>(view, "Panel_root/Panel_center_0/ListView_1");
    Node* welcome = list->getChildByTag(0);
    ASSERT_NE(welcome, nullptr);
    ASSERT_TRUE(test::find(welcome, "Button_check")->isVisible());
    EXPECT_FALSE(test::find(list->getChildByTag(1), "Button_check")->isVisible());  // no attachments

    ASSERT_TRUE(test::click(test::find(welcome, "Button_check")));
    ASSERT_TRUE(Await("CSPMailTakeItem MailId=501"));
    // The credit arrives after the request was logged, so the balance is awaited. The row is
    // checked only after that.
    ASSERT_TRUE(Pump([] { return VLocalPlayer::Inst()->GetDiamond() == 505; }));
    EXPECT_EQ(VLocalPlayer::Inst()->GetGold(), 31000);
    EXPECT_FALSE(test::find(welcome, "Button_check")->isVisible());
    EXPECT_TRUE(test::find(welcome, "Text_4")->isVisible());
    // The mail was never opened, yet claiming its attachment removes the unread mark too.
    EXPECT_FALSE(test::find(welcome, "Image_1")->isVisible());
    EXPECT_FALSE(Widget(view, "Panel_root/Panel_77")->isVisible());  // the claim opened no detail

    // A client that still believes the attachments wait: the server refuses, the row keeps its
    // button and nothing is credited.
    view->removeFromParent();
    // Only the client's list is changed, while the server still knows the mail as taken. The old
    // view is removed first, so that the new one builds its row from the changed entry and offers
    // the button again.
    VHallModule::Inst()->GetMailList()[0].Taken = false;
    view = OpenMail();
    list = Widget<ui::ListView>(view, "Panel_root/Panel_center_0/ListView_1");
    welcome = list->getChildByTag(0);
    ASSERT_TRUE(test::click(test::find(welcome, "Button_check")));
    ASSERT_TRUE(Await("CSPMailTakeItem MailId=501", 2));
    // Makes sure the refusal was really sent, so the unchanged row and balances below are the
    // outcome of a refused claim.
    EXPECT_NE(Count("SCPMailTakeItemResponse Result=1"), 0);
    EXPECT_TRUE(test::find(welcome, "Button_check")->isVisible());
    EXPECT_FALSE(test::find(welcome, "Text_4")->isVisible());
    // Both balances must equal those after the first claim, so the second one credited neither
    // gold nor diamonds.
    EXPECT_EQ(VLocalPlayer::Inst()->GetGold(), 31000);
    EXPECT_EQ(VLocalPlayer::Inst()->GetDiamond(), 505);
}

}  // namespace
