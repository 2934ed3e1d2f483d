// The chat rate limit on the fake clock, and the owner's lock and chat switches with and without
// tickets.
#include "TableFixture.h"
#include "VClock.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The whole packet is compared byte for byte, so a change in its layout fails these tests as well
// as a wrong value.
const Bytes kQuickText2 = {0x0C, 0x00, 0xDC, 0x53, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
const Bytes kTypedHi = {0x0E, 0x00, 0xDC, 0x53, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00, 0x68, 0x69};
const Bytes kEmoji3_7 = {0x0C, 0x00, 0x45, 0xB1, 0x03, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00};

class ChatLimit : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        EnterTable();
    }
    // The packet that left, or nothing (checked with a fence).
    Bytes Sent() { return NextRequest(); }
    bool NothingSent() { return peer.NothingSentBeforeFence(); }
    // Counts the toasts whose text equals the localised "ChatInverval" line. Other toasts are left
    // out, so a test that wants no further message has to check the size of Toasts() too.
    int Refusals() const {
        int n = 0;
        for (const std::string& t : Toasts()) n += t == Text("ChatInverval");
        return n;
    }
};

TEST_F(ChatLimit, TwoQuickTextsTwoSecondsApartSendOnlyTheFirstAndAThirdAtThreeSecondsLeaves) {
    // The first packet of the test has to leave, so the start must lie at least three seconds
    // after whatever chat an earlier test in this process sent.
    VFakeClockScope clock(FreshClockStart());
    M()->ChatText(2);
    EXPECT_EQ(Sent(), kQuickText2);
    EXPECT_EQ(Refusals(), 0);

    VClock::AdvanceSeconds(2);
    M()->ChatText(2);
    EXPECT_TRUE(NothingSent());
    EXPECT_EQ(Refusals(), 1);
    ASSERT_EQ(Toasts().size(), 1u);

    // Drops the toast recorded so far. Without it the refusal at two seconds would still be
    // counted below, and the log check could see earlier lines.
    Forget();
    VClock::AdvanceSeconds(1);
    M()->ChatText(2);
    EXPECT_EQ(Sent(), kQuickText2);
    EXPECT_EQ(Refusals(), 0);
    // The limit logs the line when it lets a later packet out within 3 to 5 seconds.
    EXPECT_EQ(Logs("Send=========="), std::vector<std::string>{"Send========== CSPChatText"});
}

TEST_F(ChatLimit, TheFirstChatPacketLeavesWhateverTheTimerSays) {
    // The timer outlives a single test, so once another test has run in this process the next chat
    // packet may no longer be the first.
    if (TestsInThisProcess() > 1)
        GTEST_SKIP() << "the first chat packet of a process needs a process of its own";
    // The timer started with the module, on the system clock; the fake clock lies decades before it.
    VFakeClockScope clock(1000);
    M()->Emoji(3, 7);
    EXPECT_EQ(Sent(), kEmoji3_7);
    EXPECT_EQ(Logs("Send=========="), std::vector<std::string>{"Send========== CSPChatEmoji"});
    EXPECT_EQ(Refusals(), 0);
}

TEST_F(ChatLimit, EveryKindOfChatCountsAgainstTheSameInterval) {
    VFakeClockScope clock(FreshClockStart());
    M()->ChatFace("face_3");
    // Reading the packet into its own type checks the text of the face id after decoding, where
    // the other kinds are compared as raw bytes.
    CSPChatFace face;
    ASSERT_TRUE(peer.Next(face));
    EXPECT_EQ(face.FaceId, "face_3");

    // The three attempts come 1, 1.5 and 2 seconds after the face, one of each other kind, and all
    // are refused. If a kind had its own timer, its attempt would leave here.
    VClock::AdvanceSeconds(1);
    M()->Emoji(3, 7);
    VClock::AdvanceSeconds(0.5);
    M()->ChatText("hi");
    VClock::AdvanceSeconds(0.5);
    M()->ChatText(1);
    EXPECT_TRUE(NothingSent());
    EXPECT_EQ(Refusals(), 3);
    // The requests log their lines also when refused; the quick text logs nothing.
    EXPECT_EQ(Logs("Send=========="),
              (std::vector<std::string>{"Send========== CSPChatFace", "Send========== CSPChatEmoji",
                                        "Send========== CSPChatText"}));

    VClock::AdvanceSeconds(1);  // 3 s after the face
    M()->ChatText("hi");
    EXPECT_EQ(Sent(), kTypedHi);
}

