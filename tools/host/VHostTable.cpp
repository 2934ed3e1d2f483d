/*
 * Turns the table module's events into log lines and into the state a script polls. The
 * constructor hooks a lambda to each event with `this` as the key, and the destructor takes them
 * off again. A result event fills mPendingWinners, chip updates empty it, and AfterFrame then
 * records the hand, so AfterFrame has to run after the frame's events. A snapshot of another room
 * resets the per-table counts. The free functions stand apart from the class: they read a server's
 * log line into the same kind of record that AfterFrame builds, and list where two records differ.
 */
#include "VHostTable.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "Modules/VGameModule.h"
#include "Stage/Log.h"

namespace {

VGameModule* M() {
    return VGameModule::Inst();
}

std::string Chips(long long chips) {
    return std::to_string(chips);
}

// Reads "<word> <number>" at `at`, moving past it; false when the text is not there.
bool Expect(const std::string& line, size_t& at, const std::string& word) {
    // `at` moves only past text that matched, so it stays within the line and compare does not
    // throw. At the very end the remaining text is empty and the match fails.
    if (line.compare(at, word.size(), word) != 0) return false;
    at += word.size();
    return true;
}
bool Number(const std::string& line, size_t& at, long long& value) {
    const char* begin = line.c_str() + at;
    char* end = nullptr;
    // strtoll would skip spaces and take a plus sign, so the first character is checked here: a
    // digit or a minus only. The end of the line is a zero byte and fails too. A minus without a
    // digit passes this test but leaves end at begin below.
    if (*begin < '0' || *begin > '9') {
        if (*begin != '-') return false;
    }
    value = std::strtoll(begin, &end, 10);
    if (end == begin) return false;
    at += static_cast<size_t>(end - begin);
    return true;
}

}  // namespace

std::string VSettledHand::Describe() const {
    std::string out = "pots " + std::to_string(pots);
    for (const auto& s : seats)
        out += ", seat " + std::to_string(s.first) + " #" + std::to_string(s.second.account) + " chips " +
               std::to_string(s.second.chips);
    return out;
}

bool VParseSettledHand(const std::string& line, VSettledHand& out) {
    const size_t start = line.find("table ");
    // Starting at the found text skips whatever the log puts in front. The 6 added next is the
    // length of "table " with its space.
    if (start == std::string::npos) return false;
    size_t at = start + 6;
    long long table = 0, hand = 0, pots = 0;
    if (!Number(line, at, table) || !Expect(line, at, " hand ") || !Number(line, at, hand) ||
        !Expect(line, at, " settled: pots ") || !Number(line, at, pots))
        return false;
    // Filled locally and copied to `out` at the end, so a line that breaks off halfway leaves the
    // caller's record as it was.
    VSettledHand h;
    h.table = static_cast<int32_t>(table);
    h.hand = static_cast<int>(hand);
    h.pots = pots;
    // One round per seat, until the line is used up. For ", seat 0 #10001 chips 1980" it stores
    // account 10001 and 1980 chips under key 0. Text left over after the last seat fails the next
    // Expect, so the line is refused as a whole. A seat named twice keeps its later values.
    while (at < line.size()) {
        long long slot = 0, account = 0, chips = 0;
        if (!Expect(line, at, ", seat ") || !Number(line, at, slot) || !Expect(line, at, " #") ||
            !Number(line, at, account) || !Expect(line, at, " chips ") || !Number(line, at, chips))
            return false;
        h.seats[static_cast<int>(slot)] = {static_cast<int32_t>(account), chips};
    }
    out = h;
    return true;
}

