// The Java contract against a real JVM run with -Xcheck:jni. The app's test classes sit in folders
// only their own class loader reaches, so every lookup has to go through the bridge's loader.
// Anything the JVM prints (CheckJNI warnings included) is captured and must stay empty.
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
#include "Stage/Testing/UITesting.h"
#include "Stage/TextMetrics.h"
#include "Stage/UI/Text.h"
#include "UI/VTextClamp.h"

using stage::jni::Arg;
using stage::jni::JavaBridge;
using stage::jni::JavaCall;

#if defined(__SANITIZE_ADDRESS__)
// The JVM keeps its own allocations until the process ends; only ours are checked for leaks.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer looks this function up by its C name and reads one pattern a line; a leak is
    // ignored when its allocation stack passes through a library that matches.
    return "leak:libjvm.so\nleak:libjava.so\nleak:libjli.so\nleak:libzip.so\nleak:libnio.so\nleak:libnet."
           "so\n";
}
#endif

namespace {

// Root of the compiled test classes. Its folder "support" is on the JVM's class path; "app",
// "stub" and "empty" are reached through UseLoader().
const std::string kClasses = VT_JNI_CLASSES;
// UseLoader() calls this class before any app loader is set, so it has to be visible on the JVM's
// own class path.
constexpr const char* kCalls = "com/vt/jnitest/Calls";

// The JVM may print from its own threads, so the captured text is read and written under this
// lock.
std::mutex gOutputMutex;
std::string gJvmOutput;

// Handed to the JVM as its vfprintf hook. The text is kept for the checks and repeated on stderr
// for the reader of a failed run. As with vfprintf, the full length is returned, even when a
// message over 4095 bytes is cut in the buffer.
jint JNICALL CaptureJvmOutput(FILE*, const char* format, va_list args) {
    char buffer[4096];
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    std::lock_guard<std::mutex> lock(gOutputMutex);
    gJvmOutput += buffer;
    std::fputs(buffer, stderr);
    return n;
}

// Swapping empties the buffer, so each message is charged to the test that caused it and not to
// the next one.
std::string TakeJvmOutput() {
    std::lock_guard<std::mutex> lock(gOutputMutex);
    std::string out;
    out.swap(gJvmOutput);
    return out;
}

JavaVM* gVm = nullptr;

// A process can't create a second JVM, so the first one is kept for the whole run and shared by
// the tests. Java state therefore outlives a test and has to be reset in SetUp.
JavaVM* StartJvm() {
    if (gVm) return gVm;
    // The option below points into this string, so it must live until JNI_CreateJavaVM has
    // returned. Leaving the app folders out of the class path is what hides the app classes from
    // the system loader.
    std::string classPath = "-Djava.class.path=" + kClasses + "/support";
    // -Xrs keeps the JVM from installing handlers for signals such as SIGINT and SIGTERM, which
    // stay with the test process. The entry "vfprintf" is no switch but a hook, with the function
    // passed in its second field.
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
    // An option the JVM doesn't know makes the start fail, so the JNI checks can't be dropped
    // without notice.
    args.ignoreUnrecognized = JNI_FALSE;
    JNIEnv* env = nullptr;
    // On failure the pointer goes back to null, so SetUp reports it and the next test tries again.
    if (JNI_CreateJavaVM(&gVm, reinterpret_cast<void**>(&env), &args) != JNI_OK) gVm = nullptr;
    return gVm;
}

// One callback described for both ways of binding: class, name, signature and function serve
// RegisterNatives(), while exportName is the symbol a JVM looks for when it binds by name.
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

// Java's Calls class is the other half of this fixture: the fake app classes record their calls
// there and take their answers from it. A test sets answers with Answer(), runs a wrapper and
// compares the record through JavaCalls(). Reports in the other direction start with
// OnJavaThread() and take effect when the director steps.
class JniTest : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_NE(StartJvm(), nullptr) << "no JVM";
        // Set for each test, because some tests take the VM away from the bridge.
        JavaBridge::setJavaVM(gVm);
        env = JavaBridge::getEnv();
        ASSERT_NE(env, nullptr);
        stage::test::resetEngine();
        stage::LogRecorder::clear();
        VDeploySettings::Inst().Reset();
        // Must come before RegisterNatives(), which finds the app classes through this loader.
        UseLoader("app");
        // Clears the answers and recorded calls that an earlier test left in the shared JVM.
        Static(kCalls, "reset", "()V").callVoid();
        RegisterNatives();
        // Cleared a second time because loading and registering may log too, and some tests
        // compare the complete log.
        stage::LogRecorder::clear();
    }

    void TearDown() override {
        EXPECT_FALSE(env->ExceptionCheck()) << "a Java exception was left pending";
        // Taken even when it is going to fail the test, so the same messages don't fail the next
        // one.
        const std::string output = TakeJvmOutput();
        EXPECT_EQ(output, "") << "the JVM reported problems";
        // The handlers that tests install capture local variables by reference, so they have to be
        // gone before a later report could call them.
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
        // The loader is made on the Java side for one subfolder; "stub", for example, gives the
        // root followed by /stub.
        ASSERT_TRUE(Static(kCalls, "loaderFor", "(Ljava/lang/String;)Ljava/lang/ClassLoader;")
                        .callObject(loader, {kClasses + "/" + which}));
        ASSERT_NE(loader, nullptr);
        ASSERT_TRUE(JavaBridge::setClassLoader(env, loader));
        // The bridge goes on using the loader after this local reference is deleted, so it doesn't
        // depend on it.
        env->DeleteLocalRef(loader);
    }

    void RegisterNatives() {
        for (const Native& n : kNatives) {
            jclass cls = JavaBridge::findClass(env, n.className);
            ASSERT_NE(cls, nullptr) << n.className;
            // The JVM raises NoSuchMethodError when the class declares no native method with this
            // name and signature, so registering doubles as a check of the table. Going one by one
            // lets the message name the entry that is wrong.
            JNINativeMethod method{const_cast<char*>(n.name), const_cast<char*>(n.signature), n.function};
            const jint rc = env->RegisterNatives(cls, &method, 1);
            // Called before the assertion, which may leave the function: the error must not stay
            // pending for later JNI calls.
            const bool threw = JavaBridge::checkException(env, n.name);
            env->DeleteLocalRef(cls);
            ASSERT_TRUE(rc == JNI_OK && !threw) << n.name << " does not match the Java declaration";
        }
    }

    // The calls the Java side saw since the last take, one a line.
    std::string JavaCalls() {
        std::string calls;
        // Reading empties the Java record, so a test also calls this just to drop calls it doesn't
        // care about.
        EXPECT_TRUE(Static(kCalls, "take", "()Ljava/lang/String;").callString(calls));
        return calls;
    }
    // The key is the Java method's name and the value is always text: "57" is read as the number
    // 57 and "4,3" as an array of two numbers. An answer stays until it is replaced or reset.
    void Answer(const std::string& key, const std::string& value) {
        ASSERT_TRUE(
            Static(kCalls, "answer", "(Ljava/lang/String;Ljava/lang/String;)V").callVoid({key, value}));
    }
    // While this is on, the fake app methods throw IllegalStateException. The Calls class itself
    // keeps working, otherwise it could not be switched off again.
    void SetThrowing(bool on) { ASSERT_TRUE(Static(kCalls, "setThrowing", "(Z)V").callVoid({on})); }
    // When this returns, the native callback has already run on the Java thread and queued its
    // work, so a test can check at once that nothing has happened yet and then step the director.
    void OnJavaThread(const char* name, const char* sig, std::initializer_list<Arg> args = {}) {
        ASSERT_TRUE(Static("com/vt/jniapp/JavaThreads", name, sig).callVoid(args)) << name;
    }
    static bool Logged(const std::string& line) { return stage::LogRecorder::contains(line); }

    // Valid only on the thread that runs the test; another thread has to ask the bridge for its
    // own.
    JNIEnv* env = nullptr;
    stage::test::TempWritableFolder folder;
};

