/*
 * Settings live in a map of typed text values that mirrors one file. Lookups and changes go
 * through ensureLoaded first, which reads the file when nothing is loaded yet or the writable path
 * has changed, so callers need no set-up step. Setters store the text, mark the map dirty and call
 * flush, which writes the whole map out again. reload only drops the loaded state and leaves the
 * reading to the next access.
 */
#include "Stage/Settings.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "Stage/Files.h"
#include "Stage/Log.h"

namespace stage {

namespace {
// Tabs separate the fields of an entry and newlines separate entries, so neither may appear raw in
// a key or value. The backslash is doubled so that unescape can tell a real backslash followed by
// the letter t from an escaped tab.
std::string escape(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Reverses escape. On false, out may already hold the part decoded so far, so callers must drop
// it.
bool unescape(const std::string& s, std::string& out) {
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        // A backslash as the last character has nothing to escape, which marks the text as
        // damaged.
        if (++i == s.size()) return false;
        switch (s[i]) {
            case '\\':
                out += '\\';
                break;
            case 't':
                out += '\t';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            default:
                return false;
        }
    }
    return true;
}
}  // namespace

Settings* Settings::getInstance() {
    static Settings* instance = new Settings;
    return instance;
}

std::string Settings::getFilePath() const {
    return FileUtils::getInstance()->getWritablePath() + kFileName;
}

void Settings::ensureLoaded() {
    std::string path = getFilePath();
    // A changed path counts as another store: the values in memory, unsaved ones included, are
    // dropped and the file at the new path is read.
    if (mLoaded && path == mLoadedFrom) return;
    mValues.clear();
    // Set before the file is opened, so a missing file counts as a loaded, empty store. Otherwise
    // the ensureLoaded call in flush would wipe the value that set had just stored.
    mLoaded = true;
    mDirty = false;
    mLoadedFrom = path;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return;
    std::string content;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) content.append(buf, n);
    std::fclose(f);
    // One entry per line: type, tab, key, tab, value. Damaged lines are skipped.
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        // The last line may lack its newline; start then moves past the end of the content and the
        // loop stops.
        if (end == std::string::npos) end = content.size();
        std::string line = content.substr(start, end - start);
        start = end + 1;
        size_t t1 = line.find('\t');
        size_t t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
        // The type is one character, so the first tab must be at index 1. For type i, key level
        // and value 12 the tabs are at 1 and 7: the key is the 5 characters from index 2, the
        // value starts at index 8.
        if (t1 != 1 || t2 == std::string::npos) continue;
        char type = line[0];
        if (type != 'b' && type != 'i' && type != 's') continue;
        std::string key, value;
        if (!unescape(line.substr(t1 + 1, t2 - t1 - 1), key) || !unescape(line.substr(t2 + 1), value))
            continue;
        mValues[key] = Value{type, value};
    }
}

const Settings::Value* Settings::find(const std::string& key, char type) {
    ensureLoaded();
    auto it = mValues.find(key);
    // A type mismatch looks like a missing key to the getters, while hasKey checks the key alone
    // and still reports true.
    if (it == mValues.end() || it->second.type != type) return nullptr;
    return &it->second;
}

bool Settings::getBoolForKey(const std::string& key, bool defaultValue) {
    const Value* v = find(key, 'b');
    return v ? v->text == "1" : defaultValue;
}

int Settings::getIntegerForKey(const std::string& key, int defaultValue) {
    const Value* v = find(key, 'i');
    if (!v) return defaultValue;
    char* end = nullptr;
    long x = std::strtol(v->text.c_str(), &end, 10);
    // Text that does not begin with a number, or a number outside 32 bits, also gives the default.
    if (end == v->text.c_str() || x < INT32_MIN || x > INT32_MAX) return defaultValue;
    return static_cast<int>(x);
}

std::string Settings::getStringForKey(const std::string& key, const std::string& defaultValue) {
    const Value* v = find(key, 's');
    return v ? v->text : defaultValue;
}

void Settings::set(const std::string& key, char type, std::string text) {
    ensureLoaded();
    // Replaces an earlier value of the key whatever its type, so a key has one type at a time.
    mValues[key] = Value{type, std::move(text)};
    mDirty = true;
    flush();
}

void Settings::setBoolForKey(const std::string& key, bool value) {
    set(key, 'b', value ? "1" : "0");
}
void Settings::setIntegerForKey(const std::string& key, int value) {
    set(key, 'i', std::to_string(value));
}
void Settings::setStringForKey(const std::string& key, const std::string& value) {
    set(key, 's', value);
}

bool Settings::hasKey(const std::string& key) {
    ensureLoaded();
    return mValues.count(key) != 0;
}

void Settings::deleteValueForKey(const std::string& key) {
    ensureLoaded();
    // The file is rewritten only if the key existed.
    if (mValues.erase(key)) {
        mDirty = true;
        flush();
    }
}

bool Settings::flush() {
    ensureLoaded();
    if (!mDirty) return true;
    // mDirty stays set here, so the values remain readable from memory and a later flush tries
    // again.
    if (FileUtils::getInstance()->getWritablePath().empty()) {
        log("stage: settings not saved, no writable folder");
        return false;
    }
    std::string content;
    for (const auto& [key, value] : mValues) {
        content += value.type;
        content += '\t';
        content += escape(key);
        content += '\t';
        content += escape(value.text);
        content += '\n';
    }
    std::string path = getFilePath();
    std::string tmp = path + ".tmp";
    // The new content is completed under a temporary name and then renamed over the old file, so a
    // failed write leaves the previous settings in place. mDirty is cleared only after both steps
    // succeed.
    if (!FileUtils::getInstance()->writeStringToFile(content, tmp) ||
        std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        log("stage: settings could not be written to %s", path.c_str());
        return false;
    }
    mDirty = false;
    return true;
}

// Changes that were never flushed are lost here.
void Settings::reload() {
    mLoaded = false;
    mValues.clear();
    mDirty = false;
}

void Settings::clear() {
    std::remove(getFilePath().c_str());
    reload();
}

}  // namespace stage
