#pragma once
// The game object: owns the connection to the game server, starts everything in a fixed order once
// the first scene is on screen, and answers the session's three connection outcomes. Main thread.
#include "Core/VTimer.h"
#include "VEvent.h"
#include "VNetwork/VClientSession.h"
#include "VSingleton.h"

class VGame {
    V_SINGLETON(VGame)

public:
    // Raised once by Start: the modules register their packet handlers on it.
    VEvent<void()> mStartEvent;

    VClientSession* GetSession() { return &mSession; }

    // Once, from the first scene's enter-transition-finished callback.
    void Start();
    // Each frame; the session delivers its outcomes and packets here.
    void Update(float dt);
    // Stops the session (both threads joined). Callers end the engine right after it.
    void Stop();
    long long GetElapsedMilliSeconds() const { return mTimer.ElapsedMilliSeconds(); }

    void OnNetworkConnected();
    void OnNetworkConnectFailed();
    void OnNetworkConnectionLost();

    // Consecutive connect failures since the last answered failure box (never reset by a connect).
    static int GetConnectFailures();

private:
    VGame() = default;

    VClientSession mSession;
    VTimer mTimer;
    bool mStarted = false;
};
