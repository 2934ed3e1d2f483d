#pragma once
// Size lookups of the pictures widgets show: a file from the asset manifest, or a frame of the
// sprite-frame cache. Internal to the widgets.
#include <string>

#include "Stage/Types.h"
#include "Stage/UI/Widget.h"

namespace stage::ui::detail {

// False (and a logged line naming `who`) when the picture is unknown.
bool pictureSize(const std::string& file, TextureResType type, Size& size, const char* who);

}  // namespace stage::ui::detail
