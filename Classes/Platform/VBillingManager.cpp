/*
 * Drives store purchases through a Java billing object reached over JNI. The manager owns one
 * agent and forwards to it; the agent's constructor binds the Java class and its adapter, whose
 * references sit in file-level variables shared by the bind, release and call code. Query,
 * purchase and consume each check that binding, look up their Java method by name and signature,
 * and call it. Those Java methods return void, so the outcome in the store cannot be read from the
 * call itself.
 */
#include "Platform/VBillingManager.h"

#include <jni.h>

#include "Core/VDeploySettings.h"
#include "Core/VLocalPlayer.h"
#include "Stage/Jni/JavaBridge.h"
#include "Stage/Log.h"

using stage::jni::JavaBridge;
using stage::jni::JavaCall;

namespace {

constexpr const char* kBillingClass = "com/mevo/texas/billing/Billing";

bool gBound = false;
jclass gBillingClass = nullptr;
jobject gAdapter = nullptr;
VBillingAgentGooglePay* gAgent = nullptr;

// Also the way back from a half-finished bind: null references are skipped, and the variables are
// reset even without a JNI environment, so a later bind starts from nothing.
void jniBillingFree() {
    if (JNIEnv* env = JavaBridge::getEnv()) {
        if (gAdapter) env->DeleteGlobalRef(gAdapter);
        if (gBillingClass) env->DeleteGlobalRef(gBillingClass);
    }
    gAdapter = nullptr;
    gBillingClass = nullptr;
    gBound = false;
}

void jniBillingInit() {
    if (gBound) return;
    JNIEnv* env = JavaBridge::getEnv();
    if (!env) {
        stage::log("can't get java env!");
        return;
    }
    jclass local = JavaBridge::findClass(env, kBillingClass);
    if (!local) {
        stage::log("can't find billing adapter class!");
        return;
    }
    // A local reference does not outlast the native call that obtained it, so the class, and the
    // adapter below, are kept as global references until jniBillingFree releases them.
    gBillingClass = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    if (!gBillingClass) {
        stage::log("can't find billing adapter class!");
        return;
    }
    jmethodID getAdapter =
        env->GetStaticMethodID(gBillingClass, "getAdapter", "()Lcom/mevo/texas/billing/Billing;");
    // The exception check comes straight after the lookup because JNI permits very few calls while
    // an exception is pending.
    if (JavaBridge::checkException(env, "Billing.getAdapter") || !getAdapter) {
        stage::log("Failed to find static method id of %s", "getAdapter");
        jniBillingFree();
        return;
    }
    jobject adapter = env->CallStaticObjectMethod(gBillingClass, getAdapter);
    if (JavaBridge::checkException(env, "Billing.getAdapter") || !adapter) {
        stage::log("Failed to get adapter thiz");
        jniBillingFree();
        return;
    }
    gAdapter = env->NewGlobalRef(adapter);
    env->DeleteLocalRef(adapter);
    stage::log("google pay billing adapter initialized successfully!");
    jmethodID init = env->GetStaticMethodID(gBillingClass, "init", "(Ljava/lang/String;)V");
    if (JavaBridge::checkException(env, "Billing.init") || !init) {
        stage::log("Failed to find static init method");
        jniBillingFree();
        return;
    }
    jstring key = JavaBridge::newString(env, VDeploySettings::Inst().StorePublicKey());
    env->CallStaticVoidMethod(gBillingClass, init, key);
    if (key) env->DeleteLocalRef(key);
    if (JavaBridge::checkException(env, "Billing.init")) {
        jniBillingFree();
        return;
    }
    // Set last, once Java's init ran without an exception. Each failure above leaves it false, so
    // the next agent created tries the whole bind again.
    gBound = true;
}

// An instance method of the adapter; an empty call when billing is not bound.
JavaCall AdapterMethod(const char* name, const char* signature) {
    return JavaCall::findInstance(gAdapter, kBillingClass, name, signature);
}

}  // namespace

