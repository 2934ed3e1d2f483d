#pragma once
// The player-visible texts, by key, from the data table "gdf/localize.xml" (one language).
#include <map>
#include <string>

#include "VSingleton.h"

class VLocalize {
    V_SINGLETON(VLocalize)

public:
    static constexpr const char* kFile = "gdf/localize.xml";
    static constexpr const char* kTextAttribute = "text_en";

    // Adds the file's entries to the table (a key seen again takes the later text). False for a
    // missing or empty file, a parse error or a document without a root element.
    bool Init();
    // The text of the key, or "unknown".
    const std::string& GetText(const std::string& key) const;
    // The text of the key, or an empty text.
    const std::string& GetChatText(const std::string& key) const;

    // Forgets every entry (a fresh start for tests and tools).
    void Clear() { mTexts.clear(); }
    size_t Size() const { return mTexts.size(); }

private:
    VLocalize() = default;
    std::map<std::string, std::string> mTexts;
};
