#pragma once
// The version-update screen: the new version's name and a progress bar with its percent, in the
// upper part of the window. Opened and closed by the version-update module's signals.
#include "Core/VViewControl.h"
#include "Stage/Scene.h"
#include "Stage/UI/LoadingBar.h"
#include "Stage/UI/Text.h"

class VVersionUpdateView : public stage::Layer {
public:
    static constexpr const char* kSceneFile = "csb/VersionUpdate.csb";
    static constexpr const char* kName = "VVersionUpdateView";
    static constexpr int kZOrder = 6;

    static VVersionUpdateView* create();
    bool init() override;
    ~VVersionUpdateView() override;

    // Adds a new screen to the running scene at z 6; null when no scene runs or the set-up failed.
    static VVersionUpdateView* Open();
    void Close();

    // The bar and the percent text follow the bytes; an unknown total (0 or less) shows 0%.
    void OnProgress(long long received, long long totalReceived, long long totalExpected);
    // The one-button failure box; its answer ends the app.
    void OnError(int code);
    static void ShowFailureBox();

    static VViewControl<VVersionUpdateView> mControl;

private:
    VVersionUpdateView();

    stage::ui::LoadingBar* mBar = nullptr;
    stage::ui::Text* mPercentText = nullptr;
};
