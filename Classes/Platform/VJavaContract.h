#pragma once
// The contract with the app's Java side: class paths, method names and JNI signatures, exactly as the
// Java classes declare them. Native callbacks are in VJavaNatives.h.
#include "Stage/Jni/JavaBridge.h"

namespace VJava {

struct Method {
    const char* name;
    const char* signature;
};

// Store billing.
constexpr const char* kBillingClass = "com/mevo/texas/billing/Billing";
constexpr Method kBillingGetAdapter{"getAdapter", "()Lcom/mevo/texas/billing/Billing;"};
constexpr Method kBillingInit{"init", "(Ljava/lang/String;)V"};
constexpr Method kBillingAsyncQueryItems{"_asyncQueryItems", "()V"};                        // instance
constexpr Method kBillingPurchase{"_purchase", "(Ljava/lang/String;Ljava/lang/String;)V"};  // instance
constexpr Method kBillingConsume{"_consume", "([Ljava/lang/String;)V"};                     // instance

// Facebook login.
constexpr const char* kFacebookClass = "com/mevo/texas/FacebookAdapter";
constexpr Method kFacebookGetAdapter{"getAdapter", "()Lcom/mevo/texas/FacebookAdapter;"};
constexpr Method kFacebookLogin{"login", "()V"};                           // instance
constexpr Method kFacebookGetUserID{"getUserID", "()Ljava/lang/String;"};  // instance

// Device services (all static).
constexpr const char* kDeviceClass = "com/mevo/utils/Device";
constexpr Method kDeviceGetDeviceGuid{"GetDeviceGuid", "()Ljava/lang/String;"};
constexpr Method kDeviceGetDeviceIMEI{"GetDeviceIMEI", "()Ljava/lang/String;"};
constexpr Method kDeviceGetDeviceName{"GetDeviceName", "()Ljava/lang/String;"};
constexpr Method kDeviceGetChannel{"GetChannel", "()Ljava/lang/String;"};
constexpr Method kDeviceGetVersionName{"GetVersionName", "()Ljava/lang/String;"};
constexpr Method kDeviceGetVersionCode{"GetVersionCode", "()I"};
constexpr Method kDeviceIsGooglePlayServiceAvailable{"isGooglePlayServiceAvailable", "()I"};
constexpr Method kDeviceTransferMail{"TransferMail", "(Ljava/lang/String;)V"};
constexpr Method kDeviceShake{"Shake", "(I)V"};
constexpr Method kDeviceShakeLoop{"ShakeLoop", "(III)V"};
constexpr Method kDeviceCancelShake{"CancelShake", "()V"};
constexpr Method kDeviceGetNetInfo{"getNetInfo", "()[I"};
constexpr Method kDeviceOpenAppSrore{"OpenAppSrore", "(Ljava/lang/String;Ljava/lang/String;)V"};

// Picture pick (static).
constexpr const char* kImageCropClass = "com/mevo/utils/ImageCrop";
constexpr Method kImageCropOpenPhoto{"openPhoto", "()V"};
constexpr Method kImageCropOpenCamera{"openCamera", "()V"};

// Avatar upload (static).
constexpr const char* kAmazonS3Class = "com/mevo/texas/AmazonS3Adapter";
constexpr Method kAmazonS3UploadImang{
    "UploadImang", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"};

// Voice recorder (static).
constexpr const char* kMediaRecorderClass = "com/mevo/utils/MediaRecorder";
constexpr Method kMediaRecorderStart{"start", "(Ljava/lang/String;)V"};
constexpr Method kMediaRecorderStop{"stop", "()V"};

// The engine's Java classes (static).
constexpr const char* kBitmapClass = stage::jni::kBitmapClass;
constexpr Method kBitmapCalcNumCharacterWithinWidth{"calcNumCharacterWithinWidth",
                                                    "(Ljava/lang/String;ILjava/lang/String;I)I"};
constexpr const char* kActivityClass = stage::jni::kActivityClass;
constexpr Method kActivityC2Android{"C2Android", "(Ljava/lang/String;IFZ)Ljava/lang/String;"};

// A static method of a class, looked up now.
inline stage::jni::JavaCall FindStatic(const char* classPath, const Method& m) {
    return stage::jni::JavaCall::findStatic(classPath, m.name, m.signature);
}

}  // namespace VJava
