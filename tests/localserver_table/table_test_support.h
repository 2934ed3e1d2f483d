#pragma once
// Helpers of the table tests: cards by name, a bank of plain counters, and picking packets of one kind
// out of a table's outbox.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Packets/VPlayerPackets.h"
#include "VCard.h"
#include "VServerTable.h"

// "Ah", "Td", "2c": number then colour (d c h s).
inline VCard Card(const std::string& name) {
    const std::string numbers = "23456789TJQKA";
    const std::string colours = "dchs";
    const size_t n = numbers.find(name.at(0));
    const size_t c = colours.find(name.at(1));
    EXPECT_TRUE(n != std::string::npos && c != std::string::npos && name.size() == 2) << name;
    return VCard(static_cast<ECardColor>(c), static_cast<ECardNumber>(n));
}

inline std::vector<VCard> Cards(const std::string& names) {
    std::vector<VCard> out;
    std::istringstream is(names);
    std::string one;
    while (is >> one) out.push_back(Card(one));
    return out;
}

inline std::string Text(const std::vector<VCard>& cards) {
    return VCardText(cards);
}

class CountingBank : public VServerTable::Bank {
public:
    int64_t TakeChips(VServerTable&, int32_t account, int64_t wanted) override {
        int64_t& g = gold[account];
        const int64_t got = std::min(g, wanted);
        g -= got;
        return got;
    }
    void CashOut(VServerTable&, int32_t account, int64_t chips) override { gold[account] += chips; }
    void Busted(VServerTable& table, int32_t account) override {
        busted.push_back(account);
        // As the server does: the relief offer goes out before the stand-up.
        table.PostTo(account, SCPBrokeSupplyNotify());
    }
    int64_t Total() const {
        int64_t t = 0;
        for (const auto& g : gold) t += g.second;
        return t;
    }
    std::map<int32_t, int64_t> gold;
    std::vector<int32_t> busted;
};

// Copies of the packets of one kind among the messages to one account, in order.
template <class X>
std::vector<X> Of(const std::vector<VTableMessage>& messages, int32_t account) {
    std::vector<X> out;
    for (const VTableMessage& m : messages) {
        if (m.account != account) continue;
        if (const auto* x = dynamic_cast<const X*>(m.packet.get())) out.push_back(*x);
    }
    return out;
}

// Everything a view holds, as one comparable text.
inline std::string Describe(const VTableView& v) {
    std::ostringstream os;
    os << "state " << v.state << " hand " << v.handNumber << " dealer " << v.dealerSlot << " sb "
       << v.smallBlindSlot << " bb " << v.bigBlindSlot << " turn " << v.turnSlot << " highest "
       << v.highestBet << " minraise " << v.minRaise << " pots";
    for (int64_t p : v.pots) os << ' ' << p;
    os << " board " << Text(v.board) << " in " << v.chipsIn << " out " << v.chipsOut;
    for (const VTableSeatView& s : v.seats) {
        os << " | seat " << s.slot << " #" << s.player.accountId << " chips " << s.chips << " bet "
           << s.streetBet << "/" << s.handBet << (s.inHand ? " in" : "") << (s.folded ? " folded" : "")
           << (s.allIn ? " allin" : "") << (s.left ? " left" : "") << " [" << Text(s.holeCards) << "]";
    }
    return os.str();
}
