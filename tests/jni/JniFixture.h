/*
 * Runs every test against one JVM per process, started on first use and kept, while the fixture
 * rebuilds the state around it for each test. SetUp goes from the VM to the class loader to the
 * natives, in that order, because classes are looked up through the loader and natives are bound
 * to the classes found. Calls from C++ into Java are read back as text with JavaCalls, and
 * OnJavaThread drives the opposite direction. TearDown turns a leftover Java exception or any JVM
 * output into a test failure.
 */
#pragma once
// The embedded JVM (-Xcheck:jni, its output captured) and the fixture of the Java-side tests: the
// app's test classes behind their own class loader, the natives registered as the Java classes
// declare them, and the calls the Java side saw.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <jni.h>

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Core/VDeploySettings.h"
#include "Core/VHelper.h"
#include "Platform/VAmazonS3.h"
#include "Platform/VDevice.h"
#include "Platform/VJavaContract.h"
#include "Platform/VJavaNatives.h"
#include "Platform/VMediaRecorder.h"
#include "Stage/Director.h"
#include "Stage/Events.h"
#include "Stage/Files.h"
#include "Stage/Jni/JavaBridge.h"
#include "Stage/Log.h"
#include "Stage/Scheduler.h"
#include "Stage/Settings.h"
#include "Stage/Testing/TestDriver.h"
#include "UI/VTextClamp.h"

using stage::jni::Arg;
using stage::jni::JavaBridge;
using stage::jni::JavaCall;

