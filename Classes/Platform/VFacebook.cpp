/*
 * Binds the Java login adapter once and sends the login and user id calls through it. A login
 * request triggers the binding, while the user id call only uses one that exists, so it answers
 * empty until a login has been requested. The class and adapter references are file-level state
 * shared by the free functions; the VFacebook object itself holds no data.
 */
#include "Platform/VFacebook.h"

#include <jni.h>

#include <new>

#include "Platform/VJavaContract.h"
#include "Stage/Jni/JavaBridge.h"
#include "Stage/Log.h"

using stage::jni::JavaBridge;
using stage::jni::JavaCall;

namespace {

using VJava::kFacebookClass;

VFacebook* gInstance = nullptr;
bool gTried = false;
jclass gClass = nullptr;
jobject gAdapter = nullptr;

// One attempt per process: a failed binding is not tried again.
void jniFacebookInit() {
    if (gTried) return;
    // Set before the first step that can fail, so each early return below also uses up the
    // attempt.
    gTried = true;
    JNIEnv* env = JavaBridge::getEnv();
    if (!env) {
        stage::log("can't get java env!");
        return;
    }
    jclass local = JavaBridge::findClass(env, kFacebookClass);
    if (!local) {
        stage::log("can't find facebook adapter class!");
        return;
    }
    // A local reference ends with the native call that got it; the global one keeps the class
    // usable for later logins.
    gClass = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    if (!gClass) {
        stage::log("new class global reference failed!");
        return;
    }
    jmethodID getAdapter =
        env->GetStaticMethodID(gClass, VJava::kFacebookGetAdapter.name, VJava::kFacebookGetAdapter.signature);
    // A failed lookup leaves a Java exception pending, and most JNI calls are not allowed then, so
    // the exception check comes first and runs even when the id is null.
    if (JavaBridge::checkException(env, "FacebookAdapter.getAdapter") || !getAdapter) {
        stage::log("Failed to find static method id of %s", "getAdapter");
        return;
    }
    jobject adapter = env->CallStaticObjectMethod(gClass, getAdapter);
    if (JavaBridge::checkException(env, "FacebookAdapter.getAdapter") || !adapter) {
        stage::log("Failed to get adapter thiz");
        return;
    }
    gAdapter = env->NewGlobalRef(adapter);
    env->DeleteLocalRef(adapter);
    if (gAdapter) stage::log("facebook adapter initialized successfully!");
}

}  // namespace

VFacebook* VFacebook::getInstance() {
    // Gives null when memory runs out, instead of throwing.
    if (!gInstance) gInstance = new (std::nothrow) VFacebook();
    return gInstance;
}

// The Java binding outlives the object: an instance created afterwards works with the same
// adapter.
void VFacebook::destroyInstance() {
    delete gInstance;
    gInstance = nullptr;
}

bool VFacebook::IsFacebookEnabled() {
    // The class alone is not enough, since it stays set when fetching the adapter fails
    // afterwards.
    return gTried && gClass && gAdapter;
}

void VFacebook::RequestLogin() {
    jniFacebookLogin();
}

void VFacebook::RequestLogout() {
    jniFacebookLogout();
}

void jniFacebookLogin() {
    jniFacebookInit();
    if (!VFacebook::IsFacebookEnabled()) return;
    JavaCall call = JavaCall::findInstance(gAdapter, kFacebookClass, VJava::kFacebookLogin.name,
                                           VJava::kFacebookLogin.signature);
    if (call) call.callVoid();
}

void jniFacebookLogout() {}

std::string jniFacebookGetUserID() {
    if (!VFacebook::IsFacebookEnabled()) return std::string();
    if (!JavaBridge::getEnv()) {
        stage::log("can't get java env!");
        return std::string();
    }
    std::string id;
    JavaCall call = JavaCall::findInstance(gAdapter, kFacebookClass, VJava::kFacebookGetUserID.name,
                                           VJava::kFacebookGetUserID.signature);
    if (!call || !call.callString(id)) return std::string();
    return id;
}

bool jniFacebookIsLoggedIn() {
    return false;
}

std::string jniFacebookGetAccessToken() {
    return std::string();
}

std::string jniFacebookGetAppID() {
    return std::string();
}

void jniFacebookNewMeRequest() {}

void jniFacebookGetFriends() {}

void jniFacebookAppInviteDialog(const std::string&, const std::string&) {}

void jniFacebookFree() {}
