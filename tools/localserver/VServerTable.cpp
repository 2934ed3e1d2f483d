/*
 * Plays no-limit hold'em for one table as a state machine: idle, countdown, the four betting
 * streets, result, and back to idle. Advance moves it on when the current deadline passes and Act
 * when a seated player decides; both end in NextTurn, which asks the next seat, opens the next
 * street or settles the hand. Chips come in at SitDown or a rebuy, go from a seat into its bets,
 * from there into the pots and back to the winners, and leave at StandUp. Outgoing packets are
 * queued in the order they are posted until TakeMessages collects them, so the order of the steps
 * is also the order the receivers see.
 */
#include "VServerTable.h"

#include <algorithm>
#include <ctime>

#include "Packets/VHandPackets.h"
#include "Packets/VTablePackets.h"
#include "VClock.h"
#include "VTexasDefine.h"

namespace {

// Clock readings and deadlines are in nanoseconds, the timing rules in seconds.
constexpr int64_t kNanos = 1000000000;

// A uniform number below n from the generator, without the bias of a plain modulo. The generator's
// output is fixed by the standard, so a seed deals the same cards on every platform.
uint64_t Below(std::mt19937_64& rng, uint64_t n) {
    // The limit is the largest multiple of n that fits, and draws at or above it are thrown away.
    // For n = 52 the remainder is 15, so the top 16 of the 2^64 values are redrawn and each result
    // is equally likely. n must not be 0.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % n;
    uint64_t x;
    do {
        x = rng();
    } while (x >= limit);
    return x % n;
}

// The fixed order matters twice: the shuffle starts from it, so a seed repeats its deals, and a
// stacked deck is filled up from it.
std::vector<VCard> FreshDeck() {
    std::vector<VCard> deck;
    deck.reserve(52);
    for (int colour = 0; colour < 4; ++colour) {
        for (int number = 0; number < 13; ++number) {
            deck.emplace_back(static_cast<ECardColor>(colour), static_cast<ECardNumber>(number));
        }
    }
    return deck;
}

bool SameCard(const VCard& a, const VCard& b) {
    return a.mColor == b.mColor && a.mNumber == b.mNumber;
}

int64_t Seconds(double s) {
    return static_cast<int64_t>(s * kNanos);
}

}  // namespace

// The pot total is passed in because Settle has already emptied the pots when it runs its hook, so
// the view has none to add up.
std::string VSettledHandLine(const VServerTable& table, int64_t potTotal) {
    std::string line = "table " + std::to_string(table.RoomId()) + " hand " +
                       std::to_string(table.HandNumber()) + " settled: pots " + std::to_string(potTotal);
    const VTableView view = table.View();
    for (const VTableSeatView& s : view.seats) {
        if (s.left) continue;
        line += ", seat " + std::to_string(s.slot) + " #" + std::to_string(s.player.accountId) + " chips " +
                std::to_string(s.chips);
    }
    return line;
}

// The pointer goes into this view's own seats and is good only while the view lives and the list
// is unchanged. A slot with nobody in it is not listed in the view and gives null.
const VTableSeatView* VTableView::Seat(int slot) const& {
    for (const VTableSeatView& s : seats) {
        if (s.slot == slot) return &s;
    }
    return nullptr;
}

// Adds streetBet and not handBet, because the bets of earlier streets are already in the pots.
// Between calls into the table the total matches chipsIn - chipsOut; in the middle of a step, such
// as between BetBlind and PayBlind, it can be off for a moment.
int64_t VTableView::ChipsOnTable() const {
    int64_t total = 0;
    for (const VTableSeatView& s : seats) total += s.chips + s.streetBet;
    for (int64_t p : pots) total += p;
    return total;
}

VServerTable::VServerTable(int32_t roomId, const VRoomRules& room, const VTableTiming& timing, uint64_t seed,
                           Bank* bank)
    : mRoomId(roomId), mRoom(room), mTiming(timing), mBank(bank) {
    // Seed 0 asks for a random seed; any other value makes the deals and the bots' choices
    // repeatable.
    if (seed == 0) {
        std::random_device rd;
        seed = (uint64_t{rd()} << 32) ^ rd();
    }
    mDeckRng.seed(seed);
    // The bots draw from a generator of their own, so the number of decisions they make does not
    // change which cards come next.
    mBotRng.seed(seed ^ 0x9E3779B97F4A7C15ULL);
    mSeats.resize(static_cast<size_t>(room.seats));
    mMinRaise = room.bigBlind;
}

// ---- members and seats ----

void VServerTable::Join(int32_t account) {
    if (!IsMember(account)) mMembers.push_back(account);
}

void VServerTable::Leave(int32_t account) {
    // Standing up comes first, so a seated account's chips are cashed out before its membership
    // ends. For an account without a seat this does nothing.
    StandUp(account, kStandAsked);
    mMembers.erase(std::remove(mMembers.begin(), mMembers.end(), account), mMembers.end());
}

bool VServerTable::IsMember(int32_t account) const {
    return std::find(mMembers.begin(), mMembers.end(), account) != mMembers.end();
}

// A seat left during a hand is empty but not free: its bets still count for the pots, and a new
// player there would wipe them out. Settle frees it. A slot out of range is not free either.
bool VServerTable::SeatFree(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(mSeats.size())) return false;
    const Seat& s = mSeats[static_cast<size_t>(slot)];
    return !s.occupied && !s.left;
}

int VServerTable::FreeSeatCount() const {
    int n = 0;
    for (size_t i = 0; i < mSeats.size(); ++i) n += SeatFree(static_cast<int>(i)) ? 1 : 0;
    return n;
}

int VServerTable::FirstFreeSeat() const {
    for (size_t i = 0; i < mSeats.size(); ++i) {
        if (SeatFree(static_cast<int>(i))) return static_cast<int>(i);
    }
    return -1;
}

