/*
 * Table-driven checks of hand ranking, hand comparison, card sorting and naming, the card matrix
 * and seat arithmetic. Hands are written as short text, turned into cards by one helper and, after
 * the call under test, turned back into text through VTexasHelper::HandToString, so an expected
 * string fixes order and colour as well as membership. The ranking tests therefore rest on the
 * naming functions, which have literal expectations of their own further down. Each test builds
 * its own input, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "VGameDefine.h"
#include "VTexasDefine.h"

namespace {
// "hA s10 c2": colour letter then number; "--" is a default (invalid) card.
std::vector<VCard> Cards(const std::string& text) {
    // The position of a letter is cast straight to ECardColor, so the string must keep the enum's
    // order: 'h' is found at 2 and becomes the colour with value 2.
    static const std::string kColors = "dchs";
    // In ECardNumber order for the same reason. "10" is the one entry with two characters, so the
    // rest of the word is compared as a whole.
    static const char* const kNumbers[] = {"2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A"};
    std::vector<VCard> cards;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        if (word == "--") {
            cards.emplace_back();
            continue;
        }
        const auto color = static_cast<ECardColor>(kColors.find(word[0]));
        // Stops at the matching entry, or at 13 if there is none: "h10" leaves 8, while a misspelt
        // number runs through to 13 and fails the expectation below.
        int number = 0;
        while (number < 13 && word.substr(1) != kNumbers[number]) ++number;
        // ASSERT_LT would not compile here, because it returns without a value from a function
        // that has one. The failure is recorded and the loop goes on.
        EXPECT_LT(number, 13) << word;
        cards.emplace_back(color, static_cast<ECardNumber>(number));
    }
    return cards;
}

std::string Text(const std::vector<VCard>& cards) {
    return VTexasHelper::HandToString(cards);
}
}  // namespace

// ---- hand types ----

TEST(HandType, TableOfHands) {
    struct Case {
        const char* what;
        std::vector<VCard> cards;
        ETexasHandType type;
        // Expected HandOrder as text: the cards that make the hand come first, then the kickers
        // from high to low.
        const char* order;
    };
    // Among equal numbers the expected colour order is s, h, c, d, whatever the input order: "dK
    // sK cK hK" must come back as "sK hK cK dK".
    const Case cases[] = {
        {"royal flush", Cards("hA hK hQ hJ h10 c2 d3"), ETexasHandType_RoyalFlush, "hA hK hQ hJ h10"},
        {"royal flushes of two colours: diamonds are tried first", Cards("sA sK sQ sJ s10 dA dK dQ dJ d10"),
         ETexasHandType_RoyalFlush, "dA dK dQ dJ d10"},
        {"wheel straight flush ends with the ace", Cards("c5 c4 c3 c2 cA d9 hK"),
         ETexasHandType_StraightFlush, "c5 c4 c3 c2 cA"},
        {"six-high straight flush beats the wheel in it", Cards("d6 d5 d4 d3 d2 dA sK"),
         ETexasHandType_StraightFlush, "d6 d5 d4 d3 d2"},
        {"straight flush over a higher plain straight", Cards("s9 s8 s7 s6 s5 h10 dJ"),
         ETexasHandType_StraightFlush, "s9 s8 s7 s6 s5"},
        {"four of a kind", Cards("dK sK cK hK hA c3 d2"), ETexasHandType_FourKind, "sK hK cK dK hA"},
        {"four of a kind, kicker from a set of three", Cards("s9 h9 c9 d9 s2 h2 c2"), ETexasHandType_FourKind,
         "s9 h9 c9 d9 s2"},
        {"two sets of three: higher three, two highest colours of the other", Cards("hA cA dA sK hK dK c2"),
         ETexasHandType_FullHouse, "hA cA dA sK hK"},
        {"full house, the higher of two pairs", Cards("s7 h7 c7 dQ cQ d3 h3"), ETexasHandType_FullHouse,
         "s7 h7 c7 cQ dQ"},
        {"six cards, two sets of three", Cards("s4 h4 c4 sJ hJ dJ"), ETexasHandType_FullHouse,
         "sJ hJ dJ s4 h4"},
        {"flush over straight", Cards("h7 h8 h9 hJ h2 s10 dJ"), ETexasHandType_Flush, "hJ h9 h8 h7 h2"},
        {"six of one colour: the five highest", Cards("hA h3 h5 h7 h9 hJ s2"), ETexasHandType_Flush,
         "hA hJ h9 h7 h5"},
        {"straight", Cards("s9 h8 d7 c6 h5 sK d2"), ETexasHandType_Straight, "s9 h8 d7 c6 h5"},
        {"wheel", Cards("hA d2 c3 s4 h5 sK dQ"), ETexasHandType_Straight, "h5 s4 c3 d2 hA"},
        {"two straights: the ace-high, each number in its highest colour", Cards("dA sK hK cQ dJ h10 s9"),
         ETexasHandType_Straight, "dA sK cQ dJ h10"},
        {"six-high straight over the wheel", Cards("dA c2 h3 s4 d5 c6 hK"), ETexasHandType_Straight,
         "c6 d5 s4 h3 c2"},
        {"three of a kind", Cards("s8 h8 d8 hA c5 d3 s2"), ETexasHandType_ThreeKind, "s8 h8 d8 hA c5"},
        {"two pairs", Cards("sQ dQ h9 c9 sA d4 h2"), ETexasHandType_TwoPairs, "sQ dQ h9 c9 sA"},
        {"three pairs: the third pair gives the kicker", Cards("hA dA sK cK hQ dQ s2"),
         ETexasHandType_TwoPairs, "hA dA sK cK hQ"},
        {"six cards, two pairs", Cards("s3 h3 d9 c9 sJ h2"), ETexasHandType_TwoPairs, "c9 d9 s3 h3 sJ"},
        {"one pair", Cards("c10 d10 sA hK c7 d4 h2"), ETexasHandType_OnePair, "c10 d10 sA hK c7"},
        {"high card", Cards("sA dK hJ c9 d7 s4 h2"), ETexasHandType_HighCard, "sA dK hJ c9 d7"},
        {"five cards, high card from the cards as given", Cards("d7 sA c9 hJ dK"), ETexasHandType_HighCard,
         "sA dK hJ c9 d7"},
        {"five cards, flush", Cards("c2 c9 c4 cJ c7"), ETexasHandType_Flush, "cJ c9 c7 c4 c2"},
        {"a card given twice counts once", Cards("hA hA hK hQ hJ h10 c2"), ETexasHandType_RoyalFlush,
         "hA hK hQ hJ h10"},
        {"invalid cards are ignored by the tests", Cards("-- sA sK sQ -- sJ s10"), ETexasHandType_RoyalFlush,
         "sA sK sQ sJ s10"},
        // Five cards with a repeat: no pair test finds its kickers, and the fallback keeps the repeats.
        {"repeated cards stay in the high-card fallback", Cards("sA sA hA hA dK"), ETexasHandType_HighCard,
         "sA sA hA hA dK"},
        {"three copies are not three of a kind", Cards("s5 s5 s5 h9 d2 c7 hJ"), ETexasHandType_HighCard,
         "hJ h9 c7 s5 s5"},
    };
    for (const Case& c : cases) {
        const VTexasHandTypeInfo info = VTexasHelper::GetHandType(c.cards);
        // Both checks are non-fatal and print the row's description, so one bad row does not hide
        // the rows after it.
        EXPECT_EQ(info.HandType, c.type) << c.what;
        EXPECT_EQ(Text(info.HandOrder), c.order) << c.what;
    }
}

TEST(HandType, InvalidCardsFallLastInTheHighCardOrder) {
    std::vector<VCard> cards = Cards("sA hK dQ c9");
    // The default card brings the hand to five, the least that is evaluated. It has value 0, so it
    // sorts behind the 9.
    cards.emplace_back();
    const VTexasHandTypeInfo info = VTexasHelper::GetHandType(cards);
    EXPECT_EQ(info.HandType, ETexasHandType_HighCard);
    // Fatal, unlike the checks around it, because the lines below index up to HandOrder[4].
    ASSERT_EQ(info.HandOrder.size(), 5u);
    // Only four cards are compared as text, since the invalid one would print as "errorerror".
    EXPECT_EQ(Text({info.HandOrder.begin(), info.HandOrder.begin() + 4}), "sA hK dQ c9");
    EXPECT_FALSE(info.HandOrder[4].IsValid());

    // A colour outside 0..3 is no card for the tests, but keeps its number's value in the fallback.
    std::vector<VCard> odd = Cards("hA hK hQ hJ c2 d3");
    // With colour 7 the ten cannot complete the straight A K Q J 10, and four hearts are no flush.
    // In the fallback it still counts 10, ahead of d3 and c2, so it takes the fifth place with its
    // colour unchanged.
    odd.emplace_back(static_cast<ECardColor>(7), ECardNumber_10);
    const VTexasHandTypeInfo oddInfo = VTexasHelper::GetHandType(odd);
    EXPECT_EQ(oddInfo.HandType, ETexasHandType_HighCard);
    EXPECT_EQ(oddInfo.HandOrder[4].mColor, 7);
    EXPECT_EQ(oddInfo.HandOrder[4].mNumber, ECardNumber_10);
}

TEST(HandType, FewerThanFiveCardsIsNotEvaluated) {
    // Four cards are the edge: even "hA hK hQ hJ" gets no type and no cards, not a high card made
    // of four.
    for (const char* text : {"", "hA", "hA hK hQ hJ"}) {
        const VTexasHandTypeInfo info = VTexasHelper::GetHandType(Cards(text));
        EXPECT_EQ(info.HandType, ETexasHandType_None) << text;
        EXPECT_TRUE(info.HandOrder.empty()) << text;
    }
    EXPECT_EQ(VTexasHandTypeInfo().HandType, ETexasHandType_None);
}

TEST(HandType, Names) {
    // The index is the enum value, so this also fixes the numbering from 0 for high_card to 9 for
    // royal_flush.
    const char* const names[] = {"high_card", "one_pair",   "two_pairs", "three_kind",     "straight",
                                 "flush",     "full_house", "four_kind", "straight_flush", "royal_flush"};
    for (int type = 0; type < 10; ++type) {
        EXPECT_EQ(VTexasHelper::GetTexasHandTypeName(static_cast<ETexasHandType>(type)), names[type]);
    }
    // One value behind the named range and one before it: both must give "error" rather than index
    // a name.
    EXPECT_EQ(VTexasHelper::GetTexasHandTypeName(ETexasHandType_None), "error");
    EXPECT_EQ(VTexasHelper::GetTexasHandTypeName(static_cast<ETexasHandType>(-1)), "error");
}

// ---- comparison ----

TEST(HandCompare, TypeThenValuesNeverColours) {
    struct Case {
        const char* what;
        const char* a;
        const char* b;
        ETexasHandCompare result;
    };
    // Values are compared in HandOrder, not in input order. The wheel is ordered 5 4 3 2 A, so its
    // first card is a 5 and loses to the 6. In the last row aces and king tie, then the jack beats
    // the 7. In the two-pairs row 9 against 8 settles it before the ace kicker is reached.
    const Case cases[] = {
        {"flush beats straight", "h2 h6 h8 hJ hK", "s9 h8 d7 c6 h5", ETexasHandCompare_FirstBetter},
        {"straight loses to flush", "s9 h8 d7 c6 h5", "h2 h6 h8 hJ hK", ETexasHandCompare_SecondBetter},
        {"same pair, kicker decides", "sA hA dK c7 d4", "cA dA sQ hJ h9", ETexasHandCompare_FirstBetter},
        {"two pairs: the second pair decides", "sQ dQ h9 c9 s2", "hQ cQ s8 d8 sA",
         ETexasHandCompare_FirstBetter},
        {"colours never count", "sA sK dQ dJ h9", "dA dK sQ sJ c9", ETexasHandCompare_Equal},
        {"wheel loses to six-high", "hA d2 c3 s4 h5", "c2 h3 s4 d5 c6", ETexasHandCompare_SecondBetter},
        {"best five of seven", "sA hA dK c7 d4 s2 h3", "cA dA sK hJ h9 c3 c2",
         ETexasHandCompare_SecondBetter},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VTexasHelper::CompareHand(Cards(c.a), Cards(c.b)), c.result) << c.what;
    }
}

TEST(HandCompare, UnevaluatedHandsDoNotReadPastTheirCards) {
    VTexasHandTypeInfo none;
    EXPECT_EQ(VTexasHelper::CompareHand(none, none), ETexasHandCompare_Equal);
    // A result filled in by hand: it claims a pair but holds two cards. The types match, so the
    // comparison goes on to the cards; both aces tie and it must stop there with Equal, though the
    // other hand has three more.
    VTexasHandTypeInfo shortHand;
    shortHand.HandType = ETexasHandType_OnePair;
    shortHand.HandOrder = Cards("sA hA");
    const VTexasHandTypeInfo full = VTexasHelper::GetHandType(Cards("sA hA dK c7 d4"));
    EXPECT_EQ(VTexasHelper::CompareHand(shortHand, full), ETexasHandCompare_Equal);
}

// ---- sorting and names ----

TEST(CardHelpers, SortByValueThenColour) {
    // Three numbers in two colours each, so both keys count: numbers rise first, and within a
    // number the colours rise d, c, h, s. The descending sort must give the exact reverse.
    std::vector<VCard> cards = Cards("hA d2 s10 dA c10 h2");
    VTexasHelper::TexasSortCards(cards);
    EXPECT_EQ(Text(cards), "d2 h2 c10 s10 dA hA");
    VTexasHelper::TexasSortCardsDesc(cards);
    EXPECT_EQ(Text(cards), "hA dA s10 c10 h2 d2");

    // An invalid card has value 0, below the 2, so the ascending sort puts it in front.
    std::vector<VCard> withInvalid = Cards("h3 -- sK");
    VTexasHelper::TexasSortCards(withInvalid);
    EXPECT_FALSE(withInvalid[0].IsValid());
    EXPECT_EQ(Text({withInvalid[1], withInvalid[2]}), "h3 sK");

    std::vector<VCard> one = Cards("s5");
    VTexasHelper::TexasSortCardsDesc(one);
    EXPECT_EQ(Text(one), "s5");
}

TEST(CardHelpers, ValuesAndNames) {
    for (int number = 0; number < 13; ++number) {
        // Enumerator 0 is the 2 and 12 is the ace, so values run from 2 to 14. That leaves 0 free
        // for a number that is no card.
        EXPECT_EQ(VTexasHelper::GetCardValue(VCard(ECardColor_Club, static_cast<ECardNumber>(number))),
                  number + 2);
    }
    EXPECT_EQ(VTexasHelper::GetCardValue(VCard()), 0);
    EXPECT_EQ(VTexasHelper::GetCardValue(VCard(ECardColor_Club, static_cast<ECardNumber>(200))), 0);

    EXPECT_EQ(VTexasHelper::GetCardNumberName(ECardNumber_2), "2");
    EXPECT_EQ(VTexasHelper::GetCardNumberName(ECardNumber_10), "10");
    EXPECT_EQ(VTexasHelper::GetCardNumberName(ECardNumber_J), "J");
    EXPECT_EQ(VTexasHelper::GetCardNumberName(ECardNumber_A), "A");
    EXPECT_EQ(VTexasHelper::GetCardNumberName(ECardNumber_None), "error");
    EXPECT_EQ(VTexasHelper::GetCardColorName(ECardColor_Diamond), "d");
    EXPECT_EQ(VTexasHelper::GetCardColorName(ECardColor_Club), "c");
    EXPECT_EQ(VTexasHelper::GetCardColorName(ECardColor_Heart), "h");
    EXPECT_EQ(VTexasHelper::GetCardColorName(ECardColor_Spade), "s");
    EXPECT_EQ(VTexasHelper::GetCardColorName(ECardColor_None), "error");

    EXPECT_EQ(VTexasHelper::HandToString({}), "");
    EXPECT_EQ(VTexasHelper::HandToString({VCard(ECardColor_Heart, ECardNumber_A)}), "hA");
    // The space stands between cards only, with none at the end, and colour and number are joined
    // without one. An invalid card thus gives "error" twice in a row.
    EXPECT_EQ(VTexasHelper::HandToString(
                  {VCard(ECardColor_Heart, ECardNumber_A), VCard(ECardColor_Spade, ECardNumber_10)}),
              "hA s10");
    EXPECT_EQ(VTexasHelper::HandToString({VCard()}), "errorerror");
}

TEST(CardHelpers, DefaultCardIsInvalid) {
    const VCard card;
    EXPECT_EQ(card.mColor, ECardColor_None);
    EXPECT_EQ(card.mNumber, ECardNumber_None);
    EXPECT_FALSE(card.IsValid());
    EXPECT_TRUE(VCard(ECardColor_Diamond, ECardNumber_2).IsValid());
}

// ---- the card matrix ----

TEST(CardsFormation, InitSkipsWhatIsNotACardAndCollapsesRepeats) {
    VCardsFormation f;
    std::vector<VCard> cards = Cards("hA hA -- s2");
    // Colour 4 and number 13 are each one past the last valid value while the other half of the
    // card is valid, so each bound is tested alone.
    cards.emplace_back(static_cast<ECardColor>(4), ECardNumber_K);
    cards.emplace_back(ECardColor_Club, static_cast<ECardNumber>(13));
    f.Init(cards);
    EXPECT_TRUE(f.Has(ECardColor_Heart, ECardNumber_A));
    EXPECT_TRUE(f.Has(ECardColor_Spade, ECardNumber_2));
    EXPECT_FALSE(f.Has(static_cast<ECardColor>(4), ECardNumber_K));
    EXPECT_FALSE(f.Has(ECardColor_Club, static_cast<ECardNumber>(13)));
    // Of the six cards given only hA and s2 are in the matrix. Asking for three gives nothing at
    // all rather than the two there are.
    EXPECT_EQ(Text(f.GetMaxCards(2)), "hA s2");
    EXPECT_TRUE(f.GetMaxCards(3).empty());

    f.Erase(VCard(ECardColor_Heart, ECardNumber_A));
    f.Erase(VCard());  // out of range: ignored
    EXPECT_FALSE(f.Has(ECardColor_Heart, ECardNumber_A));
    EXPECT_EQ(Text({f.GetMaxCard()}), "s2");
    f.Clear();
    // An empty matrix has no highest card, which is reported as a default card.
    EXPECT_FALSE(f.GetMaxCard().IsValid());
}

TEST(CardsFormation, Scans) {
    VCardsFormation f;
    f.Init(Cards("s5 s4 s3 s2 sA h5 d5 c9"));
    // The ace follows the 2, which lets a run from the 5 end on the ace. A number outside the deck
    // comes back unchanged.
    EXPECT_EQ(VCardsFormation::NumberBelow(ECardNumber_2), ECardNumber_A);
    EXPECT_EQ(VCardsFormation::NumberBelow(ECardNumber_K), ECardNumber_Q);
    EXPECT_EQ(VCardsFormation::NumberBelow(ECardNumber_None), ECardNumber_None);

    EXPECT_EQ(Text(f.GetStraightFlush(ECardColor_Spade, ECardNumber_5)), "s5 s4 s3 s2 sA");
    // A run from the 4 would have to go 4 3 2 A K, round the ace, and that is no straight; None
    // names no card to start from.
    for (ECardNumber top : {ECardNumber_2, ECardNumber_3, ECardNumber_4, ECardNumber_None}) {
        EXPECT_TRUE(f.GetStraightFlush(ECardColor_Spade, top).empty()) << top;
        EXPECT_TRUE(f.GetStraight(top).empty()) << top;
    }
    EXPECT_TRUE(f.GetStraightFlush(ECardColor_Heart, ECardNumber_5).empty());
    EXPECT_EQ(Text(f.GetMaxStraight()), "s5 s4 s3 s2 sA");
    // Here the ace is high and comes first, whereas in the wheel above the same sA comes last.
    EXPECT_EQ(Text(f.GetMaxCardsSameColor(ECardColor_Spade, 3)), "sA s5 s4");
    EXPECT_TRUE(f.GetMaxCardsSameColor(ECardColor_Heart, 2).empty());
    // Without a count the single highest colour is returned. With one it is that many cards or
    // none: three fives satisfy 2 but not 4.
    EXPECT_EQ(Text({f.GetCardsSameNumber(ECardNumber_5)}), "s5");
    EXPECT_EQ(Text(f.GetCardsSameNumber(ECardNumber_5, 2)), "s5 h5");
    EXPECT_TRUE(f.GetCardsSameNumber(ECardNumber_5, 4).empty());
    EXPECT_FALSE(f.GetCardsSameNumber(ECardNumber_K).IsValid());
    EXPECT_EQ(Text(f.GetMaxSameNumberCards(3)), "s5 h5 d5");
    EXPECT_EQ(Text(f.GetMaxSameNumberCards(1)), "sA");
    EXPECT_TRUE(f.GetMaxSameNumberCards(4).empty());
    EXPECT_EQ(Text({f.GetMaxCard()}), "sA");
    // Number goes before colour, and the count may cut through a set: d5 is left out although s5
    // and h5 are in.
    EXPECT_EQ(Text(f.GetMaxCards(4)), "sA c9 s5 h5");
}

// ---- seats ----

TEST(Seats, SlotToViewIndex) {
    struct Case {
        int seat, reference, count, position;
    };
    // Positions follow (count + seat - reference) mod count: seat 2 seen from seat 5 of nine is (9
    // + 2 - 5) mod 9 = 6. A C++ remainder keeps the sign of the dividend, so seat 0 seen from 20
    // gives -11 mod 9 = -2, which is reported as -1.
    const Case cases[] = {
        {2, 5, 9, 6},
        {5, 5, 9, 0},
        {0, 8, 9, 1},
        {8, 0, 9, 8},
        {4, 0, 5, 4},
        {0, 4, 5, 1},
        {0, 0, 1, 0},
        {3, 3, 0, -1},             // no seats: no division by zero
        {3, 3, -9, -1},            // negative seat count
        {-10, 0, 9, -1},           // a negative result is no position
        {0, 20, 9, -1},            // likewise from a reference beyond the table
        {20, 0, 9, 2},             // only the result is checked: 29 mod 9
        {INT_MAX, INT_MIN, 9, 3},  // no overflow: (9 + 2^31 - 1 + 2^31) mod 9
        {INT_MIN, INT_MAX, 9, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VGameHelper::SlotToViewIndex(c.seat, c.reference, c.count), c.position)
            << c.seat << " " << c.reference << " " << c.count;
    }
}

TEST(Seats, NextSlot) {
    struct Case {
        int seat, count, next;
    };
    // The result is (seat + 1) mod count: seat 8 of nine wraps to 0, and a lone seat is its own
    // successor. Seat -2 leaves -1, which is no seat.
    const Case cases[] = {
        {0, 9, 1},   {7, 9, 8},       {8, 9, 0},  {4, 5, 0}, {0, 1, 0},
        {3, 0, -1},  {3, -1, -1},     {-1, 9, 0},  // only the result is checked: -1 + 1 is seat 0
        {-2, 9, -1}, {INT_MAX, 9, 2},              // 2^31 mod 9, without overflow
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VGameHelper::NextSlot(c.seat, c.count), c.next) << c.seat << " " << c.count;
    }
}
