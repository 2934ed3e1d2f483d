// The seat: its scene under a seat spot, what it shows for each state the table screen gives it,
// its timed steps on the frame clock, and what a click asks of the table module.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Core/VHelper.h"
#include "Core/VLocalPlayer.h"
#include "Stage/ClippingNode.h"
#include "Stage/Files.h"
#include "Stage/ProgressTimer.h"
#include "Stage/Settings.h"
#include "Stage/Sprite.h"
#include "Stage/UI/UI.h"
#include "Table/VChipView.h"
#include "Table/VHandView.h"
#include "Table/VPlayerView.h"
#include "TableFixture.h"
#include "UI/VUrlSprite.h"

using namespace stage;

namespace {

// The expected calls "info 3" and "sit 3" spell this number out, so a change here means changing
// those strings too.
constexpr int kSeat = 3;
constexpr const char* kTimesUp = "sound/card_times_up.mp3";

// What the seat asked of the table module.
struct ModuleCalls {
    int state = 0;  // the local player's Table_PlayerState
    // The link reads this on each call, so a test can set the local player's gold against it: 1000
    // is exactly enough, 999 is one short.
    long long minBuyin = 1000;
    // One entry per request, in the order they came. Comparing the whole list with one expected
    // entry therefore also proves that nothing else was asked.
    std::vector<std::string> calls;
};

// Builds one real seat under plain nodes and replaces the table module with callbacks that read
// and write `module`. A test drives the seat through its public methods, moves the clock by frames
// or seconds, then looks scene nodes up by path or reads the recorded calls. The local player's
// state lives in `module.state`, while the seat he sits in is passed as an argument, so a test has
// to keep the two in agreement itself.
class PlayerViewTest : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        VSeatModuleLink link;
        link.localSeatState = [this] { return module.state; };
        link.minBuyin = [this] { return module.minBuyin; };
        link.openInviteView = [this] { module.calls.push_back("invite"); };
        link.openGameInfoView = [this](int seat) { module.calls.push_back("info " + std::to_string(seat)); };
        link.openMallExchange = [this] { module.calls.push_back("mall"); };
        link.sitDown = [this](int seat) { module.calls.push_back("sit " + std::to_string(seat)); };
        // The link belongs to the class and not to one seat, and its lambdas hold this fixture, so
        // it has to be cleared in TearDown before the fixture goes away.
        VPlayerView::SetModuleLink(link);

        table = Node::create();
        scene->addChild(table);
        spot = Node::create();
        spot->setPosition(640, 150);
        table->addChild(spot);
        betSpot = Node::create();
        betSpot->setPosition(640, 260);
        table->addChild(betSpot);
        // The view is no node: the fixture owns it and deletes it, while the scene tree it builds
        // hangs under `spot`.
        view = VPlayerView::create(spot, kSeat, betSpot);
        // A failed ASSERT in SetUp skips the test body but still runs TearDown, where deleting a
        // null view does nothing.
        ASSERT_NE(view, nullptr);
        // The local player is a singleton, so gold set by an earlier test would otherwise carry
        // over into this one.
        VLocalPlayer::Inst()->SetGold(0);
    }
    void TearDown() override {
        // The seat goes first, while the link and the scene it was built with still exist. A test
        // that deletes the seat itself has to set `view` to null, or it would be deleted twice
        // here.
        delete view;
        VPlayerView::SetModuleLink({});
        TableFixture::TearDown();
    }

    // Paths start below the seat's root, so they begin with "Panel_2" and hold whichever spot the
    // seat hangs under.
    template <class T = Node>
    T* Find(const std::string& path) const {
        return test::find<T>(view->GetSeatRoot(), path);
    }
    static constexpr const char* kButton = "Panel_2/btn_seat";
    static constexpr const char* kInfo = "Panel_2/btn_seat/nd_player";
    // A path without a node counts as not visible, so a check for false passes on a misspelt path
    // as well. Spell the paths of hidden nodes with care.
    bool Visible(const std::string& path) const {
        Node* n = Find(path);
        return n && n->isVisible();
    }
    std::string Badge() const {
        return Find<ui::TextBMFont>(std::string(kInfo) + "/nd_info/BitmapFontLabel_1")->getString();
    }
    // Effect sprites of that effect key under the node.
    static int Effects(Node* parent, const std::string& key) {
        // Only direct children count. rfind from position 0 is a prefix test whose result adds 0
        // or 1, and the underscore keeps a key such as "vip1" from matching frames of a longer key
        // such as "vip10".
        int n = 0;
        for (Node* child : parent->getChildren())
            if (auto* s = dynamic_cast<Sprite*>(child)) n += s->getSpriteFrameName().rfind(key + "_", 0) == 0;
        return n;
    }
    // The seat filled with a player, as the table screen fills it.
    void SeatPlayer(int selfSeat, const std::string& name = "Ann") {
        // The player always goes into kSeat; `selfSeat` says where the local player sits, so
        // passing kSeat makes this the own seat and 5 makes it someone else's. The account id 42
        // and the 12345 chips are the values that tests compare with.
        VTexasGamePlayerData data;
        data.Slot = kSeat;
        data.Player.Base.AccountId = 42;
        data.Player.Base.Name = name;
        data.Player.Chip = 12345;
        view->ShowPlayer(data, selfSeat);
    }

    ModuleCalls module;
    Node* table = nullptr;
    Node* spot = nullptr;
    Node* betSpot = nullptr;
    VPlayerView* view = nullptr;
};

}  // namespace

