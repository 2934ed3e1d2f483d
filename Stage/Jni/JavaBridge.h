#pragma once
// The bridge to the app's Java side.
//
// The process's JavaVM is cached once (on the device when the library is loaded; an embedding test
// hands over the one it created). Without a VM every lookup fails and callers take their defaults.
//
// Class lookup goes through the app's class loader once one is set, so app classes are found from
// any thread (a natively attached thread only sees the system classes through FindClass).
//
// Every lookup and every call checks for a pending Java exception right after it; one that is
// pending is logged (class, method and exception class, never argument values) and cleared, and
// the lookup or call reports failure. No Java exception is left pending by anything here.
//
// Strings: UTF-8 <-> UTF-16 (NewString / GetStringRegion), so characters outside the BMP become
// surrogate pairs and back; lone surrogates become U+FFFD, and so does each maximal ill-formed
// subpart of the UTF-8 (the text metrics' rule, Stage/TextMetrics.h).
#include <jni.h>

#include <cstdint>
#include <string>
#include <vector>

namespace stage::jni {

// The engine's own Java classes (the activity and the bitmap helper of the app's Java side).
constexpr const char* kActivityClass = "org/stage/lib/StageActivity";
constexpr const char* kBitmapClass = "org/stage/lib/StageBitmap";

// Standard conversions (no JVM needed).
std::u16string utf8ToUtf16(const std::string& utf8);
std::string utf16ToUtf8(const char16_t* text, size_t length);
inline std::string utf16ToUtf8(const std::u16string& text) {
    return utf16ToUtf8(text.data(), text.size());
}

class JavaBridge {
public:
    // Caches the VM (null forgets it, and the class loader with it).
    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();
    // The calling thread's env, attaching the thread when needed (it is detached when the thread
    // ends). Null without a VM or when attaching fails.
    static JNIEnv* getEnv();

    // The app's class loader (a java.lang.ClassLoader); a global reference is kept. Null goes back to
    // FindClass. Returns false when the object is not a class loader.
    static bool setClassLoader(JNIEnv* env, jobject classLoader);
    static bool hasClassLoader();

    // A local reference to the class "a/b/C", or null; nothing is left pending.
    static jclass findClass(JNIEnv* env, const char* classPath);

    // Logs and clears a pending exception; true when there was one. `context` names what was
    // being done ("a/b/C.method").
    static bool checkException(JNIEnv* env, const char* context);

    // "" for a null string.
    static std::string toStdString(JNIEnv* env, jstring text);
    // A local reference, or null when the VM is out of memory (then nothing is left pending).
    static jstring newString(JNIEnv* env, const std::string& utf8);
    // Each element converted ("" for a null element); a null array gives an empty vector.
    static std::vector<std::string> toStringVector(JNIEnv* env, jobjectArray array);
    static std::vector<int32_t> toIntVector(JNIEnv* env, jintArray array);
};

// One argument of a Java call. Texts become Java strings for the call and are released after it.
class Arg {
public:
    Arg(int value) : mKind(Kind::Int) { mValue.i = value; }                // NOLINT: implicit on purpose
    Arg(float value) : mKind(Kind::Float) { mValue.f = value; }            // NOLINT
    Arg(bool value) : mKind(Kind::Bool) { mValue.z = value; }              // NOLINT
    Arg(const std::string& text) : mKind(Kind::Text), mText(text) {}       // NOLINT
    Arg(const char* text) : mKind(Kind::Text), mText(text ? text : "") {}  // NOLINT
    Arg(jobject object) : mKind(Kind::Object) { mValue.l = object; }       // NOLINT
    // A String[] built from the texts.
    static Arg textArray(std::vector<std::string> texts);

private:
    friend class JavaCall;
    enum class Kind { Int, Float, Bool, Text, Object, TextArray };
    Arg() = default;
    Kind mKind = Kind::Int;
    jvalue mValue{};
    std::string mText;
    std::vector<std::string> mTexts;
};

// A method found by class path, name and signature at the moment of the call; static, or an
// instance method called on a given object. Main thread use, env from JavaBridge::getEnv().
//
//   JavaCall call = JavaCall::findStatic("com/x/Device", "GetName", "()Ljava/lang/String;");
//   std::string name;
//   if (call && call.callString(name)) ...
class JavaCall {
public:
    static JavaCall findStatic(const char* classPath, const char* name, const char* signature);
    // `object` is the receiver (any reference kind); the method is looked up on `classPath`.
    static JavaCall findInstance(jobject object, const char* classPath, const char* name,
                                 const char* signature);
    ~JavaCall();
    JavaCall(JavaCall&& other) noexcept;
    JavaCall& operator=(JavaCall&&) = delete;
    JavaCall(const JavaCall&) = delete;

    // True when the method was found.
    explicit operator bool() const { return mMethod != nullptr; }
    JNIEnv* env() const { return mEnv; }

    // Each returns false when the method was not found, an argument could not be made, or the Java
    // method threw; the output is then left as it was.
    bool callVoid(std::initializer_list<Arg> args = {});
    bool callInt(int& out, std::initializer_list<Arg> args = {});
    bool callBool(bool& out, std::initializer_list<Arg> args = {});
    // A null Java string reads as "" and sets `wasNull` when given.
    bool callString(std::string& out, std::initializer_list<Arg> args = {}, bool* wasNull = nullptr);
    // A null array reads as empty.
    bool callIntArray(std::vector<int32_t>& out, std::initializer_list<Arg> args = {});
    // A local reference the caller deletes (may be null).
    bool callObject(jobject& out, std::initializer_list<Arg> args = {});

private:
    JavaCall() = default;
    enum class Ret { Void, Int, Bool, Object };
    bool invoke(Ret kind, jvalue& result, std::initializer_list<Arg> args);

    JNIEnv* mEnv = nullptr;
    jclass mClass = nullptr;  // local reference
    jobject mObject = nullptr;
    jmethodID mMethod = nullptr;
    std::string mContext;  // "class.method" for the log
};

}  // namespace stage::jni
