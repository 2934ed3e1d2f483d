#pragma once
// The native callbacks the app's Java side calls on its own threads (C linkage, exact JNI names).
//
// Each converts its arguments on the calling Java thread and hands a closure owning the copies to
// the scheduler's run-on-main-thread queue; nothing else happens on the Java thread but logging.
// On the main thread:
// - ImageCrop.onImageSaved(path): the custom event "ImagePickerEvent", user data a std::string* to
//   the path (valid during the dispatch);
// - AmazonS3Adapter.UploadImangCallback(): the custom event "UploadImangEvent", no user data;
// - Billing.nativeNotifyItems / nativeConsume: the billing handlers below;
// - FacebookAdapter.loginResult: the Facebook login handler below;
// - FacebookAdapter.newToken / newMeRequestResult / newMyFriendsRequestResult: nothing.
#include <jni.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One purchase as the store reports it.
struct VStorePurchase {
    std::string itemId;
    std::string storeOrderId;
    std::string payload;
    std::string text4;  // further texts of the store's record, passed on untouched
    std::string text5;
    int32_t status = 0;  // 0: purchased, still to be reported
};

namespace VJavaNatives {

constexpr const char* kImagePickerEvent = "ImagePickerEvent";
constexpr const char* kUploadImangEvent = "UploadImangEvent";

// The billing module's entry point: owned purchases after a query (only when the store sent a
// consistent list with at least one entry), and one finished purchase. Called on the main thread;
// without handlers the reports are dropped there. Set and cleared on the main thread.
using BillingItemsHandler = std::function<void(const std::vector<VStorePurchase>& purchases)>;
using BillingConsumeHandler = std::function<void(const VStorePurchase& purchase)>;
void SetBillingHandlers(BillingItemsHandler onItems, BillingConsumeHandler onConsume);

// The login module's entry point for a successful Facebook login: the account ("facebook#" and the
// user id), the user's name and picture address. A failed result, or one without a user id, is
// logged as failed and calls nothing. Main thread, as above.
using FacebookLoginHandler = std::function<void(const std::string& account, const std::string& userName,
                                                const std::string& pictureUrl)>;
void SetFacebookLoginHandler(FacebookLoginHandler onLogin);

}  // namespace VJavaNatives

extern "C" {
JNIEXPORT void JNICALL Java_com_mevo_texas_billing_Billing_nativeNotifyItems(
    JNIEnv* env, jobject thiz, jint count, jobjectArray itemIds, jobjectArray orderIds, jobjectArray payloads,
    jobjectArray texts4, jobjectArray texts5, jintArray status);
JNIEXPORT void JNICALL Java_com_mevo_texas_billing_Billing_nativeConsume(JNIEnv* env, jobject thiz,
                                                                         jstring itemId, jstring storeOrderId,
                                                                         jstring payload, jstring text4,
                                                                         jstring text5);
JNIEXPORT void JNICALL Java_com_mevo_texas_FacebookAdapter_loginResult(JNIEnv* env, jobject thiz, jboolean ok,
                                                                       jstring userId, jstring userName,
                                                                       jstring pictureUrl);
JNIEXPORT void JNICALL Java_com_mevo_texas_FacebookAdapter_newToken(JNIEnv* env, jobject thiz, jstring token);
JNIEXPORT void JNICALL Java_com_mevo_texas_FacebookAdapter_newMeRequestResult(JNIEnv* env, jobject thiz);
JNIEXPORT void JNICALL Java_com_mevo_texas_FacebookAdapter_newMyFriendsRequestResult(JNIEnv* env,
                                                                                     jobject thiz);
JNIEXPORT void JNICALL Java_com_mevo_utils_ImageCrop_onImageSaved(JNIEnv* env, jclass clazz, jstring path);
JNIEXPORT void JNICALL Java_com_mevo_texas_AmazonS3Adapter_UploadImangCallback(JNIEnv* env, jclass clazz);
}
