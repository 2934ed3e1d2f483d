// The cash-table and sit-and-go dialogs: templates by seat count and kind on the slider, the stakes
// and fees shown, the arrow, the buy, enter, create and sign-up buttons and their requests.
#include "Modules/VGameModule.h"
#include "Packets/VMailRankPackets.h"
#include "Packets/VTablePackets.h"
#include "ScreensFixture.h"
#include "Stage/Settings.h"

namespace {

using stage::Node;
namespace ui = stage::ui;

// Both paths end in a slash because the helpers append node names directly.
const std::string kCash = "table/Panel_root/Panel_center/";
const std::string kSng = "sign-up_02/Panel_root/Panel_center/";

// Holds the open lobby and the cash-table dialog. The helpers search from `dialog`, which stays
// null until a test stores the result of Open in it.
class CashDialog : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        if (HasFatalFailure()) return;
        lobby = OpenLobby();
        ASSERT_NE(lobby, nullptr);
    }
    // Handing the room templates to the module is what opens the dialog; it is then found as a
    // child of the lobby. The result is null if none was opened.
    VCreateTableView* Open(const std::vector<VRoomTemplate>& templates) {
        GiveRoomTemplates(templates);
        return ChildOf<VCreateTableView>(lobby);
    }
    ui::Slider* Slider() { return At<ui::Slider>(dialog, kCash + "Slider_table"); }
    bool Click(const std::string& name) { return stage::test::click(dialog, kCash + name); }
    std::string Text(const std::string& name) { return TextAt(dialog, kCash + name); }

    VHallView* lobby = nullptr;
    VCreateTableView* dialog = nullptr;
};

// Two 5-seat and three 9-seat templates, as the local server's lobby data has them.
std::vector<VRoomTemplate> Rooms() {
    // The seat counts are mixed on purpose of the index: the slider counts within one seat count,
    // not within this list. Index 1 is template 12 for five seats and template 2 for nine.
    return {ScreensFixture::Room(1, 9, 20, 400, 4000), ScreensFixture::Room(11, 5, 50, 1000, 10000),
            ScreensFixture::Room(2, 9, 100, 2000, 20000), ScreensFixture::Room(3, 9, 25, 10000, 100000),
            ScreensFixture::Room(12, 5, 1000, 20000, 200000)};
}

TEST_F(CashDialog, OpensOnFiveSeatsWithTheFirstTemplateAndTheSettingsBoxes) {
    // Written before the dialog opens, because the box takes its state from the setting at that
    // time.
    stage::Settings::getInstance()->setBoolForKey("MaxBuyin", false);
    dialog = Open(Rooms());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetSeatCount(), 5);
    EXPECT_EQ(Text("Label_cur_chips"), "30K");
    // The first 5-seat template is number 11, the second in the list: a big blind of 50 gives
    // 25/50, and its limits of 1000 and 10000 give 1K/10K.
    EXPECT_EQ(Text("Label_blind"), "25/50");
    EXPECT_EQ(Text("Label_min_max"), "1K/10K");
    // The range is the number of matching templates less one: two with five seats give 0 to 1.
    EXPECT_EQ(Slider()->getMaxPercent(), 1);
    EXPECT_EQ(Slider()->getPercent(), 0);
    EXPECT_TRUE(At<ui::CheckBox>(dialog, kCash + "CheckBox_auto")->isSelected());
    EXPECT_FALSE(At<ui::CheckBox>(dialog, kCash + "CheckBox_max")->isSelected());
    // The player's 30000 gold covers the minimum of 1000, so nothing needs to be bought.
    EXPECT_FALSE(Visible(dialog, kCash + "Button_buy"));
    EXPECT_FALSE(Visible(dialog, kCash + "Image_num9"));
    EXPECT_FALSE(At<ui::Button>(dialog, kCash + "Button_minus")->isEnabled());
    EXPECT_TRUE(At<ui::Button>(dialog, kCash + "Button_plus")->isEnabled());
    // The arrow at the left end: slider x - W / 2.
    EXPECT_FLOAT_EQ(At(dialog, kCash + "Image_arrow")->getPositionX(),
                    Slider()->getPositionX() - Slider()->getContentSize().width / 2);
}

