// The lobby and its dialogs against the local server in-process, with its lobby data and its cash
// tables: the app boots, logs in as the packaged guest, and every screen is opened from the lobby
// and driven by clicks; the answers come from the server's data.
#include "ScreensFixture.h"
#include "VAppAgainstServer.h"

namespace {

namespace ui = stage::ui;

// kTop and kCenter are paths from the lobby, while kShop starts at the shop's own root and must be
// used with a VMallView.
const std::string kTop = "main_scene/Panel_root/Panel_top/";
const std::string kCenter = "main_scene/Panel_root/Panel_center/";
const std::string kShop = "shop/Panel_root/Panel_center/";

// Each test boots the app, logs in and begins with a settled lobby. The tests click and then keep
// the app running until the answers are in, and check both the screens and the recorded packet
// lines.
class LobbyAgainstServer : public VAppAgainstServer {
protected:
    // The options are filled in the constructor, which runs before SetUp, so that they are in
    // place when the base class starts up.
    LobbyAgainstServer() {
        options.salt = "lobby-test-salt-1";
        options.measureTexts = true;  // the clamped labels
        options.lobbyData = true;
        options.tables = true;
        options.seed = 7;
    }
    void SetUp() override {
        // The module is shared by the tests of one process, so the flag is cleared before booting
        // and not inherited from an earlier quick start.
        VHallModule::Inst()->mQuickStart = false;
        VAppAgainstServer::SetUp();
        if (HasFatalFailure()) return;
        // The lobby appearing is not enough. The player's account and all four VIP templates must
        // have arrived and no request may be pending, or a test could read labels or exchange
        // rates too early.
        ASSERT_TRUE(LogInGuestUntil(
            [] {
                return VHallView::mControl.GetView() && VLocalPlayer::Inst()->GetAccountId() == 1001 &&
                       VMallModule::Inst()->GetVipTemplates().size() == 4 && !Waiting();
            },
            60));
        lobby = VHallView::mControl.GetView();
        CloseSignPopup();
    }

    // Clicks and waits until the server has answered everything it was asked.
    bool ClickAndWait(stage::Node* root, const std::string& path) {
        // The number of lines before the click is needed because nothing is pending at first:
        // waiting only for !Waiting() could end before the request had gone out. The return value
        // tells only whether the click landed, so callers check the outcome themselves.
        const size_t before = Lines().size();
        if (!stage::test::click(root, path)) return false;
        Pump([&] { return Lines().size() > before && !Waiting(); });
        // The condition is never true, so this runs for the full 0.1 and lets follow-up messages
        // and screen updates settle.
        Pump([] { return false; }, 0.1);
        return true;
    }
    // Looks for a plain label first and then for a bitmap font one. If neither is found, the
    // returned text contains the path, so a failed comparison names the missing node.
    static std::string TextAt(stage::Node* root, const std::string& path) {
        if (auto* t = stage::test::find<ui::Text>(root, path)) return t->getString();
        if (auto* b = stage::test::find<ui::TextBMFont>(root, path)) return b->getString();
        return "<missing " + path + ">";
    }
    // A path that leads nowhere counts as not visible, so a check for false does not prove that
    // the node exists.
    static bool Visible(stage::Node* root, const std::string& path) {
        stage::Node* n = stage::test::find(root, path);
        return n && n->isVisible();
    }

