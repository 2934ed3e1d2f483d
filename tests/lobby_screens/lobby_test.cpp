// The lobby: its panel filled from the local player and the module's signals, the ticker on the
// frame clock, each button's request and dialog, the answers to refused table entries, the back
// key, and nothing left behind when it closes.
#include <algorithm>

#include "Core/VAudio.h"
#include "Modules/VExtraModule.h"
#include "Packets/VMailRankPackets.h"
#include "ScreensFixture.h"
#include "Stage/ActionManager.h"
#include "Stage/Audio.h"
#include "Stage/ClippingNode.h"
#include "Stage/Events.h"
#include "Stage/Sprite.h"
#include "UI/VUrlSprite.h"

namespace {

using stage::Node;
namespace ui = stage::ui;

// The constants ending in a slash are prefixes to which a test appends a child's name; kNotice
// alone is a complete path to a node. kTop must stay first, because kInfo, kMenus and kNotice are
// built from it and constants in a file are initialised in the order they are written.
const std::string kTop = "main_scene/Panel_root/Panel_top/";
const std::string kInfo = kTop + "Panel_player_info/";
const std::string kMenus = kTop + "Panel_menus/";
const std::string kCenter = "main_scene/Panel_root/Panel_center/";
const std::string kBottom = "main_scene/Panel_root/Panel_bottom/";
const std::string kNotice = kTop + "Image_bg_message/Panel_notice/ScrollView_17/Label_notice";

// Every test starts with a lobby already open on the running scene. Tests then either click
// through the scene tree by path or fire the module's signals by hand, and read the result back
// from labels, child counts and the names of the packets sent.
class Lobby : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the lobby would be opened on a half-built application.
        if (HasFatalFailure()) return;
        // The reset has to precede OpenLobby: the first test expects the hall music to be current
        // once the lobby is up, and a later reset could wipe it.
        stage::AudioEngine::getInstance()->reset();
        lobby = OpenLobby();
        ASSERT_NE(lobby, nullptr);
    }
    ui::Text* Notice() { return At<ui::Text>(lobby, kNotice); }
    bool Click(const std::string& path) { return stage::test::click(lobby, path); }
    // Counts the click sound among all effects recorded so far. The total keeps growing within a
    // test, so callers compare it before and after a click instead of expecting 1.
    int Clicks() {
        const auto played = stage::AudioEngine::getInstance()->playedEffects();
        return static_cast<int>(std::count(played.begin(), played.end(), VAudio::kClickSound));
    }

    // Refers to a node of the scene that the fixture does not own. After CloseHallView it must not
    // be used until it is assigned again.
    VHallView* lobby = nullptr;
};

TEST_F(Lobby, OpensOnTheModulesSignalWithThePlayersPanelFilledAndTheLobbyMusic) {
    EXPECT_EQ(lobby->getParent(), RunningScene());
    EXPECT_EQ(TextAt(lobby, kInfo + "Panel_1/Label_name"), "Guest 1001");
    EXPECT_EQ(TextAt(lobby, kTop + "Panel_wealth/Button_get_coins/Label_coins_num"), "30K");
    EXPECT_EQ(TextAt(lobby, kTop + "Panel_wealth/Button_get_diamond/Label_diamond_num"), "500");
    EXPECT_EQ(TextAt(lobby, kInfo + "Label_level"), "LV 3");
    // 40 experience points out of 300 give 13.33 percent; the 100.0 keeps the division in floating
    // point.
    EXPECT_NEAR(At<ui::LoadingBar>(lobby, kInfo + "ProgressBar_exp")->getPercent(), 40 * 100.0 / 300, 1e-3);
    EXPECT_EQ(At<ui::Layout>(lobby, kInfo + "Panel_vip")->getBackGroundImageFile(), "Images/vip_1.png");
    EXPECT_EQ(TextAt(lobby, kInfo + "Label_vip"), VLocalize::Inst()->GetText("vip_1"));
    // These start hidden: the marks for new mail and new friends, and the menu popup. Later tests
    // switch each of them on.
    EXPECT_FALSE(Visible(lobby, kMenus + "Image_9"));
    EXPECT_FALSE(Visible(lobby, kMenus + "Image_8"));
    EXPECT_FALSE(Visible(lobby, kTop + "Panel_22"));
    EXPECT_EQ(stage::AudioEngine::getInstance()->getCurrentMusic(), VAudio::kHallMusic);
    // A second open signal keeps the one lobby.
    VHallModule::Inst()->OpenHallView();
    EXPECT_EQ(VHallView::mControl.GetView(), lobby);
    int lobbies = 0;
    // A successful cast adds 1 and a failed one adds 0, so the sum is the number of lobbies on the
    // scene. Comparing the control's view alone would not reveal a second lobby left beside the
    // first.
    for (Node* child : RunningScene()->getChildren()) lobbies += dynamic_cast<VHallView*>(child) != nullptr;
    EXPECT_EQ(lobbies, 1);
}

