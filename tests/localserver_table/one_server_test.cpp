// The lobby and the table server on one local server, as the program runs them: the gold a purchase,
// a mail claim or a hand moves is the same gold everywhere, and every account has one id and one
// record.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Packets/VHandPackets.h"
#include "Packets/VLoginPackets.h"
#include "Packets/VMailRankPackets.h"
#include "Packets/VPlayerPackets.h"
#include "Packets/VShopPackets.h"
#include "Packets/VTablePackets.h"
#include "VClock.h"
#include "VLocalServer.h"
#include "VServerLobby.h"
#include "VServerTables.h"
#include "table_client.h"

namespace {

// Two players with little gold and one with plenty; a mail with chips, chips in the shop.
const char* const kLobby = R"(<lobby>
  <goods product="gold_50000" title="50000 Chips" icon="gold_1" amount="50000" price="$1.99" kind="1"/>
  <player account="poor-mail" id="501" name="Mia" gold="1000">
    <mail id="7" title="Gift" content="For the tables" read="false" taken="false" time="1700000000">
      <item kind="1" count="30000"/>
    </mail>
  </player>
  <player account="poor-shop" id="502" name="Sam" gold="1000"/>
  <player account="rich" id="503" name="Rita" gold="500000" ticket="0"/>
</lobby>)";

constexpr int32_t kBigRoom = 3;  // buy-in 20000..60000

class OneServer : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<VLocalServer>(kSalt, [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(mMutex);
            mLog.push_back(line);
        });
        VServerConfig config = VDefaultServerConfig();
        VRoomRules big;
        big.id = kBigRoom;
        big.seats = 5;
        big.bigBlind = 100;
        big.minBuyin = 20000;
        big.maxBuyin = 60000;
        big.bots = 3;
        config.rooms.push_back(big);
        config.timing.turnSeconds = 30;
        config.timing.countDownSeconds = 1;
        config.timing.resultSeconds = 1;
        config.timing.botSeconds = 0;
        // As the program does: the tables first, then the lobby.
        tables = std::make_unique<VServerTables>(*server, config);
        tables->SetSeed(5);
        std::string error;
        ASSERT_TRUE(lobby.LoadText(kLobby, &error)) << error;
        lobby.Attach(*server);
        ASSERT_TRUE(server->Listen(0, &error)) << error;
        mThread = std::thread([this] { server->Run(); });
    }
    void TearDown() override { Stop(); }
    // After this the lobby's accounts may be read from the test's thread.
    void Stop() {
        if (!mThread.joinable()) return;
        server->Stop();
        mThread.join();
    }
    bool Logged(const std::string& part) {
        std::lock_guard<std::mutex> lock(mMutex);
        for (const std::string& line : mLog)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
    uint16_t Port() const { return server->Port(); }

    static void Enter(TableClient& c, int32_t room, int64_t buyin) {
        CSPPlayerGameEnter enter;
        enter.RoomTplId = room;
        enter.AutoRebuy = false;
        enter.Buyin = static_cast<int32_t>(buyin);
        c.Send(enter);
    }
    static void Sit(TableClient& c, int slot) {
        CSPTexasPlayerSitDown sit;
        sit.Slot = slot;
        c.Send(sit);
    }

    VFakeClockScope clock{1700000000};
    std::unique_ptr<VLocalServer> server;
    VServerLobby lobby;
    std::unique_ptr<VServerTables> tables;

private:
    std::mutex mMutex;
    std::vector<std::string> mLog;
    std::thread mThread;
};

