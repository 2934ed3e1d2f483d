#pragma once
// One hold'em cash table as the server runs it: seats, the dealer button and blinds, a shuffled deck,
// the four betting rounds with the minimum raise, all-ins and side pots, the turn timer and its
// time-out action, the showdown ranked by VTexasHelper, the pay-out, the pause and the next hand, and
// bots that act by a seeded strategy.
//
// The table knows accounts, not connections. What it has to say goes into its outbox as packets
// addressed to accounts (every human at the table, or one of them); the caller delivers them. It is the
// authority: a request out of turn or with an impossible amount is refused and changes nothing.
//
// Time comes from VClock only; Advance() runs whatever has come due. Single-threaded.
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "PacketBase/VPacket.h"
#include "VCard.h"
#include "VPacketText.h"
#include "VPlayerRecords.h"
#include "VServerConfig.h"

struct VTablePlayer {
    int32_t accountId = 0;
    std::string name;
    std::string icon;
    int8_t sex = 1;
    int32_t vipLevel = 0;
    bool bot = false;
};

enum class VTableAction { Fold, Check, Call, Raise };

// The table's states, as the snapshot's StateType carries them.
enum VTableState : int32_t {
    VTableState_Idle = 0,
    VTableState_CountDown = 1,
    VTableState_PreFlop = 2,
    VTableState_Flop = 3,
    VTableState_Turn = 4,
    VTableState_River = 5,
    VTableState_Result = 6,
};

// The server's own view of a seat: everything, hole cards included.
struct VTableSeatView {
    int slot = -1;
    VTablePlayer player;
    int64_t chips = 0;
    int64_t streetBet = 0;  // on the current street, not yet in the pots
    int64_t handBet = 0;    // put in this hand, the current street included
    bool inHand = false;    // dealt into the current (or last) hand
    bool folded = false;
    bool allIn = false;
    bool left = false;  // stood up during the hand: its bets stay in play, the seat is empty
    std::vector<VCard> holeCards;
    bool shown = false;  // its cards were shown at the showdown
};

struct VTableView {
    int32_t roomId = 0;
    int seatCount = 0;
    int32_t state = VTableState_Idle;
    int handNumber = 0;  // hands dealt so far
    int dealerSlot = -1;
    int smallBlindSlot = -1;
    int bigBlindSlot = -1;
    int turnSlot = -1;
    int32_t bigBlind = 0;
    int64_t highestBet = 0;     // what a call has to match on this street
    int64_t minRaise = 0;       // the smallest raise-by allowed now
    std::vector<int64_t> pots;  // main pot, then side pots, as collected at the last street's end
    std::vector<VCard> board;
    std::vector<VTableSeatView> seats;  // occupied seats and seats left during the hand, by seat
    int64_t chipsIn = 0;                // brought to the table (buy-ins and rebuys) since it opened
    int64_t chipsOut = 0;               // taken away (stand-ups) since it opened

    // Null when the seat is empty. Not on a temporary view: the pointer would outlive it.
    const VTableSeatView* Seat(int slot) const&;
    const VTableSeatView* Seat(int slot) const&& = delete;
    // Chips on the table now: stacks, street bets and pots. Always chipsIn - chipsOut.
    int64_t ChipsOnTable() const;
};

// One packet for one account. The view is the table as it stood when the packet was made (kept only
// while views are recorded).
struct VTableMessage {
    int32_t account = 0;
    std::shared_ptr<const VPacket> packet;
    std::shared_ptr<const std::string> text;  // the packet's log text
    std::shared_ptr<const VTableView> view;
};

class VServerTable;

// The line the table server logs when a hand is paid out, the chips of every seat as the winners'
// chip updates leave them, for a client to check what it shows:
//   "table 1001 hand 3 settled: pots 120, seat 0 #10001 chips 1980, seat 4 #10005 chips 2100"
std::string VSettledHandLine(const VServerTable& table, int64_t potTotal);

