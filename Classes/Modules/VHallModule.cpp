#include "Modules/VHallModule.h"

#include "App/VGame.h"
#include "Core/VLocalPlayer.h"
#include "Packets/VPlayerPackets.h"
#include "Platform/VBillingManager.h"

V_SINGLETON_IMPL(VHallModule)

void VHallModule::OpenHallView() {
    VLocalPlayer::Inst()->SetState(PlayerState_Hall);
    mOpenHallViewEvent();
    if (!mPendingOrdersChecked) {
        mPendingOrdersChecked = true;
        if (VBillingManager* billing = DModule<VBillingManager>::Instance())
            billing->QueryAndProcessPenddingOrders();
    }
}

void VHallModule::CloseHallView() {
    mCloseHallViewEvent();
}

void VHallModule::RequestUpdatePlayerStatus() {
    CSPUpdatePlayerStatus packet;
    VGame::Inst()->GetSession()->SendPacket(&packet);
}

const VRoomTemplate* VHallModule::GetRoomTplByid(int id) const {
    // The record carries the id unsigned, the requests signed: the same 32 bits.
    for (const VRoomTemplate& t : mRoomTemplates)
        if (t.RoomTplId == static_cast<uint32_t>(id)) return &t;
    return nullptr;
}
