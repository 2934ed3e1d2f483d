/*
 * Pins how VEvent keeps and calls its subscribers, above all when the list changes during a raise.
 * Callbacks are stored with an owner pointer and run in the order they were added; Remove drops
 * the nodes of one owner. The fixture's callbacks write names into a shared log, so one comparison
 * shows both which ran and in what order. The rule behind the raise tests is that removal takes
 * effect at once, while an addition waits for the next raise.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "VEvent.h"

namespace {

// Owners are keys only; distinct addresses are all a signal needs.
int gOwnerA, gOwnerB, gOwnerC;
void* const kA = &gOwnerA;
void* const kB = &gOwnerB;
void* const kC = &gOwnerC;

struct EventTest : ::testing::Test {
    VEvent<void()> event;
    std::vector<std::string> calls;

    std::function<void()> Record(const std::string& name) {
        return [this, name] { calls.push_back(name); };
    }
    std::vector<std::string> RaiseAndTake() {
        // Clears the log first, so the result holds the calls of this raise alone.
        calls.clear();
        event();
        return calls;
    }
};

using Calls = std::vector<std::string>;

TEST_F(EventTest, RunsInAddOrderKeepsDuplicatesAndRemovesPerOwner) {
    EXPECT_EQ(RaiseAndTake(), Calls{});

    event.Add(Record("a1"), kA);
    event.Add(Record("b"), kB);
    // The same function object is added twice for one owner, and both nodes run.
    const std::function<void()> twice = Record("a2");
    event.Add(twice, kA);
    event.Add(twice, kA);
    EXPECT_EQ(RaiseAndTake(), (Calls{"a1", "b", "a2", "a2"}));

    event.Remove(kC);  // never subscribed
    EXPECT_EQ(RaiseAndTake(), (Calls{"a1", "b", "a2", "a2"}));

    event.Remove(kA);  // every node of the owner, wherever it stands
    EXPECT_EQ(RaiseAndTake(), Calls{"b"});
    EXPECT_EQ(event.Size(), 1u);
}

TEST_F(EventTest, RemovalDuringRaiseSkipsTheRemovedNodesOfThatRaise) {
    // a1 removes its own owner: the raise goes on with b, but a2 (same owner, later) is skipped.
    // c removes b, which already ran this time; the next raise runs c alone.
    event.Add(
        [this] {
            calls.push_back("a1");
            event.Remove(kA);
        },
        kA);
    event.Add(Record("b"), kB);
    event.Add(Record("a2"), kA);
    event.Add(
        [this] {
            calls.push_back("c");
            event.Remove(kB);
        },
        kC);
    // b appears here because it ran before c removed it.
    EXPECT_EQ(RaiseAndTake(), (Calls{"a1", "b", "c"}));
    EXPECT_EQ(RaiseAndTake(), Calls{"c"});
}

TEST_F(EventTest, NodeRemovedByAnEarlierCallbackDoesNotRunOnAGoneOwner) {
    // The pattern of a screen closed from an earlier callback: its destructor removes its nodes,
    // and its later node must not run on the freed object.
    struct Screen {
        VEvent<void()>& signal;
        std::vector<std::string>& log;
        Screen(VEvent<void()>& s, std::vector<std::string>& l) : signal(s), log(l) {
            signal.Add([this] { log.push_back("screen " + std::to_string(log.size())); }, this);
        }
        // The callback captures this, so the node has to leave the signal before the object is
        // gone.
        ~Screen() { signal.Remove(this); }
    };
    std::unique_ptr<Screen> screen;
    // The lambda holds the pointer by reference, so it may be added while screen is still empty.
    event.Add([&screen] { screen.reset(); }, kA);
    screen = std::make_unique<Screen>(event, calls);  // its node comes after the closer
    event.Add(Record("after"), kB);
    EXPECT_EQ(RaiseAndTake(), Calls{"after"});
    EXPECT_EQ(screen, nullptr);
    // The closer and "after" remain; the screen's destructor took its own node out.
    EXPECT_EQ(event.Size(), 2u);
}

TEST_F(EventTest, NodeAddedDuringRaiseFirstRunsOnTheNextRaise) {
    bool added = false;
    event.Add(
        [this, &added] {
            calls.push_back("adder");
            if (!added) {
                // The flag limits the test to one addition; otherwise every raise would add
                // another "new" node.
                added = true;
                event.Add(Record("new"), kB);
            }
        },
        kA);
    EXPECT_EQ(RaiseAndTake(), Calls{"adder"});
    EXPECT_EQ(RaiseAndTake(), (Calls{"adder", "new"}));
}

TEST_F(EventTest, RemoveThenAddSameOwnerDuringRaise) {
    // The removed node is skipped, the re-added one waits for the next raise.
    event.Add(
        [this] {
            calls.push_back("rebind");
            event.Remove(kB);
            event.Add(Record("b-new"), kB);
        },
        kA);
    event.Add(Record("b-old"), kB);
    EXPECT_EQ(RaiseAndTake(), Calls{"rebind"});
    event.Remove(kA);
    EXPECT_EQ(RaiseAndTake(), Calls{"b-new"});
}

TEST(Event, SignalDestroyedByItsOwnCallbackEndsTheRaiseSafely) {
    auto* event = new VEvent<void(int)>;
    std::vector<int> seen;
    event->Add(
        [&](int v) {
            seen.push_back(v);
            // Deletes the signal whose raise is still running. The raise must not touch the signal
            // after this callback returns, and the second node must not run, or 70 would follow
            // the 7.
            delete event;
        },
        kA);
    event->Add([&](int v) { seen.push_back(v * 10); }, kB);
    (*event)(7);
    EXPECT_EQ(seen, std::vector<int>{7});
}

TEST(Event, DestructionCallsNothing) {
    int called = 0;
    {
        VEvent<void()> event;
        event.Add([&] { ++called; }, kA);
    }
    EXPECT_EQ(called, 0);
}

// Arguments take the types of the signature, not those of the call. The char 'e' arrives as the
// int 101 and the short as -2, so the five parts join to 1, b, -2, d, 101.
TEST(Event, ArgumentsArriveConvertedToTheSignatureTypes) {
    enum Colour { Red = 3 };
    VEvent<void(int)> onInt;
    VEvent<std::function<void(long long)>> onWide;  // the std::function spelling
    VEvent<void(const std::string&)> onText;
    VEvent<void(int, const std::string&, int, const std::string&, int)> onFive;

    std::vector<long long> got;
    std::string text;
    onInt.Add([&](int v) { got.push_back(v); }, kA);
    onWide.Add([&](long long v) { got.push_back(v); }, kA);
    onText.Add([&](const std::string& s) { text = s; }, kA);
    onFive.Add([&](int a, const std::string& b, int c, const std::string& d,
                   int e) { text = std::to_string(a) + b + std::to_string(c) + d + std::to_string(e); },
               kA);

    const signed char negative = -1;
    onInt(negative);
    onInt(Red);
    onWide(2147483647);
    onWide(static_cast<unsigned char>(200));
    EXPECT_EQ(got, (std::vector<long long>{-1, 3, 2147483647, 200}));

    onText("from a literal");
    EXPECT_EQ(text, "from a literal");
    onFive(1, "b", static_cast<short>(-2), std::string("d"), 'e');
    EXPECT_EQ(text, "1b-2d101");
}

TEST(Event, RaiseFromInsideARaiseWalksItsOwnCopy) {
    VEvent<void(int)> event;
    std::vector<int> seen;
    event.Add(
        [&](int depth) {
            seen.push_back(depth);
            // The inner raise runs both callbacks before the outer one reaches its second: 0, then
            // 1 and 101, then 100. The depth test ends the recursion after one level.
            if (depth == 0) event(1);
        },
        kA);
    event.Add([&](int depth) { seen.push_back(100 + depth); }, kB);
    event(0);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 101, 100}));
}

TEST(Event, MoveAssignmentTakesOverTheListAndDropsTheOldOne) {
    std::vector<std::string> calls;
    VEvent<void()> source;
    VEvent<void()> target;
    source.Add([&] { calls.push_back("moved"); }, kA);
    target.Add([&] { calls.push_back("dropped"); }, kB);
    // The target's own subscriber is dropped without being called, and the source is left empty,
    // so raising both logs a single "moved".
    target = std::move(source);
    target();
    source();  // NOLINT(bugprone-use-after-move): a moved-from signal is empty
    EXPECT_EQ(calls, std::vector<std::string>{"moved"});
    EXPECT_TRUE(source.Empty());
}

}  // namespace