// Looks at occupied seats only, so an account that left in mid-hand has no seat here, cannot act,
// and may sit down elsewhere while its old seat still holds the bets.
int VServerTable::SeatOf(int32_t account) const {
    for (size_t i = 0; i < mSeats.size(); ++i) {
        if (mSeats[i].occupied && mSeats[i].player.accountId == account) return static_cast<int>(i);
    }
    return -1;
}

int VServerTable::SeatedCount() const {
    int n = 0;
    for (const Seat& s : mSeats) n += s.occupied ? 1 : 0;
    return n;
}

int VServerTable::HumanSeatedCount() const {
    int n = 0;
    for (const Seat& s : mSeats) n += (s.occupied && !s.player.bot) ? 1 : 0;
    return n;
}

// The chips are counted in but not taken from the bank here; the caller must have done that. Bots
// need no membership, but their account ids must be unique at the table too, since seats are found
// by account. Whoever sits down during a hand waits for StartHand to deal them in.
int8_t VServerTable::SitDown(const VTablePlayer& player, int slot, int64_t chips, bool autoRebuy,
                             int64_t rebuyTo) {
    if (slot < 0 || slot >= static_cast<int>(mSeats.size())) return kSitRefused;
    if (!player.bot && !IsMember(player.accountId)) return kSitRefused;
    if (SeatOf(player.accountId) >= 0) return kSitRefused;
    if (!SeatFree(slot)) return kSitTaken;
    if (chips <= 0) return kSitNoChips;
    Seat& s = mSeats[static_cast<size_t>(slot)];
    s = Seat();
    s.occupied = true;
    s.player = player;
    s.chips = chips;
    s.autoRebuy = autoRebuy;
    s.rebuyTo = rebuyTo;
    mChipsIn += chips;

    SCPTexasPlayerSitDown sat;
    sat.Player.Base.AccountId = player.accountId;
    sat.Player.Base.Name = player.name;
    sat.Player.Base.Icon = player.icon;
    sat.Player.Base.Sex = player.sex;
    sat.Player.Base.VipLevel = player.vipLevel;
    sat.Player.Chip = chips;
    sat.Slot = slot;
    PostAll(sat);
    // The sit-down record starts with no seat chips on the receiving side; this sets them.
    ChipUpdate(slot);
    MaybeCountDown();
    return kSitOk;
}

// Works at any time, in or out of turn. A player still in the hand folds first, even when all-in,
// and gives up what was bet: with 300 chips left after betting 200, 300 are cashed out and 200
// stay for the pots. Returns false when the account has no seat.
bool VServerTable::StandUp(int32_t account, int8_t reason) {
    const int slot = SeatOf(account);
    if (slot < 0) return false;
    Seat& s = mSeats[static_cast<size_t>(slot)];
    // True for a folded player as well, whose bets must also stay in the seat until the hand is
    // settled.
    const bool inPlay = HandRunning() && s.inHand;
    const bool folds = inPlay && !s.folded;
    if (folds) {
        s.folded = true;
        SCPTexasFold fold;
        fold.Slot = slot;
        PostAll(fold);
    }
    const int64_t chips = s.chips;
    s.chips = 0;
    mChipsOut += chips;
    if (inPlay) {
        // The seat is empty, but its bets stay in the pots until the hand is over.
        s.occupied = false;
        s.left = true;
    } else {
        s = Seat();
    }
    SCPTexasPlayerStandUp stood;
    stood.Slot = slot;
    stood.Reason = reason;
    PostAll(stood);
    if (mBank) mBank->CashOut(*this, account, chips);
    // This comes last because it can pass the turn on or settle the whole hand, which resets the
    // seat. By then the chips are paid out and the stand-up is posted.
    if (folds) AfterFold(slot);
    return true;
}

void VServerTable::SetRebuy(int32_t account, bool autoRebuy, int64_t rebuyTo) {
    const int slot = SeatOf(account);
    if (slot < 0) return;
    mSeats[static_cast<size_t>(slot)].autoRebuy = autoRebuy;
    mSeats[static_cast<size_t>(slot)].rebuyTo = rebuyTo;
}

// ---- helpers ----

int64_t VServerTable::Now() const {
    return VClock::NowNanos();
}

// Counts the seats that could be dealt into a new hand, not those in the current one.
int VServerTable::ReadyCount() const {
    int n = 0;
    for (const Seat& s : mSeats) n += (s.occupied && s.chips > 0) ? 1 : 0;
    return n;
}

// Searches from the seat after the given one, wraps around and tries the given one last: from 4 at
// a table of 6 the order is 5, 0, 1, 2, 3, 4. The double modulo also allows -1 as a start, which
// begins at seat 0. Returns -1 when no seat passes the test.
int VServerTable::NextSeat(int from, const std::function<bool(const Seat&)>& test) const {
    const int n = static_cast<int>(mSeats.size());
    for (int i = 1; i <= n; ++i) {
        const int slot = ((from + i) % n + n) % n;
        if (test(mSeats[static_cast<size_t>(slot)])) return slot;
    }
    return -1;
}

// All-in seats count as live. Seats left during the hand do not, because StandUp folds them.
int VServerTable::LiveCount() const {
    int n = 0;
    for (const Seat& s : mSeats) n += (s.inHand && !s.folded) ? 1 : 0;
    return n;
}

bool VServerTable::AnyoneElseCanAct(int slot) const {
    for (size_t i = 0; i < mSeats.size(); ++i) {
        const Seat& s = mSeats[i];
        if (static_cast<int>(i) != slot && s.inHand && !s.folded && !s.allIn && !s.left) return true;
    }
    return false;
}

// The seat passed in must be an element of mSeats, as its slot is worked out from its address.
bool VServerTable::NeedsToAct(const Seat& s) const {
    if (!s.inHand || s.folded || s.allIn || s.left) return false;
    // Both conditions are needed. Posting a blind does not count as acting, so when everyone just
    // calls, the big blind has matched the highest bet and still gets its turn.
    if (s.acted && s.streetBet >= mHighest) return false;
    // Alone against all-ins with nothing to call: nothing to decide.
    const int slot = static_cast<int>(&s - mSeats.data());
    if (s.streetBet >= mHighest && !AnyoneElseCanAct(slot)) return false;
    return true;
}

