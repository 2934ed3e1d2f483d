/*
 * Ranks poker hands of five or more cards, picks the five that count and compares two results.
 * GetHandType does the ranking on bit sets; the Is... tests each look for one type through
 * VCardsFormation and mean "best type" only when tried from the royal flush down. Both paths leave
 * the type and HandOrder in a VTexasHandTypeInfo, with the cards that decide first at the front,
 * and CompareHand depends on that order. The sorting and naming helpers stand apart from the
 * ranking.
 */
#include "VTexasDefine.h"

#include <algorithm>
#include <cstdint>

namespace {
// Takes first by value, so a caller can move its cards in and have them extended without a copy.
std::vector<VCard> Concat(std::vector<VCard> first, const std::vector<VCard>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

void Set(VTexasHandTypeInfo& info, ETexasHandType type, std::vector<VCard> cards) {
    info.HandType = type;
    info.HandOrder = std::move(cards);
}

// Erases from a copy, so the caller's formation stays whole for its other searches.
VCardsFormation Without(const VCardsFormation& cards, const std::vector<VCard>& taken) {
    VCardsFormation rest = cards;
    rest.Erase(taken);
    return rest;
}
}  // namespace

// Maps the deuce to 2 and the ace to 14. A number out of range gives 0, which sorts and compares
// below every real card.
int VTexasHelper::GetCardValue(const VCard& card) {
    return card.mNumber >= ECardNumber_2 && card.mNumber <= ECardNumber_A ? card.mNumber + 2 : 0;
}

// Goes from diamonds up, unlike IsFlush, so with royal flushes in two colours the lower colour is
// reported.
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

// Fails without a fifth card, as HandOrder must hold five. 9 9 9 9 K 4 4 gives 9 9 9 9 K: the
// kicker is the highest card left, paired or not.
bool VTexasHelper::IsFourOfAKind(const VCardsFormation& cards, VTexasHandTypeInfo& info) {
    std::vector<VCard> four = cards.GetMaxSameNumberCards(4);
    if (four.empty()) return false;
    const VCard kicker = Without(cards, four).GetMaxCard();
    if (!kicker.IsValid()) return false;
    four.push_back(kicker);
    Set(info, ETexasHandType_FourKind, std::move(four));
    return true;
}

// The three goes before the pair so that it decides first: 3 3 3 2 2 beats 2 2 2 A A.
bool VTexasHelper::IsFullHouse(const VCardsFormation& cards, VTexasHandTypeInfo& info) {
    std::vector<VCard> three = cards.GetMaxSameNumberCards(3);
    if (three.empty()) return false;
    // May take two cards of a second set of three.
    std::vector<VCard> pair = Without(cards, three).GetMaxSameNumberCards(2);
    if (pair.empty()) return false;
    Set(info, ETexasHandType_FullHouse, Concat(std::move(three), pair));
    return true;
}

// Takes the first colour from spades down that has five cards, even if a lower colour holds higher
// ones; that needs ten cards or more.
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

// The kicker comes from what both pairs leave, so it may break up a third pair: A A K K 9 9 4
// gives A A K K 9.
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

// The fast ranking works on bit sets. A set of cards is a 52-bit word with bit number * 4 + colour
// per card, so "higher number, then higher colour", the order every test collects cards in, is
// simply the order of the bits from the top. A second word holds the same cards as four 16-bit
// lanes, one per colour, bit number in each. The results are those of the nine tests above tried in
// order, repeated cards collapsing and invalid ones skipped, with the high-card fallback on the
// cards as given.
namespace {

using CardBits = uint64_t;

// bits must not be 0, for which __builtin_clzll is undefined.
[[gnu::always_inline]] inline int TopBit(uint64_t bits) {
    return 63 - __builtin_clzll(bits);
}

// Undoes number * 4 + colour: bit 51 is number 12, colour 3, the ace of spades.
[[gnu::always_inline]] inline VCard CardAt(int bit) {
    return VCard(static_cast<ECardColor>(bit & 3), static_cast<ECardNumber>(bit >> 2));
}

[[gnu::always_inline]] inline CardBits NumberBits(int number) {
    return CardBits{0xf} << (number * 4);
}

// Writes the n highest cards of the set, highest first, and returns the position after them.
[[gnu::always_inline]] inline VCard* TakeTop(CardBits set, int n, VCard* out) {
    // The set must hold at least n cards, or TopBit would get an empty word. The returned position
    // lets calls nest: the inner call writes the pair or three, the outer one its kickers behind
    // it.
    for (; n > 0; --n) {
        const int bit = TopBit(set);
        *out++ = CardAt(bit);
        set &= ~(CardBits{1} << bit);
    }
    return out;
}

// The top number of the highest run of five numbers (the ace also below the deuce), or -1.
[[gnu::always_inline]] inline int StraightTop(uint32_t numbers) {
    // Numbers move up one bit to make room for the ace at bit 0. A bit survives in runs when it
    // and the four above it are set, so it marks the bottom of a run; its top is 4 higher, less
    // the shift, hence + 3. A 2 3 4 5 leaves bit 0 and returns 3, the number of the five.
    const uint32_t withLowAce = (numbers << 1) | ((numbers >> ECardNumber_A) & 1);
    const uint32_t runs =
        withLowAce & (withLowAce >> 1) & (withLowAce >> 2) & (withLowAce >> 3) & (withLowAce >> 4);
    return runs ? TopBit(runs) + 3 : -1;
}

// Five numbers from top down, the deuce followed by the ace.
[[gnu::always_inline]] inline int StraightNumber(int top, int i) {
    // For top 3 this yields 3, 2, 1, 0 and then the ace, so the ace stands last in a five-high
    // straight.
    return top - i >= 0 ? top - i : ECardNumber_A;
}

// Per 16-bit lane, whether it holds five or more bits (a colour with five cards).
inline uint64_t LanesOfFive(uint64_t lanes) {
    // Counts bits in all four lanes at once, by pairs, then nibbles, then bytes, then whole lanes.
    uint64_t v = lanes - ((lanes >> 1) & 0x5555555555555555ull);
    v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
    v = (v + (v >> 4)) & 0x0f0f0f0f0f0f0f0full;
    v = (v + (v >> 8)) & 0x001f001f001f001full;  // 0..13 per lane
    // Adding 11 lifts a count of 5 to 16 and so sets bit 4, while 4 reaches only 15. The maximum,
    // 13 + 11 = 24, keeps bit 4 and cannot spill into the next lane.
    return (v + 0x000b000b000b000bull) & 0x0010001000100010ull;
}

// The first five of the cards as given, sorted by value and then colour, both descending, equal
// cards keeping their order: repeated and invalid cards stay in.
void HighCardOrder(const std::vector<VCard>& cards, VCard out[5]) {
    int keys[5];
    int filled = 0;
    for (const VCard& card : cards) {
        const int value = card.mNumber <= ECardNumber_A ? card.mNumber + 2 : 0;
        // The factor 256 lets the value outweigh the colour: the nine of clubs gets 9 * 256 + 1 =
        // 2305.
        const int key = value * 256 + card.mColor;
        int at = filled;
        while (at > 0 && keys[at - 1] < key) --at;
        // Five cards are already kept and none has a lower key than this one.
        if (at >= 5) continue;
        // Once five are kept, the shift overwrites the last of them.
        const int last = filled < 5 ? filled : 4;
        for (int i = last; i > at; --i) {
            keys[i] = keys[i - 1];
            out[i] = out[i - 1];
        }
        keys[at] = key;
        out[at] = card;
        if (filled < 5) ++filled;
    }
}

}  // namespace

// Builds the bit sets, then tests the types from the strongest down and fills order with the five
// cards that count. Repeated cards cannot make a pair, as they share one bit. Fewer than five
// cards return info as constructed.
VTexasHandTypeInfo VTexasHelper::GetHandType(const std::vector<VCard>& cards) {
    VTexasHandTypeInfo info;
    if (cards.size() < 5) return info;

    CardBits set = 0;
    uint64_t lanes = 0;
    size_t different = 0;
    for (const VCard& card : cards) {
        // Invalid cards must stay out of the sets: colour 4 would land on the bit of the next
        // number's diamond.
        if (card.mColor <= ECardColor_Spade && card.mNumber <= ECardNumber_A) {
            const CardBits bit = CardBits{1} << (card.mNumber * 4 + card.mColor);
            // Must precede the set update, or no card would ever count as new.
            different += (set & bit) == 0;
            set |= bit;
            lanes |= uint64_t{1} << (card.mColor * 16 + card.mNumber);
        }
    }

    VCard order[5];
    ETexasHandType type = ETexasHandType_HighCard;
    // With fewer than five different cards no test can complete its five.
    if (different >= 5) {
        const uint32_t d = lanes & 0x1fff, c = (lanes >> 16) & 0x1fff, h = (lanes >> 32) & 0x1fff,
                       s = (lanes >> 48) & 0x1fff;
        // Each mask has one bit per number held in at least two, three or four colours, so fours
        // is contained in threes and threes in pairs.
        const uint32_t pairs = (d & c) | (d & h) | (d & s) | (c & h) | (c & s) | (h & s);
        const uint32_t threes = (d & c & h) | (d & c & s) | (d & h & s) | (c & h & s);
        const uint32_t fours = d & c & h & s;

        // Royal flush (diamonds first), straight flush (spades first, then from the highest top),
        // flush (spades first): all need a colour with five cards.
        int flushColor = -1;
        if (const uint64_t five = LanesOfFive(lanes)) {
            constexpr uint32_t kRoyal = 0x1f00;  // 10 to A
            for (int color = ECardColor_Diamond; color <= ECardColor_Spade; ++color) {
                if (((lanes >> (color * 16)) & kRoyal) == kRoyal) {
                    info.HandType = ETexasHandType_RoyalFlush;
                    for (int i = 0; i < 5; ++i)
                        order[i] = VCard(static_cast<ECardColor>(color),
                                         static_cast<ECardNumber>(ECardNumber_A - i));
                    info.HandOrder.assign(order, order + 5);
                    return info;
                }
            }
            for (int color = ECardColor_Spade; color >= ECardColor_Diamond; --color) {
                if (!((five >> (color * 16)) & 0x10)) continue;
                // Keeps the first flush colour but goes on looking, since a lower colour may still
                // hold a straight flush.
                if (flushColor < 0) flushColor = color;
                const int top = StraightTop((lanes >> (color * 16)) & 0x1fff);
                if (top >= 0) {
                    info.HandType = ETexasHandType_StraightFlush;
                    for (int i = 0; i < 5; ++i)
                        order[i] = VCard(static_cast<ECardColor>(color),
                                         static_cast<ECardNumber>(StraightNumber(top, i)));
                    info.HandOrder.assign(order, order + 5);
                    return info;
                }
            }
        }
        int straightTop = -1;
        // Branches run from strong to weak and rely on the earlier ones having failed: without
        // fours, the cards of a number in threes are exactly three, and without threes each pair
        // is exactly two. At least five different cards guarantee enough kickers.
        if (fours) {
            type = ETexasHandType_FourKind;
            const CardBits four = NumberBits(TopBit(fours));
            TakeTop(set & ~four, 1, TakeTop(four, 4, order));
        } else if (threes && (pairs & ~(1u << TopBit(threes)))) {
            type = ETexasHandType_FullHouse;
            // Clearing the three's own bit from pairs leaves the real pairs and any second three,
            // which then gives its two highest colours: K K K 9 9 9 4 becomes K K K 9 9.
            const int three = TopBit(threes);
            TakeTop(set & NumberBits(TopBit(pairs & ~(1u << three))), 2,
                    TakeTop(set & NumberBits(three), 3, order));
        } else if (flushColor >= 0) {
            type = ETexasHandType_Flush;
            uint32_t numbers = (lanes >> (flushColor * 16)) & 0x1fff;
            for (int i = 0; i < 5; ++i) {
                const int number = TopBit(numbers);
                order[i] = VCard(static_cast<ECardColor>(flushColor), static_cast<ECardNumber>(number));
                numbers &= ~(1u << number);
            }
        } else if ((straightTop = StraightTop(d | c | h | s)) >= 0) {
            type = ETexasHandType_Straight;
            // A number of the run may be held in several colours; the highest one is taken.
            for (int i = 0; i < 5; ++i)
                order[i] = CardAt(TopBit(set & NumberBits(StraightNumber(straightTop, i))));
        } else if (threes) {
            type = ETexasHandType_ThreeKind;
            const CardBits three = set & NumberBits(TopBit(threes));
            TakeTop(set & ~three, 2, TakeTop(three, 3, order));
        } else if (pairs) {
            const CardBits first = set & NumberBits(TopBit(pairs));
            const uint32_t others = pairs & ~(1u << TopBit(pairs));
            if (others) {
                type = ETexasHandType_TwoPairs;
                const CardBits second = set & NumberBits(TopBit(others));
                TakeTop(set & ~(first | second), 1, TakeTop(second, 2, TakeTop(first, 2, order)));
            } else {
                type = ETexasHandType_OnePair;
                TakeTop(set & ~first, 3, TakeTop(first, 2, order));
            }
        } else if (different == cards.size()) {
            // Five different cards or more, all well-formed: the cards as given sort like the set.
            TakeTop(set, 5, order);
        } else {
            // The set has lost repeated or invalid cards, so the list itself is sorted. The ace of
            // spades twice with K 9 7 4 of mixed colours gives A A K 9 7, still a high card.
            HighCardOrder(cards, order);
        }
    } else {
        HighCardOrder(cards, order);
    }
    info.HandType = type;
    info.HandOrder.assign(order, order + 5);
    return info;
}

// The type decides first, then the values in HandOrder from the front; colours never break a tie.
// 9 9 K 8 2 beats 9 9 K 7 4 at the fourth card, and 5 4 3 2 A loses to 6 5 4 3 2 at the first.
// Only the length both orders share is compared.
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

// Ranks each list separately, so the two may differ in length.
ETexasHandCompare VTexasHelper::CompareHand(const std::vector<VCard>& a, const std::vector<VCard>& b) {
    return CompareHand(GetHandType(a), GetHandType(b));
}

// Ascending by value, then colour. Cards with an invalid number have value 0 and come first here,
// last in TexasSortCardsDesc; identical cards keep their order.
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

// The table is indexed by the enum value, so its order must follow ETexasHandType; the range check
// keeps other values from reading outside it.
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

// Writes the colour before the number, with single spaces between cards: the ace of spades and ten
// of hearts give "sA h10". An empty list gives an empty string.
std::string VTexasHelper::HandToString(const std::vector<VCard>& cards) {
    std::string text;
    for (size_t i = 0; i < cards.size(); ++i) {
        if (i > 0) text += ' ';
        text += GetCardColorName(cards[i].mColor);
        text += GetCardNumberName(cards[i].mNumber);
    }
    return text;
}