TEST_F(ChatLimit, EachSecondAfterASentPacketDecides) {
    const struct {
        double after;
        bool sent;
        // True when the limit adds its own log line. That holds from 3 seconds up to but not
        // including 6: 5.999 logs and 6 does not, though both packets leave.
        bool limitLine;
    } cases[] = {
        {0, false, false},   {2.999, false, false}, {3, true, true},   {4.5, true, true},
        {5.999, true, true}, {6, true, false},      {60, true, false},
    };
    VFakeClockScope clock(FreshClockStart());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        // A fresh interval: a packet leaves after a long pause, whatever came before.
        VClock::AdvanceSeconds(100);
        M()->ChatText(2);
        ASSERT_EQ(Sent(), kQuickText2);
        // Clears the records of the first packet, so the counts below belong to the second attempt
        // alone.
        Forget();
        VClock::AdvanceSeconds(c.after);
        M()->ChatText(2);
        if (c.sent) {
            EXPECT_EQ(Sent(), kQuickText2);
        } else {
            EXPECT_TRUE(NothingSent());
        }
        EXPECT_EQ(Refusals(), c.sent ? 0 : 1);
        EXPECT_EQ(Logs("Send==========").size(), c.limitLine ? 1u : 0u);
        VClock::AdvanceSeconds(100);
    }
}

TEST_F(ChatLimit, ARefusedPacketDoesNotRestartTheInterval) {
    VFakeClockScope clock(FreshClockStart());
    M()->ChatText(2);
    ASSERT_EQ(Sent(), kQuickText2);
    // The attempts come at 0.5, 1, 1.5, 2 and 2.5 seconds. If a refusal restarted the interval,
    // the packet at 3 seconds would be just 0.5 seconds after the last one and would be refused
    // too.
    for (int i = 0; i < 5; ++i) {
        VClock::AdvanceSeconds(0.5);
        M()->ChatText(2);
    }
    EXPECT_TRUE(NothingSent());
    VClock::AdvanceSeconds(0.5);  // 3 s after the one that left
    M()->ChatText(2);
    EXPECT_EQ(Sent(), kQuickText2);
}

TEST_F(ChatLimit, AfterTheClockIsSetBackChatIsRefusedUntilThreeSecondsHavePassedAgain) {
    VFakeClockScope clock(FreshClockStart());
    M()->ChatText(2);
    ASSERT_EQ(Sent(), kQuickText2);
    // With the packet sent at time T, the clock now reads T - 60. The elapsed time is negative,
    // which counts as less than three seconds.
    VClock::AdvanceSeconds(-60);
    M()->ChatText(2);
    EXPECT_TRUE(NothingSent());
    EXPECT_EQ(Refusals(), 1);
    // The clock reads T + 2, which is 62 seconds after the refused attempt but still short of
    // three after the sent one. The next second brings it to T + 3 and the packet leaves.
    VClock::AdvanceSeconds(62);
    M()->ChatText(2);
    EXPECT_TRUE(NothingSent());
    VClock::AdvanceSeconds(1);
    M()->ChatText(2);
    EXPECT_EQ(Sent(), kQuickText2);
}

TEST_F(ChatLimit, TheIntervalHoldsAcrossTables) {
    VFakeClockScope clock(FreshClockStart());
    M()->ChatText(2);
    ASSERT_EQ(Sent(), kQuickText2);
    VTexasGameTableSnapshot other = BaseTable();
    // A different room makes this a real change of table; entering it must not reset the chat
    // timer.
    other.RoomId = 78;
    EnterTable(other);
    VClock::AdvanceSeconds(1);
    M()->ChatText(2);
    EXPECT_TRUE(NothingSent());
}

// ---- the owner's switches ----

