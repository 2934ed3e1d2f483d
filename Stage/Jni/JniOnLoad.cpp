// Entry of the library when the app's Java side loads it: the VM is cached, and the class loader of
// the engine's activity class (the app's loader, current while the library loads) is kept so that
// app classes are found later from any thread.
#include "Stage/Jni/JavaBridge.h"
#include "Stage/Log.h"

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    using stage::jni::JavaBridge;
    JavaBridge::setJavaVM(vm);
    JNIEnv* env = JavaBridge::getEnv();
    if (!env) return JNI_VERSION_1_6;
    jclass activity = env->FindClass(stage::jni::kActivityClass);
    if (JavaBridge::checkException(env, stage::jni::kActivityClass) || !activity) {
        stage::log("native library loaded: Java VM kept, no %s", stage::jni::kActivityClass);
        return JNI_VERSION_1_6;
    }
    jclass classClass = env->GetObjectClass(activity);
    jmethodID getClassLoader = env->GetMethodID(classClass, "getClassLoader", "()Ljava/lang/ClassLoader;");
    if (!JavaBridge::checkException(env, "java/lang/Class.getClassLoader") && getClassLoader) {
        jobject loader = env->CallObjectMethod(activity, getClassLoader);
        if (!JavaBridge::checkException(env, "java/lang/Class.getClassLoader") && loader) {
            JavaBridge::setClassLoader(env, loader);
            env->DeleteLocalRef(loader);
            stage::log("native library loaded: Java VM and the app's class loader kept");
        }
    }
    env->DeleteLocalRef(classClass);
    env->DeleteLocalRef(activity);
    return JNI_VERSION_1_6;
}
