#include "VNetwork/VClientSession.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "PacketBase/VByteStream.h"
#include "VClock.h"
#include "VNetwork/VNetLog.h"

namespace {

// How often a connect in progress looks whether the session is being stopped.
constexpr int kConnectPollMillis = 5;
// Seconds a heartbeat answer may take (on the whole-second clock).
constexpr int64_t kHeartBeatAnswerSeconds = 2;

}  // namespace

VClientSession::VClientSession(unsigned int receiveRingSize) : mReceiveFramer(receiveRingSize) {}

VClientSession::~VClientSession() {
    Stop();
}

bool VClientSession::Init() {
    if (mRunning.load()) return false;
    if (!InitSocket()) return false;
    mRunning = true;
    mWorkerThread = std::make_unique<std::thread>(&VClientSession::WorkerThread, this);
    return true;
}

void VClientSession::SetAddress(const std::string& host, int port) {
    mAddress = host;
    mPort = port;
}

void VClientSession::SetConnectedCallback(const std::function<void()>& callback) {
    mConnectedCallback = callback;
}

void VClientSession::SetConnectFailedCallback(const std::function<void()>& callback) {
    mConnectFailedCallback = callback;
}

void VClientSession::SetConnectionLostCallback(const std::function<void()>& callback) {
    mConnectionLostCallback = callback;
}

void VClientSession::SetHeartBeatInterval(int seconds) {
    mHeartBeatInterval = seconds;
}

void VClientSession::AsyncConnect() {
    mConnectRequested = true;
    WakeThreads();
}

void VClientSession::SendPacket(const VPacket* packet) {
    if (!packet || !IsConnected()) return;
    VByteStream stream;
    packet->toStream(stream);
    if (stream.Size() > kMaxSentPacket) {
        // The length field would wrap and the server would cut the stream at the wrong place.
        VNetLog("VClientSession: %s not sent: %u bytes, more than a packet can hold (%u)", packet->Name(),
                stream.Size(), kMaxSentPacket);
        return;
    }
    Send(stream.Contents(), static_cast<unsigned short>(stream.Size()));
}

void VClientSession::Send(const unsigned char* bytes, unsigned short length) {
    if (!IsConnected() || !bytes || length == 0) return;
    Buffer buffer(bytes, bytes + length);
    {
        std::lock_guard<std::mutex> lock(mSendMutex);
        mSendQueue.push_back(std::move(buffer));
    }
    mWorkSignal.notify_one();
}

void VClientSession::Update() {
    if (!mRunning.load()) return;
    ProcessConnectSignals();
    ProcessReceivedPackets();
    CheckAndSendHeartBeat();
    CheckConnectionStatus();
}

void VClientSession::Stop() {
    mRunning = false;
    mReceiving = false;
    mConnectRequested = false;
    WakeThreads();
    ShutdownSocket();
    if (mWorkerThread) {
        mWorkerThread->join();
        mWorkerThread.reset();
    }
    // A connect that completed while the worker was ending has started a receive thread on a socket
    // opened after the shutdown above: end that one too.
    mReceiving = false;
    WakeThreads();
    ShutdownSocket();
    if (mReceiveThread) {
        mReceiveThread->join();
        mReceiveThread.reset();
    }
    CloseSocket();
    mConnected = false;
    ClearSendQueue();
    ClearReceivedQueue();
}

void VClientSession::Disconnect() {
    if (!mConnected.exchange(false)) return;
    // Shut down before releasing the receive thread: the descriptor is closed only once that thread
    // has been joined, so the one shut down here is still this connection's.
    ShutdownSocket();
    mReceiving = false;
    // A connect requested meanwhile is now the worker's to make.
    WakeThreads();
    ++mCounters.connectionsLost;
    PushSignal(ECS_CONNECTION_LOST);
}

size_t VClientSession::GetSendQueueSize() const {
    std::lock_guard<std::mutex> lock(mSendMutex);
    return mSendQueue.size();
}

size_t VClientSession::GetReceivedQueueSize() const {
    std::lock_guard<std::mutex> lock(mReceiveMutex);
    return mReceivedQueue.size();
}

VClientSession::Counters VClientSession::GetCounters() const {
    Counters c;
    c.received = mCounters.received.load();
    c.heartbeatAnswers = mCounters.heartbeatAnswers.load();
    c.handled = mCounters.handled.load();
    c.undecoded = mCounters.undecoded.load();
    c.unknown = mCounters.unknown.load();
    c.discarded = mCounters.discarded.load();
    c.framingErrors = mCounters.framingErrors.load();
    c.connects = mCounters.connects.load();
    c.connectFailures = mCounters.connectFailures.load();
    c.connectionsLost = mCounters.connectionsLost.load();
    c.heartbeatsMissed = mCounters.heartbeatsMissed.load();
    return c;
}

// ---- socket ----

