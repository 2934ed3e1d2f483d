// A thrown emoji between two seats at a table of the local server in-process: the app logs in as the
// packaged guest (VIP level 1, which allows thrown emoji) and sits down at a public table; a second
// client, a small loopback client of the protocol, joins that table as another player and sits down
// too. The app throws from the seat popup at the other player's seat, and the other client gets the
// server's relay naming both seats; the other client throws back, and the app's table module raises
// the emoji with both seats.
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "App/AppDelegate.h"
#include "App/VGame.h"
#include "Core/VDeploySettings.h"
#include "Modules/VHallModule.h"
#include "Modules/VLoginModule.h"
#include "Modules/VMallModule.h"
#include "Packets/VHandPackets.h"
#include "PopupFixture.h"
#include "Stage/Log.h"
#include "Table/VGamePlayerInfoView.h"
#include "UI/VLoading.h"
#include "VClock.h"
#include "VLocalServer.h"
#include "VServerConfig.h"
#include "VServerLobby.h"
#include "VServerTables.h"
#include "table_client.h"

using namespace stage;

namespace {

constexpr const char* kGuest = "guid-test-device";  // player 1001 of the packaged lobby data, VIP 1
constexpr const char* kOther = "friend-bo";         // player 1003, not the guest's friend

class PopupServer : public ::testing::Test {
protected:
    void SetUp() override {
        test::resetUi();
        test::useResources(APP_RESOURCES);
        VDeploySettings& deploy = VDeploySettings::Inst();
        deploy.Reset();
        deploy.Set(VDeploySettings::kLoginSignSalt, kSalt);  // the loopback client signs with it too
        deploy.Set(VDeploySettings::kServerAddress, "127.0.0.1");
        Settings::getInstance()->setStringForKey("DeviceGuid", kGuest);
        Settings::getInstance()->setStringForKey("DeviceName", "test phone");

        server = std::make_unique<VLocalServer>(kSalt, [](const std::string&) {});
        VServerConfig config;
        std::string error;
        ASSERT_TRUE(VLoadServerConfig(VT_LOCALSERVER_ROOMS, config, error)) << error;
        config.timing.turnSeconds = 60;  // no seat is stood up for taking its time
        tables = std::make_unique<VServerTables>(*server, std::move(config));
        tables->SetSeed(5);
        ASSERT_TRUE(lobby.Load(VT_LOBBY_DATA, &error)) << error;
        lobby.Attach(*server);
        ASSERT_TRUE(server->Listen(0, &error)) << error;
        deploy.Set(VDeploySettings::kServerPort, std::to_string(server->Port()));
        mThread = std::thread([this] { server->Run(); });

        ASSERT_TRUE(app.launch());
        ASSERT_TRUE(Pump([] { return VGame::Inst()->GetSession()->IsConnected(); }));
        // Logged in once the sign-in awards are in too: the lobby opens its daily sign-in popup with
        // them, which is closed here so that it does not cover the table.
        int awards = 0;
        VHallModule::Inst()->mSignAwardListEvent.Add(
            [&](const std::vector<VSignAward>&, const std::vector<VItem>&) { ++awards; }, &awards);
        VLoginModule::Inst()->LoginGuest();
        const bool in = Pump([&] {
            return VLocalPlayer::Inst()->GetAccountId() == 1001 && awards >= 1 &&
                   VMallModule::Inst()->GetVipTemplates().size() == 4 && !Waiting();
        });
        VHallModule::Inst()->mSignAwardListEvent.Remove(&awards);
        ASSERT_TRUE(in);
        VHallModule::Inst()->CloseSignView();
        M()->mEmojiEvent.Add([this](int from, int to, int id) { emojis.emplace_back(from, to, id); }, this);
    }
    void TearDown() override {
        if (HasFailure()) {
            for (const std::string& line : LogRecorder::texts()) std::printf("log: %s\n", line.c_str());
            if (Scene* scene = Director::getInstance()->getRunningScene())
                for (Node* child : scene->getChildren())
                    std::printf("on the scene: %s\n", child->getName().c_str());
        }
        M()->mEmojiEvent.Remove(this);
        VGameView::mControl.CloseView();
        VGame::Inst()->Stop();
        server->Stop();
        if (mThread.joinable()) mThread.join();
        VDeploySettings::Inst().Reset();
        test::resetUi();
    }