class VServerTable {
public:
    // Where chips come from and go to: the accounts' gold. Called from inside the table's steps; a
    // callback may post packets to the table (PostTo) and they go out in order with the table's own.
    class Bank {
    public:
        virtual ~Bank() = default;
        // Chips for a rebuy: at most wanted; 0 when the account has none.
        virtual int64_t TakeChips(VServerTable& table, int32_t account, int64_t wanted) = 0;
        // Chips leaving the table with a player who stands up.
        virtual void CashOut(VServerTable& table, int32_t account, int64_t chips) = 0;
        // The seat has no chips left and gets none: it is about to be stood up (reason 2).
        virtual void Busted(VServerTable& table, int32_t account) = 0;
    };

    // Reasons a seat is stood up, as SCPTexasPlayerStandUp carries them.
    static constexpr int8_t kStandAsked = 0;
    static constexpr int8_t kStandOutOfChips = 2;
    static constexpr int8_t kStandTooSlow = 5;
    // Sit-down results (SCPTexasPlayerSitDownResponse).
    static constexpr int8_t kSitOk = 0;
    static constexpr int8_t kSitRefused = 1;  // not at this table, already seated, no such seat
    static constexpr int8_t kSitTaken = 3;
    static constexpr int8_t kSitNoChips = 4;

    // seed 0: a random seed.
    VServerTable(int32_t roomId, const VRoomRules& room, const VTableTiming& timing, uint64_t seed,
                 Bank* bank);

    int32_t RoomId() const { return mRoomId; }
    const VRoomRules& Room() const { return mRoom; }
    int32_t State() const { return mState; }

    // Humans at the table, seated or watching: they hear everything the table says.
    void Join(int32_t account);
    // Stands the account up first when it sits.
    void Leave(int32_t account);
    bool IsMember(int32_t account) const;
    const std::vector<int32_t>& Members() const { return mMembers; }

    // Seats.
    bool SeatFree(int slot) const;
    int FreeSeatCount() const;
    int FirstFreeSeat() const;          // -1 when full
    int SeatOf(int32_t account) const;  // -1 when not seated
    int SeatedCount() const;
    int HumanSeatedCount() const;
    // chips were already taken from the account; a refusal leaves them with the caller.
    int8_t SitDown(const VTablePlayer& player, int slot, int64_t chips, bool autoRebuy, int64_t rebuyTo);
    // False when the account does not sit. During a hand the seat folds first.
    bool StandUp(int32_t account, int8_t reason);
    void SetRebuy(int32_t account, bool autoRebuy, int64_t rebuyTo);

    // A seated player's decision. Raise: by how much the new highest bet exceeds the current one. False,
    // with the reason, when refused; the table is then unchanged.
    bool Act(int32_t account, VTableAction action, int64_t amount, std::string* why = nullptr);

    // Runs what has come due on the clock: count-down, deal, bots, time-outs, the pause after a result.
    // Does at most maxSteps steps, so a table whose clocks are all 0 cannot hold the caller forever.
    void Advance(int maxSteps = 1000);

    // The next hand is dealt from these cards, in dealing order: the first card to the seat left of the
    // button, round by round, then flop, turn and river (no burn cards). For tests.
    void StackDeck(std::vector<VCard> cards) { mStacked = std::move(cards); }

    // The snapshot an account receives: its own hole cards, backs for the other hands in play.
    VTexasGameTableSnapshot Snapshot(int32_t viewer) const;
    VTableView View() const;
    // Keep the view with every message (for tests that follow a client's mirror packet by packet).
    void RecordViews(bool on) { mRecordViews = on; }

    // Owner and the owner's switches.
    int32_t OwnerId() const { return mOwnerId; }
    void SetOwnerId(int32_t id) { mOwnerId = id; }
    bool Locked() const { return mLocked; }
    void SetLocked(bool on) { mLocked = on; }
    bool ChatFlag() const { return mChatFlag; }
    void SetChatFlag(bool on) { mChatFlag = on; }

    // Outbox.
    template <class X>
    void PostTo(int32_t account, const X& packet) {
        Post(account, std::make_shared<X>(packet), std::make_shared<std::string>(VPacketText(packet)),
             RecordedView());
    }
    template <class X>
    void PostAll(const X& packet) {
        auto p = std::make_shared<X>(packet);
        auto text = std::make_shared<std::string>(VPacketText(packet));
        auto view = RecordedView();
        for (int32_t account : mMembers) Post(account, p, text, view);
    }
    std::vector<VTableMessage> TakeMessages();
    bool HasMessages() const { return !mOut.empty(); }

