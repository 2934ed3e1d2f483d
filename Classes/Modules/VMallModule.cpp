#include "Modules/VMallModule.h"

#include "Packets/VPlayerPackets.h"
#include "App/VGame.h"

V_SINGLETON_IMPL(VMallModule)

void VMallModule::RequestVipTemplateList() {
    CSPVipTemplateList packet;
    VGame::Inst()->GetSession()->SendPacket(&packet);
}