TEST_F(OneServer, AfterAMailClaimOrAPurchaseThePlayerSitsDownWithTheNewGold) {
    struct Case {
        const char* account;
        std::function<void(TableClient&)> credit;
        int64_t goldAfter;
    };
    const Case cases[] = {
        {"poor-mail",
         [](TableClient& c) {
             CSPMailTakeItem take;
             take.MailId = 7;
             c.Send(take);
             EXPECT_EQ(c.Wait<SCPMailTakeItemResponse>().Result, 0);
         },
         1000 + 30000},
        {"poor-shop",
         [](TableClient& c) {
             CSPMallBuy buy;
             buy.ProductId = "gold_50000";
             buy.Count = 1;
             c.Send(buy);
             const auto order = c.Wait<SCPMallBuyResponse>();
             ASSERT_EQ(order.Result, 0);
             CSPPayResultNotify paid;
             paid.Succeeded = true;
             paid.ServerOrderId = order.ServerOrderId;
             paid.StoreOrderId = "GPA.1";
             paid.ProductId = "gold_50000";
             c.Send(paid);
             EXPECT_TRUE(c.Wait<SCPPaymentResult>().Accepted);
         },
         1000 + 50000},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.account);
        TableClient c(Port());
        c.Login(tc.account);
        Enter(c, kBigRoom, 60000);
        EXPECT_EQ(c.Wait<SCPPlayerGameEnterResponse>().Result, 4) << "1000 gold is below the buy-in";

        tc.credit(c);
        EXPECT_EQ(c.Wait<SCPPlayerGoldUpdate>().Gold, tc.goldAfter);

        Enter(c, kBigRoom, 60000);
        EXPECT_EQ(c.Wait<SCPPlayerGameEnterResponse>().Result, 0);
        c.Wait<SCPTexasGameTableSnapshot>();
        Sit(c, 4);
        EXPECT_EQ(c.Wait<SCPPlayerGoldUpdate>().Gold, 0) << "the whole new gold went to the seat";
        const auto sat = c.Wait<SCPTexasPlayerSitDown>();
        EXPECT_EQ(sat.Player.Base.AccountId, c.Id());
        EXPECT_EQ(sat.Player.Chip, tc.goldAfter);
        EXPECT_EQ(c.Wait<SCPTexasPlayerSitDownResponse>().Result, 0);
        c.Send(CSPPlayerGameLeave());
        EXPECT_EQ(c.Wait<SCPPlayerGoldUpdate>().Gold, tc.goldAfter) << "the chips back on leaving";
        EXPECT_EQ(c.Wait<SCPPlayerGameLeaveResponse>().Result, 0);
    }
    Stop();
    EXPECT_EQ(lobby.FindPlayer("poor-mail")->data.Base.Gold, 31000);
    EXPECT_EQ(lobby.FindPlayer("poor-shop")->data.Base.Gold, 51000);
}

TEST_F(OneServer, AfterAHandAndAStandUpTheLobbysRecordShowsTheChipsWon) {
    TableClient c(Port());
    c.Login("rich");
    ASSERT_EQ(c.Id(), 503);
    Enter(c, 2, 20000);  // 5 seats, big blind 100, 3 bots
    EXPECT_EQ(c.Wait<SCPPlayerGameEnterResponse>().Result, 0);
    c.Wait<SCPTexasGameTableSnapshot>();
    const int slot = 4;
    Sit(c, slot);
    EXPECT_EQ(c.Wait<SCPPlayerGoldUpdate>().Gold, 480000);
    EXPECT_EQ(c.Wait<SCPTexasPlayerSitDownResponse>().Result, 0);

    // Hands until one moves the seat's chips; the clock moves only while the client waits.
    int64_t chips = 20000;
    int hands = 0;
    bool settled = false;
    while (!settled && hands < 20 && !HasFailure()) {
        const Bytes p = c.Next(100);
        if (p.empty()) {
            VClock::AdvanceSeconds(1);
            continue;
        }
        const uint16_t op = TableClient::Opcode(p);
        if (op == SCPGamePlayerChipUpdate::mOpcode) {
            const auto update = TableClient::Decode<SCPGamePlayerChipUpdate>(p);
            if (update.Slot == slot) chips = update.Chip;
        } else if (op == SCPTexasPollingMenu::mOpcode) {
            // A call with nothing to call is a check.
            if (TableClient::Decode<SCPTexasPollingMenu>(p).Slot == slot) c.Send(CSPTexasCall());
        } else if (op == SCPTexasRoundResult::mOpcode) {
            ++hands;
        } else if (op == SCPTexasRoundCountDown::mOpcode) {
            // Between hands: the pay-out's chip updates have all arrived.
            settled = hands > 0 && chips != 20000;
        }
    }
    ASSERT_TRUE(settled) << "no hand moved the seat's chips in " << hands << " hands";

    c.Send(CSPTexasPlayerStandUp());
    const int64_t gold = 480000 + chips;
    EXPECT_EQ(c.Wait<SCPPlayerGoldUpdate>().Gold, gold);

    // The lobby's record, its ranking and another player's view of the profile all show it.
    c.Send(CSPUpdatePlayerStatus());
    const VPlayerData record = c.Wait<SCPPlayerData>().Data;
    EXPECT_EQ(record.Base.AccountId, 503);
    EXPECT_EQ(record.Base.Gold, gold);
    EXPECT_EQ(c.Wait<SCPGameStatus>().Status, 1) << "still watching the table";
    CSPRankList rank;
    rank.RankType = ERankType_TotalGold;
    c.Send(rank);
    const VRankData own = c.Wait<SCPRankList>().Own;
    EXPECT_EQ(own.AccountId, 503);
    EXPECT_EQ(own.Amount, gold);
    TableClient other(Port());
    other.Login("poor-shop");
    CSPRequestPlayerInfo ask;
    ask.AccountId = 503;
    other.Send(ask);
    EXPECT_EQ(other.Wait<SCPPlayerDataResPonse>().Data.Base.Gold, gold);
    Stop();
    EXPECT_EQ(lobby.FindPlayer("rich")->data.Base.Gold, gold);
}

