#pragma once
// The login-method screen: a Facebook button and a guest button, and the back key's quit prompt.
// Opened and closed by the start-up module's signals.
#include "Core/VViewControl.h"
#include "Stage/Scene.h"

class VStartupView : public stage::Layer {
public:
    static constexpr const char* kSceneFile = "csb/login_ui.csb";
    static constexpr const char* kName = "VStartupView";

    static VStartupView* create();
    bool init() override;

    // Adds a new screen to the running scene; null when no scene runs or the set-up failed.
    static VStartupView* Open();
    void Close();

    void onKeyReleased(stage::KeyCode code, stage::Event* event) override;

    static VViewControl<VStartupView> mControl;
};