// A seat may not raise again until somebody makes a full raise after its last action. With a big
// blind of 100, A raises to 200 and B goes all-in for 250: that is 50 more, no full raise, so the
// count stays and A may only call or fold, while C, who has not acted yet, may still raise. Each
// new hand and street raises the count and so opens the raising for everyone.
bool VServerTable::MayRaise(int slot) const {
    return mSeats[static_cast<size_t>(slot)].actedAtRaise != mRaiseCount;
}

// A copy of the whole table at this moment, made only while views are recorded; otherwise null,
// which saves the copying.
std::shared_ptr<const VTableView> VServerTable::RecordedView() const {
    if (!mRecordViews) return nullptr;
    return std::make_shared<VTableView>(View());
}

void VServerTable::Post(int32_t account, std::shared_ptr<const VPacket> packet,
                        std::shared_ptr<const std::string> text, std::shared_ptr<const VTableView> view) {
    VTableMessage m;
    m.account = account;
    m.packet = std::move(packet);
    m.text = std::move(text);
    m.view = std::move(view);
    mOut.push_back(std::move(m));
}

// The swap leaves the queue empty, so each message is handed out once, in the order it was posted.
std::vector<VTableMessage> VServerTable::TakeMessages() {
    std::vector<VTableMessage> out;
    out.swap(mOut);
    return out;
}

// Sends the chips as they are at the call, so the seat must be changed first.
void VServerTable::ChipUpdate(int slot) {
    SCPGamePlayerChipUpdate update;
    update.Slot = slot;
    update.Chip = mSeats[static_cast<size_t>(slot)].chips;
    PostAll(update);
}

// ---- the hand ----

void VServerTable::MaybeCountDown() {
    // Can be called after any change: it does nothing unless the table is idle and two seats have
    // chips. StartHand checks the seats again, because players may leave during the countdown.
    if (mState != VTableState_Idle || ReadyCount() < 2) return;
    mState = VTableState_CountDown;
    mDeadline = Now() + Seconds(mTiming.countDownSeconds);
    SCPTexasRoundCountDown countDown;
    countDown.CountDown = mTiming.countDownSeconds;
    PostAll(countDown);
}

void VServerTable::StartHand() {
    for (Seat& s : mSeats) {
        if (s.left) {
            s = Seat();
            continue;
        }
        // Who plays the hand is decided here once; a seat without chips sits it out.
        s.inHand = s.occupied && s.chips > 0;
        s.folded = s.allIn = s.acted = s.shown = false;
        s.actedAtRaise = -1;
        s.streetBet = s.handBet = 0;
        s.hole.clear();
    }
    mBoard.clear();
    mPots.clear();
    mHandsShown = false;
    mTurn = -1;
    // Too few players are left after the countdown. The table goes back to idle without a deadline
    // and waits for the next MaybeCountDown.
    if (ReadyCount() < 2) {
        for (Seat& s : mSeats) s.inHand = false;
        mState = VTableState_Idle;
        mDeadline = -1;
        return;
    }
    auto dealt = [](const Seat& s) { return s.inHand; };
    // The button moves to the next seat that is dealt in and passes over empty seats and seats
    // without chips.
    mButton = NextSeat(mButton, dealt);
    int inHand = 0;
    for (const Seat& s : mSeats) inHand += s.inHand ? 1 : 0;
    if (inHand == 2) {
        // Heads-up: the button posts the small blind and acts first before the flop.
        mSmallBlind = mButton;
        mBigBlind = NextSeat(mButton, dealt);
    } else {
        // With seats 0, 2 and 5 in the hand and the button on 0, seat 2 posts the small blind,
        // seat 5 the big one, and seat 0 acts first.
        mSmallBlind = NextSeat(mButton, dealt);
        mBigBlind = NextSeat(mSmallBlind, dealt);
    }
    ++mHandNumber;
    mState = VTableState_PreFlop;
    DealCards();

    // The deal names the blinds and puts their bets in front of the seats; the chips they came from
    // follow it. Chip updates before the deal would take chips for a hand the table has not begun.
    const int64_t smallBet = BetBlind(mSmallBlind, mRoom.bigBlind / 2);
    const int64_t bigBet = BetBlind(mBigBlind, mRoom.bigBlind);
    // The bet to match is the full big blind even when that seat had less: if it could post only
    // 60 of 100, the others still have to call 100.
    mHighest = mRoom.bigBlind;
    mMinRaise = mRoom.bigBlind;
    ++mRaiseCount;

    // Each member gets a packet of its own, because the hole cards in it are meant for that
    // account alone. Members who are not in the hand get the deal without hole cards.
    for (int32_t account : mMembers) {
        SCPTexasPreFlop deal;
        deal.DealerSlot = mButton;
        deal.SmallBlindSlot = mSmallBlind;
        deal.BigBlindSlot = mBigBlind;
        deal.BigBlind = mRoom.bigBlind;
        const int own = SeatOf(account);
        if (own >= 0 && mSeats[static_cast<size_t>(own)].inHand)
            deal.HandCards = mSeats[static_cast<size_t>(own)].hole;
        deal.PlayingSlots = mDealOrder;
        PostTo(account, deal);
    }
    PayBlind(mSmallBlind, smallBet);
    PayBlind(mBigBlind, bigBet);
    NextTurn(mBigBlind);
}

