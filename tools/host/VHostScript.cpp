/*
 * Turns script text into a list of actions and plays them against the running scene, one after
 * another, on the frame clock. The parser cuts comments, splits lines at ';' and refuses the first
 * malformed action, so a bad script can be caught before anything is tapped. The runner then takes
 * one Tick a frame: an action that is done hands over to the next in the same frame, and one that
 * has to wait keeps its place and adds up frame time until its condition holds or its limit ends
 * the script. UI actions look their node up by path each time, while table actions read the table
 * watcher, which has to be set before they come up. A few counters carry what the table had at an
 * earlier moment, so that new events can be told from old ones.
 */
#include "VHostScript.h"

#include <cstdlib>
#include <sstream>

#include "Stage/Director.h"
#include "Stage/Node.h"
#include "Stage/Scene.h"
#include "Stage/Sprite.h"
#include "Stage/Testing/UITesting.h"
#include "Stage/UI/UI.h"
#include "Table/VGameView.h"
#include "Table/VPlayerView.h"

namespace {

// Seconds. Serves wait-for, wait-gone, expect-action, expect-chat and check-chips when the script
// gives no limit.
constexpr double kDefaultWaitLimit = 10;
// One day in seconds. The cap also turns away "inf", which strtod accepts as a number.
constexpr double kLongestWait = 24 * 3600;

// The carriage return is among the trimmed characters, so a script with Windows line ends parses
// like any other. Text made only of blanks gives an empty string.
std::string Trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    const size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// The whole text must be a number: "1.5" passes, while "1.5s" leaves `end` on the 's' and is
// refused. `seconds` is written only on success.
bool ParseSeconds(const std::string& text, double& seconds) {
    if (text.empty()) return false;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Written as !(value >= 0) rather than value < 0, because a NaN fails every comparison and
    // would slip through the second form.
    if (!end || *end != '\0' || !(value >= 0) || value > kLongestWait) return false;
    seconds = value;
    return true;
}

// Empty parts are dropped, so "/A//B/" gives A and B, and an empty path gives no steps at all.
std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> parts;
    std::stringstream in(path);
    std::string part;
    while (std::getline(in, part, '/'))
        if (!part.empty()) parts.push_back(part);
    return parts;
}

// A missing node counts as not shown. That lets wait-gone succeed both when a node is hidden and
// when it has been removed.
bool Shows(stage::Node* node) {
    return node && node->isEffectivelyVisible();
}

}  // namespace

