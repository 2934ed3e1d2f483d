#pragma once
// Hold'em hand types and the tests that name a hand. The server decides winners; the client ranks
// hands only to label them.
#include <string>
#include <vector>

#include "VGameDefine.h"

enum ETexasHandType : int {
    ETexasHandType_HighCard = 0,
    ETexasHandType_OnePair = 1,
    ETexasHandType_TwoPairs = 2,
    ETexasHandType_ThreeKind = 3,
    ETexasHandType_Straight = 4,
    ETexasHandType_Flush = 5,
    ETexasHandType_FullHouse = 6,
    ETexasHandType_FourKind = 7,
    ETexasHandType_StraightFlush = 8,
    ETexasHandType_RoyalFlush = 9,
    ETexasHandType_None = 10,
};

enum ETexasHandCompare : int {
    ETexasHandCompare_FirstBetter = 0,
    ETexasHandCompare_Equal = 1,
    ETexasHandCompare_SecondBetter = 2,
};

// An evaluated hand: its type and its five cards in comparison order (the cards that make the type
// first, then the kickers, each group from high to low).
struct VTexasHandTypeInfo {
    ETexasHandType HandType = ETexasHandType_None;
    std::vector<VCard> HandOrder;
};

class VTexasHelper {
public:
    // 2 for a deuce up to 14 for an ace; 0 for no card.
    static int GetCardValue(const VCard& card);

    // Fewer than five cards: type none and no cards.
    static VTexasHandTypeInfo GetHandType(const std::vector<VCard>& cards);
    // Higher type first, then card values position by position; colours never count.
    static ETexasHandCompare CompareHand(const VTexasHandTypeInfo& a, const VTexasHandTypeInfo& b);
    static ETexasHandCompare CompareHand(const std::vector<VCard>& a, const std::vector<VCard>& b);

    // The hand tests one by one, in the order whose first success GetHandType gives (it gets the same
    // result from bit sets in one pass); each fills info only when it succeeds.
    static bool IsRoyalFlush(const VCardsFormation& cards, VTexasHandTypeInfo& info);
    static bool IsStraightFlush(const VCardsFormation& cards, VTexasHandTypeInfo& info);
    static bool IsFourOfAKind(const VCardsFormation& cards, VTexasHandTypeInfo& info);
    static bool IsFullHouse(const VCardsFormation& cards, VTexasHandTypeInfo& info);
    static bool IsFlush(const VCardsFormation& cards, VTexasHandTypeInfo& info);
    static bool IsStraight(const VCardsFormation& cards, VTexasHandTypeInfo& info);
    static bool IsThreeOfAKind(const VCardsFormation& cards, VTexasHandTypeInfo& info);
    static bool IsTwoPairs(const VCardsFormation& cards, VTexasHandTypeInfo& info);
    static bool IsOnePair(const VCardsFormation& cards, VTexasHandTypeInfo& info);

    // Ascending by value, equal numbers by colour ascending; the other descending on both.
    static void TexasSortCards(std::vector<VCard>& cards);
    static void TexasSortCardsDesc(std::vector<VCard>& cards);

    static std::string GetTexasHandTypeName(ETexasHandType type);
    static std::string GetCardNumberName(ECardNumber number);
    static std::string GetCardColorName(ECardColor color);
    // Colour name then number name per card, cards joined by one space: "hA s10".
    static std::string HandToString(const std::vector<VCard>& cards);
};
