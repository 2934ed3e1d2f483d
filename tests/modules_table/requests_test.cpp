// Every table request on the wire (read by the loopback peer), its log line and its overlay.
#include "TableFixture.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Builds the expected bytes with the packet's own encoder, so such a case checks the field values
// but can't notice a change of layout. The cases with literal bytes pin the layout.
template <class X, class F>
Bytes Encoded(F fill) {
    X packet;
    fill(packet);
    return VSessionPeer::Encode(packet);
}

// The two buy-in limits are what the tests tell apart; the seat count is the same for each
// template.
VRoomTemplate Template(uint32_t id, int minBuyin, int maxBuyin) {
    VRoomTemplate t;
    t.RoomTplId = id;
    t.MinBuyin = minBuyin;
    t.MaxBuyin = maxBuyin;
    t.MaxPlayerNum = 9;
    return t;
}

// Sets up three sources of buy-in limits: template 5 with 100 to 1000, template 7 with 200 to
// 2000, and the table itself with 400 to 2000. The smallest buy-ins all differ, so the amount in a
// request shows where it was taken from.
class TableRequests : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        VHallModule::Inst()->SetRoomTemplates({Template(5, 100, 1000), Template(7, 200, 2000)});
        VTexasGameTableSnapshot table = BaseTable();
        table.MinBuyin = 400;
        table.MaxBuyin = 2000;
        EnterTable(table);
    }
};

