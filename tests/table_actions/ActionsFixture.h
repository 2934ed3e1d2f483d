#pragma once
// The table screen on the stand-in (ScreenFixture) with the game object's session connected to a
// loopback peer, so that every request the action panel sends can be read back as the bytes that
// went on the wire, in order. The server's packets still reach the table module through its handlers.
#include <initializer_list>
#include <string>
#include <vector>

#include "ScreenFixture.h"
#include "VSessionPeer.h"

class ActionsFixture : public ScreenFixture {
public:
    using Bytes = VSessionPeer::Bytes;
    static constexpr int kLocal = 3;

    void SetUp() override {
        ScreenFixture::SetUp();
        ASSERT_TRUE(peer.Connect());
    }

    // ---- the requests as the server reads them: length, opcode, then the fields, little-endian ----
    static Bytes FoldBytes() { return {4, 0, 0x6c, 0xe4}; }
    static Bytes CheckBytes() { return {4, 0, 0x1b, 0x79}; }
    static Bytes CallBytes() { return {4, 0, 0x20, 0xc2}; }
    static Bytes RaiseBytes(long long by) {
        Bytes b = {12, 0, 0xbb, 0xb3};
        const auto u = static_cast<unsigned long long>(by);
        for (int i = 0; i < 8; ++i) b.push_back(static_cast<unsigned char>(u >> (8 * i)));
        return b;
    }
    static std::string Hex(const Bytes& b) {
        static const char* digits = "0123456789abcdef";
        std::string s;
        for (unsigned char c : b) {
            if (!s.empty()) s += ' ';
            s += digits[c >> 4];
            s += digits[c & 15];
        }
        return s;
    }
    // The session sent exactly these requests since the last look, in this order.
    void ExpectSent(const std::vector<Bytes>& wanted) {
        for (const Bytes& w : wanted) {
            const std::optional<Bytes> got = peer.NextPacket();
            ASSERT_TRUE(got.has_value()) << "nothing where " << Hex(w) << " was due";
            EXPECT_EQ(Hex(*got), Hex(w));
        }
        EXPECT_TRUE(peer.NothingSentBeforeFence()) << "a request more than expected";
    }
    void ExpectNothingSent() { ExpectSent({}); }

    // ---- the panel ----
    static stage::Node* Root() { return View()->GetRootPanel(); }
    static stage::ui::Widget* W(const std::string& path) {
        return stage::test::find<stage::ui::Widget>(Root(), path);
    }
    // Shown with every parent up to the screen.
    static bool Shown(const std::string& path) {
        stage::Node* n = stage::test::find(Root(), path);
        if (!n) return false;
        for (; n && n != View(); n = n->getParent())
            if (!n->isVisible()) return false;
        return n == View();
    }
    static bool Enabled(const std::string& path) {
        stage::ui::Widget* w = W(path);
        return w && w->isEnabled();
    }
    static bool Selected(int box) {
        return stage::test::find<stage::ui::CheckBox>(Root(), BoxPath(box))->isSelected();
    }
    static std::string TextOf(const std::string& path) {
        stage::Node* n = stage::test::find(Root(), path);
        if (auto* t = dynamic_cast<stage::ui::Text*>(n)) return t->getString();
        if (auto* t = dynamic_cast<stage::ui::TextBMFont*>(n)) return t->getString();
        return "<no label>";
    }
    static bool Click(const std::string& path) { return stage::test::click(Root(), path); }
    static stage::ui::Slider* Slider() { return stage::test::find<stage::ui::Slider>(Root(), kSlider); }
    static bool MoveSlider(int percent) { return stage::test::moveSlider(Slider(), percent); }

    static constexpr const char* kQuick = "nd_bottom_button/nd_quick_bet/";
    static constexpr const char* kOps = "nd_bottom_button/nd_operator_btns/";
    static constexpr const char* kSlider = "nd_rise_ex/Slider_rise";
    static std::string Quick(const char* name) { return std::string(kQuick) + name; }
    static std::string Op(const char* name) { return std::string(kOps) + name; }
    static std::string BoxPath(int box) {
        static const char* names[] = {"CheckBox_Check_Fold", "CheckBox_follow_see", "CheckBox_CallAny"};
        return Op(names[box]);
    }

    // ---- a table in the middle of a hand ----
    // Nine seats, the local player at 3 and others at 0 and 5, all in the hand; the snapshot gives the
    // street bets, the pots, the stacks and whose turn it is.
    struct Situation {
        int bigBlind = 100;
        int state = 3;  // 2 before the flop, 3 the flop, 4 the turn
        std::vector<long long> pots;
        long long selfBet = 0;
        long long bet0 = 0;  // seat 0's street bet (usually the highest)
        long long bet5 = 0;
        long long chips = 1000;  // the local seat's
        long long otherChips = 5000;
        int turn = kLocal;
    };
    static VTexasGameTableSnapshot MidHand(const Situation& at) {
        VTexasGameTableSnapshot s = Table(9, kLocal, {0, 5});
        s.BigBlind = at.bigBlind;
        s.StateType = at.state;
        s.DealerSlot = 0;
        s.Pots.assign(at.pots.begin(), at.pots.end());
        s.TurnSlot = at.turn;
        s.TurnTimeLeft = 15;
        for (VTexasGamePlayerData& p : s.Players) {
            p.Playing = true;
            p.HandCards = std::vector<VCard>(2);
            const long long chips = p.Slot == kLocal ? at.chips : at.otherChips;
            p.Player.Chip = chips;
            p.SeatChip = chips;
            p.StreetBet = p.Slot == kLocal ? at.selfBet : p.Slot == 0 ? at.bet0 : at.bet5;
        }
        return s;
    }

protected:
    VSessionPeer peer;
};
