// The fast hand ranking against the first, plain one (kept in reference_hand_type.cpp) on millions
// of seeded random hands, well-formed or not: the type and the five cards, colours included, must be
// the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "VTexasDefine.h"
#include "reference_hand_type.h"

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VT_SANITIZED_BUILD 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VT_SANITIZED_BUILD 1
#endif
// Sanitizer builds check the memory safety of the same code on a tenth of the hands.
#ifdef VT_SANITIZED_BUILD
constexpr int kHands = 100000;
#else
constexpr int kHands = 1000000;
#endif

std::string Describe(const std::vector<VCard>& cards) {
    std::string text;
    for (const VCard& card : cards) {
        text += "(" + std::to_string(card.mColor) + "," + std::to_string(card.mNumber) + ")";
    }
    return text;
}

// Same type and the same five cards, byte for byte; reports the first hand that differs.
bool SameAsReference(const std::vector<VCard>& cards) {
    const VTexasHandTypeInfo fast = VTexasHelper::GetHandType(cards);
    const VTexasHandTypeInfo plain = reference::GetHandType(cards);
    bool same = fast.HandType == plain.HandType && fast.HandOrder.size() == plain.HandOrder.size();
    for (size_t i = 0; same && i < fast.HandOrder.size(); ++i) {
        same = fast.HandOrder[i].mColor == plain.HandOrder[i].mColor &&
               fast.HandOrder[i].mNumber == plain.HandOrder[i].mNumber;
    }
    if (!same) {
        ADD_FAILURE() << "hand " << Describe(cards) << ": type " << fast.HandType << " "
                      << Describe(fast.HandOrder) << ", expected type " << plain.HandType << " "
                      << Describe(plain.HandOrder);
    }
    return same;
}

std::vector<VCard> Deck() {
    std::vector<VCard> deck;
    for (int color = 0; color < 4; ++color) {
        for (int number = 0; number < 13; ++number) {
            deck.emplace_back(static_cast<ECardColor>(color), static_cast<ECardNumber>(number));
        }
    }
    return deck;
}

// Deals hands of `size` different cards from a shuffled deck (a partial shuffle per hand).
void CheckDealtHands(int size, int count, uint32_t seed) {
    std::vector<VCard> deck = Deck();
    std::mt19937 rng(seed);
    std::vector<VCard> hand(size);
    for (int n = 0; n < count; ++n) {
        for (int i = 0; i < size; ++i) {
            std::swap(deck[i], deck[i + rng() % (52 - i)]);
            hand[i] = deck[i];
        }
        if (!SameAsReference(hand)) return;
    }
}

}  // namespace

TEST(HandRankingOracle, DealtHandsOfFiveSixAndSevenCardsMatchThePlainRanking) {
    CheckDealtHands(5, kHands / 2, 1);
    CheckDealtHands(6, kHands, 2);
    CheckDealtHands(7, 2 * kHands, 3);
}

// Hands drawn from a small range of numbers, so that pairs, sets, fours, full houses and straights
// come often and in every combination, not only as often as a fair deal brings them; one in ten has
// eight to sixteen cards, where two colours can hold five each.
TEST(HandRankingOracle, CrowdedHandsMatchThePlainRanking) {
    std::mt19937 rng(4);
    for (int n = 0; n < kHands; ++n) {
        const int size = n % 10 == 0 ? 8 + static_cast<int>(rng() % 9) : 5 + static_cast<int>(rng() % 3);
        const int low = static_cast<int>(rng() % 13);
        const int span = 4 + static_cast<int>(rng() % 4);
        std::vector<VCard> hand;
        for (int i = 0; i < size; ++i) {
            int number = low + static_cast<int>(rng() % span);
            if (number > 12) number -= 13;  // wraps past the ace so wheels come up too
            hand.emplace_back(static_cast<ECardColor>(rng() % 4), static_cast<ECardNumber>(number));
        }
        if (!SameAsReference(hand)) return;
    }
}

// Repeated cards, default cards, colours and numbers outside the deck, and hands of up to twelve
// cards: the tests skip what is no card, the high-card fallback keeps it.
TEST(HandRankingOracle, HandsWithRepeatedAndInvalidCardsMatchThePlainRanking) {
    std::mt19937 rng(5);
    for (int n = 0; n < kHands; ++n) {
        const int size = 5 + static_cast<int>(rng() % (n % 10 == 0 ? 8 : 3));
        std::vector<VCard> hand;
        for (int i = 0; i < size; ++i) {
            const uint32_t kind = rng() % 16;
            if (kind == 0) {
                hand.emplace_back();
            } else if (kind == 1) {
                hand.emplace_back(static_cast<ECardColor>(rng() % 256), static_cast<ECardNumber>(rng() % 16));
            } else if (kind == 2 && i > 0) {
                hand.push_back(hand[rng() % i]);
            } else {
                hand.emplace_back(static_cast<ECardColor>(rng() % 4), static_cast<ECardNumber>(rng() % 13));
            }
        }
        if (!SameAsReference(hand)) return;
    }
}

// Every five-card hand of the deck, once (in sanitizer builds those with one of a few first cards).
TEST(HandRankingOracle, EveryFiveCardHandMatchesThePlainRanking) {
    const std::vector<VCard> deck = Deck();
    std::vector<VCard> hand(5);
    for (int a = 0; a < 52; a += 1000000 / kHands)
        for (int b = a + 1; b < 52; ++b)
            for (int c = b + 1; c < 52; ++c)
                for (int d = c + 1; d < 52; ++d)
                    for (int e = d + 1; e < 52; ++e) {
                        hand = {deck[a], deck[b], deck[c], deck[d], deck[e]};
                        if (!SameAsReference(hand)) return;
                    }
}
