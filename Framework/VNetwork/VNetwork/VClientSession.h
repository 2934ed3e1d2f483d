#pragma once
// The client's one TCP connection to the game server. A worker thread connects and sends, a receive
// thread reads the socket and cuts whole packets; everything the rest of the client sees (connection
// callbacks, packet handlers) happens on the main thread inside Update().
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PacketBase/VPacketFactory.h"
#include "VNetwork/VPacketFramer.h"

#ifndef INVALID_SOCKET
#define INVALID_SOCKET (-1)
#endif

class VClientSession {
public:
    enum EConnectStatus {
        ECS_NONE = 0,  // nothing queued
        ECS_CONNECTED = 1,
        ECS_CONNECT_FAILED = 2,
        ECS_CONNECTION_LOST = 3,
    };

    // Longest packet the framing accepts; a length field outside 4..this drops the connection.
    static constexpr unsigned int kMaxReceivedPacket = kVMaxPacketLength;
    // Twice the framing limit: a bip buffer wastes the room after A once B opens, and any accepted
    // packet must still fit whole.
    static constexpr unsigned int kReceiveRingSize = 2 * kMaxReceivedPacket;
    // The head's length field is 16 bits.
    static constexpr unsigned int kMaxSentPacket = 65535;

    VClientSession() : VClientSession(kReceiveRingSize) {}
    // A receive ring of another size (tests of a ring too small for a packet).
    explicit VClientSession(unsigned int receiveRingSize);
    virtual ~VClientSession();
    VClientSession(const VClientSession&) = delete;
    VClientSession& operator=(const VClientSession&) = delete;

    // Starts the worker thread; false when already running.
    bool Init();
    // Used by the next connect. Call it while no connect is in progress.
    void SetAddress(const std::string& host, int port);
    void SetConnectedCallback(const std::function<void()>& callback);
    void SetConnectFailedCallback(const std::function<void()>& callback);
    void SetConnectionLostCallback(const std::function<void()>& callback);
    // 0 switches the heartbeat off.
    void SetHeartBeatInterval(int seconds);
    int GetHeartBeatInterval() const { return mHeartBeatInterval; }
    // The worker thread connects; the outcome comes back through the callbacks in Update().
    void AsyncConnect();
    bool IsConnected() const { return mConnected.load(); }

    // Both drop the request silently while not connected.
    void SendPacket(const VPacket* packet);
    void Send(const unsigned char* bytes, unsigned short length);

    // Once per frame on the main thread: connection signals, received packets, heartbeat.
    void Update();
    // Joins both threads and frees both queues; calls no callback.
    void Stop();
    // Any thread. Only the caller that ends the connection acts; the loss is reported in Update().
    void Disconnect();

    VPacketFactory& GetPacketFactory() { return mPacketFactory; }

    // Diagnostics: buffers waiting in each queue.
    size_t GetSendQueueSize() const;
    size_t GetReceivedQueueSize() const;

    // What became of every packet cut from the stream since construction, readable from any thread.
    // Each one cut is, once it has left the received queue, exactly one of: a heartbeat answer,
    // handled (decoded and given to its handlers), undecoded (its body did not decode: released
    // unhandled), unknown (no one registered its opcode) or discarded (still queued when a new
    // connect or Stop emptied the queue).
    struct Counters {
        uint64_t received = 0;
        uint64_t heartbeatAnswers = 0;
        uint64_t handled = 0;
        uint64_t undecoded = 0;
        uint64_t unknown = 0;
        uint64_t discarded = 0;
        uint64_t framingErrors = 0;  // a length field outside the accepted range
        uint64_t connects = 0;
        uint64_t connectFailures = 0;
        uint64_t connectionsLost = 0;
        uint64_t heartbeatsMissed = 0;  // the connection dropped for want of an answer
    };
    Counters GetCounters() const;

private:
    using Buffer = std::vector<unsigned char>;

    bool InitSocket() { return true; }
    void ShutdownSocket();
    void CloseSocket();

    void WorkerThread();
    void ReceiveThread();
    bool Connect();
    bool ConnectSocket(int fd, const void* address, unsigned int addressLength);
    void DoSendPacket();
    void DoReceivePacket();

    void PushSignal(int signal);
    int PopSignal();
    void ProcessConnectSignals();
    void ProcessReceivedPackets();
    void OnReceivePacket(const unsigned char* bytes);
    void CheckAndSendHeartBeat();
    void CheckConnectionStatus();

    void ClearSendQueue();
    void ClearReceivedQueue();
    // Wakes the worker and a receive thread waiting for its connection after a change of the flags
    // they wait on.
    void WakeThreads();

    std::atomic<int> mSocket{INVALID_SOCKET};
    std::atomic<bool> mRunning{false};
    std::atomic<bool> mReceiving{false};
    std::atomic<bool> mConnectRequested{false};
    std::atomic<bool> mConnected{false};
    std::string mAddress;
    int mPort = 0;
    int mHeartBeatInterval = 0;
    int64_t mLastHeartBeat = 0;
    int64_t mHeartBeatDeadline = 0;

    std::mutex mSignalMutex;
    std::deque<int> mSignals;
    std::unique_ptr<std::thread> mWorkerThread;
    std::unique_ptr<std::thread> mReceiveThread;
    // Also guards the two threads' waits: the worker waits on mWorkSignal for a queued buffer while
    // connected, a connect request while not connected, or the end of running; a new receive thread
    // waits on mReceiveSignal until its connection is published or receiving ends.
    mutable std::mutex mSendMutex;
    std::deque<Buffer> mSendQueue;
    std::condition_variable mWorkSignal;
    std::condition_variable mReceiveSignal;
    // The receive ring with the framing state.
    VPacketFramer mReceiveFramer;
    mutable std::mutex mReceiveMutex;
    std::deque<Buffer> mReceivedQueue;
    // Guards shutting down and closing the descriptor, so a descriptor number reused by a new
    // socket is never shut down on behalf of the old one.
    std::mutex mSocketMutex;

    struct AtomicCounters {
        std::atomic<uint64_t> received{0}, heartbeatAnswers{0}, handled{0}, undecoded{0}, unknown{0},
            discarded{0}, framingErrors{0}, connects{0}, connectFailures{0}, connectionsLost{0},
            heartbeatsMissed{0};
    };
    AtomicCounters mCounters;

    std::function<void()> mConnectedCallback;
    std::function<void()> mConnectFailedCallback;
    std::function<void()> mConnectionLostCallback;
    VPacketFactory mPacketFactory;
};