// The hand numbers are not compared, because each side counts for itself. The first loop goes over
// the server's seats and finds missing or differing ones, the second finds seats that only the
// client has. A client with 1980 chips in seat 2 where the server has 2000 gives "seat 2 chips
// 1980 against 2000".
std::string VCompareSettledHands(const VSettledHand& client, const VSettledHand& server) {
    std::ostringstream d;
    if (client.table != server.table) d << "table " << client.table << " against " << server.table << "; ";
    if (client.pots != server.pots) d << "pots " << client.pots << " against " << server.pots << "; ";
    for (const auto& s : server.seats) {
        auto c = client.seats.find(s.first);
        if (c == client.seats.end()) {
            d << "seat " << s.first << " is empty, the server has #" << s.second.account << " there; ";
            continue;
        }
        if (c->second.account != s.second.account)
            d << "seat " << s.first << " #" << c->second.account << " against #" << s.second.account << "; ";
        if (c->second.chips != s.second.chips)
            d << "seat " << s.first << " chips " << c->second.chips << " against " << s.second.chips << "; ";
    }
    for (const auto& c : client.seats)
        if (!server.seats.count(c.first)) d << "seat " << c.first << " should be empty; ";
    std::string text = d.str();
    // Each phrase ends in "; ", so the last two characters are cut. With no difference the text is
    // empty and stays so.
    if (text.size() >= 2) text.resize(text.size() - 2);
    return text;
}

// ParseAction compares against these words, so changing one here also changes what a script has to
// write.
const char* VHostTable::ActionName(Action action) {
    switch (action) {
        case None:
            return "none";
        case Check:
            return "check";
        case Call:
            return "call";
        case Raise:
            return "raise";
        case AllIn:
            return "allin";
        case Fold:
            return "fold";
    }
    return "none";
}

bool VHostTable::ParseAction(const std::string& word, Action& action) {
    // None is left out of the list, so the word "none" is refused. `action` keeps its value when
    // no word fits.
    for (Action a : {Check, Call, Raise, AllIn, Fold})
        if (word == ActionName(a)) {
            action = a;
            return true;
        }
    return false;
}

void VHostTable::Say(const std::string& text) const {
    // The text goes through "%s" because it can hold player names and chat, where a percent sign
    // would otherwise be read as a format.
    stage::logWithTag(stage::LogLevel::Info, "host", "%s", text.c_str());
}

std::string VHostTable::Who(int slot) const {
    const std::string name = M()->GetPlayerName(slot);
    // The test for slot >= 0 matters when there is no local seat: a negative slot could equal a
    // negative LocalSlot() and be called "you".
    const bool local = slot >= 0 && slot == LocalSlot();
    return "seat " + std::to_string(slot) + (local ? " (you)" : name.empty() ? "" : " (" + name + ")");
}

int VHostTable::LocalSlot() const {
    // Read from the snapshot at each call instead of being kept here, so it follows the module
    // when the seat changes.
    return M()->GetSnapshot().LocalSlot;
}