// Signals are raised directly with no request or answer behind them, so what the panel shows can
// be checked against the arguments given here.
TEST_F(Lobby, TheModulesSignalsChangeThePanel) {
    VHallModule* h = VHallModule::Inst();
    h->mPlayerGoldUpdateEvent(1234567);
    // Coins are shortened: 1234567 is shown in millions with two decimals. The diamond label below
    // shows its number in full.
    EXPECT_EQ(TextAt(lobby, kTop + "Panel_wealth/Button_get_coins/Label_coins_num"), "1.23M");
    h->mPlayerDiamondUpdateEvent(5000000000LL);  // no suffix, and all 64 bits
    EXPECT_EQ(TextAt(lobby, kTop + "Panel_wealth/Button_get_diamond/Label_diamond_num"), "5000000000");
    h->mPlayerNameUpdateEvent("A name far too long for the little label of the panel");
    const std::string shown = TextAt(lobby, kInfo + "Panel_1/Label_name");
    // Guards the substr below: with fewer than three characters, size() - 3 would wrap around to a
    // huge unsigned offset and substr would throw.
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    // The shortened name, dots included, must fit a width of 200; the check measures the drawn
    // label, not its number of characters.
    EXPECT_LE(At<ui::Text>(lobby, kInfo + "Panel_1/Label_name")->getContentSize().width, 200);

    h->mPlayerLevelUpdateEvent(4, 150, 600);
    // 150 of 600 is a quarter. The next signal needs this value as well, since it proves that the
    // bar was left at 25.
    EXPECT_NEAR(At<ui::LoadingBar>(lobby, kInfo + "ProgressBar_exp")->getPercent(), 25, 1e-3);
    h->mPlayerLevelUpdateEvent(5, 10, 0);  // nothing needed: the bar stays, the level changes
    EXPECT_NEAR(At<ui::LoadingBar>(lobby, kInfo + "ProgressBar_exp")->getPercent(), 25, 1e-3);
    EXPECT_EQ(TextAt(lobby, kInfo + "Label_level"), "LV 5");
    // The VIP level picks both the picture file and the text, so the two must change together.
    h->mPlayerVipLevelUpdateEvent(3, 0, 0);
    EXPECT_EQ(At<ui::Layout>(lobby, kInfo + "Panel_vip")->getBackGroundImageFile(), "Images/vip_3.png");
    EXPECT_EQ(TextAt(lobby, kInfo + "Label_vip"), "VIP 3");

    h->mFriendNewEvent(true);
    h->mMailNewEvent(true);
    EXPECT_TRUE(Visible(lobby, kMenus + "Image_8"));
    EXPECT_TRUE(Visible(lobby, kMenus + "Image_9"));
    // Only the mail mark is switched off here, by the same signal that showed it, so the signal's
    // flag sets the state and does not merely raise it.
    h->mMailNewEvent(false);
    EXPECT_FALSE(Visible(lobby, kMenus + "Image_9"));

    // Works on a copy of the player's data, then stores it before raising the signal, so the
    // stored record and the signal's argument agree whichever of them a listener reads. 999 coins
    // stay below the first suffix and are shown as they are.
    VPlayerData fresh = VLocalPlayer::Inst()->GetData();
    fresh.Base.Name = "Zed";
    fresh.Base.Gold = 999;
    VLocalPlayer::Inst()->SetData(fresh);
    h->mPlayerDataUpdateEvent(fresh);
    EXPECT_EQ(TextAt(lobby, kInfo + "Panel_1/Label_name"), "Zed");
    EXPECT_EQ(TextAt(lobby, kTop + "Panel_wealth/Button_get_coins/Label_coins_num"), "999");
}

