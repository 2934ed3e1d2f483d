#pragma once
// The first, plain hand ranking, kept as the oracle the fast one is checked against: the card
// matrix scans and the nine hand tests tried in order, exactly as they were.
#include <vector>

#include "VTexasDefine.h"

namespace reference {

VTexasHandTypeInfo GetHandType(const std::vector<VCard>& cards);

}  // namespace reference
