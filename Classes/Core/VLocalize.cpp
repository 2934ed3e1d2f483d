/*
 * Fills one map from the table file and answers lookups by reference, into the map for a known key
 * or to a shared fallback string for an unknown one. A reference into the map stays valid until
 * Clear(), though running Init() again may change the text behind it.
 */
#include "Core/VLocalize.h"

#include "Core/VDataTable.h"

V_SINGLETON_IMPL(VLocalize)

namespace {
// Function-local, so lookups work whatever the order of static initialisation.
const std::string& Unknown() {
    static const std::string text = "unknown";
    return text;
}
const std::string& Empty() {
    static const std::string text;
    return text;
}

struct VLocalizeRow {
    std::string key;
    std::string text;

    // Ties each column name to the row member that takes its value.
    static auto Columns() {
        using VDataTable::Column;
        return std::make_tuple(Column("key", &VLocalizeRow::key),
                               Column(VLocalize::kTextAttribute, &VLocalizeRow::text));
    }
};
}  // namespace

bool VLocalize::Init() {
    return VDataTable::ReadTable<VLocalizeRow>(
        kFile, [this](VLocalizeRow&& row) { mTexts[std::move(row.key)] = std::move(row.text); });
}

const std::string& VLocalize::GetText(const std::string& key) const {
    auto it = mTexts.find(key);
    return it == mTexts.end() ? Unknown() : it->second;
}

const std::string& VLocalize::GetChatText(const std::string& key) const {
    auto it = mTexts.find(key);
    return it == mTexts.end() ? Empty() : it->second;
}
