// Faces thrown between two seats of one table of the local server, in-process: the app boots, logs in,
// enters a room and sits down; a second client joins the same table and sits down too. A face picked
// in the app's chat picker reaches the second client from the server with the app's seat, and the
// second client's face reaches the app's table module with the second client's seat.
#include <string>

#include "Core/VLocalPlayer.h"
#include "Modules/VGameModule.h"
#include "Packets/VHandPackets.h"
#include "Packets/VTablePackets.h"
#include "Stage/Testing/UITesting.h"
#include "Stage/UI/UI.h"
#include "Table/VChatSelectView.h"
#include "Table/VFace.h"
#include "Table/VGameView.h"
#include "VAppAgainstServer.h"
#include "table_client.h"

using namespace stage;

namespace {

constexpr int kRoom = 1;

class ChatServer : public VAppAgainstServer {
protected:
    ChatServer() {
        options.salt = kSalt;
        options.deviceGuid = "guid-table-chat";
        // After the picker tests' chat, when they ran in this process; the server's clock moves
        // with the frames.
        options.fakeClockStart = 1900000000;
        options.framesMoveClock = true;
        options.pumpSeconds = 30;
        options.keepServerLog = false;
        options.tables = true;
        options.turnSeconds = 60;  // nobody's turn runs out during the test
        options.botSeconds = 0.5;
        options.seed = 5;
    }
    void SetUp() override {
        VAppAgainstServer::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(LogInGuestUntil([] { return VLocalPlayer::Inst()->GetAccountId() >= 10001; }, 30));
    }
    void TearDown() override {
        VGameModule::Inst()->mChatFaceEvent.Remove(this);
        VGameView::mControl.CloseView();
        VAppAgainstServer::TearDown();
    }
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
