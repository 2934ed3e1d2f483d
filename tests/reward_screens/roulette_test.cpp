// The lucky wheel: its slots from the server's awards, the draw button's request or box, the spin
// to the drawn award with its reward popup afterwards, the count of draws, and its close controls.
#include <climits>
#include <string>
#include <vector>

#include "Core/VHelper.h"
#include "Lobby/VVipRouletteView.h"
#include "Lobby/VVipView.h"
#include "RewardFixture.h"

using namespace stage;
using namespace reward_test;

namespace {

constexpr const char* kFrame = "vip_roulette_ui/Panel_8/Image_1";

Node* WheelSprite(Node* wheel) {
    return test::find(wheel, std::string(kFrame) + "/sp_roulette");
}
ui::Button* Go(Node* wheel) {
    return test::find<ui::Button>(wheel, std::string(kFrame) + "/Image_7/btn_go");
}
std::string CountLabel(Node* wheel) {
    return LabelText(wheel, std::string(kFrame) + "/bmlb_count");
}
// The slots in order: slot 0 first, then its clones in the order they were added.
std::vector<Node*> Slots(Node* wheel) {
    std::vector<Node*> slots;
    for (Node* child : WheelSprite(wheel)->getChildren())
        if (child->getName() == "Panel_1") slots.push_back(child);
    return slots;
}
// A slot as "<picture> <amount>".
std::string Slot(Node* slot) {
    auto* image = test::find<ui::ImageView>(slot, "Image_2");
    return (image ? image->getRenderFile() : "<none>") + " " + LabelText(slot, "BitmapFontLabel_1");
}

VLuckDrawAward Award(int id, int kind, int count) {
    VLuckDrawAward a;
    a.AwardId = id;
    a.Kind = kind;
    a.Count = count;
    return a;
}
std::vector<VLuckDrawAward> FiveAwards() {
    return {Award(11, 1, 1000), Award(12, 2, 5), Award(13, 1, 2500000), Award(14, 3, 1), Award(15, 4, 999)};
}

// ---- on the local server ----

class WheelOnServer : public ServerFixture {
protected:
    // The VIP view as the lobby opens it; its set-up puts a wheel over it.
    VVipRouletteView* OpenWheel() {
        VHallModule::Inst()->CloseSignView();  // the login's sign-in popup is over everything
        VMallModule::Inst()->RequestVipTemplateList();
        vip = VVipView::create();
        if (!vip) return nullptr;
        RunningScene()->addChild(vip);
        PumpUntilReceived("CSPLuckDrawData", 1);
        for (Node* child : vip->getChildren())
            if (auto* w = dynamic_cast<VVipRouletteView*>(child)) return w;
        return nullptr;
    }
    VVipView* vip = nullptr;
};

TEST_F(WheelOnServer, EachDrawSpinsToTheServersAwardShowsItAfterTheSpinAndCountsDown) {
    LoginGuest();
    VVipRouletteView* wheel = OpenWheel();
    ASSERT_NE(wheel, nullptr);
    // The packaged wheel: four awards, a draw needs more than 5000 gold, three draws.
    EXPECT_EQ(CountLabel(wheel), "3");
    EXPECT_TRUE(Shown(wheel, std::string(kFrame) + "/bmlb_count"));
    const std::vector<Node*> slots = Slots(wheel);
    ASSERT_EQ(slots.size(), 12u);
    EXPECT_EQ(Slot(slots[0]), "Images/item_1.png 1K");
    EXPECT_EQ(Slot(slots[1]), "Images/item_2.png 5");
    EXPECT_EQ(Slot(slots[2]), "Images/item_1.png 5K");
    EXPECT_EQ(Slot(slots[3]), "Images/item_3.png 1");
    for (size_t k = 4; k < 12; ++k) EXPECT_EQ(Slot(slots[k]), "Images/item_1.png 0") << k;
    for (size_t k = 1; k < 12; ++k) EXPECT_FLOAT_EQ(slots[k]->getRotation(), (12.0f - k) * 30) << k;

    // The server draws its awards in turn: ids 1, 2, 3 at positions 0, 1, 2.
    const char* popups[] = {"Images/item_big_1.png X1000", "Images/item_big_2.png X5",
                            "Images/item_big_1.png X5000"};
    const long long gold = VLocalPlayer::Inst()->GetGold();
    for (int draw = 0; draw < 3; ++draw) {
        SCOPED_TRACE(draw);
        AudioEngine::getInstance()->clearCalls();
        ASSERT_TRUE(test::click(Go(wheel)));
        EXPECT_EQ(ClickSounds(), 0u);  // the draw button makes no sound
        ASSERT_TRUE(PumpUntilReceived("CSPDoLuckDraw", draw + 1));
        EXPECT_TRUE(wheel->IsSpinning());
        EXPECT_EQ(CountLabel(wheel), std::to_string(2 - draw));
        EXPECT_FALSE(Go(wheel)->isEnabled());
        EXPECT_TRUE(RewardPopups().empty());
        // The close controls wait for the spin.
        EXPECT_TRUE(test::click(wheel, std::string(kFrame) + "/btn_close"));
        EXPECT_TRUE(test::tapAt(Vec2(20, 20)));
        EXPECT_EQ(wheel->getParent(), vip);
        EXPECT_EQ(ClickSounds(), 0u);

        test::step(VVipRouletteView::kSpinSeconds);
        EXPECT_FALSE(wheel->IsSpinning());
        EXPECT_TRUE(Go(wheel)->isEnabled());
        EXPECT_FLOAT_EQ(WheelSprite(wheel)->getRotation(), 1440.0f + 30.0f * draw);
        EXPECT_EQ(RewardPopups(), std::vector<std::string>{popups[draw]});
        RunningScene()->getChildByName("congratulations")->removeFromParent();
    }
    EXPECT_TRUE(Pump([&] { return VLocalPlayer::Inst()->GetGold() == gold + 6000; }));

    // No draw left: the box, and nothing sent.
    ASSERT_TRUE(test::click(Go(wheel)));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(BoxText(Boxes()[0]), Text("vip_roulette_no_num"));
    EXPECT_TRUE(BoxIsSingle(Boxes()[0]));
    ASSERT_TRUE(AnswerBox(Boxes()[0], true));
    Pump([] { return false; }, 0.2);
    EXPECT_EQ(Received("CSPDoLuckDraw"), 3);
    EXPECT_EQ(wheel->GetDrawsLeft(), 0);

    // Idle again, the wheel closes with the click sound.
    AudioEngine::getInstance()->clearCalls();
    ASSERT_TRUE(test::click(wheel, std::string(kFrame) + "/btn_close"));
    EXPECT_EQ(ClickSounds(), 1u);
    EXPECT_EQ(vip->getChildrenCount(), 1u);  // its scene only
}

TEST_F(WheelOnServer, TooLittleGoldOffersTheShopInsteadOfDrawing) {
    LoginGuest();
    ShopStandIn shop;
    VVipRouletteView* wheel = OpenWheel();
    ASSERT_NE(wheel, nullptr);
    for (long long gold : {5000LL, 4999LL, 0LL, -1LL}) {
        SCOPED_TRACE(gold);
        VLocalPlayer::Inst()->SetGold(gold);  // as the lobby module keeps it
        ASSERT_TRUE(test::click(Go(wheel)));
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(BoxText(Boxes()[0]), Text("buy_chip_tip"));
        EXPECT_FALSE(BoxIsSingle(Boxes()[0]));
        ASSERT_TRUE(AnswerBox(Boxes()[0], false));
        EXPECT_EQ(wheel->getChildByName(ShopStandIn::kName), nullptr);
    }
    ASSERT_TRUE(test::click(Go(wheel)));
    ASSERT_TRUE(AnswerBox(Boxes()[0], true));
    EXPECT_NE(wheel->getChildByName(ShopStandIn::kName), nullptr);
    EXPECT_EQ(shop.tabs, std::vector<int>{2});
    Pump([] { return false; }, 0.2);
    EXPECT_EQ(Received("CSPDoLuckDraw"), 0);
    EXPECT_EQ(wheel->GetDrawsLeft(), 3);
}

// ---- driven by the shop module's signals ----

class Wheel : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        wheel = VVipRouletteView::create();
        ASSERT_NE(wheel, nullptr);
        scene->addChild(wheel);
        VLocalPlayer::Inst()->SetGold(100000);
        VMallModule::Inst()->mLuckDrawDataEvent(FiveAwards(), 5000, 3);
    }
    VVipRouletteView* wheel = nullptr;
};

