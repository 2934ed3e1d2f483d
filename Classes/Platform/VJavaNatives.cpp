/*
 * Receives the Java side's results for billing, login, picture pick and upload, and passes them to
 * the game on the main thread. Each callback that carries a result copies its Java arguments into
 * C++ values while still on the Java thread, then queues a closure through RunOnMain. There the
 * closure calls the registered handler or dispatches a custom event. The three handlers are the
 * shared state; they need no lock because they are touched only on the main thread.
 */
#include "Platform/VJavaNatives.h"

#include <memory>
#include <utility>

#include "Stage/Director.h"
#include "Stage/Events.h"
#include "Stage/Jni/JavaBridge.h"
#include "Stage/Log.h"
#include "Stage/Scheduler.h"

using stage::jni::JavaBridge;

namespace {

// Read and written on the main thread only.
VJavaNatives::BillingItemsHandler gOnItems;
VJavaNatives::BillingConsumeHandler gOnConsume;
VJavaNatives::FacebookLoginHandler gOnFacebookLogin;

// The one crossing from Java threads to the main thread. Closures test their handler when they
// run, not when they are queued, as it may be set or cleared in between.
void RunOnMain(std::function<void()> work) {
    stage::Director::getInstance()->getScheduler()->runOnMainThread(std::move(work));
}

}  // namespace

// Replaces both handlers at once; empty functions clear them. A report still waiting in the queue
// goes to the handler in place when it runs.
void VJavaNatives::SetBillingHandlers(BillingItemsHandler onItems, BillingConsumeHandler onConsume) {
    gOnItems = std::move(onItems);
    gOnConsume = std::move(onConsume);
}

void VJavaNatives::SetFacebookLoginHandler(FacebookLoginHandler onLogin) {
    gOnFacebookLogin = std::move(onLogin);
}

extern "C" {

JNIEXPORT void JNICALL Java_com_mevo_texas_billing_Billing_nativeNotifyItems(
    JNIEnv* env, jobject, jint count, jobjectArray itemIds, jobjectArray orderIds, jobjectArray payloads,
    jobjectArray texts4, jobjectArray texts5, jintArray status) {
    stage::log("GooglePay Ownered Items %d!", static_cast<int>(count));
    // Must come before the cast: a count of -1 would turn into a huge size_t.
    if (count <= 0) return;
    const size_t n = static_cast<size_t>(count);
    // The arrays are local references and env belongs to this thread, so everything is copied here
    // and nothing from JNI enters the closure.
    const auto ids = JavaBridge::toStringVector(env, itemIds);
    const auto orders = JavaBridge::toStringVector(env, orderIds);
    const auto loads = JavaBridge::toStringVector(env, payloads);
    const auto t4 = JavaBridge::toStringVector(env, texts4);
    const auto t5 = JavaBridge::toStringVector(env, texts5);
    const auto states = JavaBridge::toIntVector(env, status);
    // The loop below indexes all six lists up to n, so each must hold exactly n entries. With a
    // count of 3 and only two order ids the whole report is dropped, as there is no telling which
    // purchase lacks its order.
    if (ids.size() != n || orders.size() != n || loads.size() != n || t4.size() != n || t5.size() != n ||
        states.size() != n) {
        stage::log("GooglePay owned items dropped: the lists do not hold %d entries each",
                   static_cast<int>(count));
        return;
    }
    // Held by a shared pointer so that copying the closure on its way through the queue does not
    // copy the list.
    auto purchases = std::make_shared<std::vector<VStorePurchase>>(n);
    // Filled by position, so the values must follow the member order of VStorePurchase; two
    // swapped texts would still compile.
    for (size_t i = 0; i < n; ++i) (*purchases)[i] = {ids[i], orders[i], loads[i], t4[i], t5[i], states[i]};
    RunOnMain([purchases] {
        if (gOnItems) gOnItems(*purchases);
    });
}

JNIEXPORT void JNICALL Java_com_mevo_texas_billing_Billing_nativeConsume(JNIEnv* env, jobject, jstring itemId,
                                                                         jstring storeOrderId,
                                                                         jstring payload, jstring text4,
                                                                         jstring text5) {
    stage::log("GooglePay native consume(Server)...");
    // This callback brings no status, so the purchase keeps the default 0.
    auto purchase = std::make_shared<VStorePurchase>();
    purchase->itemId = JavaBridge::toStdString(env, itemId);
    purchase->storeOrderId = JavaBridge::toStdString(env, storeOrderId);
    purchase->payload = JavaBridge::toStdString(env, payload);
    purchase->text4 = JavaBridge::toStdString(env, text4);
    purchase->text5 = JavaBridge::toStdString(env, text5);
    stage::log(" consume(Server) order:%s id:%s", purchase->storeOrderId.c_str(), purchase->itemId.c_str());
    RunOnMain([purchase] {
        if (gOnConsume) gOnConsume(*purchase);
    });
}

JNIEXPORT void JNICALL Java_com_mevo_texas_FacebookAdapter_loginResult(JNIEnv* env, jobject, jboolean ok,
                                                                       jstring userId, jstring userName,
                                                                       jstring pictureUrl) {
    const std::string id = JavaBridge::toStdString(env, userId);
    // Without a user id every such player would share the account "facebook#".
    if (ok != JNI_TRUE || id.empty()) {
        stage::log("facebook login failed");
        return;
    }
    stage::log("facebook login success with userid %s", id.c_str());
    // A user id of 42 gives the account "facebook#42"; the prefix keeps it apart from a bare id.
    auto account = std::make_shared<std::string>("facebook#" + id);
    auto name = std::make_shared<std::string>(JavaBridge::toStdString(env, userName));
    auto picture = std::make_shared<std::string>(JavaBridge::toStdString(env, pictureUrl));
    stage::log("UserName:%s, UserPicture:%s", name->c_str(), picture->c_str());
    RunOnMain([account, name, picture] {
        if (gOnFacebookLogin) gOnFacebookLogin(*account, *name, *picture);
    });
}

JNIEXPORT void JNICALL Java_com_mevo_texas_FacebookAdapter_newToken(JNIEnv*, jobject, jstring) {
    stage::log("facebook new access token received");  // the token itself is never logged
}

// Stays exported though empty: Java finds a native method by this name, and calling one that
// cannot be found throws UnsatisfiedLinkError.
JNIEXPORT void JNICALL Java_com_mevo_texas_FacebookAdapter_newMeRequestResult(JNIEnv*, jobject) {}

JNIEXPORT void JNICALL Java_com_mevo_texas_FacebookAdapter_newMyFriendsRequestResult(JNIEnv*, jobject) {}

// The event carries a pointer into the string owned by the closure, so a listener that needs the
// path after the dispatch must copy it.
JNIEXPORT void JNICALL Java_com_mevo_utils_ImageCrop_onImageSaved(JNIEnv* env, jclass, jstring path) {
    auto copy = std::make_shared<std::string>(JavaBridge::toStdString(env, path));
    RunOnMain([copy] {
        stage::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(
            VJavaNatives::kImagePickerEvent, copy.get());
    });
}

// Listeners learn only that the callback came; the user data is null and must not be read as a
// string.
JNIEXPORT void JNICALL Java_com_mevo_texas_AmazonS3Adapter_UploadImangCallback(JNIEnv*, jclass) {
    RunOnMain([] {
        stage::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(
            VJavaNatives::kUploadImangEvent, nullptr);
    });
}

}  // extern "C"
