#pragma once
// A help panel with a close button, added as a child of the screen that shows it.
#include "Stage/Scene.h"

class VHelpView : public stage::Layer {
public:
    static constexpr const char* kSceneFile = "csb/Help.csb";
    static constexpr const char* kName = "VHelpView";

    static VHelpView* create();
    bool init() override;
    ~VHelpView() override;

private:
    VHelpView() = default;
};
