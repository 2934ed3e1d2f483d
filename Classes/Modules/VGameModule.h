#pragma once
// The table module: the part the lobby needs so far, entering a table by its template and closing
// the table screen. The table's state, requests and handlers come with the table module itself.
#include "VEvent.h"
#include "VPlayerRecords.h"
#include "VSingleton.h"

class VPacket;

class VGameModule {
    V_SINGLETON(VGameModule)

public:
    VEvent<void()> mOpenGameViewEvent;
    VEvent<void()> mCloseGameViewEvent;

    // Asks to sit at a table of the template. Auto-rebuy follows the settings key "AutoRebuy"
    // (default true); the chips brought are the template's MaxBuyin when "MaxBuyin" (default true)
    // is set, else its MinBuyin, and 1000 when the lobby does not know the template.
    void MsgEnterGame(int templateId);
    void CloseGameView();
    // Asks to join the table of that room (an accepted invitation).
    void MsgEnterGameEX(int roomId);

    // The last table snapshot: the table type, blinds and state the table's dialogs read.
    const VTexasGameTableSnapshot& GetSnapshot() const { return mSnapshot; }
    int GetGameTableType() const { return mSnapshot.GameTableType; }
    int GetTableStateType() const { return mSnapshot.StateType; }
    void HandleGameTableSnapshot(VPacket const* packet);

private:
    VGameModule() = default;

    VTexasGameTableSnapshot mSnapshot;
};