TEST_F(PlayerViewTest, TheSetUpBuildsTheSeatUnderItsSpot) {
    Node* root = view->GetSeatRoot();
    EXPECT_EQ(root->getParent(), spot);
    EXPECT_EQ(root->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_TRUE(spot->isVisible());
    EXPECT_EQ(view->GetSlot(), kSeat);
    EXPECT_FALSE(view->GetPlayerDown());
    EXPECT_EQ(view->GetChipNum(), 0);  // before any SetChip
    // 0.9 is the scale of a seat that is not the local player's; the own seat grows to 1.0.
    EXPECT_FLOAT_EQ(view->GetPlayerInfo()->getScale(), 0.9f);

    // The round avatar: the default picture scaled to the mask's picture, clipped at z -1.
    Node* portrait = Find(std::string(kInfo) + "/sp_protrait");
    ASSERT_EQ(portrait->getChildrenCount(), 1u);
    auto* clip = dynamic_cast<ClippingNode*>(portrait->getChildren()[0]);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->getLocalZOrder(), -1);
    EXPECT_EQ(clip->getPosition(), portrait->getPosition() + Vec2(3, 3));
    EXPECT_EQ(clip->getAlphaThreshold(), 0);
    ASSERT_NE(clip->getStencil(), nullptr);
    // 104 / 104 - 0.02 gives 0.98, the same scale that is expected of the avatar below, so the
    // stencil and the picture shrink together.
    EXPECT_FLOAT_EQ(clip->getStencil()->getScale(), 104.0f / 104 - 0.02f);
    ASSERT_NE(view->GetAvatar(), nullptr);
    EXPECT_EQ(view->GetAvatar()->getParent(), clip);
    EXPECT_FLOAT_EQ(view->GetAvatar()->getScale(), 0.98f);
    EXPECT_EQ(view->GetAvatar()->getTextureName(), VPlayerView::kDefaultAvatar);

    // The hole cards took over the scene's two card sprites; the best hand is empty.
    ASSERT_NE(view->GetHoleCards(), nullptr);
    ASSERT_EQ(view->GetHoleCards()->GetCards().size(), 2u);
    EXPECT_EQ(view->GetHoleCards()->GetCards()[0]->getName(), "Sprite_1");
    EXPECT_EQ(view->GetHoleCards()->GetCards()[1]->getName(), "Sprite_1_0");
    EXPECT_EQ(view->GetHoleCards()->getParent(), view->GetHandRoot());
    EXPECT_TRUE(view->GetBestHand()->GetCards().empty());

    // The ring, the bet stack over the table's bet spot (hidden), the hidden marks.
    ASSERT_NE(view->GetCooldownRing(), nullptr);
    EXPECT_EQ(view->GetCooldownRing()->getParent(), Find(std::string(kInfo) + "/nd_cooldown"));
    // The bet spot and the stack have different parents, so the spot's origin goes through world
    // space into the info node's space. That node is scaled by 0.9, which stretches the offset by
    // 1 / 0.9 and leaves rounding, hence the tolerance.
    const Vec2 bet = view->GetPlayerInfo()->convertToNodeSpace(betSpot->convertToWorldSpace(Vec2::ZERO));
    EXPECT_NEAR(view->GetBetStack()->getPosition().x, bet.x, 1e-3);
    EXPECT_NEAR(view->GetBetStack()->getPosition().y, bet.y, 1e-3);
    EXPECT_FALSE(view->GetBackgroundBet()->isVisible());
    EXPECT_FALSE(Visible(std::string(kInfo) + "/nd_info/BitmapFontLabel_1"));
    EXPECT_FALSE(Visible(std::string(kButton) + "/nd_RoundResult"));
    EXPECT_FALSE(Visible("Panel_2/Panel_chat"));
    EXPECT_EQ(view->GetEmojiNode(), Find("Panel_2/Node_2"));
    // Nobody seated anywhere: an empty seat offers the sit-down mark.
    EXPECT_TRUE(Visible(std::string(kButton) + "/nd_seat"));
    EXPECT_FALSE(Visible(kInfo));
}

