// The lobby and shop modules against the local server in-process (the lobby and the table server, as
// the program runs them): the app boots, logs in as the packaged guest, and each request's answer
// comes from the server's lobby data, which the claims, sign-ins, exchanges, purchases and bank moves
// change for the next request; the room templates are the table server's.
#include <climits>

#include "App/VGame.h"
#include "LobbyFixture.h"
#include "Modules/VFriend.h"
#include "Modules/VLoginModule.h"
#include "Platform/VBillingManager.h"
#include "Stage/Log.h"
#include "UI/VReconnect.h"
#include "VAppAgainstServer.h"
#include "VRawLoginClient.h"
#include "VServerLobby.h"

namespace {

constexpr const char* kSalt = "lobby-test-salt-1";
constexpr const char* kGuest = "guid-test-device";  // player 1001 of the packaged lobby data

class LobbyServer : public VAppAgainstServer {
protected:
    LobbyServer() {
        options.salt = kSalt;
        options.deviceGuid = kGuest;
        options.storePublicKey = "MIIBtestkey";
        options.lobbyData = true;
        options.tables = true;
    }

    // Logs in as the guest; the lobby opens, the player data and the sign-in awards arrive.
    void LoginGuest() {
        int awards = 0;
        ASSERT_TRUE(LogInPackagedGuest(10, &awards));
        ASSERT_EQ(awards, 1);
        trace.Take();
    }
    // Sends through `call` and pumps until the trace has something, then a little longer for
    // whatever follows in the same burst (the server answers a request at once).
    std::string Ask(const std::function<void()>& call) {
        trace.Take();
        const size_t before = Lines().size();
        call();
        Pump([&] { return Lines().size() > before && !Waiting(); });
        const size_t sent = Lines().size();
        Pump([&] { return Lines().size() == sent; }, 0.05);
        Pump([] { return false; }, 0.05);
        return trace.Take();
    }

