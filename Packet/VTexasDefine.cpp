#include "VTexasDefine.h"

#include <algorithm>

namespace {
std::vector<VCard> Concat(std::vector<VCard> first, const std::vector<VCard>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

void Set(VTexasHandTypeInfo& info, ETexasHandType type, std::vector<VCard> cards) {
    info.HandType = type;
    info.HandOrder = std::move(cards);
}

VCardsFormation Without(const VCardsFormation& cards, const std::vector<VCard>& taken) {
    VCardsFormation rest = cards;
    rest.Erase(taken);
    return rest;
}
}  // namespace

int VTexasHelper::GetCardValue(const VCard& card) {
    return card.mNumber >= ECardNumber_2 && card.mNumber <= ECardNumber_A ? card.mNumber + 2 : 0;
}

bool VTexasHelper::IsRoyalFlush(const VCardsFormation& cards, VTexasHandTypeInfo& info) {
    for (int color = ECardColor_Diamond; color <= ECardColor_Spade; ++color) {
        std::vector<VCard> found = cards.GetStraightFlush(static_cast<ECardColor>(color), ECardNumber_A);
        if (!found.empty()) {
            Set(info, ETexasHandType_RoyalFlush, std::move(found));
            return true;
        }
    }
    return false;
}

bool VTexasHelper::IsStraightFlush(const VCardsFormation& cards, VTexasHandTypeInfo& info) {
    std::vector<VCard> found = cards.GetMaxStraightFlush();
    if (found.empty()) return false;
    Set(info, ETexasHandType_StraightFlush, std::move(found));
    return true;
}

bool VTexasHelper::IsFourOfAKind(const VCardsFormation& cards, VTexasHandTypeInfo& info) {
    std::vector<VCard> four = cards.GetMaxSameNumberCards(4);
    if (four.empty()) return false;
    const VCard kicker = Without(cards, four).GetMaxCard();
    if (!kicker.IsValid()) return false;
    four.push_back(kicker);
    Set(info, ETexasHandType_FourKind, std::move(four));
    return true;
}

bool VTexasHelper::IsFullHouse(const VCardsFormation& cards, VTexasHandTypeInfo& info) {
    std::vector<VCard> three = cards.GetMaxSameNumberCards(3);
    if (three.empty()) return false;
    // May take two cards of a second set of three.
    std::vector<VCard> pair = Without(cards, three).GetMaxSameNumberCards(2);
    if (pair.empty()) return false;
    Set(info, ETexasHandType_FullHouse, Concat(std::move(three), pair));
    return true;
}

bool VTexasHelper::IsFlush(const VCardsFormation& cards, VTexasHandTypeInfo& info) {
    for (int color = ECardColor_Spade; color >= ECardColor_Diamond; --color) {
        std::vector<VCard> found = cards.GetMaxCardsSameColor(static_cast<ECardColor>(color), 5);
        if (!found.empty()) {
            Set(info, ETexasHandType_Flush, std::move(found));
            return true;
        }
    }
    return false;
}

bool VTexasHelper::IsStraight(const VCardsFormation& cards, VTexasHandTypeInfo& info) {
    std::vector<VCard> found = cards.GetMaxStraight();
    if (found.empty()) return false;
    Set(info, ETexasHandType_Straight, std::move(found));
    return true;
}

bool VTexasHelper::IsThreeOfAKind(const VCardsFormation& cards, VTexasHandTypeInfo& info) {
    std::vector<VCard> three = cards.GetMaxSameNumberCards(3);
    if (three.empty()) return false;
    std::vector<VCard> kickers = Without(cards, three).GetMaxCards(2);
    if (kickers.empty()) return false;
    Set(info, ETexasHandType_ThreeKind, Concat(std::move(three), kickers));
    return true;
}

bool VTexasHelper::IsTwoPairs(const VCardsFormation& cards, VTexasHandTypeInfo& info) {
    std::vector<VCard> first = cards.GetMaxSameNumberCards(2);
    if (first.empty()) return false;
    const VCardsFormation rest = Without(cards, first);
    std::vector<VCard> second = rest.GetMaxSameNumberCards(2);
    if (second.empty()) return false;
    std::vector<VCard> kicker = Without(rest, second).GetMaxCards(1);
    if (kicker.empty()) return false;
    Set(info, ETexasHandType_TwoPairs, Concat(Concat(std::move(first), second), kicker));
    return true;
}

bool VTexasHelper::IsOnePair(const VCardsFormation& cards, VTexasHandTypeInfo& info) {
    std::vector<VCard> pair = cards.GetMaxSameNumberCards(2);
    if (pair.empty()) return false;
    std::vector<VCard> kickers = Without(cards, pair).GetMaxCards(3);
    if (kickers.empty()) return false;
    Set(info, ETexasHandType_OnePair, Concat(std::move(pair), kickers));
    return true;
}

VTexasHandTypeInfo VTexasHelper::GetHandType(const std::vector<VCard>& cards) {
    VTexasHandTypeInfo info;
    if (cards.size() < 5) return info;
    VCardsFormation formation;
    formation.Init(cards);
    using Test = bool (*)(const VCardsFormation&, VTexasHandTypeInfo&);
    static constexpr Test kTests[] = {IsRoyalFlush, IsStraightFlush, IsFourOfAKind, IsFullHouse, IsFlush,
                                      IsStraight,   IsThreeOfAKind,  IsTwoPairs,    IsOnePair};
    for (Test test : kTests) {
        if (test(formation, info)) return info;
    }
    // High card: the cards as given, so duplicates and invalid cards stay in.
    std::vector<VCard> sorted = cards;
    TexasSortCardsDesc(sorted);
    sorted.resize(5);
    Set(info, ETexasHandType_HighCard, std::move(sorted));
    return info;
}

ETexasHandCompare VTexasHelper::CompareHand(const VTexasHandTypeInfo& a, const VTexasHandTypeInfo& b) {
    if (a.HandType != b.HandType) {
        return a.HandType > b.HandType ? ETexasHandCompare_FirstBetter : ETexasHandCompare_SecondBetter;
    }
    const size_t n = std::min(a.HandOrder.size(), b.HandOrder.size());
    for (size_t i = 0; i < n; ++i) {
        const int va = GetCardValue(a.HandOrder[i]);
        const int vb = GetCardValue(b.HandOrder[i]);
        if (va != vb) return va > vb ? ETexasHandCompare_FirstBetter : ETexasHandCompare_SecondBetter;
    }
    return ETexasHandCompare_Equal;
}

ETexasHandCompare VTexasHelper::CompareHand(const std::vector<VCard>& a, const std::vector<VCard>& b) {
    return CompareHand(GetHandType(a), GetHandType(b));
}

void VTexasHelper::TexasSortCards(std::vector<VCard>& cards) {
    if (cards.size() < 2) return;
    std::stable_sort(cards.begin(), cards.end(), [](const VCard& x, const VCard& y) {
        const int vx = GetCardValue(x), vy = GetCardValue(y);
        return vx != vy ? vx < vy : x.mColor < y.mColor;
    });
}

void VTexasHelper::TexasSortCardsDesc(std::vector<VCard>& cards) {
    if (cards.size() < 2) return;
    std::stable_sort(cards.begin(), cards.end(), [](const VCard& x, const VCard& y) {
        const int vx = GetCardValue(x), vy = GetCardValue(y);
        return vx != vy ? vx > vy : x.mColor > y.mColor;
    });
}

std::string VTexasHelper::GetTexasHandTypeName(ETexasHandType type) {
    static const char* const kNames[] = {"high_card",      "one_pair",   "two_pairs",  "three_kind",
                                         "straight",       "flush",      "full_house", "four_kind",
                                         "straight_flush", "royal_flush"};
    return type >= ETexasHandType_HighCard && type <= ETexasHandType_RoyalFlush ? kNames[type] : "error";
}

std::string VTexasHelper::GetCardNumberName(ECardNumber number) {
    static const char* const kNames[] = {"2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A"};
    return number >= ECardNumber_2 && number <= ECardNumber_A ? kNames[number] : "error";
}

std::string VTexasHelper::GetCardColorName(ECardColor color) {
    static const char* const kNames[] = {"d", "c", "h", "s"};
    return color >= ECardColor_Diamond && color <= ECardColor_Spade ? kNames[color] : "error";
}

std::string VTexasHelper::HandToString(const std::vector<VCard>& cards) {
    std::string text;
    for (size_t i = 0; i < cards.size(); ++i) {
        if (i > 0) text += ' ';
        text += GetCardColorName(cards[i].mColor);
        text += GetCardNumberName(cards[i].mNumber);
    }
    return text;
}
