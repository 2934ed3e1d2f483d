#pragma once
// Deployment settings: read once at start from the app's configuration file (key=value lines), then
// overridden from the environment ("VT_" + key) and from the command line ("--Key=value"), in that
// order. None of the values is part of the source tree.
//
// File format: one "Key=value" a line; blanks around key and value are ignored; empty lines and
// lines starting with '#' are skipped. Unknown keys are reported (by name) and ignored.
//
// Secret values (the login salt, the login key, the store public key and the storage credentials)
// never reach the log: errors name the key and the line, never the value. The storage secret is
// held scrambled in memory (VHelper::StrCode) and handed out only in that form.
#include <cstddef>
#include <string>
#include <vector>

class VDeploySettings {
public:
    static constexpr int kDefaultServerPort = 7788;
    static constexpr size_t kDefaultAvatarSizeLimit = 2 * 1024 * 1024;

    // Key names, in the file, the environment ("VT_" + key) and on the command line ("--" + key).
    static constexpr const char* kServerAddress = "ServerAddress";
    static constexpr const char* kServerPort = "ServerPort";
    static constexpr const char* kLoginKey = "LoginKey";
    static constexpr const char* kLoginSignSalt = "LoginSignSalt";
    static constexpr const char* kStorePublicKey = "StorePublicKey";
    static constexpr const char* kStorageAccessKeyId = "StorageAccessKeyId";
    static constexpr const char* kStorageSecretKey = "StorageSecretKey";
    static constexpr const char* kAvatarSizeLimit = "AvatarSizeLimit";
    // Names the configuration file in the environment and on the command line.
    static constexpr const char* kConfigFileEnv = "VT_DEPLOY_CONFIG";
    static constexpr const char* kConfigFileArg = "--deploy-config=";

    static VDeploySettings& Inst();

    // The whole start: the file (the one named by --deploy-config= or VT_DEPLOY_CONFIG, else
    // `defaultPath`; a missing default file is not an error), then the environment, then the
    // command line. Returns false when something could not be used; Errors() says what.
    bool Load(int argc, const char* const* argv, const std::string& defaultPath);

    // The single steps, for hosts and tests. Each returns false when an entry was refused.
    bool LoadFile(const std::string& path);
    bool LoadText(const std::string& text, const std::string& origin = "config");
    bool ApplyEnvironment();
    // Unknown arguments are left for the host; recognised ones are consumed.
    bool ApplyCommandLine(int argc, const char* const* argv, std::vector<std::string>* rest = nullptr);
    bool Set(const std::string& key, const std::string& value, const std::string& origin = "set");

    // Back to the defaults (no values, port 7788, limit 2 MB).
    void Reset();

    const std::string& ServerAddress() const { return mServerAddress; }
    int ServerPort() const { return mServerPort; }
    const std::string& LoginKey() const { return mLoginKey; }
    const std::string& LoginSignSalt() const { return mLoginSignSalt; }
    const std::string& StorePublicKey() const { return mStorePublicKey; }
    const std::string& StorageAccessKeyId() const { return mStorageAccessKeyId; }
    // Scrambled with VHelper::StrCode; unscramble just before handing it on.
    const std::string& StorageSecretScrambled() const { return mStorageSecretScrambled; }
    size_t AvatarSizeLimit() const { return mAvatarSizeLimit; }

    // What was refused since the last Reset, without any value.
    const std::vector<std::string>& Errors() const { return mErrors; }
    // One line for the log: the server and limits, and which secrets are set (never their values).
    std::string Describe() const;

private:
    VDeploySettings() = default;
    bool Refuse(const std::string& message);

    std::string mServerAddress;
    int mServerPort = kDefaultServerPort;
    std::string mLoginKey;
    std::string mLoginSignSalt;
    std::string mStorePublicKey;
    std::string mStorageAccessKeyId;
    std::string mStorageSecretScrambled;
    size_t mAvatarSizeLimit = kDefaultAvatarSizeLimit;
    std::vector<std::string> mErrors;
};
