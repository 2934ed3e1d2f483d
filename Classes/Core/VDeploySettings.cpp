#include "Core/VDeploySettings.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Core/VHelper.h"
#include "Stage/Log.h"

namespace {

const char* const kKeys[] = {
    VDeploySettings::kServerAddress,    VDeploySettings::kServerPort,
    VDeploySettings::kLoginKey,         VDeploySettings::kLoginSignSalt,
    VDeploySettings::kStorePublicKey,   VDeploySettings::kStorageAccessKeyId,
    VDeploySettings::kStorageSecretKey, VDeploySettings::kAvatarSizeLimit,
};

std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
    return s.substr(a, b - a);
}

// A whole decimal number in [min, max].
bool ParseNumber(const std::string& text, long long min, long long max, long long& out) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < min || v > max) return false;
    out = v;
    return true;
}

// Overwrites a text that held a secret before it is freed.
void Wipe(std::string& s) {
    volatile char* p = s.empty() ? nullptr : &s[0];
    for (size_t i = 0; i < s.size(); ++i) p[i] = 0;
    s.clear();
}

}  // namespace

VDeploySettings& VDeploySettings::Inst() {
    static VDeploySettings instance;
    return instance;
}

void VDeploySettings::Reset() {
    Wipe(mLoginKey);
    Wipe(mLoginSignSalt);
    Wipe(mStorageSecretScrambled);
    *this = VDeploySettings();
}

bool VDeploySettings::Refuse(const std::string& message) {
    mErrors.push_back(message);
    stage::log("deploy settings: %s", message.c_str());
    return false;
}

bool VDeploySettings::Set(const std::string& key, const std::string& value, const std::string& origin) {
    if (key == kServerAddress) {
        mServerAddress = value;
    } else if (key == kServerPort) {
        long long port = 0;
        if (!ParseNumber(value, 1, 65535, port)) return Refuse(origin + ": " + key + " is not a port number");
        mServerPort = static_cast<int>(port);
    } else if (key == kLoginKey) {
        Wipe(mLoginKey);
        mLoginKey = value;
    } else if (key == kLoginSignSalt) {
        Wipe(mLoginSignSalt);
        mLoginSignSalt = value;
    } else if (key == kStorePublicKey) {
        mStorePublicKey = value;
    } else if (key == kStorageAccessKeyId) {
        mStorageAccessKeyId = value;
    } else if (key == kStorageSecretKey) {
        Wipe(mStorageSecretScrambled);
        mStorageSecretScrambled = VHelper::StrCode(value);
    } else if (key == kAvatarSizeLimit) {
        long long bytes = 0;
        if (!ParseNumber(value, 1, 1LL << 40, bytes))
            return Refuse(origin + ": " + key + " is not a positive number of bytes");
        mAvatarSizeLimit = static_cast<size_t>(bytes);
    } else {
        return Refuse(origin + ": unknown key " + key);
    }
    return true;
}

bool VDeploySettings::LoadText(const std::string& text, const std::string& origin) {
    bool ok = true;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#') continue;
        const size_t eq = trimmed.find('=');
        const std::string where = origin + " line " + std::to_string(number);
        if (eq == std::string::npos) {
            ok = Refuse(where + ": no '='");
            continue;
        }
        const std::string key = Trim(trimmed.substr(0, eq));
        std::string value = Trim(trimmed.substr(eq + 1));
        if (!Set(key, value, where)) ok = false;
        Wipe(value);
    }
    return ok;
}

bool VDeploySettings::LoadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Refuse("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    std::string contents = text.str();
    const bool ok = LoadText(contents, path);
    Wipe(contents);
    return ok;
}

bool VDeploySettings::ApplyEnvironment() {
    bool ok = true;
    for (const char* key : kKeys) {
        const std::string name = std::string("VT_") + key;
        if (const char* value = std::getenv(name.c_str()))
            if (!Set(key, value, "environment " + name)) ok = false;
    }
    return ok;
}

bool VDeploySettings::ApplyCommandLine(int argc, const char* const* argv, std::vector<std::string>* rest) {
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i] ? argv[i] : "";
        bool used = false;
        if (arg.rfind(kConfigFileArg, 0) == 0) {
            used = true;  // read by Load
        } else if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            const size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                const std::string key = arg.substr(2, eq - 2);
                for (const char* known : kKeys)
                    if (key == known) {
                        used = true;
                        if (!Set(key, arg.substr(eq + 1), "command line --" + key)) ok = false;
                    }
            }
        }
        if (!used && rest) rest->push_back(arg);
    }
    return ok;
}

bool VDeploySettings::Load(int argc, const char* const* argv, const std::string& defaultPath) {
    std::string path;
    for (int i = 1; i < argc; ++i)
        if (argv[i] && std::string(argv[i]).rfind(kConfigFileArg, 0) == 0)
            path = std::string(argv[i]).substr(std::string(kConfigFileArg).size());
    if (path.empty())
        if (const char* env = std::getenv(kConfigFileEnv)) path = env;
    bool ok = true;
    if (!path.empty()) {
        ok = LoadFile(path);
    } else if (!defaultPath.empty() && std::ifstream(defaultPath).good()) {
        ok = LoadFile(defaultPath);
    }
    ok = ApplyEnvironment() && ok;
    ok = ApplyCommandLine(argc, argv) && ok;
    return ok;
}

std::string VDeploySettings::Describe() const {
    auto set = [](const std::string& s) { return s.empty() ? "unset" : "set"; };
    return "server " + (mServerAddress.empty() ? std::string("(none)") : mServerAddress) + ":" +
           std::to_string(mServerPort) + ", avatar limit " + std::to_string(mAvatarSizeLimit) +
           " bytes, login key " + set(mLoginKey) + ", login salt " + set(mLoginSignSalt) + ", store key " +
           set(mStorePublicKey) + ", storage key id " + set(mStorageAccessKeyId) + ", storage secret " +
           set(mStorageSecretScrambled);
}
