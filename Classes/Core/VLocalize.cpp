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
}  // namespace

bool VLocalize::Init() {
    return VDataTable::ForEachRow(kFile, [this](const tinyxml2::XMLElement& row) {
        mTexts[VDataTable::Text(row, "key")] = VDataTable::Text(row, kTextAttribute);
    });
}

const std::string& VLocalize::GetText(const std::string& key) const {
    auto it = mTexts.find(key);
    return it == mTexts.end() ? Unknown() : it->second;
}

const std::string& VLocalize::GetChatText(const std::string& key) const {
    auto it = mTexts.find(key);
    return it == mTexts.end() ? Empty() : it->second;
}
