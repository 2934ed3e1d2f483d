#pragma once
// The desktop host's script of UI actions, and the runner that plays it on the frame clock.
//
// A script is a list of actions separated by newlines or ';'; '#' starts a comment:
//   click PATH               tap the centre of the widget at PATH
//   type PATH TEXT           attach the text field at PATH and type TEXT (the rest of the line)
//   slide PATH PERCENT       touch the slider at PATH where PERCENT of its range lies (100: its end)
//   back                     press and release the back key
//   wait SECONDS             let the frame loop run that long
//   wait-for PATH [SECONDS]  wait until PATH exists and shows (at most SECONDS, 10 by default)
//   wait-gone PATH [SECONDS] wait until PATH is gone or hidden (same limit)
//   dump [PATH]              print the scene tree (or the subtree at PATH)
//   mark NAME                log "reached NAME" (a runner may be told to stop at a mark)
//   quit                     end the run now
// At the table (limits default to 60 s):
//   sit [SECONDS]            tap the first empty seat and wait until the local player sits there
//   wait-deal [SECONDS]      wait until a new hand is dealt
//   wait-turn [SECONDS]      wait until it is the local seat's turn
//   wait-turn-or-result [SECONDS]
//                            wait until it is the local seat's turn or the hand is paid out
//   expect-action K[|K...] [SECONDS]
//                            wait for the local seat's first action since the turn the last wait-turn
//                            found (or since this line, without one) and fail
//                            unless it is one of K (check, call, raise, allin, fold) made by the
//                            player, not by the turn clock running out
//   expect-chat text|face [SECONDS]
//                            wait until the table relays a chat text (or face) of the local seat
//   wait-result [SECONDS]    wait until the hand being played is paid out (at once between hands)
//   check-chips [SECONDS]    the chips of every seat after the last paid-out hand, as the table
//                            module has them and as the seats show them, against the server's report
//                            of that hand (waited for at most SECONDS, 10 by default)
// Conditions, before any action on the same line:
//   if-shown PATH ACTION     run ACTION only when PATH shows as the action comes up
//   if-turn ACTION           run ACTION only when it is the local seat's turn
// PATH is a chain of node names from the running scene, "A/B/C". A step that is not a direct child
// is searched for among all descendants (breadth first), so "Button_quick_start" alone is enough
// when the name is unique. A step "@N" is the N-th child (of a list view, its N-th item), from 0.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "VHostTable.h"

namespace stage {
class Node;
}

struct VHostAction {
    enum Kind {
        Click,
        Type,
        Slide,
        Back,
        Wait,
        WaitFor,
        WaitGone,
        Dump,
        Mark,
        Quit,
        Sit,
        WaitDeal,
        WaitTurn,
        WaitTurnOrResult,
        ExpectAction,
        ExpectChat,
        WaitResult,
        CheckChips,
    };
    enum Condition { Always, IfShown, IfTurn };
    Kind kind = Wait;
    std::string path;
    std::string text;  // typed text, a mark's name, "text" or "face"
    double seconds = 0;
    int percent = 0;
    std::vector<VHostTable::Action> actions;  // expect-action's kinds
    Condition condition = Always;
    std::string conditionPath;
    int line = 0;  // 1-based, for messages
};

// False with a message naming the line on a malformed script.
bool VParseHostScript(const std::string& script, std::vector<VHostAction>& actions, std::string& error);

// The node at PATH under the running scene (see above), or null.
stage::Node* VFindHostPath(const std::string& path);

class VHostScriptRunner {
public:
    using Output = std::function<void(const std::string&)>;
    VHostScriptRunner(std::vector<VHostAction> actions, Output output);

    // The table watcher the table actions read (without one they fail).
    void SetTable(VHostTable* table) { mTable = table; }
    // The server's report of a table's last paid-out hand; false while there is none.
    using ServerReports = std::function<bool(int32_t table, VSettledHand& hand)>;
    void SetServerReports(ServerReports reports) { mReports = std::move(reports); }
    // Ends the script, as finished, when it reaches `mark NAME` (empty: never).
    void StopAt(const std::string& mark) { mStopAt = mark; }
    bool StoppedAtMark() const { return mStoppedAtMark; }
    int ChipChecks() const { return mChipChecks; }

    // After each frame, with that frame's dt: runs actions until one has to wait. Returns false once
    // the script has ended (finished, quit or failed).
    bool Tick(double dt);
    bool Done() const { return mNext >= mActions.size() || mFailed || mQuit || mStoppedAtMark; }
    bool Failed() const { return mFailed; }
    // The line of the action that runs now (0 when none).
    int CurrentLine() const { return mNext < mActions.size() ? mActions[mNext].line : 0; }
    const std::string& Error() const { return mError; }

private:
    // True when the action is over and the next one may run.
    bool Run(const VHostAction& action, double dt);
    void Fail(const VHostAction& action, const std::string& why);
    bool RunTable(const VHostAction& action, double dt);
    // Counts frame time towards the action's limit; fails with `why` once it is reached.
    bool WaitOrFail(const VHostAction& action, double dt, const std::string& why);
    bool CheckChips(const VHostAction& action, double dt);

    std::vector<VHostAction> mActions;
    Output mOutput;
    size_t mNext = 0;
    double mWaited = 0;
    bool mStarted = false;
    bool mFailed = false;
    bool mQuit = false;
    bool mStoppedAtMark = false;
    std::string mError;
    VHostTable* mTable = nullptr;
    ServerReports mReports;
    std::string mStopAt;
    // Per action: what the table had when the action started.
    int mStartCount = 0;
    int mActionsAtTurn = -1;  // the local seat's actions so far when wait-turn found its turn
    int mChipChecks = 0;
};