// Every wrapper against the full classes: the Java call it makes and the answer it returns.
struct WrapperCase {
    const char* what;
    // Turns each result into text so that one loop can compare them all: numbers and truth values
    // through to_string, with true as "1", and wrappers without a result as an empty string.
    std::function<std::string()> call;
    const char* javaCalls;     // with the full classes
    const char* answer;        // with the full classes (answers below set)
    const char* defaultValue;  // without the class or method, or when Java throws
};

// Shared by the runs with full classes, missing classes, missing methods, throwing methods and no
// JVM. TransferMail is recorded as hex bytes, so "hi" appears as 68 69. The Shake cases count on
// vibration being on when the setting was never stored.
const std::vector<WrapperCase>& WrapperCases() {
    static const std::vector<WrapperCase> cases = {
        {"GetDeviceGuid", [] { return Android_GetDeviceGuid(); }, "GetDeviceGuid\n", "guid-1", ""},
        {"GetDeviceIMEI", [] { return Android_GetDeviceIMEI(); }, "GetDeviceIMEI\n", "imei-1", ""},
        {"GetDeviceName", [] { return Android_GetDeviceName(); }, "GetDeviceName\n", "Pixel", ""},
        {"GetChannel", [] { return Android_GetChannel(); }, "GetChannel\n", "store", ""},
        {"GetVersionName", [] { return Android_GetVersionName(); }, "GetVersionName\n", "2.3.4", "1"},
        {"GetVersionCode", [] { return std::to_string(Android_GetVersionCode()); }, "GetVersionCode\n", "57",
         "1"},
        {"isGooglePlayServiceAvailable",
         [] { return std::to_string(Android_GetGooglePlayServiceAvailable()); },
         "isGooglePlayServiceAvailable\n", "1", "0"},
        {"TransferMail", [] { return std::to_string(Android_TrandferMail("hi")); }, "TransferMail|68 69\n",
         "1", "0"},
        {"C2Android", [] { return Android_C2Android("t", 3, 1.5f, true); }, "C2Android|t|3|1.5|true\n",
         "echo", ""},
        {"Shake", [] { return VDevice::Shake(250), std::string(); }, "Shake|250\n", "", ""},
        {"ShakeLoop", [] { return VDevice::Shake(300, 100, 2), std::string(); }, "ShakeLoop|300|100|2\n", "",
         ""},
        {"CancelShake", [] { return VDevice::CancelShake(), std::string(); }, "CancelShake\n", "", ""},
        {"OpenPhoto", [] { return VDevice::OpenPhoto(), std::string(); }, "openPhoto\n", "", ""},
        {"OpenCamera", [] { return VDevice::OpenCamera(), std::string(); }, "openCamera\n", "", ""},
        {"OpenAppSrore",
         [] { return VDevice::OpenAppSrore("com.mevo.texas", "com.android.vending"), std::string(); },
         "OpenAppSrore|com.mevo.texas|com.android.vending\n", "", ""},
        {"MediaRecorder.stop", [] { return VMediaRecorder::Stop(), std::string(); }, "stop\n", "", ""},
        {"GetNetInfo",
         [] {
             // Starting at -1 makes the default "-1,-1" mean that GetNetInfo left both values
             // untouched.
             int type = -1, level = -1;
             VDevice::GetNetInfo(type, level);
             return std::to_string(type) + "," + std::to_string(level);
         },
         "getNetInfo\n", "4,3", "-1,-1"},
        {"UploadImang",
         [] {
             return std::to_string(
                 VAmazonS3::UploadImang("/tmp/a.jpg", "player/12345.jpg", "KEYID", "ignored"));
         },
         "UploadImang|/tmp/a.jpg|player/12345.jpg|KEYID|\n", "1", "0"},
    };
    return cases;
}

