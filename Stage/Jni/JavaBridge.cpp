/*
 * Connects native code to Java through JNI. A call starts with getEnv, which attaches the thread
 * if needed, goes through findClass to a method id held by a JavaCall, and ends in invoke, which
 * converts the arguments, makes the call and releases what it created. An exception raised by a
 * lookup or call is cleared in checkException and becomes a plain failure result. The VM pointer
 * is atomic, while the class loader and its loadClass id change together under gLoaderMutex. The
 * VM has to be set first, since without it getEnv returns null and no method is found.
 */
#include "Stage/Jni/JavaBridge.h"

#include <pthread.h>

#include <atomic>
#include <mutex>
#include <utility>

#include "Stage/Log.h"
#include "Stage/TextMetrics.h"

namespace stage::jni {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

std::atomic<JavaVM*> gVm{nullptr};
// Guards gLoader and gLoadClass as a pair, so a reader can't see one loader with another's method
// id.
std::mutex gLoaderMutex;
jobject gLoader = nullptr;  // global reference
jmethodID gLoadClass = nullptr;

pthread_key_t gDetachKey;
std::once_flag gDetachKeyOnce;

// Runs as the key's destructor on a thread whose value is non-null. A thread that Java had already
// attached never gets a value here, so it isn't detached.
void detachAtThreadEnd(void*) {
    if (JavaVM* vm = gVm.load()) vm->DetachCurrentThread();
}

// Picks the length by range and puts six bits in each trailing byte. U+20AC takes three: 0xE0 | 2
// = E2, 0x80 | 2 = 82, 0x80 | 0x2C = AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The name of the pending exception's class, for the log. Clears the exception.
std::string takeExceptionName(JNIEnv* env) {
    // Most JNI calls are not allowed while an exception is pending, so it is held as a local
    // reference and cleared before its class is asked for.
    jthrowable thrown = env->ExceptionOccurred();
    env->ExceptionClear();
    if (!thrown) return "?";
    std::string name = "?";
    jclass cls = env->GetObjectClass(thrown);
    jclass classClass = env->FindClass("java/lang/Class");
    if (cls && classClass) {
        jmethodID getName = env->GetMethodID(classClass, "getName", "()Ljava/lang/String;");
        if (getName) {
            auto text = static_cast<jstring>(env->CallObjectMethod(cls, getName));
            // getName can throw as well. That exception is cleared directly, because
            // checkException would lead back into this function.
            if (env->ExceptionCheck()) {
                env->ExceptionClear();
            } else if (text) {
                name = JavaBridge::toStdString(env, text);
                env->DeleteLocalRef(text);
            }
        }
    }
    if (env->ExceptionCheck()) env->ExceptionClear();
    if (classClass) env->DeleteLocalRef(classClass);
    if (cls) env->DeleteLocalRef(cls);
    env->DeleteLocalRef(thrown);
    return name;
}

}  // namespace

std::u16string utf8ToUtf16(const std::string& utf8) {
    // The text metrics' decoder: the Java side then counts the very characters the native side
    // measures and cuts at (one U+FFFD per maximal ill-formed subpart).
    std::u16string out;
    // Enough for all input: UTF-8 needs at least as many bytes as UTF-16 needs units, as four
    // bytes become two units.
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const TextMetrics::Glyph g = TextMetrics::decodeAt(utf8, i);
        i += g.bytes;
        char32_t c = g.codePoint;
        if (c >= 0x10000) {
            // Twenty bits remain, split ten and ten: U+1F600 leaves 0xF600, giving 0xD800 + 0x3D =
            // D83D and 0xDC00 + 0x200 = DE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::string utf16ToUtf8(const char16_t* text, size_t length) {
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // Reverses the split above: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;  // lone surrogate
        }
        appendUtf8(out, c);
    }
    return out;
}

// Setting the same VM again keeps the class loader; replacing or forgetting a VM drops it.
void JavaBridge::setJavaVM(JavaVM* vm) {
    JavaVM* old = gVm.exchange(vm);
    if (old && old != vm) {
        std::lock_guard<std::mutex> lock(gLoaderMutex);
        gLoader = nullptr;  // belonged to the old VM
        gLoadClass = nullptr;
    }
}

JavaVM* JavaBridge::getJavaVM() {
    return gVm.load();
}