TEST_F(PlayerViewTest, ANullSpotOrABrokenSceneFileGivesNoSeat) {
    EXPECT_EQ(VPlayerView::create(nullptr, 1, betSpot), nullptr);
    test::useResources(APP_RESOURCES, {folder->path()});
    ASSERT_TRUE(FileUtils::getInstance()->createDirectory(folder->path() + "csb"));
    // The intact scene is read before the changed copy is written under the same relative path,
    // and the next create has to load that copy.
    std::string text = FileUtils::getInstance()->getStringFromFile(VPlayerView::kSceneFile);
    ASSERT_FALSE(text.empty());
    // "cardtype_7" is one of the ten hand name nodes, 0 to 9. The new name has the same ten
    // characters, so only the lookup of that node can fail and the rest of the scene text stays as
    // it was.
    const size_t at = text.find("cardtype_7");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 10, "cardtype_x");
    ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile(text, folder->path() + VPlayerView::kSceneFile));
    Node* other = Node::create();
    table->addChild(other);
    EXPECT_EQ(VPlayerView::create(other, 1, betSpot), nullptr);
    // A failed create has to take back whatever it had already built, or half a seat would stay
    // under the spot.
    EXPECT_EQ(other->getChildrenCount(), 0u);
}

TEST_F(PlayerViewTest, TheSeatLooksEmptyOrTakenOwnOrOtherByWhetherThePlayerSits) {
    struct Case {
        int localState;
        bool occupied;
        int selfSeat;
        bool info, invite, sit, own, other;
        float scale;
    };
    // Local states 1 and 2 both count as seated: an empty seat then offers an invite, and with
    // state 0 it offers to sit down. A taken seat is the own one only when selfSeat equals kSeat,
    // as in the first row; 5 and -1 both give the look of another player's seat.
    const Case cases[] = {
        {1, true, kSeat, true, false, false, true, false, 1.0f},
        {2, true, 5, true, false, false, false, true, 0.9f},
        {1, false, 5, false, true, false, false, false, 0.9f},
        {0, true, -1, true, false, false, false, true, 0.9f},
        {0, false, -1, false, false, true, false, false, 0.9f},
    };
    const std::string bg = std::string(kInfo) + "/nd_info/";
    for (const Case& c : cases) {
        module.state = c.localState;
        // Both backgrounds are hidden first, so one that shows afterwards was turned on by this
        // case and is not left from the last one.
        Find(bg + "sp_bg_self")->setVisible(false);
        Find(bg + "sp_bg_other")->setVisible(false);
        // The occupied flag has to be set before the update, which picks the look from it.
        view->SetPlayerDown(c.occupied);
        view->UpdatePlayerState(c.selfSeat);
        const std::string what = std::to_string(c.localState) + (c.occupied ? " taken" : " empty");
        EXPECT_EQ(Visible(kInfo), c.info) << what;
        EXPECT_EQ(Visible(std::string(kButton) + "/nd_invite"), c.invite) << what;
        EXPECT_EQ(Visible(std::string(kButton) + "/nd_seat"), c.sit) << what;
        // The own, other and scale columns count for taken seats only; in the rows for empty seats
        // they are not compared.
        if (c.occupied) {
            EXPECT_EQ(Visible(bg + "sp_bg_self"), c.own) << what;
            EXPECT_EQ(Visible(bg + "sp_bg_other"), c.other) << what;
            EXPECT_FLOAT_EQ(view->GetPlayerInfo()->getScale(), c.scale) << what;
        }
    }
}

TEST_F(PlayerViewTest, FillingTheSeatShowsNameChipsAndTheDefaultAvatar) {
    module.state = 1;
    SeatPlayer(kSeat, "Alexander the Great");
    EXPECT_TRUE(view->GetPlayerDown());
    // Twelve of the name's nineteen characters remain, plus three dots. The cut follows the
    // measured width, so another font, font size or label width changes the expected text.
    auto* name = Find<ui::Text>(std::string(kInfo) + "/nd_info/Panel_3/lb_name");
    EXPECT_EQ(name->getString(), "Alexander th...");  // cut to the label's 120 pixels
    // The number is kept whole, while the label shows the short form made by VHelper.
    EXPECT_EQ(view->GetChipNum(), 12345);
    EXPECT_EQ(Find<ui::TextBMFont>(std::string(kInfo) + "/BitmapFontLabel_2")->getString(),
              VHelper::GetChipNumShow(12345));
    EXPECT_EQ(view->GetAvatar()->getTextureName(), VPlayerView::kDefaultAvatar);
    EXPECT_FLOAT_EQ(view->GetPlayerInfo()->getScale(), 1.0f);
    EXPECT_TRUE(Visible(kInfo));
}

