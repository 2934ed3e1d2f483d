/*
 * Keeps the current player's credentials, sends them as a signed login packet and acts on the
 * server's answer. Guest and token logins both store account, name and token first and then share
 * one send step. The answer comes in through a handler registered when the game starts, so that
 * registration has to happen before the first login. The first-login flag decides whether a
 * success also takes the player from the start-up screen to the hall.
 */
#include "Modules/VLoginModule.h"

#include <cstdint>
#include <sstream>

#include "App/VGame.h"
#include "Core/VDeploySettings.h"
#include "Core/VLocalize.h"
#include "Modules/VFriend.h"
#include "Modules/VHallModule.h"
#include "Modules/VMallModule.h"
#include "Modules/VStartupModule.h"
#include "Packets/VLoginPackets.h"
#include "Platform/VDevice.h"
#include "Platform/VFacebook.h"
#include "Stage/Director.h"
#include "Stage/Log.h"
#include "UI/VLoading.h"
#include "UI/VMessageBox.h"
#include "VClock.h"
#include "VLoginSign.h"

V_SINGLETON_IMPL(VLoginModule)

namespace {

constexpr int kHeartBeatSeconds = 3;

// A refused login leaves only the way out: the session stops and the app ends.
void RefuseAndEnd(const char* key) {
    VMessageBox::Show(VLocalize::Inst()->GetText(key), VMessageBox::Single, [](bool) {
        VGame::Inst()->Stop();
        stage::Director::getInstance()->end();
    });
}

void OpenStorePage() {
    const std::string channel = VDevice::GetChannel();
    if (channel == "Official")
        VDevice::OpenAppSrore("com.mevo.texas", "com.android.vending");
    else if (channel == "Official_1")
        VDevice::OpenAppSrore("com.mevo.texas_1", "com.android.vending");
}

}  // namespace

VLoginModule::VLoginModule() {
    // Registration waits for the start event, since it reaches into the game's session for the
    // packet factory.
    VGame::Inst()->mStartEvent.Add([this] { RegisterPacketHandlers(); }, this);
}

void VLoginModule::LoginGuest() {
    const std::string& key = VDeploySettings::Inst().LoginKey();
    // A configured key takes the place of the device id. The token is emptied below so that one
    // left by an earlier token login is not sent with a guest account.
    mAccount = key.empty() ? VDevice::GetDeviceGuid() : key;
    mName = VDevice::GetDeviceName();
    mToken.clear();
    Login();
}

void VLoginModule::LoginFacebook() {
    if (VFacebook* facebook = VFacebook::getInstance()) facebook->RequestLogin();
}

void VLoginModule::LoginWithToken(const std::string& account, const std::string& name,
                                  const std::string& token) {
    mAccount = account;
    mName = name;
    mToken = token;
    Login();
}

std::string VLoginModule::MakeLoginSign(int time) {
    return VMakeLoginSign(VDeploySettings::Inst().LoginSignSalt(), time);
}

void VLoginModule::Login() {
    // Checked before the overlay appears: with nothing sent, no answer would come to hide it.
    // After SetLoginOne(true) this stops every login until new credentials are stored.
    if (mAccount.empty()) return;
    VLoading::Show();
    // The wire carries 32-bit seconds.
    const int time = static_cast<int32_t>(VClock::NowSeconds());
    CSPLogin packet;
    VLoginRequest& r = packet.Request;
    r.Account = mAccount;
    // The signature and the Time field share one clock reading, because the signature covers that
    // time. With salt "ab" and time 100 the hashed text is "ab100".
    r.Sign = MakeLoginSign(time);
    r.Time = time;
    r.Name = mName;
    r.Token = mToken;
    r.Reserved7 = 1;
    r.VersionCode = VDevice::GetVersionCode();
    r.Channel = VDevice::GetChannel();
    r.Platform = VDevice::GetPlatform();
    r.Imei = VDevice::GetDeviceIMEI();
    r.DeviceName = VDevice::GetDeviceName();
    VGame::Inst()->GetSession()->SendPacket(&packet);
}

void VLoginModule::SetLoginOne(bool first) {
    mLoginOne = first;
    if (first) {
        mAccount.clear();
        mName.clear();
        mToken.clear();
        // The next account must not see, or act on, what was cached for this one.
        VFriend::Inst()->ClearForAccountSwitch();
    }
}

void VLoginModule::RegisterPacketHandlers() {
    VGame::Inst()->GetSession()->GetPacketFactory().RegisterPacket<SCPLoginResponse>(
        [this](VPacket const* packet) { HandleLoginResponse(packet); }, this);
}

void VLoginModule::HandleLoginResponse(VPacket const* packet) {
    stage::log("~~~~~~~~~HandleLoginResponse");
    VLoading::Hide();
    VGame::Inst()->GetSession()->SetHeartBeatInterval(kHeartBeatSeconds);
    const auto* answer = dynamic_cast<const SCPLoginResponse*>(packet);
    // A null packet or one of another type counts as code 1 and so ends in the login_fail refusal.
    const int code = answer ? answer->Result : 1;
    switch (code) {
        case 0:
            // Only a first success changes screens; a later one finds the flag false and leaves
            // the current view alone. SetLoginOne(true) arms this again.
            if (mLoginOne) {
                VStartupModule::Inst()->CloseStartupView();
                VHallModule::Inst()->OpenHallView();
                VMallModule::Inst()->RequestVipTemplateList();
                mLoginOne = false;
            }
            break;
        case 2:
            VMessageBox::Show(VLocalize::Inst()->GetText("version_error"), VMessageBox::Single,
                              [](bool) { OpenStorePage(); });
            break;
        case 3:
            RefuseAndEnd("login_players_full");
            break;
        case 5:
            RefuseAndEnd("login_name_error");
            break;
        case 6:
            RefuseAndEnd("login_password_error");
            break;
        default:  // 1, 4, negative, 7 and above
            RefuseAndEnd("login_fail");
            break;
    }
    // Raised after the flag was cleared, so on success listeners already read IsFirstLogin as
    // false.
    mLoginAnsweredEvent(code);
}
