#pragma once
// Device services over the app's Java class com/mevo/utils/Device (and ImageCrop for the picture
// pick). Every Java method is looked up when it is called; when it is missing (or throws) the call
// takes its default. Main thread only.
#include <string>

// The Java wrappers; the comment gives the default.
std::string Android_GetDeviceGuid();                 // ""
std::string Android_GetDeviceIMEI();                 // ""
std::string Android_GetDeviceName();                 // ""
std::string Android_GetChannel();                    // ""
std::string Android_GetVersionName();                // "1"
int Android_GetVersionCode();                        // 1
bool Android_GetGooglePlayServiceAvailable();        // false; true only when Java answers 1
bool Android_TrandferMail(const std::string& text);  // false; true when the Java method ran
std::string Android_C2Android(const std::string& text, int number, float value, bool flag);  // ""

class VDevice {
public:
    // The stored identity (settings "DeviceGuid", "DeviceIMEI", "DeviceName"); while it is empty,
    // Java is asked and its answer stored, even an empty one.
    static std::string GetDeviceGuid();
    static std::string GetDeviceIMEI();
    static std::string GetDeviceName();

    static std::string GetPlatform() { return "ANDROID"; }
    static std::string GetChannel() { return "Official_2"; }
    static std::string GetVersionName() { return Android_GetVersionName(); }
    static int GetVersionCode() { return Android_GetVersionCode(); }
    static bool GetGooglePlayServiceAvailable() { return Android_GetGooglePlayServiceAvailable(); }
    static bool TransferMail(const std::string& text) { return Android_TrandferMail(text); }

    // Vibration, only while the setting "shake" is on (default on).
    static void Shake(int milliseconds);
    static void Shake(int a, int b, int c);
    // Whatever "shake" says.
    static void CancelShake();

    // {network type, signal level} when Java answers exactly two numbers; otherwise both stay.
    static void GetNetInfo(int& type, int& level);

    // Gallery and camera; the picked picture comes back through ImageCrop.onImageSaved.
    static void OpenPhoto();
    static void OpenCamera();
    // Nothing to do before an upload on this platform.
    static void ImageZip(const std::string& path);

    static void OpenAppSrore(const std::string& appId, const std::string& storePackage);
};