JNIEnv* JavaBridge::getEnv() {
    JavaVM* vm = gVm.load();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    // Asked first so that a thread already attached is used as it is. Only the detached state
    // leads to attaching; another error, such as an unsupported version, gives null.
    const jint state = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (state == JNI_OK) return env;
    if (state != JNI_EDETACHED) return nullptr;
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
    // The key is created once, but the value must be set on each thread attached here, or that
    // thread would end while still attached.
    std::call_once(gDetachKeyOnce, [] { pthread_key_create(&gDetachKey, detachAtThreadEnd); });
    pthread_setspecific(gDetachKey, vm);  // any non-null value runs the destructor at thread end
    return env;
}

// Checks the new loader and finds loadClass before touching the shared pair, so a failure leaves
// the current loader in place.
bool JavaBridge::setClassLoader(JNIEnv* env, jobject classLoader) {
    if (!env) return false;
    jobject global = nullptr;
    jmethodID loadClass = nullptr;
    if (classLoader) {
        jclass loaderClass = env->FindClass("java/lang/ClassLoader");
        if (checkException(env, "java/lang/ClassLoader") || !loaderClass) return false;
        const bool isLoader = env->IsInstanceOf(classLoader, loaderClass);
        loadClass = env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
        const bool failed = checkException(env, "java/lang/ClassLoader.loadClass");
        env->DeleteLocalRef(loaderClass);
        if (!isLoader || failed || !loadClass) return false;
        global = env->NewGlobalRef(classLoader);
        if (!global) return false;
    }
    jobject old;
    {
        std::lock_guard<std::mutex> lock(gLoaderMutex);
        old = gLoader;
        gLoader = global;
        gLoadClass = loadClass;
    }
    // Deleted after the swap and outside the lock. A findClass already under way holds its own
    // local reference, so the old loader object outlives this.
    if (old) env->DeleteGlobalRef(old);
    return true;
}

bool JavaBridge::hasClassLoader() {
    std::lock_guard<std::mutex> lock(gLoaderMutex);
    return gLoader != nullptr;
}

jclass JavaBridge::findClass(JNIEnv* env, const char* classPath) {
    if (!env || !classPath || !*classPath) return nullptr;
    jobject loader = nullptr;
    jmethodID loadClass = nullptr;
    {
        std::lock_guard<std::mutex> lock(gLoaderMutex);
        // Taken under the lock, so setClassLoader can't delete the global reference between
        // reading and using it.
        if (gLoader) loader = env->NewLocalRef(gLoader);
        loadClass = gLoadClass;
    }
    jclass found = nullptr;
    if (loader && loadClass) {
        // loadClass wants dots where FindClass wants slashes: org/stage/lib/StageActivity becomes
        // org.stage.lib.StageActivity.
        std::string dotted = classPath;
        for (char& c : dotted)
            if (c == '/') c = '.';
        jstring name = newString(env, dotted);
        if (name) {
            jobject cls = env->CallObjectMethod(loader, loadClass, name);
            if (checkException(env, classPath)) cls = nullptr;
            env->DeleteLocalRef(name);
            found = static_cast<jclass>(cls);
        }
        env->DeleteLocalRef(loader);
    } else {
        found = env->FindClass(classPath);
        if (checkException(env, classPath)) found = nullptr;
    }
    return found;
}

// Belongs directly after a JNI call that can throw; on true, that call's result must not be used.
bool JavaBridge::checkException(JNIEnv* env, const char* context) {
    if (!env || !env->ExceptionCheck()) return false;
    const std::string name = takeExceptionName(env);
    log("java exception %s in %s", name.c_str(), context ? context : "?");
    return true;
}

// Copies the UTF-16 units and converts them here, since JNI's own UTF-8 functions use a modified
// form that writes characters outside the BMP as two surrogates.
std::string JavaBridge::toStdString(JNIEnv* env, jstring text) {
    if (!env || !text) return std::string();
    const jsize length = env->GetStringLength(text);
    if (length <= 0) return std::string();
    std::u16string units(static_cast<size_t>(length), u'\0');
    env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(units.data()));
    if (checkException(env, "GetStringRegion")) return std::string();
    return utf16ToUtf8(units);
}

jstring JavaBridge::newString(JNIEnv* env, const std::string& utf8) {
    if (!env) return nullptr;
    const std::u16string units = utf8ToUtf16(utf8);
    jstring text =
        env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
    if (checkException(env, "NewString")) return nullptr;
    return text;
}