    SignalTrace trace;
};

// A second client of its own, logging in with a correct signature.
class RawClient : public VRawLoginClient {
public:
    using VRawLoginClient::VRawLoginClient;
    bool Login(const std::string& account) { return VRawLoginClient::Login(account, kSalt); }
};

TEST_F(LobbyServer, AfterTheLoginThePlayerDataArriveAndTheDailyAwardsOpen) {
    int signViews = 0;
    VHallModule::Inst()->mOpenSignViewEvent.Add([&] { ++signViews; }, this);
    LoginGuest();
    const VPlayerData& me = VLocalPlayer::Inst()->GetData();
    EXPECT_EQ(me.Base.Name, "Guest 1001");
    EXPECT_EQ(me.Base.Gold, 30000);
    EXPECT_EQ(me.Sign.SignDays, 2);
    EXPECT_EQ(signViews, 1);
    EXPECT_EQ(VHallModule::Inst()->GetNewMailNum(), 1);  // one unread mail announced
    EXPECT_EQ(VMallModule::Inst()->GetVipTemplates().size(), 4u);
    EXPECT_EQ(VMallModule::Inst()->GetEmojiCost(), 10);
    VHallModule::Inst()->mOpenSignViewEvent.Remove(this);
}

TEST_F(LobbyServer, SigningInChangesTheServersRecordOnce) {
    LoginGuest();
    VHallModule* h = VHallModule::Inst();
    // The sign-in popup the login opened closes itself on the accepted sign-in.
    EXPECT_EQ(Ask([h] { h->RequestSign(); }), "sign 0; closeSign; gold 31500");
    EXPECT_EQ(VLocalPlayer::Inst()->GetSignData().SignDays, 3);
    EXPECT_EQ(Ask([h] { h->RequestSign(); }), "sign 1");
    EXPECT_EQ(Ask([h] { h->RequestDailyAwardData(); }), "openSign; signAwards 7 1");
    EXPECT_TRUE(VLocalPlayer::Inst()->GetSignData().SignedToday);
    EXPECT_EQ(VLocalPlayer::Inst()->GetSignData().SignDays, 3);
}

TEST_F(LobbyServer, AMailAttachmentIsCreditedOnceAndOnlyASuccessMarksIt) {
    LoginGuest();
    VHallModule* h = VHallModule::Inst();
    EXPECT_EQ(Ask([h] { h->RequestMailList(); }), "mailNew 0; mailList 2");
    ASSERT_EQ(h->GetMailList().size(), 2u);
    EXPECT_EQ(h->GetMailList()[0].MailId, 501);
    EXPECT_EQ(Ask([h] { h->RequestMailRead(0); }), "mailRead 0");
    EXPECT_EQ(Ask([h] { h->RequestMailItem(0); }), "mailItem 0; gold 31000; diamond 505");
    EXPECT_TRUE(Shows("mail_receive_item_success"));
    // Claimed again: the server refuses, and the client shows no success.
    EXPECT_EQ(Ask([h] { h->RequestMailItem(0); }), "");
    // A mail without attachments is refused too; the list as the server now keeps it.
    h->GetMailList()[0].Taken = false;  // whatever the client believes
    EXPECT_EQ(Ask([h] { h->RequestMailItem(1); }), "");
    EXPECT_FALSE(h->GetMailList()[1].Taken);
    EXPECT_EQ(Ask([h] { h->RequestMailList(); }), "mailNew 0; mailList 2");
    EXPECT_TRUE(h->GetMailList()[0].Taken);
    EXPECT_TRUE(h->GetMailList()[0].Read);
    EXPECT_EQ(VLocalPlayer::Inst()->GetGold(), 31000);
}

TEST_F(LobbyServer, ProfileTemplatesAndRankingsComeFromTheServersData) {
    LoginGuest();
    VHallModule* h = VHallModule::Inst();
    EXPECT_EQ(Ask([h] { h->RequestChangePlayerName("Zed"); }), "nameResult 0");
    EXPECT_EQ(Ask([h] { h->RequestChangePlayerName(""); }), "nameResult 1");
    EXPECT_EQ(Ask([h] { h->RequestChangePlayerSex(3); }), "sexResult 1");
    EXPECT_EQ(Ask([h] { h->RequestChangePlayerFieldSign("hi"); }), "signResult 0");
    h->SetHeadImagePath("https://img.example/1001.jpg");
    EXPECT_EQ(Ask([h] { h->RequestChangePlayerIcon(h->GetHeadImagePath()); }), "icon");
    EXPECT_EQ(VLocalPlayer::Inst()->GetIcon(), "https://img.example/1001.jpg");
    // Not signed in today: the fresh record asks for the awards again.
    EXPECT_EQ(Ask([h] { h->RequestUpdatePlayerStatus(); }), "playerData Zed; openSign; signAwards 7 1");
    EXPECT_EQ(Ask([h] { h->FeedBack("great"); }), "");
    EXPECT_TRUE(Shows("feed_back_success"));

    h->mQuickStart = false;
    EXPECT_EQ(Ask([h] { h->RequestRoomTemplates(); }), "openRoom");
    EXPECT_EQ(h->GetRoomTplNum(9), 3);
    EXPECT_EQ(h->GetRoomTplNum(5), 2);
    EXPECT_EQ(Ask([h] { h->RequestSNGTemplates(); }), "openSNG");
    EXPECT_EQ(h->GetSNGTplNum(9, true), 1);
    // Quick start with 30000 gold: the first table whose maximum buy-in reaches 10000; the table
    // server seats the player there, so the lobby closes for the table.
    h->mQuickStart = true;
    // (the table screen, now open, asks for the friend list)
    EXPECT_EQ(Ask([h] { h->RequestRoomTemplates(); }), "closeHall; friendList 1");
    EXPECT_TRUE(Pump([this] { return Count("CSPPlayerGameEnter") == 1; }));

    // Gold ranking: Whale, Ana, the guest, Bo.
    EXPECT_EQ(Ask([h] { h->RequestRank(ERankType_TotalGold); }), "rank 4 own 3");
    EXPECT_EQ(Ask([h] { h->RequestRank(ERankType_TotalGold); }), "rank 4 own 3");
    EXPECT_EQ(Count("CSPRankList"), 1);  // the second was served from the cache
}

TEST_F(LobbyServer, FriendsSearchRequestsAndDeletionsChangeBothSides) {
    LoginGuest();
    VHallModule* h = VHallModule::Inst();
    EXPECT_EQ(Ask([h] { h->RequestUpdateFriendList(4242); }),
              "friendList 1");  // the session's list, not 4242's
    EXPECT_EQ(VFriend::Inst()->GetFriendList()[0].Name, "Ana");
    EXPECT_EQ(Ask([h] { h->RequestUpdateMessageList(1001); }), "messageList 1");
    EXPECT_EQ(Ask([h] { h->RequestSearchForFriend(1003); }), "search Bo  1003 0");
    EXPECT_EQ(Ask([h] { h->RequestSearchForFriend(1001); }), "");
    EXPECT_TRUE(Shows("friend_self"));
    EXPECT_EQ(Ask([h] { h->RequestSearchForFriend(77); }), "");
    EXPECT_TRUE(Shows("player_unexist"));
    // Bo asked first, so this accepts.
    EXPECT_EQ(Ask([h] { h->RequestFriend(1003); }), "friendResponse 10 1003 Bo");
    EXPECT_EQ(Ask([h] { h->RequestFriend(1003); }), "friendResponse 3 0 Bo");
    EXPECT_EQ(Ask([h] { h->RequestUpdateMessageList(1001); }), "messageList 0");
    EXPECT_EQ(Ask([h] { h->RequestUpdateFriendList(1001); }), "friendList 2");
    EXPECT_EQ(Ask([h] { h->RequestPlayerDataInfo(1004); }), "playerInfo Whale 0");
    EXPECT_EQ(Ask([h] { h->RequestDeleteFriend(1002); }), "deleteFriend 1002");
    EXPECT_EQ(Ask([h] { h->RequestDeleteFriend(1002); }), "");
    EXPECT_EQ(Ask([h] { h->RequestUpdateFriendList(1001); }), "friendList 1");
    // Bo is a friend now, but not online.
    EXPECT_EQ(Ask([h] { h->RequestInviteFriend(1003, 5, 100, 0); }), "");
    EXPECT_TRUE(Shows("friend_offline"));
}

TEST_F(LobbyServer, AnInvitationReachesAFriendWhoIsOnline) {
    LoginGuest();
    RawClient ana(server->Port());
    ASSERT_TRUE(ana.Login("friend-ana"));
    ASSERT_TRUE(Pump([this] { return Count("send #2 SCPPlayerData") == 1; }));
    VHallModule* h = VHallModule::Inst();
    EXPECT_EQ(Ask([h] { h->RequestInviteFriend(1002, 5, 100, 0); }), "");
    EXPECT_TRUE(Shows("friend_invite_success"));
    EXPECT_TRUE(Pump([this] { return Count("send #2 SCPInviteMessage") == 1; }));
    h->SetCanBeInvite(false);
    EXPECT_TRUE(Pump([this] { return Count("CSPSetInviteBlock") == 1; }));
}

TEST_F(LobbyServer, ExchangesAndTheWheelMoveTheServersBalances) {
    LoginGuest();
    VMallModule* m = VMallModule::Inst();
    EXPECT_EQ(Ask([m] { m->RequestExchange(10); }), "gold 31000; diamond 490");
    EXPECT_TRUE(Shows("exchange_ok"));
    EXPECT_EQ(Ask([m] { m->RequestExchange(491); }), "");
    EXPECT_TRUE(Shows("exchange_no_diamond"));
    EXPECT_EQ(Ask([m] { m->RequestExchange(-5); }), "");
    EXPECT_EQ(Ask([m] { m->RequestExchange(LLONG_MAX); }), "");
    EXPECT_EQ(VLocalPlayer::Inst()->GetDiamond(), 490);

    EXPECT_EQ(Ask([m] { m->RequestLuckDrawData(); }), "wheel 4 5000 3");
    EXPECT_EQ(Ask([m] { m->RequestDoLuckDraw(); }), "spin 0 1; gold 32000");
    EXPECT_EQ(Ask([m] { m->RequestDoLuckDraw(); }), "spin 0 2; diamond 495");
    EXPECT_EQ(Ask([m] { m->RequestDoLuckDraw(); }), "spin 0 3; gold 37000");
    EXPECT_EQ(Ask([m] { m->RequestDoLuckDraw(); }), "spin 3 0");
    EXPECT_EQ(Ask([m] { m->RequestLuckDrawData(); }), "wheel 4 5000 0");
}

TEST_F(LobbyServer, TheBankKeepsTheAccountAndItsCashOutOrders) {
    LoginGuest();
    VMallModule* m = VMallModule::Inst();
    EXPECT_EQ(Ask([m] { m->RequestBankInfo(); }), "bankInfo");
    EXPECT_EQ(m->GetExchangeDiamondMin(), 100);
    EXPECT_TRUE(m->GetEnabledBankExchange());
    EXPECT_TRUE(m->GetBankExchangeRecord().empty());
    EXPECT_EQ(Ask([m] { m->RequestChangeBankAccountInfo("DE99 1", "Guest", "g@example.org"); }), "");
    EXPECT_EQ(Ask([m] { m->RequestBankExchange(99); }), "bankExchange 1 ");
    EXPECT_EQ(Ask([m] { m->RequestBankExchange(600); }), "bankExchange 1 ");
    const std::string placed = Ask([m] { m->RequestBankExchange(200); });
    EXPECT_EQ(placed.rfind("bankExchange 0 B", 0), 0u) << placed;
    EXPECT_NE(placed.find("diamond 300"), std::string::npos) << placed;
    EXPECT_EQ(Ask([m] { m->RequestBankInfo(); }), "bankInfo");
    ASSERT_EQ(m->GetBankExchangeRecord().size(), 1u);
    const std::string id = m->GetBankExchangeRecord()[0].OrderId;
    EXPECT_EQ(m->GetBankAccountInfo().Account, "DE99 1");
    EXPECT_EQ(Ask([m, id] { m->RequestCancelBankExchange(id); }), "bankCancel " + id + "; diamond 500");
    EXPECT_EQ(Ask([m, id] { m->RequestCancelBankExchange(id); }), "");
    EXPECT_EQ(Ask([m] { m->RequestBankInfo(); }), "bankInfo");
    EXPECT_EQ(m->GetBankExchangeRecord()[0].Status, 3);
}

TEST_F(LobbyServer, APurchaseIsReportedCreditedOnceAndConsumedWhateverTheVerdict) {
    LoginGuest();
    VMallModule* m = VMallModule::Inst();
    EXPECT_EQ(Ask([m] { m->RequestMall(); }), "mall 4");
    EXPECT_TRUE(stage::LogRecorder::contains("Query GooglePay Orders..."));
    stage::LogRecorder::clear();
    EXPECT_EQ(Ask([m] { m->RequestMallBuy("diamond_60", 1); }), "");
    EXPECT_TRUE(
        stage::LogRecorder::contains("Billing~~1~~~~~~PurchaseItem ItemId = diamond_60 payload = 1:1001"));

    // The store finished the purchase; the agent reports it as the native callback would.
    VBillingAgentGooglePay* agent = VBillingAgentGooglePay::Current();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(Ask([agent] { agent->Exchange("diamond_60", "GPA.1", "1:1001", "sig", "json"); }),
              "diamond 560");
    EXPECT_TRUE(Pump([this] { return Count("CSPPayResultNotify") == 1; }));
    EXPECT_TRUE(stage::LogRecorder::contains("Billing~~3~~~~~~ConsumeItem ItemId = diamond_60 payload = 1"));
    stage::Scene* scene = stage::Director::getInstance()->getRunningScene();
    const size_t withNotice = scene->getChildrenCount();

    // The same report again, an order of another product and an unknown order: refused, nothing
    // credited, each still consumed.
    stage::LogRecorder::clear();
    EXPECT_EQ(Ask([agent] { agent->Exchange("diamond_60", "GPA.1", "1:1001", "sig", "json"); }), "");
    EXPECT_EQ(Ask([m] { m->RequestMallBuy("gold_50000", 1); }), "");
    EXPECT_EQ(Ask([agent] { agent->Exchange("diamond_700", "GPA.2", "2:1001", "sig", "json"); }), "");
    EXPECT_EQ(Ask([agent] { agent->Exchange("diamond_60", "GPA.3", "no-colon", "sig", "json"); }), "");
    EXPECT_EQ(Count("purchase report refused"), 3);
    EXPECT_EQ(scene->getChildrenCount(), withNotice);  // no second reward notice
    int consumed = 0;
    for (const std::string& line : stage::LogRecorder::texts())
        consumed += line.rfind("Billing~~3~~", 0) == 0;
    EXPECT_EQ(consumed, 3);
    EXPECT_EQ(VLocalPlayer::Inst()->GetDiamond(), 560);
    // The order of the refused report is still open for its own product.
    EXPECT_EQ(Ask([agent] { agent->Exchange("gold_50000", "GPA.4", "2:1001", "sig", "json"); }),
              "gold 80000");
}

TEST_F(LobbyServer, TheOlderConnectionHearsOfTheDuplicateLoginAndNeverReconnects) {
    LoginGuest();
    RawClient other(server->Port());
    ASSERT_TRUE(other.Login(kGuest));
    ASSERT_TRUE(Pump([] { return Shows("duplicate_login"); }));
    EXPECT_EQ(Count("send #1 SCPDisconnect"), 1);
    EXPECT_EQ(Count("send #2 SCPDisconnect"), 0);
    // The server drops everyone: the old session does not try again.
    server->Post("drop");
    ASSERT_TRUE(Pump([] { return !VGame::Inst()->GetSession()->IsConnected(); }));
    Pump([] { return false; }, 0.3);
    EXPECT_EQ(stage::Director::getInstance()->getRunningScene()->getChildByName("VReconnect"), nullptr);
    EXPECT_EQ(Count("client #3 connected"), 0);
}

TEST_F(LobbyServer, AnAccountSwitchLeavesNothingOfTheOldAccountsLobbyAndShop) {
    LoginGuest();
    VHallModule* h = VHallModule::Inst();
    VMallModule* m = VMallModule::Inst();
    Ask([h] { h->RequestMailList(); });
    Ask([h] { h->RequestRank(ERankType_TotalGold); });
    Ask([m] { m->RequestChangeBankAccountInfo("DE99 1", "Guest", "g@example.org"); });
    Ask([m] { m->RequestBankExchange(200); });
    Ask([m] { m->RequestBankInfo(); });
    ASSERT_EQ(h->GetMailList().size(), 2u);
    ASSERT_EQ(m->GetBankExchangeRecord().size(), 1u);

    // The settings screen's switch: forget the credentials, close the lobby, open the start-up.
    VLoginModule::Inst()->SetLoginOne(true);
    h->CloseHallView();
    EXPECT_TRUE(h->GetMailList().empty());
    EXPECT_EQ(h->GetNewMailNum(), 1);  // the mail button asks the server again
    EXPECT_TRUE(m->GetBankAccountInfo() == VBankAccountInfo());
    EXPECT_TRUE(m->GetBankExchangeRecord().empty());
    const int ranksBefore = Count("CSPRankList");
    EXPECT_EQ(Ask([h] { h->RequestRank(ERankType_TotalGold); }), "rank 4 own 3");
    EXPECT_EQ(Count("CSPRankList"), ranksBefore + 1);  // asked, not served from the old cache

    // The next account sees its own data.
    VLoginModule::Inst()->LoginWithToken("whale", "Whale", "");
    ASSERT_TRUE(Pump([] { return VLocalPlayer::Inst()->GetAccountId() == 1004; }));
    Ask([m] { m->RequestBankInfo(); });
    EXPECT_EQ(m->GetBankAccountInfo().Account, "DE00 1234");
    ASSERT_EQ(m->GetBankExchangeRecord().size(), 1u);
    EXPECT_EQ(m->GetBankExchangeRecord()[0].OrderId, "B900");
}

}  // namespace

