/*
 * Gathers "key=value" settings from the packaged file, a file in the writable folder, the
 * environment and the command line. Every source hands its entries to Set, which checks the value
 * by its key and stores it, so whichever source is applied last wins. A refused entry leaves the
 * earlier value in place, adds a message to the error list and makes the load return false, but
 * the entries after it are still read. The sources list records where entries came from, and
 * Warnings and Describe report on the state reached so far.
 */
#include "Core/VDeploySettings.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Core/VHelper.h"
#include "Stage/Files.h"

// The build's guest account; empty unless a development build gives -DVT_LOGIN_KEY=...
#ifndef VT_BUILD_LOGIN_KEY
#define VT_BUILD_LOGIN_KEY ""
#endif

namespace {

// The names that ApplyEnvironment looks up and SplitCommandLine recognises. Set has its own chain
// of branches, so a new key needs an entry here as well as a branch there.
const char* const kKeys[] = {
    VDeploySettings::kServerAddress,      VDeploySettings::kServerPort,
    VDeploySettings::kLoginKey,           VDeploySettings::kLoginSignSalt,
    VDeploySettings::kStorePublicKey,     VDeploySettings::kStorageAccessKeyId,
    VDeploySettings::kStorageSecretKey,   VDeploySettings::kAvatarSizeLimit,
    VDeploySettings::kStorageBaseAddress,
};

// Carriage returns count as blanks because getline removes only the line feed, so a file with CRLF
// line ends reads the same.
std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
    return s.substr(a, b - a);
}

// A whole decimal number in [min, max].
bool ParseNumber(const std::string& text, long long min, long long max, long long& out) {
    if (text.empty()) return false;
    // strtoll would accept leading blanks and a sign; demanding digits alone refuses " 80" and
    // "+80".
    for (char c : text)
        if (c < '0' || c > '9') return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < min || v > max) return false;
    out = v;
    return true;
}

// Overwrites a text that held a secret before it is freed.
void Wipe(std::string& s) {
    // Writing through a volatile pointer keeps the compiler from dropping these stores as useless
    // just before the text is released.
    volatile char* p = s.empty() ? nullptr : &s[0];
    for (size_t i = 0; i < s.size(); ++i) p[i] = 0;
    s.clear();
}

}  // namespace

VDeploySettings& VDeploySettings::Inst() {
    static VDeploySettings instance;
    return instance;
}

VDeploySettings::VDeploySettings() : mLoginKey(VT_BUILD_LOGIN_KEY) {}

// The secret texts are overwritten first, because the assignment alone would replace them without
// zeroing their bytes. Afterwards the object is as freshly constructed, with the login key built
// into the program.
void VDeploySettings::Reset() {
    Wipe(mLoginKey);
    Wipe(mLoginSignSalt);
    Wipe(mStorageSecretScrambled);
    *this = VDeploySettings();
}

// Set refuses the login key from every source, so a host that needs another one has to pass it
// here.
void VDeploySettings::SetBuildLoginKey(const std::string& key) {
    Wipe(mLoginKey);
    mLoginKey = key;
}

// Collected only: the caller decides where errors go (the app's log, a host's standard error), so
// each is reported once.
bool VDeploySettings::Refuse(const std::string& message) {
    // The result is always false, so a caller can record the message and report failure in a
    // single statement.
    mErrors.push_back(message);
    return false;
}

// An unknown key may be any text from a malformed line, so it is quoted only when it looks like a
// name: 1 to 40 letters, digits, '_', '-' or '.'. "my key" has a space and is replaced by the
// fixed phrase.
std::string VDeploySettings::NameForMessage(const std::string& key) {
    bool plain = !key.empty() && key.size() <= 40;
    for (char c : key)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-' || c == '.'))
            plain = false;
    return plain ? key : std::string("(a key that is not a name)");
}

// Text keys without a check of their own accept an empty value, which unsets them again. The
// numeric keys and the storage base refuse it and keep what they had.
bool VDeploySettings::Set(const std::string& key, const std::string& value, const std::string& origin) {
    if (key == kServerAddress) {
        mServerAddress = value;
    } else if (key == kServerPort) {
        long long port = 0;
        if (!ParseNumber(value, 1, 65535, port)) return Refuse(origin + ": " + key + " is not a port number");
        mServerPort = static_cast<int>(port);
    } else if (key == kLoginKey) {
        return Refuse(origin + ": " + key + " is a build setting (VT_LOGIN_KEY), not read at run time");
    } else if (key == kLoginSignSalt) {
        Wipe(mLoginSignSalt);
        mLoginSignSalt = value;
    } else if (key == kStorePublicKey) {
        mStorePublicKey = value;
    } else if (key == kStorageAccessKeyId) {
        mStorageAccessKeyId = value;
    } else if (key == kStorageSecretKey) {
        Wipe(mStorageSecretScrambled);
        // The member holds the StrCode form, not the value as given, so a reader must not use it
        // as the plain key.
        mStorageSecretScrambled = VHelper::StrCode(value);
    } else if (key == kAvatarSizeLimit) {
        long long bytes = 0;
        if (!ParseNumber(value, 1, 1LL << 40, bytes))
            return Refuse(origin + ": " + key + " is not a positive number of bytes");
        mAvatarSizeLimit = static_cast<size_t>(bytes);
    } else if (key == kStorageBaseAddress) {
        const std::string scheme = "https://";
        // The scheme plus the closing slash is nine characters, so at least ten are required:
        // something must stand between them.
        if (value.size() <= scheme.size() + 1 || value.compare(0, scheme.size(), scheme) != 0 ||
            value.back() != '/' || value.find_first_of(" \t\r\n?#") != std::string::npos)
            return Refuse(origin + ": " + key + " is not an https address ending with /");
        mStorageBaseAddress = value;
    } else {
        return Refuse(origin + ": unknown key " + NameForMessage(key));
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
        // '#' starts a comment only as the first character after blanks; later in the line it
        // belongs to the value.
        if (trimmed.empty() || trimmed[0] == '#') continue;
        // Splits at the first '=', so a value may contain more of them: "k=ab==" gives key "k" and
        // value "ab==".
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

// A file that cannot be opened counts as an error here, which is why LoadAtStartup checks that its
// optional file exists first.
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
        // A variable for the login key is passed over without a message, whereas a file line or an
        // argument with that key is refused.
        if (std::string(key) == kLoginKey) continue;
        const std::string name = std::string(kEnvironmentPrefix) + key;
        if (const char* value = std::getenv(name.c_str())) {
            if (!Set(key, value, "environment " + name)) ok = false;
            // Recorded even when the value was refused: the list tells what was read, not what
            // took effect.
            mSources.push_back("environment " + name);
        }
    }
    return ok;
}

