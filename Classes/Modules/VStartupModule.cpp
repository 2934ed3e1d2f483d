/*
 * Raises the events that open and close the login-method screen, and puts the local player in the
 * startup state before the opening one.
 */
#include "Modules/VStartupModule.h"

#include "Core/VLocalPlayer.h"
#include "Platform/VBillingManager.h"

V_SINGLETON_IMPL(VStartupModule)

namespace {
bool sBillingNotStarted = true;
}

void VStartupModule::OpenStartupView() {
    if (sBillingNotStarted) {
        DModule<VBillingManager>::Initialize();
        sBillingNotStarted = false;
    }
    VLocalPlayer::Inst()->SetState(PlayerState_Startup);
    mOpenStartupViewEvent();
}

void VStartupModule::CloseStartupView() {
    mCloseStartupViewEvent();
}
