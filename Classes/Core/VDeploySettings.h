#pragma once
// Deployment settings, read once by the app's start-up: the settings file packaged with the
// resources ("deploy.cfg" in the assets), then the same file in the writable folder, which a
// development install may add and which overrides the packaged one. A host program may then add its
// own overrides (the desktop host: environment "VT_" + key, then its command line "--Key=value").
// None of the values is part of the source tree; the packaged file holds no secret.
//
// The avatar bucket's base address (`StorageBaseAddress`) is no secret, but only an https address
// that ends with "/" is taken, so that an object key appended to it stays inside the bucket.
//
// File format: one "Key=value" a line; blanks around key and value are ignored; empty lines and
// lines starting with '#' are skipped. Unknown keys are reported (by name) and ignored.
//
// `LoginKey` (a guest account that replaces the device identity) is a build setting, VT_LOGIN_KEY,
// and always empty in release builds: no file, environment or command line sets it.
//
// Secret values (the login salt, the login key, the store public key and the storage credentials)
// never reach the log or an error: errors name the key and the line, never a value, and a key that
// is not a plain name is not repeated either (it may be a value written without its '='). The
// storage secret is held scrambled in memory (VHelper::StrCode) and handed out only in that form.
#include <cstddef>
#include <string>
#include <vector>

class VDeploySettings {
public:
    static constexpr int kDefaultServerPort = 7788;
    static constexpr size_t kDefaultAvatarSizeLimit = 2 * 1024 * 1024;
    static constexpr size_t kLoginSignSaltLength = 17;  // what the game server checks with

    // Key names, in the files, the environment ("VT_" + key) and on a host's command line ("--" + key).
    static constexpr const char* kServerAddress = "ServerAddress";
    static constexpr const char* kServerPort = "ServerPort";
    static constexpr const char* kLoginKey = "LoginKey";
    static constexpr const char* kLoginSignSalt = "LoginSignSalt";
    static constexpr const char* kStorePublicKey = "StorePublicKey";
    static constexpr const char* kStorageAccessKeyId = "StorageAccessKeyId";
    static constexpr const char* kStorageSecretKey = "StorageSecretKey";
    static constexpr const char* kAvatarSizeLimit = "AvatarSizeLimit";
    // The avatar bucket's base address: https:// and ending with "/"; an object key is appended.
    static constexpr const char* kStorageBaseAddress = "StorageBaseAddress";
    // The settings file, among the packaged resources and in the writable folder.
    static constexpr const char* kFileName = "deploy.cfg";
    static constexpr const char* kEnvironmentPrefix = "VT_";

    // A key and its value as a host's command line gave them.
    struct Entry {
        std::string key;
        std::string value;
    };

    static VDeploySettings& Inst();

    // The start-up road: the packaged file, then the writable folder's (each optional), both read
    // through the engine's files. Marks the settings loaded. False when an entry was refused;
    // Errors() says what, Warnings() what is missing or odd.
    bool LoadAtStartup();
    bool IsLoaded() const { return mLoaded; }
    // Where the values came from, for the log: "packaged deploy.cfg", "environment VT_ServerPort"...
    const std::vector<std::string>& Sources() const { return mSources; }

    // The single steps, for hosts and tests. Each returns false when an entry was refused.
    bool LoadFile(const std::string& path);
    bool LoadText(const std::string& text, const std::string& origin = "config");
    // VT_<Key> for every key but the build's LoginKey.
    bool ApplyEnvironment();
    // Takes the settings out of a command line ("--Key=value" or "--Key value"); everything else
    // goes to `rest`, in order. False, with a message that holds no value, for a key without its
    // value.
    static bool SplitCommandLine(const std::vector<std::string>& args, std::vector<Entry>& entries,
                                 std::vector<std::string>& rest, std::string& error);
    bool Apply(const std::vector<Entry>& entries, const std::string& origin = "command line");
    bool Set(const std::string& key, const std::string& value, const std::string& origin = "set");

    // Back to the defaults (no values, port 7788, limit 2 MB, the build's LoginKey), not loaded.
    void Reset();
    // Stands in for the build setting (tests; a build sets it with -DVT_LOGIN_KEY=...).
    void SetBuildLoginKey(const std::string& key);

    const std::string& ServerAddress() const { return mServerAddress; }
    int ServerPort() const { return mServerPort; }
    const std::string& LoginKey() const { return mLoginKey; }
    const std::string& LoginSignSalt() const { return mLoginSignSalt; }
    const std::string& StorePublicKey() const { return mStorePublicKey; }
    const std::string& StorageAccessKeyId() const { return mStorageAccessKeyId; }
    // Scrambled with VHelper::StrCode; unscramble just before handing it on.
    const std::string& StorageSecretScrambled() const { return mStorageSecretScrambled; }
    size_t AvatarSizeLimit() const { return mAvatarSizeLimit; }
    const std::string& StorageBaseAddress() const { return mStorageBaseAddress; }

    // What was refused since the last Reset, without any value.
    const std::vector<std::string>& Errors() const { return mErrors; }
    // What the values as they stand lack for a login: no server address, no salt, a salt of another
    // length than the server's. Without any value.
    std::vector<std::string> Warnings() const;
    // One line for the log: the server and limits, and which secrets are set (never their values).
    std::string Describe() const;

    // A key as an error may name it: itself when it is a plain name, else a placeholder.
    static std::string NameForMessage(const std::string& key);

private:
    VDeploySettings();
    bool Refuse(const std::string& message);

    std::string mServerAddress;
    int mServerPort = kDefaultServerPort;
    std::string mLoginKey;
    std::string mLoginSignSalt;
    std::string mStorePublicKey;
    std::string mStorageAccessKeyId;
    std::string mStorageSecretScrambled;
    size_t mAvatarSizeLimit = kDefaultAvatarSizeLimit;
    std::string mStorageBaseAddress;
    std::vector<std::string> mErrors;
    std::vector<std::string> mSources;
    bool mLoaded = false;
};
