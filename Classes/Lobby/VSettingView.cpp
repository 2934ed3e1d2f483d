/*
 * Builds the settings screen from its scene file and wires its widgets: init looks them up and
 * checks them, BindSwitches places the knobs and hangs a listener on each switch, and the about
 * lines get their localised texts. The switch states are shared by the whole process through
 * Values(), so a screen opened later starts from what an earlier one left. A change goes to memory
 * and to the settings store at once, while a changed invitation preference reaches the hall module
 * only in Close. When a needed widget is missing, init returns false and create gives null.
 */
#include "Lobby/VSettingView.h"

#include <new>
#include <string>

#include "Core/VAudio.h"
#include "Core/VLocalPlayer.h"
#include "Core/VLocalize.h"
#include "Modules/VGameModule.h"
#include "Modules/VHallModule.h"
#include "Modules/VLoginModule.h"
#include "Modules/VStartupModule.h"
#include "Platform/VDevice.h"
#include "Stage/SceneFile/SceneReader.h"
#include "Stage/Settings.h"
#include "Stage/UI/UI.h"
#include "UI/VWidget.h"

using namespace stage;

namespace {

// The values index both kSwitches and SwitchValues::on, so the order here and in that table must
// stay the same. SwitchCount sizes both arrays and has to remain last.
enum Switch { Music, Shake, Effect, AutoRebuy, Invite, MaxBuyin, SwitchCount };

struct SwitchPlace {
    const char* key;
    const char* group;   // under "Panel_options"
    const char* button;  // under the group
};

// One row per Switch value, in the enum's order. The keys are the names under which the choices
// are stored: a renamed key finds no saved value and reads as on. Close reads "invite" by the same
// literal.
constexpr SwitchPlace kSwitches[SwitchCount] = {
    {"Music", "Image_bg_audio", "btn_switcher_0"}, {"shake", "Image_bg_audio", "btn_switcher_0_0"},
    {"Effect", "Image_bg_shake", "btn_switcher"},  {"AutoRebuy", "Image_bg_shake", "btn_switcher_0"},
    {"invite", "Image_bg_invite", "btn_switcher"}, {"MaxBuyin", "Image_bg_invite", "btn_switcher_0"},
};

// The switches as this process knows them: read from the store by the first settings screen (a
// missing key is on), then kept in memory and written through on every change.
struct SwitchValues {
    bool on[SwitchCount];
    SwitchValues() {
        Settings* store = Settings::getInstance();
        for (int i = 0; i < SwitchCount; ++i) on[i] = store->getBoolForKey(kSwitches[i].key, true);
    }
};

// Built on the first call, so the store is not read before a settings screen needs it. Later calls
// return the same object and do not look at the store again.
SwitchValues& Values() {
    static SwitchValues values;
    return values;
}

void PlaceKnob(Node* button, bool on) {
    if (Node* knob = button->getChildByName("sp_switcher"))
        knob->setPositionX(on ? VSettingView::kKnobOn : VSettingView::kKnobOff);
}

// The localised format with its one "%s" replaced by `value` ("%%" gives "%"); any other "%"
// sequence is shown as it stands, so a broken text cannot read arguments that are not there.
std::string FillOne(const std::string& format, const std::string& value) {
    // With the value "1.2", the format "v%s 100%%" gives "v1.2 100%". A second "%s" stays as text
    // because `filled` is set by then, and a "%" at the very end has no partner and is copied as
    // it is.
    std::string out;
    bool filled = false;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (format[i + 1] == 's' && !filled) {
                out += value;
                filled = true;
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

}  // namespace

VSettingView* VSettingView::create() {
    auto* view = new (std::nothrow) VSettingView();
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

VSettingView::~VSettingView() = default;

bool VSettingView::init() {
    if (!Layer::init()) return false;
    setName(kName);
    Node* root = SceneReader::createNode(kSceneFile);
    if (!root) return false;
    addChild(root);

    auto* panelRoot = VFindWidget<ui::Layout>(root, "Panel_root", kSceneFile);
    Node* center = VFindWidget(panelRoot, "Panel_center", kSceneFile);
    auto* closeButton = VFindWidget<ui::Button>(center, "Button_1", kSceneFile);
    mList = VFindWidget<ui::ListView>(center, "ListView", kSceneFile);
    auto* helpInfo = VFindWidget<ui::Widget>(center, "Panel_help_info", kSceneFile);
    Node* options = VFindWidget(mList, "Panel_options", kSceneFile);
    Node* help = VFindWidget(mList, "Panel_help", kSceneFile);
    Node* about = VFindWidget(mList, "Panel_about", kSceneFile);
    auto* switchAccount = VFindWidget<ui::Button>(mList, "switch-account", kSceneFile);
    mHelpButton = VFindWidget<ui::Button>(help, "Button_check", kSceneFile);
    // The lookups above are checked together here, before a listener is installed or the help text
    // is moved.
    if (!panelRoot || !closeButton || !mList || !helpInfo || !options || !about || !switchAccount ||
        !mHelpButton || !VFindWidget<ui::TextBMFont>(mHelpButton, "BitmapLabel", kSceneFile))
        return false;

    // A click on the root panel closes the screen just as the close button does.
    panelRoot->addClickEventListener([this](Ref*) { Close(); });
    closeButton->addClickEventListener([this](Ref*) { Close(); });
    mList->setScrollBarEnabled(false);

    // The help text waits outside the list until it is asked for.
    mHelpInfo = helpInfo;
    // mHelpInfo takes its reference first; without it, leaving the parent could destroy the panel.
    // No clean-up is asked for, because the panel goes into the list later.
    helpInfo->removeFromParentAndCleanup(false);
    mHelpButton->addClickEventListener([this](Ref*) {
        VAudio::PlayClickedEffect();
        ToggleHelp();
    });

    if (!BindSwitches(options)) return false;

    struct AboutLine {
        const char* image;
        const char* label;
        const char* text;
    };
    const AboutLine lines[] = {{"Image_bg_1", "Label_version", "setting_version"},
                               {"Image_bg_2", "Label_record_num", "setting_record"},
                               {"Image_bg_3", "Label_soft_num", "setting_soft"},
                               {"Image_bg_4", "Label_qq_num", "setting_qq"},
                               {"Image_bg_5", "Label_sale_num", "setting_sale"}};
    for (const AboutLine& line : lines) {
        auto* label =
            VFindWidget<ui::Text>(VFindWidget(about, line.image, kSceneFile), line.label, kSceneFile);
        if (!label) return false;
        std::string text = VLocalize::Inst()->GetText(line.text);
        // Only the version line is a format. It is recognised by its address, so the loop variable
        // must stay a reference into `lines`; a copy would never match.
        if (&line == &lines[0]) text = FillOne(text, VDevice::GetVersionName());
        label->setString(text);
    }

    switchAccount->addClickEventListener([](Ref*) { SwitchAccount(); });
    return true;
}

bool VSettingView::BindSwitches(Node* options) {
    SwitchValues& values = Values();
    for (int i = 0; i < SwitchCount; ++i) {
        const SwitchPlace& place = kSwitches[i];
        auto* button =
            VFindWidget<ui::Button>(VFindWidget(options, place.group, kSceneFile), place.button, kSceneFile);
        // The knob is checked here because PlaceKnob passes over a missing one without a word.
        if (!button || !VFindWidget(button, "sp_switcher", kSceneFile)) return false;
        PlaceKnob(button, values.on[i]);
        const Switch which = static_cast<Switch>(i);
        button->addClickEventListener([this, which, button](Ref*) {
            // A reference into the shared values, so flipping it is what the next settings screen
            // will see.
            bool& on = Values().on[which];
            Settings* store = Settings::getInstance();
            if (which == Music) {
                on = !on;
                store->setBoolForKey(kSwitches[which].key, on);
                PlaceKnob(button, on);
                if (on)
                    VAudio::PlayBkgMusic();
                else
                    VAudio::StopBackgroundMusic();
                VAudio::PlayClickedEffect();
                return;
            }
            // Stays set even if the switch is flipped back, in which case Close sends the
            // unchanged value once more.
            if (which == Invite) mInviteChanged = true;
            on = !on;
            PlaceKnob(button, on);
            // Before the write: turning the effects off still clicks, turning them on does not.
            VAudio::PlayClickedEffect();
            store->setBoolForKey(kSwitches[which].key, on);
            // These two matter to a running table, so the game module is told, after the write,
            // when the player is at one.
            if ((which == AutoRebuy || which == MaxBuyin) &&
                VLocalPlayer::Inst()->GetState() == PlayerState_Game)
                VGameModule::Inst()->mTexasUpdateSettingEvent(true);
        });
    }
    return true;
}

// Moves the help panel in or out of the list and gives the button the text for the opposite
// action. A negative index means that the panel is outside.
void VSettingView::ToggleHelp() {
    auto* label = dynamic_cast<ui::TextBMFont*>(mHelpButton->getChildByName("BitmapLabel"));
    // Whether the text is in the list decides, not its visibility: the scene file may leave it
    // visible while it waits outside.
    const long at = mList->getIndex(mHelpInfo.get());
    if (at < 0) {
        mHelpInfo->setVisible(true);
        mList->insertCustomItem(mHelpInfo.get(), kHelpInfoIndex);
        if (label) label->setString(VLocalize::Inst()->GetText("setting_hide"));
    } else {
        mHelpInfo->setVisible(false);
        // The list lets go of the panel here; mHelpInfo keeps it alive for the next opening.
        mList->removeItem(at);
        if (label) label->setString(VLocalize::Inst()->GetText("setting_view"));
    }
}

// Sends the invitation preference once per visit, however often it was flipped. removeFromParent
// comes last because it may destroy the screen.
void VSettingView::Close() {
    VAudio::PlayClickedEffect();
    if (mInviteChanged)
        VHallModule::Inst()->SetCanBeInvite(Settings::getInstance()->getBoolForKey("invite", true));
    removeFromParent();
}

void VSettingView::SwitchAccount() {
    // Closing the lobby or the table destroys this screen with it: nothing of the screen is used.
    VAudio::PlayClickedEffect();
    VAudio::StopBackgroundMusic();
    VLoginModule::Inst()->SetLoginOne(true);
    VHallModule::Inst()->CloseHallView();
    VGameModule::Inst()->CloseGameView();
    VStartupModule::Inst()->OpenStartupView();
}
