#pragma once
// One card, also its 2-byte wire form: colour byte, then number byte.
#include <cstdint>
#include <string>
#include <vector>

#include "PacketBase/VFields.h"

enum ECardColor : uint8_t {
    ECardColor_Diamond = 0,
    ECardColor_Club = 1,
    ECardColor_Heart = 2,
    ECardColor_Spade = 3,
    ECardColor_None = 4,
};

enum ECardNumber : uint8_t {
    ECardNumber_2 = 0,
    ECardNumber_3,
    ECardNumber_4,
    ECardNumber_5,
    ECardNumber_6,
    ECardNumber_7,
    ECardNumber_8,
    ECardNumber_9,
    ECardNumber_10,
    ECardNumber_J,
    ECardNumber_Q,
    ECardNumber_K,
    ECardNumber_A,
    ECardNumber_None = 13,
};

struct VCard {
    ECardColor mColor = ECardColor_None;
    ECardNumber mNumber = ECardNumber_None;

    VCard() = default;
    VCard(ECardColor color, ECardNumber number) : mColor(color), mNumber(number) {}
    bool IsValid() const { return mNumber != ECardNumber_None; }

    V_FIELDS(mColor, mNumber)
};
static_assert(sizeof(VCard) == 2, "a card is two bytes in memory and on the wire");

// "Ah Td 2c": number then colour (d c h s); "?" for an unknown number or colour. For logs and tests.
inline std::string VCardText(const std::vector<VCard>& cards) {
    static const char kNumbers[] = "23456789TJQKA?";
    static const char kColours[] = "dchs?";
    std::string out;
    for (const VCard& c : cards) {
        if (!out.empty()) out += ' ';
        out += kNumbers[c.mNumber <= 13 ? c.mNumber : 13];
        out += kColours[c.mColor <= 4 ? c.mColor : 4];
    }
    return out;
}
