#pragma once
// Avatar upload through the app's Java class com/mevo/texas/AmazonS3Adapter. The upload's end comes
// back through AmazonS3Adapter.UploadImangCallback as the custom event "UploadImangEvent".
//
// The storage secret handed to Java is the deployment setting, kept scrambled in memory and
// unscrambled only for the call; the caller's fourth argument is not forwarded.
#include <string>

bool Android_UploadImang(const std::string& path, const std::string& objectKey,
                         const std::string& accessKeyId, const std::string& secretKey);

class VAmazonS3 {
public:
    static bool Init() { return true; }
    static void Shutdown() {}
    // False when the Java method is missing (or failed); true once the upload was handed over.
    static bool UploadImang(const std::string& path, const std::string& objectKey,
                            const std::string& accessKeyId, const std::string& secretKey);
};
