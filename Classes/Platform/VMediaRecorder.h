#pragma once
// Voice clips, recorded by the app's Java class com/mevo/utils/MediaRecorder. Main thread only.
#include <string>

class VMediaRecorder {
public:
    // An old file at the path is removed first, so a failed recording never leaves the previous
    // clip to be sent.
    static void Start(const std::string& path);
    static void Stop();
};
