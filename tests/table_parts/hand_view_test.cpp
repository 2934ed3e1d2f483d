// The card row: deals, community streets, flips and layouts, on the stand-in's frame clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/VHelper.h"
#include "Stage/Ref.h"
#include "Stage/Settings.h"
#include "Stage/Sprite.h"
#include "Table/VHandView.h"
#include "TableFixture.h"

using namespace stage;

namespace {

// Drives a row of cards through hand deals, community streets, showdown and best-hand layout, then
// reads back each sprite's place, picture, angle and visibility. Two sources of sprites are
// covered: a seat's row is given its sprites beforehand, while community cards and best hands make
// theirs as needed. Dealing is spread over time, so the tests step the clock to just before and
// just after a moment: at 0.025 s a frame, a delay of 0.2 s is 8 frames. Pictures change halfway
// through a flip, which is why the back may still show after a flip has begun.
constexpr const char* kBack = "Card/card_back.png";
constexpr float kW = 90;  // the card pictures' width
// Given in the scene's coordinates; the tests convert it to the row's own space before comparing
// it with a card's position.
const Vec2 kDealPoint(640, 700);

VCard C(ECardColor color, ECardNumber number) {
    return VCard(color, number);
}

const VCard kAceSpades = C(ECardColor_Spade, ECardNumber_A);
const VCard kKingHearts = C(ECardColor_Heart, ECardNumber_K);
const VCard kTwoClubs = C(ECardColor_Club, ECardNumber_2);
const VCard kTenDiamonds = C(ECardColor_Diamond, ECardNumber_10);
const VCard kFiveSpades = C(ECardColor_Spade, ECardNumber_5);

// Takes the expected picture from the same helper that names the card files, so the tests do not
// depend on the naming scheme.
std::string Face(const VCard& card) {
    return VHelper::GetCardResName(card);
}

class HandViewTest : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        row = VHandView::create();
        ASSERT_NE(row, nullptr);
        // Kept off the origin so that scene and row coordinates differ and a forgotten conversion
        // shows up.
        row->setPosition(100, 100);
        scene->addChild(row);
    }
    // A row holding `n` card sprites of its own, at (20 * i, 0), hidden, as a seat's scene has them.
    void GiveSprites(int n) {
        for (int i = 0; i < n; ++i) {
            Sprite* s = Sprite::create(kBack);
            ASSERT_NE(s, nullptr);
            s->setPosition(20.0f * static_cast<float>(i), 0);
            s->setVisible(false);
            scene->addChild(s);  // taken from this parent by the row
            row->AddToVector(s);
        }
    }
    Sprite* Card(size_t i) const { return row->GetCards().at(i); }

    VHandView* row = nullptr;
};

}  // namespace

TEST_F(HandViewTest, AddToVectorTakesTheSpriteOverAndIgnoresNullAndRepeats) {
    Sprite* s = Sprite::create(kBack);
    scene->addChild(s);
    // Taken while the scene holds the sprite. Changing parents must leave the count equal: a
    // higher one would leak the sprite, a lower one would free it too early.
    const int before = s->getReferenceCount();
    row->AddToVector(s);
    row->AddToVector(s);
    row->AddToVector(nullptr);
    ASSERT_EQ(row->GetCards().size(), 1u);
    EXPECT_EQ(s->getParent(), row);
    EXPECT_EQ(s->getReferenceCount(), before);  // moved, neither leaked nor freed
}

TEST_F(HandViewTest, DealCardsDoesNothingUnlessTheRowHasExactlyTwoSprites) {
    // One and three lie on either side of the required two.
    for (int sprites : {1, 3}) {
        row->removeAllChildren();
        row->removeFromParent();
        // A new row starts with an empty card list, so GiveSprites leaves it with exactly the
        // number under test.
        row = VHandView::create();
        scene->addChild(row);
        GiveSprites(sprites);
        row->DealCards({kAceSpades, kKingHearts}, kDealPoint, true, 0, 0.1f);
        EXPECT_EQ(row->getNumberOfRunningActions(), 0u) << sprites;
        // Far longer than the deal would take, so a late start would be seen as well.
        test::step(2);
        for (Sprite* s : row->GetCards()) EXPECT_FALSE(s->isVisible()) << sprites;
        EXPECT_EQ(Played("sound/hand_poker.mp3"), 0);
    }
}