TEST_F(PlayerViewTest, AVacatedSeatShowsTheDefaultAvatarAndNoOnesCachedPhoto) {
    // The last occupant's picture...
    ASSERT_TRUE(view->GetAvatar()->setTexture("Images/mask.png"));
    // ...gives way to the default picture at the template's scale when the player stands up, and
    // for an empty address, without a request or a cache entry of anyone's.
    view->SetDefaultIcon();
    EXPECT_EQ(view->GetAvatar()->getTextureName(), VPlayerView::kDefaultAvatar);
    EXPECT_FLOAT_EQ(view->GetAvatar()->getScaleX(), 0.98f);
    ASSERT_TRUE(view->GetAvatar()->setTexture("Images/mask.png"));
    view->SetIcon("", 42);
    EXPECT_EQ(view->GetAvatar()->getTextureName(), VPlayerView::kDefaultAvatar);
    // 42 is the account id given to SetIcon, and "42" is that id as a settings key. No such key
    // may appear for an empty address.
    EXPECT_FALSE(Settings::getInstance()->hasKey("42"));
}

TEST_F(PlayerViewTest, TheBadgeReplacesTheNameUntilTheStateIsNone) {
    auto* badge = Find(std::string(kInfo) + "/nd_info/BitmapFontLabel_1");
    auto* name = Find(std::string(kInfo) + "/nd_info/Panel_3/lb_name");
    view->ShowBetState(Table_PlayerBetState_Raise);
    EXPECT_TRUE(badge->isVisible());
    EXPECT_FALSE(name->isVisible());
    EXPECT_EQ(Badge(), "Raise");
    view->ShowBetState(Table_PlayerBetState_None);
    EXPECT_FALSE(badge->isVisible());
    EXPECT_TRUE(name->isVisible());

    // No frame runs between this call and the checks, so with a time of 0 the badge, the fold mark
    // and the smaller scale have to be there at once.
    view->Fold(0);
    EXPECT_EQ(Badge(), "Fold");
    EXPECT_TRUE(Visible(std::string(kButton) + "/Image_fold"));
    EXPECT_FLOAT_EQ(view->GetPlayerInfo()->getScale(), 0.8f);
    view->ShowBetState(static_cast<Table_PlayerBetState>(99));  // a state from the server we do not know
    // The badge was already up from the fold, so this proves that an unknown state does not take
    // it down. Its text is left open.
    EXPECT_TRUE(badge->isVisible());
}

TEST_F(PlayerViewTest, TheOwnTurnWarnsThreeSecondsBeforeTheEnd) {
    // The time is in milliseconds: of 10000, 5 s fill half the ring, and the warning is due at 10
    // - 3 = 7 s. The steps first stop at 6.975 s, just short of it, and one more frame crosses the
    // mark.
    view->BeginCooldown(10000, kSeat);
    EXPECT_TRUE(Visible(std::string(kInfo) + "/nd_cooldown"));
    test::step(5);
    EXPECT_NEAR(view->GetCooldownRing()->getPercentage(), 50, 0.01);
    test::step(1.975);
    EXPECT_EQ(Played(kTimesUp), 0);
    Frames(1);  // 7 s
    EXPECT_EQ(Played(kTimesUp), 1);
    // This runs to about 12 s, past the end of the turn: the ring stays full and the warning does
    // not repeat.
    test::step(5);
    EXPECT_EQ(view->GetCooldownRing()->getPercentage(), 100);
    EXPECT_EQ(Played(kTimesUp), 1);
}

TEST_F(PlayerViewTest, AShortTurnWarnsAtOnceAndOnlyOnTheOwnSeat) {
    // 2 s is less than the 3 s lead, so the warning cannot wait for its usual moment and comes
    // with the first frame.
    view->BeginCooldown(2000, kSeat);
    Frames(1);
    EXPECT_EQ(Played(kTimesUp), 1);
    view->BeginCooldown(2000, 5);  // the local player sits elsewhere
    // 3 s outlast the whole 2 s turn, so a late warning would be counted too.
    test::step(3);
    EXPECT_EQ(Played(kTimesUp), 1);
}

TEST_F(PlayerViewTest, AHiddenRingDoesNotWarn) {
    view->BeginCooldown(10000, kSeat);
    test::step(2);
    view->HideCooldown();
    // 12 s have passed in all, well beyond the 7 s at which the warning was due.
    test::step(10);
    EXPECT_EQ(Played(kTimesUp), 0);
}

