#pragma once
// Another player's phone against the local server in-process: a raw loopback connection that logs in
// with a correct signature, so that its player is online, and sends what a test gives it. It reads
// nothing.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "PacketBase/VByteStream.h"
#include "Packets/VLoginPackets.h"
#include "VClock.h"
#include "VLoginSign.h"

class VRawLoginClient {
public:
    explicit VRawLoginClient(uint16_t port) {
        mFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        if (mFd >= 0 && ::connect(mFd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
            ::close(mFd);
            mFd = -1;
        }
    }
    ~VRawLoginClient() {
        if (mFd >= 0) ::close(mFd);
    }
    VRawLoginClient(const VRawLoginClient&) = delete;
    VRawLoginClient& operator=(const VRawLoginClient&) = delete;

    bool Connected() const { return mFd >= 0; }

    // The login request, signed with `salt` for the clock's now.
    bool Login(const std::string& account, const std::string& salt) {
        CSPLogin login;
        login.Request.Account = account;
        login.Request.Time = static_cast<int32_t>(VClock::NowSeconds());
        login.Request.Sign = VMakeLoginSign(salt, login.Request.Time);
        return Send(login);
    }
    // A whole packet; false when it did not all go (a closed peer raises no signal).
    template <class X>
    bool Send(const X& packet) {
        VByteStream s;
        packet.toStream(s);
        return mFd >= 0 &&
               ::send(mFd, s.Contents(), s.Size(), MSG_NOSIGNAL) == static_cast<ssize_t>(s.Size());
    }

private:
    int mFd = -1;
};