// ---- agent ----

VBillingAgentGooglePay::VBillingAgentGooglePay() {
    gAgent = this;
    jniBillingInit();
}

VBillingAgentGooglePay::~VBillingAgentGooglePay() {
    jniBillingFree();
    // Cleared only while it still points here, so that an agent created later stays reachable
    // through Current.
    if (gAgent == this) gAgent = nullptr;
}

VBillingAgentGooglePay* VBillingAgentGooglePay::Current() {
    return gAgent;
}

bool VBillingAgentGooglePay::IsBillingEnabled() {
    // The references are tested besides the flag because NewGlobalRef can return null, which the
    // flag alone would not show for the adapter.
    return gBound && gBillingClass && gAdapter;
}

void VBillingAgentGooglePay::QueryAndProcessPenddingOrders() {
    stage::log("Query GooglePay Orders...");
    if (!IsBillingEnabled()) return;
    JavaCall call = AdapterMethod("_asyncQueryItems", "()V");
    if (!call) {
        stage::log("java method not implement");
        return;
    }
    call.callVoid();
    stage::log("waiting googlepay orders...");
}

bool VBillingAgentGooglePay::PurchaseItem(const std::string& itemId, const std::string& serverOrderId) {
    // The account id travels with the order: order "A17" for account 42 gives "A17:42", the form
    // in which Exchange expects the payload when the purchase is reported.
    const std::string payload = serverOrderId + ":" + std::to_string(VLocalPlayer::Inst()->GetAccountId());
    stage::log("Billing~~1~~~~~~PurchaseItem ItemId = %s payload = %s", itemId.c_str(), payload.c_str());
    stage::log("GooglePay Purchase...");
    if (IsBillingEnabled()) {
        JavaCall call = AdapterMethod("_purchase", "(Ljava/lang/String;Ljava/lang/String;)V");
        if (call)
            call.callVoid({itemId, payload});
        else
            stage::log("java _purchase method not implement");
    }
    return true;
}

bool VBillingAgentGooglePay::ConsumeItem(const std::string& itemId, const std::string& payload) {
    stage::log("Billing~~3~~~~~~ConsumeItem ItemId = %s payload = %s", itemId.c_str(), payload.c_str());
    stage::log("GooglePay Consume...");
    if (IsBillingEnabled()) {
        // The Java method takes a String array, so the single item id is wrapped in an array of
        // length 1.
        JavaCall call = AdapterMethod("_consume", "([Ljava/lang/String;)V");
        if (call)
            call.callVoid({stage::jni::Arg::textArray({itemId})});
        else
            stage::log("java _consume method not implement");
    }
    return true;
}

// ---- manager ----

VBillingManager::~VBillingManager() {
    // Deleting null does nothing, so this also holds after OnShutdownModule, which has already
    // deleted the agent and reset the pointer.
    delete mAgent;
}

void VBillingManager::OnInitModule() {
    stage::log("billing manager initialize...");
    // A failed allocation leaves the pointer null, which the forwarding methods below check before
    // each use.
    if (!mAgent) mAgent = new (std::nothrow) VBillingAgentGooglePay();
}

void VBillingManager::OnShutdownModule() {
    stage::log("billing manager shutdown...");
    delete mAgent;
    mAgent = nullptr;
}

void VBillingManager::QueryAndProcessPenddingOrders() {
    if (mAgent) mAgent->QueryAndProcessPenddingOrders();
}

bool VBillingManager::PurchaseItem(const std::string& itemId, const std::string& serverOrderId) {
    return mAgent ? mAgent->PurchaseItem(itemId, serverOrderId) : false;
}

bool VBillingManager::ConsumeItem(const std::string& itemId, const std::string& payload) {
    // Without an agent a consume counts as done, whereas a purchase reports false.
    return mAgent ? mAgent->ConsumeItem(itemId, payload) : true;
}
