// Faces thrown between two seats of one table of the local server, in-process: the app boots, logs in,
// enters a room and sits down; a second client joins the same table and sits down too. A face picked
// in the app's chat picker reaches the second client from the server with the app's seat, and the
// second client's face reaches the app's table module with the second client's seat.
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "App/AppDelegate.h"
#include "App/VGame.h"
#include "Core/VDeploySettings.h"
#include "Core/VLocalPlayer.h"
#include "Modules/VGameModule.h"
#include "Modules/VLoginModule.h"
#include "Packets/VHandPackets.h"
#include "Packets/VTablePackets.h"
#include "Stage/Director.h"
#include "Stage/Settings.h"
#include "Stage/Testing/UITesting.h"
#include "Stage/UI/UI.h"
#include "Table/VChatSelectView.h"
#include "Table/VFace.h"
#include "Table/VGameView.h"
#include "VClock.h"
#include "VLocalServer.h"
#include "VServerConfig.h"
#include "VServerTables.h"
#include "table_client.h"

using namespace stage;

namespace {

constexpr int kRoom = 1;

class ChatServer : public ::testing::Test {
protected:
    void SetUp() override {
        test::resetUi();
        test::useResources(APP_RESOURCES);
        VDeploySettings& deploy = VDeploySettings::Inst();
        deploy.Reset();
        deploy.Set(VDeploySettings::kLoginSignSalt, kSalt);
        deploy.Set(VDeploySettings::kServerAddress, "127.0.0.1");
        Settings::getInstance()->setStringForKey("DeviceGuid", "guid-table-chat");
        Settings::getInstance()->setStringForKey("DeviceName", "test phone");

        server = std::make_unique<VLocalServer>(kSalt, [](const std::string&) {});
        VServerConfig config;
        std::string error;
        ASSERT_TRUE(VLoadServerConfig(VT_LOCALSERVER_ROOMS, config, error)) << error;
        config.timing.turnSeconds = 60;  // nobody's turn runs out during the test
        config.timing.botSeconds = 0.5;
        tables = std::make_unique<VServerTables>(*server, std::move(config));
        tables->SetSeed(5);
        ASSERT_TRUE(server->Listen(0, &error)) << error;
        deploy.Set(VDeploySettings::kServerPort, std::to_string(server->Port()));
        mThread = std::thread([this] { server->Run(); });

        ASSERT_TRUE(app.launch());
        ASSERT_TRUE(Pump([] { return VGame::Inst()->GetSession()->IsConnected(); }));
        VLoginModule::Inst()->LoginGuest();
        ASSERT_TRUE(Pump([] { return VLocalPlayer::Inst()->GetAccountId() >= 10001; }));
    }
    void TearDown() override {
        VGameModule::Inst()->mChatFaceEvent.Remove(this);
        VGameView::mControl.CloseView();
        VGame::Inst()->Stop();
        server->Stop();
        if (mThread.joinable()) mThread.join();
        VDeploySettings::Inst().Reset();
        test::resetUi();
    }

    // Frames of 25 ms until `done` holds, the server's clock moving with them; bounded in real time.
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

    static int FreeSeat(const VTexasGameTableSnapshot& s) {
        for (int slot = 0; slot < s.MaxPlayerNum; ++slot) {
            bool taken = false;
            for (const VTexasGamePlayerData& p : s.Players) taken = taken || p.Slot == slot;
            if (!taken) return slot;
        }
        return -1;
    }

    VFakeClockScope clock{1900000000};  // after the picker tests' chat, when they ran in this process
    test::TempWritableFolder folder;
    AppDelegate app;
    std::unique_ptr<VLocalServer> server;
    std::unique_ptr<VServerTables> tables;

private:
    std::thread mThread;
};

TEST_F(ChatServer, FacesGoBetweenTwoSeatsOfOneTable) {
    VGameModule* m = VGameModule::Inst();
    // The app takes a seat.
    m->MsgEnterGame(kRoom);
    ASSERT_TRUE(Pump([] { return VGameView::mControl.GetView() != nullptr; }));
    const int ownSeat = FreeSeat(m->GetSnapshot());
    ASSERT_GE(ownSeat, 0);
    m->MsgPlayerSitDown(ownSeat);
    ASSERT_TRUE(Pump([&] { return m->GetSnapshot().LocalSlot == ownSeat; }));
    ASSERT_NE(m->GetPlayerState(), Table_PlayerState_None);

    // A second player joins the same table and sits down.
    TableClient other(server->Port());
    ASSERT_TRUE(other.Connected());
    other.Login("chat-partner");
    CSPPlayerGameEnter enter;
    enter.RoomTplId = kRoom;
    enter.Buyin = 4000;
    other.Send(enter);
    const VTexasGameTableSnapshot seen = other.Wait<SCPTexasGameTableSnapshot>().Snapshot;
    ASSERT_EQ(seen.RoomId, m->GetSnapshot().RoomId);
    const int otherSeat = FreeSeat(seen);
    ASSERT_GE(otherSeat, 0);
    CSPTexasPlayerSitDown sit;
    sit.Slot = otherSeat;
    other.Send(sit);
    ASSERT_EQ(other.Wait<SCPTexasPlayerSitDownResponse>().Result, 0);
    ASSERT_TRUE(Pump([&] { return m->GetPlayerData(otherSeat) != nullptr; }));

    // The app picks a face; the other seat hears it from the server.
    VGameView* view = VGameView::mControl.GetView();
    ASSERT_TRUE(test::click(test::find(view->getChildren()[1], "Panel_29/btn_chat")));
    auto* picker = dynamic_cast<VChatSelectView*>(view->getChildByName(VChatSelectView::kName));
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(test::click(test::find(picker->getChildren()[0], "Panel_3/Panel_menus/Button_3")));
    const auto& faces = *VFace::Inst()->GetFaceData();
    ASSERT_GE(faces.size(), 3u);
    const std::string thrown = std::next(faces.begin(), 2)->first;
    ASSERT_TRUE(test::click(picker->GetFacesList()->getItem(0)->getChildren()[2]));
    EXPECT_EQ(view->getChildByName(VChatSelectView::kName), nullptr);
    const SCPChatFace heard = other.Wait<SCPChatFace>();
    EXPECT_EQ(heard.Slot, ownSeat);
    EXPECT_EQ(heard.FaceId, thrown);

    // The other seat throws one back; the app's table module hears it with that seat.
    int fromSeat = -1;
    std::string face;
    m->mChatFaceEvent.Add(
        [&](int slot, const std::string& id) {
            fromSeat = slot;
            face = id;
        },
        this);
    CSPChatFace back;
    back.FaceId = faces.begin()->first;
    other.Send(back);
    ASSERT_TRUE(Pump([&] { return fromSeat >= 0 && fromSeat != ownSeat; }));
    EXPECT_EQ(fromSeat, otherSeat);
    EXPECT_EQ(face, back.FaceId);
}

}  // namespace