TEST_F(HandViewTest, CardsDealtFaceDownFlyInFromThePointAndStayFaceDown) {
    GiveSprites(2);
    // Card i leaves after 0.2 + 0.1 * i seconds: the first at 0.2 s, frame 8, and the second at
    // 0.3 s, frame 12.
    row->DealCards({kAceSpades, kKingHearts}, kDealPoint, false, 0.2f, 0.1f);
    const Vec2 start = row->convertToNodeSpace(kDealPoint);

    Frames(7);  // 0.175 s: nothing dealt yet
    EXPECT_FALSE(Card(0)->isVisible());
    Frames(1);  // 0.2 s: the first card leaves the deal point
    EXPECT_TRUE(Card(0)->isVisible());
    EXPECT_EQ(Card(0)->getPosition(), start);
    EXPECT_FALSE(Card(1)->isVisible());
    EXPECT_EQ(Played("sound/hand_poker.mp3"), 1);
    Frames(4);  // 0.3 s: the second one leaves
    EXPECT_EQ(Card(1)->getPosition(), start);
    EXPECT_EQ(Played("sound/hand_poker.mp3"), 2);

    test::step(2);
    EXPECT_EQ(Card(0)->getPosition(), Vec2(0, 0));  // back where the scene had them
    EXPECT_EQ(Card(1)->getPosition(), Vec2(20, 0));
    EXPECT_EQ(Card(0)->getTextureName(), kBack);
    EXPECT_EQ(Card(1)->getTextureName(), kBack);
    EXPECT_EQ(Card(0)->getNumberOfRunningActions(), 0u);
}

TEST_F(HandViewTest, CardsDealtFaceUpTurnOverTogetherAfterTheLastHasLanded) {
    GiveSprites(2);
    row->DealCards({kAceSpades, kKingHearts}, kDealPoint, true, 0.2f, 0.1f);
    Frames(32);  // 0.8 s = 2 x 0.1 + 0.2 + 0.4: the flip starts
    EXPECT_EQ(Card(0)->getTextureName(), kBack);
    Frames(1);
    // Both angles have grown one frame after the common start, so the cards turn together and not
    // in the order they were dealt.
    EXPECT_GT(Card(0)->getRotation3D().y, 0);
    EXPECT_GT(Card(1)->getRotation3D().y, 0);
    Frames(10);  // a quarter turn later the faces show
    EXPECT_EQ(Card(0)->getTextureName(), Face(kAceSpades));
    EXPECT_EQ(Card(1)->getTextureName(), Face(kKingHearts));
    test::step(1);
    EXPECT_NEAR(Card(0)->getRotation3D().y, 0, 1e-3);  // face up at the starting angle
    EXPECT_NEAR(Card(1)->getRotation3D().y, 0, 1e-3);
}

TEST_F(HandViewTest, MoreCardsThanSpritesDealOnlyAsManyAsThereAreSprites) {
    GiveSprites(2);
    row->DealCards({kAceSpades, kKingHearts, kTwoClubs}, kDealPoint, true, 0, 0.1f);
    test::step(3);
    // The sound belongs to a card that really flies, so the third card, which has no sprite, adds
    // none.
    EXPECT_EQ(Played("sound/hand_poker.mp3"), 2);
    EXPECT_EQ(row->GetCards().size(), 2u);
    EXPECT_EQ(Card(0)->getTextureName(), Face(kAceSpades));
    EXPECT_EQ(Card(1)->getTextureName(), Face(kKingHearts));
}