// Follows one notice across the ticker by stepping the clock. Sizes are read from the label and
// its parent at run time, so the expected positions do not depend on the font or the layout.
TEST_F(Lobby, ANoticeOnAnIdleTickerStartsAtOnceFromTheRightAndCrossesInEightSecondsAWidth) {
    ui::Text* label = Notice();
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->isVisible());
    VHallModule::Inst()->mNoticeEvent("Welcome");
    EXPECT_TRUE(lobby->IsScrolling());
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->getString(), "Welcome");
    const float W = label->getParent()->getContentSize().width;
    const float w = label->getContentSize().width;
    EXPECT_FLOAT_EQ(label->getPositionX(), W);
    // The label covers its own width plus the window's at a speed of one window width in eight
    // seconds. With W = 400 and w = 100 that makes 500 * 8 / 400 = 10 seconds.
    const double seconds = (w + W) * 8 / W;
    stage::test::step(seconds / 2);
    // The midpoint lies between a start at W and an end at 10 - w. For W = 400 and w = 100 the
    // label should be at 155 after half the time, give or take 2.
    EXPECT_NEAR(label->getPositionX(), (W + 10 - w) / 2, 2);
    // The extra 0.05 seconds carries the clock past the end, so rounding in the two half steps
    // cannot leave the notice still scrolling.
    stage::test::step(seconds / 2 + 0.05);
    EXPECT_FALSE(label->isVisible());
    EXPECT_FALSE(lobby->IsScrolling());
}

TEST_F(Lobby, TwelveNoticesWhileOneScrollsKeepElevenWaitingAndRunOneAfterAnother) {
    VHallModule* h = VHallModule::Inst();
    h->mNoticeEvent("first");
    // "first" is already on screen and does not count as waiting. The twelve that follow exceed
    // the limit by one, and the oldest waiting notice gives way, not the newest.
    for (int i = 1; i <= 12; ++i) h->mNoticeEvent("n" + std::to_string(i));
    EXPECT_EQ(lobby->WaitingNotices(), 11u);  // "n1" was dropped
    std::vector<std::string> shown;
    ui::Text* label = Notice();
    // The cap of 8000 frames ends the loop even if the ticker never stops; the comparison after it
    // then reports what was shown.
    for (int frame = 0; frame < 40 * 200 && lobby->IsScrolling(); ++frame) {
        // The text is sampled before each step, so "first" is caught on the opening pass. It is
        // stored only when it changes, which is why the notices must all differ: two equal ones in
        // a row would be recorded as one.
        if (shown.empty() || shown.back() != label->getString()) shown.push_back(label->getString());
        stage::test::stepFrames(1);
    }
    std::vector<std::string> expected = {"first"};
    for (int i = 2; i <= 12; ++i) expected.push_back("n" + std::to_string(i));
    EXPECT_EQ(shown, expected);
    EXPECT_FALSE(label->isVisible());
}

