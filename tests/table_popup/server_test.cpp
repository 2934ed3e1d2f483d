// A thrown emoji between two seats at a table of the local server in-process: the app logs in as the
// packaged guest (VIP level 1, which allows thrown emoji) and sits down at a public table; a second
// client, a small loopback client of the protocol, joins that table as another player and sits down
// too. The app throws from the seat popup at the other player's seat, and the other client gets the
// server's relay naming both seats; the other client throws back, and the app's table module raises
// the emoji with both seats.
#include <string>
#include <tuple>
#include <vector>

#include "Packets/VHandPackets.h"
#include "PopupFixture.h"
#include "Stage/Log.h"
#include "Table/VGamePlayerInfoView.h"
#include "VAppAgainstServer.h"
#include "table_client.h"

using namespace stage;

namespace {

constexpr const char* kGuest = "guid-test-device";  // player 1001 of the packaged lobby data, VIP 1
constexpr const char* kOther = "friend-bo";         // player 1003, not the guest's friend

class PopupServer : public VAppAgainstServer {
protected:
    PopupServer() {
        options.salt = kSalt;  // the loopback client signs with it too
        options.deviceGuid = kGuest;
        options.fakeClockStart = LaterClockStart();
        options.framesMoveClock = true;
        options.pumpSeconds = 30;
        options.keepServerLog = false;
        options.lobbyData = true;
        options.tables = true;
        options.turnSeconds = 60;  // no seat is stood up for taking its time
        options.seed = 5;
    }
    void SetUp() override {
        VAppAgainstServer::SetUp();
        if (HasFatalFailure()) return;
        // The daily sign-in popup the lobby opens with the awards would cover the table.
        ASSERT_TRUE(LogInPackagedGuest(30));
        CloseSignPopup();
        M()->mEmojiEvent.Add([this](int from, int to, int id) { emojis.emplace_back(from, to, id); }, this);
    }
    void TearDown() override {
        if (HasFailure()) {
            for (const std::string& line : LogRecorder::texts()) std::printf("log: %s\n", line.c_str());
            if (Scene* scene = RunningScene())
                for (Node* child : scene->getChildren())
                    std::printf("on the scene: %s\n", child->getName().c_str());
        }
        M()->mEmojiEvent.Remove(this);
        VGameView::mControl.CloseView();
        VAppAgainstServer::TearDown();
    }

    // A second of frames, for what moves on the table to come to rest.
    void Settle() {
        int frames = 0;
        Pump([&] { return ++frames >= 40; });
    }
    static VGameModule* M() { return VGameModule::Inst(); }

    std::vector<std::tuple<int, int, int>> emojis;  // from, to, id, as the app's table module raised them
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