// These values match the answer column of the table. TransferMail and UploadImang are not given
// one, although the table expects 1 from them, so their result must not depend on an answer.
void SetAnswers(JniTest& t, void (JniTest::*answer)(const std::string&, const std::string&)) {
    (t.*answer)("GetDeviceGuid", "guid-1");
    (t.*answer)("GetDeviceIMEI", "imei-1");
    (t.*answer)("GetDeviceName", "Pixel");
    (t.*answer)("GetChannel", "store");
    (t.*answer)("GetVersionName", "2.3.4");
    (t.*answer)("GetVersionCode", "57");
    (t.*answer)("isGooglePlayServiceAvailable", "1");
    (t.*answer)("C2Android", "echo");
    (t.*answer)("getNetInfo", "4,3");
}

}  // namespace

// Guards the other tests: without it, an empty capture could just as well mean that the checking
// option or the output hook doesn't work.
TEST_F(JniTest, CheckJniWarningsReachTheCapturedOutput) {
    // A call whose exception state is not checked before the next JNI call: the kind of mistake the
    // clean-output checks of every other test would catch.
    jclass cls = JavaBridge::findClass(env, kCalls);
    ASSERT_NE(cls, nullptr);
    jmethodID reset = env->GetStaticMethodID(cls, "reset", "()V");
    ASSERT_FALSE(env->ExceptionCheck());
    env->CallStaticVoidMethod(cls, reset);
    jclass again = env->GetObjectClass(cls);  // no ExceptionCheck in between
    // Settles the exception state, so the deletions below add no warning of their own.
    env->ExceptionCheck();
    env->DeleteLocalRef(again);
    env->DeleteLocalRef(cls);
    // Taking the output also removes the provoked warning, which TearDown would otherwise report
    // as a failure.
    EXPECT_NE(TakeJvmOutput().find("WARNING"), std::string::npos);
}

// Declared here so that the test can call the load hook as the JVM does when it loads the library.
extern "C" jint JNI_OnLoad(JavaVM* vm, void*);

TEST_F(JniTest, LoadingTheLibraryCachesTheVm) {
    // Both are cleared first, so whatever the bridge holds afterwards came from JNI_OnLoad.
    JavaBridge::setJavaVM(nullptr);
    JavaBridge::setClassLoader(env, nullptr);
    // The returned version is the one the library needs, not the one the VM was started with, so
    // 1.6 is right beside a VM created for 1.8.
    EXPECT_EQ(JNI_OnLoad(gVm, nullptr), JNI_VERSION_1_6);
    EXPECT_EQ(JavaBridge::getJavaVM(), gVm);
    // Outside a load by the app the activity class is not visible, so no loader is taken.
    EXPECT_FALSE(JavaBridge::hasClassLoader());
    EXPECT_FALSE(env->ExceptionCheck());
}

TEST_F(JniTest, NativesAreExportedUnderTheirJavaNames) {
    // Registration by table hides a misspelt or unexported function name, because it uses the
    // address. Looking the symbol up among those the process exports checks the name that binding
    // by name depends on.
    for (const Native& n : kNatives) EXPECT_NE(dlsym(RTLD_DEFAULT, n.exportName), nullptr) << n.exportName;
}

TEST_F(JniTest, AppClassesAreFoundThroughTheAppLoaderFromAnyThread) {
    JavaBridge::setClassLoader(env, nullptr);
    jclass plain = JavaBridge::findClass(env, VJava::kDeviceClass);
    EXPECT_EQ(plain, nullptr);  // the system loader cannot see them
    // findClass has to log and clear the error itself; a pending one would make most further JNI
    // calls invalid.
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_TRUE(Logged("java exception java.lang.NoClassDefFoundError in com/mevo/utils/Device"));

    UseLoader("app");
    jclass viaLoader = JavaBridge::findClass(env, VJava::kDeviceClass);
    EXPECT_NE(viaLoader, nullptr);
    if (viaLoader) env->DeleteLocalRef(viaLoader);

    // Written by the worker and read only after the join, so they need no lock.
    bool foundOnThread = false, sameAnswer = false;
    Answer("GetDeviceName", "worker");
    std::thread worker([&] {
        // A JNIEnv belongs to one thread, so the fixture's env can't be used here. A class lookup
        // on a freshly attached thread has no app class on its stack to take a loader from, which
        // is why the bridge's own loader matters.
        JNIEnv* threadEnv = JavaBridge::getEnv();  // attaches; detached when the thread ends
        if (!threadEnv) return;
        jclass cls = JavaBridge::findClass(threadEnv, VJava::kDeviceClass);
        foundOnThread = cls != nullptr;
        if (cls) threadEnv->DeleteLocalRef(cls);
        // Goes through a complete wrapper as well, so the lookup inside it is tested on this
        // thread too.
        sameAnswer = Android_GetDeviceName() == "worker";
    });
    worker.join();
    EXPECT_TRUE(foundOnThread);
    EXPECT_TRUE(sameAnswer);
    JavaCalls();
}