TEST_F(Lobby, EachButtonSendsItsRequestAfterTheClickSound) {
    struct Case {
        std::string path;
        std::vector<std::string> sent;
        bool opensDialog;  // a dialog of the lobby's own goes on it
    };
    // The flag lives in the module, not in the lobby. Clearing it first makes the check after the
    // loop meaningful: none of the buttons in the table may set it.
    VHallModule::Inst()->mQuickStart = false;
    const std::vector<Case> cases = {
        {kBottom + "Button_activities", {"CSPSignAwardList"}, false},
        // The VIP view asks for the wheel's data as it opens.
        {kBottom + "Button_vip", {"CSPVipTemplateList", "CSPLuckDrawData"}, true},
        {kMenus + "Button_friends", {"CSPFriendListUpdate"}, true},  // the friends screen asks as it opens
        {kMenus + "Button_rank", {"CSPRankList"}, true},
        {kMenus + "Button_mail", {"CSPMailList"}, true},
        {kInfo + "Button_profile", {}, true},
        {kCenter + "Button_hall", {"CSPRoomTemplateList"}, false},
        {kCenter + "Button_hall/Button_2", {"CSPRoomTemplateList"}, false},
        {kCenter + "Button_match", {"CSPSNGTemplates"}, false},
        {kCenter + "Button_match/Button_3", {"CSPSNGTemplates"}, false},
    };
    for (const Case& c : cases) {
        const int before = Clicks();
        // A dialog is recognised as one additional direct child of the lobby, so the count is
        // taken afresh for each button.
        const size_t children = lobby->getChildrenCount();
        ASSERT_TRUE(Click(c.path)) << c.path;
        // Each row lists only its own button's requests, so Sent() must be read after every click;
        // anything left unread would turn up in the next row's comparison.
        EXPECT_EQ(Sent(), c.sent) << c.path;
        EXPECT_EQ(Clicks(), before + 1) << c.path;
        if (c.opensDialog) {
            ASSERT_EQ(lobby->getChildrenCount(), children + 1) << c.path;
            lobby->getChildren().back()->removeFromParent();  // it would cover the next button
        } else {
            EXPECT_EQ(lobby->getChildrenCount(), children) << c.path;
        }
        // The waiting overlay hangs on the scene and not on the lobby, so removing the dialog does
        // not take it away.
        RunningScene()->removeChildByName(VLoading::kName);
    }
    EXPECT_FALSE(VHallModule::Inst()->mQuickStart);
    // The guide button closes the lobby for the tutorial: tests/tutorial.

    ASSERT_TRUE(Click(kCenter + "Button_quick_start/Button_1"));
    // Quick start sends the same request as the hall button. Only mQuickStart tells the module
    // which of the two the answer is meant for.
    EXPECT_EQ(Sent(), std::vector<std::string>{"CSPRoomTemplateList"});
    EXPECT_TRUE(VHallModule::Inst()->mQuickStart);
    RunningScene()->removeChildByName(VLoading::kName);
    ASSERT_TRUE(Click(kCenter + "Button_hall"));
    // Discards the hall button's request, which the table has already checked. What matters here
    // is that this button clears the flag which quick start had just set.
    Sent();
    EXPECT_FALSE(VHallModule::Inst()->mQuickStart);
}

// Contrasts with the mail row of the button table, where a click sends CSPMailList. Here a list
// has already been handled, so the click must raise the list signal without any request.
TEST_F(Lobby, TheMailButtonAsksOnlyWhileNewMailIsAnnounced) {
    SCPMailList list;
    list.Mails.resize(2);
    VHallModule::Inst()->HandleMailList(&list);  // the count drops to 0
    std::vector<size_t> heard;
    // The lambda refers to a local vector while the signal belongs to the module and outlives the
    // test. Registering under `this` gives the key by which the listener is removed at the end.
    VHallModule::Inst()->mMailListEvent.Add([&](const std::vector<VMail>& m) { heard.push_back(m.size()); },
                                            this);
    ASSERT_TRUE(Click(kMenus + "Button_mail"));
    EXPECT_EQ(Sent(), std::vector<std::string>{});
    EXPECT_EQ(heard, std::vector<size_t>{2});  // served from the cache
    VHallModule::Inst()->mMailListEvent.Remove(this);
}

TEST_F(Lobby, TheMenuPopupTogglesAndItsButtonsCloseIt) {
    ASSERT_TRUE(Click(kMenus + "Button_menu"));
    EXPECT_TRUE(Visible(lobby, kTop + "Panel_22"));
    // Taken while the popup is open. The popup is a panel of the lobby's own layout that is shown
    // and hidden, so only the settings dialog may raise the count.
    const size_t children = lobby->getChildrenCount();
    ASSERT_TRUE(Click(kTop + "Panel_22/Button_5"));
    EXPECT_FALSE(Visible(lobby, kTop + "Panel_22"));
    // The settings dialog went on the lobby; it would cover the next buttons.
    ASSERT_EQ(lobby->getChildrenCount(), children + 1);
    lobby->getChildren().back()->removeFromParent();
    ASSERT_TRUE(Click(kMenus + "Button_menu"));
    // The second click on the same button must hide the popup that the first one opened.
    ASSERT_TRUE(Click(kMenus + "Button_menu"));
    EXPECT_FALSE(Visible(lobby, kTop + "Panel_22"));
    ASSERT_TRUE(Click(kMenus + "Button_menu"));
    ASSERT_TRUE(Click(kTop + "Panel_22/Button_6"));  // the mail goes to the Java side (absent here)
    EXPECT_FALSE(Visible(lobby, kTop + "Panel_22"));
    // Checked once at the end, so it covers the whole test: neither the popup nor its two buttons
    // may send a request.
    EXPECT_EQ(Sent(), std::vector<std::string>{});
}