// Wakes a thread blocked in recv or send on the socket, and aborts a connect in progress.
void VClientSession::ShutdownSocket() {
    std::lock_guard<std::mutex> lock(mSocketMutex);
    const int fd = mSocket.load();
    if (fd != INVALID_SOCKET) ::shutdown(fd, SHUT_RDWR);
}

// Only while no other thread can be using the descriptor.
void VClientSession::CloseSocket() {
    std::lock_guard<std::mutex> lock(mSocketMutex);
    const int fd = mSocket.exchange(INVALID_SOCKET);
    if (fd != INVALID_SOCKET) {
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
}

// ---- worker thread ----

// Sleeps until there is something to do; every change of what it waits for is made under the send
// mutex (or followed by taking it) before the signal, so no wake-up is lost.
void VClientSession::WorkerThread() {
    std::unique_lock<std::mutex> lock(mSendMutex);
    while (mRunning.load()) {
        if (!mConnected.load() && mConnectRequested.load()) {
            lock.unlock();
            if (mConnectRequested.exchange(false)) {
                const bool connected = Connect();
                ++(connected ? mCounters.connects : mCounters.connectFailures);
                // An attempt cut short by Stop reports nothing.
                if (mRunning.load()) PushSignal(connected ? ECS_CONNECTED : ECS_CONNECT_FAILED);
            }
            lock.lock();
        } else if (mConnected.load() && !mSendQueue.empty()) {
            lock.unlock();
            DoSendPacket();
            lock.lock();
        } else {
            mWorkSignal.wait(lock);
        }
    }
}

bool VClientSession::Connect() {
    if (mAddress.empty()) return false;
    if (mReceiveThread) {
        mReceiveThread->join();
        mReceiveThread.reset();
    }
    // The previous connection's descriptor: no thread uses it any more.
    CloseSocket();
    ClearSendQueue();
    ClearReceivedQueue();

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(mAddress.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    sockaddr_storage address{};
    socklen_t addressLength = 0;
    const int family = found->ai_family;
    if (family == AF_INET && found->ai_addrlen >= sizeof(sockaddr_in)) {
        addressLength = sizeof(sockaddr_in);
        std::memcpy(&address, found->ai_addr, addressLength);
        reinterpret_cast<sockaddr_in*>(&address)->sin_port = htons(static_cast<uint16_t>(mPort));
    } else if (family == AF_INET6 && found->ai_addrlen >= sizeof(sockaddr_in6)) {
        addressLength = sizeof(sockaddr_in6);
        std::memcpy(&address, found->ai_addr, addressLength);
        reinterpret_cast<sockaddr_in6*>(&address)->sin6_port = htons(static_cast<uint16_t>(mPort));
    }
    freeaddrinfo(found);
    if (addressLength == 0) return false;

    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    {
        std::lock_guard<std::mutex> lock(mSocketMutex);
        mSocket = fd;
    }
    if (!ConnectSocket(fd, &address, addressLength)) {
        CloseSocket();
        return false;
    }
    // Requests and heartbeats are small and each one is awaited: none may wait to be coalesced.
    int noDelay = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof(noDelay));

    mReceiveFramer.Reset();
    // The receive thread runs before the connection is published, so a Disconnect of this
    // connection always finds it and can end it.
    mReceiving = true;
    mReceiveThread = std::make_unique<std::thread>(&VClientSession::ReceiveThread, this);
    {
        std::lock_guard<std::mutex> lock(mSendMutex);
        mConnected = true;
    }
    mReceiveSignal.notify_all();
    return true;
}

// Waits for the connection without a time-out of its own, but gives up as soon as the session stops.
bool VClientSession::ConnectSocket(int fd, const void* address, unsigned int addressLength) {
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return false;
    if (::connect(fd, static_cast<const sockaddr*>(address), addressLength) != 0) {
        if (errno != EINPROGRESS && errno != EINTR) return false;
        for (;;) {
            if (!mRunning.load()) return false;
            pollfd waiting{fd, POLLOUT, 0};
            const int ready = ::poll(&waiting, 1, kConnectPollMillis);
            if (ready < 0 && errno != EINTR) return false;
            if (ready > 0) break;
        }
        int error = 0;
        socklen_t errorLength = sizeof(error);
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &errorLength) != 0 || error != 0) return false;
    }
    if (!mRunning.load()) return false;
    return ::fcntl(fd, F_SETFL, flags) == 0;
}

void VClientSession::DoSendPacket() {
    const int fd = mSocket.load();
    while (mConnected.load()) {
        Buffer buffer;
        {
            std::lock_guard<std::mutex> lock(mSendMutex);
            if (mSendQueue.empty()) return;
            buffer = std::move(mSendQueue.front());
            mSendQueue.pop_front();
        }
        size_t sent = 0;
        while (sent < buffer.size()) {
            const ssize_t n = ::send(fd, buffer.data() + sent, buffer.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                Disconnect();
                return;
            }
            sent += static_cast<size_t>(n);
        }
    }
}

// ---- receive thread ----

