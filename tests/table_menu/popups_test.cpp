// The sit-and-go result's title and reward slots, and the relief-chips popup: its labels, the
// broke-supply flag, its claim request, its close button and the granted claim that closes every
// popup still open.
#include "MenuFixture.h"
#include "Packets/VPlayerPackets.h"
#include "Stage/Scene.h"
#include "Table/VBenefit.h"
#include "Table/VSNGResult.h"

using namespace stage;

namespace {

// Checks two popups. The sit-and-go result is created directly and filled from a table of cases,
// then compared label by label. The relief popup is opened and closed through the table's
// handlers: an offer sets or clears the player's broke-supply flag and adds a popup to the running
// scene, and a granted claim raises an event that closes the open ones. The live count and the
// event's number of listeners are shared by the relief popups, so those tests compare them with
// their starting values before the fixture is taken down.
struct ResultCase {
    int rank, gold, diamonds;
    const char* titleKey;
    bool noReward;
    // What each slot shows: "" when hidden, else its picture and amount.
    std::string firstPicture, firstAmount, secondPicture, secondAmount;
    bool firstCentred;
};

// Each row of the case table runs as a test of its own, with a freshly set-up fixture.
class SngResult : public MenuFixture, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(SngResult, FillsTheTitleAndTheSlots) {
    const ResultCase& c = GetParam();
    VSNGResult* popup = VSNGResult::create();
    ASSERT_NE(popup, nullptr);
    scene->addChild(popup);
    Node* rewards = test::find(popup, "clearing/Panel_1/Image_1/Image_6");
    auto* first = test::find<ui::Widget>(rewards, "Image_90");
    auto* second = test::find<ui::Widget>(rewards, "Image_90_0");
    // Read before SetResult, which may move the first slot; the expected places are worked out
    // from these.
    const float firstX = first->getPositionX(), secondX = second->getPositionX();
    popup->SetResult(c.rank, c.gold, c.diamonds);

