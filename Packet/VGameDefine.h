#pragma once
// Cards, seats and the card matrix the hand tests scan.
#include <vector>

#include "VCard.h"

// Presence flags of the 52 cards, indexed [colour][number]. Every scan walks numbers from the ace down
// and, within one number, colours from spades down to diamonds, so "highest" always means the highest
// number and, among equal numbers, the highest colour.
class VCardsFormation {
public:
    VCardsFormation() { Clear(); }

    // Adds the well-formed cards; anything else is skipped, and a card given twice counts once.
    void Init(const std::vector<VCard>& cards);
    void Clear();
    bool Has(ECardColor color, ECardNumber number) const;
    void Erase(const VCard& card);
    void Erase(const std::vector<VCard>& cards);

    // The n highest cards of one colour, or none when it has fewer.
    std::vector<VCard> GetMaxCardsSameColor(ECardColor color, int n) const;
    // Five cards of one colour from top down (top "5" ends with the ace), or none.
    std::vector<VCard> GetStraightFlush(ECardColor color, ECardNumber top) const;
    std::vector<VCard> GetMaxStraightFlush() const;
    // Five numbers from top down, each as its highest-colour card, or none.
    std::vector<VCard> GetStraight(ECardNumber top) const;
    std::vector<VCard> GetMaxStraight() const;
    // The highest card; an invalid card when the matrix is empty.
    VCard GetMaxCard() const;
    // The n highest cards, or none when there are fewer.
    std::vector<VCard> GetMaxCards(int n) const;
    // The highest-colour card of a number; an invalid card when there is none.
    VCard GetCardsSameNumber(ECardNumber number) const;
    // The n highest-colour cards of a number, or none when it has fewer.
    std::vector<VCard> GetCardsSameNumber(ECardNumber number, int n) const;
    // The n highest-colour cards of the highest number that has n, or none.
    std::vector<VCard> GetMaxSameNumberCards(int n) const;

    // The number below, the ace being below the deuce; an invalid number has none and stays as it is.
    static ECardNumber NumberBelow(ECardNumber number);

private:
    bool mFlags[4][13];
};

class VGameHelper {
public:
    // The display position of a server seat when the reference seat is shown at position 0;
    // -1 when there is no such position (no seats, or a seat outside the table).
    static int SlotToViewIndex(int seat, int referenceSeat, int seatCount);
    // The seat after `seat`; -1 when there is none.
    static int NextSlot(int seat, int seatCount);
};