class OwnerSwitches : public TableFixture {
protected:
    // The flags arrive with the table's snapshot, while the tickets belong to the local player and
    // are set separately.
    void At(bool locked, bool chatFlag, int tickets) {
        VTexasGameTableSnapshot table = BaseTable();
        table.Locked = locked;
        table.ChatFlag = chatFlag;
        EnterTable(table);
        VLocalPlayer::Inst()->SetTicket(tickets);
    }
};

TEST_F(OwnerSwitches, EachSwitchAsksForTheInverseAndNeedsATicketOnlyToTurnOn) {
    const struct {
        const char* what;
        bool lock;  // the lock switch, else the chat switch
        bool flag;  // the table's value now
        int tickets;
        bool sent;
        // Null for the refused cases. A sent case needs a real line, because a std::string is
        // built from it and that is undefined for a null pointer.
        const char* line;
    } cases[] = {
        {"lock an open table without a ticket", true, false, 0, false, nullptr},
        {"lock an open table with a negative ticket count", true, false, -1, false, nullptr},
        {"lock an open table with a ticket", true, false, 1, true, "Send========== CSPLockRoom Locked = 1"},
        {"unlock a locked table without a ticket", true, true, 0, true,
         "Send========== CSPLockRoom Locked = 0"},
        {"unlock a locked table with tickets", true, true, 5, true, "Send========== CSPLockRoom Locked = 0"},
        {"switch chat on without a ticket", false, false, 0, false, nullptr},
        {"switch chat on with two tickets", false, false, 2, true,
         "Send========== CSPEnableChat  Enabled = 1"},
        {"switch chat off without a ticket", false, true, 0, true,
         "Send========== CSPEnableChat  Enabled = 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The flag goes to the switch under test and the other one stays off. Unlocking gives
        // At(true, false), switching chat off gives At(false, true), so a handler that read the
        // wrong flag would ask for the wrong value.
        At(c.lock && c.flag, !c.lock && c.flag, c.tickets);
        if (c.lock)
            M()->SetRoomLock();
        else
            M()->SetEnableChat();
        if (c.sent) {
            // One byte of body: the requested value.
            const Bytes expected = {0x05, 0x00, static_cast<unsigned char>(c.lock ? 0x1D : 0x46),
                                    static_cast<unsigned char>(c.lock ? 0x80 : 0xCE),
                                    static_cast<unsigned char>(c.flag ? 0 : 1)};
            // The last byte is the inverse of the table's flag: an open table asks for 1, a locked
            // one for 0.
            EXPECT_EQ(NextRequest(), expected);
            EXPECT_TRUE(Toasts().empty());
            EXPECT_EQ(Logs("Send=========="), std::vector<std::string>{c.line});
        } else {
            EXPECT_TRUE(peer.NothingSentBeforeFence());
            // The ticket is checked before the request logs its line, unlike the chat limit, where
            // a refused request may still log.
            EXPECT_EQ(Toasts(), std::vector<std::string>{Text("TicketTips")});
            EXPECT_TRUE(Logs("Send==========").empty());
        }
        // Only the server's answer changes the table's flags.
        EXPECT_EQ(M()->GetSnapshot().Locked, c.lock && c.flag);
        EXPECT_EQ(M()->GetSnapshot().ChatFlag, !c.lock && c.flag);
        // Asking does not spend a ticket on the client; the count stays as it was whether the
        // request left or not.
        EXPECT_EQ(VLocalPlayer::Inst()->GetTicket(), c.tickets);
    }
}

TEST_F(OwnerSwitches, TheSwitchesAreNotHeldBackByTheChatInterval) {
    VFakeClockScope clock(FreshClockStart());
    // Both switches are off, so both requests turn something on and need a ticket.
    At(false, false, 3);
    M()->ChatText(1);
    // Takes the chat packet out first, so that the next two reads find the lock and the chat
    // switch. The clock stands still from here on, so a request under the interval would be
    // refused.
    ASSERT_FALSE(NextRequest().empty());
    M()->SetRoomLock();
    M()->SetEnableChat();
    CSPLockRoom lock;
    CSPEnableChat chat;
    ASSERT_TRUE(peer.Next(lock));
    ASSERT_TRUE(peer.Next(chat));
    EXPECT_TRUE(lock.Locked);
    EXPECT_TRUE(chat.ChatFlag);
}

}  // namespace