TEST_F(CashDialog, TheSeatToggleKeepsTheIndexAndTheRangeFollowsTheSeatCount) {
    // 15000 lies below the 20000 minimum of template 12 but above the minimums of the three 9-seat
    // templates, so the buttons must change with the template.
    VLocalPlayer::Inst()->SetGold(15000);
    dialog = Open(Rooms());
    ASSERT_TRUE(Click("Button_plus"));
    EXPECT_EQ(Slider()->getPercent(), 1);
    EXPECT_EQ(Text("Label_blind"), "500/1K");
    // Not enough gold for a minimum of 20000: only the buy button.
    EXPECT_TRUE(Visible(dialog, kCash + "Button_buy"));
    EXPECT_FALSE(Visible(dialog, kCash + "Button_enter"));
    EXPECT_FALSE(Visible(dialog, kCash + "Button_create"));
    EXPECT_FALSE(At<ui::Button>(dialog, kCash + "Button_plus")->isEnabled());
    ASSERT_TRUE(Click("Image_player_count_bg"));
    EXPECT_EQ(dialog->GetSeatCount(), 9);
    EXPECT_TRUE(Visible(dialog, kCash + "Image_num9"));
    EXPECT_FALSE(Visible(dialog, kCash + "Image_num5"));
    // The toggle keeps index 1 and looks it up among the 9-seat templates, which gives template 2.
    // The range grows to 2, as three templates match.
    EXPECT_EQ(Slider()->getPercent(), 1);
    EXPECT_EQ(Slider()->getMaxPercent(), 2);
    EXPECT_EQ(Text("Label_blind"), "50/100");  // the second 9-seat template
    ASSERT_TRUE(Click("Button_2"));            // to the last
    EXPECT_EQ(Slider()->getPercent(), 2);
    EXPECT_EQ(Text("Label_blind"), "12/25");  // an odd big blind halves downwards
    EXPECT_FLOAT_EQ(At(dialog, kCash + "Image_arrow")->getPositionX(),
                    Slider()->getPositionX() + Slider()->getContentSize().width / 2);
    ASSERT_TRUE(Click("Button_2_0"));  // to the first
    EXPECT_EQ(Slider()->getPercent(), 0);
    EXPECT_TRUE(Visible(dialog, kCash + "Button_enter"));
    EXPECT_FALSE(Visible(dialog, kCash + "Button_buy"));
}

TEST_F(CashDialog, AnIndexWithoutTemplateKeepsTheLabelsUntilOneIsFound) {
    std::vector<VRoomTemplate> rooms;
    // Seven 5-seat templates with big blinds from 20 to 140 against a single 9-seat one, so that
    // an index valid for five seats has no counterpart for nine.
    for (int i = 0; i < 7; ++i) rooms.push_back(Room(100 + i, 5, 20 * (i + 1), 100, 1000));
    rooms.push_back(Room(1, 9, 40, 400, 4000));
    dialog = Open(rooms);
    // Setting the percent and calling the callback together stand for a drag. Index 5 has a big
    // blind of 20 * 6 = 120, hence 60/120.
    Slider()->setPercent(5);
    dialog->OnSliderCallback(Slider(), ui::Slider::EventType::ON_PERCENTAGE_CHANGED);
    EXPECT_EQ(Text("Label_blind"), "60/120");
    const float arrow = At(dialog, kCash + "Image_arrow")->getPositionX();
    ASSERT_TRUE(Click("Image_player_count_bg"));  // one 9-seat template: none at index 5
    EXPECT_EQ(Text("Label_blind"), "60/120");
    // With no template at index 5 the refresh changes nothing: the range stays at the 0 to 6 of
    // the seven 5-seat templates, and labels and arrow stay as well.
    EXPECT_EQ(Slider()->getMaxPercent(), 6);
    EXPECT_FLOAT_EQ(At(dialog, kCash + "Image_arrow")->getPositionX(), arrow);
    // Enter without a template sends template 1.
    ASSERT_TRUE(Click("Button_enter"));
    CSPPlayerGameEnter enter;
    ASSERT_TRUE(peer.Next(enter));
    // The 5-seat ids start at 100, so a 1 can't be the id left over from the template still on the
    // labels, which is 105.
    EXPECT_EQ(enter.RoomTplId, 1);
    // Moving to an index that exists shows it; the range is only corrected by a refresh.
    ASSERT_TRUE(Click("Button_2_0"));
    EXPECT_EQ(Text("Label_blind"), "20/40");
    EXPECT_EQ(Slider()->getMaxPercent(), 6);
    // Two toggles go to five seats and back to nine. Index 0 now exists for both, so the last
    // refresh finds the single template and sets the range to 1 - 1 = 0.
    ASSERT_TRUE(Click("Image_player_count_bg"));
    ASSERT_TRUE(Click("Image_player_count_bg"));
    EXPECT_EQ(Slider()->getMaxPercent(), 0);
    // One template: the arrow stays at the slider's position.
    EXPECT_FLOAT_EQ(At(dialog, kCash + "Image_arrow")->getPositionX(), Slider()->getPositionX());
    EXPECT_FALSE(At<ui::Button>(dialog, kCash + "Button_minus")->isEnabled());
    EXPECT_FALSE(At<ui::Button>(dialog, kCash + "Button_plus")->isEnabled());
}