namespace {

// The build passes this root folder in; below it lie the support classes for the class path and
// one folder for each loader choice.
const std::string kClasses = VT_JNI_CLASSES;
// UseLoader calls this class before any app loader is set, so it must be found without one.
constexpr const char* kCalls = "com/vt/jnitest/Calls";

// Guards gJvmOutput, since the JVM may print from any of its threads.
std::mutex gOutputMutex;
std::string gJvmOutput;

// Text beyond 4095 characters is cut in the copy, but the return value is the full length, as the
// vfprintf it replaces would give. The text also goes to stderr so that it stays visible when a
// test crashes.
jint JNICALL CaptureJvmOutput(FILE*, const char* format, va_list args) {
    char buffer[4096];
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    std::lock_guard<std::mutex> lock(gOutputMutex);
    gJvmOutput += buffer;
    std::fputs(buffer, stderr);
    return n;
}

// The swap empties the store, so one test's messages don't fail the next test as well.
std::string TakeJvmOutput() {
    std::lock_guard<std::mutex> lock(gOutputMutex);
    std::string out;
    out.swap(gJvmOutput);
    return out;
}

JavaVM* gVm = nullptr;

// A process can hold only one JVM, so the first one is handed out again on later calls.
JavaVM* StartJvm() {
    if (gVm) return gVm;
    // The options keep only a pointer into this string, so it has to live until the JVM has been
    // created.
    std::string classPath = "-Djava.class.path=" + kClasses + "/support";
    // The vfprintf entry is a JNI hook whose second field carries the function. -Xcheck:jni makes
    // the JVM print a message for wrong JNI use, and those messages arrive through this hook.
    JavaVMOption options[] = {
        {const_cast<char*>("-Xcheck:jni"), nullptr},
        {const_cast<char*>(classPath.c_str()), nullptr},
        {const_cast<char*>("-Xrs"), nullptr},
        {const_cast<char*>("-Xmx128m"), nullptr},
        {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
        {const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&CaptureJvmOutput)},
    };
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = sizeof options / sizeof options[0];
    args.options = options;
    // An option the JVM doesn't know makes the start fail instead of being silently dropped.
    args.ignoreUnrecognized = JNI_FALSE;
    JNIEnv* env = nullptr;
    if (JNI_CreateJavaVM(&gVm, reinterpret_cast<void**>(&env), &args) != JNI_OK) gVm = nullptr;
    return gVm;
}

// Class names use slashes, and the signature is a JNI descriptor: "(Ljava/lang/String;)V" takes
// one string and returns nothing.
struct Native {
    const char* className;
    const char* name;
    const char* signature;
    const char* exportName;
    void* function;
};

// The callbacks as the Java classes declare them.
const Native kNatives[] = {
    {"com/mevo/texas/billing/Billing", "nativeNotifyItems",
     "(I[Ljava/lang/String;[Ljava/lang/String;[Ljava/lang/String;[Ljava/lang/String;[Ljava/lang/String;[I)V",
     "Java_com_mevo_texas_billing_Billing_nativeNotifyItems",
     reinterpret_cast<void*>(&Java_com_mevo_texas_billing_Billing_nativeNotifyItems)},
    {"com/mevo/texas/billing/Billing", "nativeConsume",
     "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
     "Java_com_mevo_texas_billing_Billing_nativeConsume",
     reinterpret_cast<void*>(&Java_com_mevo_texas_billing_Billing_nativeConsume)},
    {"com/mevo/texas/FacebookAdapter", "loginResult",
     "(ZLjava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
     "Java_com_mevo_texas_FacebookAdapter_loginResult",
     reinterpret_cast<void*>(&Java_com_mevo_texas_FacebookAdapter_loginResult)},
    {"com/mevo/texas/FacebookAdapter", "newToken", "(Ljava/lang/String;)V",
     "Java_com_mevo_texas_FacebookAdapter_newToken",
     reinterpret_cast<void*>(&Java_com_mevo_texas_FacebookAdapter_newToken)},
    {"com/mevo/texas/FacebookAdapter", "newMeRequestResult", "()V",
     "Java_com_mevo_texas_FacebookAdapter_newMeRequestResult",
     reinterpret_cast<void*>(&Java_com_mevo_texas_FacebookAdapter_newMeRequestResult)},
    {"com/mevo/texas/FacebookAdapter", "newMyFriendsRequestResult", "()V",
     "Java_com_mevo_texas_FacebookAdapter_newMyFriendsRequestResult",
     reinterpret_cast<void*>(&Java_com_mevo_texas_FacebookAdapter_newMyFriendsRequestResult)},
    {"com/mevo/utils/ImageCrop", "onImageSaved", "(Ljava/lang/String;)V",
     "Java_com_mevo_utils_ImageCrop_onImageSaved",
     reinterpret_cast<void*>(&Java_com_mevo_utils_ImageCrop_onImageSaved)},
    {"com/mevo/texas/AmazonS3Adapter", "UploadImangCallback", "()V",
     "Java_com_mevo_texas_AmazonS3Adapter_UploadImangCallback",
     reinterpret_cast<void*>(&Java_com_mevo_texas_AmazonS3Adapter_UploadImangCallback)},
};

class JniTest : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_NE(StartJvm(), nullptr) << "no JVM";
        JavaBridge::setJavaVM(gVm);
        // A JNIEnv belongs to one thread, so this one is only for the thread that runs the test.
        env = JavaBridge::getEnv();
        ASSERT_NE(env, nullptr);
        stage::test::resetEngine();
        stage::LogRecorder::clear();
        VDeploySettings::Inst().Reset();
        UseLoader("app");
        Static(kCalls, "reset", "()V").callVoid();
        RegisterNatives();
        // Cleared a second time so that log checks don't see lines from the loader and native
        // set-up.
        stage::LogRecorder::clear();
    }

    void TearDown() override {
        EXPECT_FALSE(env->ExceptionCheck()) << "a Java exception was left pending";
        const std::string output = TakeJvmOutput();
        EXPECT_EQ(output, "") << "the JVM reported problems";
        // The handlers are static and would otherwise outlive the test that installed them.
        VJavaNatives::SetBillingHandlers(nullptr, nullptr);
        VJavaNatives::SetFacebookLoginHandler(nullptr);
        JavaBridge::setClassLoader(env, nullptr);
        stage::test::resetEngine();
        VDeploySettings::Inst().Reset();
    }

    static JavaCall Static(const char* cls, const char* name, const char* sig) {
        return JavaCall::findStatic(cls, name, sig);
    }

    // "app": the full classes; "stub": the classes without the methods; "empty": no app class.
    void UseLoader(const std::string& which) {
        jobject loader = nullptr;
        ASSERT_TRUE(Static(kCalls, "loaderFor", "(Ljava/lang/String;)Ljava/lang/ClassLoader;")
                        .callObject(loader, {kClasses + "/" + which}));
        ASSERT_NE(loader, nullptr);
        ASSERT_TRUE(JavaBridge::setClassLoader(env, loader));
        // The test thread doesn't return to Java between tests, so local references would pile up
        // unless deleted by hand.
        env->DeleteLocalRef(loader);
    }

    void RegisterNatives() {
        for (const Native& n : kNatives) {
            jclass cls = JavaBridge::findClass(env, n.className);
            ASSERT_NE(cls, nullptr) << n.className;
            JNINativeMethod method{const_cast<char*>(n.name), const_cast<char*>(n.signature), n.function};
            // Registered one at a time so that a failure can name its method. A signature without
            // a matching native declaration makes JNI throw as well as return an error.
            const jint rc = env->RegisterNatives(cls, &method, 1);
            const bool threw = JavaBridge::checkException(env, n.name);
            env->DeleteLocalRef(cls);
            ASSERT_TRUE(rc == JNI_OK && !threw) << n.name << " does not match the Java declaration";
        }
    }

    // The calls the Java side saw since the last take, one a line.
    std::string JavaCalls() {
        // Taking also empties the record, so tests call this just to discard earlier calls; with
        // none recorded the result is "".
        std::string calls;
        EXPECT_TRUE(Static(kCalls, "take", "()Ljava/lang/String;").callString(calls));
        return calls;
    }
    // Sets what the Java side returns for a method, for example "123" for getUserID.
    void Answer(const std::string& key, const std::string& value) {
        ASSERT_TRUE(
            Static(kCalls, "answer", "(Ljava/lang/String;Ljava/lang/String;)V").callVoid({key, value}));
    }
    void SetThrowing(bool on) { ASSERT_TRUE(Static(kCalls, "setThrowing", "(Z)V").callVoid({on})); }
    // Tests step the director right after this, so the callback must have been queued by the time
    // the call returns.
    void OnJavaThread(const char* name, const char* sig, std::initializer_list<Arg> args = {}) {
        ASSERT_TRUE(Static("com/vt/jniapp/JavaThreads", name, sig).callVoid(args)) << name;
    }
    static bool Logged(const std::string& line) { return stage::LogRecorder::contains(line); }

    JNIEnv* env = nullptr;
    // As a member it exists before SetUp runs and is removed only after TearDown.
    stage::test::TempWritableFolder folder;
};

}  // namespace
