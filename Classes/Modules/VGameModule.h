#pragma once
// The table module: the part the lobby needs so far, entering a table by its template and closing
// the table screen. The table's state, requests and handlers come with the table module itself.
#include "VEvent.h"
#include "VSingleton.h"

class VGameModule {
    V_SINGLETON(VGameModule)

public:
    VEvent<void()> mOpenGameViewEvent;
    VEvent<void()> mCloseGameViewEvent;

    // Asks to sit at a table of the template. Auto-rebuy follows the settings key "AutoRebuy"
    // (default true); the chips brought are the template's MaxBuyin when "MaxBuyin" (default true)
    // is set, else its MinBuyin, and 1000 when the lobby does not know the template.
    void MsgEnterGame(int templateId);
    // Asks for a private table of the template, owned by the player (it costs a ticket); auto-rebuy
    // and the chips brought as for MsgEnterGame.
    void MsgCreateGame(int templateId);
    void CloseGameView();

private:
    VGameModule() = default;
};
