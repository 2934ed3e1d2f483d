#pragma once
// Voice clips, recorded by the app's Java class com/mevo/utils/MediaRecorder. Main thread only.
#include <functional>
#include <string>

class VMediaRecorder {
public:
    // An old file at the path is removed first, so a failed recording never leaves the previous
    // clip to be sent.
    static void Start(const std::string& path);
    static void Stop();

    // Stand-ins for the two Java calls (Start still removes the old file first), so that the screens
    // that record can be driven without a JVM; empty functions restore the Java calls.
    static void SetJavaCalls(std::function<void(const std::string& path)> start, std::function<void()> stop);
};
