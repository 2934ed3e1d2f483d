/*
 * Drives one TCP connection with blocking calls: Send writes a packet's stream form, Next cuts the
 * incoming bytes back into packets, and Wait decodes the first one with the wanted opcode. A
 * packet starts with four bytes, a little-endian length that counts these four and then the
 * opcode. Wait drops the packets it passes over and keeps just their opcodes, so a test must wait
 * for packets in the order they arrive. Id is 0 until Login has succeeded.
 */
#pragma once
// A small client of the local server over loopback: logs in with a correct signature, sends packets
// and waits for the packets of one kind.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "PacketBase/VByteStream.h"
#include "PacketBase/VPacket.h"
#include "Packets/VLoginPackets.h"
#include "Packets/VPlayerPackets.h"
#include "VPlayerRecords.h"

// A test value only, with the signature of time 1700000000 worked out independently.
inline const std::string kSalt = "unit-test-salt-17";
// Belongs to kSalt and to the Time that Login sends; change one of the three and the others must
// follow.
inline const std::string kGoodSign = "0af26c4e5d3a1a0a7bd52dc5279fe5d4";

using Bytes = std::vector<unsigned char>;

// The first seat of the snapshot's table nobody holds, or -1.
inline int FreeSeat(const VTexasGameTableSnapshot& s) {
    // Players need not be in seat order, so the list is searched for each slot. With seats 0 and 2
    // held the answer is 1.
    for (int slot = 0; slot < s.MaxPlayerNum; ++slot) {
        bool taken = false;
        for (const VTexasGamePlayerData& p : s.Players) taken = taken || p.Slot == slot;
        if (!taken) return slot;
    }
    return -1;
}

class TableClient {
public:
    // A refused connection is no test failure here; it shows in Connected().
    explicit TableClient(uint16_t port) {
        mFd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(port);
        mConnected = connect(mFd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    }
    ~TableClient() {
        if (mFd >= 0) close(mFd);
    }
    bool Connected() const { return mConnected; }

    void Send(const VPacket& p) {
        VByteStream s;
        p.toStream(s);
        // MSG_NOSIGNAL turns a send to a closed peer into an error instead of a SIGPIPE that would
        // end the test program. A failed ASSERT leaves only this method; the caller runs on.
        ASSERT_EQ(send(mFd, s.Contents(), s.Size(), MSG_NOSIGNAL), static_cast<ssize_t>(s.Size()));
    }
    void SendBytes(const Bytes& bytes) {
        ASSERT_EQ(send(mFd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }
    void Login(const std::string& account) {
        CSPLogin login;
        login.Request.Account = account;
        login.Request.Sign = kGoodSign;
        login.Request.Time = 1700000000;
        login.Request.Name = "Tester " + account;
        Send(login);
        // The response has to be awaited first: waiting for the player data would skip past it.
        ASSERT_EQ(Wait<SCPLoginResponse>().Result, 0);
        mId = Wait<SCPPlayerData>().Data.Base.AccountId;
    }
    int32_t Id() const { return mId; }

    // The next whole packet within the time, else empty.
    Bytes Next(int millis) {
        // The caller's time is for the header; once that is in, the body gets five seconds. Empty
        // means a timeout, a closed connection or an error alike.
        Bytes head(4);
        if (!ReadExactly(head.data(), 4, millis)) return {};
        const unsigned length = head[0] | (head[1] << 8);
        Bytes packet = head;
        packet.resize(length < 4 ? 4 : length);
        if (length > 4 && !ReadExactly(packet.data() + 4, length - 4, 5000)) return {};
        return packet;
    }
    static uint16_t Opcode(const Bytes& p) { return static_cast<uint16_t>(p[2] | (p[3] << 8)); }
    template <class X>
    static X Decode(const Bytes& p) {
        X x;
        VByteStream view(p.data(), static_cast<unsigned>(p.size()));
        EXPECT_TRUE(x.FromStream(view)) << X::mName;
        return x;
    }
    // Reads until a packet of that kind arrives; the others are kept in order in Skipped().
    template <class X>
    X Wait(int millis = 5000) {
        for (;;) {
            const Bytes p = Next(millis);
            if (p.empty()) {
                ADD_FAILURE() << "no " << X::mName << " arrived";
                return X();
            }
            if (Opcode(p) == X::mOpcode) return Decode<X>(p);
            mSkipped.push_back(Opcode(p));
        }
    }
    std::vector<uint16_t>& Skipped() { return mSkipped; }

private:
    bool ReadExactly(unsigned char* out, size_t n, int millis) {
        size_t got = 0;
        while (got < n) {
            pollfd pfd{mFd, POLLIN, 0};
            if (poll(&pfd, 1, millis) <= 0) return false;
            // TCP may hand over a packet in pieces, so this adds up what arrives; 0 means the peer
            // has closed.
            const ssize_t r = recv(mFd, out + got, n - got, 0);
            if (r <= 0) return false;
            got += static_cast<size_t>(r);
        }
        return true;
    }
    int mFd = -1;
    bool mConnected = false;
    int32_t mId = 0;
    std::vector<uint16_t> mSkipped;
};