// A stacked deck serves for one hand. It is moved out and the source cleared, so the next hand is
// shuffled again.
void VServerTable::DealCards() {
    mDeck = std::move(mStacked);
    mStacked.clear();
    std::vector<VCard> rest = FreshDeck();
    if (mDeck.empty()) {
        // A Fisher-Yates shuffle: each position from the last down to the second swaps with a
        // random one at or below it, itself included, which makes every order equally likely.
        for (size_t i = rest.size() - 1; i > 0; --i) std::swap(rest[i], rest[Below(mDeckRng, i + 1)]);
        mDeck = std::move(rest);
    } else {
        // A stacked deck is completed with the cards it does not name, in order.
        for (const VCard& c : rest) {
            if (std::none_of(mDeck.begin(), mDeck.end(), [&](const VCard& d) { return SameCard(c, d); }))
                mDeck.push_back(c);
        }
    }
    mDeckPos = 0;
    mDealOrder.clear();
    // The deal starts left of the button and ends with the button; the loop stops when it meets
    // the first seat again. It relies on StartHand having found at least two seats to deal to.
    for (int slot = mButton;;) {
        slot = NextSeat(slot, [](const Seat& s) { return s.inHand; });
        if (!mDealOrder.empty() && slot == mDealOrder.front()) break;
        mDealOrder.push_back(slot);
    }
    // One card to each seat per round. For the deal order 2, 5, 0, seat 2 gets deck cards 0 and 3,
    // seat 5 cards 1 and 4, seat 0 cards 2 and 5, and the board starts at card 6. No cards are
    // burned, which matters when stacking a deck.
    for (int round = 0; round < 2; ++round) {
        for (int slot : mDealOrder) mSeats[static_cast<size_t>(slot)].hole.push_back(mDeck[mDeckPos++]);
    }
}

// Puts the blind in front of the seat without taking it from the chips, so PayBlind has to follow
// with the returned amount or the chips count twice. A seat with fewer chips posts what it has.
int64_t VServerTable::BetBlind(int slot, int64_t amount) {
    Seat& s = mSeats[static_cast<size_t>(slot)];
    const int64_t put = std::min(amount, s.chips);
    s.streetBet += put;
    s.handBet += put;
    return put;
}

void VServerTable::PayBlind(int slot, int64_t put) {
    Seat& s = mSeats[static_cast<size_t>(slot)];
    s.chips -= put;
    // Must be set before NextTurn looks for a seat to act, or a player whose blind took the last
    // chip would be asked to decide.
    s.allIn = s.chips == 0;
    ChipUpdate(slot);
}

// Called after each action with the seat that acted, or with the button on a new street. It ends
// the hand when one live player is left, asks the next seat that still has a decision, or closes
// the street. It may settle the hand before it returns, so callers finish their own changes first.
void VServerTable::NextTurn(int after) {
    mTurn = -1;
    mDeadline = -1;
    if (LiveCount() <= 1) {
        // Settle pays out of the pots only, so the bets on the table have to be gathered first.
        CloseBetting();
        Settle();
        return;
    }
    const int next = NextSeat(after, [this](const Seat& s) { return NeedsToAct(s); });
    if (next < 0) {
        CloseBetting();
        // Counted after CloseBetting, because chips given back can make an all-in seat able to bet
        // again. With A all-in for 500 and B for 300, A gets 200 back and is the only one who can
        // act, so the board is run out.
        int canAct = 0;
        for (const Seat& s : mSeats) canAct += (s.inHand && !s.folded && !s.allIn && !s.left) ? 1 : 0;
        if (mState == VTableState_River) {
            Settle();
        } else if (canAct <= 1) {
            RunOut();
        } else {
            NextStreet();
        }
        return;
    }
    mTurn = next;
    mTurnStarted = Now();
    const bool bot = mSeats[static_cast<size_t>(next)].player.bot;
    // For a bot the deadline is the moment it decides, for a person the moment the time is up. The
    // poll names the full turn time in both cases.
    mDeadline = mTurnStarted + (bot ? Seconds(mTiming.botSeconds) : Seconds(mTiming.turnSeconds));
    SCPTexasPollingMenu poll;
    poll.Slot = next;
    poll.TimeLeft = mTiming.turnSeconds;
    PostAll(poll);
}

// A player standing up can fold out of turn. Then the seat on turn keeps its turn and its clock,
// unless only one live player remains.
void VServerTable::AfterFold(int slot) {
    if (!HandRunning()) return;
    if (slot == mTurn || LiveCount() <= 1) NextTurn(slot);
}

void VServerTable::CloseBetting() {
    // The part of the highest bet that nobody matched goes back to its owner.
    int top = -1;
    int64_t topBet = 0;
    int64_t second = 0;
    for (size_t i = 0; i < mSeats.size(); ++i) {
        const int64_t b = mSeats[i].streetBet;
        // Keeps the two highest bets, folded ones included. Bets of 500 and 300 give 200 back; two
        // equal bets of 300 make both values 300 and give nothing back.
        if (b > topBet) {
            second = topBet;
            topBet = b;
            top = static_cast<int>(i);
        } else if (b > second) {
            second = b;
        }
    }
    int64_t back = 0;
    if (top >= 0 && topBet > second) {
        Seat& s = mSeats[static_cast<size_t>(top)];
        // A player who folded or left gets nothing back; ComputePots adds the excess to the last
        // pot.
        if (!s.folded && !s.left) {
            back = topBet - second;
            // The hand bet shrinks too, because the pots are built from it. Otherwise the returned
            // chips would also end up in a pot.
            s.streetBet -= back;
            s.handBet -= back;
        }
    }
    for (Seat& s : mSeats) {
        s.streetBet = 0;
        s.acted = false;
    }
    ComputePots();
    // On the new street the first bet counts as a raise from 0, so it must be at least the big
    // blind unless it is all-in.
    mHighest = 0;
    mMinRaise = mRoom.bigBlind;
    ++mRaiseCount;
    SCPTexasUpdatePots pots;
    for (const Pot& p : mPots) pots.Pots.push_back(p.amount);
    PostAll(pots);
    // The pots take the street's bets; the unmatched part then goes back to its seat's chips. Sent
    // the other way round, the chips would come back while the bet still lay in front of the seat.
    if (back > 0) {
        Seat& s = mSeats[static_cast<size_t>(top)];
        s.chips += back;
        s.allIn = false;
        ChipUpdate(top);
    }
}

