/*
 * Asks the game server for the VIP level templates through the game session.
 */
#include "Modules/VMallModule.h"

#include "App/VGame.h"
#include "Packets/VPlayerPackets.h"

V_SINGLETON_IMPL(VMallModule)

void VMallModule::RequestVipTemplateList() {
    CSPVipTemplateList packet;
    VGame::Inst()->GetSession()->SendPacket(&packet);
}