    // Ranks 1, 2 and 3 have titles of their own, while 7 and 0 share the general one. The rank is
    // filled into the text's pattern in either case.
    EXPECT_EQ(
        test::find<ui::TextBMFont>(popup, "clearing/Panel_1/Image_1/Image_1/BitmapFontLabel_2")->getString(),
        VDataTable::FillPattern(VLocalize::Inst()->GetText(c.titleKey), c.rank));
    EXPECT_EQ(rewards->getChildByName("Text_9")->isVisible(), c.noReward);
    // A hidden slot yields two empty strings, the same as the empty entries in the case table, so
    // whatever picture or amount it still holds is ignored.
    const auto slot = [](ui::Widget* s, const char* picture, const char* amount) {
        if (!s->isVisible()) return std::make_pair(std::string(), std::string());
        return std::make_pair(test::find<ui::ImageView>(s, picture)->getRenderFile(),
                              test::find<ui::TextBMFont>(s, amount)->getString());
    };
    EXPECT_EQ(slot(first, "Image_57", "BitmapFontLabel_49"), std::make_pair(c.firstPicture, c.firstAmount));
    EXPECT_EQ(slot(second, "Image_57_0", "BitmapFontLabel_49_0"),
              std::make_pair(c.secondPicture, c.secondAmount));
    // A single reward stands midway between the two slots: with slots at x 100 and 300 it would be
    // at 200.
    EXPECT_FLOAT_EQ(first->getPositionX(), c.firstCentred ? (firstX + secondX) / 2 : firstX);
}

// Gold comes first and diamonds second when both are won. One reward alone uses the first slot,
// centred, whichever kind it is. Zero and negative amounts count as no reward and bring up the
// note instead. Gold amounts are shortened, 1200 to "X 1.2K".
INSTANTIATE_TEST_SUITE_P(
    Rewards, SngResult,
    ::testing::Values(
        ResultCase{1, 5000, 2, "sng_ranking_name_1", false, "Images/item_1.png", "X 5K", "Images/item_2.png",
                   "X 2", false},
        ResultCase{3, 1200, 0, "sng_ranking_name_3", false, "Images/item_1.png", "X 1.2K", "", "", true},
        ResultCase{2, 0, 3, "sng_ranking_name_2", false, "Images/item_2.png", "X 3", "", "", true},
        ResultCase{7, 0, 0, "sng_ranking_name_n", true, "", "", "", "", false},
        ResultCase{0, -5, -1, "sng_ranking_name_n", true, "", "", "", "", false}),
    [](const ::testing::TestParamInfo<ResultCase>& info) {
        const ResultCase& c = info.param;
        // Test names may not contain a minus sign, so it is spelled out: the last row becomes
        // "Rank0GoldMinus5DiamondsMinus1".
        const auto n = [](int v) { return v < 0 ? "Minus" + std::to_string(-v) : std::to_string(v); };
        return "Rank" + n(c.rank) + "Gold" + n(c.gold) + "Diamonds" + n(c.diamonds);
    });

class SitAndGoResult : public MenuFixture {};

TEST_F(SitAndGoResult, ASecondResultPutsTheSlotsBackWhereTheyWere) {
    VSNGResult* popup = VSNGResult::create();
    ASSERT_NE(popup, nullptr);
    scene->addChild(popup);
    auto* first = test::find<ui::Widget>(popup, "clearing/Panel_1/Image_1/Image_6/Image_90");
    const float x = first->getPositionX();
    popup->SetResult(2, 0, 3);
    // Repeated on purpose. If the middle were worked out from the slot's present place, slots at
    // 100 and 300 would give 200 and then 250; the last check, after a single centring, would then
    // differ from this one.
    popup->SetResult(2, 0, 3);
    const float middle = first->getPositionX();
    EXPECT_NE(middle, x);
    // With both rewards present the first slot has to return to its own place.
    popup->SetResult(2, 10, 3);
    EXPECT_FLOAT_EQ(first->getPositionX(), x);
    popup->SetResult(2, 0, 3);
    EXPECT_FLOAT_EQ(first->getPositionX(), middle);
}

class Relief : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        // Taken after the base set-up, so listeners registered by then belong to the baseline and
        // not to a popup.
        responseListeners = M()->mBrokeSupplyResponseEvent.Size();
    }
    void TearDown() override {
        // Every popup a test leaves open goes with a granted claim.
        M()->mBrokeSupplyResponseEvent();
        // The count belongs to the class and not to one popup, so one left over would carry into
        // the next test.
        EXPECT_EQ(VBenefit::LiveCount(), 0);
        EXPECT_EQ(M()->mBrokeSupplyResponseEvent.Size(), responseListeners);
        MenuFixture::TearDown();
    }
    // Claims are left while `taken` is below `max`; 2 of 3 leaves one, 3 of 3 none.
    static void Offer(int gold, int taken, int max) {
        SCPBrokeSupplyNotify p;
        p.SupplyGold = gold;
        p.BrokeSupplyNum = taken;
        p.BrokeSupplyMaxNum = max;
        M()->HandleBrokeSupplyNotify(&p);
    }
    // Result 0 grants the claim, 1 refuses it. The field has eight bits, so keep the values within
    // -128 to 127.
    static void Granted(int result) {
        SCPGetBrokeSupplyResponse p;
        p.Result = static_cast<int8_t>(result);
        M()->HandleBrokeSupplyResponse(&p);
    }
    // Looks at the scene's direct children in their order, so index 1 is the second offer still
    // open. Ask again after a popup closes, since the old pointers may be stale, and do not call
    // it once `scene` is null.
    std::vector<Node*> Popups() const {
        std::vector<Node*> found;
        for (Node* child : scene->getChildren())
            if (child->getName() == VBenefit::kName) found.push_back(child);
        return found;
    }
    static bool Flag() { return VLocalPlayer::Inst()->GetBrokeSupplyFlag(); }
    static std::string Label(Node* popup, const char* name) {
        Node* n = popup->getChildByName("Panel_1")->getChildByName(name);
        if (auto* b = dynamic_cast<ui::TextBMFont*>(n)) return b->getString();
        if (auto* t = dynamic_cast<ui::Text*>(n)) return t->getString();
        return "<none>";
    }
    static ui::Button* PopupButton(Node* popup, const char* name) {
        return test::find<ui::Button>(popup, std::string("Panel_1/") + name);
    }

    size_t responseListeners = 0;
};

TEST_F(Relief, AnOfferWithClaimsLeftSetsTheFlagAndShowsItsNumbers) {
    Offer(2000, 2, 3);
    ASSERT_EQ(Popups().size(), 1u);
    Node* popup = Popups()[0];
    EXPECT_EQ(popup->getLocalZOrder(), VBenefit::kZOrder);
    EXPECT_TRUE(Flag());
    EXPECT_EQ(Label(popup, "BitmapFontLabel_4"), "+2000");
    EXPECT_EQ(Label(popup, "Text_2"), "(3)");
    EXPECT_EQ(Label(popup, "BitmapFontLabel_3"), "2");
}

