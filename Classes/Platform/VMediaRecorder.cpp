#include "Platform/VMediaRecorder.h"

#include "Platform/VJavaContract.h"
#include "Stage/Files.h"

void VMediaRecorder::Start(const std::string& path) {
    stage::FileUtils* files = stage::FileUtils::getInstance();
    if (files->isFileExist(path)) files->removeFile(path);
    auto call = VJava::FindStatic(VJava::kMediaRecorderClass, VJava::kMediaRecorderStart);
    if (call) call.callVoid({path});
}

void VMediaRecorder::Stop() {
    auto call = VJava::FindStatic(VJava::kMediaRecorderClass, VJava::kMediaRecorderStop);
    if (call) call.callVoid();
}