VHostTable::VHostTable() {
    // The lambdas capture `this`, so the object must stay where it is while they are hooked; the
    // header forbids copying it. An event added here needs its Remove in the destructor.
    VGameModule* m = M();
    m->mOpenGameViewEvent.Add([this] { Say("table screen opened"); }, this);
    m->mCloseGameViewEvent.Add(
        [this] {
            // Zero stands for no table, so closing the screen twice logs once. Since mTableId goes
            // back to zero, entering the same room again counts as a new table in OnSnapshot and
            // resets the counts.
            if (mTableId == 0) return;
            Say("table screen closed: left table " + std::to_string(mTableId));
            mTableId = 0;
            mTurnPending = false;
            mHandRunning = false;
            mPendingWinners.clear();
        },
        this);
    m->mTableSnapshotEvent.Add([this](const VTexasGameTableSnapshot&) { OnSnapshot(); }, this);
    m->mPlayerSitDownEvent.Add(
        [this](const VGamePlayerData& player, int slot, float) {
            Say(Who(slot) + " sits down with " + Chips(player.Chip) + " chips" +
                (slot == LocalSlot() ? "" : ": " + player.Base.Name));
        },
        this);
    m->mPlayerStandUpEvent.Add(
        [this](int slot, signed char reason) {
            Say(Who(slot) + " stands up (reason " + std::to_string(reason) + ")");
            // Without a seat there is no turn left to wait for.
            if (slot == LocalSlot()) mTurnPending = false;
        },
        this);
    m->mRoundCountDownEvent.Add(
        [this](int seconds) { Say("next hand in " + std::to_string(seconds) + " s"); }, this);
    m->mPreFlopEvent.Add(
        [this](const std::vector<VCard>& cards, const std::vector<int>& slots, const std::vector<int>& blinds,
               int bigBlind) {
            // A new deal drops what is left of the previous hand. If a winner's chip update never
            // came, that hand is not counted as settled, and the new one does not wait for its
            // winners.
            ++mHandsDealt;
            mHandRunning = true;
            mResultSeen = false;
            mPendingWinners.clear();
            mTurnPending = false;
            std::ostringstream os;
            os << "hand dealt to " << slots.size() << " seats";
            // The three entries are the dealer, the small blind and the big blind seat. The small
            // blind is printed as half the big one, so 20 shows as 10/20. With another number of
            // entries this part is left out.
            if (blinds.size() == 3)
                os << ", dealer seat " << blinds[0] << ", blinds " << bigBlind / 2 << "/" << bigBlind
                   << " from seats " << blinds[1] << " and " << blinds[2];
            const bool dealtIn =
                std::find(slots.begin(), slots.end(), LocalSlot()) != slots.end() && LocalSlot() >= 0;
            os << (dealtIn ? "; your cards " + VCardText(cards) : std::string("; you are watching"));
            Say(os.str());
        },
        this);
    m->mFlopRoundEvent.Add([this](const std::vector<VCard>& cards) { Say("flop: " + VCardText(cards)); },
                           this);
    m->mTurnRoundEvent.Add([this](const VCard& card) { Say("turn: " + VCardText({card})); }, this);
    m->mRiverRoundEvent.Add([this](const VCard& card) { Say("river: " + VCardText({card})); }, this);
    m->mPollingMenuEvent.Add(
        [this](int slot, int timeLeft) {
            if (slot != LocalSlot()) return;
            mTurnPending = true;
            // mNow is the sum of the frame times so far, so the turn clock is measured in frame
            // time and OnLocalAction can compare against it.
            mTurnGivenAt = mNow;
            mTurnSeconds = timeLeft;
            const VTableHand& hand = M()->GetHand();
            long long highest = 0;
            for (long long bet : hand.StreetBets) highest = std::max(highest, bet);
            // What is missing to the highest bet of the street. With bets of 20 and 60 and 20 from
            // the local seat, 40 is to call. `highest` starts at zero, so a street without bets
            // leaves nothing to call.
            const long long toCall = highest - hand.GetStreetBet(slot);
            const VTexasGamePlayerData* me = M()->GetPlayerData(slot);
            Say("your turn (" + std::to_string(timeLeft) +
                " s): " + (toCall > 0 ? Chips(toCall) + " to call" : std::string("nothing to call")) + ", " +
                Chips(me ? me->SeatChip : 0) + " chips");
        },
        this);
    m->mTexasCallEvent.Add(
        [this](int slot, long long bet, long long total) {
            const VTexasGamePlayerData* p = M()->GetPlayerData(slot);
            // The call event has no all-in mark of its own, so it is told by the seat having no
            // chips left in the module's data. An unknown player counts as a plain call. The raise
            // handler below works the same way.
            const bool allIn = p && p->SeatChip == 0;
            Say(Who(slot) + (allIn ? " calls all-in " : " calls ") + Chips(bet) + " (" + Chips(total) +
                " in front)");
            OnLocalAction(slot, allIn ? AllIn : Call);
        },
        this);
    m->mTexasCheckEvent.Add(
        [this](int slot) {
            Say(Who(slot) + " checks");
            OnLocalAction(slot, Check);
        },
        this);
    m->mTexasFoldEvent.Add(
        [this](int slot) {
            Say(Who(slot) + " folds");
            OnLocalAction(slot, Fold);
        },
        this);
    m->mTexasRaiseEvent.Add(
        [this](int slot, long long bet, long long total) {
            const VTexasGamePlayerData* p = M()->GetPlayerData(slot);
            const bool allIn = p && p->SeatChip == 0;
            Say(Who(slot) + (allIn ? " goes all-in to " : " raises to ") + Chips(total) + " (puts in " +
                Chips(bet) + ")");
            OnLocalAction(slot, allIn ? AllIn : Raise);
        },
        this);
    m->mUpdatePotsEvent.Add(
        [this](const std::vector<long long>& pots) {
            std::string text = "pots:";
            for (long long p : pots) text += " " + Chips(p);
            Say(text);
        },
        this);
    m->mPlayerHandsEvent.Add(
        [this](const std::vector<VTexasGamePlayerHand>& hands) {
            for (const VTexasGamePlayerHand& h : hands) Say(Who(h.Slot) + " shows " + VCardText(h.HandCards));
        },
        this);
    m->mRoundResultEvent.Add(
        [this](const std::vector<VTexasRoundResultItem>& items, const std::vector<VTexasPotResult>& pots) {
            // The hand is over for play but not yet recorded: mResultSeen tells AfterFrame to wait
            // until mPendingWinners is empty.
            mHandRunning = false;
            mResultSeen = true;
            mTurnPending = false;
            mPendingWinners.clear();
            mResultPots = 0;
            int index = 0;
            for (const VTexasPotResult& pot : pots) {
                mResultPots += pot.Chip;
                std::string text =
                    "result: pot " + std::to_string(++index) + " of " + Chips(pot.Chip) + " to";
                for (const VPotItem& w : pot.Winners) {
                    text += " " + Who(w.Slot) + " " + Chips(w.Chip);
                    // A seat that wins several pots is listed once, and one that gets nothing is
                    // not waited for. Pots of 300 and 100 that both go to seat 2 make mResultPots
                    // 400 and leave one entry, for seat 2.
                    if (w.Chip > 0 && std::find(mPendingWinners.begin(), mPendingWinners.end(), w.Slot) ==
                                          mPendingWinners.end())
                        mPendingWinners.push_back(w.Slot);
                }
                Say(text);
            }
            for (const VTexasRoundResultItem& item : items) {
                // A loss brings its own minus sign from Chips, so only a gain or zero gets a plus.
                std::string text =
                    "result: " + Who(item.Slot) + (item.WinChip >= 0 ? " +" : " ") + Chips(item.WinChip);
                if (!item.BestCards.empty()) text += " with " + VCardText(item.BestCards);
                Say(text);
            }
        },
        this);
    m->mPlayerChipUpdateEvent.Add(
        [this](int slot, long long) {
            // Chip updates before the result belong to other changes, not to the pay-out, so they
            // must not strike a winner off. A seat that is not in the list changes nothing.
            if (!mResultSeen) return;
            mPendingWinners.erase(std::remove(mPendingWinners.begin(), mPendingWinners.end(), slot),
                                  mPendingWinners.end());
        },
        this);
    m->mChatTextEvent.Add(
        [this](int slot, const std::string& name, int index, const std::string& text, int) {
            // An index of zero or more means one of the quick texts, and the number is logged in
            // place of the text. The counters for the local seat's texts and faces run on from
            // table to table.
            Say("chat from " + Who(slot) + (slot == LocalSlot() ? "" : " " + name) + ": " +
                (index >= 0 ? "quick text " + std::to_string(index) : "\"" + text + "\""));
            if (slot == LocalSlot()) ++mLocalTexts;
        },
        this);
    m->mChatFaceEvent.Add(
        [this](int slot, const std::string& face) {
            Say("face from " + Who(slot) + ": " + face);
            if (slot == LocalSlot()) ++mLocalFaces;
        },
        this);
    m->mPlayerLeaveEvent.Add([this](int slot) { Say(Who(slot) + " leaves the table"); }, this);
}

