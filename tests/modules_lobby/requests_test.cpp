// Every lobby and shop request: the exact bytes it puts on the wire and whether it shows the waiting
// overlay; the rank cache at its boundary on the fake clock; the mail index rule.
#include "LobbyFixture.h"
#include "Modules/VGameModule.h"
#include "Packets/VMailRankPackets.h"
#include "Packets/VPlayerPackets.h"
#include "Packets/VShopPackets.h"
#include "Packets/VTablePackets.h"
#include "Stage/Log.h"
#include "Stage/Settings.h"
#include "VClock.h"

namespace {

// Drives the lobby, shop and game modules through their public request methods and reads what
// arrives at a connected session peer. A test builds the expected bytes with Make, then passes the
// call to ExpectSent or ExpectNothingSent, which run it and inspect the peer. Server answers are
// imitated by handing packets straight to the module handlers, as GiveMails and GiveRanks do, so
// lists and caches fill without network traffic. The modules are reached through a shared Inst(),
// so what one step leaves behind is seen by the next step of the same test, and the order of steps
// matters.
class Requests : public LobbyFixture {
protected:
    void SetUp() override {
        LobbyFixture::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body, so no request runs without a
        // connection.
        ASSERT_TRUE(peer.Connect());
    }
    // The call sends exactly `expected` and nothing more, and shows the overlay or not.
    void ExpectSent(const std::function<void()>& call, const VSessionPeer::Bytes& expected, bool overlay,
                    const std::string& what) {
        // Cleared before the call, so that an overlay left by the previous case is not counted for
        // this one.
        ClearScene();
        call();
        EXPECT_EQ(Waiting(), overlay) << what;
        const auto got = peer.NextPacket();
        // ASSERT leaves only this helper, not the calling test, so a table loop goes on with its
        // next case; `what` tells which one failed.
        ASSERT_TRUE(got.has_value()) << what;
        EXPECT_EQ(*got, expected) << what;
        // Comes after the expected packet has been taken off, so whatever it finds is a surplus
        // packet.
        EXPECT_TRUE(peer.NothingSentBeforeFence()) << what;
    }
    void ExpectNothingSent(const std::function<void()>& call, const std::string& what) {
        ClearScene();
        call();
        // A refused request must not raise the overlay either: with nothing sent, no answer would
        // come to take it down.
        EXPECT_FALSE(Waiting()) << what;
        EXPECT_TRUE(peer.NothingSentBeforeFence()) << what;
    }
    // The order of `ids` becomes the list order, which is what RequestMailRead and RequestMailItem
    // index into. The handler gets a pointer to a local list that ends with this function.
    static void GiveMails(std::vector<int64_t> ids) {
        SCPMailList list;
        for (int64_t id : ids) {
            VMail m;
            m.MailId = id;
            list.Mails.push_back(m);
        }
        VHallModule::Inst()->HandleMailList(&list);
    }
    // Three ranks and an own rank of 7 appear in the signal trace as "rank 3 own 7". The contents
    // are the same for any kind, so the trace shows that a list was delivered but not which kind
    // it was.
    static void GiveRanks(int8_t kind) {
        SCPRankList list;
        list.RankType = kind;
        list.Ranks.resize(3);
        list.Own.Rank = 7;
        VHallModule::Inst()->HandleRankList(&list);
    }