TEST_F(Relief, AnOfferWithNoClaimLeftLeavesTheFlagClear) {
    // Set beforehand, so the test proves that the offer clears the flag and does not just find it
    // clear. The popup still appears.
    VLocalPlayer::Inst()->GetBrokeSupplyFlag() = true;
    Offer(2000, 3, 3);
    EXPECT_FALSE(Flag());
    ASSERT_EQ(Popups().size(), 1u);
    EXPECT_EQ(Label(Popups()[0], "BitmapFontLabel_3"), "3");
}

TEST_F(Relief, WhileTheFlagIsSetLosingTheSeatForChipsBringsNoShopPrompt) {
    Snapshot(CashTable());
    // The offer has to come before the seat is lost, because the flag is read, and used up, at
    // that moment.
    Offer(2000, 0, 3);
    StandUp(3, 2);
    EXPECT_TRUE(Prompts().empty());
    EXPECT_FALSE(Flag());  // the table screen read and cleared it
}

TEST_F(Relief, TheClaimAsksTheServerAndThePopupStaysUntilItIsGranted) {
    ConnectPeer();
    Offer(2000, 1, 3);
    Node* popup = Popups()[0];
    // Clicks are compared with the count before the press, so earlier sounds do not matter.
    const int clicks = Clicks();
    test::click(PopupButton(popup, "Button_2"));
    EXPECT_TRUE(Sent<CSPGetBrokeSupply>());
    EXPECT_EQ(Clicks(), clicks);  // no click sound
    EXPECT_EQ(Popups().size(), 1u);
    Granted(1);  // refused: the popup stays and the player may claim again
    EXPECT_EQ(Popups().size(), 1u);
    test::click(PopupButton(popup, "Button_2"));
    EXPECT_TRUE(Sent<CSPGetBrokeSupply>());
    Granted(0);
    EXPECT_TRUE(Popups().empty());
    EXPECT_EQ(VBenefit::LiveCount(), 0);
}

TEST_F(Relief, AGrantedClaimClosesEveryPopupStillOpenAndOnlyThose) {
    Offer(1000, 0, 3);
    Offer(2000, 1, 3);
    Offer(3000, 2, 3);
    ASSERT_EQ(Popups().size(), 3u);
    EXPECT_EQ(VBenefit::LiveCount(), 3);
    // The second is closed by its own button first (no click sound).
    const int clicks = Clicks();
    // A popup closed by its button must also give up its listener, or the grant below would still
    // reach it. The live count drops from 3 to 2 at once.
    test::click(PopupButton(Popups()[1], "Button_1"));
    EXPECT_EQ(Clicks(), clicks);
    ASSERT_EQ(Popups().size(), 2u);
    EXPECT_EQ(VBenefit::LiveCount(), 2);
    Granted(0);
    Frames(1);
    EXPECT_TRUE(Popups().empty());
    EXPECT_EQ(VBenefit::LiveCount(), 0);
    EXPECT_EQ(M()->mBrokeSupplyResponseEvent.Size(), responseListeners);
}

TEST_F(Relief, WithoutARunningSceneTheOfferOnlyClearsTheFlag) {
    VLocalPlayer::Inst()->GetBrokeSupplyFlag() = true;
    Director::getInstance()->reset();
    ASSERT_EQ(Director::getInstance()->getRunningScene(), nullptr);
    // The scene went with the reset, so the fixture's pointer must not be used again.
    scene = nullptr;
    Offer(2000, 0, 3);
    EXPECT_FALSE(Flag());
    EXPECT_EQ(VBenefit::LiveCount(), 0);
}

TEST_F(Relief, AScenePulledFromUnderAnOpenPopupLeavesNoDanglingNode) {
    Offer(2000, 0, 3);
    Director::getInstance()->reset();  // the scene, and the popup's place in it, go
    Granted(0);                        // the controller still closes cleanly
    // The count has to come down exactly once, whether the popup ended with its scene or through
    // the grant.
    EXPECT_EQ(VBenefit::LiveCount(), 0);
}

TEST_F(Relief, InstallingTheServicesAgainMakesOnePopupAnOffer) {
    // A second installation must not add a second listener for offers; that would open two popups
    // for one packet.
    VGame::InstallServices();
    Offer(2000, 0, 3);
    EXPECT_EQ(Popups().size(), 1u);
}

}  // namespace