TEST_F(Wheel, AnAwardAtPositionThreeTurnsThe1530DegreesInEightSecondsThenShowsIt) {
    VMallModule::Inst()->mDoLuckDrawResponseEvent(0, 14);
    EXPECT_EQ(WheelSprite(wheel)->getRotation(), 0);
    test::step(4);
    // Eased out: more than half the way in half the time, not there yet.
    EXPECT_GT(WheelSprite(wheel)->getRotation(), 1530.0f / 2);
    EXPECT_LT(WheelSprite(wheel)->getRotation(), 1530.0f);
    EXPECT_TRUE(RewardPopups().empty());
    // A new award list during the spin changes the slots, not what this spin shows.
    VMallModule::Inst()->mLuckDrawDataEvent(std::vector<VLuckDrawAward>{Award(1, 2, 7)}, 5000, 9);
    test::step(3.9);
    EXPECT_TRUE(RewardPopups().empty());
    test::step(0.1);
    EXPECT_FLOAT_EQ(WheelSprite(wheel)->getRotation(), 1530.0f);
    EXPECT_EQ(RewardPopups(), std::vector<std::string>{"Images/item_big_3.png X1"});
    EXPECT_FALSE(wheel->IsSpinning());
    EXPECT_EQ(CountLabel(wheel), "9");
}

