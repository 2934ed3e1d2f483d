#pragma once
// The congratulations popup for a received item ("csb/congratulations.csb"); a tap removes it.
#include <string>

#include "VLobbyRecords.h"

class VRewardNotice {
public:
    static void Show(const int& count, EItemType type);

    // The picture name of an item kind ("item_big_1" .. "item_big_4"); empty for any other kind.
    static std::string PictureName(int type);
};