// Rebuilds all pots from the bets of the whole hand. With A all-in for 100, B and C in for 300 and
// D folded after 50, the levels are 100 and 300: the first pot holds 350 for A, B and C, the
// second 400 for B and C.
void VServerTable::ComputePots() {
    mPots.clear();
    std::vector<int64_t> levels;
    for (const Seat& s : mSeats) {
        // Only live players set the levels, so a folded bet adds to the pots without making a side
        // pot.
        if (s.inHand && !s.folded && s.handBet > 0) levels.push_back(s.handBet);
    }
    std::sort(levels.begin(), levels.end());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    int64_t prev = 0;
    for (int64_t level : levels) {
        Pot pot;
        for (size_t i = 0; i < mSeats.size(); ++i) {
            const Seat& s = mSeats[i];
            // The seat's share of the slice between the previous level and this one. A folded bet
            // of 50 gives 50 to a first level of 100 and 0 to the next.
            pot.amount += std::min(s.handBet, level) - std::min(s.handBet, prev);
            if (s.inHand && !s.folded && s.handBet >= level) pot.eligible.push_back(static_cast<int>(i));
        }
        if (!mPots.empty() && mPots.back().eligible == pot.eligible) {
            mPots.back().amount += pot.amount;
        } else {
            mPots.push_back(pot);
        }
        prev = level;
    }
    // Bets above every live player's (a player who left after out-betting the rest) are dead money.
    int64_t extra = 0;
    for (const Seat& s : mSeats) extra += std::max<int64_t>(0, s.handBet - prev);
    // Happens when no live player has bet anything, as when both blinds stand up and the third
    // player, yet to act, is the last one in.
    if (extra > 0 && mPots.empty()) {
        Pot pot;
        for (size_t i = 0; i < mSeats.size(); ++i) {
            if (mSeats[i].inHand && !mSeats[i].folded) pot.eligible.push_back(static_cast<int>(i));
        }
        mPots.push_back(pot);
    }
    if (extra > 0) mPots.back().amount += extra;
}

// Moves the state one street on, which is also what ends the loop in RunOut. On the river it does
// nothing.
void VServerTable::DealStreet() {
    if (mState == VTableState_PreFlop) {
        SCPTexasFlopRound flop;
        for (int i = 0; i < 3; ++i) flop.Cards.push_back(mDeck[mDeckPos++]);
        mBoard = flop.Cards;
        mState = VTableState_Flop;
        PostAll(flop);
    } else if (mState == VTableState_Flop || mState == VTableState_Turn) {
        const VCard card = mDeck[mDeckPos++];
        mBoard.push_back(card);
        if (mState == VTableState_Flop) {
            mState = VTableState_Turn;
            SCPTexasTurnRound turn;
            turn.Card = card;
            PostAll(turn);
        } else {
            mState = VTableState_River;
            SCPTexasRiverRound river;
            river.Card = card;
            PostAll(river);
        }
    }
}

void VServerTable::NextStreet() {
    DealStreet();
    // After the flop the first live seat left of the button begins. Heads-up that is the big
    // blind, although the button acted first before the flop.
    NextTurn(mButton);
}

// Runs once per hand, since RunOut turns the hands over and Settle then asks for it again. The
// shown mark later decides which hole cards the result and the snapshots may reveal.
void VServerTable::ShowHands() {
    if (mHandsShown) return;
    mHandsShown = true;
    SCPTexasPlayerHands hands;
    for (size_t i = 0; i < mSeats.size(); ++i) {
        Seat& s = mSeats[i];
        if (!s.inHand || s.folded) continue;
        s.shown = true;
        VTexasGamePlayerHand h;
        h.Slot = static_cast<int32_t>(i);
        h.HandCards = s.hole;
        hands.Hands.push_back(h);
    }
    PostAll(hands);
}

// The betting must be closed already. The loop relies on the state values rising from street to
// street up to the river.
void VServerTable::RunOut() {
    // Nobody can bet any more: the hands are turned over and the board is dealt to the end.
    ShowHands();
    while (mState < VTableState_River) DealStreet();
    Settle();
}

