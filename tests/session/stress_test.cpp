// Many connections in a row, each exchanging a few thousand packets both ways.
#include "test_peer.h"

using namespace sessiontest;

namespace {

// Reads whatever the client sent without blocking, cutting frames as they complete.
class FrameReader {
public:
    // O_NONBLOCK makes recv in Poll return -1 once the socket is drained, so the test can poll
    // inside a frame without holding up the session's updates. The descriptor still belongs to the
    // PeerConnection; the reader does not close it.
    explicit FrameReader(int fd) : mFd(fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL, 0) | O_NONBLOCK); }

    // Appends the completed frames; false once the client closed.
    bool Poll(std::vector<Frame>& frames) {
        unsigned char chunk[16384];
        for (;;) {
            const ssize_t n = ::recv(mFd, chunk, sizeof(chunk), 0);
            if (n == 0) return false;
            if (n < 0) break;
            mPending.insert(mPending.end(), chunk, chunk + n);
        }
        size_t at = 0;
        while (mPending.size() - at >= 4) {
            const uint16_t length = static_cast<uint16_t>(mPending[at] | mPending[at + 1] << 8);
            // A frame whose tail has not come yet stays in mPending for the next Poll. A length
            // below 4 stops here too: with 0, the position would not advance and the loop would
            // not end.
            if (length < 4 || mPending.size() - at < length) break;
            Frame frame;
            frame.length = length;
            frame.opcode = static_cast<uint16_t>(mPending[at + 2] | mPending[at + 3] << 8);
            frame.bytes.assign(mPending.begin() + at, mPending.begin() + at + length);
            frames.push_back(std::move(frame));
            at += length;
        }
        // One erase after the loop drops all the cut frames together and leaves the incomplete
        // rest at the front.
        mPending.erase(mPending.begin(), mPending.begin() + at);
        return true;
    }

private:
    int mFd;
    Bytes mPending;
};

using Stress = SessionFixture;

}  // namespace

// The client sends numbered packets, the peer echoes each one and adds packets of its own; nothing
// is lost, duplicated or reordered, and either side may end each connection.
TEST_F(Stress, ConnectExchangeDisconnectInALoop) {
    constexpr int kRounds = 6;
    constexpr int kPerRound = 2000;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        auto peer = ConnectPeer();
        ASSERT_NE(peer, nullptr);
        handled.clear();
        FrameReader reader(peer->Fd());
        std::vector<Frame> received;
        int sent = 0, echoed = 0;
        // Rounds number their pings from 0, 100000, 200000 and so on, so a ping left over from an
        // earlier round would fail the sequence checks.
        const int base = round * 100000;
        ASSERT_TRUE(Pump(
            [&] {
                // A burst from the client each frame, as modules do.
                for (int i = 0; i < 150 && sent < kPerRound; ++i, ++sent) {
                    const Ping ping = MakePing(base + sent);
                    session.SendPacket(&ping);
                }
                EXPECT_TRUE(reader.Poll(received));
                Bytes out;
                for (; echoed < static_cast<int>(received.size()); ++echoed) {
                    const Frame& frame = received[echoed];
                    out.insert(out.end(), frame.bytes.begin(), frame.bytes.end());
                    // Every tenth echo is followed by a blob numbered by echoed: 0, 10, up to
                    // 1990, which makes 200 blobs of 12 to 2002 bytes.
                    if (echoed % 10 == 0) {
                        const Bytes own = Encode(MakeBlob(echoed, 12 + echoed % 3000));
                        out.insert(out.end(), own.begin(), own.end());
                    }
                }
                if (!out.empty()) peer->SendBytes(out);
                // 2000 echoes and 200 blobs make 2200. The comparison is exact, so a count that
                // jumps past it lets the wait run out and fails the round.
                return static_cast<int>(handled.size()) == kPerRound + kPerRound / 10;
            },
            std::chrono::seconds(60)));

        ASSERT_EQ(static_cast<int>(received.size()), kPerRound);
        for (int i = 0; i < kPerRound; ++i) {
            ASSERT_EQ(received[i].opcode, Ping::mOpcode);
            ASSERT_EQ(received[i].As<Ping>().Seq, base + i);
        }
        int nextPing = 0, nextBlob = 0;
        for (const Handled& h : handled) {
            if (h.opcode == Ping::mOpcode) {
                ASSERT_EQ(h.seq, base + nextPing);
                ++nextPing;
            } else {
                ASSERT_EQ(h.opcode, Blob::mOpcode);
                ASSERT_EQ(h.seq, nextBlob);
                ASSERT_TRUE(h.data == MakeBlob(nextBlob, 12 + nextBlob % 3000).Data);
                nextBlob += 10;
            }
        }
        // With 2200 packets handled and 2000 of them pings, the other 200 are the blobs, so they
        // need no count of their own.
        EXPECT_EQ(nextPing, kPerRound);
        EXPECT_EQ(session.GetSendQueueSize(), 0u);
        EXPECT_EQ(session.GetReceivedQueueSize(), 0u);

        // Taken before either side closes, so the wait below counts only this round's loss.
        const int lostBefore = lost;
        if (round % 2 == 0) {
            session.Disconnect();
            EXPECT_TRUE(peer->WaitClosedByClient());
        } else {
            peer->Close();
        }
        ASSERT_TRUE(Pump([&] { return lost == lostBefore + 1; }));
    }
    EXPECT_EQ(connected, kRounds);
    EXPECT_EQ(lost, kRounds);
    EXPECT_EQ(failed, 0);
}