VHostTable::~VHostTable() {
    // The hooked lambdas hold a pointer to this object. One left behind would run on a destroyed
    // table at the module's next event.
    VGameModule* m = M();
    m->mOpenGameViewEvent.Remove(this);
    m->mCloseGameViewEvent.Remove(this);
    m->mTableSnapshotEvent.Remove(this);
    m->mPlayerSitDownEvent.Remove(this);
    m->mPlayerStandUpEvent.Remove(this);
    m->mRoundCountDownEvent.Remove(this);
    m->mPreFlopEvent.Remove(this);
    m->mFlopRoundEvent.Remove(this);
    m->mTurnRoundEvent.Remove(this);
    m->mRiverRoundEvent.Remove(this);
    m->mPollingMenuEvent.Remove(this);
    m->mTexasCallEvent.Remove(this);
    m->mTexasCheckEvent.Remove(this);
    m->mTexasFoldEvent.Remove(this);
    m->mTexasRaiseEvent.Remove(this);
    m->mUpdatePotsEvent.Remove(this);
    m->mPlayerHandsEvent.Remove(this);
    m->mRoundResultEvent.Remove(this);
    m->mPlayerChipUpdateEvent.Remove(this);
    m->mChatTextEvent.Remove(this);
    m->mChatFaceEvent.Remove(this);
    m->mPlayerLeaveEvent.Remove(this);
}

