#include "Modules/VGameModule.h"

#include "App/VGame.h"
#include "Modules/VHallModule.h"
#include "Packets/VHandPackets.h"
#include "Packets/VTablePackets.h"
#include "Stage/Log.h"
#include "Stage/Settings.h"

V_SINGLETON_IMPL(VGameModule)

namespace {
constexpr int kUnknownTemplateBuyin = 1000;
}

void VGameModule::MsgEnterGame(int templateId) {
    stage::Settings* settings = stage::Settings::getInstance();
    CSPPlayerGameEnter packet;
    packet.RoomTplId = templateId;
    packet.AutoRebuy = settings->getBoolForKey("AutoRebuy", true);
    const VRoomTemplate* tpl = VHallModule::Inst()->GetRoomTplByid(templateId);
    if (!tpl)
        packet.Buyin = kUnknownTemplateBuyin;
    else
        packet.Buyin = settings->getBoolForKey("MaxBuyin", true) ? tpl->MaxBuyin : tpl->MinBuyin;
    VGame::Inst()->GetSession()->SendPacket(&packet);
    stage::log("Send========== CSPPlayerGameEnter RoomTplId = %d", templateId);
}

void VGameModule::CloseGameView() {
    mCloseGameViewEvent();
}

void VGameModule::MsgEnterGameEX(int roomId) {
    CSPPlayerGameEnterEx packet;
    packet.RoomId = roomId;
    VGame::Inst()->GetSession()->SendPacket(&packet);
    stage::log("Send========== CSPPlayerGameEnterEx RoomId = %d", roomId);
}

void VGameModule::HandleGameTableSnapshot(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPTexasGameTableSnapshot*>(packet);
    if (!p) return;
    mSnapshot = p->Snapshot;
    stage::log("Get========== SCPTexasGameTableSnapshot RoomId = %d StateType = %d", mSnapshot.RoomId,
               mSnapshot.StateType);
}
