/*
 * Keeps a hand as one presence flag per colour and number and answers poker questions by scanning
 * those flags; it also does seat arithmetic for a round table. Init adds flags, Erase and Clear
 * remove them, and the Get scans only read, so a caller can take out cards already used and ask
 * again. The straight scans start at a top number and step down with NumberBelow. The seat
 * functions touch no flags and share Position.
 */
#include "VGameDefine.h"

#include <cstdint>
#include <cstring>

namespace {
// Init, Has and Erase call this before indexing: the None values, colour 4 and number 13, lie just
// past the 4 by 13 flags.
bool InRange(int color, int number) {
    return color >= ECardColor_Diamond && color <= ECardColor_Spade && number >= ECardNumber_2 &&
           number <= ECardNumber_A;
}

// Numbers from the ace down to the deuce.
constexpr ECardNumber kNumbersDown[13] = {
    ECardNumber_A, ECardNumber_K, ECardNumber_Q, ECardNumber_J, ECardNumber_10, ECardNumber_9, ECardNumber_8,
    ECardNumber_7, ECardNumber_6, ECardNumber_5, ECardNumber_4, ECardNumber_3,  ECardNumber_2,
};
constexpr ECardColor kColorsDown[4] = {ECardColor_Spade, ECardColor_Heart, ECardColor_Club,
                                       ECardColor_Diamond};

// Tops of the ten straights, from the ace-high one down to the wheel.
constexpr int kStraightTops = 10;

// The position of a result in 0..count-1, or -1.
int Position(int64_t value, int count) {
    // count must be above 0, which both callers check. The remainder keeps the sign of value, so
    // -1 with 9 seats stays -1 and is refused, not wrapped to 8.
    const int64_t position = value % count;
    return position >= 0 && position < count ? static_cast<int>(position) : -1;
}
}  // namespace

// Earlier flags stay set, so a hand can be built over several calls; call Clear before starting a
// new one.
void VCardsFormation::Init(const std::vector<VCard>& cards) {
    for (const VCard& card : cards) {
        if (InRange(card.mColor, card.mNumber)) mFlags[card.mColor][card.mNumber] = true;
    }
}

void VCardsFormation::Clear() {
    // The constructor relies on this, as the array has no initial values of its own.
    std::memset(mFlags, 0, sizeof(mFlags));
}

bool VCardsFormation::Has(ECardColor color, ECardNumber number) const {
    return InRange(color, number) && mFlags[color][number];
}

void VCardsFormation::Erase(const VCard& card) {
    if (InRange(card.mColor, card.mNumber)) mFlags[card.mColor][card.mNumber] = false;
}

void VCardsFormation::Erase(const std::vector<VCard>& cards) {
    for (const VCard& card : cards) Erase(card);
}

ECardNumber VCardsFormation::NumberBelow(ECardNumber number) {
    // The wrap lets the wheel run 5 4 3 2 A, as codes 3 2 1 0 12.
    if (number == ECardNumber_2) return ECardNumber_A;
    if (number > ECardNumber_2 && number <= ECardNumber_A) return static_cast<ECardNumber>(number - 1);
    return number;
}

// The scans count before they collect: most of them fail, and a failure should not allocate.

std::vector<VCard> VCardsFormation::GetMaxCardsSameColor(ECardColor color, int n) const {
    int have = 0;
    for (ECardNumber number : kNumbersDown) have += Has(color, number);
    // A negative n must stop here, since reserve would take it as a huge size.
    if (have < n || n <= 0) return {};
    std::vector<VCard> found;
    found.reserve(n);
    for (ECardNumber number : kNumbersDown) {
        if (static_cast<int>(found.size()) >= n) break;
        if (Has(color, number)) found.emplace_back(color, number);
    }
    return found;
}

std::vector<VCard> VCardsFormation::GetStraightFlush(ECardColor color, ECardNumber top) const {
    // These tops would wrap past the ace: 4 would give 4 3 2 A K.
    if (top == ECardNumber_2 || top == ECardNumber_3 || top == ECardNumber_4) return {};
    ECardNumber number = top;
    for (int i = 0; i < 5; ++i, number = NumberBelow(number)) {
        if (!Has(color, number)) return {};
    }
    std::vector<VCard> found;
    found.reserve(5);
    number = top;
    for (int i = 0; i < 5; ++i, number = NumberBelow(number)) found.emplace_back(color, number);
    return found;
}