TEST_F(Lobby, TheWealthButtonsOpenTheShopOnTheirTabs) {
    // The click is aimed at the icon inside the button, which must open the shop just as the
    // button itself would.
    ASSERT_TRUE(Click(kTop + "Panel_wealth/Button_get_coins/Image_icon_bg"));
    VMallView* shop = ChildOf<VMallView>(lobby);
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(Visible(shop, "shop/Panel_root/Panel_center/exchange_gifts"));
    // Both ways into the shop send the bank and mall requests. The third request differs with the
    // tab: the VIP templates for the exchange, the mall list once more for the goods.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"CSPBankInfo", "CSPMall", "CSPVipTemplateList"}));
    shop->removeFromParent();
    stage::test::stepFrames(1);                          // the closed shop is freed
    RunningScene()->removeChildByName(VLoading::kName);  // the requests' waiting overlay
    ASSERT_TRUE(Click(kTop + "Panel_wealth/Button_get_diamond"));
    shop = ChildOf<VMallView>(lobby);
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(Visible(shop, "shop/Panel_root/Panel_center/ListView_1"));
    EXPECT_FALSE(Visible(shop, "shop/Panel_root/Panel_center/exchange_gifts"));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"CSPBankInfo", "CSPMall", "CSPMall"}));
    // The shop is looked up by its type, so the old one must be gone or the last check would find
    // it and pass without the shop button doing anything.
    shop->removeFromParent();
    RunningScene()->removeChildByName(VLoading::kName);
    ASSERT_TRUE(Click(kBottom + "Button_shop"));
    EXPECT_NE(ChildOf<VMallView>(lobby), nullptr);
}

// The answers are fed in without a click before them: it is the arrival of the templates that
// opens a dialog. An empty tournament list brings up a message box instead.
TEST_F(Lobby, TheTemplateAnswersOpenTheTableDialogsOrSayThatNoTournamentIsOpen) {
    GiveRoomTemplates({Room(11, 5, 50, 1000, 10000)});
    EXPECT_NE(ChildOf<VCreateTableView>(lobby), nullptr);
    GiveSngTemplates({});
    EXPECT_EQ(ChildOf<VCreateSNGTableView>(lobby), nullptr);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(BoxText(Boxes()[0]), VLocalize::Inst()->GetText("sng_no_enabled"));
    // Dismisses the box, because the last check demands that no box is open once a tournament is
    // on offer.
    stage::test::click(Boxes()[0], "Panel_root/Panel_center/Image_bg/Panel_Single/Button_sure_single");
    GiveSngTemplates({Sng(1, 5, 1000, 0, {3000, 1500}, {})});
    EXPECT_NE(ChildOf<VCreateSNGTableView>(lobby), nullptr);
    EXPECT_TRUE(Boxes().empty());
}

// Codes 4 and 5 ask a question in a box, since the player can mend those by visiting the shop. The
// other failures only show a toast, and 0 stays silent. Code 1 and the unknown -7 share the
// general failure text.
TEST_F(Lobby, ARefusedTableEntryIsReportedByItsCode) {
    struct Case {
        int code;
        const char* toast;  // or null
        const char* box;    // or null
    };
    const Case cases[] = {{0, nullptr, nullptr},
                          {2, "game_enter_no_room", nullptr},
                          {3, "game_enter_player_full", nullptr},
                          {4, nullptr, "buy_chip_tip"},
                          {5, nullptr, "buy_diamond_tip"},
                          {6, "game_enter_no_open", nullptr},
                          {1, "game_enter_fail", nullptr},
                          {-7, "game_enter_fail", nullptr}};
    for (const Case& c : cases) {
        VHallModule::Inst()->mGameEnterResponseEvent(c.code);
        if (c.toast) {
            EXPECT_TRUE(Shows(c.toast)) << c.code;
        }
        if (c.box) {
            ASSERT_EQ(Boxes().size(), 1u) << c.code;
            EXPECT_EQ(BoxText(Boxes()[0]), VLocalize::Inst()->GetText(c.box));
            // Answers No, after which the shop must stay closed. It also clears the box, so the
            // next row counts from none.
            AnswerBox(Boxes()[0], false);
            EXPECT_EQ(ChildOf<VMallView>(lobby), nullptr) << c.code;
        } else {
            EXPECT_TRUE(Boxes().empty()) << c.code;
        }
        // Rows 1 and -7 expect the same toast, so one still on screen from the former would
        // satisfy the latter.
        stage::test::step(3);  // the toast goes
    }
    // Yes opens the shop: chips short on the exchange, diamonds short on the goods.
    VHallModule::Inst()->mGameEnterResponseEvent(4);
    AnswerBox(Boxes()[0], true);
    VMallView* shop = ChildOf<VMallView>(lobby);
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(Visible(shop, "shop/Panel_root/Panel_center/exchange_gifts"));
    // Without this the search by type could return the shop opened for chips, and the check for
    // the goods tab would look at the wrong one.
    shop->removeFromParent();
    VHallModule::Inst()->mGameEnterResponseEvent(5);
    AnswerBox(Boxes()[0], true);
    shop = ChildOf<VMallView>(lobby);
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(Visible(shop, "shop/Panel_root/Panel_center/ListView_1"));
}

