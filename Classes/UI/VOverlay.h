#pragma once
// Pieces shared by the modal overlays.
#include "Stage/UI/Layout.h"

namespace VOverlay {

// A window-sized panel, dimmed black at opacity 128, that swallows every touch; named `name`.
stage::ui::Layout* CreateModalLayer(const char* name);

// Turns the node forever, a full turn of `degrees` every `seconds`.
void Spin(stage::Node* node, float seconds, float degrees);

}  // namespace VOverlay