// Started before its connection is published: waits for that (or for the end of receiving), then
// stays in recv until the connection ends. A connection, once ended, is never published again, so
// the thread ends with it.
void VClientSession::ReceiveThread() {
    {
        std::unique_lock<std::mutex> lock(mSendMutex);
        mReceiveSignal.wait(lock, [this] { return mConnected.load() || !mReceiving.load(); });
    }
    while (mReceiving.load() && mConnected.load()) DoReceivePacket();
}

void VClientSession::DoReceivePacket() {
    unsigned char* at = nullptr;
    const unsigned int space = mReceiveFramer.GetWriteSpace(at);
    if (space == 0) {
        Disconnect();
        return;
    }
    ssize_t n;
    do {
        n = ::recv(mSocket.load(), at, space, 0);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        Disconnect();
        return;
    }
    const bool framed =
        mReceiveFramer.Written(static_cast<unsigned int>(n), [this](VPacketFramer::Packet&& packet) {
            std::lock_guard<std::mutex> lock(mReceiveMutex);
            mReceivedQueue.push_back(std::move(packet));
            ++mCounters.received;
        });
    if (!framed) {
        ++mCounters.framingErrors;
        Disconnect();
    }
}

// ---- main thread ----

void VClientSession::PushSignal(int signal) {
    std::lock_guard<std::mutex> lock(mSignalMutex);
    mSignals.push_back(signal);
}

int VClientSession::PopSignal() {
    std::lock_guard<std::mutex> lock(mSignalMutex);
    if (mSignals.empty()) return ECS_NONE;
    const int signal = mSignals.front();
    mSignals.pop_front();
    return signal;
}

void VClientSession::ProcessConnectSignals() {
    // Only the signals queued before this frame: one that arrives while a callback runs (a reconnect
    // completing at once) waits for the next frame, so whatever a callback shows stays up for at
    // least one frame. A callback may stop the session; what is still queued then waits.
    size_t pending = 0;
    {
        std::lock_guard<std::mutex> lock(mSignalMutex);
        pending = mSignals.size();
    }
    for (; pending > 0 && mRunning.load(); --pending) {
        const int signal = PopSignal();
        if (signal == ECS_NONE) return;
        // Copies: a callback may replace or empty itself while it runs.
        std::function<void()> callback;
        switch (signal) {
            case ECS_CONNECTED:
                callback = mConnectedCallback;
                break;
            case ECS_CONNECT_FAILED:
                callback = mConnectFailedCallback;
                break;
            case ECS_CONNECTION_LOST:
                // The lost connection's heartbeat answer will never come; the next connection
                // starts without a deadline.
                mHeartBeatDeadline = 0;
                callback = mConnectionLostCallback;
                break;
            default:
                break;
        }
        if (callback) callback();
    }
}

void VClientSession::ProcessReceivedPackets() {
    for (;;) {
        Buffer packet;
        {
            std::lock_guard<std::mutex> lock(mReceiveMutex);
            if (mReceivedQueue.empty()) return;
            packet = std::move(mReceivedQueue.front());
            mReceivedQueue.pop_front();
        }
        OnReceivePacket(packet.data());
    }
}

void VClientSession::OnReceivePacket(const unsigned char* bytes) {
    const uint16_t opcode = VPeekU16(bytes + 2);
    if (opcode == kVHeartBeatOpcode) {
        mHeartBeatDeadline = 0;
        ++mCounters.heartbeatAnswers;
        return;
    }
    const VPacketFactory::VPacketItem* item = mPacketFactory.GetPacketItem(opcode);
    if (!item || !item->creator) {
        ++mCounters.unknown;
        return;
    }
    ++(mPacketFactory.Dispatch(opcode, bytes, VPeekU16(bytes)) ? mCounters.handled : mCounters.undecoded);
}

void VClientSession::CheckAndSendHeartBeat() {
    if (!IsConnected() || mHeartBeatInterval < 1 || mHeartBeatDeadline != 0) return;
    const int64_t now = VClock::NowSeconds();
    if (mLastHeartBeat + mHeartBeatInterval < now) {
        mLastHeartBeat = now;
        mHeartBeatDeadline = now + kHeartBeatAnswerSeconds;
        Send(kVHeartBeat, sizeof(kVHeartBeat));
    }
}

void VClientSession::CheckConnectionStatus() {
    if (mHeartBeatDeadline > 0 && mHeartBeatDeadline < VClock::NowSeconds()) {
        mHeartBeatDeadline = 0;
        if (IsConnected()) ++mCounters.heartbeatsMissed;
        Disconnect();
    }
}

void VClientSession::ClearSendQueue() {
    std::lock_guard<std::mutex> lock(mSendMutex);
    mSendQueue.clear();
}

void VClientSession::WakeThreads() {
    { std::lock_guard<std::mutex> lock(mSendMutex); }
    mWorkSignal.notify_all();
    mReceiveSignal.notify_all();
}

void VClientSession::ClearReceivedQueue() {
    std::lock_guard<std::mutex> lock(mReceiveMutex);
    mCounters.discarded += mReceivedQueue.size();
    mReceivedQueue.clear();
}