std::vector<VCard> VCardsFormation::GetMaxStraightFlush() const {
    for (ECardColor color : kColorsDown) {
        for (int i = 0; i < kStraightTops; ++i) {
            std::vector<VCard> found = GetStraightFlush(color, kNumbersDown[i]);
            if (!found.empty()) return found;
        }
    }
    return {};
}

std::vector<VCard> VCardsFormation::GetStraight(ECardNumber top) const {
    if (top == ECardNumber_2 || top == ECardNumber_3 || top == ECardNumber_4) return {};
    VCard cards[5];
    ECardNumber number = top;
    for (int i = 0; i < 5; ++i, number = NumberBelow(number)) {
        // Each number picks its colour alone. With 9 to 5 of hearts plus the nine of spades, the
        // spade nine is returned, so a straight flush has to be asked for separately.
        cards[i] = GetCardsSameNumber(number);
        if (!cards[i].IsValid()) return {};
    }
    return std::vector<VCard>(cards, cards + 5);
}

std::vector<VCard> VCardsFormation::GetMaxStraight() const {
    for (int i = 0; i < kStraightTops; ++i) {
        std::vector<VCard> found = GetStraight(kNumbersDown[i]);
        if (!found.empty()) return found;
    }
    return {};
}

VCard VCardsFormation::GetMaxCard() const {
    for (ECardNumber number : kNumbersDown) {
        const VCard card = GetCardsSameNumber(number);
        if (card.IsValid()) return card;
    }
    return VCard();
}

std::vector<VCard> VCardsFormation::GetMaxCards(int n) const {
    int have = 0;
    for (const auto& row : mFlags) {
        for (bool flag : row) have += flag;
    }
    if (have < n || n <= 0) return {};
    std::vector<VCard> found;
    found.reserve(n);
    for (ECardNumber number : kNumbersDown) {
        for (ECardColor color : kColorsDown) {
            // Tested per card, so the cut may fall inside a number: three aces with n = 2 give the
            // two of highest colour.
            if (static_cast<int>(found.size()) >= n) return found;
            if (Has(color, number)) found.emplace_back(color, number);
        }
    }
    return found;
}

VCard VCardsFormation::GetCardsSameNumber(ECardNumber number) const {
    for (ECardColor color : kColorsDown) {
        if (Has(color, number)) return VCard(color, number);
    }
    return VCard();
}

std::vector<VCard> VCardsFormation::GetCardsSameNumber(ECardNumber number, int n) const {
    int have = 0;
    for (ECardColor color : kColorsDown) have += Has(color, number);
    if (have < n || n <= 0) return {};
    std::vector<VCard> found;
    found.reserve(n);
    for (ECardColor color : kColorsDown) {
        if (static_cast<int>(found.size()) >= n) break;
        if (Has(color, number)) found.emplace_back(color, number);
    }
    return found;
}

// n is a minimum, not an exact count: K K K Q Q with n = 2 gives two kings. To find the pair
// beside a triple, erase the triple first.
std::vector<VCard> VCardsFormation::GetMaxSameNumberCards(int n) const {
    for (ECardNumber number : kNumbersDown) {
        std::vector<VCard> found = GetCardsSameNumber(number, n);
        if (!found.empty()) return found;
    }
    return {};
}

// Seats and counts come from the server as sent: work in 64 bits so no sum overflows, and answer -1
// rather than divide by zero or hand back a negative position.
int VGameHelper::SlotToViewIndex(int seat, int referenceSeat, int seatCount) {
    if (seatCount <= 0) return -1;
    // Adding seatCount first keeps seats before the reference positive: with 9 seats and reference
    // 5, seat 2 gives 6 and seat 7 gives 11, which becomes 2.
    return Position(int64_t{seatCount} + seat - referenceSeat, seatCount);
}

int VGameHelper::NextSlot(int seat, int seatCount) {
    if (seatCount <= 0) return -1;
    // The last seat wraps to the first: seat 8 of 9 gives 0.
    return Position(int64_t{seat} + 1, seatCount);
}
