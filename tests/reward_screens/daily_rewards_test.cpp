// The daily sign-in popup: opened by the lobby module's signals, filled from the award list and
// the local player's sign data, granting today's award once, and gone without a trace on close.
#include <cstdint>
#include <string>
#include <vector>

#include "Lobby/VDailyRewardsView.h"
#include "RewardFixture.h"

using namespace stage;
using namespace reward_test;

namespace {

constexpr const char* kBg = "welcome_ui_2/Panel_43/sp_bg";

VDailyRewardsView* Popup() {
    return OnScene<VDailyRewardsView>(VDailyRewardsView::kName);
}
Node* Background() {
    return Popup() ? Popup()->getChildByPath(kBg) : nullptr;
}
Node* DayList() {
    return test::find(Background(), "nd_list_daily_reward");
}
// Day cell i (the template stays the list's first child).
Node* Cell(size_t i) {
    Node* list = DayList();
    return list && i + 1 < list->getChildrenCount() ? list->getChildren()[i + 1] : nullptr;
}
size_t CellCount() {
    return DayList() ? DayList()->getChildrenCount() - 1 : 0;
}
ui::Button* Receive() {
    return test::find<ui::Button>(Background(), "btn_receive");
}

// "today", "signed" or "later" by what the cell shows; "mixed" for anything else.
std::string Style(Node* cell) {
    const bool today = Shown(cell, "BitmapFontLabel_1_0") && Shown(cell, "BitmapFontLabel_1") &&
                       !Shown(cell, "lb_day_count") && !Shown(cell, "bmlb_reward_chips") &&
                       !Shown(cell, "bmlb_day_count") && !Shown(cell, "bmlb_reward_chips_0") &&
                       !Shown(cell, "Image_35") && cell->getScale() == VDailyRewardsView::kTodayScale &&
                       cell->getChildByName("sp_chips")->getOpacity() == 255;
    const bool done = Shown(cell, "bmlb_day_count") && Shown(cell, "bmlb_reward_chips_0") &&
                      Shown(cell, "Image_35") && !Shown(cell, "BitmapFontLabel_1_0") &&
                      !Shown(cell, "BitmapFontLabel_1") && !Shown(cell, "lb_day_count") &&
                      !Shown(cell, "bmlb_reward_chips") && cell->getScale() == 1.0f &&
                      cell->getChildByName("sp_chips")->getOpacity() == VDailyRewardsView::kSignedOpacity;
    const bool later = Shown(cell, "lb_day_count") && Shown(cell, "bmlb_reward_chips") &&
                       !Shown(cell, "bmlb_day_count") && !Shown(cell, "bmlb_reward_chips_0") &&
                       !Shown(cell, "Image_35") && !Shown(cell, "BitmapFontLabel_1_0") &&
                       !Shown(cell, "BitmapFontLabel_1") && cell->getScale() == 1.0f &&
                       cell->getChildByName("sp_chips")->getOpacity() == 255;
    return today ? "today" : done ? "signed" : later ? "later" : "mixed";
}
std::string Styles() {
    std::string out;
    for (size_t i = 0; i < CellCount(); ++i) out += (i ? " " : "") + Style(Cell(i));
    return out;
}

// The receive button's state: "enabled", or "received" when disabled and showing that.
std::string ReceiveState() {
    ui::Button* b = Receive();
    if (!b) return "<none>";
    if (b->isEnabled() && Shown(b, "BitmapLabel_33") && !Shown(b, "BitmapLabel_9")) return "enabled";
    if (!b->isEnabled() && !Shown(b, "BitmapLabel_33") && Shown(b, "BitmapLabel_9")) return "received";
    return "mixed";
}

// The extra-item rows after the template, as "<picture> <count>".
std::vector<std::string> ItemRows() {
    std::vector<std::string> rows;
    Node* row = test::find(Background(), "nd_daily_item_panel");
    if (!row) return rows;
    const std::vector<Node*> children = row->getChildren();
    for (size_t j = 1; j < children.size(); ++j) {
        auto* panel = test::find<ui::Layout>(children[j], "Image_289/Panel_19");
        rows.push_back((panel ? panel->getBackGroundImageFile() : "<none>") + " " +
                       LabelText(children[j], "Image_289/lb_item_count"));
    }
    return rows;
}

std::vector<VSignAward> Week() {
    std::vector<VSignAward> awards;
    const int counts[] = {500, 1000, 1500, 2000, 3000, 5, 5000};
    for (int i = 0; i < 7; ++i) {
        VSignAward a;
        a.Kind = i == 5 ? 2 : 1;
        a.Count = counts[i];
        awards.push_back(a);
    }
    return awards;
}
std::vector<VItem> Items() {
    VItem diamonds;
    diamonds.Kind = 2;
    diamonds.Count = 10;
    VItem big;
    big.Kind = 3;
    big.Count = 5000000000LL;  // beyond 32 bits
    return {diamonds, big};
}

// ---- on the local server ----

class SignInOnServer : public ServerFixture {};

TEST_F(SignInOnServer, TheLoginOpensThePopupWithTheServersWeekAndTodayEnlarged) {
    LoginGuest();
    ASSERT_NE(Popup(), nullptr);
    EXPECT_EQ(VDailyRewardsView::mControl.GetView(), Popup());
    EXPECT_EQ(Popup()->getLocalZOrder(), VDailyRewardsView::kZOrder);

    // The packaged data: seven awards, the guest has signed two days running and not today.
    ASSERT_EQ(CellCount(), 7u);
    const char* amounts[] = {"+500", "+1000", "+1500", "+2000", "+3000", "+5", "+5000"};
    Node* cellTemplate = test::find(DayList(), "nd_item_daily_reward");
    ASSERT_NE(cellTemplate, nullptr);
    EXPECT_FALSE(cellTemplate->isVisible());
    for (size_t i = 0; i < 7; ++i) {
        Node* cell = Cell(i);
        const std::string day = "Day " + std::to_string(i + 1);
        for (const char* label : {"lb_day_count", "BitmapFontLabel_1_0", "bmlb_day_count"})
            EXPECT_EQ(LabelText(cell, label), day) << i << " " << label;
        for (const char* label : {"bmlb_reward_chips", "BitmapFontLabel_1", "bmlb_reward_chips_0"})
            EXPECT_EQ(LabelText(cell, label), amounts[i]) << i << " " << label;
        EXPECT_EQ(test::find<ui::ImageView>(cell, "sp_chips")->getRenderFile(),
                  i == 5 ? "Images/item_big_2.png" : "Images/item_big_1.png");
        EXPECT_FLOAT_EQ(cell->getPositionX(), cellTemplate->getPositionX() + 130.0f * i);
        EXPECT_TRUE(cell->isVisible());
    }
    EXPECT_EQ(Styles(), "signed signed today later later later later");
    EXPECT_EQ(ReceiveState(), "enabled");
    // The last day's extra item is listed, but today is not the last day: it is not granted today.
    EXPECT_EQ(ItemRows(), std::vector<std::string>{"Images/item_2.png +10"});
    EXPECT_TRUE(Popup()->GetExtraItems().empty());
    EXPECT_EQ(Popup()->GetTodayAward().Count, 1500);
}

TEST_F(SignInOnServer, ReceivingGrantsTodaysAwardOnceShowsItAndCloses) {
    LoginGuest();
    ASSERT_NE(Popup(), nullptr);
    const long long gold = VLocalPlayer::Inst()->GetGold();
    AudioEngine::getInstance()->clearCalls();
    ASSERT_TRUE(test::click(Receive()));
    EXPECT_EQ(ClickSounds(), 1u);
    ASSERT_TRUE(PumpUntilReceived("CSPSign", 1));
    EXPECT_TRUE(Pump([&] { return VLocalPlayer::Inst()->GetGold() == gold + 1500; }));

    EXPECT_EQ(Popup(), nullptr);
    EXPECT_EQ(VDailyRewardsView::mControl.GetView(), nullptr);
    EXPECT_EQ(RewardPopups(), std::vector<std::string>{"Images/item_big_1.png X1500"});
    EXPECT_EQ(VHallModule::Inst()->mSignResultEvent.Size(), 0u);
    EXPECT_EQ(VLocalPlayer::Inst()->GetSignData().SignDays, 3);

    // The lobby's daily rewards button asks again: today shows as received and cannot be taken twice.
    VHallModule::Inst()->RequestDailyAwardData();
    ASSERT_TRUE(PumpUntilReceived("CSPSignAwardList", 2));
    ASSERT_NE(Popup(), nullptr);
    EXPECT_EQ(Styles(), "signed signed signed later later later later");
    EXPECT_EQ(ReceiveState(), "received");
    test::click(Receive());  // disabled: the tap goes to the popup's body
    EXPECT_NE(Popup(), nullptr);
    Pump([] { return false; }, 0.2);
    EXPECT_EQ(Received("CSPSign"), 1);
    EXPECT_EQ(VLocalPlayer::Inst()->GetGold(), gold + 1500);
}

TEST_F(SignInOnServer, TheCloseButtonAndATapOutsideCloseItAndLeaveNothing) {
    LoginGuest();
    ASSERT_NE(Popup(), nullptr);
    // What the scene holds without the popup.
    const size_t children = RunningScene()->getChildrenCount() - 1;
    const size_t listeners = VHallModule::Inst()->mSignAwardListEvent.Size() - 1;

    AudioEngine::getInstance()->clearCalls();
    ASSERT_TRUE(test::click(Background(), "Button_1"));
    EXPECT_EQ(ClickSounds(), 1u);
    EXPECT_EQ(Popup(), nullptr);
    Pump([] { return false; }, 0.05);
    EXPECT_EQ(RunningScene()->getChildrenCount(), children);
    EXPECT_EQ(VHallModule::Inst()->mSignAwardListEvent.Size(), listeners);

    VHallModule::Inst()->RequestDailyAwardData();
    ASSERT_TRUE(PumpUntilReceived("CSPSignAwardList", 2));
    ASSERT_NE(Popup(), nullptr);
    // A tap on the popup itself keeps it; a tap outside it closes it.
    EXPECT_TRUE(test::tap(Background()));
    ASSERT_NE(Popup(), nullptr);
    EXPECT_TRUE(test::tapAt(Vec2(20, 20)));
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_EQ(VDailyRewardsView::mControl.GetView(), nullptr);
    EXPECT_EQ(Received("CSPSign"), 0);
}

// ---- driven by the lobby module's signals ----

class SignInPopup : public ScreenFixture {
protected:
    void Show(int days, bool signedToday, const std::vector<VSignAward>& awards = Week(),
              const std::vector<VItem>& items = Items()) {
        VSignData& sign = VLocalPlayer::Inst()->GetSignData();
        sign.SignDays = days;
        sign.SignedToday = signedToday;
        VHallModule::Inst()->OpenSignView();
        ASSERT_NE(Popup(), nullptr);
        VHallModule::Inst()->mSignAwardListEvent(awards, items);
    }
    // What the lobby module does with a successful sign-in answer.
    static void SignedIn() {
        VSignData& sign = VLocalPlayer::Inst()->GetSignData();
        sign.SignedToday = true;
        ++sign.SignDays;
        VHallModule::Inst()->mSignResultEvent(0);
    }
};

TEST_F(SignInPopup, EachDayOfTheWeekIsStyledByTheSignData) {
    struct Case {
        int days;
        bool signedToday;
        const char* styles;
        const char* receive;
    } cases[] = {
        {0, false, "today later later later later later later", "enabled"},
        {3, false, "signed signed signed today later later later", "enabled"},
        {6, false, "signed signed signed signed signed signed today", "enabled"},
        {2, true, "signed signed later later later later later", "received"},
        {7, true, "signed signed signed signed signed signed signed", "received"},
    };
    for (const Case& c : cases) {
        Show(c.days, c.signedToday);
        EXPECT_EQ(Styles(), c.styles) << c.days;
        EXPECT_EQ(ReceiveState(), c.receive) << c.days;
        VHallModule::Inst()->CloseSignView();
        ASSERT_EQ(Popup(), nullptr);
        test::stepFrames(1);
    }
}

TEST_F(SignInPopup, OnTheLastDayTheItemsComeAfterTodaysAwardInOrder) {
    Show(6, false);
    EXPECT_EQ(ItemRows(),
              (std::vector<std::string>{"Images/item_2.png +10", "Images/item_3.png +5000000000"}));
    EXPECT_EQ(Popup()->GetExtraItems().size(), 2u);
    SignedIn();
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_EQ(RewardPopups(),
              (std::vector<std::string>{"Images/item_big_1.png X5000", "Images/item_big_2.png X10",
                                        "Images/item_big_3.png X2147483647"}));
}

TEST_F(SignInPopup, ARefusedSignInChangesNothing) {
    Show(3, false);
    const std::string tree = test::dumpTree(Popup());
    for (signed char status : {1, 2, -1}) {
        VHallModule::Inst()->mSignResultEvent(status);
        ASSERT_NE(Popup(), nullptr) << int(status);
        EXPECT_EQ(test::dumpTree(Popup()), tree) << int(status);
    }
    EXPECT_TRUE(RewardPopups().empty());
}

TEST_F(SignInPopup, ADayOutsideTheListKeepsThePreviousAwardAndReadsNothingOutside) {
    // The first list: day 1 of the week.
    Show(1, false);
    EXPECT_EQ(Popup()->GetTodayAward().Count, 1000);
    // Further lists with a day the list does not have.
    for (int day : {7, 100, -1, INT32_MIN}) {
        VLocalPlayer::Inst()->GetSignData().SignDays = day;
        VHallModule::Inst()->mSignAwardListEvent(Week(), Items());
        EXPECT_EQ(Popup()->GetTodayAward().Count, 1000) << day;
        EXPECT_TRUE(Popup()->GetExtraItems().empty()) << day;
    }
    // A popup that never had a day inside its list grants a zero award.
    VHallModule::Inst()->CloseSignView();
    test::stepFrames(1);  // the closed popup is freed at the frame's end
    Show(9, false);
    EXPECT_EQ(Popup()->GetTodayAward().Count, 0);
    SignedIn();
    EXPECT_EQ(RewardPopups(), std::vector<std::string>{"Images/item_big_1.png X0"});
}

TEST_F(SignInPopup, AnEmptyListShowsNoCellAndEachListAddsItsCells) {
    Show(0, false, {}, {});
    EXPECT_EQ(CellCount(), 0u);
    EXPECT_TRUE(ItemRows().empty());
    // A second list adds to the first: the cells of both stay.
    VHallModule::Inst()->mSignAwardListEvent(Week(), std::vector<VItem>());
    VHallModule::Inst()->mSignAwardListEvent(Week(), std::vector<VItem>());
    EXPECT_EQ(CellCount(), 14u);
    EXPECT_EQ(Style(Cell(0)), "today");
    EXPECT_EQ(Style(Cell(7)), "later");
}

TEST_F(SignInPopup, ItsButtonsAskTheModuleAndClosingLeavesNothingBehind) {
    int closes = 0;
    VHallModule::Inst()->mCloseSignViewEvent.Add([&] { ++closes; }, &closes);
    Show(2, false);
    ASSERT_TRUE(test::click(Receive()));  // sent to no server: the popup waits for the answer
    EXPECT_NE(Popup(), nullptr);
    ASSERT_TRUE(test::click(Background(), "Button_1"));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(Popup(), nullptr);
    VHallModule::Inst()->mCloseSignViewEvent.Remove(&closes);
    EXPECT_EQ(Settled(), before);

    // Closing when none is open and answers without a popup are harmless.
    VHallModule::Inst()->CloseSignView();
    VHallModule::Inst()->mSignAwardListEvent(Week(), Items());
    VHallModule::Inst()->mSignResultEvent(0);
    EXPECT_TRUE(RewardPopups().empty());
}

TEST_F(SignInPopup, OpeningWithoutARunningSceneDoesNothing) {
    Director::getInstance()->reset();
    VHallModule::Inst()->OpenSignView();
    EXPECT_EQ(VDailyRewardsView::mControl.GetView(), nullptr);
    EXPECT_EQ(VDailyRewardsView::Open(), nullptr);
}

}  // namespace