TEST_F(JniTest, EveryWrapperCallsItsJavaMethodWithItsArguments) {
    SetAnswers(*this, &JniTest::Answer);
    VDeploySettings::Inst().Set(VDeploySettings::kStorageSecretKey, "");
    for (const WrapperCase& c : WrapperCases()) {
        EXPECT_EQ(c.call(), c.answer) << c.what;
        // Taken after each case, so the expected text is the single call of that wrapper; an extra
        // call or a wrong argument would show.
        EXPECT_EQ(JavaCalls(), c.javaCalls) << c.what;
    }
}

TEST_F(JniTest, WrappersTakeTheirDefaultsWhenClassesAreMissing) {
    // Answers can still be set after this, because Calls is not one of the app classes.
    UseLoader("empty");
    SetAnswers(*this, &JniTest::Answer);
    for (const WrapperCase& c : WrapperCases()) EXPECT_EQ(c.call(), c.defaultValue) << c.what;
    EXPECT_EQ(JavaCalls(), "");
    EXPECT_TRUE(Logged("JniFun call getNetInfo error!"));
    EXPECT_TRUE(Logged("JniFun call openCamera error!"));
}

TEST_F(JniTest, WrappersTakeTheirDefaultsWhenMethodsAreMissing) {
    UseLoader("stub");  // same classes, other members or signatures
    SetAnswers(*this, &JniTest::Answer);
    for (const WrapperCase& c : WrapperCases()) EXPECT_EQ(c.call(), c.defaultValue) << c.what;
    EXPECT_EQ(JavaCalls(), "");
    // Here the class is found and the lookup fails at the method, so the log names both class and
    // method, unlike the missing class, where only the class is known.
    EXPECT_TRUE(Logged("java exception java.lang.NoSuchMethodError in com/mevo/utils/Device.GetVersionCode"));
}

TEST_F(JniTest, WrappersTakeTheirDefaultsWhenJavaThrowsAndLeaveNothingPending) {
    // Real answers are set on purpose: a default can then come only from the exception, not from
    // an empty answer.
    SetAnswers(*this, &JniTest::Answer);
    SetThrowing(true);
    for (const WrapperCase& c : WrapperCases()) {
        EXPECT_EQ(c.call(), c.defaultValue) << c.what;
        // Checked after each case, since one exception left behind would spoil the calls of the
        // next.
        EXPECT_FALSE(env->ExceptionCheck()) << c.what;
    }
    EXPECT_TRUE(
        Logged("java exception java.lang.IllegalStateException in com/mevo/utils/Device.GetDeviceGuid"));
    SetThrowing(false);
    JavaCalls();
    EXPECT_EQ(Android_GetVersionCode(), 57);  // the bridge works on after the failures
}

TEST_F(JniTest, WithoutAJvmEveryWrapperTakesItsDefault) {
    JavaBridge::setJavaVM(nullptr);
    EXPECT_EQ(JavaBridge::getEnv(), nullptr);
    for (const WrapperCase& c : WrapperCases()) EXPECT_EQ(c.call(), c.defaultValue) << c.what;
    // Put back before the next line, because JavaCalls() itself goes through the bridge.
    JavaBridge::setJavaVM(gVm);
    EXPECT_EQ(JavaCalls(), "");
}

TEST_F(JniTest, NullAnswersReadAsTheDefaults) {
    // No answers set: the text methods return null, the numbers 0.
    EXPECT_EQ(Android_GetDeviceGuid(), "");
    // A null text counts as no answer and gives the default "1". The version code has the default
    // 1 as well, but it applies only when the call fails; a returned 0 is taken as it is.
    EXPECT_EQ(Android_GetVersionName(), "1");
    EXPECT_FALSE(Android_GetGooglePlayServiceAvailable());
    EXPECT_EQ(Android_GetVersionCode(), 0);  // Java answered 0
    JavaCalls();
}

// VDevice keeps what the Android wrappers return: the first call asks Java and stores the text
// under a settings key, and later calls read the store.
TEST_F(JniTest, DeviceIdentityIsAskedOnceAndKeptInTheSettings) {
    stage::Settings* settings = stage::Settings::getInstance();
    Answer("GetDeviceGuid", "abc");
    EXPECT_EQ(VDevice::GetDeviceGuid(), "abc");
    EXPECT_EQ(settings->getStringForKey("DeviceGuid", "?"), "abc");
    EXPECT_EQ(JavaCalls(), "GetDeviceGuid\n");
    // A different answer is set so that a second question to Java would show in the result, not
    // only in the record.
    Answer("GetDeviceGuid", "other");
    EXPECT_EQ(VDevice::GetDeviceGuid(), "abc");
    EXPECT_EQ(JavaCalls(), "");

    // An empty answer is stored too, and asked again next time.
    Answer("GetDeviceIMEI", "");
    EXPECT_EQ(VDevice::GetDeviceIMEI(), "");
    EXPECT_TRUE(settings->hasKey("DeviceIMEI"));
    Answer("GetDeviceIMEI", "3569");
    EXPECT_EQ(VDevice::GetDeviceIMEI(), "3569");
    EXPECT_EQ(JavaCalls(), "GetDeviceIMEI\nGetDeviceIMEI\n");

    // Survives a restart of the store.
    Answer("GetDeviceName", "Pixel");
    EXPECT_EQ(VDevice::GetDeviceName(), "Pixel");
    settings->reload();
    EXPECT_EQ(VDevice::GetDeviceName(), "Pixel");
    EXPECT_EQ(JavaCalls(), "GetDeviceName\n");
}

