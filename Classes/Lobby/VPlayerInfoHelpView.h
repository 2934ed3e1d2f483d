#pragma once
// The profile's statistics explained: a picture over the screen, closed by a click outside it or by
// its button. Added as a child of the screen that shows it.
#include "Stage/Scene.h"

class VPlayerInfoHelpView : public stage::Layer {
public:
    static constexpr const char* kSceneFile = "csb/player_info_desc.csb";
    static constexpr const char* kName = "VPlayerInfoHelpView";

    static VPlayerInfoHelpView* create();
    bool init() override;
    ~VPlayerInfoHelpView() override = default;

private:
    VPlayerInfoHelpView() = default;
};
