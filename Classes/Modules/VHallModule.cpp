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