    VSessionPeer peer;
};

struct RequestCase {
    const char* what;
    // Runs only when the table loop reaches the row, whereas `bytes` is already built while the
    // table is being initialised.
    std::function<void()> call;
    VSessionPeer::Bytes bytes;
    bool overlay;
};

// Expected bytes come from the packet class's own encoding of a default packet with `fill`
// applied, so a test names only the fields that differ from the defaults.
template <class X>
VSessionPeer::Bytes Make(const std::function<void(X&)>& fill = nullptr) {
    X packet;
    // Packets without fields to set pass no `fill`; calling an empty std::function would throw.
    if (fill) fill(packet);
    return BytesOf(packet);
}

TEST_F(Requests, EachLobbyRequestSendsItsPacketAndShowsTheOverlayWhereItWaits) {
    VHallModule* h = VHallModule::Inst();
    // Index 0 maps to an id above 32 bits and index 1 to 7, so the mail rows below show that the
    // index is turned into the mail's id and that the id keeps its full width.
    GiveMails({900000000123LL, 7});
    // The position of the rows matters: the invitation is picked out below as cases[18], so a row
    // inserted before it must move that index too.
    const std::vector<RequestCase> cases = {
        {"player status", [h] { h->RequestUpdatePlayerStatus(); }, Make<CSPUpdatePlayerStatus>(), false},
        {"name", [h] { h->RequestChangePlayerName("Zo\xC3\xAB"); },
         Make<CSPChangePlayerName>([](auto& p) { p.Name = "Zo\xC3\xAB"; }), true},
        {"sex", [h] { h->RequestChangePlayerSex(2); }, Make<CSPChangePlayerSex>([](auto& p) { p.Sex = 2; }),
         true},
        {"signature", [h] { h->RequestChangePlayerFieldSign("gg"); },
         Make<CSPChangePlayerFieldSign>([](auto& p) { p.FieldSign = "gg"; }), true},
        {"icon", [h] { h->RequestChangePlayerIcon("https://a/b.jpg"); },
         Make<CSPChangePlayerIcon>([](auto& p) { p.Icon = "https://a/b.jpg"; }), true},
        {"feedback", [h] { h->FeedBack("nice"); }, Make<CSPFeedBack>([](auto& p) { p.Text = "nice"; }), true},
        {"rank", [h] { h->RequestRank(ERankType_TodayWin); },
         Make<CSPRankList>([](auto& p) { p.RankType = 2; }), true},
        {"room templates", [h] { h->RequestRoomTemplates(); }, Make<CSPRoomTemplateList>(), true},
        {"sng templates", [h] { h->RequestSNGTemplates(); }, Make<CSPSNGTemplates>(), true},
        {"sng enter", [h] { h->RequestPlayerSNGEnter(3); },
         Make<CSPPlayerSNGEnter>([](auto& p) { p.SngTplId = 3; }), true},
        {"mail list", [h] { h->RequestMailList(); }, Make<CSPMailList>(), true},
        {"mail read", [h] { h->RequestMailRead(0); },
         Make<CSPMailRead>([](auto& p) { p.MailId = 900000000123LL; }), true},
        {"mail item", [h] { h->RequestMailItem(1); }, Make<CSPMailTakeItem>([](auto& p) { p.MailId = 7; }),
         true},
        {"search", [h] { h->RequestSearchForFriend(1003); },
         Make<CSPSearchFriend>([](auto& p) { p.AccountId = 1003; }), true},
        {"sign", [h] { h->RequestSign(); }, Make<CSPSign>(), false},
        {"award list", [h] { h->RequestDailyAwardData(); }, Make<CSPSignAwardList>(), false},
        {"friend list", [h] { h->RequestUpdateFriendList(1001); },
         Make<CSPFriendListUpdate>([](auto& p) { p.AccountId = 1001; }), true},
        {"message list", [h] { h->RequestUpdateMessageList(1001); },
         Make<CSPMessageList>([](auto& p) { p.AccountId = 1001; }), true},
        {"invite", [h] { h->RequestInviteFriend(1002, 77, 5000000000LL, 1); },
         Make<CSPInviteFriend>([](auto& p) {
             p.FriendId = 1002;
             p.RoomId = 77;
             // The call passes the big blind third and the table type fourth, while on the wire
             // the table type comes first.
             p.TableType = 1;
             p.BigBlind = 5000000000LL;
         }),
         true},
        {"friend request", [h] { h->RequestFriend(1003); },
         Make<CSPFriendRequest>([](auto& p) { p.AccountId = 1003; }), true},
        {"player info", [h] { h->RequestPlayerDataInfo(1004); },
         Make<CSPRequestPlayerInfo>([](auto& p) { p.AccountId = 1004; }), true},
        {"delete friend", [h] { h->RequestDeleteFriend(1002); },
         Make<CSPDeleteFriend>([](auto& p) { p.AccountId = 1002; }), false},
        {"delete message", [h] { h->RequestDeleteMessage("1003,1|1004,2"); },
         Make<CSPDeleteMessage>([](auto& p) { p.Messages = "1003,1|1004,2"; }), false},
        {"accept invitations", [h] { h->SetCanBeInvite(true); },
         Make<CSPSetInviteBlock>([](auto& p) { p.AcceptInvites = true; }), false},
    };
    for (const RequestCase& c : cases) ExpectSent(c.call, c.bytes, c.overlay, c.what);
    // The invitation's fields in wire order, the 64-bit big blind last.
    const VSessionPeer::Bytes invite = cases[18].bytes;
    // Four 4-byte values fill bytes 0 to 15, so the 8-byte big blind takes bytes 16 to 23.
    EXPECT_EQ(invite.size(), 4u + 4 + 4 + 4 + 8);
    // Low byte first, 0x12A05F200 is written 00 F2 05 2A 01 00 00 00: byte 16 is 00 and byte 20 is
    // 01. With the high byte first, byte 20 would be 2A.
    EXPECT_EQ(invite[16], 0x00);
    EXPECT_EQ(invite[20], 0x01);  // 5000000000 = 0x1'2A05'F200: the high word is 1
}

TEST_F(Requests, EachShopRequestSendsItsPacketBehindTheOverlay) {
    VMallModule* m = VMallModule::Inst();
    // The exchange row uses 4000000000, above the signed 32-bit maximum of 2147483647, so an
    // amount narrowed on its way would change the bytes.
    const std::vector<RequestCase> cases = {
        {"mall", [m] { m->RequestMall(); }, Make<CSPMall>([](auto& p) { p.Type = 1; }), true},
        {"buy", [m] { m->RequestMallBuy("diamond_60", 1); }, Make<CSPMallBuy>([](auto& p) {
             p.ProductId = "diamond_60";
             p.Count = 1;
         }),
         true},
        {"pay result",
         [m] { m->RequestPayResultNotify(true, "17", "diamond_60", "GPA.3", "sig", "json", "MIIB"); },
         Make<CSPPayResultNotify>([](auto& p) {
             p.Succeeded = true;
             // The call gives the product before the store's order id. All the strings differ, so
             // two swapped arguments would show up in the bytes.
             p.ServerOrderId = "17";
             p.StoreOrderId = "GPA.3";
             p.ProductId = "diamond_60";
             p.StoreValue1 = "sig";
             p.StoreValue2 = "json";
             p.PublicKey = "MIIB";
         }),
         true},
        {"vip templates", [m] { m->RequestVipTemplateList(); }, Make<CSPVipTemplateList>(), true},
        {"exchange", [m] { m->RequestExchange(4000000000LL); },
         Make<CSPExchange>([](auto& p) { p.Diamond = 4000000000LL; }), true},
        {"wheel", [m] { m->RequestLuckDrawData(); }, Make<CSPLuckDrawData>(), true},
        {"spin", [m] { m->RequestDoLuckDraw(); }, Make<CSPDoLuckDraw>(), true},
        {"bank info", [m] { m->RequestBankInfo(); }, Make<CSPBankInfo>(), true},
        {"bank account", [m] { m->RequestChangeBankAccountInfo("DE12", "Ann", "a@b.c"); },
         Make<CSPChangeBankAccountInfo>([](auto& p) {
             p.Account.Account = "DE12";
             p.Account.Name = "Ann";
             p.Account.Email = "a@b.c";
         }),
         true},
        {"cash out", [m] { m->RequestBankExchange(250); },
         Make<CSPBankExchange>([](auto& p) { p.Amount = 250; }), true},
        {"cancel cash out", [m] { m->RequestCancelBankExchange("B7"); },
         Make<CSPCancelBankExchange>([](auto& p) { p.OrderId = "B7"; }), true},
    };
    for (const RequestCase& c : cases) ExpectSent(c.call, c.bytes, c.overlay, c.what);
}

TEST_F(Requests, AnIconAddressOtherThanAWebAddressIsNeverSent) {
    VHallModule* h = VHallModule::Inst();
    // The last address has a leading space: the scheme must stand at the very start, and the text
    // is not trimmed into a valid address.
    for (const char* address : {"", "file:///data/data/app/shared_prefs.xml", "javascript:alert(1)",
                                "ftp://x/a.jpg", " https://x/a.jpg"}) {
        ExpectNothingSent([h, address] { h->RequestChangePlayerIcon(address); }, address);
    }
    // Plain http is accepted as well as the https address in the lobby table.
    ExpectSent([h] { h->RequestChangePlayerIcon("http://x/a.jpg"); },
               Make<CSPChangePlayerIcon>([](auto& p) { p.Icon = "http://x/a.jpg"; }), true, "http");
}

TEST_F(Requests, AMailIndexOutsideTheListSendsNothing) {
    GiveMails({5, 6});
    VHallModule* h = VHallModule::Inst();
    // With two mails the valid indexes are 0 and 1, so -1 and 2 are the nearest misses on either
    // side.
    for (int index : {-1, 2, 1000, INT32_MIN}) {
        ExpectNothingSent([h, index] { h->RequestMailRead(index); }, "read " + std::to_string(index));
        ExpectNothingSent([h, index] { h->RequestMailItem(index); }, "item " + std::to_string(index));
    }
    // The last valid index still sends, which shows that the upper bound does not cut off one mail
    // too many.
    ExpectSent([h] { h->RequestMailItem(1); }, Make<CSPMailTakeItem>([](auto& p) { p.MailId = 6; }), true,
               "last");
}

TEST_F(Requests, TheRankCacheServesUpTo299WholeSecondsAndAClockSetBack) {
    VFakeClockScope clock(1700000000);
    VHallModule* h = VHallModule::Inst();
    SignalTrace trace;
    const auto rank1 = Make<CSPRankList>([](auto& p) { p.RankType = 1; });
    // Nothing is cached yet, so this request leaves and starts the time that the steps below
    // measure.
    ExpectSent([h] { h->RequestRank(ERankType_MaxWin); }, rank1, true, "first ask");
    GiveRanks(1);
    EXPECT_EQ(trace.Take(), "rank 3 own 7");

    struct Step {
        double advance;  // seconds from the previous step
        bool asks;
    };
    // 299.9 s reads as 299 whole seconds: still the cache.
    for (const Step& s : {Step{10, false}, Step{289.9, false}}) {
        // The advances add up: 10 s, then 10 + 289.9 = 299.9 s since the request.
        VClock::AdvanceSeconds(s.advance);
        ExpectNothingSent([h] { h->RequestRank(ERankType_MaxWin); }, "cached");
        // The cached list is announced by the same signal as a received one, so a view is
        // refreshed either way. Take also empties the trace for the next step.
        EXPECT_EQ(trace.Take(), "rank 3 own 7");
    }
    // A clock set back reads negative, which counts as fresh.
    VClock::AdvanceSeconds(-5000);
    // The elapsed time is now 299.9 - 5000 = -4700.1 s.
    ExpectNothingSent([h] { h->RequestRank(ERankType_MaxWin); }, "clock set back");
    EXPECT_EQ(trace.Take(), "rank 3 own 7");
    VClock::AdvanceSeconds(5000.1);  // 300 s after the request
    ExpectSent([h] { h->RequestRank(ERankType_MaxWin); }, rank1, true, "300 s");
    // An expired list is not announced while the new request is under way; the signal waits for
    // the answer.
    EXPECT_EQ(trace.Take(), "");
}

TEST_F(Requests, OneTimerServesEveryKindAndRestartsOnlyWhenARequestLeaves) {
    VFakeClockScope clock(1700000000);
    VHallModule* h = VHallModule::Inst();
    SignalTrace trace;
    // No `fill` is needed, because a default CSPRankList is expected to equal a request for kind
    // 0.
    ExpectSent([h] { h->RequestRank(ERankType_TotalGold); }, Make<CSPRankList>(), true, "0 at 0 s");
    GiveRanks(0);
    VClock::AdvanceSeconds(250);
    // At 250 s the timer alone would still allow the cache; the request leaves because no list of
    // kind 1 has been received.
    ExpectSent([h] { h->RequestRank(ERankType_MaxWin); }, Make<CSPRankList>([](auto& p) { p.RankType = 1; }),
               true, "1 at 250 s");
    VClock::AdvanceSeconds(100);
    trace.Take();
    // The list of kind 0 is 350 s old, but the request for kind 1 restarted the shared timer at
    // 250 s, so only 100 s count and the old list is served.
    ExpectNothingSent([h] { h->RequestRank(ERankType_TotalGold); }, "0 at 350 s");
    EXPECT_EQ(trace.Take(), "rank 3 own 7");
    // A list for kind 2 fills only kind 2.
    GiveRanks(2);
    // Drops the signal raised by GiveRanks itself, as the earlier Take did, so that it is not
    // mistaken for a later one.
    trace.Take();
    // Kind 2 was received without being requested, and that is enough for the cache to serve it.
    ExpectNothingSent([h] { h->RequestRank(ERankType_TodayWin); }, "2 cached");
    ExpectSent([h] { h->RequestRank(ERankType_TotalWin); },
               Make<CSPRankList>([](auto& p) { p.RankType = 3; }), true, "3 never received");
}

TEST_F(Requests, EnteringATableCarriesTheBuyInTheSettingsChoose) {
    SCPRoomTemplateList list;
    VRoomTemplate t;
    t.RoomTplId = 4;
    t.MinBuyin = 400;
    t.MaxBuyin = 4000;
    list.Templates = {t};
    VHallModule::Inst()->HandleRoomTemplateList(&list);
    stage::Settings* settings = stage::Settings::getInstance();
    // Template 4 is in the list, so the setting picks its maximum of 4000 or its minimum of 400.
    // Template 99 is not, and the buy-in is then 1000 even with MaxBuyin on.
    struct Case {
        int id;
        bool maxBuyin;
        bool autoRebuy;
        int32_t buyin;
    };
    for (const Case& c :
         {Case{4, true, true, 4000}, Case{4, false, false, 400}, Case{99, true, true, 1000}}) {
        // Both settings are written before the call because MsgEnterGame takes its buy-in and
        // rebuy flag from them.
        settings->setBoolForKey("MaxBuyin", c.maxBuyin);
        settings->setBoolForKey("AutoRebuy", c.autoRebuy);
        // Template 4 is entered twice and logs the same line both times; without clearing, the
        // first entry's line would satisfy the check for the second.
        stage::LogRecorder::clear();
        ExpectSent([&c] { VGameModule::Inst()->MsgEnterGame(c.id); }, Make<CSPPlayerGameEnter>([&c](auto& p) {
                       p.RoomTplId = c.id;
                       p.AutoRebuy = c.autoRebuy;
                       p.Buyin = c.buyin;
                   }),
                   false, "template " + std::to_string(c.id));
        EXPECT_TRUE(stage::LogRecorder::contains("Send========== CSPPlayerGameEnter RoomTplId = " +
                                                 std::to_string(c.id)));
    }
}

}  // namespace