TEST_F(PlayerViewTest, ANewTurnReplacesTheRingAndTheWarningOfTheLastOne) {
    view->BeginCooldown(10000, kSeat);
    test::step(4);
    // The first warning was due at 7 s. Restarting at 4 s moves it to 4 + 7 = 11 s, and the old
    // one has to be cancelled, not merely joined by a second.
    view->BeginCooldown(10000, kSeat);  // the next own turn, before the first warning was due
    EXPECT_EQ(view->GetCooldownRing()->getPercentage(), 0);
    test::step(1);
    EXPECT_NEAR(view->GetCooldownRing()->getPercentage(), 10, 0.01);  // one ring, not two
    test::step(5);  // 10 s: the first turn's warning time has passed
    EXPECT_EQ(Played(kTimesUp), 0);
    test::step(1.05);  // 11 s = 4 + 7
    EXPECT_EQ(Played(kTimesUp), 1);
}

TEST_F(PlayerViewTest, ABetFliesToTheStackAndAmountsAboveTwoToThe31StayWhole) {
    // Both amounts need more than 32 bits. Cut to 32 bits they would become 7 and 9, so a
    // narrowing anywhere on the way shows up in the label.
    const long long amount = (1ll << 33) + 7, total = (1ll << 34) + 9;
    view->Bet(amount, total, 0.3f);
    auto* text = dynamic_cast<ui::Text*>(view->GetBackgroundBet()->getChildByName("Text_chips"));
    EXPECT_TRUE(view->GetBackgroundBet()->isVisible());
    EXPECT_EQ(text->getString(), VHelper::GetChipNumShow(amount));
    int copies = 0;
    // The flying chips are a copy named "Panel_9" under the info node. There is one during the
    // flight and none once it has landed.
    for (Node* child : view->GetPlayerInfo()->getChildren()) copies += child->getName() == "Panel_9";
    EXPECT_EQ(copies, 1);
    // Just past the 0.3 s flight. The label showed this bet's amount at first and changes to the
    // total only on landing.
    test::step(0.35);
    EXPECT_EQ(text->getString(), VHelper::GetChipNumShow(total));
    copies = 0;
    for (Node* child : view->GetPlayerInfo()->getChildren()) copies += child->getName() == "Panel_9";
    EXPECT_EQ(copies, 0);
    auto* picture = dynamic_cast<ui::ImageView*>(view->GetBackgroundBet()->getChildByName("Image_chips"));
    EXPECT_EQ(picture->getRenderFile(), "Images/chip17.png");
}

TEST_F(PlayerViewTest, OnlyOneAllInEffectIsEverShownAndItCanBeRemoved) {
    view->ShowAllinEffect(true);
    view->ShowAllinEffect(true);
    Frames(2);
    EXPECT_EQ(Effects(view->GetPlayerInfo(), "allin"), 1);
    view->RemoveAllinEffect();
    EXPECT_EQ(Effects(view->GetPlayerInfo(), "allin"), 0);
    view->ShowAllinEffect(false);
    // A reset has to remove the effect as well, and to clear the stored pointer, which would
    // otherwise point at a node that is gone.
    view->ResetData(kSeat);
    Frames(2);
    EXPECT_EQ(Effects(view->GetPlayerInfo(), "allin"), 0);
    EXPECT_EQ(view->GetAllinEffect(), nullptr);
}

TEST_F(PlayerViewTest, TheResultRisesWithItsSignAndAWinPlaysTheWinEffects) {
    auto* label = Find<ui::TextBMFont>(std::string(kButton) + "/nd_RoundResult/BitmapFontLabel_RoundResult");
    Node* result = Find(std::string(kButton) + "/nd_RoundResult");
    // Zero is no win: it takes the minus sign and plays none of the win effects. The smallest win,
    // 1, takes the other branch below.
    view->RoundResult(0);
    Frames(1);
    EXPECT_EQ(label->getString(), "-" + VHelper::GetChipNumShow(0));
    EXPECT_EQ(Effects(view->GetPlayerInfo(), "win1"), 0);
    EXPECT_TRUE(result->isVisible());

    view->RoundResult(1);
    Frames(1);
    EXPECT_EQ(label->getString(), "+" + VHelper::GetChipNumShow(1));
    for (const char* key : {"win1", "win2", "win3"}) EXPECT_EQ(Effects(view->GetPlayerInfo(), key), 1) << key;
    test::step(0.5);
    // The rise ends 80 units above the info node's own position once half a second has passed.
    EXPECT_EQ(result->getPosition(), view->GetPlayerInfo()->getPosition() + Vec2(0, 80));

    // The smallest long long has no positive counterpart: its size is one more than the largest
    // value. The label therefore shows the largest value, while -2500 simply loses its sign and
    // becomes "-" with 2500.
    view->RoundResult(std::numeric_limits<long long>::min());  // no overflow on the sign
    EXPECT_EQ(label->getString(), "-" + VHelper::GetChipNumShow(std::numeric_limits<long long>::max()));
    view->RoundResult(-2500);
    EXPECT_EQ(label->getString(), "-" + VHelper::GetChipNumShow(2500));
    view->ResetData(kSeat);
    EXPECT_FALSE(result->isVisible());
}

