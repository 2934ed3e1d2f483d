// The account road from the shipped script, in one process against the local game server: the
// friends, a friend request accepted, a mail's attachments claimed, the rankings, the account switch
// in the settings, a second login and the quit prompt.
#include "Core/VLocalPlayer.h"
#include "HostRoadFixture.h"

namespace {

class AccountRoad : public HostRoadFixture {};

TEST_F(AccountRoad, FriendsMailRankingsAndASecondLoginAfterTheAccountSwitch) {
    // The lobby's data file knows this device as player 1001, with a friend, a friend request and mail.
    StartServer("guid-test-device");
    ASSERT_TRUE(Play(ReadScript("account-road.txt")));
    EXPECT_EQ(Logged("reached second-login"), 1);
    // The quit prompt's yes ends the app.
    EXPECT_TRUE(stage::Director::getInstance()->isEnded());
    for (const char* seen : {"screen opened: VSocialView", "screen opened: VMailView",
                             "screen opened: VRankListView", "screen opened: VSettingView", "toast: "})
        EXPECT_GE(Logged(seen), 1) << seen;
    EXPECT_EQ(CountServer("SCPLoginResponse Result=0"), 2);
    EXPECT_EQ(VLocalPlayer::Inst()->GetAccountId(), 1001);
    HaltServer();
    // What the server holds now: the request answered and the attachments taken.
    const VServerLobby::Player* me = lobby.FindPlayer(1001);
    ASSERT_NE(me, nullptr);
    EXPECT_TRUE(me->messages.empty());
    bool taken = false;
    for (const VMail& mail : me->mails) taken = taken || (mail.MailId == 501 && mail.Taken);
    EXPECT_TRUE(taken);
}

}  // namespace