TEST_F(HandViewTest, TheFlopFliesInOneByOneAndTurnsOverTogether) {
    // The row starts empty and a sprite is made when its card leaves: at 0.3, 0.4 and 0.5 s, which
    // are frames 12, 16 and 20.
    row->FlopRound({kAceSpades, kKingHearts, kTwoClubs}, kDealPoint, false, 0.3f, 0.1f);
    const Vec2 start = row->convertToNodeSpace(kDealPoint);
    Frames(12);  // 0.3 s
    ASSERT_EQ(row->GetCards().size(), 1u);
    EXPECT_EQ(Card(0)->getPosition(), start);
    Frames(4);  // 0.4 s
    ASSERT_EQ(row->GetCards().size(), 2u);
    Frames(4);  // 0.5 s
    ASSERT_EQ(row->GetCards().size(), 3u);
    Frames(12);  // 0.8 s: all landed, none turned yet
    for (int i = 0; i < 3; ++i) {
        // The cards must rest on their final places with the backs still showing, because the
        // flips wait for the last one to land.
        EXPECT_EQ(Card(i)->getPosition(), VHandView::CommonPosition(kW, i)) << i;
        EXPECT_EQ(Card(i)->getTextureName(), kBack) << i;
    }
    Frames(4);  // 0.9 s: the three flips begin
    Frames(1);
    for (int i = 0; i < 3; ++i) EXPECT_GT(Card(i)->getRotation3D().y, 0) << i;
    test::step(1);
    EXPECT_EQ(Card(0)->getTextureName(), Face(kAceSpades));
    EXPECT_EQ(Card(1)->getTextureName(), Face(kKingHearts));
    EXPECT_EQ(Card(2)->getTextureName(), Face(kTwoClubs));
    EXPECT_EQ(Played("Sound/deal_card.wav"), 0);  // "soundEnabled" is off unless someone sets it
}

TEST_F(HandViewTest, ASnapshotLaysOutTheCommunityCardsAndTheTurnAddsTheFourth) {
    // A snapshot is laid out at once, face up; no frame is stepped before the checks.
    row->SetCommonCards({kAceSpades, kKingHearts, kTwoClubs});
    ASSERT_EQ(row->GetCards().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // With cards 90 wide the places are 50, 140 and 230.
        EXPECT_EQ(Card(i)->getPosition(), Vec2(kW * static_cast<float>(i) + 50, 0)) << i;
        EXPECT_TRUE(Card(i)->isVisible());
    }
    EXPECT_EQ(Card(2)->getTextureName(), Face(kTwoClubs));

    row->TurnRound(kTenDiamonds, kDealPoint, false, 0.3f, 0.1f);
    test::step(2);
    ASSERT_EQ(row->GetCards().size(), 4u);
    // The fourth card continues the same spacing: 3 * 90 + 50 = 320.
    EXPECT_EQ(Card(3)->getPosition(), Vec2(3 * kW + 50, 0));
    EXPECT_EQ(Card(3)->getTextureName(), Face(kTenDiamonds));
}

TEST_F(HandViewTest, ATurnOnAnEmptyRowPlacesAndTurnsTheSpriteItMade) {
    // Joined after the flop: the row never saw the first three cards.
    row->TurnRound(kTenDiamonds, kDealPoint, false, 0.3f, 0.1f);
    // Queued while the turn is still under way; the two streets must not disturb each other's
    // sprite.
    row->RiverRound(kFiveSpades, kDealPoint, false, 0.3f, 0.1f);
    test::step(2);
    ASSERT_EQ(row->GetCards().size(), 2u);
    // The place follows the street, index 3 for the turn and 4 for the river, although the sprites
    // are numbers 0 and 1 in this row.
    EXPECT_EQ(Card(0)->getPosition(), VHandView::CommonPosition(kW, 3));
    EXPECT_EQ(Card(0)->getTextureName(), Face(kTenDiamonds));
    EXPECT_EQ(Card(1)->getPosition(), VHandView::CommonPosition(kW, 4));
    EXPECT_EQ(Card(1)->getTextureName(), Face(kFiveSpades));
}

TEST_F(HandViewTest, AFlipDueBeforeItsCardIsPlacedTurnsItOnArrival) {
    // With a long step the turn's place comes after the common flip time.
    row->CommonCards(kTenDiamonds, 3, kDealPoint, false, 0, 1.0f);
    test::step(2.0);  // flip due at 1.5, place at 3.0
    EXPECT_TRUE(row->GetCards().empty());
    // Reaches 4.0 s, one second after the card was placed, which is enough for the flip it missed
    // to be made up and finished.
    test::step(2.0);
    ASSERT_EQ(row->GetCards().size(), 1u);
    EXPECT_EQ(Card(0)->getTextureName(), Face(kTenDiamonds));
}

TEST_F(HandViewTest, TheDealSoundPlaysOnlyWhenTheSettingAsksForIt) {
    // A setting separate from "Effect", which the fixture turns on. With both on, the flop plays
    // the sound once for each of its three cards.
    Settings::getInstance()->setBoolForKey("soundEnabled", true);
    row->FlopRound({kAceSpades, kKingHearts, kTwoClubs}, kDealPoint, false, 0.3f, 0.1f);
    test::step(2);
    EXPECT_EQ(Played("Sound/deal_card.wav"), 3);
}

