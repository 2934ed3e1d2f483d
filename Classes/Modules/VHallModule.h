#pragma once
// The lobby module: the lobby screen's open and close signals, the cash-table templates and the
// player-status request.
#include <cstdint>
#include <utility>
#include <vector>

#include "VEvent.h"
#include "VLobbyRecords.h"
#include "VSingleton.h"

class VHallModule {
    V_SINGLETON(VHallModule)

public:
    VEvent<void()> mOpenHallViewEvent;
    VEvent<void()> mCloseHallViewEvent;
    // A refused table entry, with the server's code.
    VEvent<void(int code)> mGameEnterResponseEvent;

    // The player is in the lobby; the first opening also settles the store's unfinished purchases.
    void OpenHallView();
    void CloseHallView();

    // Asks for a fresh player status (dropped by the session while not connected).
    void RequestUpdatePlayerStatus();

    // The cash-table templates, in the server's order.
    void SetRoomTemplates(std::vector<VRoomTemplate> templates) { mRoomTemplates = std::move(templates); }
    // The first template of that id, or null.
    const VRoomTemplate* GetRoomTplByid(int id) const;

private:
    VHallModule() = default;
    bool mPendingOrdersChecked = false;
    std::vector<VRoomTemplate> mRoomTemplates;
};