namespace {

// Seconds, for sit, wait-deal, wait-result and the two wait-turn actions.
constexpr double kDefaultTableLimit = 60;

// One action (after its conditions are taken off); false with the reason.
bool ParseAction(const std::string& text, VHostAction& a, std::string& why) {
    // Words are taken off this stream from left to right, and whatever an action leaves behind is
    // caught as an error at the end.
    std::stringstream words(text);
    std::string verb, arg;
    words >> verb;
    // Reads the optional limit that ends an action. A missing word leaves the default, but a word
    // that is there and is no valid number is an error, so a mistyped limit does not quietly
    // become the default.
    auto limit = [&](double byDefault) {
        a.seconds = byDefault;
        std::string seconds;
        if (!(words >> seconds)) return true;
        if (ParseSeconds(seconds, a.seconds)) return true;
        why = "bad number of seconds";
        return false;
    };
    // Takes the condition off the front and parses the rest into the same action. "if-shown A/B
    // click C" stores A/B as the condition's path, then parses "click C" as if it stood alone.
    if (verb == "if-shown" || verb == "if-turn") {
        // The nested call gets the action with its condition already set, which is how "if-turn
        // if-shown P back" is recognised and refused.
        if (a.condition != VHostAction::Always) {
            why = "one condition an action";
            return false;
        }
        a.condition = verb == "if-shown" ? VHostAction::IfShown : VHostAction::IfTurn;
        if (a.condition == VHostAction::IfShown && !(words >> a.conditionPath)) {
            why = "if-shown needs a path and an action";
            return false;
        }
        std::string rest;
        std::getline(words, rest);
        rest = Trim(rest);
        if (rest.empty()) {
            why = verb + " needs an action";
            return false;
        }
        return ParseAction(rest, a, why);
    }
    // The path is optional for dump, where an empty one later means the whole scene, but click
    // cannot do without it.
    if (verb == "click" || verb == "dump") {
        a.kind = verb == "click" ? VHostAction::Click : VHostAction::Dump;
        words >> a.path;
        if (a.kind == VHostAction::Click && a.path.empty()) {
            why = "click needs a path";
            return false;
        }
    } else if (verb == "type") {
        a.kind = VHostAction::Type;
        words >> a.path;
        // Takes the rest of the piece, so spaces inside the text survive and those at its ends do
        // not. A ';' or '#' cannot be typed, since both were cut away before this point.
        std::getline(words, a.text);
        a.text = Trim(a.text);
        if (a.path.empty()) {
            why = "type needs a path and a text";
            return false;
        }
        return true;
    } else if (verb == "slide") {
        a.kind = VHostAction::Slide;
        words >> a.path >> arg;
        // ParseSeconds serves here as a plain number parser. The range is tested before the cast
        // to int, and the cast then exposes fractions: 12.5 becomes 12, which differs, so it is
        // refused.
        double percent = -1;
        if (a.path.empty() || !ParseSeconds(arg, percent) || percent > 100 ||
            percent != static_cast<int>(percent)) {
            why = "slide needs a path and a whole percent from 0 to 100";
            return false;
        }
        a.percent = static_cast<int>(percent);
    } else if (verb == "back" || verb == "quit") {
        a.kind = verb == "back" ? VHostAction::Back : VHostAction::Quit;
    } else if (verb == "mark") {
        a.kind = VHostAction::Mark;
        if (!(words >> a.text)) {
            why = "mark needs a name";
            return false;
        }
    } else if (verb == "wait") {
        a.kind = VHostAction::Wait;
        words >> arg;
        if (!ParseSeconds(arg, a.seconds)) {
            why = "wait needs a number of seconds";
            return false;
        }
    } else if (verb == "wait-for" || verb == "wait-gone") {
        a.kind = verb == "wait-for" ? VHostAction::WaitFor : VHostAction::WaitGone;
        if (!(words >> a.path)) {
            why = verb + " needs a path";
            return false;
        }
        if (!limit(kDefaultWaitLimit)) return false;
    } else if (verb == "sit" || verb == "wait-deal" || verb == "wait-turn" || verb == "wait-turn-or-result" ||
               verb == "wait-result") {
        a.kind = verb == "sit"                   ? VHostAction::Sit
                 : verb == "wait-deal"           ? VHostAction::WaitDeal
                 : verb == "wait-turn"           ? VHostAction::WaitTurn
                 : verb == "wait-turn-or-result" ? VHostAction::WaitTurnOrResult
                                                 : VHostAction::WaitResult;
        if (!limit(kDefaultTableLimit)) return false;
    } else if (verb == "check-chips") {
        a.kind = VHostAction::CheckChips;
        if (!limit(kDefaultWaitLimit)) return false;
    } else if (verb == "expect-action") {
        a.kind = VHostAction::ExpectAction;
        std::string kinds;
        words >> kinds;
        // The added bar closes the last word: "call|raise" becomes "call|raise|" and yields call,
        // then raise.
        std::stringstream each(kinds + "|");
        std::string word;
        // With no kinds given the loop is skipped, so the message comes from the empty list below
        // and not from a bad word.
        while (!kinds.empty() && std::getline(each, word, '|')) {
            VHostTable::Action action;
            if (!VHostTable::ParseAction(word, action)) {
                why = "expect-action takes check, call, raise, allin or fold, joined by '|'";
                return false;
            }
            a.actions.push_back(action);
        }
        if (a.actions.empty()) {
            why = "expect-action needs the kinds of action";
            return false;
        }
        if (!limit(kDefaultWaitLimit)) return false;
    } else if (verb == "expect-chat") {
        a.kind = VHostAction::ExpectChat;
        // The runner compares only with "face" and takes anything else as text, so a wrong word
        // has to be stopped here.
        if (!(words >> a.text) || (a.text != "text" && a.text != "face")) {
            why = "expect-chat needs text or face";
            return false;
        }
        if (!limit(kDefaultWaitLimit)) return false;
    } else {
        why = "unknown action \"" + verb + "\"";
        return false;
    }
    // Refuses leftovers such as "back now". An action of type has returned before this, as its
    // text may hold any number of words.
    std::string extra;
    if (words >> extra) {
        why = "too many words";
        return false;
    }
    return true;
}

}  // namespace