TEST_F(Wheel, SlotsShowAtMostTwelveAwardsAndTheDrawsLeft) {
    std::vector<VLuckDrawAward> many;
    for (int i = 0; i < 15; ++i) many.push_back(Award(100 + i, 1 + i % 4, 1000000 * (i + 1)));
    VMallModule::Inst()->mLuckDrawDataEvent(many, 10, -2);
    EXPECT_EQ(CountLabel(wheel), "-2");
    const std::vector<Node*> slots = Slots(wheel);
    ASSERT_EQ(slots.size(), 12u);
    for (size_t k = 0; k < 12; ++k) {
        const std::string picture = "Images/item_" + std::to_string(1 + k % 4) + ".png";
        EXPECT_EQ(Slot(slots[k]), picture + " " + VHelper::GetChipNumShow(1000000LL * (k + 1))) << k;
    }
    // Draws below one: the box, locally.
    ASSERT_TRUE(test::click(Go(wheel)));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(BoxText(Boxes()[0]), Text("vip_roulette_no_num"));
}

TEST_F(Wheel, EveryAnswerHasItsBoxOrNone) {
    ShopStandIn shop;
    struct Case {
        signed char result;
        const char* box;  // localisation key, or null
        bool single;
    } cases[] = {{1, "vip_roulette_fail", true},
                 {2, "buy_chip_tip", false},
                 {3, "vip_roulette_no_num", true},
                 {4, nullptr, false},
                 {-1, nullptr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.result));
        VMallModule::Inst()->mDoLuckDrawResponseEvent(c.result, 11);
        EXPECT_FALSE(wheel->IsSpinning());
        EXPECT_EQ(wheel->GetDrawsLeft(), 3);
        if (!c.box) {
            EXPECT_TRUE(Boxes().empty());
            continue;
        }
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(BoxText(Boxes()[0]), Text(c.box));
        EXPECT_EQ(BoxIsSingle(Boxes()[0]), c.single);
        ASSERT_TRUE(AnswerBox(Boxes()[0], true));
        EXPECT_TRUE(Boxes().empty());
    }
    // Only the "not enough gold" answer's yes opened the shop, on the exchange tab.
    EXPECT_EQ(shop.tabs, std::vector<int>{2});
    EXPECT_NE(wheel->getChildByName(ShopStandIn::kName), nullptr);
}