std::vector<std::string> JavaBridge::toStringVector(JNIEnv* env, jobjectArray array) {
    std::vector<std::string> out;
    if (!env || !array) return out;
    const jsize n = env->GetArrayLength(array);
    out.reserve(static_cast<size_t>(n));
    for (jsize i = 0; i < n; ++i) {
        auto element = static_cast<jstring>(env->GetObjectArrayElement(array, i));
        if (checkException(env, "GetObjectArrayElement")) break;
        out.push_back(toStdString(env, element));
        // Released on each round, so a long array doesn't fill the local reference table.
        if (element) env->DeleteLocalRef(element);
    }
    return out;
}

std::vector<int32_t> JavaBridge::toIntVector(JNIEnv* env, jintArray array) {
    std::vector<int32_t> out;
    if (!env || !array) return out;
    const jsize n = env->GetArrayLength(array);
    if (n <= 0) return out;
    out.resize(static_cast<size_t>(n));
    env->GetIntArrayRegion(array, 0, n, reinterpret_cast<jint*>(out.data()));
    // Otherwise a failed copy would pass for an array of zeros.
    if (checkException(env, "GetIntArrayRegion")) out.clear();
    return out;
}

Arg Arg::textArray(std::vector<std::string> texts) {
    Arg a;
    a.mKind = Kind::TextArray;
    a.mTexts = std::move(texts);
    return a;
}

// Each early return hands back a call without a method id, which tests false and makes invoke
// refuse. The context is built first because the lookup and later calls log under it.
JavaCall JavaCall::findStatic(const char* classPath, const char* name, const char* signature) {
    JavaCall call;
    call.mContext = std::string(classPath ? classPath : "?") + "." + (name ? name : "?");
    call.mEnv = JavaBridge::getEnv();
    if (!call.mEnv || !name || !signature) return call;
    call.mClass = JavaBridge::findClass(call.mEnv, classPath);
    if (!call.mClass) return call;
    call.mMethod = call.mEnv->GetStaticMethodID(call.mClass, name, signature);
    if (JavaBridge::checkException(call.mEnv, call.mContext.c_str())) call.mMethod = nullptr;
    return call;
}

JavaCall JavaCall::findInstance(jobject object, const char* classPath, const char* name,
                                const char* signature) {
    JavaCall call;
    call.mContext = std::string(classPath ? classPath : "?") + "." + (name ? name : "?");
    call.mEnv = JavaBridge::getEnv();
    if (!call.mEnv || !object || !name || !signature) return call;
    call.mClass = JavaBridge::findClass(call.mEnv, classPath);
    if (!call.mClass) return call;
    // A method id must be used on an object of its class; JNI does not check this at the call.
    if (!call.mEnv->IsInstanceOf(object, call.mClass)) {
        log("java object is not a %s", classPath);
        return call;
    }
    call.mMethod = call.mEnv->GetMethodID(call.mClass, name, signature);
    if (JavaBridge::checkException(call.mEnv, call.mContext.c_str())) call.mMethod = nullptr;
    // Kept as passed, without a new reference, so the caller has to keep the object alive until
    // the call is over. A non-null mObject also selects the instance calls in invoke.
    call.mObject = call.mMethod ? object : nullptr;
    return call;
}

// Local references belong to the thread that made them, so a JavaCall has to be destroyed on the
// thread that looked it up.
JavaCall::~JavaCall() {
    if (mEnv && mClass) mEnv->DeleteLocalRef(mClass);
}

// Taking mClass keeps the two destructors from deleting one reference twice; clearing mMethod
// makes the moved-from call test false.
JavaCall::JavaCall(JavaCall&& other) noexcept
    : mEnv(other.mEnv),
      mClass(std::exchange(other.mClass, nullptr)),
      mObject(other.mObject),
      mMethod(std::exchange(other.mMethod, nullptr)),
      mContext(std::move(other.mContext)) {}

