/*
 * Turns calls from the game into static Java calls for device facts, vibration, the picture pick
 * and the store page, and falls back to a default when the method is missing or the call fails.
 * Text answers go through CallText; the three identity getters put StoredIdentity in front of it,
 * so Java is asked only while the setting is empty. No Java handle is kept between calls; the
 * state used here is the settings store.
 */
#include "Platform/VDevice.h"

#include <cstdint>
#include <vector>

#include "Platform/VJavaContract.h"
#include "Stage/Log.h"
#include "Stage/Settings.h"

namespace {

// A null from Java counts as a failure, but an empty string is a real answer: for the version
// name, null gives "1" while "" stays "".
std::string CallText(const VJava::Method& m, const std::string& fallback) {
    std::string text;
    bool wasNull = false;
    auto call = VJava::FindStatic(VJava::kDeviceClass, m);
    if (!call || !call.callString(text, {}, &wasNull) || wasNull) return fallback;
    return text;
}

// The getter comes as a function pointer so that it runs only when nothing is stored. Once a
// non-empty answer is saved it wins over whatever Java would say later, so the identity stays
// stable; a saved empty answer makes the next call ask again.
std::string StoredIdentity(const char* key, std::string (*ask)()) {
    stage::Settings* settings = stage::Settings::getInstance();
    std::string value = settings->getStringForKey(key, "");
    if (value.empty()) {
        value = ask();
        settings->setStringForKey(key, value);
    }
    return value;
}

bool ShakeEnabled() {
    return stage::Settings::getInstance()->getBoolForKey("shake", true);
}

}  // namespace

std::string Android_GetDeviceGuid() {
    return CallText(VJava::kDeviceGetDeviceGuid, "");
}

std::string Android_GetDeviceIMEI() {
    return CallText(VJava::kDeviceGetDeviceIMEI, "");
}

std::string Android_GetDeviceName() {
    return CallText(VJava::kDeviceGetDeviceName, "");
}

std::string Android_GetChannel() {
    return CallText(VJava::kDeviceGetChannel, "");
}

std::string Android_GetVersionName() {
    return CallText(VJava::kDeviceGetVersionName, "1");
}

int Android_GetVersionCode() {
    int code = 1;
    auto call = VJava::FindStatic(VJava::kDeviceClass, VJava::kDeviceGetVersionCode);
    if (call) call.callInt(code);
    return code;
}

bool Android_GetGooglePlayServiceAvailable() {
    int answer = 0;
    auto call = VJava::FindStatic(VJava::kDeviceClass, VJava::kDeviceIsGooglePlayServiceAvailable);
    // The answer is compared only after the call succeeded, and 1 is the sole yes: a 2 gives
    // false.
    return call && call.callInt(answer) && answer == 1;
}

bool Android_TrandferMail(const std::string& text) {
    auto call = VJava::FindStatic(VJava::kDeviceClass, VJava::kDeviceTransferMail);
    return call && call.callVoid({text});
}

std::string Android_C2Android(const std::string& text, int number, float value, bool flag) {
    std::string answer;
    bool wasNull = false;
    auto call = VJava::FindStatic(VJava::kActivityClass, VJava::kActivityC2Android);
    // The arguments must keep the order and types of the Java signature: string, int, float,
    // boolean.
    if (!call || !call.callString(answer, {text, number, value, flag}, &wasNull) || wasNull) return "";
    return answer;
}

std::string VDevice::GetDeviceGuid() {
    return StoredIdentity("DeviceGuid", Android_GetDeviceGuid);
}

std::string VDevice::GetDeviceIMEI() {
    return StoredIdentity("DeviceIMEI", Android_GetDeviceIMEI);
}

std::string VDevice::GetDeviceName() {
    return StoredIdentity("DeviceName", Android_GetDeviceName);
}

void VDevice::Shake(int milliseconds) {
    if (!ShakeEnabled()) return;
    auto call = VJava::FindStatic(VJava::kDeviceClass, VJava::kDeviceShake);
    if (call) call.callVoid({milliseconds});
}

void VDevice::Shake(int a, int b, int c) {
    if (!ShakeEnabled()) return;
    auto call = VJava::FindStatic(VJava::kDeviceClass, VJava::kDeviceShakeLoop);
    if (call) call.callVoid({a, b, c});
}

// Skips the "shake" setting, so a vibration started before the player switched it off can still be
// stopped.
void VDevice::CancelShake() {
    auto call = VJava::FindStatic(VJava::kDeviceClass, VJava::kDeviceCancelShake);
    if (call) call.callVoid();
}

// Callers must give both variables a value first, as they may stay untouched and the last log line
// reads them. With three numbers from Java, for instance, both keep their old values and the log
// shows a size of 3.
void VDevice::GetNetInfo(int& type, int& level) {
    std::vector<int32_t> info;
    auto call = VJava::FindStatic(VJava::kDeviceClass, VJava::kDeviceGetNetInfo);
    if (!call || !call.callIntArray(info)) {
        stage::log("JniFun call getNetInfo error!");
        return;
    }
    if (info.size() == 2) {
        type = info[0];
        level = info[1];
    }
    stage::log(" netType :%d----------netLevel: %d ----------- %d", type, level,
               static_cast<int>(info.size()));
}

void VDevice::OpenPhoto() {
    auto call = VJava::FindStatic(VJava::kImageCropClass, VJava::kImageCropOpenPhoto);
    if (call) call.callVoid();
}

void VDevice::OpenCamera() {
    auto call = VJava::FindStatic(VJava::kImageCropClass, VJava::kImageCropOpenCamera);
    if (!call || !call.callVoid()) stage::log("JniFun call openCamera error!");
}

void VDevice::ImageZip(const std::string&) {}

void VDevice::OpenAppSrore(const std::string& appId, const std::string& storePackage) {
    auto call = VJava::FindStatic(VJava::kDeviceClass, VJava::kDeviceOpenAppSrore);
    if (call) call.callVoid({appId, storePackage});
}
