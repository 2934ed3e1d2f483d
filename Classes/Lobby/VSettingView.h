#pragma once
// The settings screen: six on/off preferences of the settings store (music, vibration, sound
// effects, auto-rebuy, maximum buy-in, table invitations), a help text that opens inside the list,
// an about panel with the version, and the account switch. Added as a child by the lobby's and the
// table's settings buttons; it removes itself when closed.
#include "Stage/Ref.h"
#include "Stage/Scene.h"
#include "Stage/UI/Widget.h"

namespace stage::ui {
class Button;
class ListView;
}  // namespace stage::ui

class VSettingView : public stage::Layer {
public:
    static constexpr const char* kSceneFile = "csb/settings.csb";
    static constexpr const char* kName = "VSettingView";

    // The knob's x in a switch that is on, and off.
    static constexpr float kKnobOn = 128;
    static constexpr float kKnobOff = 48;
    // Where the help text goes in the list when it is shown.
    static constexpr long kHelpInfoIndex = 3;

    static VSettingView* create();
    bool init() override;
    ~VSettingView() override;

private:
    VSettingView() = default;
    bool BindSwitches(stage::Node* options);
    void ToggleHelp();
    void Close();
    static void SwitchAccount();

    bool mInviteChanged = false;
    stage::ui::ListView* mList = nullptr;
    stage::ui::Button* mHelpButton = nullptr;
    // Kept out of the list while hidden; owned by the screen.
    stage::RefPtr<stage::ui::Widget> mHelpInfo;
};
