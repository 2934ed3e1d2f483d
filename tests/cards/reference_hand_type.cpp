/*
 * Ranks a hand by trying the types from strongest to weakest on a table of which cards are
 * present, and returns the first that fits with its five cards in order. Repeated and invalid
 * cards vanish when the table is filled. The tests scan it from the highest number down, and those
 * that need kickers first take the used cards out of a copy. A test writes the result only when it
 * succeeds, so the order of the tests alone decides between types. If none fits, the cards as
 * given are sorted and the top five become the high card.
 */
#include "reference_hand_type.h"

#include <algorithm>
#include <cstring>

namespace reference {
namespace {

// Must hold before mFlags is indexed: a card can carry a colour or number outside the 4 x 13
// table.
bool InRange(int color, int number) {
    return color >= ECardColor_Diamond && color <= ECardColor_Spade && number >= ECardNumber_2 &&
           number <= ECardNumber_A;
}

// The scans return their first hit, so this order makes it the highest number; kColorsDown does
// the same for colours within a number.
constexpr ECardNumber kNumbersDown[13] = {
    ECardNumber_A, ECardNumber_K, ECardNumber_Q, ECardNumber_J, ECardNumber_10, ECardNumber_9, ECardNumber_8,
    ECardNumber_7, ECardNumber_6, ECardNumber_5, ECardNumber_4, ECardNumber_3,  ECardNumber_2,
};
constexpr ECardColor kColorsDown[4] = {ECardColor_Spade, ECardColor_Heart, ECardColor_Club,
                                       ECardColor_Diamond};
// The first ten entries of kNumbersDown, ace down to 5, are the numbers that can head a straight.
constexpr int kStraightTops = 10;

// The 4 x 13 presence matrix with its scans.
class Formation {
public:
    Formation() { std::memset(mFlags, 0, sizeof(mFlags)); }

    void Init(const std::vector<VCard>& cards) {
        for (const VCard& card : cards) {
            // Setting a flag twice changes nothing, so a repeated card counts once.
            if (InRange(card.mColor, card.mNumber)) mFlags[card.mColor][card.mNumber] = true;
        }
    }
    bool Has(ECardColor color, ECardNumber number) const {
        return InRange(color, number) && mFlags[color][number];
    }
    void Erase(const std::vector<VCard>& cards) {
        for (const VCard& card : cards) {
            if (InRange(card.mColor, card.mNumber)) mFlags[card.mColor][card.mNumber] = false;
        }
    }
    static ECardNumber NumberBelow(ECardNumber number) {
        // The ace below the 2 makes the wheel work: a run from the 5 goes 5 4 3 2 A.
        if (number == ECardNumber_2) return ECardNumber_A;
        if (number > ECardNumber_2 && number <= ECardNumber_A) return static_cast<ECardNumber>(number - 1);
        return number;
    }