TEST_F(HandViewTest, ABestHandOverlapsItsCardsWithoutAnimation) {
    const std::vector<VCard> hand = {kAceSpades, kKingHearts, kTwoClubs, kTenDiamonds, kFiveSpades};
    row->SetHandType(hand, false);
    ASSERT_EQ(row->GetCards().size(), 5u);
    for (int i = 0; i < 5; ++i) {
        // Neighbours are 90 / 2.5 = 36 apart, so they overlap: the places are -65, -29, 7, 43 and
        // 79.
        EXPECT_FLOAT_EQ(Card(i)->getPositionX(), kW * static_cast<float>(i) / 2.5f - 65) << i;
        EXPECT_EQ(Card(i)->getTextureName(), Face(hand[i])) << i;
    }
    EXPECT_EQ(row->getNumberOfRunningActions(), 0u);
    // A later hand reuses the sprites and keeps their places.
    row->HideCards();
    for (Sprite* s : row->GetCards()) EXPECT_FALSE(s->isVisible());
    // Moved away from the -65 it was given, so a second layout of the same sprite would be
    // noticed.
    Card(0)->setPositionX(7);
    // A shorter hand keeps the five sprites but shows just the one it fills; the rest stay hidden
    // from the call above.
    row->SetHandType({kFiveSpades}, false);
    EXPECT_EQ(row->GetCards().size(), 5u);
    EXPECT_TRUE(Card(0)->isVisible());
    EXPECT_FALSE(Card(1)->isVisible());
    EXPECT_EQ(Card(0)->getPositionX(), 7);
    EXPECT_EQ(Card(0)->getTextureName(), Face(kFiveSpades));
}

TEST_F(HandViewTest, ShowdownTurnsTheRowOnlyWhenTheCountsMatch) {
    GiveSprites(2);
    // Five cards for two sprites are refused as a whole; the row does not turn the first two.
    row->ShowHandCards({kAceSpades, kKingHearts, kTwoClubs, kTenDiamonds, kFiveSpades}, false);
    test::step(1);
    EXPECT_EQ(Card(0)->getTextureName(), kBack);
    row->ShowHandCards({kAceSpades, kKingHearts}, false);
    test::step(1);
    EXPECT_EQ(Card(0)->getTextureName(), Face(kAceSpades));
    EXPECT_EQ(Card(1)->getTextureName(), Face(kKingHearts));

    row->SetCards({kTwoClubs}, false);  // shows at once; the second card is left alone
    EXPECT_EQ(Card(0)->getTextureName(), Face(kTwoClubs));
    EXPECT_EQ(Card(1)->getTextureName(), Face(kKingHearts));
}

TEST_F(HandViewTest, ACardWithoutAPictureShowsTheBack) {
    // 7 is a suit without a card picture. The row must still make a sprite for it, so that the
    // next card keeps its index.
    const VCard broken(static_cast<ECardColor>(7), ECardNumber_A);
    row->SetCommonCards({broken, kAceSpades});
    ASSERT_EQ(row->GetCards().size(), 2u);
    EXPECT_EQ(Card(0)->getTextureName(), kBack);
    EXPECT_EQ(Card(1)->getTextureName(), Face(kAceSpades));
}

TEST_F(HandViewTest, ARowRemovedMidDealStopsItsSteps) {
    GiveSprites(2);
    // Holds a reference of its own, since removing the row may free its sprites and the picture is
    // read after that.
    RefPtr<Sprite> first(Card(0));
    row->DealCards({kAceSpades, kKingHearts}, kDealPoint, true, 0.2f, 0.1f);
    row->FlopRound({kAceSpades, kKingHearts, kTwoClubs}, kDealPoint, false, 0.3f, 0.1f);
    // 9 frames are 0.225 s: the first hand card left at 0.2 s and played its sound, while the
    // second and the flop's first card are due at 0.3 s.
    Frames(9);
    // The row must not be used after this, as the scene has let go of it. The steps still waiting
    // have to end with it, or they would run on a row that is gone.
    row->removeFromParent();
    test::step(2);
    EXPECT_EQ(first->getTextureName(), kBack);  // no flip ran after the removal
    EXPECT_EQ(Played("sound/hand_poker.mp3"), 1);
}
