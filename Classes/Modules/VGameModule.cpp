#include "Modules/VGameModule.h"

#include "App/VGame.h"
#include "Modules/VHallModule.h"
#include "Packets/VTablePackets.h"
#include "Stage/Log.h"
#include "Stage/Settings.h"

V_SINGLETON_IMPL(VGameModule)

namespace {
constexpr int kUnknownTemplateBuyin = 1000;
}

namespace {
// Auto-rebuy and the chips to bring, from the settings and the lobby's template of that id.
template <class P>
void FillEntry(P& packet, int templateId) {
    stage::Settings* settings = stage::Settings::getInstance();
    packet.RoomTplId = templateId;
    packet.AutoRebuy = settings->getBoolForKey("AutoRebuy", true);
    const VRoomTemplate* tpl = VHallModule::Inst()->GetRoomTplByid(templateId);
    if (!tpl)
        packet.Buyin = kUnknownTemplateBuyin;
    else
        packet.Buyin = settings->getBoolForKey("MaxBuyin", true) ? tpl->MaxBuyin : tpl->MinBuyin;
}
}  // namespace

void VGameModule::MsgEnterGame(int templateId) {
    CSPPlayerGameEnter packet;
    FillEntry(packet, templateId);
    VGame::Inst()->GetSession()->SendPacket(&packet);
    stage::log("Send========== CSPPlayerGameEnter RoomTplId = %d", templateId);
}

void VGameModule::MsgCreateGame(int templateId) {
    CSPPlayerCreateGame packet;
    FillEntry(packet, templateId);
    VGame::Inst()->GetSession()->SendPacket(&packet);
    stage::log("Send========== CSPPlayerCreateGame RoomTplId = %d", templateId);
}

void VGameModule::CloseGameView() {
    mCloseGameViewEvent();
}
