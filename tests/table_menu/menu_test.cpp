// The table menu: its entries by table kind, owner and seat, the owner's switches and their faces,
// the leave, stand-up and change-table confirmations with the requests they send, the hand-ranking
// chart, and the settings and shop buttons.
#include <cctype>

#include "Lobby/VMallView.h"
#include "Lobby/VSettingView.h"
#include "MenuFixture.h"
#include "Packets/VHandPackets.h"
#include "Packets/VPlayerPackets.h"
#include "Packets/VTablePackets.h"
#include "UI/VLoading.h"

using namespace stage;

namespace {

using Names = std::vector<std::string>;

// "cash, seated owner" -> "CashSeatedOwner".
std::string TestName(const std::string& what) {
    // A character that is neither letter nor digit is dropped and raises the flag again, so a
    // comma followed by a space still gives one capital: "sit-and-go, seated" becomes
    // "SitAndGoSeated". Googletest builds the test's name from this, so two cases must not differ
    // in punctuation or spacing alone.
    std::string name;
    bool upper = true;
    for (char c : what) {
        // The cast matters because isalnum and toupper are undefined for negative values, which a
        // plain char can hold.
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

// One table situation and the names its menu must list, from top to bottom. The text in what
// serves both as the failure message and, through TestName, as the test's name, so it has to be
// unique among the cases.
struct MenuCase {
    const char* what;
    int tableType;
    bool seated;
    bool owner;
    Names entries;
};

class TableMenu : public MenuFixture {};

class Menu : public MenuFixture, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(Menu, OffersTheEntriesOfTheTableAndTheSeat) {
    const MenuCase& c = GetParam();
    // A local slot of -1 is a player who only watches; the others sit at 0 and 5 either way, so
    // the two tables differ in the local seat alone.
    VTexasGameTableSnapshot s = c.seated ? Table(9, 3, {0, 5}) : Table(9, -1, {0, 5});
    s.GameTableType = c.tableType;
    s.OwnerId = c.owner ? kLocalId : 777;
    Snapshot(s);
    OpenMenu();
    EXPECT_TRUE(View()->GetMenu()->isVisible());
    // Comparing vectors checks the order as well as the set, so moving an entry within the menu
    // fails here too.
    EXPECT_EQ(MenuNames(), c.entries) << c.what;
    // The list is as tall as its entries, and what is not offered waits in the parking place.
    EXPECT_FLOAT_EQ(View()->GetMenuList()->getContentSize().height,
                    static_cast<float>(c.entries.size()) * Entry("btn_back")->getContentSize().height + 20);
    // All seven entries are looked up, offered or not. An entry left out must have been moved to
    // Panel_3 and not destroyed: Entry searches the whole menu and would give null for a lost one.
    // For the cash watcher, four names are expected under ListView_1 and the other three under
    // Panel_3.
    for (const char* name :
         {"btn_back", "btn_stand", "btn_chgRoom", "btn_setup", "btn_card-type", "btn_lock", "btn_mute"}) {
        const bool offered = std::find(c.entries.begin(), c.entries.end(), name) != c.entries.end();
        EXPECT_EQ(Entry(name)->getParent()->getName(), offered ? "ListView_1" : "Panel_3") << name;
    }
}

// Read together, the cases fix three rules: btn_stand needs a seat at a cash table, btn_chgRoom
// needs a cash table, and btn_lock and btn_mute need the owner on either kind. A new entry or
// table kind needs its row here and its name in the loop above.
INSTANTIATE_TEST_SUITE_P(
    TableKinds, Menu,
    ::testing::Values(
        MenuCase{
            "cash, watching", 0, false, false, {"btn_back", "btn_chgRoom", "btn_setup", "btn_card-type"}},
        MenuCase{"cash, seated",
                 0,
                 true,
                 false,
                 {"btn_back", "btn_stand", "btn_chgRoom", "btn_setup", "btn_card-type"}},
        MenuCase{
            "cash, seated owner",
            0,
            true,
            true,
            {"btn_back", "btn_stand", "btn_chgRoom", "btn_setup", "btn_card-type", "btn_lock", "btn_mute"}},
        MenuCase{"sit-and-go, seated owner",
                 1,
                 true,
                 true,
                 {"btn_back", "btn_setup", "btn_card-type", "btn_lock", "btn_mute"}},
        MenuCase{"sit-and-go, seated", 1, true, false, {"btn_back", "btn_setup", "btn_card-type"}}),
    [](const ::testing::TestParamInfo<MenuCase>& info) { return TestName(info.param.what); });

TEST_F(TableMenu, TheMenuIsRebuiltOnEveryOpeningAndItsEntriesKeepWorking) {
    VTexasGameTableSnapshot s = CashTable();
    s.OwnerId = kLocalId;
    Snapshot(s);
    for (int i = 0; i < 3; ++i) {
        OpenMenu();
        // A seated owner at a cash table gets every entry. A rebuild that added to the old list
        // without emptying it would show up on the second pass.
        EXPECT_EQ(MenuNames().size(), 7u);
        test::click(View()->GetMenu());  // a click on the panel closes it
        EXPECT_FALSE(View()->GetMenu()->isVisible());
    }
    // The player stands up: the next opening has no stand-up entry.
    StandUp(3, 0);
    // Ownership does not depend on the seat: only btn_stand goes, so seven entries become six and
    // both switches stay.
    OpenMenu();
    EXPECT_EQ(MenuNames(),
              (Names{"btn_back", "btn_chgRoom", "btn_setup", "btn_card-type", "btn_lock", "btn_mute"}));
    // An entry moved back and forth still answers its click.
    ClickEntry("btn_card-type");
    EXPECT_FALSE(View()->GetMenu()->isVisible());
    EXPECT_TRUE(View()->GetHelp()->isVisible());
}

TEST_F(TableMenu, TheSwitchFacesFollowTheSnapshotAndTheServersConfirmations) {
    VTexasGameTableSnapshot s = CashTable();
    s.OwnerId = kLocalId;
    s.Locked = true;
    s.ChatFlag = false;
    Snapshot(s);
    OpenMenu();
    // Both nodes are fetched once and the menu is not opened again, so the confirmations below
    // have to change these same buttons in place.
    Node* lock = Entry("btn_lock");
    Node* mute = Entry("btn_mute");
    // Each switch has an icon and a background. The icon shows what a click would ask for, while
    // sp_item_press goes with a flag that is true: a locked room shows "unlock" on the pressed
    // face, and a silent chat shows "unmute" on the normal one.
    EXPECT_TRUE(Shown(lock, "unlock") && Shown(lock, "sp_item_press"));
    EXPECT_FALSE(Shown(lock, "lock") || Shown(lock, "sp_item_normal"));
    EXPECT_TRUE(Shown(mute, "unmute") && Shown(mute, "sp_item_normal"));
    EXPECT_FALSE(Shown(mute, "mute") || Shown(mute, "sp_item_press"));
    EXPECT_FALSE(Button("btn_chat")->isEnabled());

    // The server confirms an unlock and the chat switched on: the faces change at once.
    SCPLockRoomResponse unlocked;
    unlocked.Locked = false;
    M()->HandleRoomLock(&unlocked);
    EXPECT_TRUE(Shown(lock, "lock") && Shown(lock, "sp_item_normal"));
    EXPECT_FALSE(Shown(lock, "unlock") || Shown(lock, "sp_item_press"));
    SCPEnableChatResponse chat;
    chat.ChatFlag = true;
    M()->HandleEnableChat(&chat);
    EXPECT_TRUE(Shown(mute, "mute") && Shown(mute, "sp_item_press"));
    EXPECT_FALSE(Shown(mute, "unmute") || Shown(mute, "sp_item_normal"));
    EXPECT_TRUE(Button("btn_chat")->isEnabled());

    // A refused change leaves the faces as they are.
    SCPLockRoomResponse refused;
    refused.Result = 1;
    // The room is unlocked by now, so the refused packet carries the opposite value; a handler
    // that ignored Result would switch the icon to "unlock".
    refused.Locked = true;
    M()->HandleRoomLock(&refused);
    EXPECT_TRUE(Shown(lock, "lock"));
}

TEST_F(TableMenu, TheOwnersSwitchesAskTheServerForTheInverse) {
    ConnectPeer();
    VTexasGameTableSnapshot s = CashTable();
    s.OwnerId = kLocalId;
    s.Locked = true;
    s.ChatFlag = true;
    Snapshot(s);
    OpenMenu();
    ClickEntry("btn_lock");
    CSPLockRoom lock;
    ASSERT_TRUE(peer->Next(lock));
    // The request carries the wanted state, not a toggle: the snapshot says true, so false goes
    // out.
    EXPECT_FALSE(lock.Locked);
    ClickEntry("btn_mute");
    CSPEnableChat chat;
    ASSERT_TRUE(peer->Next(chat));
    EXPECT_FALSE(chat.ChatFlag);
    EXPECT_EQ(Clicks(), 3);  // the menu button and both switches
}

TEST_F(TableMenu, ASeatedPlayerNotInTheHandLeavesWithoutABox) {
    ConnectPeer();
    Snapshot(CashTable());
    OpenMenu();
    // Opening the menu has already played a click, so the count is taken after it and only the
    // entry's own sound is measured.
    const int before = Clicks();
    ClickEntry("btn_back");
    EXPECT_FALSE(View()->GetMenu()->isVisible());
    EXPECT_TRUE(Prompts().empty());
    EXPECT_EQ(Clicks(), before + 1);
    EXPECT_TRUE(Sent<CSPPlayerGameLeave>());
    EXPECT_NE(scene->getChildByName(VLoading::kName), nullptr);
}

TEST_F(TableMenu, APlayerInTheHandConfirmsLeavingStandingAndChanging) {
    ConnectPeer();
    VTexasGameTableSnapshot s = CashTable();
    InTheHand(s);
    Snapshot(s);
    const std::string question = VLocalize::Inst()->GetText("game_leave");
    // Expects exactly one box with the shared question and presses one of its buttons. The frame
    // at the end lets the box go before the next call counts again. A failed ASSERT leaves only
    // this lambda, so the test itself runs on.
    const auto answer = [&](bool yes) {
        ASSERT_EQ(Prompts().size(), 1u);
        EXPECT_EQ(LabelOf(Prompts()[0]), question);
        test::click(test::find<ui::Button>(
            Prompts()[0], yes ? "Panel_root/Panel_center/Image_bg/Panel_Both/Button_sure"
                              : "Panel_root/Panel_center/Image_bg/Panel_Both/Button_cancel"));
        Frames(1);
    };
    // Cancelling goes first for each entry, while the wire is still empty, so any packet found
    // here came from a refused question.
    for (const char* entry : {"btn_back", "btn_stand", "btn_chgRoom"}) {
        OpenMenu();
        ClickEntry(entry);
        EXPECT_FALSE(View()->GetMenu()->isVisible()) << entry;
        answer(false);
        EXPECT_TRUE(NothingSent()) << entry;
    }
    // The peer only reads and no new snapshot arrives, so the player still counts as in the hand
    // after the stand-up request, and each later entry asks again.
    OpenMenu();
    ClickEntry("btn_stand");
    answer(true);
    EXPECT_TRUE(Sent<CSPTexasPlayerStandUp>());
    OpenMenu();
    ClickEntry("btn_chgRoom");
    answer(true);
    EXPECT_TRUE(Sent<CSPPlayerChangeGame>());
    OpenMenu();
    ClickEntry("btn_back");
    answer(true);
    EXPECT_TRUE(Sent<CSPPlayerGameLeave>());
}

TEST_F(TableMenu, StandingAndChangingOutsideTheHandSendAtOnce) {
    ConnectPeer();
    Snapshot(CashTable());
    OpenMenu();
    ClickEntry("btn_stand");
    EXPECT_TRUE(Prompts().empty());
    EXPECT_TRUE(Sent<CSPTexasPlayerStandUp>());
    OpenMenu();
    ClickEntry("btn_chgRoom");
    EXPECT_TRUE(Prompts().empty());
    EXPECT_TRUE(Sent<CSPPlayerChangeGame>());
}

// The place in the question equals the number of players still seated, the local one included:
// others at 0 and 5 make three, so leaving now means third. Places 2 and 3 use their own text
// keys, while 6 goes through the general sng_ranking_name_n.
struct SngLeaveCase {
    std::vector<int> others;  // the local player sits at 3 as well
    const char* rankKey;
    int seated;
};

class SngLeave : public MenuFixture, public ::testing::WithParamInterface<SngLeaveCase> {};

TEST_P(SngLeave, TheBoxNamesThePlaceThePlayerWouldFinishIn) {
    const SngLeaveCase& c = GetParam();
    ConnectPeer();
    VTexasGameTableSnapshot s = Table(9, 3, c.others);
    s.GameTableType = 1;
    // The local player is not marked as playing a hand, so the box comes from the running
    // sit-and-go itself, unlike at a cash table.
    s.StateType = 2;
    Snapshot(s);
    ASSERT_EQ(View()->GetDownPlayerNum(), c.seated);
    OpenMenu();
    ClickEntry("btn_back");
    ASSERT_EQ(Prompts().size(), 1u);
    const std::string rank = VDataTable::FillPattern(VLocalize::Inst()->GetText(c.rankKey), c.seated);
    std::string expected = VLocalize::Inst()->GetText("game_sng_leave");
    // The text must contain %s: without it find returns npos and replace throws.
    expected.replace(expected.find("%s"), 2, rank);
    EXPECT_EQ(LabelOf(Prompts()[0]), expected);
    // The expected text comes from the same patterns as the label, so this separately makes sure
    // the number really appears in it.
    EXPECT_NE(LabelOf(Prompts()[0]).find(std::to_string(c.seated)), std::string::npos);
    EXPECT_TRUE(NothingSent());
    test::click(
        test::find<ui::Button>(Prompts()[0], "Panel_root/Panel_center/Image_bg/Panel_Both/Button_sure"));
    EXPECT_TRUE(Sent<CSPPlayerGameLeave>());
}

INSTANTIATE_TEST_SUITE_P(Places, SngLeave,
                         ::testing::Values(SngLeaveCase{{0, 5}, "sng_ranking_name_3", 3},
                                           SngLeaveCase{{0, 1, 2, 5, 7}, "sng_ranking_name_n", 6},
                                           SngLeaveCase{{0}, "sng_ranking_name_2", 2}),
                         [](const ::testing::TestParamInfo<SngLeaveCase>& info) {
                             return std::to_string(info.param.seated) + "Seated";
                         });

TEST_F(TableMenu, ASitAndGoThatIsNotRunningIsLeftAtOnce) {
    ConnectPeer();
    VTexasGameTableSnapshot s = Table(9, 3, {0, 5});
    s.GameTableType = 1;
    // The seats match the three-player case above; only the state differs, 0 in place of 2, and
    // that alone removes the question.
    s.StateType = 0;
    Snapshot(s);
    OpenMenu();
    ClickEntry("btn_back");
    EXPECT_TRUE(Prompts().empty());
    EXPECT_TRUE(Sent<CSPPlayerGameLeave>());
}

TEST_F(TableMenu, TheChartSlidesInAndOutOnTheFrameClock) {
    Snapshot(CashTable());
    OpenMenu();
    ClickEntry("btn_card-type");
    ui::Widget* help = View()->GetHelp();
    Node* chart = help->getChildByName("sp_instruct");
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->isEnabled());
    // The start is read before any frame runs, since the midpoint below is worked out from it.
    const float startX = chart->getPositionX();
    const float y = chart->getPositionY();
    Seconds(0.4);
    // Halfway after 0.4 seconds fits a slide of about 0.8, so the further 0.45 takes it past the
    // end, where it must rest exactly at its own width.
    EXPECT_NEAR(chart->getPositionX(), (startX + chart->getContentSize().width) / 2, 1);
    Seconds(0.45);
    EXPECT_FLOAT_EQ(chart->getPositionX(), chart->getContentSize().width);
    EXPECT_FLOAT_EQ(chart->getPositionY(), y);
    // A click on the chart disables it at once and hides it when its move ends.
    test::click(help);
    EXPECT_FALSE(help->isEnabled());
    // The way out is shorter: still visible after 0.2 seconds, hidden by 0.35.
    Seconds(0.2);
    EXPECT_TRUE(help->isVisible());
    Seconds(0.15);
    EXPECT_FALSE(help->isVisible());
}

TEST_F(TableMenu, TheSettingsEntryOpensTheSettingsOverTheTable) {
    Snapshot(CashTable());
    OpenMenu();
    ClickEntry("btn_setup");
    EXPECT_FALSE(View()->GetMenu()->isVisible());
    EXPECT_NE(dynamic_cast<VSettingView*>(View()->getChildByName(VSettingView::kName)), nullptr);
}

TEST_F(TableMenu, TheShopButtonOpensTheGoodsWithoutDiamondsAndTheExchangeWithThem) {
    Snapshot(CashTable());
    test::click(Button("btn_shop"));
    EXPECT_NE(dynamic_cast<VMallView*>(View()->getChildByName(VMallView::kName)), nullptr);
    // The shop and its request's overlay cover the table while they are open.
    View()->removeChildByName(VMallView::kName);
    VLoading::Hide();
    // Only the diamonds change in this copy of the player's data, so the different tab of the
    // second click can come from nothing else.
    VPlayerData rich = VLocalPlayer::Inst()->GetData();
    rich.Base.Diamond = 5;
    VLocalPlayer::Inst()->SetData(rich);
    test::click(Button("btn_shop"));
    // The fixture records each tab signal in order: 1 for the click without diamonds, 2 for the
    // one with five.
    EXPECT_EQ(tabs, (std::vector<int>{1, 2}));
    EXPECT_EQ(Clicks(), 2);
}

TEST_F(TableMenu, TheTableModulesShopSignalOpensTheShopOnItsTab) {
    Snapshot(CashTable());
    // The signal names its tab itself: 2 is opened although this player was given no diamonds,
    // where the button would choose 1.
    M()->mOpenMallViewEvent(2);
    EXPECT_NE(View()->getChildByName(VMallView::kName), nullptr);
    EXPECT_EQ(tabs, (std::vector<int>{2}));
}

TEST_F(TableMenu, WithoutTheMakersTheButtonsOpenNothing) {
    // The makers are static and outlive this test; the fixture's SetUp installs the services again
    // for the next one.
    VGameView::SetMallViewMaker(nullptr);
    VGameView::SetSettingViewMaker(nullptr);
    Snapshot(CashTable());
    test::click(Button("btn_shop"));
    OpenMenu();
    ClickEntry("btn_setup");
    EXPECT_EQ(View()->getChildByName(VMallView::kName), nullptr);
    EXPECT_EQ(View()->getChildByName(VSettingView::kName), nullptr);
    // A shop that could not be made must not announce a tab either; the failure is only logged.
    EXPECT_TRUE(tabs.empty());
    EXPECT_TRUE(LogRecorder::contains("the shop could not be opened"));
}

}  // namespace