// Sorts arguments without judging their values; Apply does that later through Set. Both
// "--key=value" and "--key value" are understood, and whatever is not a known key goes to rest in
// its original order. On failure, entries and rest already hold the arguments before the bad one.
bool VDeploySettings::SplitCommandLine(const std::vector<std::string>& args, std::vector<Entry>& entries,
                                       std::vector<std::string>& rest, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        bool known = false;
        if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            const size_t eq = arg.find('=');
            // With "--key=v" the '=' is at index 5, so 5 - 2 = 3 characters from index 2 give
            // "key".
            const std::string key = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
            for (const char* k : kKeys) known = known || key == k;
            if (known) {
                if (eq != std::string::npos) {
                    entries.push_back({key, arg.substr(eq + 1)});
                } else if (i + 1 < args.size()) {
                    // Takes the next argument as the value whatever it looks like, even if it
                    // begins with "--", and steps over it.
                    entries.push_back({key, args[++i]});
                } else {
                    error = "--" + key + " needs a value (--" + key + "=VALUE)";
                    return false;
                }
            }
        }
        if (!known) rest.push_back(arg);
    }
    return true;
}

bool VDeploySettings::Apply(const std::vector<Entry>& entries, const std::string& origin) {
    bool ok = true;
    for (const Entry& e : entries) {
        if (!Set(e.key, e.value, origin + " --" + e.key)) ok = false;
        mSources.push_back(origin + " --" + e.key);
    }
    return ok;
}

// Both files are optional, and a missing one is no error. The local file is read second, so its
// values replace the packaged ones key by key while the others remain.
bool VDeploySettings::LoadAtStartup() {
    stage::FileUtils* files = stage::FileUtils::getInstance();
    bool ok = true;
    const std::string packaged = std::string("assets/") + kFileName;
    if (files->isFileExist(packaged)) {
        std::string text = files->getStringFromFile(packaged);
        ok = LoadText(text, std::string("packaged ") + kFileName) && ok;
        Wipe(text);
        mSources.push_back(std::string("packaged ") + kFileName);
    }
    if (!files->getWritablePath().empty()) {
        // No separator is added, so the writable path has to end with one.
        const std::string local = files->getWritablePath() + kFileName;
        if (files->isFileExist(local)) {
            // The load stands before "&& ok" so that it runs even after errors in the packaged
            // file.
            ok = LoadFile(local) && ok;
            mSources.push_back(local);
        }
    }
    // Set even when something was refused, so LoadDeploySettings does not read the files a second
    // time.
    mLoaded = true;
    return ok;
}

// Worked out from the present values on each call, so it belongs after the last source has been
// applied. An unset salt and one of the wrong length exclude each other, and the texts carry no
// values.
std::vector<std::string> VDeploySettings::Warnings() const {
    std::vector<std::string> warnings;
    if (mServerAddress.empty()) warnings.push_back(std::string(kServerAddress) + " is not set");
    if (mLoginSignSalt.empty())
        warnings.push_back(std::string(kLoginSignSalt) + " is not set: the server will refuse every login");
    else if (mLoginSignSalt.size() != kLoginSignSaltLength)
        warnings.push_back(std::string(kLoginSignSalt) + " is not " + std::to_string(kLoginSignSaltLength) +
                           " characters long, as the game server's salt is");
    return warnings;
}

// Keys, salt and secret appear only as "set" or "unset"; the server, the avatar limit and the
// storage base are written out.
std::string VDeploySettings::Describe() const {
    auto set = [](const std::string& s) { return s.empty() ? "unset" : "set"; };
    return "server " + (mServerAddress.empty() ? std::string("(none)") : mServerAddress) + ":" +
           std::to_string(mServerPort) + ", avatar limit " + std::to_string(mAvatarSizeLimit) +
           " bytes, login key " + set(mLoginKey) + ", login salt " + set(mLoginSignSalt) + ", store key " +
           set(mStorePublicKey) + ", storage key id " + set(mStorageAccessKeyId) + ", storage secret " +
           set(mStorageSecretScrambled) + ", storage base " +
           (mStorageBaseAddress.empty() ? std::string("unset") : mStorageBaseAddress);
}
