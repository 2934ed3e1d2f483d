#pragma once
// The key-value settings store, kept in one file of the writable folder.
//
// A missing key (or one stored with another type) reads as the default the caller passes; the store
// has no defaults of its own. Every set is written through to the file (replaced atomically), so
// values survive a crash or a restart without flush(); flush() writes any pending change. The file
// is opened on first use from the writable folder current at that moment. Main thread only.
#include <map>
#include <string>

namespace stage {

class Settings {
public:
    static constexpr const char* kFileName = "settings.txt";
    static Settings* getInstance();

    bool getBoolForKey(const std::string& key, bool defaultValue);
    int getIntegerForKey(const std::string& key, int defaultValue);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue);
    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setStringForKey(const std::string& key, const std::string& value);
    bool hasKey(const std::string& key);
    void deleteValueForKey(const std::string& key);
    // Returns false when the file could not be written.
    bool flush();

    // Forgets what is in memory; the next call reads the file again (a restart of the store).
    void reload();
    // Empties the store and deletes its file.
    void clear();
    std::string getFilePath() const;

private:
    Settings() = default;
    struct Value {
        char type;  // 'b', 'i', 's'
        std::string text;
    };
    void ensureLoaded();
    void set(const std::string& key, char type, std::string text);
    const Value* find(const std::string& key, char type);

    std::map<std::string, Value> mValues;
    std::string mLoadedFrom;
    bool mLoaded = false;
    bool mDirty = false;
};

}  // namespace stage