TEST_F(PlayerViewTest, VipLevelsChooseTheirEffect) {
    Node* vip = Find(std::string(kInfo) + "/nd_vip_sprite");
    struct Case {
        int level;
        const char* key;
    };
    // Levels 4 and 5 share the vip4 effect, while 0 and 6 lie outside the range and show nothing.
    const Case cases[] = {{1, "vip1"}, {2, "vip2"}, {4, "vip4"}, {5, "vip4"}, {0, nullptr}, {6, nullptr}};
    for (const Case& c : cases) {
        view->SetVipLevel(c.level);
        Frames(1);
        // One child after each change, or none, proves that the effect of the level before was
        // removed and not covered by the new one.
        EXPECT_EQ(vip->getChildrenCount(), c.key ? 1u : 0u) << c.level;
        if (c.key) {
            EXPECT_EQ(Effects(vip, c.key), 1) << c.level;
            EXPECT_EQ(vip->getChildren()[0]->getPosition(), c.level == 1 ? Vec2(0, 0) : Vec2(1, -8))
                << c.level;
        }
    }
}

TEST_F(PlayerViewTest, ExactlyOneHandNameShowsAndNoneForNoHand) {
    const std::string names = "Panel_2/Panel_card_type/Panel_4/cardtype_";
    view->SetCardTypeName(3);
    EXPECT_TRUE(Visible("Panel_2/Panel_card_type"));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Visible(names + std::to_string(i)), i == 3) << i;
    // The names end at 9. With 10 the panel still opens, but the name shown for 3 has to go.
    view->SetCardTypeName(10);
    EXPECT_TRUE(Visible("Panel_2/Panel_card_type"));
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(Visible(names + std::to_string(i))) << i;
    view->SetCardTypeName(-4);  // from the server: nothing shows, nothing breaks
    view->ShowCardTypeName(false);
    EXPECT_FALSE(Visible("Panel_2/Panel_card_type"));
}

TEST_F(PlayerViewTest, TheBubbleHoldsAndScrollsByItsLengthInBytes) {
    // The checked lengths agree with bytes / 20 + 1 in whole numbers: 19 gives 1, 20 gives 2 and
    // 60 gives 4. A text of exactly 20 bytes already counts as two lines.
    EXPECT_EQ(VPlayerView::ChatLines(19), 1);
    EXPECT_EQ(VPlayerView::ChatLines(20), 2);
    EXPECT_EQ(VPlayerView::ChatLines(60), 4);
    EXPECT_EQ(VPlayerView::ChatHoldTime(1), 3.0f);
    EXPECT_EQ(VPlayerView::ChatHoldTime(2), 3.5f);
    EXPECT_EQ(VPlayerView::ChatHoldTime(3), 4.0f);
    EXPECT_EQ(VPlayerView::ChatHoldTime(4), 5.5f);

    struct Case {
        std::string text;
        float hold;
        float scrolled;  // how far the text has moved up at the end
    };
    std::string accents;
    // Only ten characters, yet with 20 bytes the text holds and scrolls as two lines. Counting
    // characters would give one line and a hold of 3.0 s.
    for (int i = 0; i < 10; ++i) accents += "\xC3\xA9";  // ten characters, twenty bytes
    // Each line after the first scrolls the text by 34, so 40 bytes make three lines and 2 * 34 =
    // 68, and 60 bytes make four lines and 102.
    const Case cases[] = {{std::string(19, 'a'), 3.0f, 0},
                          {accents, 3.5f, 34},
                          {std::string(40, 'b'), 4.0f, 68},
                          {std::string(60, 'c'), 5.5f, 102}};
    auto* panel = Find<ui::Widget>("Panel_2/Panel_chat");
    auto* text = Find<ui::Text>("Panel_2/Panel_chat/Image_text_bg/Panel_1/Label_text");
    for (const Case& c : cases) {
        view->ChatText(c.text, "");
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->getOpacity(), 0);
        EXPECT_EQ(text->getString(), c.text);
        // The case before left the text scrolled up, so a new bubble has to put it back to its
        // start at -32.
        EXPECT_EQ(text->getPositionY(), -32);
        // 0.2 s of fade-in and then the hold. The fade-out takes the next 0.2 s, which the step
        // below covers.
        test::step(0.2 + c.hold);
        EXPECT_EQ(panel->getOpacity(), 255) << c.text.size();  // held until now
        EXPECT_NEAR(text->getPositionY(), -32 + c.scrolled, 1e-3) << c.text.size();
        test::step(0.2);
        EXPECT_EQ(panel->getOpacity(), 0) << c.text.size();
    }
}