    // Frames of 25 ms until `done` holds, the server's clock moving with the frames; bounded in
    // real time, for the network threads.
    template <class F>
    static bool Pump(F done, double realSeconds = 30) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (std::chrono::steady_clock::now() < end) {
            VClock::AdvanceSeconds(0.025);
            Director::getInstance()->step(0.025f);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // A second of frames, for what moves on the table to come to rest.
    static void Settle() {
        int frames = 0;
        Pump([&] { return ++frames >= 40; });
    }
    static bool Waiting() {
        Scene* scene = Director::getInstance()->getRunningScene();
        return scene && scene->getChildByName(VLoading::kName);
    }
    static VGameModule* M() { return VGameModule::Inst(); }
    static int FreeSeat(const VTexasGameTableSnapshot& s) {
        for (int slot = 0; slot < s.MaxPlayerNum; ++slot) {
            bool taken = false;
            for (const VTexasGamePlayerData& p : s.Players) taken = taken || p.Slot == slot;
            if (!taken) return slot;
        }
        return -1;
    }

    VFakeClockScope clock{LaterClockStart()};
    test::TempWritableFolder folder;
    AppDelegate app;
    std::unique_ptr<VLocalServer> server;
    std::unique_ptr<VServerTables> tables;
    VServerLobby lobby;
    std::vector<std::tuple<int, int, int>> emojis;  // from, to, id, as the app's table module raised them

private:
    std::thread mThread;
};

TEST_F(PopupServer, AnEmojiThrownFromThePopupReachesTheOtherSeatAndOneThrownBackReachesTheApp) {
    // The app sits down at a public table of room 1.
    M()->MsgEnterGame(1);
    ASSERT_TRUE(Pump([] { return VGameView::mControl.GetView() != nullptr && !Waiting(); }));
    VGameView* view = VGameView::mControl.GetView();
    const int mine = FreeSeat(M()->GetSnapshot());
    ASSERT_GE(mine, 0);
    M()->MsgPlayerSitDown(mine);
    ASSERT_TRUE(Pump([&] { return view->GetSlotSelf() == mine && !Waiting(); }));
    Settle();  // the seats turn so that the own one is at the bottom

    // The other player joins the same table and sits down.
    TableClient other(server->Port());
    ASSERT_TRUE(other.Connected());
    other.Login(kOther);
    CSPPlayerGameEnterEx join;
    join.RoomId = M()->GetSnapshot().RoomId;
    other.Send(join);
    ASSERT_EQ(other.Wait<SCPPlayerGameEnterResponse>().Result, 0);
    const int theirs = FreeSeat(other.Wait<SCPTexasGameTableSnapshot>().Snapshot);
    ASSERT_GE(theirs, 0);
    CSPTexasPlayerSitDown sit;
    sit.Slot = theirs;
    other.Send(sit);
    ASSERT_EQ(other.Wait<SCPTexasPlayerSitDownResponse>().Result, 0);
    ASSERT_TRUE(Pump([&] {
        const VTexasGamePlayerData* p = M()->GetPlayerData(theirs);
        return p && p->Player.Base.AccountId == other.Id();
    }));
    Settle();

    // The app opens the popup on the other player's seat and throws.
    ASSERT_TRUE(test::click(view->GetPlayerView(theirs)->GetSeatRoot(), "Panel_2/btn_seat"));
    VGamePlayerInfoView* popup = view->GetGamePlayerInfoView();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(view->GetPlayerInfoNode()->isEffectivelyVisible());
    EXPECT_EQ(popup->GetSeat(), theirs);
    ui::Widget* egg = nullptr;
    for (Node* child : popup->GetEmojiStrip()->getChildren())
        if (child->getTag() == 1) egg = dynamic_cast<ui::Widget*>(child);
    ASSERT_NE(egg, nullptr);
    ASSERT_TRUE(egg->isTouchEnabled());  // VIP level 1 allows thrown emoji
    ASSERT_TRUE(test::click(egg));
    EXPECT_FALSE(view->GetPlayerInfoNode()->isEffectivelyVisible());

    const SCPEmoji seen = other.Wait<SCPEmoji>();
    EXPECT_EQ(seen.Slot, mine);
    EXPECT_EQ(seen.TargetSlot, theirs);
    EXPECT_EQ(seen.EmojiId, 1);
    // The relay reaches the thrower too.
    ASSERT_TRUE(Pump([&] { return !emojis.empty(); }));
    EXPECT_EQ(emojis[0], std::make_tuple(mine, theirs, 1));

    // The other player throws back at the app's seat.
    CSPEmoji back;
    back.TargetSlot = mine;
    back.EmojiId = 3;
    other.Send(back);
    ASSERT_TRUE(Pump([&] { return emojis.size() >= 2; }));
    EXPECT_EQ(emojis[1], std::make_tuple(theirs, mine, 3));
}

}  // namespace