TEST_F(Lobby, TheBackKeyClosesTheHelpPageAndAsksBeforeQuitting) {
    int helpClosed = 0;
    VExtraModule::Inst()->mCloseHelpViewEvent.Add([&] { ++helpClosed; }, this);
    // Another key comes first, to show that the lobby reacts to the back key and not to any key
    // press.
    stage::test::pressKey(stage::KeyCode::KEY_ENTER);
    stage::test::releaseKey(stage::KeyCode::KEY_ENTER);
    EXPECT_EQ(helpClosed, 0);
    EXPECT_EQ(RunningScene()->getChildByName("VExitConfirm"), nullptr);
    // One press does both things: it raises the signal that closes the help page and puts the quit
    // prompt on the scene.
    stage::test::pressBack();
    EXPECT_EQ(helpClosed, 1);
    Node* prompt = RunningScene()->getChildByName("VExitConfirm");
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(BoxText(prompt), VLocalize::Inst()->GetText("exit_game_confirm"));
    VExtraModule::Inst()->mCloseHelpViewEvent.Remove(this);
}

// Measures with the lobby closed, opens it and sets as much as possible in motion, closes it again
// and compares. The lobby from SetUp is closed first so that its own listeners are not part of the
// baseline.
TEST_F(Lobby, ClosingWithItsDialogsOpenLeavesNoListenerActionOrNode) {
    VHallModule::Inst()->CloseHallView();
    stage::test::stepFrames(2);
    ASSERT_EQ(VHallView::mControl.GetView(), nullptr);
    VHallModule* h = VHallModule::Inst();
    VMallModule* m = VMallModule::Inst();
    // Takes the number of listeners on each signal that the lobby, its dialogs or the shop may
    // use. mNoticeEvent must stay first, because a check below reads index 0. A new signal used by
    // these views belongs in this list.
    auto signals = [h, m] {
        return std::vector<size_t>{h->mNoticeEvent.Size(),
                                   h->mPlayerDataUpdateEvent.Size(),
                                   h->mPlayerGoldUpdateEvent.Size(),
                                   h->mPlayerDiamondUpdateEvent.Size(),
                                   h->mPlayerNameUpdateEvent.Size(),
                                   h->mPlayerIconUpdateEvent.Size(),
                                   h->mPlayerLevelUpdateEvent.Size(),
                                   h->mPlayerVipLevelUpdateEvent.Size(),
                                   h->mFriendNewEvent.Size(),
                                   h->mMailNewEvent.Size(),
                                   h->mOpenRoomEvent.Size(),
                                   h->mOpenSNGMatchEvent.Size(),
                                   h->mGameEnterResponseEvent.Size(),
                                   m->mMallUpdateEvent.Size(),
                                   m->mVipTemplateListEvent.Size(),
                                   m->mBankInfoUpdateEvent.Size(),
                                   m->mBankExchangeResponseEvent.Size(),
                                   m->mCancelBankExchangeResponseEvent.Size(),
                                   m->mChangeMallTabEvent.Size()};
    };
    stage::Director* d = stage::Director::getInstance();
    const auto signalsBefore = signals();
    const size_t listenersBefore = d->getEventDispatcher()->getListenerCount();
    const size_t actionsBefore = d->getActionManager()->getNumberOfRunningActions();
    const size_t childrenBefore = RunningScene()->getChildrenCount();

    lobby = OpenLobby();
    ASSERT_NE(lobby, nullptr);
    // Shows that an open lobby really does add a listener. Otherwise the equality after closing
    // would also hold for a lobby that never registered.
    EXPECT_EQ(signals()[0], signalsBefore[0] + 1);
    h->mNoticeEvent("one");
    // With "one" still scrolling, "two" has to wait, so the lobby is closed with both a running
    // action and a queued notice.
    h->mNoticeEvent("two");
    GiveRoomTemplates({Room(11, 5, 50, 1000, 10000)});
    GiveSngTemplates({Sng(1, 5, 1000, 0, {3000, 1500}, {})});
    ASSERT_TRUE(Click(kCenter + "Button_quick_start"));  // a one-shot effect
    RunningScene()->removeChildByName(VLoading::kName);
    ASSERT_TRUE(Click(kBottom + "Button_shop"));
    stage::test::stepFrames(3);
    // Makes sure there is something to clean up; without running actions the later comparison
    // would prove nothing.
    EXPECT_GT(d->getActionManager()->getNumberOfRunningActions(), actionsBefore);

    VHallModule::Inst()->CloseHallView();
    stage::test::stepFrames(2);
    EXPECT_EQ(VHallView::mControl.GetView(), nullptr);
    EXPECT_EQ(signals(), signalsBefore);
    EXPECT_EQ(d->getEventDispatcher()->getListenerCount(), listenersBefore);
    EXPECT_EQ(d->getActionManager()->getNumberOfRunningActions(), actionsBefore);
    // The overlay belongs to the scene and outlives the lobby, so it is removed by hand before the
    // scene's children are compared.
    RunningScene()->removeChildByName(VLoading::kName);
    EXPECT_EQ(RunningScene()->getChildrenCount(), childrenBefore);
    // The module's signals reach nothing freed.
    h->mNoticeEvent("three");
    h->mPlayerGoldUpdateEvent(1);
    m->mChangeMallTabEvent(2);
}