TEST_F(JniTest, ShakeFollowsTheSettingAndCancelDoesNot) {
    stage::Settings* settings = stage::Settings::getInstance();
    // With the setting off, both forms of Shake stop before Java. CancelShake ignores the setting,
    // so a vibration that is already running can still be ended.
    settings->setBoolForKey("shake", false);
    VDevice::Shake(250);
    VDevice::Shake(300, 100, 2);
    VDevice::CancelShake();
    EXPECT_EQ(JavaCalls(), "CancelShake\n");
    settings->setBoolForKey("shake", true);
    VDevice::Shake(300, 100, 2);
    EXPECT_EQ(JavaCalls(), "ShakeLoop|300|100|2\n");
}

TEST_F(JniTest, NetInfoIsUsedOnlyWithExactlyTwoNumbers) {
    struct Case {
        const char* answer;  // "null" makes Java return null
        int type, level, length;
    };
    // The outputs start at 7 and 8, so a row that expects those numbers means "left untouched".
    // For example, "4,3" sets 4 and 3 with length 2, while "4,3,9" has length 3 and changes
    // nothing. A null array is logged with length 0, like an empty one.
    const Case cases[] = {
        {"4,3", 4, 3, 2}, {"4,3,9", 7, 8, 3}, {"", 7, 8, 0}, {"5", 7, 8, 1}, {"null", 7, 8, 0}};
    for (const Case& c : cases) {
        stage::LogRecorder::clear();
        if (std::string(c.answer) == "null") {
            // Resetting removes the answer of the row before, and without an answer the Java
            // method returns null.
            Static(kCalls, "reset", "()V").callVoid();
        } else {
            Answer("getNetInfo", c.answer);
        }
        int type = 7, level = 8;
        VDevice::GetNetInfo(type, level);
        EXPECT_EQ(type, c.type) << c.answer;
        EXPECT_EQ(level, c.level) << c.answer;
        char line[128];
        // The line is logged in each case, with the values after the call: for "5" it shows 7, 8
        // and length 1.
        std::snprintf(line, sizeof line, " netType :%d----------netLevel: %d ----------- %d", c.type, c.level,
                      c.length);
        EXPECT_TRUE(Logged(line)) << c.answer;
    }
    JavaCalls();
}

TEST_F(JniTest, RecordingRemovesAnOldClipBeforeJavaStarts) {
    const std::string path = folder.path() + "Record_3";
    // Puts a file in the way, so that Start has something to remove.
    ASSERT_TRUE(stage::FileUtils::getInstance()->writeStringToFile("old clip", path));
    VMediaRecorder::Start(path);
    EXPECT_FALSE(stage::FileUtils::getInstance()->isFileExist(path));
    // The record ends in the same word here and in the second run, where no file existed, so Java
    // met the same state both times.
    EXPECT_EQ(JavaCalls(), "start|" + path + "|free\n");
    VMediaRecorder::Start(path);  // nothing there: just starts
    EXPECT_EQ(JavaCalls(), "start|" + path + "|free\n");
}