// Expects CloseBetting to have moved all bets into the pots. When all but one have folded, the
// last player takes everything and no cards are shown.
void VServerTable::Settle() {
    mTurn = -1;
    const bool showdown = LiveCount() >= 2;
    // The hands are turned over on the last street; the result then ends the hand.
    if (showdown) ShowHands();
    mState = VTableState_Result;
    const int n = static_cast<int>(mSeats.size());
    std::vector<VTexasHandTypeInfo> hands(mSeats.size());
    if (showdown) {
        for (size_t i = 0; i < mSeats.size(); ++i) {
            const Seat& s = mSeats[i];
            if (!s.inHand || s.folded) continue;
            // At a showdown the board is complete, because two live players get here only from the
            // river or through RunOut, so these are seven cards.
            std::vector<VCard> seven = s.hole;
            seven.insert(seven.end(), mBoard.begin(), mBoard.end());
            hands[i] = VTexasHelper::GetHandType(seven);
        }
    }
    std::vector<int64_t> won(mSeats.size(), 0);
    SCPTexasRoundResult result;
    int64_t potTotal = 0;
    for (const Pot& pot : mPots) {
        potTotal += pot.amount;
        std::vector<int> winners;
        for (int slot : pot.eligible) {
            if (winners.empty() || !showdown) {
                winners.push_back(slot);
                continue;
            }
            // The first winner stands for the best hand so far: a better hand replaces the list,
            // an equal one joins it. Each pot is compared on its own, so a short all-in can win
            // the first pot while another seat wins the side pot.
            const ETexasHandCompare c = VTexasHelper::CompareHand(hands[static_cast<size_t>(slot)],
                                                                  hands[static_cast<size_t>(winners[0])]);
            if (c == ETexasHandCompare_FirstBetter) {
                winners.assign(1, slot);
            } else if (c == ETexasHandCompare_Equal) {
                winners.push_back(slot);
            }
        }
        // The odd chips go one by one to the winners from the first seat left of the button.
        std::sort(winners.begin(), winners.end(), [&](int a, int b) {
            // The distance from the seat left of the button. At a table of 6 with the button on 4,
            // seat 5 gives 0, seat 0 gives 1 and seat 4 gives 5. Adding 2n keeps the value from
            // going negative.
            return (a - mButton - 1 + 2 * n) % n < (b - mButton - 1 + 2 * n) % n;
        });
        VTexasPotResult pr;
        pr.Chip = pot.amount;
        if (!winners.empty()) {
            const int64_t k = static_cast<int64_t>(winners.size());
            const int64_t share = pot.amount / k;
            // 100 chips among three winners make a share of 33 with 1 over, so they get 34, 33 and
            // 33.
            int64_t odd = pot.amount % k;
            for (int slot : winners) {
                VPotItem item;
                item.Slot = slot;
                item.Chip = share + (odd > 0 ? 1 : 0);
                if (odd > 0) --odd;
                won[static_cast<size_t>(slot)] += item.Chip;
                pr.Winners.push_back(item);
            }
        }
        result.PotResults.push_back(pr);
    }
    for (size_t i = 0; i < mSeats.size(); ++i) {
        Seat& s = mSeats[i];
        if (!s.inHand || s.left) continue;
        VTexasRoundResultItem item;
        item.Slot = static_cast<int32_t>(i);
        // The net result of the hand: when two players bet 300 each, the winner has +300 and the
        // loser -300. Returned chips are already out of the hand bet.
        item.WinChip = won[i] - s.handBet;
        if (s.shown) {
            item.HandCards = s.hole;
            item.BestCards = hands[i].HandOrder;
        }
        result.Items.push_back(item);
    }
    mPots.clear();
    // Seats left during the hand are free again.
    for (Seat& s : mSeats) {
        if (s.left) s = Seat();
    }
    PostAll(result);
    // The result empties the pots; each winner's chips then arrive with its chip update.
    for (size_t i = 0; i < mSeats.size(); ++i) {
        Seat& s = mSeats[i];
        s.chips += won[i];
        if (s.chips > 0) s.allIn = false;
        if (won[i] > 0) ChipUpdate(static_cast<int>(i));
    }
    mDeadline = Now() + Seconds(mTiming.resultSeconds);
    // Called last, when the winners' chips are in their seats and the packets of the hand are
    // queued.
    if (mSettledHook) mSettledHook(*this, potTotal);
}

void VServerTable::EndResult() {
    mDeadline = -1;
    for (size_t i = 0; i < mSeats.size(); ++i) {
        Seat& s = mSeats[i];
        if (!s.occupied) continue;
        // Tops up a seat that can no longer cover the big blind. With a big blind of 100, 60 chips
        // and a target of 2000 it asks the bank for 1940. Without a bank there is no rebuy.
        if (s.chips < mRoom.bigBlind && s.autoRebuy && s.rebuyTo > s.chips && mBank) {
            int64_t got = mBank->TakeChips(*this, s.player.accountId, s.rebuyTo - s.chips);
            // The bank's answer is held between 0 and what was asked, so a seat does not go above
            // its target or lose chips.
            got = std::max<int64_t>(0, std::min(got, s.rebuyTo - s.chips));
            if (got > 0) {
                s.chips += got;
                mChipsIn += got;
                ChipUpdate(static_cast<int>(i));
            }
        }
        // A seat that still has a few chips stays and may post a short blind. Only an empty one
        // has to stand up, and the bank hears of it before the seat is cleared.
        if (s.chips == 0) {
            const int32_t account = s.player.accountId;
            if (mBank) mBank->Busted(*this, account);
            StandUp(account, kStandOutOfChips);
        }
    }
    for (Seat& s : mSeats) s.inHand = false;
    mState = VTableState_Idle;
    MaybeCountDown();
}

// ---- decisions ----