    std::vector<VCard> GetMaxCardsSameColor(ECardColor color, int n) const {
        std::vector<VCard> found;
        for (ECardNumber number : kNumbersDown) {
            if (static_cast<int>(found.size()) >= n) break;
            if (Has(color, number)) found.emplace_back(color, number);
        }
        // All n cards or none, so callers need only test for empty.
        if (static_cast<int>(found.size()) < n) found.clear();
        return found;
    }
    std::vector<VCard> GetStraightFlush(ECardColor color, ECardNumber top) const {
        // Needed because NumberBelow wraps: from the 4 the loop would accept 4 3 2 A K.
        if (top == ECardNumber_2 || top == ECardNumber_3 || top == ECardNumber_4) return {};
        std::vector<VCard> found;
        ECardNumber number = top;
        for (int i = 0; i < 5; ++i, number = NumberBelow(number)) {
            if (!Has(color, number)) return {};
            found.emplace_back(color, number);
        }
        return found;
    }
    std::vector<VCard> GetMaxStraightFlush() const {
        // Colour is the outer loop, so s9 to s5 is returned before a higher hQ to h8. Two such
        // runs take at least ten cards.
        for (ECardColor color : kColorsDown) {
            for (int i = 0; i < kStraightTops; ++i) {
                std::vector<VCard> found = GetStraightFlush(color, kNumbersDown[i]);
                if (!found.empty()) return found;
            }
        }
        return {};
    }
    std::vector<VCard> GetStraight(ECardNumber top) const {
        if (top == ECardNumber_2 || top == ECardNumber_3 || top == ECardNumber_4) return {};
        std::vector<VCard> found;
        ECardNumber number = top;
        for (int i = 0; i < 5; ++i, number = NumberBelow(number)) {
            const VCard card = GetCardsSameNumber(number);
            if (!card.IsValid()) return {};
            found.push_back(card);
        }
        return found;
    }
    std::vector<VCard> GetMaxStraight() const {
        for (int i = 0; i < kStraightTops; ++i) {
            std::vector<VCard> found = GetStraight(kNumbersDown[i]);
            if (!found.empty()) return found;
        }
        return {};
    }
    VCard GetMaxCard() const {
        for (ECardNumber number : kNumbersDown) {
            const VCard card = GetCardsSameNumber(number);
            if (card.IsValid()) return card;
        }
        return VCard();
    }
    std::vector<VCard> GetMaxCards(int n) const {
        std::vector<VCard> found;
        for (ECardNumber number : kNumbersDown) {
            for (ECardColor color : kColorsDown) {
                // Checked before a card is added. If the n-th card is in the very last cell, the
                // loops end with exactly n, which passes the check below.
                if (static_cast<int>(found.size()) >= n) return found;
                if (Has(color, number)) found.emplace_back(color, number);
            }
        }
        if (static_cast<int>(found.size()) < n) found.clear();
        return found;
    }
    VCard GetCardsSameNumber(ECardNumber number) const {
        for (ECardColor color : kColorsDown) {
            if (Has(color, number)) return VCard(color, number);
        }
        return VCard();
    }
    std::vector<VCard> GetCardsSameNumber(ECardNumber number, int n) const {
        std::vector<VCard> found;
        for (ECardColor color : kColorsDown) {
            if (static_cast<int>(found.size()) >= n) break;
            if (Has(color, number)) found.emplace_back(color, number);
        }
        if (static_cast<int>(found.size()) < n) found.clear();
        return found;
    }
    std::vector<VCard> GetMaxSameNumberCards(int n) const {
        for (ECardNumber number : kNumbersDown) {
            // At least n cards of a number are enough, so a set of three also serves as a pair,
            // giving its two highest colours.
            std::vector<VCard> found = GetCardsSameNumber(number, n);
            if (!found.empty()) return found;
        }
        return {};
    }

private:
    bool mFlags[4][13];
};

std::vector<VCard> Concat(std::vector<VCard> first, const std::vector<VCard>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

void Set(VTexasHandTypeInfo& info, ETexasHandType type, std::vector<VCard> cards) {
    info.HandType = type;
    info.HandOrder = std::move(cards);
}

Formation Without(const Formation& cards, const std::vector<VCard>& taken) {
    // The tests share one table, so cards are removed from a copy and the next test still sees
    // them all.
    Formation rest = cards;
    rest.Erase(taken);
    return rest;
}

bool IsRoyalFlush(const Formation& cards, VTexasHandTypeInfo& info) {
    // Diamonds are tried first here, the reverse of IsFlush, so with two royal flushes the
    // diamonds are returned.
    for (int color = ECardColor_Diamond; color <= ECardColor_Spade; ++color) {
        std::vector<VCard> found = cards.GetStraightFlush(static_cast<ECardColor>(color), ECardNumber_A);
        if (!found.empty()) {
            Set(info, ETexasHandType_RoyalFlush, std::move(found));
            return true;
        }
    }
    return false;
}

bool IsStraightFlush(const Formation& cards, VTexasHandTypeInfo& info) {
    // An ace-high run would pass here too, so IsRoyalFlush has to run first.
    std::vector<VCard> found = cards.GetMaxStraightFlush();
    if (found.empty()) return false;
    Set(info, ETexasHandType_StraightFlush, std::move(found));
    return true;
}

bool IsFourOfAKind(const Formation& cards, VTexasHandTypeInfo& info) {
    std::vector<VCard> four = cards.GetMaxSameNumberCards(4);
    if (four.empty()) return false;
    const VCard kicker = Without(cards, four).GetMaxCard();
    // Four of a kind can be all there is: sK hK cK dK with sK repeated leaves no kicker. The later
    // tests lack cards as well, and the hand ends as a high card.
    if (!kicker.IsValid()) return false;
    four.push_back(kicker);
    Set(info, ETexasHandType_FourKind, std::move(four));
    return true;
}

bool IsFullHouse(const Formation& cards, VTexasHandTypeInfo& info) {
    std::vector<VCard> three = cards.GetMaxSameNumberCards(3);
    if (three.empty()) return false;
    // The pair may come from a second set of three: with three aces and three kings it is sK hK.
    std::vector<VCard> pair = Without(cards, three).GetMaxSameNumberCards(2);
    if (pair.empty()) return false;
    Set(info, ETexasHandType_FullHouse, Concat(std::move(three), pair));
    return true;
}

bool IsFlush(const Formation& cards, VTexasHandTypeInfo& info) {
    for (int color = ECardColor_Spade; color >= ECardColor_Diamond; --color) {
        std::vector<VCard> found = cards.GetMaxCardsSameColor(static_cast<ECardColor>(color), 5);
        if (!found.empty()) {
            Set(info, ETexasHandType_Flush, std::move(found));
            return true;
        }
    }
    return false;
}

bool IsStraight(const Formation& cards, VTexasHandTypeInfo& info) {
    std::vector<VCard> found = cards.GetMaxStraight();
    if (found.empty()) return false;
    Set(info, ETexasHandType_Straight, std::move(found));
    return true;
}

bool IsThreeOfAKind(const Formation& cards, VTexasHandTypeInfo& info) {
    std::vector<VCard> three = cards.GetMaxSameNumberCards(3);
    if (three.empty()) return false;
    std::vector<VCard> kickers = Without(cards, three).GetMaxCards(2);
    if (kickers.empty()) return false;
    Set(info, ETexasHandType_ThreeKind, Concat(std::move(three), kickers));
    return true;
}

bool IsTwoPairs(const Formation& cards, VTexasHandTypeInfo& info) {
    std::vector<VCard> first = cards.GetMaxSameNumberCards(2);
    if (first.empty()) return false;
    const Formation rest = Without(cards, first);
    std::vector<VCard> second = rest.GetMaxSameNumberCards(2);
    if (second.empty()) return false;
    // Both pairs are out by now, so a third pair can only give the kicker: hA dA sK cK hQ dQ ends
    // with hQ.
    std::vector<VCard> kicker = Without(rest, second).GetMaxCards(1);
    if (kicker.empty()) return false;
    Set(info, ETexasHandType_TwoPairs, Concat(Concat(std::move(first), second), kicker));
    return true;
}

bool IsOnePair(const Formation& cards, VTexasHandTypeInfo& info) {
    std::vector<VCard> pair = cards.GetMaxSameNumberCards(2);
    if (pair.empty()) return false;
    std::vector<VCard> kickers = Without(cards, pair).GetMaxCards(3);
    if (kickers.empty()) return false;
    Set(info, ETexasHandType_OnePair, Concat(std::move(pair), kickers));
    return true;
}

// Only the number is checked, so a card with an odd colour keeps its value, while an invalid
// number counts 0, below the 2.
int Value(const VCard& card) {
    return card.mNumber >= ECardNumber_2 && card.mNumber <= ECardNumber_A ? card.mNumber + 2 : 0;
}

}  // namespace

VTexasHandTypeInfo GetHandType(const std::vector<VCard>& cards) {
    VTexasHandTypeInfo info;
    if (cards.size() < 5) return info;
    Formation formation;
    formation.Init(cards);
    using Test = bool (*)(const Formation&, VTexasHandTypeInfo&);
    // Strongest first, because hands fit several tests: sK hK cK sQ hQ would also pass as three of
    // a kind, two pairs and one pair.
    static constexpr Test kTests[] = {IsRoyalFlush, IsStraightFlush, IsFourOfAKind, IsFullHouse, IsFlush,
                                      IsStraight,   IsThreeOfAKind,  IsTwoPairs,    IsOnePair};
    for (Test test : kTests) {
        if (test(formation, info)) return info;
    }
    // Sorts the cards as given, not the table, so repeats survive: s5 s5 s5 h9 d2 c7 hJ shows no
    // pair in the table and becomes hJ h9 c7 s5 s5.
    std::vector<VCard> sorted = cards;
    // Stable, so cards with different invalid numbers but the same colour, which tie at value 0,
    // keep their input order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const VCard& x, const VCard& y) {
        const int vx = Value(x), vy = Value(y);
        return vx != vy ? vx > vy : x.mColor > y.mColor;
    });
    // At least five cards are present after the early return, so this only cuts and adds no
    // default cards.
    sorted.resize(5);
    Set(info, ETexasHandType_HighCard, std::move(sorted));
    return info;
}

}  // namespace reference
