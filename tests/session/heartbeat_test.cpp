// The heartbeat on the seconds clock: stepped fake time, the peer answering or not.
#include "VClock.h"
#include "test_peer.h"

using namespace sessiontest;

namespace {

const Bytes kHeartBeat = {4, 0, 0, 0};

class HeartBeat : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        peer = ConnectPeer();
        ASSERT_NE(peer, nullptr);
        session.SetHeartBeatInterval(3);
    }

    // Runs one frame at the given second and tells whether it sent a heartbeat: a marker sent right
    // after the frame comes behind anything the frame queued.
    bool FrameSendsHeartBeat(int64_t second) {
        VClock::SetFakeSeconds(second);
        Tick();
        const Marker marker = MakeMarker(static_cast<int32_t>(second));
        session.SendPacket(&marker);
        bool heartBeat = false;
        Frame frame;
        for (;;) {
            if (!peer->ReadFrame(frame)) {
                ADD_FAILURE() << "connection gone at second " << second;
                return heartBeat;
            }
            if (frame.opcode != 0) break;
            EXPECT_EQ(frame.bytes, kHeartBeat);
            heartBeat = true;
        }
        EXPECT_EQ(frame.opcode, Marker::mOpcode);
        EXPECT_EQ(frame.As<Marker>().Tag, second);
        return heartBeat;
    }

    // Answers the heartbeat; frames run until the marker behind the answer has been handled.
    void Answer() {
        const int32_t tag = 1000 + answers++;
        peer->SendBytes(Concat({kHeartBeat, Encode(MakeMarker(tag))}));
        ASSERT_TRUE(Pump([&] { return HandledTag(Marker::mOpcode, tag); }));
    }

    // Heartbeat at 100, answered during the frames at answerSecond, quiet until 104.
    void AnsweredTimeline(int64_t answerSecond) {
        EXPECT_TRUE(FrameSendsHeartBeat(100));
        if (answerSecond == 100) Answer();
        for (int64_t second = 101; second <= 103; ++second) {
            EXPECT_FALSE(FrameSendsHeartBeat(second)) << "second " << second;
            if (second == answerSecond) Answer();
        }
        EXPECT_TRUE(FrameSendsHeartBeat(104));
        EXPECT_TRUE(session.IsConnected());
        EXPECT_EQ(lost, 0);
    }

    VFakeClockScope clock{100};
    std::unique_ptr<PeerConnection> peer;
    int answers = 0;
};

}  // namespace

TEST_F(HeartBeat, AnsweredAtOnceTheNextLeavesFourSecondsLater) {
    AnsweredTimeline(100);
}

TEST_F(HeartBeat, AnswerInTheLastSecondStillCounts) {
    AnsweredTimeline(102);
}

TEST_F(HeartBeat, UnansweredDropsTheConnectionAtTheThirdSecond) {
    EXPECT_TRUE(FrameSendsHeartBeat(100));
    EXPECT_FALSE(FrameSendsHeartBeat(101));
    EXPECT_FALSE(FrameSendsHeartBeat(102));
    EXPECT_TRUE(session.IsConnected());
    VClock::SetFakeSeconds(103);
    Tick();
    EXPECT_FALSE(session.IsConnected());
    EXPECT_EQ(session.GetCounters().heartbeatsMissed, 1u);
    ASSERT_TRUE(Pump([&] { return lost == 1; }));
    EXPECT_TRUE(peer->WaitClosedByClient());
}

TEST_F(HeartBeat, OffWithoutAnInterval) {
    session.SetHeartBeatInterval(0);
    EXPECT_FALSE(FrameSendsHeartBeat(100));
    EXPECT_FALSE(FrameSendsHeartBeat(200));
}

// The deadline of a heartbeat sent on a connection that was then lost must not drop the next one.
TEST_F(HeartBeat, DeadlineOfALostConnectionDoesNotDropTheNextOne) {
    reconnectOnLoss = true;
    EXPECT_TRUE(FrameSendsHeartBeat(100));
    peer->Close();
    ASSERT_TRUE(Pump([&] { return connected == 2; }));
    EXPECT_EQ(lost, 1);
    peer = listener.Accept();
    ASSERT_NE(peer, nullptr);
    EXPECT_FALSE(FrameSendsHeartBeat(103));
    EXPECT_TRUE(session.IsConnected());
    EXPECT_TRUE(FrameSendsHeartBeat(104));
    EXPECT_TRUE(session.IsConnected());
    EXPECT_EQ(lost, 1);
}