bool VServerTable::Act(int32_t account, VTableAction action, int64_t amount, std::string* why) {
    auto refuse = [&](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (!HandRunning()) return refuse("no hand is being played");
    const int slot = SeatOf(account);
    if (slot < 0) return refuse("not seated");
    if (slot != mTurn) return refuse("not this seat's turn");
    Seat& s = mSeats[static_cast<size_t>(slot)];
    const int64_t toCall = mHighest - s.streetBet;
    switch (action) {
        case VTableAction::Fold:
            s.timeouts = 0;
            Apply(slot, VTableAction::Fold, 0, false);
            return true;
        case VTableAction::Check:
            if (toCall > 0) return refuse("there is a bet to call");
            s.timeouts = 0;
            Apply(slot, VTableAction::Check, 0, false);
            return true;
        case VTableAction::Call:
            // A call with nothing to call is a check.
            s.timeouts = 0;
            if (toCall <= 0) {
                Apply(slot, VTableAction::Check, 0, false);
            } else {
                // A seat with too few chips calls with all it has: facing 400 with 250 chips, it
                // puts in 250 and is all-in.
                Apply(slot, VTableAction::Call, std::min(toCall, s.chips), false);
            }
            return true;
        case VTableAction::Raise:
            break;
    }
    if (amount <= 0) return refuse("a raise must be above 0");
    // The most this seat can raise by: all its chips in.
    const int64_t most = s.chips - toCall;
    if (most <= 0) return refuse("the seat's chips do not cover more than a call");
    if (amount > most) return refuse("the raise is more than the seat's chips");
    const bool allIn = amount == most;
    if (!AnyoneElseCanAct(slot)) {
        s.timeouts = 0;
        // Nobody is left to answer a raise (the others are all-in): it is a call.
        if (why) *why = "nobody can answer a raise: taken as a call";
        Apply(slot, toCall > 0 ? VTableAction::Call : VTableAction::Check, std::min(toCall, s.chips), false);
        return true;
    }
    if (!MayRaise(slot)) return refuse("an all-in below a full raise did not reopen the raising");
    // Going all-in is allowed below the minimum raise.
    if (amount < mMinRaise && !allIn) return refuse("below the minimum raise");
    s.timeouts = 0;
    const bool full = amount >= mMinRaise;
    // Only a full raise sets a new minimum and reopens the raising. At a highest bet of 200, a
    // raise by 250 makes it 450, and the next full raise must go to at least 700.
    if (full) {
        mMinRaise = amount;
        ++mRaiseCount;
    }
    mHighest += amount;
    for (Seat& other : mSeats) other.acted = false;
    // The seat pays the call and the raise together: with 100 already bet on the street and the
    // highest bet now at 450, it puts in 350.
    Apply(slot, VTableAction::Raise, mHighest - s.streetBet, true);
    return true;
}

// Carries out an action that has already been checked: put must not be more than the seat's chips.
// The seat is brought up to date before the turn moves on, because that step can close the street
// or settle the hand.
void VServerTable::Apply(int slot, VTableAction action, int64_t put, bool isRaise) {
    Seat& s = mSeats[static_cast<size_t>(slot)];
    s.acted = true;
    s.actedAtRaise = mRaiseCount;
    if (action == VTableAction::Fold) {
        s.folded = true;
        SCPTexasFold fold;
        fold.Slot = slot;
        PostAll(fold);
        AfterFold(slot);
        return;
    }
    if (action == VTableAction::Check) {
        SCPTexasCheck check;
        check.Slot = slot;
        PostAll(check);
        NextTurn(slot);
        return;
    }
    // The chips first, so that a receiver sees an all-in as the bet arrives.
    s.chips -= put;
    ChipUpdate(slot);
    s.streetBet += put;
    s.handBet += put;
    s.allIn = s.chips == 0;
    if (isRaise) {
        SCPTexasRaise raise;
        raise.Slot = slot;
        raise.Bet = put;
        raise.BetTotal = s.streetBet;
        PostAll(raise);
    } else {
        SCPTexasCall call;
        call.Slot = slot;
        call.Bet = put;
        call.BetTotal = s.streetBet;
        PostAll(call);
    }
    NextTurn(slot);
}

// Checks for the player when that is free and folds otherwise. At the limit of missed turns it
// folds in either case and the player stands up; a limit of 0 turns that off. It calls Apply
// directly, because Act would set the count of missed turns back to 0.
void VServerTable::TimeOut() {
    const int slot = mTurn;
    Seat& s = mSeats[static_cast<size_t>(slot)];
    ++s.timeouts;
    const int32_t account = s.player.accountId;
    const bool stand = mTiming.timeoutsToStand > 0 && s.timeouts >= mTiming.timeoutsToStand;
    if (s.streetBet >= mHighest && !stand) {
        Apply(slot, VTableAction::Check, 0, false);
    } else {
        Apply(slot, VTableAction::Fold, 0, false);
    }
    if (stand) StandUp(account, kStandTooSlow);
}

double VServerTable::Random01() {
    // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53, so the result
    // is at least 0 and below 1.
    return static_cast<double>(mBotRng() >> 11) * (1.0 / 9007199254740992.0);
}

// 0..100: how much a bot likes its cards.
int VServerTable::BotStrength(const Seat& s) const {
    if (s.hole.size() < 2) return 0;
    const int a = VTexasHelper::GetCardValue(s.hole[0]);
    const int b = VTexasHelper::GetCardValue(s.hole[1]);
    const int hi = std::max(a, b);
    const int lo = std::min(a, b);
    // Before the flop only the two hole cards count. A pair of value 9 scores 50 + 27 = 77; values
    // 9 and 8 in one colour score 34 + 6 + 4 = 44.
    if (mBoard.size() < 3) {
        if (a == b) return 50 + hi * 3;
        int v = (hi + lo) * 2;
        if (s.hole[0].mColor == s.hole[1].mColor) v += 6;
        if (hi - lo <= 1) v += 4;
        return std::min(v, 70);
    }
    std::vector<VCard> cards = s.hole;
    cards.insert(cards.end(), mBoard.begin(), mBoard.end());
    const VTexasHandTypeInfo info = VTexasHelper::GetHandType(cards);
    const int type = info.HandType == ETexasHandType_None ? 0 : static_cast<int>(info.HandType);
    // From the flop on the made hand weighs most, with the higher hole card as a small addition:
    // hand type 2 with a 10 gives 15 + 28 + 5 = 48.
    return std::min(100, 15 + type * 14 + hi / 2);
}

void VServerTable::BotAct() {
    const int slot = mTurn;
    Seat& s = mSeats[static_cast<size_t>(slot)];
    const int32_t account = s.player.accountId;
    const int strength = BotStrength(s);
    // One draw serves the whole decision, so the limits below share it. Facing a bet with strength
    // 85 and free to raise, a bot goes all-in below 0.25, raises from there up to 0.35 and calls
    // otherwise.
    const double r = Random01();
    const int64_t toCall = mHighest - s.streetBet;
    const int64_t most = s.chips - toCall;
    const bool canRaise = most > 0 && MayRaise(slot) && AnyoneElseCanAct(slot);
    const int64_t minBy = std::max<int64_t>(mMinRaise, 1);
    VTableAction action = VTableAction::Fold;
    int64_t by = 0;
    if (canRaise && strength >= 80 && r < 0.25) {
        action = VTableAction::Raise;
        by = most;
    } else if (toCall <= 0) {
        if (canRaise && strength >= 45 && r < 0.45) {
            // Raises by one to three minimum raises, or by all its chips when they do not reach
            // that far, which Act accepts as an all-in.
            action = VTableAction::Raise;
            by = std::min(most, minBy * static_cast<int64_t>(1 + Below(mBotRng, 3)));
        } else {
            action = VTableAction::Check;
        }
    } else if (canRaise && strength >= 65 && r < 0.35) {
        action = VTableAction::Raise;
        by = std::min(most, minBy * static_cast<int64_t>(1 + Below(mBotRng, 2)));
    } else if (strength >= 35 || (mBoard.empty() && toCall <= mRoom.bigBlind && r < 0.6) || r < 0.1) {
        // Good enough cards, a cheap look at the flop, or now and then a call on nothing.
        action = VTableAction::Call;
    }
    // Bots go through the same checks as people. If the choice is refused, it is counted and the
    // bot checks or folds instead, so that the hand goes on.
    if (!Act(account, action, by, nullptr)) {
        ++mBotRefusals;
        if (!Act(account, VTableAction::Check, 0, nullptr)) Act(account, VTableAction::Fold, 0, nullptr);
    }
}

// Catches up on overdue steps, up to maxSteps in one call; the limit keeps very short delays from
// holding the caller here. A negative deadline means that nothing is scheduled.
void VServerTable::Advance(int maxSteps) {
    for (int step = 0; step < maxSteps; ++step) {
        if (mDeadline < 0 || Now() < mDeadline) return;
        switch (mState) {
            case VTableState_CountDown:
                mDeadline = -1;
                StartHand();
                break;
            case VTableState_PreFlop:
            case VTableState_Flop:
            case VTableState_Turn:
            case VTableState_River:
                if (mTurn < 0) {
                    mDeadline = -1;
                } else if (mSeats[static_cast<size_t>(mTurn)].player.bot) {
                    BotAct();
                } else {
                    TimeOut();
                }
                break;
            case VTableState_Result:
                EndResult();
                break;
            default:
                mDeadline = -1;
                break;
        }
    }
}

// ---- views ----

VTableView VServerTable::View() const {
    VTableView v;
    v.roomId = mRoomId;
    v.seatCount = static_cast<int>(mSeats.size());
    v.state = mState;
    v.handNumber = mHandNumber;
    v.dealerSlot = mButton;
    v.smallBlindSlot = mSmallBlind;
    v.bigBlindSlot = mBigBlind;
    v.turnSlot = mTurn;
    v.bigBlind = mRoom.bigBlind;
    v.highestBet = mHighest;
    v.minRaise = mMinRaise;
    for (const Pot& p : mPots) v.pots.push_back(p.amount);
    v.board = mBoard;
    for (size_t i = 0; i < mSeats.size(); ++i) {
        const Seat& s = mSeats[i];
        if (!s.occupied && !s.left) continue;
        VTableSeatView sv;
        sv.slot = static_cast<int>(i);
        sv.player = s.player;
        sv.chips = s.chips;
        sv.streetBet = s.streetBet;
        sv.handBet = s.handBet;
        sv.inHand = s.inHand;
        sv.folded = s.folded;
        sv.allIn = s.allIn;
        sv.left = s.left;
        sv.holeCards = s.hole;
        sv.shown = s.shown;
        v.seats.push_back(sv);
    }
    v.chipsIn = mChipsIn;
    v.chipsOut = mChipsOut;
    return v;
}

// The table as one account may see it. Seats left during the hand are not included.
VTexasGameTableSnapshot VServerTable::Snapshot(int32_t viewer) const {
    VTexasGameTableSnapshot t;
    t.GameTableType = 0;
    t.BigBlind = mRoom.bigBlind;
    t.MinBuyin = mRoom.minBuyin;
    t.MaxBuyin = mRoom.maxBuyin;
    t.MaxPlayerNum = static_cast<int32_t>(mSeats.size());
    t.RoomId = mRoomId;
    t.StateType = mState;
    const bool running = HandRunning();
    // The result state counts as well, so the board and the shown hands stay visible until the
    // next hand.
    const bool dealt = running || mState == VTableState_Result;
    if (running && mTurn >= 0) {
        t.TurnSlot = mTurn;
        const int64_t left = Seconds(mTiming.turnSeconds) - (Now() - mTurnStarted);
        // Rounded up to whole seconds: 2.1 seconds left are sent as 3, and 0 means that the time
        // is up.
        t.TurnTimeLeft = static_cast<int32_t>(left <= 0 ? 0 : (left + kNanos - 1) / kNanos);
    }
    t.LocalSlot = SeatOf(viewer);
    t.DealerSlot = mButton;
    for (const Pot& p : mPots) t.Pots.push_back(p.amount);
    for (size_t i = 0; i < mSeats.size(); ++i) {
        const Seat& s = mSeats[i];
        if (!s.occupied) continue;
        VTexasGamePlayerData d;
        d.Player.Base.AccountId = s.player.accountId;
        d.Player.Base.Name = s.player.name;
        d.Player.Base.Icon = s.player.icon;
        d.Player.Base.Sex = s.player.sex;
        d.Player.Base.VipLevel = s.player.vipLevel;
        // Both carry the seat's chips: receivers read one or the other.
        d.Player.Chip = s.chips;
        d.SeatChip = s.chips;
        d.Slot = static_cast<int32_t>(i);
        d.StreetBet = running ? s.streetBet : 0;
        d.Playing = running && s.inHand && !s.folded;
        d.Folded = dealt && s.inHand && s.folded;
        if (dealt && s.inHand) {
            // A viewer sees their own cards and those turned over. Other live hands are sent as
            // blank cards in the right number, folded ones not at all. A viewer without a seat has
            // slot -1, which matches no seat.
            if (static_cast<int>(i) == t.LocalSlot || s.shown) {
                d.HandCards = s.hole;
            } else if (running && !s.folded) {
                d.HandCards.assign(s.hole.size(), VCard());  // backs
            }
        }
        t.Players.push_back(d);
    }
    if (dealt) t.CommonCards = mBoard;
    t.OwnerId = mOwnerId;
    t.Locked = mLocked;
    t.ChatFlag = mChatFlag;
    const std::time_t now = static_cast<std::time_t>(VClock::NowSeconds());
    std::tm local{};
    localtime_r(&now, &local);
    // Seconds since midnight in the server's local time: 13:05:09 is 47109.
    t.TableTime = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    return t;
}