TEST_F(TableRequests, EachRequestSendsItsPacketLogsItsLineAndShowsTheOverlayWhereItWaits) {
    // Fetched before the table of cases because the lambdas below capture this pointer by value.
    stage::Settings* settings = stage::Settings::getInstance();
    const struct Case {
        const char* what;
        // Runs after the stored keys are deleted and before the request. An empty function leaves
        // the defaults in force.
        std::function<void()> settingsFor;
        std::function<void()> request;
        Bytes bytes;
        const char* line;  // null: no log line
        // True for leaving the table and for the table settings; the other requests must leave the
        // overlay off.
        bool overlay;
    } cases[] = {
        {"enter a known template, defaults", [] {}, [] { M()->MsgEnterGame(7); },
         Encoded<CSPPlayerGameEnter>([](auto& p) {
             p.RoomTplId = 7;
             p.AutoRebuy = true;
             // With nothing stored, the largest buy-in and auto-rebuy are the defaults, so
             // template 7 gives 2000.
             p.Buyin = 2000;
         }),
         "Send========== CSPPlayerGameEnter RoomTplId = 7", false},
        {"enter with the smallest buy-in and no auto-rebuy",
         [settings] {
             settings->setBoolForKey("MaxBuyin", false);
             settings->setBoolForKey("AutoRebuy", false);
         },
         [] { M()->MsgEnterGame(7); }, Encoded<CSPPlayerGameEnter>([](auto& p) {
             p.RoomTplId = 7;
             p.AutoRebuy = false;
             // With MaxBuyin off, the same template gives its MinBuyin, 200.
             p.Buyin = 200;
         }),
         "Send========== CSPPlayerGameEnter RoomTplId = 7", false},
        {"enter a template the lobby does not know", [] {}, [] { M()->MsgEnterGame(99); },
         Encoded<CSPPlayerGameEnter>([](auto& p) {
             p.RoomTplId = 99;
             p.AutoRebuy = true;
             // There are no limits to look up for template 99, so a fixed 1000 is sent. The
             // request still goes out, and the unknown id is passed on as given.
             p.Buyin = 1000;
         }),
         "Send========== CSPPlayerGameEnter RoomTplId = 99", false},
        {"an unknown template ignores the buy-in setting",
         [settings] { settings->setBoolForKey("MaxBuyin", false); }, [] { M()->MsgEnterGame(99); },
         Encoded<CSPPlayerGameEnter>([](auto& p) {
             p.RoomTplId = 99;
             p.AutoRebuy = true;
             // Still 1000 with MaxBuyin off, since there is no smaller limit to choose.
             p.Buyin = 1000;
         }),
         "Send========== CSPPlayerGameEnter RoomTplId = 99", false},
        {"create from a known template", [] {}, [] { M()->MsgCreateGame(5); },
         Encoded<CSPPlayerCreateGame>([](auto& p) {
             p.RoomTplId = 5;
             p.AutoRebuy = true;
             p.Buyin = 1000;
         }),
         "Send========== CSPPlayerCreateGame RoomTplId = 5", false},
        {"create with the smallest buy-in", [settings] { settings->setBoolForKey("MaxBuyin", false); },
         [] { M()->MsgCreateGame(5); }, Encoded<CSPPlayerCreateGame>([](auto& p) {
             p.RoomTplId = 5;
             p.AutoRebuy = true;
             // Creating a table follows the same rule as entering one: the MinBuyin of template 5
             // is 100.
             p.Buyin = 100;
         }),
         "Send========== CSPPlayerCreateGame RoomTplId = 5", false},
        {"create from an unknown template", [] {}, [] { M()->MsgCreateGame(-3); },
         Encoded<CSPPlayerCreateGame>([](auto& p) {
             // A negative id matches no template and is sent with its sign, taking the same path
             // as any unknown one.
             p.RoomTplId = -3;
             p.AutoRebuy = true;
             p.Buyin = 1000;
         }),
         "Send========== CSPPlayerCreateGame RoomTplId = -3", false},
        {"join a given table", [] {}, [] { M()->MsgEnterGameEX(123456); },
         Bytes{0x08, 0x00, 0x64, 0x75, 0x40, 0xE2, 0x01, 0x00},
         "Send========== CSPPlayerGameEnterEx RoomId = 123456", false},
        {"sit down", [] {}, [] { M()->MsgPlayerSitDown(3); },
         Bytes{0x08, 0x00, 0xA7, 0xE2, 0x03, 0x00, 0x00, 0x00},
         "Send========== CSPTexasPlayerSitDown Slot = 3", false},
        {"stand up", [] {}, [] { M()->MsgPlayerStandUp(); }, Bytes{0x04, 0x00, 0x02, 0xAD},
         "Send========== CSPTexasPlayerStandUp", false},
        {"call", [] {}, [] { M()->MsgTexasCall(); }, Bytes{0x04, 0x00, 0x20, 0xC2},
         "Send========== CSPTexasCall", false},
        {"fold", [] {}, [] { M()->MsgTexasFold(); }, Bytes{0x04, 0x00, 0x6C, 0xE4},
         "Send========== CSPTexasFold", false},
        {"check", [] {}, [] { M()->MsgTexasCheck(); }, Bytes{0x04, 0x00, 0x1B, 0x79},
         "Send========== CSPTexasCheck", false},
        {"raise by 500", [] {}, [] { M()->MsgTexasRaise(500); },
         Bytes{0x0C, 0x00, 0xBB, 0xB3, 0xF4, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
         "Send========== CSPTexasRaise Bet = 500", false},
        {"raise by more than 32 bits hold", [] {}, [] { M()->MsgTexasRaise(5000000000LL); },
         Encoded<CSPTexasRaise>([](auto& p) { p.Bet = 5000000000LL; }),
         "Send========== CSPTexasRaise Bet = 5000000000", false},
        {"leave the table", [] {}, [] { M()->MsgLeaveGame(); }, Bytes{0x04, 0x00, 0x05, 0x66},
         "Send========== CSPPlayerGameLeave", true},
        {"change table", [] {}, [] { M()->MsgChangeGame(); }, Bytes{0x04, 0x00, 0x35, 0xA9},
         "Send========== MsgChangeGame", false},
        {"table settings, defaults", [] {}, [] { M()->MsgTexasUpdateSetting(); },
         Bytes{0x09, 0x00, 0x8F, 0x2B, 0x01, 0xD0, 0x07, 0x00, 0x00},
         "Send========== MsgTexasUpdateSetting AutoRebuy = 1, ChipCarriedSetting = 2000", true},
        {"table settings, smallest buy-in and no auto-rebuy",
         [settings] {
             // The settings request takes its limits from the table the player is at and not from
             // a lobby template, so the smallest buy-in is 400 here.
             settings->setBoolForKey("MaxBuyin", false);
             settings->setBoolForKey("AutoRebuy", false);
         },
         [] { M()->MsgTexasUpdateSetting(); }, Bytes{0x09, 0x00, 0x8F, 0x2B, 0x00, 0x90, 0x01, 0x00, 0x00},
         "Send========== MsgTexasUpdateSetting AutoRebuy = 0, ChipCarriedSetting = 400", true},
        {"claim the relief chips", [] {}, [] { M()->RequestBrokeSupply(); }, Bytes{0x04, 0x00, 0x1E, 0xE7},
         nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both keys are removed first, or a false stored by one case would carry over into the
        // next and change its buy-in.
        settings->deleteValueForKey("MaxBuyin");
        settings->deleteValueForKey("AutoRebuy");
        c.settingsFor();
        // Comes after the settings and right before the request, so the log lines and toasts
        // checked below belong to this request alone.
        Forget();
        c.request();
        EXPECT_EQ(NextRequest(), c.bytes);
        // Together with the line above this means exactly one packet: the first one read matches,
        // and no second one follows it.
        EXPECT_TRUE(peer.NothingSentBeforeFence());
        // A null line is turned into an empty list here, because a std::string can't be built from
        // a null pointer.
        EXPECT_EQ(Logs("Send=========="),
                  c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
        EXPECT_EQ(Overlay(), c.overlay);
        EXPECT_TRUE(Toasts().empty());
    }
}

TEST_F(TableRequests, SettingsAreReadAgainForEachRequest) {
    // Both requests are made before either is read, and they arrive in order. The first uses the
    // default, 2000 for template 7; the second sees the changed key and sends 200, so the buy-in
    // can't be cached per template.
    M()->MsgEnterGame(7);
    stage::Settings::getInstance()->setBoolForKey("MaxBuyin", false);
    M()->MsgEnterGame(7);
    CSPPlayerGameEnter first, second;
    ASSERT_TRUE(peer.Next(first));
    ASSERT_TRUE(peer.Next(second));
    EXPECT_EQ(first.Buyin, 2000);
    EXPECT_EQ(second.Buyin, 200);
}

TEST_F(TableRequests, RequestsWhileDisconnectedAreDroppedWithoutAMessage) {
    // Stopped after SetUp(), so the player is still at a table and the missing connection is the
    // one reason for the silence.
    VGame::Inst()->GetSession()->Stop();
    M()->MsgTexasCall();
    M()->MsgTexasRaise(10);
    M()->ChatText(1);
    EXPECT_TRUE(Toasts().empty());
    EXPECT_TRUE(Prompts().empty());
    // Asks for a packet directly and expects none, so the three requests were not held back and
    // sent later either.
    EXPECT_FALSE(peer.NextPacket().has_value());
}

}  // namespace