TEST_F(JniTest, UploadHandsJavaTheConfiguredSecretAndNeverLogsIt) {
    const std::string secret = "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY";
    VDeploySettings& deploy = VDeploySettings::Inst();
    ASSERT_TRUE(deploy.LoadText("StorageAccessKeyId=AKIDEXAMPLE\nStorageSecretKey=" + secret + "\n"));
    // StrCode turns the stored form back into the plain text, which the next check relies on.
    EXPECT_NE(deploy.StorageSecretScrambled(), secret);  // held scrambled
    EXPECT_EQ(VHelper::StrCode(deploy.StorageSecretScrambled()), secret);

    EXPECT_TRUE(VAmazonS3::Init());
    EXPECT_TRUE(VAmazonS3::UploadImang("/data/pic.jpg", "player/12345.jpg", deploy.StorageAccessKeyId(),
                                       deploy.StorageSecretScrambled()));
    // Java gets the secret in clear although the settings hold it scrambled, so it is turned back
    // on the way to the call.
    EXPECT_EQ(JavaCalls(), "UploadImang|/data/pic.jpg|player/12345.jpg|AKIDEXAMPLE|" + secret + "\n");

    // The failing upload takes another path, with its own log lines, and the scan below covers
    // those as well.
    SetThrowing(true);
    EXPECT_FALSE(
        VAmazonS3::UploadImang("/data/pic.jpg", "player/12345.jpg", deploy.StorageAccessKeyId(), ""));
    SetThrowing(false);
    JavaCalls();
    for (const std::string& line : stage::LogRecorder::texts())
        EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST_F(JniTest, EmojiAndInvalidBytesCrossTheBridgeBothWays) {
    // The first emoji is the bytes F0 9F 98 80, code point 1f600. JNI's own UTF functions use a
    // modified form that writes such characters as two surrogates, so plain UTF-8 must be
    // converted and can't simply be passed to them.
    const std::string emojiName = "\xF0\x9F\x98\x80 J\xC3\xBCrgen \xF0\x9F\x91\x8D";
    // Java to native: Java builds the name from code points.
    std::string fromJava;
    ASSERT_TRUE(Static(kCalls, "fromCodePoints", "(Ljava/lang/String;)Ljava/lang/String;")
                    .callString(fromJava, {"1f600 20 4a fc 72 67 65 6e 20 1f44d"}));
    EXPECT_EQ(fromJava, emojiName);
    Answer("GetDeviceName", emojiName);
    EXPECT_EQ(Android_GetDeviceName(), emojiName);

    // Native to Java: Java reports the code points it received.
    struct Case {
        std::string text;
        const char* codePoints;
    };
    // Malformed input must arrive as replacement characters (fffd) and not fail: the stray byte
    // gives one, and the emoji cut after three bytes also gives just one. The last text has a zero
    // byte inside, so its length 3 is given explicitly. The split literals keep the following "b"
    // out of the hex escape.
    const Case cases[] = {
        {emojiName, "1f600 20 4a fc 72 67 65 6e 20 1f44d"},
        {"a\xFF"
         "b",
         "61 fffd 62"},
        {"\xF0\x9F\x98", "fffd"},
        {std::string("x\0y", 3), "78 0 79"},
    };
    for (const Case& c : cases) {
        std::string seen;
        ASSERT_TRUE(Static(kCalls, "codePoints", "(Ljava/lang/String;)Ljava/lang/String;")
                        .callString(seen, {c.text}));
        EXPECT_EQ(seen, c.codePoints);
    }
    JavaCalls();
}

TEST_F(JniTest, ImageSavedOnAJavaThreadArrivesAsAnEventOnTheMainThread) {
    const std::string path = "/sdcard/\xF0\x9F\x98\x80/crop.jpg";
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::string> seen;
    // Joined with "and" at each event, so a single delivery on a wrong thread keeps it false to
    // the end.
    bool onMain = true;
    auto* dispatcher = stage::Director::getInstance()->getEventDispatcher();
    dispatcher->addCustomEventListener(VJavaNatives::kImagePickerEvent, [&](stage::EventCustom* e) {
        onMain = onMain && std::this_thread::get_id() == mainThread;
        // The event carries a pointer to the path, so the text is copied here and not kept by
        // address.
        auto* p = static_cast<std::string*>(e->getUserData());
        seen.push_back(p ? *p : "(null)");
    });
    int uploads = 0;
    dispatcher->addCustomEventListener(VJavaNatives::kUploadImangEvent, [&](stage::EventCustom* e) {
        onMain = onMain && std::this_thread::get_id() == mainThread;
        // The upload event carries no data; one that did would not be counted.
        if (!e->getUserData()) ++uploads;
    });

    OnJavaThread("imageSaved", "(Ljava/lang/String;)V", {path});
    OnJavaThread("uploadFinished", "()V");
    EXPECT_TRUE(seen.empty());  // the Java thread only queued the work
    EXPECT_EQ(uploads, 0);
    // One queued function for each report, and the single step below runs both.
    EXPECT_EQ(stage::Director::getInstance()->getScheduler()->pendingMainThreadFunctions(), 2u);

    stage::Director::getInstance()->step(0.025f);
    EXPECT_EQ(seen, std::vector<std::string>{path});
    EXPECT_EQ(uploads, 1);
    EXPECT_TRUE(onMain);
}

TEST_F(JniTest, BillingReportsReachTheBillingHandlerOnTheMainThread) {
    const auto mainThread = std::this_thread::get_id();
    std::vector<VStorePurchase> owned;
    std::vector<VStorePurchase> consumed;
    bool onMain = true;
    // The first handler gets the whole list of owned items in one call, the second a single
    // consumed purchase.
    VJavaNatives::SetBillingHandlers(
        [&](const std::vector<VStorePurchase>& items) {
            onMain = onMain && std::this_thread::get_id() == mainThread;
            owned = items;
        },
        [&](const VStorePurchase& p) {
            onMain = onMain && std::this_thread::get_id() == mainThread;
            consumed.push_back(p);
        });
    stage::Director* director = stage::Director::getInstance();

    // The first argument is the item count; the second, when true, makes the lists differ from
    // that count in length.
    OnJavaThread("notifyItems", "(IZ)V", {2, false});
    EXPECT_TRUE(owned.empty());
    director->step(0.025f);
    ASSERT_EQ(owned.size(), 2u);
    EXPECT_EQ(owned[0].itemId, "gold_1");
    EXPECT_EQ(owned[0].storeOrderId, "GPA.1");
    EXPECT_EQ(owned[0].payload, "7:12");
    EXPECT_EQ(owned[0].text4, "sig1");
    EXPECT_EQ(owned[0].text5, "json1");
    EXPECT_EQ(owned[0].status, 0);
    EXPECT_EQ(owned[1].itemId, "gold_2");
    EXPECT_EQ(owned[1].status, 1);
    EXPECT_TRUE(Logged("GooglePay Ownered Items 2!"));

    // Lists of other lengths than the count, or a count of 0: logged, nothing handed on.
    owned.clear();
    OnJavaThread("notifyItems", "(IZ)V", {2, true});
    // Both bad reports are run by the same step. The count is still logged for them, so a line
    // with 0 items appears although the handler isn't called.
    OnJavaThread("notifyItems", "(IZ)V", {0, false});
    director->step(0.025f);
    EXPECT_TRUE(owned.empty());
    EXPECT_TRUE(Logged("GooglePay Ownered Items 0!"));

    OnJavaThread("consume", "()V");
    EXPECT_TRUE(consumed.empty());
    director->step(0.025f);
    ASSERT_EQ(consumed.size(), 1u);
    EXPECT_EQ(consumed[0].itemId, "gold_1");
    EXPECT_EQ(consumed[0].storeOrderId, "GPA.9");
    EXPECT_EQ(consumed[0].payload, "9:12");
    EXPECT_EQ(consumed[0].text4, "sig");
    EXPECT_EQ(consumed[0].text5, "json");
    EXPECT_TRUE(Logged(" consume(Server) order:GPA.9 id:gold_1"));
    EXPECT_TRUE(onMain);

    // Without a billing module the reports end on the main thread, harmlessly.
    VJavaNatives::SetBillingHandlers(nullptr, nullptr);
    OnJavaThread("consume", "()V");
    director->step(0.025f);
    EXPECT_EQ(consumed.size(), 1u);
}

TEST_F(JniTest, FacebookLoginReachesTheLoginHandlerOnTheMainThread) {
    std::vector<std::string> logins;
    VJavaNatives::SetFacebookLoginHandler(
        [&](const std::string& account, const std::string& name, const std::string& picture) {
            logins.push_back(account + "|" + name + "|" + picture);
        });
    const char* sig = "(ZLjava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
    OnJavaThread("loginResult", sig, {true, "123", "Ana \xF0\x9F\x98\x80", "https://pic/1"});
    EXPECT_TRUE(logins.empty());
    stage::Director::getInstance()->step(0.025f);
    // The account is the user id behind the prefix "facebook#", so 123 becomes facebook#123; the
    // log line keeps the bare id.
    EXPECT_EQ(logins, std::vector<std::string>{"facebook#123|Ana \xF0\x9F\x98\x80|https://pic/1"});
    EXPECT_TRUE(Logged("facebook login success with userid 123"));
    EXPECT_TRUE(Logged("UserName:Ana \xF0\x9F\x98\x80, UserPicture:https://pic/1"));

    // A failure, or a success without a user id (which would be the shared account "facebook#").
    stage::LogRecorder::clear();
    OnJavaThread("loginResult", sig, {false, "123", "Ana", "p"});
    OnJavaThread("loginResult", sig, {true, "", "Ana", "p"});
    stage::Director::getInstance()->step(0.025f);
    EXPECT_EQ(logins.size(), 1u);
    // Compares the complete log, which is why it was cleared before: each kind of failure leaves
    // exactly this one line.
    EXPECT_EQ(stage::LogRecorder::texts(),
              (std::vector<std::string>{"facebook login failed", "facebook login failed"}));

    // A new token is noted without its value; the two request results do nothing.
    stage::LogRecorder::clear();
    OnJavaThread("newToken", "(Ljava/lang/String;)V", {"EAAB-secret-token"});
    stage::Director::getInstance()->step(0.025f);
    for (const std::string& line : stage::LogRecorder::texts())
        EXPECT_EQ(line.find("EAAB-secret-token"), std::string::npos);
    // One line must be there, so the loop above can't pass merely because nothing was logged.
    EXPECT_EQ(stage::LogRecorder::texts().size(), 1u);
}

// Checks the names and signatures kept as constants against the Java classes, so a spelling or
// type that doesn't match fails here and not at the first purchase or login.
TEST_F(JniTest, ContractNamesResolveAgainstTheJavaClasses) {
    // The instance members and the engine's bitmap helper, looked up as their callers will.
    jobject billing = nullptr;
    // The static getAdapter returns the object that the instance methods below are called on, as a
    // local reference that the test has to delete.
    ASSERT_TRUE(VJava::FindStatic(VJava::kBillingClass, VJava::kBillingGetAdapter).callObject(billing));
    ASSERT_NE(billing, nullptr);
    EXPECT_TRUE(VJava::FindStatic(VJava::kBillingClass, VJava::kBillingInit).callVoid({"MIIB"}));
    for (const VJava::Method& m : {VJava::kBillingAsyncQueryItems}) {
        JavaCall call = JavaCall::findInstance(billing, VJava::kBillingClass, m.name, m.signature);
        EXPECT_TRUE(call.callVoid()) << m.name;
    }
    EXPECT_TRUE(JavaCall::findInstance(billing, VJava::kBillingClass, VJava::kBillingPurchase.name,
                                       VJava::kBillingPurchase.signature)
                    .callVoid({"gold_1", "7:12"}));
    EXPECT_TRUE(JavaCall::findInstance(billing, VJava::kBillingClass, VJava::kBillingConsume.name,
                                       VJava::kBillingConsume.signature)
                    .callVoid({Arg::textArray({"gold_1", "gold_2"})}));
    env->DeleteLocalRef(billing);

    jobject facebook = nullptr;
    ASSERT_TRUE(VJava::FindStatic(VJava::kFacebookClass, VJava::kFacebookGetAdapter).callObject(facebook));
    ASSERT_NE(facebook, nullptr);
    EXPECT_TRUE(JavaCall::findInstance(facebook, VJava::kFacebookClass, VJava::kFacebookLogin.name,
                                       VJava::kFacebookLogin.signature)
                    .callVoid());
    Answer("getUserID", "42");
    std::string id;
    EXPECT_TRUE(JavaCall::findInstance(facebook, VJava::kFacebookClass, VJava::kFacebookGetUserID.name,
                                       VJava::kFacebookGetUserID.signature)
                    .callString(id));
    EXPECT_EQ(id, "42");
    // An adapter of another class is refused.
    EXPECT_FALSE(JavaCall::findInstance(facebook, VJava::kBillingClass, "_asyncQueryItems", "()V"));
    env->DeleteLocalRef(facebook);

    int fit = 0;
    // No answer is set, so Java replies with the length of the text itself, 3 for "abc".
    EXPECT_TRUE(VJava::FindStatic(VJava::kBitmapClass, VJava::kBitmapCalcNumCharacterWithinWidth)
                    .callInt(fit, {"abc", 100, "fonts/a.ttf", 24}));
    EXPECT_EQ(fit, 3);
    EXPECT_EQ(JavaCalls(),
              "getAdapter\ninit|MIIB\n_asyncQueryItems\n_purchase|gold_1|7:12\n_consume|gold_1,gold_2\n"
              "getAdapter\nlogin\ngetUserID\ncalcNumCharacterWithinWidth|abc|100|fonts/a.ttf|24\n");
}

// Names with malformed bytes, measured by the Java side on the string the bridge made: the clamp
// cuts where Java found the room to end, so the label never runs past its width, and the native
// text metrics agree with Java on every such name.
TEST_F(JniTest, MalformedNamesAreCutWhereTheJavaSideMeasuredThem) {
    // A sequence that breaks off counts as one character, while bytes that can't begin or continue
    // a valid one count singly: three cut E2 82 pairs make three, and C0 AF ED A0 80 makes five.
    // The last name puts a valid emoji before a sequence beyond the highest code point, 10ffff.
    const std::string names[] = {
        "ab\x80\x80\x80"
        "cdefgh",  // a run of stray continuation bytes: one character each
        "ab\xF0\x9F\x98"
        "cdefgh",  // a cut emoji: one character
        "a\xE2\x82\xE2\x82\xE2\x82"
        "bcdefg",                      // three cut sequences
        "\xC0\xAF\xED\xA0\x80xyzxyz",  // an overlong and an encoded surrogate: five characters
        "\xFF\xFE\xF5name",            // bytes that start nothing
        "ok\xF0\x9F\x98\x80\xF4\x90\x80\x80zz",
    };
    stage::test::runEmptyScene();
    // Needed for the label check further down, where the cut happens inside the label;
    // ClampTextByWidth is also called directly.
    InstallTextClamp();
    // This answer makes the Java side measure the string it received instead of returning a fixed
    // count.
    Answer("calcNumCharacterWithinWidth", "measure");
    stage::FontDefinition font;
    font.fontSize = 20;
    for (const std::string& name : names) {
        for (int width : {0, 15, 30, 50, 70, 400}) {
            // The names are not valid UTF-8, so they are printed in escaped form to keep a failure
            // message readable.
            SCOPED_TRACE(testing::Message()
                         << "width " << width << ", name " << ::testing::PrintToString(name));
            const size_t bytes = ClampTextByWidth(name, width, font);
            // Java's count, turned into bytes, has to end where the native metrics end; a
            // different number of replacement characters on one side would shift the cut.
            EXPECT_EQ(bytes, stage::TextMetrics::fit(name, static_cast<float>(width), 20).bytes);
            const std::string shown = name.substr(0, bytes);
            // The small margin allows for rounding when character widths are added up as floats.
            EXPECT_LE(stage::TextMetrics::measureWidth(shown, 20), static_cast<float>(width) + 1e-3f);

            stage::ui::Text* label = stage::ui::Text::create("", "", 20);
            ASSERT_NE(label, nullptr);
            label->setStringLimitDisplayWidth(name, width);
            // The dots appear only when something was cut; a name that fits is shown with its
            // bytes unchanged.
            EXPECT_EQ(label->getString(), bytes < name.size() ? shown + "..." : name);
        }
    }
    JavaCalls();
}

// The Java side counts characters (UTF-16 units); the clamp turns the count into a byte offset on a
// character boundary, so a multi-byte name that fits is never cut inside a character.
TEST_F(JniTest, TextClampTurnsTheJavaCharacterCountIntoWholeCharacters) {
    struct Case {
        const char* text;
        const char* javaCount;  // null: Java answers the text's own length
        size_t bytes;
    };
    // Traced for "a", emoji, "b": the units are 1, 2 and 1, the bytes 1, 4 and 1. A count of 3
    // covers "a" and the emoji, so 5 bytes; 2 would split the emoji and falls back to 1; the full
    // 4 units give 6 bytes.
    const Case cases[] = {
        {"Hello World!", "5", 5},
        {"Hello", nullptr, 5},
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "2", 6},  // three 3-byte characters, two fit
        {"a\xF0\x9F\x98\x80"
         "b",
         nullptr, 6},  // the emoji counts as two units
        {"a\xF0\x9F\x98\x80"
         "b",
         "3", 5},
        {"a\xF0\x9F\x98\x80"
         "b",
         "2", 1},  // the count ends inside the emoji: it is left out
        {"abc", "0", 0},
    };
    stage::FontDefinition font;
    font.fontName = "fonts/a.ttf";
    font.fontSize = 24;
    for (const Case& c : cases) {
        // An answer left from the row before would also be used by a row without one, which wants
        // the text's own length.
        Static(kCalls, "reset", "()V").callVoid();
        if (c.javaCount) Answer("calcNumCharacterWithinWidth", c.javaCount);
        EXPECT_EQ(ClampTextByWidth(c.text, 100, font), c.bytes) << c.text;
        // The text reached Java whole, emoji included (the font path is empty: no such font file here).
        EXPECT_EQ(JavaCalls(), std::string("calcNumCharacterWithinWidth|") + c.text + "|100||24\n");
    }
}
