/*
 * Hands a file to the Java upload method with the configured storage secret, then wipes the
 * unscrambled copy made for the call.
 */
#include "Platform/VAmazonS3.h"

#include "Core/VDeploySettings.h"
#include "Core/VHelper.h"
#include "Platform/VJavaContract.h"

bool Android_UploadImang(const std::string& path, const std::string& objectKey,
                         const std::string& accessKeyId, const std::string& secretKey) {
    auto call = VJava::FindStatic(VJava::kAmazonS3Class, VJava::kAmazonS3UploadImang);
    return call && call.callVoid({path, objectKey, accessKeyId, secretKey});
}

bool VAmazonS3::UploadImang(const std::string& path, const std::string& objectKey,
                            const std::string& accessKeyId,
                            const std::string& /*secretKey: the configured one is used*/) {
    std::string secret = VHelper::StrCode(VDeploySettings::Inst().StorageSecretScrambled());
    const bool ok = Android_UploadImang(path, objectKey, accessKeyId, secret);
    // Writing through a volatile pointer keeps the compiler from dropping the zeroing of a string
    // that is about to be destroyed. An empty secret never enters the loop.
    volatile char* p = secret.empty() ? nullptr : &secret[0];
    for (size_t i = 0; i < secret.size(); ++i) p[i] = 0;
    return ok;
}