void VHostTable::OnSnapshot() {
    const VTexasGameTableSnapshot& s = M()->GetSnapshot();
    // A repeated snapshot of the same room keeps the counts and the last settled hand, so a script
    // waiting on them is not thrown back.
    if (s.RoomId != mTableId) {
        mHandsDealt = mHandsSettled = 0;
        mLocalActions.clear();
        mLastSettled = VSettledHand();
    }
    mTableId = s.RoomId;
    // Entered mid-hand: that hand counts as dealt, so waiting for its result waits for its end.
    mHandRunning = s.StateType >= 2 && s.StateType <= 5;
    // A result still waiting for its chip updates is dropped here, and so is a pending turn. The
    // hand is then not counted in mHandsSettled.
    mResultSeen = false;
    mPendingWinners.clear();
    mTurnPending = false;
    std::ostringstream os;
    os << "at table " << s.RoomId << ": " << s.MaxPlayerNum << " seats, blinds " << s.BigBlind / 2 << "/"
       << s.BigBlind << ", buy-in " << s.MinBuyin << " to " << s.MaxBuyin << ", " << s.Players.size()
       << " seated" << (mHandRunning ? ", a hand is being played" : "");
    Say(os.str());
    for (const VTexasGamePlayerData& p : s.Players)
        Say("  " + Who(p.Slot) + ": " + Chips(p.SeatChip) + " chips");
}

// Records an announced action if it is the local seat's and ends the turn. mTurnPending has to be
// read before it is cleared, since the time-out test needs it. Half a second is allowed for: a 15
// second turn given at 100.0 counts as timed out from 114.5 on, while an action at 114.4 is the
// player's. A turn of zero seconds never times out.
void VHostTable::OnLocalAction(int slot, Action action) {
    if (slot < 0 || slot != LocalSlot()) return;
    LocalAction a;
    a.action = action;
    // The table acts for a seat whose clock ran out: that is no action of the player's.
    a.timedOut = mTurnPending && mTurnSeconds > 0 && mNow - mTurnGivenAt >= mTurnSeconds - 0.5;
    mLocalActions.push_back(a);
    mTurnPending = false;
}

void VHostTable::AfterFrame(double dt) {
    mNow += dt;
    // Returns on most frames. A result without a paid winner leaves nothing to wait for and is
    // recorded at the next call.
    if (!mResultSeen || !mPendingWinners.empty()) return;
    // Cleared at once, so one result is recorded once.
    mResultSeen = false;
    ++mHandsSettled;
    VSettledHand h;
    h.table = mTableId;
    h.hand = mHandsSettled;
    h.pots = mResultPots;
    std::string text = "chips after the hand:";
    // The chips are read from the module's snapshot only now, after the winners' updates. Read in
    // the result event, they could still lack the pay-out.
    for (const VTexasGamePlayerData& p : M()->GetSnapshot().Players) {
        h.seats[p.Slot] = {p.Player.Base.AccountId, p.SeatChip};
        text += " " + Who(p.Slot) + " " + Chips(p.SeatChip) + ";";
    }
    // Takes off the last semicolon, or the colon of the heading when no one is seated.
    text.pop_back();
    mLastSettled = h;
    Say(text);
}
