/*
 * Starts and stops voice recording through the Java recorder, or through replacement functions
 * when these are set.
 */
#include "Platform/VMediaRecorder.h"

#include <utility>

#include "Platform/VJavaContract.h"
#include "Stage/Files.h"

namespace {
// A static inside a function is created on first use, so it is ready even if called during another
// file's static initialisation.
std::function<void(const std::string&)>& StartCall() {
    static std::function<void(const std::string&)> call;
    return call;
}
std::function<void()>& StopCall() {
    static std::function<void()> call;
    return call;
}
}  // namespace

void VMediaRecorder::Start(const std::string& path) {
    stage::FileUtils* files = stage::FileUtils::getInstance();
    if (files->isFileExist(path)) files->removeFile(path);
    if (StartCall()) {
        StartCall()(path);
        return;
    }
    auto call = VJava::FindStatic(VJava::kMediaRecorderClass, VJava::kMediaRecorderStart);
    if (call) call.callVoid({path});
}

void VMediaRecorder::Stop() {
    if (StopCall()) {
        StopCall()();
        return;
    }
    auto call = VJava::FindStatic(VJava::kMediaRecorderClass, VJava::kMediaRecorderStop);
    if (call) call.callVoid();
}

// Each function is checked on its own: with only start set, Stop still goes to Java.
void VMediaRecorder::SetJavaCalls(std::function<void(const std::string&)> start, std::function<void()> stop) {
    StartCall() = std::move(start);
    StopCall() = std::move(stop);
}