// Stops at the first bad action, and `actions` then still holds the ones parsed before it, so a
// caller must go by the result. Actions that share a physical line share its number.
bool VParseHostScript(const std::string& script, std::vector<VHostAction>& actions, std::string& error) {
    actions.clear();
    int line = 0;
    std::stringstream lines(script);
    std::string physical;
    while (std::getline(lines, physical)) {
        ++line;
        const size_t hash = physical.find('#');
        // The comment is cut before the line is split, so a ';' inside a comment does not start an
        // action.
        if (hash != std::string::npos) physical.resize(hash);
        std::stringstream pieces(physical);
        std::string piece;
        while (std::getline(pieces, piece, ';')) {
            const std::string text = Trim(piece);
            // Blank lines, comment lines and doubled or trailing ';' end up here and are ignored.
            if (text.empty()) continue;
            VHostAction a;
            a.line = line;
            std::string why;
            if (!ParseAction(text, a, why)) {
                error = "script line " + std::to_string(line) + ": " + why + " (\"" + text + "\")";
                return false;
            }
            actions.push_back(a);
        }
    }
    return true;
}

// Walks down one step at a time from the scene running at the moment of the call. An empty path
// gives that scene itself, and a step that leads nowhere gives null.
stage::Node* VFindHostPath(const std::string& path) {
    stage::Node* node = stage::Director::getInstance()->getRunningScene();
    for (const std::string& name : Split(path)) {
        if (!node) return nullptr;
        // Only '@' followed by nothing but digits is an index. "@" alone or "@2x" is looked up as
        // an ordinary name.
        if (name.size() > 1 && name[0] == '@' &&
            name.find_first_not_of("0123456789", 1) == std::string::npos) {
            const size_t index = std::strtoul(name.c_str() + 1, nullptr, 10);
            // A list view is asked for its items instead of its raw children, so "@0" means its
            // first item. An index past the end gives null in both branches.
            if (auto* list = dynamic_cast<stage::ui::ListView*>(node)) {
                node = index < list->getItemCount() ? list->getItem(static_cast<long>(index)) : nullptr;
            } else {
                const auto& children = node->getChildren();
                node = index < children.size() ? children[index] : nullptr;
            }
            continue;
        }
        // A direct child wins over a deeper node of the same name; descendants are searched only
        // when no child matches.
        stage::Node* next = node->getChildByName(name);
        node = next ? next : node->findDescendantByName(name);
    }
    return node;
}

VHostScriptRunner::VHostScriptRunner(std::vector<VHostAction> actions, Output output)
    : mActions(std::move(actions)), mOutput(std::move(output)) {}

// Ends the script by making Done() true, but does not leave the calling action: each caller still
// has to return, or it would go on after the failure.
void VHostScriptRunner::Fail(const VHostAction& action, const std::string& why) {
    mFailed = true;
    mError = "script line " + std::to_string(action.line) + ": " + why;
    if (mOutput) mOutput(mError);
}

// Actions that need no time run back to back in one frame. "click A; click B; wait 1" makes both
// clicks and starts the wait in the same Tick; with frames of 0.5 s the wait then ends two Ticks
// later.
bool VHostScriptRunner::Tick(double dt) {
    while (!Done()) {
        const VHostAction& action = mActions[mNext];
        // The frame that starts an action does not count towards its wait.
        const double elapsed = mStarted ? dt : 0;
        if (!mStarted) {
            mStarted = true;
            // mActionsAtTurn is left out of this reset on purpose: it carries a count from a
            // wait-turn to a later expect-action.
            mWaited = 0;
            mStartCount = 0;
            // Tested before the condition, so the script stops at this mark even where its
            // condition would have skipped it. "reached" is not logged then.
            if (action.kind == VHostAction::Mark && !mStopAt.empty() && action.text == mStopAt) {
                if (mOutput) mOutput("stopped at " + action.text);
                mStoppedAtMark = true;
                return false;
            }
            // Conditions are judged once, as the action comes up, and not again while it waits.
            // Without a table watcher if-turn counts as not met and skips its action instead of
            // failing.
            const bool skip =
                (action.condition == VHostAction::IfShown && !Shows(VFindHostPath(action.conditionPath))) ||
                (action.condition == VHostAction::IfTurn && !(mTable && mTable->TurnPending()));
            if (skip) {
                if (mOutput)
                    mOutput("skipped line " + std::to_string(action.line) + ": " +
                            (action.condition == VHostAction::IfShown
                                 ? action.conditionPath + " is not shown"
                                 : std::string("not the local seat's turn")));
                // Cleared so that the next action gets its own set-up within this same frame.
                mStarted = false;
                ++mNext;
                continue;
            }
        }
        if (!Run(action, elapsed)) return !Done();
        // Also makes the next action start with an elapsed time of 0, so one frame is not charged
        // to two actions.
        mStarted = false;
        ++mNext;
    }
    return false;
}