TEST_F(Lobby, TheAvatarIsTheDefaultPictureClippedByTheMaskBehindTheProfileButton) {
    Node* profile = At(lobby, kInfo + "Button_profile");
    ASSERT_NE(profile, nullptr);
    stage::ClippingNode* clip = nullptr;
    for (Node* child : profile->getChildren())
        if (auto* c = dynamic_cast<stage::ClippingNode*>(child)) clip = c;
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->getLocalZOrder(), -1);
    EXPECT_EQ(clip->getAlphaThreshold(), 0);
    // Both nodes are children of the profile button, so their positions are in the same
    // coordinates and can be compared directly.
    EXPECT_EQ(clip->getPosition(), At(profile, "Panel_photo")->getPosition());
    ASSERT_EQ(clip->getChildren().size(), 1u);
    auto* avatar = dynamic_cast<VUrlSprite*>(clip->getChildren()[0]);
    ASSERT_NE(avatar, nullptr);
    // The scale fits the picture to the button's width, less 0.02. A button 208 wide would give
    // 208 / 104 - 0.02 = 1.98. The mask must have the same scale, or it would not match the
    // picture it cuts.
    const float s = profile->getContentSize().width / 104 - 0.02f;  // the default picture is 104 wide
    EXPECT_FLOAT_EQ(avatar->GetTemplateScaleX(), s);
    auto* stencil = dynamic_cast<stage::Sprite*>(clip->getStencil());
    ASSERT_NE(stencil, nullptr);
    EXPECT_EQ(stencil->getTextureName(), VHallView::kAvatarMask);
    EXPECT_FLOAT_EQ(stencil->getScaleX(), s);
    // The icon signal reloads the avatar from the player's address.
    stage::LogRecorder::clear();
    VLocalPlayer::Inst()->SetIcon("http://127.0.0.1:9/1001.jpg");
    // The signal carries no address, so the lobby has to fetch the new one from VLocalPlayer; that
    // is why SetIcon comes first. The log was cleared before, so the line found below stems from
    // this signal.
    VHallModule::Inst()->mPlayerIconUpdateEvent();
    EXPECT_TRUE(
        stage::LogRecorder::contains("PlayerIconUpdate ======================= http://127.0.0.1:9/1001.jpg"));
}

}  // namespace
