#pragma once
// The Facebook login over the app's Java class com/mevo/texas/FacebookAdapter. The binding is tried
// once per process; without a Java side the login does nothing. The Java side answers through its
// native login result (VJavaNatives), which logs the player in with the Facebook identity.
#include <string>

class VFacebook {
public:
    static VFacebook* getInstance();
    static void destroyInstance();

    bool Init() { return true; }
    void Shutdown() {}
    // Binds (once), then starts the Java login.
    void RequestLogin();
    void RequestLogout();

    static bool IsFacebookEnabled();

private:
    VFacebook() = default;
};

// The bridge's calls. Only the login and the user id reach Java; the others have fixed answers,
// as nothing in the game uses them.
void jniFacebookLogin();
void jniFacebookLogout();
// The Java adapter's user id; empty when the bridge is not bound or the call fails.
std::string jniFacebookGetUserID();
bool jniFacebookIsLoggedIn();
std::string jniFacebookGetAccessToken();
std::string jniFacebookGetAppID();
void jniFacebookNewMeRequest();
void jniFacebookGetFriends();
void jniFacebookAppInviteDialog(const std::string& title, const std::string& message);
void jniFacebookFree();
