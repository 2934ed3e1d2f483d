#pragma once
// The chosen credentials, the signed login request and the server's answer to it. Main thread.
#include <string>

#include "VEvent.h"
#include "VSingleton.h"

class VPacket;

class VLoginModule {
    V_SINGLETON(VLoginModule)

public:
    // The device identity (or the deployment's guest account when one is set) as the account.
    void LoginGuest();
    // The Facebook bridge answers later through LoginWithToken.
    void LoginFacebook();
    void LoginWithToken(const std::string& account, const std::string& name, const std::string& token);
    // Sends the login with the stored credentials; nothing while no account is stored.
    void Login();
    // True also forgets the credentials and the friend store's lists and bookkeeping (a switch of
    // account).
    void SetLoginOne(bool first);

    void RegisterPacketHandlers();
    void HandleLoginResponse(VPacket const* packet);

    // The login signature: MD5 of the salt followed by the decimal time, 32 lowercase hex digits.
    static std::string MakeLoginSign(int time);

    bool IsFirstLogin() const { return mLoginOne; }

    // Raised with the result code of every login answer, after it was acted on.
    VEvent<void(int)> mLoginAnsweredEvent;
    const std::string& GetAccount() const { return mAccount; }

private:
    VLoginModule();

    bool mLoginOne = true;
    std::string mAccount;
    std::string mName;
    std::string mToken;
};
