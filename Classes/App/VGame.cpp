/*
 * Passes each frame and the stop request to the session.
 */
#include "App/VGame.h"

V_SINGLETON_IMPL(VGame)

void VGame::Update(float) {
    mSession.Update();
}

void VGame::Stop() {
    mSession.Stop();
}
