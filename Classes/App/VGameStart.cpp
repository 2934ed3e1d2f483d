// The game object's wiring: what it starts, and how it answers the session's three outcomes. It
// reaches every layer, so it lives with the application, apart from the session-owning half that
// the modules link.
#include "App/VGame.h"
#include "Core/VAudio.h"
#include "Core/VDeploySettings.h"
#include "Core/VLocalize.h"
#include "Lobby/VMallView.h"
#include "Lobby/VPlayerInfoView.h"
#include "Lobby/VRankListView.h"
#include "Lobby/VSettingView.h"
#include "Lobby/VShopOpener.h"
#include "Modules/VGameModule.h"
#include "Modules/VLoginModule.h"
#include "Modules/VMallModule.h"
#include "Modules/VStartupModule.h"
#include "Platform/VBillingManager.h"
#include "Platform/VJavaNatives.h"
#include "Stage/Director.h"
#include "Table/VBenefit.h"
#include "Table/VEffect.h"
#include "Table/VEmoji.h"
#include "Table/VFace.h"
#include "Table/VGameView.h"
#include "Table/VHandView.h"
#include "UI/VLoading.h"
#include "UI/VMessageBox.h"
#include "UI/VReconnect.h"
#include "UI/VTextClamp.h"

namespace {

// The table module is reached only from screens; naming it here links it, with the handlers it
// registers on mStartEvent, into every program that starts the game.
[[maybe_unused]] __attribute__((used)) VGameModule* (*const kTableModule)() = &VGameModule::Inst;

// The owner of the relief popup's subscription, so that installing twice subscribes once.
char sReliefOffers;

// Consecutive connect failures; a successful connect leaves it as it is.
int sConnectFailures = 0;

void EndEngine() {
    stage::Director::getInstance()->end();
}

// The profile dialog on `parent`: the own one for no player, else that player's.
void OpenProfile(stage::Node* parent, const VPlayerData* other, bool isFriend) {
    VPlayerInfoView* profile = VPlayerInfoView::create();
    if (!profile || !parent) return;
    parent->addChild(profile);
    profile->SetSelf(other == nullptr);
    if (other) profile->ChangeToOtherInfo(*other, isFriend);
}

}  // namespace

// The labels' width clamp, the Facebook login entry, the store's reports, the profile's best-hand
// row (a card row of the table's parts), the profiles the table screen opens, the dialogs that lobby
// dialogs and the table screen open over themselves and the relief-chips popup reach the real modules
// from here on. The natives call these on the main thread; the billing agent is looked up there.
void VGame::InstallServices() {
    InstallTextClamp();
    VPlayerInfoView::SetCardRowMaker([](const std::vector<VCard>& cards) -> stage::Node* {
        VHandView* row = VHandView::create();
        if (row) row->SetHandType(cards, true);
        return row;
    });
    // The shop over the VIP view and the wheel, and the profile over the rankings.
    VShopOpener::SetCreator([]() -> stage::Node* { return VMallView::create(); });
    // The table screen's settings and shop buttons, and the relief-chips popup on each offer.
    VGameView::SetSettingViewMaker([]() -> stage::Node* { return VSettingView::create(); });
    VGameView::SetMallViewMaker([]() -> stage::Node* { return VMallView::create(); });
    VGameModule::Inst()->mBrokeSupplyNotifyEvent.Remove(&sReliefOffers);
    VGameModule::Inst()->mBrokeSupplyNotifyEvent.Add(
        [](int supplyGold, int takenCount, int maxCount) {
            if (VBenefit* relief = VBenefit::create()) relief->Show(supplyGold, takenCount, maxCount);
        },
        &sReliefOffers);
    VRankListView::SetProfileOpener(OpenProfile);
    // The own profile and other players' profiles over the table screen.
    VGameView::SetProfileOpener(OpenProfile);
    VJavaNatives::SetFacebookLoginHandler(
        [](const std::string& account, const std::string& name, const std::string& picture) {
            VLoginModule::Inst()->LoginWithToken(account, name, picture);
        });
    VJavaNatives::SetBillingHandlers(
        [](const std::vector<VStorePurchase>& owned) {
            if (VBillingAgentGooglePay* agent = VBillingAgentGooglePay::Current())
                agent->ProcessPenddingOrders(owned);
        },
        [](const VStorePurchase& bought) {
            if (VBillingAgentGooglePay* agent = VBillingAgentGooglePay::Current())
                agent->Exchange(bought.itemId, bought.storeOrderId, bought.payload, bought.text4,
                                bought.text5);
        });
    VBillingAgentGooglePay::SetReportHandler([](bool ok, const std::string& serverOrderId,
                                                const std::string& itemId, const std::string& storeOrderId,
                                                const std::string& text4, const std::string& text5,
                                                const std::string& publicKey) {
        VMallModule::Inst()->RequestPayResultNotify(ok, serverOrderId, itemId, storeOrderId, text4, text5,
                                                    publicKey);
    });
}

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
