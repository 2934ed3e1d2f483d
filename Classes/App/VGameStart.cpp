// The game object's wiring: what it starts, and how it answers the session's three outcomes. It
// reaches every layer, so it lives with the application, apart from the session-owning half that
// the modules link.
#include "App/VGame.h"
#include "Core/VAudio.h"
#include "Core/VDeploySettings.h"
#include "Core/VLocalize.h"
#include "Modules/VGameModule.h"
#include "Modules/VLoginModule.h"
#include "Modules/VStartupModule.h"
#include "Platform/VJavaNatives.h"
#include "Stage/Director.h"
#include "Table/VEffect.h"
#include "Table/VEmoji.h"
#include "Table/VFace.h"
#include "UI/VLoading.h"
#include "UI/VMessageBox.h"
#include "UI/VReconnect.h"
#include "UI/VTextClamp.h"

namespace {

// The table module is reached only from screens; naming it here links it, with the handlers it
// registers on mStartEvent, into every program that starts the game.
[[maybe_unused]] __attribute__((used)) VGameModule* (*const kTableModule)() = &VGameModule::Inst;

// Consecutive connect failures; a successful connect leaves it as it is.
int sConnectFailures = 0;

void EndEngine() {
    stage::Director::getInstance()->end();
}

// The labels' width clamp and the Facebook login entry reach the real modules from here on.
void InstallServices() {
    InstallTextClamp();
    VJavaNatives::SetFacebookLoginHandler(
        [](const std::string& account, const std::string& name, const std::string& picture) {
            VLoginModule::Inst()->LoginWithToken(account, name, picture);
        });
}

}  // namespace

int VGame::GetConnectFailures() {
    return sConnectFailures;
}

void VGame::Start() {
    if (mStarted) return;
    mStarted = true;
    InstallServices();

    VStartupModule::Inst()->OpenStartupView();

    // The localisation table is missing, so this box cannot be localised.
    if (!VLocalize::Inst()->Init()) {
        VMessageBox::Show("loading failed", VMessageBox::Single, [](bool) { EndEngine(); });
        return;
    }
    if (!VEffect::Inst()->Init() || !VEmoji::Inst()->Init() || !VFace::Inst()->Init()) {
        VMessageBox::Show("loading Effect failed", VMessageBox::Single, [](bool) { EndEngine(); });
        return;
    }

    mStartEvent();

    mSession.Init();
    mSession.SetConnectedCallback([this] { OnNetworkConnected(); });
    mSession.SetConnectFailedCallback([this] { OnNetworkConnectFailed(); });
    mSession.SetConnectionLostCallback([this] { OnNetworkConnectionLost(); });
    const VDeploySettings& settings = VDeploySettings::Inst();
    mSession.SetAddress(settings.ServerAddress(), settings.ServerPort());
    VLoading::Show();
    mSession.AsyncConnect();
}

void VGame::OnNetworkConnected() {
    VLoading::Hide();
    VReconnect::Hide();
    VLoginModule::Inst()->Login();
}

void VGame::OnNetworkConnectFailed() {
    VLoading::Hide();
    if (sConnectFailures <= 2) {
        mSession.AsyncConnect();
        ++sConnectFailures;
        return;
    }
    VMessageBox::Show(VLocalize::Inst()->GetText("server_reconnecting_failed"), VMessageBox::Both,
                      [](bool again) {
                          if (again) {
                              sConnectFailures = 0;
                              VGame::Inst()->GetSession()->AsyncConnect();
                              ++sConnectFailures;
                          } else {
                              VGame::Inst()->Stop();
                              EndEngine();
                          }
                      });
}

void VGame::OnNetworkConnectionLost() {
    VReconnect::Show(VLocalize::Inst()->GetText("server_reconnecting"));
    mSession.AsyncConnect();
}