namespace {

TEST(LobbyData, ABrokenFileIsRefusedWithItsReasonAndChangesNothing) {
    VServerLobby lobby;
    std::string error;
    ASSERT_TRUE(lobby.LoadText("<lobby><player account=\"a\" id=\"5\" gold=\"7\"/></lobby>", &error))
        << error;
    struct Case {
        const char* text;
        const char* reason;
    };
    for (const Case& c :
         {Case{"<lobby><player", "does not parse"}, Case{"<shop/>", "root element"},
          Case{"<lobby><player account=\"\" id=\"5\"/></lobby>", "needs an account"},
          Case{"<lobby><player account=\"b\" id=\"0\"/></lobby>", "needs an account"},
          // The rooms are the table server's: a second list here is refused.
          Case{"<lobby><room id=\"1\" bigBlind=\"20\"/></lobby>", "belongs in the table server"},
          // One id per account.
          Case{"<lobby><player account=\"b\" id=\"6\"/><player account=\"c\" id=\"6\"/></lobby>",
               "comes twice"},
          Case{"<lobby><player account=\"b\" id=\"6\"/><player account=\"b\" id=\"7\"/></lobby>",
               "comes twice"}}) {
        error.clear();
        EXPECT_FALSE(lobby.LoadText(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    ASSERT_NE(lobby.FindPlayer("a"), nullptr);
    EXPECT_EQ(lobby.FindPlayer("a")->data.Base.Gold, 7);
    EXPECT_FALSE(lobby.Load("/nonexistent/lobby.xml", &error));
    EXPECT_TRUE(lobby.Load(VT_LOBBY_DATA, &error)) << error;
    EXPECT_EQ(lobby.FindPlayer(1004)->account, "whale");
}

}  // namespace