TEST_F(Wheel, AnIdNotInTheListStopsAtSlotZeroWithoutAPopup) {
    VMallModule::Inst()->mDoLuckDrawResponseEvent(0, 99);
    EXPECT_EQ(CountLabel(wheel), "2");
    test::step(VVipRouletteView::kSpinSeconds);
    EXPECT_FLOAT_EQ(WheelSprite(wheel)->getRotation(), 1440.0f);
    EXPECT_TRUE(RewardPopups().empty());
    EXPECT_TRUE(Go(wheel)->isEnabled());
    // An empty list, and a count at its lowest, are the same.
    VMallModule::Inst()->mLuckDrawDataEvent(std::vector<VLuckDrawAward>(), 0, INT_MIN);
    VMallModule::Inst()->mDoLuckDrawResponseEvent(0, 11);
    EXPECT_EQ(CountLabel(wheel), std::to_string(INT_MIN));
    test::step(VVipRouletteView::kSpinSeconds);
    EXPECT_TRUE(RewardPopups().empty());
}

TEST_F(Wheel, TwoWheelsBothSpinOnOneAnswer) {
    VVipRouletteView* second = VVipRouletteView::create();
    scene->addChild(second);
    VMallModule::Inst()->mLuckDrawDataEvent(FiveAwards(), 5000, 3);
    VMallModule::Inst()->mDoLuckDrawResponseEvent(0, 12);
    EXPECT_EQ(CountLabel(wheel), "2");
    EXPECT_EQ(CountLabel(second), "2");
    test::step(VVipRouletteView::kSpinSeconds);
    EXPECT_EQ(RewardPopups(),
              (std::vector<std::string>{"Images/item_big_2.png X5", "Images/item_big_2.png X5"}));
}

TEST_F(Wheel, AWheelThatGoesWhileSpinningLeavesNothingRunning) {
    VMallModule::Inst()->mDoLuckDrawResponseEvent(0, 13);
    ASSERT_TRUE(wheel->IsSpinning());
    wheel->removeFromParent();
    EXPECT_EQ(Settled(), before);
    test::step(10);
    EXPECT_TRUE(RewardPopups().empty());

    // A wheel freed without ever being on the scene stops its spin with it.
    VVipRouletteView* loose = VVipRouletteView::create();
    ASSERT_NE(loose, nullptr);
    VMallModule::Inst()->mLuckDrawDataEvent(FiveAwards(), 5000, 3);
    VMallModule::Inst()->mDoLuckDrawResponseEvent(0, 13);
    ASSERT_TRUE(loose->IsSpinning());
    EXPECT_EQ(Settled(), before);  // the frame's end frees it
    test::step(10);
    EXPECT_TRUE(RewardPopups().empty());
}

TEST_F(Wheel, NotEnoughGoldAfterTheWheelHasGoneOpensNothing) {
    ShopStandIn shop;
    VLocalPlayer::Inst()->SetGold(5000);
    ASSERT_TRUE(test::click(Go(wheel)));
    ASSERT_EQ(Boxes().size(), 1u);
    wheel->removeFromParent();  // the box keeps it until answered
    ASSERT_TRUE(AnswerBox(Boxes()[0], true));
    EXPECT_TRUE(shop.tabs.empty());
    EXPECT_EQ(Settled(), before);
}

}  // namespace