TEST_F(CashDialog, EnterCreateAndBuySendTheirRequests) {
    VLocalPlayer::Inst()->SetGold(15000);
    dialog = Open(Rooms());
    // Empties the queue, so that the packets read below come from the clicks in this test.
    Sent();
    // Plus and minus end at index 0 again, so the requests must name template 11 and not template
    // 12, which was shown in between.
    ASSERT_TRUE(Click("Button_plus"));
    ASSERT_TRUE(Click("Button_minus"));
    ASSERT_TRUE(Click("Button_enter"));
    CSPPlayerGameEnter enter;
    ASSERT_TRUE(peer.Next(enter));
    EXPECT_EQ(enter.RoomTplId, 11);
    EXPECT_EQ(enter.Buyin, 10000);  // the template's maximum buy-in
    ASSERT_TRUE(Click("Button_create"));
    CSPPlayerCreateGame create;
    ASSERT_TRUE(peer.Next(create));
    EXPECT_EQ(create.RoomTplId, 11);
    // SetUp gave two tickets, so the first creation went through. With none left the same button
    // shows the message and sends nothing.
    VLocalPlayer::Inst()->SetTicket(0);
    ASSERT_TRUE(Click("Button_create"));
    EXPECT_EQ(Sent(), std::vector<std::string>{});
    EXPECT_TRUE(Shows("TicketTips"));
    stage::test::step(3);
    // Buy opens the shop on the exchange, inside the dialog.
    ASSERT_TRUE(Click("Button_plus"));
    ASSERT_TRUE(Click("Button_buy"));
    VMallView* shop = ChildOf<VMallView>(dialog);
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(Visible(shop, "shop/Panel_root/Panel_center/exchange_gifts"));
    // The shop and the loading overlay, which hangs on the scene and not in the shop, are taken
    // away before the dialog's own close button is clicked.
    shop->removeFromParent();
    RunningScene()->removeChildByName(VLoading::kName);
    ASSERT_TRUE(Click("Button_1"));  // close
    // One frame runs before the lobby is searched, so a removal that waits for the next frame has
    // happened too.
    stage::test::stepFrames(1);
    EXPECT_EQ(ChildOf<VCreateTableView>(lobby), nullptr);
}

// The arguments are the slider's x, its width, the index and the highest index. The arrow runs
// from x - W / 2 to x + W / 2 in proportion to the index: 0 of 3 gives 100 - 200 = -100, 3 of 3
// gives 300 and 1 of 2 the middle, 100. A highest index of 0 or -1, for one template or none, must
// give x itself, as the proportion would have no usable divisor.
TEST(TableDialogArrow, StaysFiniteForEveryRange) {
    EXPECT_FLOAT_EQ(VCreateTableView::ArrowX(100, 400, 0, 0), 100);
    EXPECT_FLOAT_EQ(VCreateTableView::ArrowX(100, 400, 3, -1), 100);
    EXPECT_FLOAT_EQ(VCreateTableView::ArrowX(100, 400, 1, 2), 100);
    EXPECT_FLOAT_EQ(VCreateTableView::ArrowX(100, 400, 0, 3), -100);
    EXPECT_FLOAT_EQ(VCreateTableView::ArrowX(100, 400, 3, 3), 300);
}

// Takes the open lobby from the cash dialog's fixture and adds its own pointer and path. `dialog`
// stays null here, so these tests use ClickSng and SngText in place of Click and Text.
class SngDialog : public CashDialog {
protected:
    VCreateSNGTableView* OpenSng(const std::vector<VSNGTemplate>& templates) {
        GiveSngTemplates(templates);
        return ChildOf<VCreateSNGTableView>(lobby);
    }
    bool ClickSng(const std::string& name) { return stage::test::click(sng, kSng + name); }
    std::string SngText(const std::string& name) { return TextAt(sng, kSng + name); }
    VCreateSNGTableView* sng = nullptr;
};

// The local server's three: chips only for 5 and 9 seats, and a diamond one for 9.
std::vector<VSNGTemplate> Tournaments() {
    // The two numbers after the seat count are the chip fee and the diamond fee, and the two lists
    // the prizes in the same order. The first tournament has two prizes only, which leaves a third
    // label to be blank.
    return {ScreensFixture::Sng(1, 5, 1000, 0, {3000, 1500}, {}),
            ScreensFixture::Sng(2, 9, 5000, 0, {25000, 12000, 8000}, {}),
            ScreensFixture::Sng(3, 9, 0, 10, {}, {50, 25, 15})};
}

