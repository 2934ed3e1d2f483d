#pragma once
// The lobby module: the lobby screen's open and close signals and the player-status request.
#include "VEvent.h"
#include "VSingleton.h"

class VHallModule {
    V_SINGLETON(VHallModule)

public:
    VEvent<void()> mOpenHallViewEvent;
    VEvent<void()> mCloseHallViewEvent;

    // The player is in the lobby; the first opening also settles the store's unfinished purchases.
    void OpenHallView();
    void CloseHallView();

    // Asks for a fresh player status (dropped by the session while not connected).
    void RequestUpdatePlayerStatus();

private:
    VHallModule() = default;
    bool mPendingOrdersChecked = false;
};