    // Valid only while the lobby is open; entering a table closes it.
    VHallView* lobby = nullptr;
};

TEST_F(LobbyAgainstServer, TheLobbyShowsTheServersRecordOfThePlayer) {
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(TextAt(lobby, kTop + "Panel_player_info/Panel_1/Label_name"), "Guest 1001");
    EXPECT_EQ(TextAt(lobby, kTop + "Panel_wealth/Button_get_coins/Label_coins_num"), "30K");
    EXPECT_EQ(TextAt(lobby, kTop + "Panel_wealth/Button_get_diamond/Label_diamond_num"), "500");
    EXPECT_EQ(TextAt(lobby, kTop + "Panel_player_info/Label_level"), "LV 3");
    EXPECT_EQ(TextAt(lobby, kTop + "Panel_player_info/Label_vip"), "VIP 1");
    EXPECT_TRUE(Visible(lobby, kTop + "Panel_menus/Image_9"));  // one unread mail announced
    // Sent during login without any click, and it must not be repeated.
    EXPECT_EQ(Count("CSPSetInviteBlock"), 1);
}

TEST_F(LobbyAgainstServer, TheShopSellsTheServersGoodsAndExchangesAtThePlayersVipRates) {
    ASSERT_TRUE(ClickAndWait(lobby, "main_scene/Panel_root/Panel_bottom/Button_shop"));
    VMallView* shop = ChildOf<VMallView>(lobby);
    ASSERT_NE(shop, nullptr);
    auto* goods = stage::test::find<ui::ListView>(shop, kShop + "ListView_1");
    // A row holds several products. The second row shows only one, as its second cell is hidden,
    // so the other three fill the first.
    ASSERT_EQ(goods->getItemCount(), 2u);  // four products
    EXPECT_EQ(TextAt(goods->getItem(0), "Image_item1/BitmapFontLabel"), "60 Diamonds");
    EXPECT_EQ(TextAt(goods->getItem(0), "Image_item1/Label_item_name"), "60");
    EXPECT_EQ(TextAt(goods->getItem(0), "Image_item1/Label_cost"), "US$0.99");
    EXPECT_EQ(TextAt(goods->getItem(1), "Image_item1/BitmapFontLabel"), "50000 Chips");
    EXPECT_FALSE(Visible(goods->getItem(1), "Image_item2"));

    ASSERT_TRUE(ClickAndWait(shop, kShop + "Button_exchange"));
    EXPECT_EQ(TextAt(shop, kShop + "exchange_gifts/Panel_chips_1/Image_num_bg/Label_num"), "110");
    EXPECT_EQ(TextAt(shop, kShop + "exchange_gifts/Panel_chips_2/Image_num_bg/Label_num"), "5");
    stage::test::find<ui::TextField>(shop, kShop + "exchange_gifts/Panel_diamond/Label_num")->setString("10");
    ASSERT_TRUE(ClickAndWait(shop, kShop + "exchange_gifts/Button_1"));
    EXPECT_EQ(Count("CSPExchange"), 1);
    // Ten of the 500 diamonds are spent. The shop and the lobby behind it must both show the
    // remaining 490, while the coins rise from 30K to 31K.
    EXPECT_EQ(TextAt(shop, kShop + "exchange_gifts/Label_left_num"), "490");
    EXPECT_EQ(TextAt(lobby, kTop + "Panel_wealth/Button_get_diamond/Label_diamond_num"), "490");
    EXPECT_EQ(TextAt(lobby, kTop + "Panel_wealth/Button_get_coins/Label_coins_num"), "31K");

    // The bank: the account, a cash-out order, its cancellation.
    ASSERT_TRUE(ClickAndWait(shop, kShop + "Button_exchange_0"));
    const std::string form = kShop + "bank/Panel_1/";
    EXPECT_EQ(TextAt(shop, form + "Text_7"), "At least 100 diamonds per cash-out.");
    // A plain click is used because nothing from the server is awaited here; the edited account is
    // sent only with save.
    ASSERT_TRUE(stage::test::click(shop, form + "amend"));
    stage::test::find<ui::TextField>(shop, form + "Image_14_0/TextField_2")->setString("DE99 1");
    stage::test::find<ui::TextField>(shop, form + "Image_14/TextField_1")->setString("Guest");
    stage::test::typeInto(stage::test::find<ui::TextField>(shop, form + "Image_14_0_0/TextField_10"),
                          "g@example.org");
    ASSERT_TRUE(ClickAndWait(shop, form + "save"));
    EXPECT_EQ(Count("CSPChangeBankAccountInfo"), 1);
    stage::test::typeInto(stage::test::find<ui::TextField>(shop, form + "Image_10/TextField_11"), "200");
    // The order of 200 meets the minimum of 100 and is deducted at once: 490 - 200 = 290.
    // Cancelling it below returns the amount, and the lobby shows 490 again.
    ASSERT_TRUE(ClickAndWait(shop, form + "SUBMIT"));
    auto* orders = stage::test::find<ui::ListView>(shop, kShop + "bank/ListView_2");
    ASSERT_EQ(orders->getItemCount(), 1u);
    EXPECT_TRUE(orders->isVisible());
    EXPECT_EQ(TextAt(orders->getItem(0), "Image_31/Text_27_0"), "200");
    EXPECT_EQ(TextAt(shop, kShop + "exchange_gifts/Label_left_num"), "290");
    // The row itself is the root of this click, so the path starts inside it. The list stays and
    // only loses the row.
    ASSERT_TRUE(ClickAndWait(orders->getItem(0), "Image_31/Button_8"));
    EXPECT_EQ(orders->getItemCount(), 0u);
    EXPECT_EQ(TextAt(lobby, kTop + "Panel_wealth/Button_get_diamond/Label_diamond_num"), "490");
}

TEST_F(LobbyAgainstServer, TheCashDialogShowsTheServersRoomsAndEntersOne) {
    ASSERT_TRUE(ClickAndWait(lobby, kCenter + "Button_hall"));
    VCreateTableView* dialog = ChildOf<VCreateTableView>(lobby);
    ASSERT_NE(dialog, nullptr);
    const std::string c = "table/Panel_root/Panel_center/";
    EXPECT_EQ(TextAt(dialog, c + "Label_blind"), "25/50");
    EXPECT_EQ(TextAt(dialog, c + "Label_min_max"), "1K/10K");
    // Switching the player count picks among rooms the dialog already has, so the blinds change at
    // once and no answer is awaited.
    ASSERT_TRUE(stage::test::click(dialog, c + "Image_player_count_bg"));
    EXPECT_EQ(TextAt(dialog, c + "Label_blind"), "10/20");
    EXPECT_EQ(stage::test::find<ui::Slider>(dialog, c + "Slider_table")->getMaxPercent(), 2);
    ASSERT_TRUE(ClickAndWait(dialog, c + "Button_enter"));
    // The table's snapshot follows the answer to the entry, so it is waited for separately.
    // Exactly one must be sent to the client.
    EXPECT_TRUE(Pump([this] { return Count("send #1 SCPTexasGameTableSnapshot") == 1; }));
}

TEST_F(LobbyAgainstServer, TheSitAndGoDialogSignsUpForTheServersTournament) {
    ASSERT_TRUE(ClickAndWait(lobby, kCenter + "Button_match"));
    VCreateSNGTableView* dialog = ChildOf<VCreateSNGTableView>(lobby);
    ASSERT_NE(dialog, nullptr);
    const std::string c = "sign-up_02/Panel_root/Panel_center/";
    EXPECT_FALSE(Visible(dialog, c + "Panel_21_0"));  // no diamond tournament for five seats
    EXPECT_EQ(TextAt(dialog, c + "BitmapLabel_blind"), "1K");
    // Selects the other tournament from the list already received; the figures must change without
    // another request.
    ASSERT_TRUE(stage::test::click(dialog, c + "Panel_21/Image_player_count_bg"));
    EXPECT_EQ(TextAt(dialog, c + "BitmapLabel_blind"), "5K");
    EXPECT_EQ(TextAt(dialog, c + "BitmapLabel_bring_chips"), "8K");
    ASSERT_TRUE(ClickAndWait(dialog, c + "Button_go"));
    EXPECT_EQ(Count("CSPPlayerSNGEnter"), 1);
}

TEST_F(LobbyAgainstServer, QuickStartLandsAtATableOfTheServer) {
    ASSERT_TRUE(ClickAndWait(lobby, kCenter + "Button_quick_start"));
    // No room list opens: the module picks a room for the player's gold and enters it, and the
    // lobby closes for the table (so `lobby` is gone).
    lobby = nullptr;
    // The lobby closes on its own once the entry succeeds, so this waits for that before looking
    // for the table's snapshot.
    EXPECT_TRUE(Pump([] { return VHallView::mControl.GetView() == nullptr; }));
    ASSERT_TRUE(Pump([this] { return Count("send #1 SCPTexasGameTableSnapshot") == 1; }));
    // One click must lead to a single entry: one request and one response, with no second attempt
    // at another room.
    EXPECT_EQ(Count("CSPPlayerGameEnter"), 1);
    EXPECT_EQ(Count("send #1 SCPPlayerGameEnterResponse"), 1);
    // Both texts must stand in the same line, so a room number mentioned in some other packet does
    // not count.
    bool seatedAtRoom2 = false;
    for (const std::string& line : Lines())
        if (line.find("CSPPlayerGameEnter") != std::string::npos &&
            line.find("RoomTplId=2") != std::string::npos)
            seatedAtRoom2 = true;
    // A third of 30000 is 10000, so rooms whose largest buy-in is lower are passed over, and the
    // search stops at the first that reaches it.
    EXPECT_TRUE(seatedAtRoom2) << "the first room whose largest buy-in reaches a third of 30000";
}

}  // namespace
