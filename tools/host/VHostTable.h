#pragma once
// The host's eye on the table: it follows the table module's signals, logs the hand as a player sees
// it (the table, seats, cards, actions, pots, results and everyone's chips once a hand is paid out)
// and keeps what the script's table actions wait for: the local seat's turn, its actions as the table
// announced them, the hands dealt and paid out, and the local seat's chat.
//
// The chips after a hand are taken once the result and the chip update of every winner have been
// handled, which is how the server pays a hand out; the server reports the same moment in its log
// ("table T hand N settled: ..."), which VParseSettledHand reads.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "VCard.h"

// One hand's chips after its pay-out, by seat.
struct VSettledHand {
    struct Seat {
        int32_t account = 0;
        int64_t chips = 0;
    };
    int32_t table = 0;
    int hand = 0;  // the server's hand number (the client's count of hands it saw paid out)
    int64_t pots = 0;
    std::map<int, Seat> seats;

    std::string Describe() const;
};

// "table 1001 hand 3 settled: pots 120, seat 0 #10001 chips 1980, ..." anywhere in the line (the
// server's log lines carry a time and a source first). False for any other line.
bool VParseSettledHand(const std::string& line, VSettledHand& out);

// What differs between the client's record and the server's, one phrase per difference; empty when
// they agree.
std::string VCompareSettledHands(const VSettledHand& client, const VSettledHand& server);

class VHostTable {
public:
    // The kinds of the local seat's actions as the table announced them.
    enum Action { None, Check, Call, Raise, AllIn, Fold };
    static const char* ActionName(Action action);
    // "call" -> Call, ...; false for an unknown word.
    static bool ParseAction(const std::string& word, Action& action);

    VHostTable();
    ~VHostTable();
    VHostTable(const VHostTable&) = delete;
    VHostTable& operator=(const VHostTable&) = delete;

    // Call once a frame, after the frame's packets (the pay-out is recorded here).
    void AfterFrame(double dt);

    // ---- what the script's actions read ----
    int TableId() const { return mTableId; }
    int LocalSlot() const;
    bool TurnPending() const { return mTurnPending; }
    int HandsDealt() const { return mHandsDealt; }
    int HandsSettled() const { return mHandsSettled; }
    // True when no hand is being played: the last hand dealt (if any) is paid out.
    bool BetweenHands() const { return !mHandRunning && mPendingWinners.empty(); }
    const VSettledHand& LastSettled() const { return mLastSettled; }
    // The local seat's actions announced so far, oldest first; each with whether the turn clock had
    // run out (the table acted for the seat).
    struct LocalAction {
        Action action = None;
        bool timedOut = false;
    };
    const std::vector<LocalAction>& LocalActions() const { return mLocalActions; }
    int LocalTexts() const { return mLocalTexts; }
    int LocalFaces() const { return mLocalFaces; }
    // Seconds of frame time since the host started.
    double Now() const { return mNow; }

private:
    void Say(const std::string& text) const;
    std::string Who(int slot) const;
    void OnLocalAction(int slot, Action action);
    void OnSnapshot();

    int mTableId = 0;
    bool mTurnPending = false;
    double mTurnGivenAt = 0;
    int mTurnSeconds = 0;
    int mHandsDealt = 0;
    int mHandsSettled = 0;
    bool mHandRunning = false;
    bool mResultSeen = false;
    std::vector<int> mPendingWinners;
    int64_t mResultPots = 0;
    VSettledHand mLastSettled;
    std::vector<LocalAction> mLocalActions;
    int mLocalTexts = 0;
    int mLocalFaces = 0;
    double mNow = 0;
};