// Builds a jvalue for each argument, calls if all could be built, then releases the temporaries.
bool JavaCall::invoke(Ret kind, jvalue& result, std::initializer_list<Arg> args) {
    if (!mMethod) return false;
    JNIEnv* env = mEnv;
    std::vector<jvalue> values;
    std::vector<jobject> locals;
    values.reserve(args.size());
    bool ok = true;
    for (const Arg& a : args) {
        jvalue v = a.mValue;
        if (a.mKind == Arg::Kind::Text) {
            v.l = JavaBridge::newString(env, a.mText);
            if (!v.l)
                ok = false;
            else
                locals.push_back(v.l);
        } else if (a.mKind == Arg::Kind::TextArray) {
            jclass stringClass = env->FindClass("java/lang/String");
            if (JavaBridge::checkException(env, "java/lang/String")) stringClass = nullptr;
            jobjectArray array = nullptr;
            if (stringClass) {
                array = env->NewObjectArray(static_cast<jsize>(a.mTexts.size()), stringClass, nullptr);
                if (JavaBridge::checkException(env, "NewObjectArray")) array = nullptr;
                env->DeleteLocalRef(stringClass);
            }
            for (size_t i = 0; array && i < a.mTexts.size(); ++i) {
                jstring element = JavaBridge::newString(env, a.mTexts[i]);
                // A half-filled array is never passed on: clearing it ends the loop and marks the
                // argument as failed.
                if (!element) {
                    env->DeleteLocalRef(array);
                    array = nullptr;
                    break;
                }
                env->SetObjectArrayElement(array, static_cast<jsize>(i), element);
                // The array now refers to the string itself, so one element reference is live at a
                // time. Deleting is allowed with an exception pending, hence before the check.
                env->DeleteLocalRef(element);
                if (JavaBridge::checkException(env, "SetObjectArrayElement")) {
                    env->DeleteLocalRef(array);
                    array = nullptr;
                }
            }
            v.l = array;
            if (!array)
                ok = false;
            else
                locals.push_back(array);
        }
        values.push_back(v);
    }
    if (ok) {
        const jvalue* argv = values.empty() ? nullptr : values.data();
        if (mObject) {
            switch (kind) {
                case Ret::Void:
                    env->CallVoidMethodA(mObject, mMethod, argv);
                    break;
                case Ret::Int:
                    result.i = env->CallIntMethodA(mObject, mMethod, argv);
                    break;
                case Ret::Bool:
                    result.z = env->CallBooleanMethodA(mObject, mMethod, argv);
                    break;
                case Ret::Object:
                    result.l = env->CallObjectMethodA(mObject, mMethod, argv);
                    break;
            }
        } else {
            switch (kind) {
                case Ret::Void:
                    env->CallStaticVoidMethodA(mClass, mMethod, argv);
                    break;
                case Ret::Int:
                    result.i = env->CallStaticIntMethodA(mClass, mMethod, argv);
                    break;
                case Ret::Bool:
                    result.z = env->CallStaticBooleanMethodA(mClass, mMethod, argv);
                    break;
                case Ret::Object:
                    result.l = env->CallStaticObjectMethodA(mClass, mMethod, argv);
                    break;
            }
        }
        // The return value is undefined once the method threw, so an object result is reset and
        // the typed wrappers leave their outputs alone.
        if (JavaBridge::checkException(env, mContext.c_str())) {
            ok = false;
            if (kind == Ret::Object) result.l = nullptr;
        }
    }
    // Reached after failures too, so temporaries made before a failed argument are released.
    for (jobject l : locals) env->DeleteLocalRef(l);
    return ok;
}

bool JavaCall::callVoid(std::initializer_list<Arg> args) {
    jvalue r{};
    return invoke(Ret::Void, r, args);
}

bool JavaCall::callInt(int& out, std::initializer_list<Arg> args) {
    jvalue r{};
    if (!invoke(Ret::Int, r, args)) return false;
    out = r.i;
    return true;
}

bool JavaCall::callBool(bool& out, std::initializer_list<Arg> args) {
    jvalue r{};
    if (!invoke(Ret::Bool, r, args)) return false;
    out = r.z == JNI_TRUE;
    return true;
}

bool JavaCall::callString(std::string& out, std::initializer_list<Arg> args, bool* wasNull) {
    jvalue r{};
    if (!invoke(Ret::Object, r, args)) return false;
    auto text = static_cast<jstring>(r.l);
    if (wasNull) *wasNull = text == nullptr;
    out = JavaBridge::toStdString(mEnv, text);
    if (text) mEnv->DeleteLocalRef(text);
    return true;
}

bool JavaCall::callIntArray(std::vector<int32_t>& out, std::initializer_list<Arg> args) {
    jvalue r{};
    if (!invoke(Ret::Object, r, args)) return false;
    auto array = static_cast<jintArray>(r.l);
    out = JavaBridge::toIntVector(mEnv, array);
    if (array) mEnv->DeleteLocalRef(array);
    return true;
}

// The reference passes to the caller, unlike the string and array calls, which delete theirs after
// converting. A null result still counts as success.
bool JavaCall::callObject(jobject& out, std::initializer_list<Arg> args) {
    jvalue r{};
    if (!invoke(Ret::Object, r, args)) return false;
    out = r.l;
    return true;
}

}  // namespace stage::jni