TEST_F(OneServer, EveryAccountHasOneIdOneRecordAndOneHandlerPerRequest) {
    // One record after a login: the heartbeat behind the login comes back with no second one before it.
    TableClient rich(Port());
    rich.Login("rich");
    EXPECT_EQ(rich.Id(), 503) << "the data file's id";
    rich.SendBytes({4, 0, 0, 0});
    for (Bytes p = rich.Next(5000); !p.empty() && TableClient::Opcode(p) != 0; p = rich.Next(5000)) {
        EXPECT_NE(TableClient::Opcode(p), SCPPlayerData::mOpcode) << "a second record after the login";
    }
    // In the lobby the status request answers the record and "not at a table".
    rich.Send(CSPUpdatePlayerStatus());
    EXPECT_EQ(rich.Wait<SCPPlayerData>().Data.Base.AccountId, 503);
    EXPECT_EQ(rich.Wait<SCPGameStatus>().Status, 0);

    // A new account: one id, not a listed one, with the tables' starting wealth.
    TableClient fresh(Port());
    fresh.Login("newcomer");
    const int32_t id = fresh.Id();
    EXPECT_GE(id, VServerAccounts::kFirstNewId);
    fresh.Send(CSPUpdatePlayerStatus());
    const VPlayerData record = fresh.Wait<SCPPlayerData>().Data;
    EXPECT_EQ(record.Base.AccountId, id);
    EXPECT_EQ(record.Base.Gold, 200000);
    EXPECT_EQ(record.Base.Ticket, 3);

    // At a table it is the same id, and no bot shares an id with an account.
    Enter(rich, 1, 4000);
    EXPECT_EQ(rich.Wait<SCPPlayerGameEnterResponse>().Result, 0);
    const VTexasGameTableSnapshot snapshot = rich.Wait<SCPTexasGameTableSnapshot>().Snapshot;
    std::set<int32_t> ids;
    for (const VTexasGamePlayerData& d : snapshot.Players) {
        EXPECT_TRUE(ids.insert(d.Player.Base.AccountId).second);
        EXPECT_NE(d.Player.Base.AccountId, 503);
        EXPECT_NE(d.Player.Base.AccountId, id);
        for (int32_t listed : {501, 502}) EXPECT_NE(d.Player.Base.AccountId, listed);
    }
    Sit(rich, 8);
    EXPECT_EQ(rich.Wait<SCPTexasPlayerSitDown>().Player.Base.AccountId, 503);

    // The tables' ticket price is paid from the lobby's tickets: the new record shows the change.
    CSPPlayerCreateGame create;
    create.RoomTplId = 1;
    create.Buyin = 1000;
    fresh.Send(create);
    EXPECT_EQ(fresh.Wait<SCPPlayerTicketUpdate>().Ticket, 2);
    EXPECT_EQ(fresh.Wait<SCPPlayerCreateGameResponse>().Result, 0);
    fresh.Send(CSPUpdatePlayerStatus());
    EXPECT_EQ(fresh.Wait<SCPPlayerData>().Data.Base.Ticket, 2);
    EXPECT_EQ(fresh.Wait<SCPGameStatus>().Status, 1);
    EXPECT_EQ(fresh.Wait<SCPTexasGameTableSnapshot>().Snapshot.OwnerId, id);

    // The lobby finds both by the ids the tables use.
    CSPSearchFriend search;
    search.AccountId = id;
    rich.Send(search);
    const auto found = rich.Wait<SCPSearchFriend>();
    EXPECT_EQ(found.Result, 0);
    EXPECT_EQ(found.Id, id);
    EXPECT_EQ(found.Name, "Tester newcomer");

    // Every request has one handler: none was registered over another.
    EXPECT_FALSE(Logged("is replaced"));
}

}  // namespace
