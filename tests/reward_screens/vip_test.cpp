// The VIP levels: the rows of the server's level templates, the local player's progress bar and
// level markers, and the buttons that open the lucky wheel and the shop.
#include <climits>
#include <string>
#include <vector>

#include "Lobby/VVipRouletteView.h"
#include "Lobby/VVipView.h"
#include "RewardFixture.h"

using namespace stage;
using namespace reward_test;

namespace {

// The tests turn what the VIP view shows into short strings, one per level row and one for the
// markers, and compare them with the expected text. One fixture logs in to the local server and
// takes the levels, the player's progress and the wheel from there. The other puts the view on a
// bare scene, sets the local player and then fires the shop module's level event by hand, which
// allows values the server would not send. Both also check that wheels, listeners and event
// handlers go when the view goes.
constexpr const char* kTop = "vip/Panel_root/Panel_center/Panel_top";

ui::ListView* List(Node* view) {
    return test::find<ui::ListView>(view, "vip/Panel_root/Panel_center/ListView_1");
}
Node* Top(Node* view) {
    return test::find(view, kTop);
}
ui::LoadingBar* Bar(Node* view) {
    return test::find<ui::LoadingBar>(Top(view), "Image_grade_flag/ProgressBar");
}
// Wheels are direct children of the view, so one that has closed itself no longer appears here.
std::vector<VVipRouletteView*> Wheels(Node* view) {
    std::vector<VVipRouletteView*> found;
    for (Node* child : view->getChildren())
        if (auto* w = dynamic_cast<VVipRouletteView*>(child)) found.push_back(w);
    return found;
}

// A row as "name|chips|rotate|emoji|second|stay|time|cost|selected".
std::string Row(Node* row) {
    // A yes/no pair is two labels of which exactly one should be visible. Both or neither gives
    // "mixed", which no expected row contains.
    auto yesNo = [row](const char* yes, const char* no) {
        const bool y = Shown(row, yes), n = Shown(row, no);
        return y && !n ? "yes" : n && !y ? "no" : "mixed";
    };
    return LabelText(row, "BitmapLabel_name") + "|" + LabelText(row, "BitmapLabel_chips") + "|" +
           LabelText(row, "BitmapLabel_rotate_num") + "|" + yesNo("BitmapLabel_yes", "BitmapLabel_no") + "|" +
           yesNo("BitmapLabel_yes_0", "BitmapLabel_no_0") + "|" + LabelText(row, "BitmapLabel_stay_cost") +
           "|" + LabelText(row, "BitmapLabel_time") + "|" + LabelText(row, "BitmapLabel_cost") + "|" +
           (Shown(row, "Image_select") ? "selected" : "-");
}
std::vector<std::string> Rows(Node* view) {
    std::vector<std::string> rows;
    // An invisible item is kept as "hidden" instead of being skipped, so a leftover row in the
    // list still breaks the comparison.
    for (ui::Widget* item : List(view)->getItems()) rows.push_back(item->isVisible() ? Row(item) : "hidden");
    return rows;
}

// The markers shown, e.g. "12 3_0" for images 1 and 2 and the label "BitmapLabel_vip3_0"; the
// labels that are in their scene-file state ("BitmapLabel_vipN" shown, "_0" hidden) are left out.
std::string Markers(Node* view) {
    Node* top = Top(view);
    std::string images, labels;
    for (int m = 1; m <= 5; ++m) {
        const std::string n = std::to_string(m);
        if (Shown(top, "Image_grade_flag/Image_vip" + n)) images += n;
        const bool plain = Shown(top, "BitmapLabel_vip" + n),
                   chosen = Shown(top, "BitmapLabel_vip" + n + "_0");
        if (chosen && !plain) labels += (labels.empty() ? "" : " ") + n + "_0";
        // Both labels shown, or neither, is a state that should not occur; the "?" makes it
        // visible in the result. The line above covers only a clean swap, so a number is never
        // added twice.
        if (chosen == plain) labels += (labels.empty() ? "" : " ") + n + "?";
    }
    return images + (labels.empty() ? "" : " " + labels);
}

// The last flag goes into Reserved10, which the rows show as their fifth field.
VVipLevelTemplate Level(int level, int price, int stay, int rotate, int rate, int bonus, int days, bool emoji,
                        bool second) {
    VVipLevelTemplate t;
    t.Level = level;
    t.Price = price;
    t.StayCost = stay;
    t.RotateNum = rotate;
    t.ExchangeRate = rate;
    t.ExchangeBonus = bonus;
    t.Days = days;
    t.EmojiEnabled = emoji;
    t.Reserved10 = second;
    return t;
}

// ---- on the local server ----

class VipOnServer : public ServerFixture {
protected:
    // What the lobby's VIP button does: ask for the templates, add the view to the lobby.
    VVipView* OpenVip() {
        // Counted before asking, so the wait below is for this request even if the login or an
        // earlier view has already sent one.
        const int asked = Received("CSPVipTemplateList");
        VMallModule::Inst()->RequestVipTemplateList();
        VVipView* view = VVipView::create();
        if (!view) return nullptr;
        // The view is on the scene before the pumping starts, so it is there when the answer is
        // handled.
        RunningScene()->addChild(view);
        PumpUntilReceived("CSPVipTemplateList", asked + 1);
        return view;
    }
};

TEST_F(VipOnServer, TheLevelsAndTheGuestsProgressComeFromTheServer) {
    LoginGuest();
    VVipView* view = OpenVip();
    ASSERT_NE(view, nullptr);
    // The packaged levels 0 to 3; the guest is VIP 1 with 20 of 500 towards level 2.
    EXPECT_EQ(Rows(view), (std::vector<std::string>{
                              "VIP 0|100|-|no|no|-|-|-|-",
                              "VIP 1|115|1|yes|no|10 Diamonds|30 Days|US 100|selected",
                              "VIP 2|130|2|yes|no|50 Diamonds|30 Days|US 500|-",
                              "VIP 3|150|3|yes|no|200 Diamonds|30 Days|US 2000|-",
                          }));
    ASSERT_NE(Bar(view), nullptr);
    EXPECT_TRUE(Bar(view)->isVisible());
    // Each level is worth a quarter of the bar and the experience fills part of the next quarter:
    // (1 + 20/500) * 25 = 26.
    EXPECT_NEAR(Bar(view)->getPercent(), 26.0f, 1e-4);
    Node* money = Bar(view)->getChildByName("Image_money");
    EXPECT_TRUE(money->isVisible());
    // The money picture travels with the fill, at the same share of the bar's width.
    EXPECT_NEAR(money->getPositionX(), Bar(view)->getContentSize().width * 0.26f, 1e-3);
    // At level 1 the markers 1 and 2 are lit, and the label of the level being worked towards, 2,
    // is swapped for its "_0" twin.
    EXPECT_EQ(Markers(view), "12 2_0");

    // The view opened a wheel over itself, filled from the server's wheel.
    EXPECT_EQ(Received("CSPLuckDrawData"), 1);
    ASSERT_EQ(Wheels(view).size(), 1u);
    EXPECT_EQ(Wheels(view)[0]->GetDrawsLeft(), 3);
    EXPECT_EQ(Wheels(view)[0]->GetCost(), 5000);
}

TEST_F(VipOnServer, ItsButtonsOpenWheelsAndTheShopAndCloseLeavesNothing) {
    LoginGuest();
    VHallModule::Inst()->CloseSignView();  // the login's sign-in popup is over everything
    ShopStandIn shop;
    // Both counts are taken after the sign-in popup has closed and before the view opens, so they
    // are the state that closing the view has to restore.
    const size_t sceneChildren = RunningScene()->getChildrenCount();
    const size_t listeners = Director::getInstance()->getEventDispatcher()->getListenerCount();
    VVipView* view = OpenVip();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(Wheels(view).size(), 1u);

    // The wheel covers the view: the player closes it first.
    AudioEngine::getInstance()->clearCalls();
    ASSERT_TRUE(test::click(Wheels(view)[0], "vip_roulette_ui/Panel_8/Image_1/btn_close"));
    EXPECT_EQ(ClickSounds(), 1u);
    EXPECT_TRUE(Wheels(view).empty());

    for (const char* button : {"Button_rotate", "Button_lucky"}) {
        // Each button must cause a request of its own, so the count is taken again on every round.
        const int asked = Received("CSPLuckDrawData");
        AudioEngine::getInstance()->clearCalls();
        ASSERT_TRUE(test::click(Top(view), button)) << button;
        EXPECT_EQ(ClickSounds(), 1u) << button;
        ASSERT_TRUE(PumpUntilReceived("CSPLuckDrawData", asked + 1)) << button;
        ASSERT_EQ(Wheels(view).size(), 1u) << button;
        EXPECT_EQ(Wheels(view)[0]->GetDrawsLeft(), 3) << button;
        ASSERT_TRUE(test::tapAt(Vec2(20, 20))) << button;  // outside the wheel
        EXPECT_TRUE(Wheels(view).empty()) << button;
    }

    AudioEngine::getInstance()->clearCalls();
    ASSERT_TRUE(test::click(Top(view), "Button_buy_chips"));
    EXPECT_EQ(ClickSounds(), 1u);
    EXPECT_NE(view->getChildByName(ShopStandIn::kName), nullptr);
    EXPECT_EQ(shop.tabs, std::vector<int>{2});
    // The shop opens as a child of the view and is taken off before the view's own close button is
    // tried.
    view->removeChildByName(ShopStandIn::kName);

    auto* gift = test::find<ui::Button>(Top(view), "Button_gift");
    EXPECT_FALSE(gift->isEnabled());

    ASSERT_TRUE(test::click(view, "vip/Panel_root/Panel_center/Button_close"));
    EXPECT_EQ(OnScene<VVipView>(VVipView::kName), nullptr);  // removed and freed
    Pump([] { return false; }, 0.05);
    EXPECT_EQ(RunningScene()->getChildrenCount(), sceneChildren);
    EXPECT_EQ(Director::getInstance()->getEventDispatcher()->getListenerCount(), listeners);
    // The shop module outlives the view. A handler left on one of these events would later be
    // called for a view or wheel that has been freed, so all three must be empty.
    EXPECT_EQ(VMallModule::Inst()->mVipTemplateListEvent.Size(), 0u);
    EXPECT_EQ(VMallModule::Inst()->mLuckDrawDataEvent.Size(), 0u);
    EXPECT_EQ(VMallModule::Inst()->mDoLuckDrawResponseEvent.Size(), 0u);
}

// ---- driven by the shop module's signals ----

class VipLevels : public ScreenFixture {
protected:
    // The base set-up comes first because it provides the scene the view is added to.
    void SetUp() override {
        ScreenFixture::SetUp();
        view = VVipView::create();
        ASSERT_NE(view, nullptr);
        scene->addChild(view);
        VLoading::Hide();  // the wheel's request waits for nobody here
    }
    // Changes the local player only. The tests call it before they fire the level event, so that
    // the rows and the bar are drawn for these values.
    void Player(int level, int exp, int upgrade) {
        VLocalPlayer* p = VLocalPlayer::Inst();
        p->SetVipLevel(level);
        p->SetVipExp(exp);
        p->SetVipExpUpgrade(upgrade);
    }
    // The chips field of a row is the rate plus the bonus: level 1 gives 110 + 5 = 115 and level 3
    // gives 130 + 20 = 150. Level 0 has its other values at zero, which the rows show as "-".
    std::vector<VVipLevelTemplate> FourLevels() const {
        return {Level(0, 0, 0, 0, 100, 0, 0, false, false), Level(1, 100, 10, 1, 110, 5, 30, true, false),
                Level(2, 500, 50, 2, 120, 10, 30, true, true),
                Level(3, 2000, 200, 3, 130, 20, 30, true, true)};
    }
    // Set anew by each test's set-up; a test that removes the view clears or replaces the pointer,
    // since the view may be freed.
    VVipView* view = nullptr;
};

// The expected percentage is (level + exp / upgrade) * 25, held between 0 and 100: level 2 with 50
// of 100 gives 2.5 * 25 = 62.5, and level 4 with 10 of 100 would give 102.5 but stays at 100. An
// upgrade of zero drops the fraction, so level 1 gives 25 whatever the experience.
TEST_F(VipLevels, ProgressFillsAQuarterPerLevelAndNeverDividesByZero) {
    // Markers light up to level + 1, at most 5, so levels 4 and 5 look the same. The extreme rows
    // guard the arithmetic: INT_MIN / -1 does not fit an int, and neither does INT_MAX + 1, so
    // neither may be computed as one.
    struct Case {
        int level, exp, upgrade;
        float percent;
        const char* markers;
    } cases[] = {
        {2, 50, 100, 62.5f, "123 3_0"},
        {0, 0, 100, 0, "1 1_0"},
        {0, 50, 100, 12.5f, "1 1_0"},
        {3, 100, 100, 100, "1234 4_0"},
        {4, 10, 100, 100, "12345 5_0"},
        {5, 0, 100, 100, "12345 5_0"},
        // Nothing needed for the next level: the level alone places the player.
        {1, 20, 0, 25, "12 2_0"},
        {0, 0, 0, 0, "1 1_0"},
        {5, 7, 0, 100, "12345 5_0"},
        // Values no level has: the bar stays inside its ends and the markers are left alone.
        {-1, 0, 100, 0, ""},
        {6, 0, 0, 100, ""},
        {INT_MAX, INT_MAX, 1, 100, ""},
        {0, INT_MIN, -1, 100, "1 1_0"},
    };
    for (const Case& c : cases) {
        // A fresh view for each: the markers are only ever shown.
        view->removeFromParent();
        view = VVipView::create();
        scene->addChild(view);
        // The player comes before the event, because the bar is checked right after the event with
        // nothing pumped in between.
        Player(c.level, c.exp, c.upgrade);
        VMallModule::Inst()->mVipTemplateListEvent(FourLevels(), 10);
        EXPECT_FLOAT_EQ(Bar(view)->getPercent(), c.percent) << c.level << " " << c.exp << " " << c.upgrade;
        Node* money = Bar(view)->getChildByName("Image_money");
        // At 62.5 percent the picture stands at 0.625 of the bar's width; a percentage held at an
        // end also holds the picture there.
        EXPECT_FLOAT_EQ(money->getPositionX(), Bar(view)->getContentSize().width * c.percent / 100)
            << c.level << " " << c.exp << " " << c.upgrade;
        EXPECT_EQ(Markers(view), c.markers) << c.level << " " << c.exp << " " << c.upgrade;
    }
    // Every view made in the loop opened a wheel whose request is never answered, so the loading
    // display is hidden again as in the set-up.
    VLoading::Hide();
}

TEST_F(VipLevels, OnlyTheFirstFiveLevelsAreListedAndEachListReplacesTheRows) {
    Player(2, 0, 100);
    // Levels 0 to 3 plus the 4 to 6 added below make seven, two more than the list shows, so the
    // rows must stop at VIP 4.
    std::vector<VVipLevelTemplate> seven = FourLevels();
    for (int level = 4; level <= 6; ++level)
        seven.push_back(Level(level, 9000, 900, 9, 200, 0, 60, true, true));
    VMallModule::Inst()->mVipTemplateListEvent(seven, 10);
    EXPECT_EQ(Rows(view), (std::vector<std::string>{
                              "VIP 0|100|-|no|no|-|-|-|-",
                              "VIP 1|115|1|yes|no|10 Diamonds|30 Days|US 100|-",
                              "VIP 2|130|2|yes|yes|50 Diamonds|30 Days|US 500|selected",
                              "VIP 3|150|3|yes|yes|200 Diamonds|30 Days|US 2000|-",
                              "VIP 4|200|9|yes|yes|900 Diamonds|60 Days|US 9000|-",
                          }));
    // Fewer levels than before: two rows must remain, not the two new ones added to the five old
    // ones.
    VMallModule::Inst()->mVipTemplateListEvent(
        std::vector<VVipLevelTemplate>(seven.begin(), seven.begin() + 2), 10);
    EXPECT_EQ(Rows(view).size(), 2u);
    // An empty list clears the rows and does not keep the last ones.
    VMallModule::Inst()->mVipTemplateListEvent(std::vector<VVipLevelTemplate>(), 10);
    EXPECT_TRUE(Rows(view).empty());
}

TEST_F(VipLevels, ValuesBelowOneShowOffAndTheRateSumDoesNotOverflow) {
    // No level in the list is 9, so every row must end in "-".
    Player(9, 0, 100);  // selects no row
    // Level 1 has negative values, and its rate sum of 0 shows as "-". Level 2 adds INT_MAX twice,
    // 4294967294, which needs a type wider than int. Level 3 has 5 and -5, which cancel to 0, so
    // the sum decides and not the rate alone.
    const std::vector<VVipLevelTemplate> odd = {
        Level(1, -5, -1, -3, 0, 0, -30, false, true),
        Level(2, 1, 1, 1, INT_MAX, INT_MAX, 1, true, false),
        Level(3, 0, 0, 0, 5, -5, 0, false, false),
    };
    VMallModule::Inst()->mVipTemplateListEvent(odd, 0);
    EXPECT_EQ(Rows(view), (std::vector<std::string>{
                              "VIP 1|-|-|no|yes|-|-|-|-",
                              "VIP 2|4294967294|1|yes|no|1 Diamonds|1 Days|US 1|-",
                              "VIP 3|-|-|no|no|-|-|-|-",
                          }));
}

// Opens and closes wheels and the shop in turn, then takes the view away in the middle of a spin.
// The footprint must return to the one in `before`, and no reward may appear later.
TEST_F(VipLevels, ClosingTheViewTakesItsWheelsAndTheirListenersAlong) {
    ShopStandIn shop;
    // A second wheel on top of the first (the list's wheel buttons), and the shop over the view.
    ASSERT_TRUE(test::click(Wheels(view)[0], "vip_roulette_ui/Panel_8/Image_1/btn_close"));
    // The first wheel is already closed, so the button's new wheel is the only one and the count
    // stays at one.
    ASSERT_TRUE(test::click(Top(view), "Button_rotate"));
    VLoading::Hide();  // nobody answers here
    ASSERT_EQ(Wheels(view).size(), 1u);
    ASSERT_TRUE(test::click(Wheels(view)[0], "vip_roulette_ui/Panel_8/Image_1/btn_close"));
    ASSERT_TRUE(test::click(Top(view), "Button_buy_chips"));
    ASSERT_NE(view->getChildByName(ShopStandIn::kName), nullptr);
    // Removed by hand so that the next button of the view can be clicked.
    view->getChildByName(ShopStandIn::kName)->removeFromParent();
    ASSERT_TRUE(test::click(Top(view), "Button_lucky"));
    VLoading::Hide();
    ASSERT_EQ(Wheels(view).size(), 1u);
    VMallModule::Inst()->mDoLuckDrawResponseEvent(0, 0);  // spinning when the view goes
    // No award list was sent in this test, yet an answer with result 0 starts the spin; the rest
    // of the test relies on it running.
    EXPECT_TRUE(Wheels(view)[0]->IsSpinning());

    // The spinning wheel covers the view's close button; the lobby closing takes the view along.
    EXPECT_TRUE(test::click(view, "vip/Panel_root/Panel_center/Button_close"));
    // The click reports success even though the wheel is in the way, so only the view's parent
    // tells that the view did not close.
    ASSERT_EQ(view->getParent(), scene);
    view->removeFromParent();
    // The removal may free the view, so the fixture must not keep its address.
    view = nullptr;
    EXPECT_EQ(Settled(), before);
    // Longer than the eight seconds of a spin, so an action that outlived its wheel would have
    // ended and shown its popup by now.
    test::step(10);
    EXPECT_TRUE(RewardPopups().empty());
}

}  // namespace