    // Bots' refused requests (a correct strategy has none); for tests.
    int BotRefusals() const { return mBotRefusals; }

    // Called once a hand is paid out (after its result and the winners' chip updates are posted),
    // with the chips of all its pots together.
    using SettledHook = std::function<void(const VServerTable& table, int64_t potTotal)>;
    void SetSettledHook(SettledHook hook) { mSettledHook = std::move(hook); }
    int HandNumber() const { return mHandNumber; }

private:
    struct Seat {
        bool occupied = false;
        VTablePlayer player;
        int64_t chips = 0;
        bool autoRebuy = false;
        int64_t rebuyTo = 0;
        int timeouts = 0;
        // The hand.
        bool inHand = false;
        bool folded = false;
        bool allIn = false;
        bool left = false;
        bool acted = false;     // since the highest bet last went up
        int actedAtRaise = -1;  // the full-raise count when it last acted
        int64_t streetBet = 0;
        int64_t handBet = 0;
        std::vector<VCard> hole;
        bool shown = false;
    };
    struct Pot {
        int64_t amount = 0;
        std::vector<int> eligible;
    };

    void Post(int32_t account, std::shared_ptr<const VPacket> packet, std::shared_ptr<const std::string> text,
              std::shared_ptr<const VTableView> view = nullptr);
    std::shared_ptr<const VTableView> RecordedView() const;
    int64_t Now() const;
    int ReadyCount() const;
    bool HandRunning() const { return mState >= VTableState_PreFlop && mState <= VTableState_River; }
    int NextSeat(int from, const std::function<bool(const Seat&)>& test) const;
    int LiveCount() const;
    bool NeedsToAct(const Seat& s) const;
    bool MayRaise(int slot) const;
    bool AnyoneElseCanAct(int slot) const;

    void MaybeCountDown();
    void StartHand();
    void DealCards();
    // A blind: its bet (at most the seat's chips) before the deal goes out, the chips after it.
    int64_t BetBlind(int slot, int64_t amount);
    void PayBlind(int slot, int64_t put);
    void DealStreet();
    void ShowHands();
    void ChipUpdate(int slot);
    void NextTurn(int after);
    void AfterFold(int slot);
    void CloseBetting();
    void ComputePots();
    void NextStreet();
    void RunOut();
    void Settle();
    void EndResult();
    void Apply(int slot, VTableAction action, int64_t put, bool isRaise);
    void TimeOut();
    void BotAct();
    int BotStrength(const Seat& s) const;
    double Random01();

    int32_t mRoomId;
    VRoomRules mRoom;
    VTableTiming mTiming;
    Bank* mBank;
    std::mt19937_64 mDeckRng;
    std::mt19937_64 mBotRng;
    std::vector<Seat> mSeats;
    std::vector<int32_t> mMembers;

    int32_t mState = VTableState_Idle;
    int64_t mDeadline = -1;    // when the current wait ends (count-down, turn, result); -1: none
    int64_t mTurnStarted = 0;  // for the time left shown in a snapshot
    int mTurn = -1;
    int mButton = -1;
    int mSmallBlind = -1;
    int mBigBlind = -1;
    int64_t mHighest = 0;
    int64_t mMinRaise = 0;
    int mRaiseCount = 0;  // full raises (and street starts): who may raise again
    std::vector<VCard> mDeck;
    size_t mDeckPos = 0;
    std::vector<VCard> mStacked;
    std::vector<VCard> mBoard;
    std::vector<int32_t> mDealOrder;
    std::vector<Pot> mPots;
    bool mHandsShown = false;
    int mHandNumber = 0;
    int64_t mChipsIn = 0;
    int64_t mChipsOut = 0;

    int32_t mOwnerId = 0;
    bool mLocked = false;
    bool mChatFlag = true;

    bool mRecordViews = false;
    std::vector<VTableMessage> mOut;
    int mBotRefusals = 0;
    SettledHook mSettledHook;
};