TEST_F(PlayerViewTest, ASecondBubbleRestartsTheFadeAndTheHold) {
    auto* panel = Find<ui::Widget>("Panel_2/Panel_chat");
    view->ChatText("hello", "Sound/chat/chat_01.ogg");
    EXPECT_EQ(Played("Sound/chat/chat_01.ogg"), 1);
    // "hello" is one line, so its fade-out would start at 0.2 + 3.0 = 3.2 s. The second bubble
    // arrives just before that.
    test::step(3.0);
    view->ChatText("again", "");
    EXPECT_EQ(panel->getOpacity(), 0);
    // 3.1 s into the second bubble is still inside its own 3.2 s, though 6.1 s after the first one
    // began. The 0.35 s that follow pass its end at 3.4 s.
    test::step(3.1);
    EXPECT_EQ(panel->getOpacity(), 255);  // the first bubble's fade-out never came
    test::step(0.35);
    EXPECT_EQ(panel->getOpacity(), 0);
}

TEST_F(PlayerViewTest, AVoiceClipShowsItsSecondsForItsLength) {
    auto* panel = Find<ui::Widget>("Panel_2/Panel_chat");
    // A text bubble comes first, so that the voice clip has a visible label to hide.
    view->ChatText("hi", "");
    view->ChatVoice(4);
    EXPECT_FALSE(Visible("Panel_2/Panel_chat/Image_text_bg/Panel_1/Label_text"));
    EXPECT_TRUE(Visible("Panel_2/Panel_chat/Image_voice"));
    EXPECT_TRUE(Visible("Panel_2/Panel_chat/Label_time"));
    EXPECT_EQ(Find<ui::Text>("Panel_2/Panel_chat/Label_time")->getString(), "4");
    // 0.2 s of fade-in plus the clip's 4 s: the length of the clip takes the place of the hold
    // time that a text gets from its lines.
    test::step(4.2);
    EXPECT_EQ(panel->getOpacity(), 255);
    test::step(0.5);
    EXPECT_EQ(panel->getOpacity(), 0);
}

TEST_F(PlayerViewTest, AClickOnATakenSeatOpensThePlayersInfo) {
    module.state = 1;
    // The local player sits in seat 5, so the expected "info 3" proves that the click reports the
    // seat clicked and not his own.
    SeatPlayer(5);
    const int clicks = Played(VAudio::kClickSound);
    ASSERT_TRUE(test::click(view->GetSeatRoot(), kButton));
    EXPECT_EQ(module.calls, std::vector<std::string>{"info 3"});
    EXPECT_EQ(Played(VAudio::kClickSound), clicks + 1);
}

TEST_F(PlayerViewTest, AClickOnAnEmptySeatSitsDownOrOffersChips) {
    // Already seated elsewhere: the empty seat offers the invite button, and a click on the seat
    // beside it does nothing.
    module.state = 1;
    view->UpdatePlayerState(5);
    // With the invite button hidden, the click reaches the seat's own button, which asks for
    // nothing while the local player is already seated.
    Find(std::string(kButton) + "/nd_invite")->setVisible(false);
    ASSERT_TRUE(test::click(view->GetSeatRoot(), kButton));
    EXPECT_TRUE(module.calls.empty());

    module.state = 0;
    view->UpdatePlayerState(-1);
    VLocalPlayer::Inst()->SetGold(module.minBuyin);  // exactly enough
    ASSERT_TRUE(test::click(view->GetSeatRoot(), kButton));
    EXPECT_EQ(module.calls, std::vector<std::string>{"sit 3"});

    module.calls.clear();
    VLocalPlayer::Inst()->SetGold(module.minBuyin - 1);
    ASSERT_TRUE(test::click(view->GetSeatRoot(), kButton));
    // Too little gold asks for nothing by itself; the request for the mall comes only after the
    // player confirms in the box.
    EXPECT_TRUE(module.calls.empty());
    // The box is found as the scene's last child, so nothing else may be added to the scene
    // between the click and this line.
    Node* box = scene->getChildren().back();
    ASSERT_NE(box->getChildByName("Panel_root"), nullptr);
    EXPECT_EQ(test::find<ui::Text>(box, "Panel_root/Panel_center/Image_bg/Label")->getString(),
              VLocalize::Inst()->GetText("buy_chip_tip"));
    ASSERT_TRUE(test::click(box, "Panel_root/Panel_center/Image_bg/Panel_Both/Button_sure"));
    EXPECT_EQ(module.calls, std::vector<std::string>{"mall"});
}