// `dt` is 0 on the pass that starts an action. Failures return true as well, since the action is
// over; the Done() test in Tick then ends the script.
bool VHostScriptRunner::Run(const VHostAction& a, double dt) {
    auto say = [this](const std::string& text) {
        if (mOutput) mOutput(text);
    };
    switch (a.kind) {
        // There is no waiting here: a node that is not there yet fails at once, so a script puts a
        // wait-for before a click on something that is still to open.
        case VHostAction::Click: {
            stage::Node* node = VFindHostPath(a.path);
            if (!node) {
                Fail(a, "no node at " + a.path);
                return true;
            }
            say("click " + a.path);
            if (!stage::test::tap(node))
                Fail(a, "the click on " + a.path + " reached nothing (hidden, covered or not a widget)");
            return true;
        }
        case VHostAction::Type: {
            // The cast gives null both for a missing node and for a node of another type, so one
            // message covers the two.
            auto* field = dynamic_cast<stage::ui::TextField*>(VFindHostPath(a.path));
            if (!field) {
                Fail(a, "no text field at " + a.path);
                return true;
            }
            say("type into " + a.path);
            if (!stage::test::typeInto(field, a.text)) Fail(a, "the text field " + a.path + " took no text");
            return true;
        }
        case VHostAction::Back:
            say("back");
            stage::test::pressBack();
            return true;
        case VHostAction::Wait:
            // True only on the starting pass for an ordinary wait, so the line is logged once and
            // not every frame.
            if (mWaited == 0 && dt == 0) {
                std::ostringstream text;
                text << "wait " << a.seconds << " s";
                say(text.str());
            }
            mWaited += dt;
            // The small tolerance absorbs rounding: ten frames of 0.1 s add up to slightly less
            // than 1, and an exact comparison would cost "wait 1" one more frame.
            return mWaited + 1e-6 >= a.seconds;
        case VHostAction::WaitFor:
        case VHostAction::WaitGone: {
            const bool want = a.kind == VHostAction::WaitFor;
            // Looked at before the time is counted, so a change that arrives in the very last
            // frame still succeeds. With a limit of 0 this is a single check.
            if (Shows(VFindHostPath(a.path)) == want) {
                say(std::string(want ? "shown: " : "gone: ") + a.path);
                return true;
            }
            mWaited += dt;
            if (mWaited + 1e-6 >= a.seconds)
                Fail(a, std::string(want ? "still not shown: " : "still shown: ") + a.path);
            // True only once the limit has been reached; until then false keeps the action in
            // place for the next frame.
            return mFailed;
        }
        case VHostAction::Dump: {
            stage::Node* node =
                a.path.empty() ? stage::Director::getInstance()->getRunningScene() : VFindHostPath(a.path);
            if (!node) {
                Fail(a, "no node at " + (a.path.empty() ? std::string("(scene)") : a.path));
                return true;
            }
            say("scene tree" + (a.path.empty() ? std::string() : " at " + a.path) + ":\n" +
                stage::test::dumpTree(node));
            return true;
        }
        case VHostAction::Slide: {
            auto* slider = dynamic_cast<stage::ui::Slider*>(VFindHostPath(a.path));
            if (!slider) {
                Fail(a, "no slider at " + a.path);
                return true;
            }
            // Integer arithmetic rounds down: 33 percent of a range of 50 is 1650 / 100, so 16.
            const int target = slider->getMaxPercent() * a.percent / 100;
            say("slide " + a.path + " to " + std::to_string(a.percent) + "% (" + std::to_string(target) +
                " of " + std::to_string(slider->getMaxPercent()) + ")");
            if (!stage::test::moveSlider(slider, target))
                Fail(a, "the slider " + a.path + " did not move there");
            return true;
        }
        case VHostAction::Mark:
            say("reached " + a.text);
            return true;
        case VHostAction::Quit:
            say("quit");
            // Ends the script without marking it as failed, and the actions behind it do not run.
            mQuit = true;
            return true;
        default:
            return RunTable(a, dt);
    }
    return true;
}

