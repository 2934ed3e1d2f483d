#pragma once
// The Facebook login over the app's Java class com/mevo/texas/FacebookAdapter. The binding is tried
// once per process; without a Java side the login does nothing. The Java side answers through its
// native login result, which logs the player in with the Facebook identity.
class VFacebook {
public:
    static VFacebook* getInstance();
    static void destroyInstance();

    bool Init() { return true; }
    void Shutdown() {}
    void RequestLogin();
    void RequestLogout() {}

    static bool IsFacebookEnabled();

private:
    VFacebook() = default;
};