TEST_F(SngDialog, WithoutADiamondTournamentForFiveSeatsTheKindToggleIsHiddenForGood) {
    sng = OpenSng(Tournaments());
    ASSERT_NE(sng, nullptr);
    EXPECT_FALSE(sng->GetDiamondKind());
    EXPECT_FALSE(Visible(sng, kSng + "Panel_21_0"));
    // 500 is the player's diamond balance from SetUp. The labels below show the fee of 1000 and
    // the prizes of 3000 and 1500 from template 1.
    EXPECT_EQ(SngText("Text_7"), "500");
    EXPECT_EQ(SngText("Label_cur_chips"), "30K");
    EXPECT_EQ(SngText("BitmapLabel_blind"), "1K");
    EXPECT_EQ(SngText("BitmapLabel_blind_0"), "3K");
    EXPECT_EQ(SngText("BitmapLabel_blind_0_0"), "1.5K");
    EXPECT_EQ(SngText("BitmapLabel_bring_chips"), "");  // a third prize the template lacks
    EXPECT_FALSE(Visible(sng, kSng + "Panel_2"));
    // With the diamond fees hidden, the panel below moves up into their place instead of leaving a
    // gap.
    EXPECT_FLOAT_EQ(At(sng, kSng + "Panel_3")->getPositionY(), At(sng, kSng + "Panel_2")->getPositionY());
    EXPECT_TRUE(Visible(sng, kSng + "Button_go"));
    EXPECT_FALSE(Visible(sng, kSng + "Button_buy"));
    ASSERT_TRUE(ClickSng("Panel_21/Image_player_count_bg"));
    EXPECT_EQ(sng->GetSeatCount(), 9);
    EXPECT_EQ(SngText("BitmapLabel_bring_chips"), "8K");
    // Template 3 is a diamond tournament for nine seats, yet the toggle, once hidden for five,
    // stays hidden. The kind remains chips, which is why the sign-up below sends template 2 and
    // not 3.
    EXPECT_FALSE(Visible(sng, kSng + "Panel_21_0"));  // nothing shows it again
    ASSERT_TRUE(ClickSng("Button_go"));
    CSPPlayerSNGEnter enter;
    ASSERT_TRUE(peer.Next(enter));
    EXPECT_EQ(enter.SngTplId, 2);
}

TEST_F(SngDialog, TheDiamondKindShowsItsFeesAndTheBuyButtonPicksTheShortCurrency) {
    std::vector<VSNGTemplate> list = Tournaments();
    // A diamond tournament for five seats makes the kind toggle appear. It charges both
    // currencies, 50000 chips and 900 diamonds, and the player's 30000 and 500 fall short of both.
    list.push_back(Sng(4, 5, 50000, 900, {1, 2, 3}, {100, 50, 25}));
    sng = OpenSng(list);
    ASSERT_TRUE(Visible(sng, kSng + "Panel_21_0"));
    ASSERT_TRUE(ClickSng("Panel_21_0/Image_player_count_bg"));
    EXPECT_TRUE(sng->GetDiamondKind());
    EXPECT_TRUE(Visible(sng, kSng + "Panel_21_0/Image_num9"));
    EXPECT_TRUE(Visible(sng, kSng + "Panel_2"));
    Node* fees = At(sng, kSng + "Panel_2");
    // Now that the fees are shown, the lower panel sits one fee panel's height beneath them.
    EXPECT_FLOAT_EQ(At(sng, kSng + "Panel_3")->getPositionY(),
                    fees->getPositionY() - fees->getContentSize().height);
    EXPECT_EQ(SngText("Panel_2/BitmapFontLabel_15"), "900");
    EXPECT_EQ(SngText("Panel_2/BitmapFontLabel_16"), "100");
    EXPECT_EQ(SngText("Panel_2/BitmapFontLabel_20"), "25");
    // Short of both: the goods tab (diamonds first).
    EXPECT_TRUE(Visible(sng, kSng + "Button_buy"));
    EXPECT_FALSE(Visible(sng, kSng + "Button_go"));
    Sent();
    ASSERT_TRUE(ClickSng("Button_buy"));
    VMallView* shop = ChildOf<VMallView>(sng);
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(Visible(shop, "shop/Panel_root/Panel_center/ListView_1"));
    shop->removeFromParent();
    stage::test::stepFrames(1);
    RunningScene()->removeChildByName(VLoading::kName);
    // Diamonds enough, chips short: the exchange.
    VLocalPlayer::Inst()->SetDiamond(1000);
    sng->OnUpdateSNGRoomTemplate();
    ASSERT_TRUE(ClickSng("Button_buy"));
    shop = ChildOf<VMallView>(sng);
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(Visible(shop, "shop/Panel_root/Panel_center/exchange_gifts"));
    shop->removeFromParent();
    RunningScene()->removeChildByName(VLoading::kName);
    ASSERT_TRUE(ClickSng("Button_2"));  // close
    stage::test::stepFrames(1);
    EXPECT_EQ(ChildOf<VCreateSNGTableView>(lobby), nullptr);
}

}  // namespace