// Callers test their own condition first and come here only when it does not hold yet, so success
// in the last frame wins over the limit. False means try again next frame.
bool VHostScriptRunner::WaitOrFail(const VHostAction& a, double dt, const std::string& why) {
    mWaited += dt;
    if (mWaited + 1e-6 >= a.seconds) Fail(a, why);
    return mFailed;
}

// Each action polls the watcher: it succeeds as soon as its condition holds and otherwise falls
// through to WaitOrFail.
bool VHostScriptRunner::RunTable(const VHostAction& a, double dt) {
    auto say = [this](const std::string& text) {
        if (mOutput) mOutput(text);
    };
    if (!mTable) {
        Fail(a, "no table watcher");
        return true;
    }
    VHostTable& t = *mTable;
    // Marks the starting pass, on which Tick has just cleared mWaited and passes no time. One-off
    // steps and starting counts hang on it.
    const bool first = mWaited == 0 && dt == 0;
    switch (a.kind) {
        case VHostAction::Sit: {
            // Covers two cases: a player who sat here already, who passes without a tap, and the
            // seat granted some frames after the tap.
            if (t.LocalSlot() >= 0) {
                say("seated at seat " + std::to_string(t.LocalSlot()));
                return true;
            }
            // The seat is tapped once. Later passes only watch for the local slot, so a slow
            // answer does not lead to more taps.
            if (first) {
                auto* view = VGameView::mControl.GetView();
                if (!view) {
                    Fail(a, "no table screen");
                    return true;
                }
                VPlayerView* free = nullptr;
                for (VPlayerView* seat : view->GetPlayerViews())
                    if (!seat->GetPlayerDown()) {
                        free = seat;
                        break;
                    }
                if (!free) {
                    Fail(a, "no empty seat at the table");
                    return true;
                }
                say("tap the empty seat " + std::to_string(free->GetSlot()));
                stage::Node* button = stage::test::find(free->GetSeatRoot(), "Panel_2/btn_seat");
                if (!button || !stage::test::tap(button)) {
                    Fail(a, "the tap on the empty seat reached nothing");
                    return true;
                }
            }
            return WaitOrFail(a, dt, "the local player did not sit down");
        }
        case VHostAction::WaitDeal:
            // Only a hand dealt after this action began counts: if three were dealt so far, it
            // takes a fourth.
            if (first) mStartCount = t.HandsDealt();
            if (t.HandsDealt() > mStartCount) {
                say("a new hand is dealt");
                return true;
            }
            return WaitOrFail(a, dt, "no new hand was dealt");
        case VHostAction::WaitTurn:
            if (t.TurnPending()) {
                // Remembers how many actions the local seat had made when its turn came, so that
                // expect-action can later pick out the first one after it.
                mActionsAtTurn = static_cast<int>(t.LocalActions().size());
                say("the local seat's turn");
                return true;
            }
            return WaitOrFail(a, dt, "the local seat's turn did not come");
        case VHostAction::WaitTurnOrResult:
            // The turn is looked at before the hand's end, and it leaves the same count for
            // expect-action as wait-turn does.
            if (t.TurnPending()) {
                mActionsAtTurn = static_cast<int>(t.LocalActions().size());
                say("the local seat's turn");
                return true;
            }
            if (t.BetweenHands()) {
                say("the hand is paid out (" + std::to_string(t.HandsSettled()) + " so far at this table)");
                return true;
            }
            return WaitOrFail(a, dt, "neither the local seat's turn nor the hand's end came");
        case VHostAction::ExpectAction: {
            // The action may have come back before this line ran (a click, then a wait): the first one
            // since the turn that the last wait-turn found counts.
            if (first) {
                // Say wait-turn saw 2 actions, then a click and a short wait brought the third.
                // Starting from 2, this finds that action at once; starting from the current 3, it
                // would wait for a fourth.
                mStartCount =
                    mActionsAtTurn >= 0 ? mActionsAtTurn : static_cast<int>(t.LocalActions().size());
                // Used up by one expect-action. A second one counts from its own start and so
                // cannot accept the same action again.
                mActionsAtTurn = -1;
            }
            if (static_cast<int>(t.LocalActions().size()) > mStartCount) {
                // The starting count is also the index of the first new action, so later actions
                // made in the meantime do not matter.
                const VHostTable::LocalAction got = t.LocalActions()[static_cast<size_t>(mStartCount)];
                std::string wanted;
                bool ok = false;
                for (VHostTable::Action k : a.actions) {
                    wanted += (wanted.empty() ? "" : " or ") + std::string(VHostTable::ActionName(k));
                    ok = ok || k == got.action;
                }
                // Comes before the match on purpose: a fold forced by the clock fails even where
                // fold was wanted.
                if (got.timedOut)
                    Fail(a, std::string("the turn clock ran out and the table made the local seat ") +
                                VHostTable::ActionName(got.action) + " (wanted " + wanted + ")");
                else if (!ok)
                    Fail(a, std::string("the local seat's action was ") + VHostTable::ActionName(got.action) +
                                ", not " + wanted);
                else
                    say(std::string("the table took the local seat's ") + VHostTable::ActionName(got.action));
                return true;
            }
            return WaitOrFail(a, dt, "the table announced no action of the local seat");
        }
        case VHostAction::ExpectChat: {
            const bool face = a.text == "face";
            // Faces and texts have separate counters, so a relayed text does not satisfy a wait
            // for a face.
            const int count = face ? t.LocalFaces() : t.LocalTexts();
            if (first) mStartCount = count;
            if (count > mStartCount) {
                say("the table relayed the local seat's " + a.text);
                return true;
            }
            return WaitOrFail(a, dt, "the table relayed no " + a.text + " of the local seat");
        }
        case VHostAction::WaitResult:
            // Needs no starting count, because it asks for a state and not for a new event.
            if (t.BetweenHands()) {
                say("the hand is paid out (" + std::to_string(t.HandsSettled()) + " so far at this table)");
                return true;
            }
            return WaitOrFail(a, dt, "the hand was not paid out");
        case VHostAction::CheckChips:
            return CheckChips(a, dt);
        default:
            break;
    }
    return true;
}