TEST_F(PlayerViewTest, TheInviteButtonInsideTheSeatTakesItsOwnClickWithoutASound) {
    module.state = 2;
    view->UpdatePlayerState(5);
    ASSERT_TRUE(Visible(std::string(kButton) + "/nd_invite"));
    const int clicks = Played(VAudio::kClickSound);
    ASSERT_TRUE(test::click(view->GetSeatRoot(), std::string(kButton) + "/nd_invite"));
    // A single entry proves that the seat's button around the invite button did not react to the
    // same click.
    EXPECT_EQ(module.calls, std::vector<std::string>{"invite"});
    EXPECT_EQ(Played(VAudio::kClickSound), clicks);
}

TEST_F(PlayerViewTest, WithoutTheTableModuleTheSeatIsEmptyAndClicksAskNothing) {
    // An empty link has no callbacks, so the seat has to test for one before each use. Without an
    // answer about the local player's state it behaves as if he were not seated.
    VPlayerView::SetModuleLink({});
    view->UpdatePlayerState(-1);
    EXPECT_TRUE(Visible(std::string(kButton) + "/nd_seat"));
    EXPECT_TRUE(test::click(view->GetSeatRoot(), kButton));  // no module: nothing to ask, no crash
}

TEST_F(PlayerViewTest, ADeletedSeatLeavesItsTreeHarmless) {
    module.state = 1;
    SeatPlayer(kSeat);
    // The flight, the turn timer and the move are all still running when the seat is deleted, so
    // any step that reaches back into it would touch freed memory.
    view->Bet(100, 200, 0.5f);
    view->BeginCooldown(2000, kSeat);
    view->ChangePos(spot, kSeat, betSpot, 0.5f);
    // Taken before the delete, because the view cannot be asked for its root afterwards.
    Node* root = view->GetSeatRoot();
    delete view;
    view = nullptr;
    EXPECT_FALSE(spot->isVisible());
    EXPECT_EQ(root->getParent(), spot);  // the tree stays with the table
    test::step(1);                       // the flight, the warning and the move end without the seat
    // Deleting the seat hid its spot. It is shown again so that the click can reach the button,
    // where a handler left alive would have asked for "info 3".
    spot->setVisible(true);
    EXPECT_TRUE(test::click(root, kButton));
    EXPECT_TRUE(module.calls.empty());
}

TEST_F(PlayerViewTest, ChangePosMovesTheSeatAndPlacesTheBetOverTheNewSpot) {
    Node* newSpot = Node::create();
    newSpot->setPosition(200, 400);
    table->addChild(newSpot);
    Node* newBet = Node::create();
    newBet->setPosition(300, 380);
    table->addChild(newBet);
    view->GetPlayerInfo()->setScale(0.8f);  // folded
    view->ChangePos(newSpot, kSeat, newBet, 0.5f);
    // The bet spot stays hidden during the move and shows again at its end, when the stack has its
    // new place.
    EXPECT_FALSE(newBet->isVisible());
    test::step(0.5);
    // The root stays under its old spot, so the target is written in that spot's space: (200, 400)
    // - (640, 150) gives (-440, 250).
    EXPECT_EQ(view->GetSeatRoot()->getPosition(),
              spot->convertToNodeSpace(newSpot->convertToWorldSpace(Vec2::ZERO)));
    EXPECT_TRUE(newBet->isVisible());
    EXPECT_FLOAT_EQ(view->GetPlayerInfo()->getScale(), 0.8f);  // given back
    // The stack was placed with the own seat's scale of 1.0.
    view->GetPlayerInfo()->setScale(1.0f);
    const Vec2 expected = view->GetPlayerInfo()->convertToNodeSpace(newBet->convertToWorldSpace(Vec2::ZERO));
    EXPECT_NEAR(view->GetBetStack()->getPosition().x, expected.x, 1e-3);
    EXPECT_NEAR(view->GetBetStack()->getPosition().y, expected.y, 1e-3);
}

TEST_F(PlayerViewTest, TheSeatsCardsGoToItsRows) {
    const std::vector<VCard> hole = {VCard(ECardColor_Spade, ECardNumber_A),
                                     VCard(ECardColor_Heart, ECardNumber_K)};
    view->DealCards(hole, Vec2(640, 700), true, 0.1f, 0.1f);
    test::step(2);
    EXPECT_EQ(view->GetHoleCards()->GetCards()[0]->getTextureName(), VHelper::GetCardResName(hole[0]));
    // One sound for each of the two cards; the 2 s step leaves ample time for both to be dealt.
    EXPECT_EQ(Played("sound/hand_poker.mp3"), 2);
    std::vector<VCard> best(5, VCard(ECardColor_Club, ECardNumber_9));
    view->SetHandType(best, false);
    EXPECT_EQ(view->GetBestHand()->GetCards().size(), 5u);
    view->ResetData(kSeat);
    for (Sprite* s : view->GetHoleCards()->GetCards()) EXPECT_FALSE(s->isVisible());
    for (Sprite* s : view->GetBestHand()->GetCards()) EXPECT_FALSE(s->isVisible());
}