// Compares again each frame until client, server and seats agree or the limit is reached. `why` is
// rebuilt on each pass, so a failure reports the latest difference.
bool VHostScriptRunner::CheckChips(const VHostAction& a, double dt) {
    VHostTable& t = *mTable;
    // Fails at once instead of waiting for a hand to end, so a script needs a wait-result before
    // this.
    if (t.HandsSettled() == 0) {
        Fail(a, "no hand was paid out at this table yet");
        return true;
    }
    if (!mReports) {
        Fail(a, "no server reports to check against");
        return true;
    }
    const VSettledHand& client = t.LastSettled();
    VSettledHand server;
    // Stays the reason as long as the server's report has not come in.
    std::string why = "the server reported no paid-out hand of table " + std::to_string(client.table);
    if (mReports(client.table, server)) {
        // An empty answer means the two hands agree. A difference is not final yet, as a later
        // report may still match.
        why = VCompareSettledHands(client, server);
        // The seats must show the same chips once the pay-out has landed on them (while the next
        // hand has not begun).
        if (why.empty() && t.BetweenHands()) {
            // Without a table view the seats are not compared, and the agreement of the two
            // reports is enough.
            if (VGameView* view = VGameView::mControl.GetView()) {
                for (const auto& s : server.seats) {
                    VPlayerView* seat = view->GetPlayerView(s.first);
                    // A missing view or an empty seat gives -1, which differs from any chip count
                    // of zero or more and so shows up as a difference.
                    const long long shown = seat && seat->GetPlayerDown() ? seat->GetChipNum() : -1;
                    if (shown != s.second.chips) {
                        why = "seat " + std::to_string(s.first) + " shows " + std::to_string(shown) +
                              " chips, not " + std::to_string(s.second.chips);
                        break;
                    }
                }
            }
        }
        if (why.empty()) {
            ++mChipChecks;
            const int local = t.LocalSlot();
            // When the local player has no seat in the report, the log line just leaves out the
            // "you" part.
            auto own = server.seats.find(local);
            if (mOutput)
                mOutput(
                    "chips checked after server hand " + std::to_string(server.hand) + " of table " +
                    std::to_string(server.table) + ": " + std::to_string(server.seats.size()) +
                    " seats agree with the server" +
                    (own != server.seats.end() ? " (you: " + std::to_string(own->second.chips) + ")" : ""));
            return true;
        }
        why = "the chips after the hand differ from the server's: " + why +
              "\n  client: " + client.Describe() + "\n  server: " + server.Describe();
    }
    // Reached with a missing report as well as with differing chips; both get the rest of the
    // limit to come right.
    return WaitOrFail(a, dt, why);
}
