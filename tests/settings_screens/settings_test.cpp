// The settings screen on an empty scene: the six switches, their knobs and keys, the music, the
// click of the effects switch, the table's setting signal, the help text, the about panel and what
// closing leaves. The switches' values are read once per process, so each test starts fresh.
#include <cstring>
#include <fstream>
#include <functional>

#include "ScreensFixture.h"
#include "Stage/Files.h"
#include "Stage/Log.h"
#include "Stage/Sprite.h"

using namespace stage;

namespace {

// The key names the setting in the store and labels failure messages; the path is relative to
// kList, which Switch() puts in front of it.
struct SwitchPath {
    const char* key;
    const char* path;  // the switch button under the list
};

// Tests pick switches by position: 0 is Music, 1 shake, 2 Effect, 3 AutoRebuy and 5 MaxBuyin.
// Inserting or moving a row changes which switch they press, so append new ones or adjust the
// indices. The panel names do not follow the keys: "shake" sits under Image_bg_audio and "Effect"
// under Image_bg_shake.
constexpr SwitchPath kSwitches[] = {
    {"Music", "Panel_options/Image_bg_audio/btn_switcher_0"},
    {"shake", "Panel_options/Image_bg_audio/btn_switcher_0_0"},
    {"Effect", "Panel_options/Image_bg_shake/btn_switcher"},
    {"AutoRebuy", "Panel_options/Image_bg_shake/btn_switcher_0"},
    {"invite", "Panel_options/Image_bg_invite/btn_switcher"},
    {"MaxBuyin", "Panel_options/Image_bg_invite/btn_switcher_0"},
};

constexpr const char* kList = "Panel_root/Panel_center/ListView";

class SettingsScreen : public ScreensFixture {
protected:
    static ui::ListView* List(Node* view) { return Widget<ui::ListView>(view, kList); }
    static ui::Button* Switch(Node* view, const SwitchPath& s) {
        return Widget<ui::Button>(view, std::string(kList) + "/" + s.path);
    }
    // Reads the state from the knob's x position, as the player sees it, not from the store. A
    // missing button or knob gives -1 instead of a null dereference.
    static float Knob(Node* view, const SwitchPath& s) {
        Node* button = Switch(view, s);
        Node* knob = button ? button->getChildByName("sp_switcher") : nullptr;
        return knob ? knob->getPositionX() : -1;
    }
    static std::string HelpLabel(Node* view) {
        auto* label =
            Widget<ui::TextBMFont>(view, std::string(kList) + "/Panel_help/Button_check/BitmapLabel");
        return label ? label->getString() : "<none>";
    }
    // One button both opens and closes the help text, so a second press undoes the first.
    static bool PressHelp(Node* view) {
        return test::click(Widget(view, std::string(kList) + "/Panel_help/Button_check"));
    }
};

TEST_F(SettingsScreen, OnAFreshInstallEverySwitchIsOn) {
    VSettingView* view = OpenSettings();
    ASSERT_NE(view, nullptr);
    for (const SwitchPath& s : kSwitches) EXPECT_EQ(Knob(view, s), VSettingView::kKnobOn) << s.key;
    // Nothing written until a switch is used.
    for (const SwitchPath& s : kSwitches) EXPECT_FALSE(Settings::getInstance()->hasKey(s.key)) << s.key;
}

TEST_F(SettingsScreen, EachSwitchFlipsItsKnobAndWritesItsKeyThrough) {
    Settings* store = Settings::getInstance();
    // This must come before OpenSettings(), since a later write would no longer reach the values
    // the process keeps. It makes one switch start off, so the loop below covers both directions:
    // shake goes from off to on, the other five from on to off.
    store->setBoolForKey("shake", false);  // read by the first screen
    VSettingView* view = OpenSettings();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Knob(view, kSwitches[1]), VSettingView::kKnobOff);
    for (const SwitchPath& s : kSwitches) {
        const bool before = Knob(view, s) == VSettingView::kKnobOn;
        ASSERT_TRUE(test::click(Switch(view, s))) << s.key;
        EXPECT_EQ(Knob(view, s), before ? VSettingView::kKnobOff : VSettingView::kKnobOn) << s.key;
        store->reload();  // as after a restart
        EXPECT_TRUE(store->hasKey(s.key)) << s.key;
        // The old value is passed as the default, so a key that was not written fails here too.
        // For Music, before is true and false is expected, while a missing key would give true.
        EXPECT_EQ(store->getBoolForKey(s.key, before), !before) << s.key;
    }

    // A second screen shows the values this process keeps, whatever the store says meanwhile.
    store->setBoolForKey("Music", true);
    // The loop left Music off and the store now says true, so a knob at off can only come from the
    // kept value.
    VSettingView* second = OpenSettings();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Knob(second, kSwitches[0]), VSettingView::kKnobOff);
    EXPECT_EQ(Knob(second, kSwitches[1]), VSettingView::kKnobOn);
    // These four were pressed once from on. Only shake, at index 1, started off and so ends on.
    for (size_t i = 2; i < std::size(kSwitches); ++i)
        EXPECT_EQ(Knob(second, kSwitches[i]), VSettingView::kKnobOff) << kSwitches[i].key;
}

TEST_F(SettingsScreen, TheMusicSwitchStopsAndStartsThePlacesMusic) {
    Settings::getInstance()->setBoolForKey("Music", true);
    AudioEngine* audio = AudioEngine::getInstance();
    // The music has to be playing before the first press, or there would be nothing for the switch
    // to stop.
    VAudio::PlayBkgMusic();
    ASSERT_TRUE(audio->isBackgroundMusicPlaying());
    VSettingView* view = OpenSettings();
    ASSERT_TRUE(test::click(Switch(view, kSwitches[0])));
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    ASSERT_TRUE(test::click(Switch(view, kSwitches[0])));
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(audio->getCurrentMusic(), VAudio::kHallMusic);

    // At a table the table's music comes back.
    VLocalPlayer::Inst()->SetState(PlayerState_Game);
    // The first press turns the music off, the second starts it again. The screen was opened
    // before the state changed, so the track must be chosen from the player's state at the press,
    // not from the one at opening.
    ASSERT_TRUE(test::click(Switch(view, kSwitches[0])));
    ASSERT_TRUE(test::click(Switch(view, kSwitches[0])));
    EXPECT_EQ(audio->getCurrentMusic(), VAudio::kGameMusic);
}

TEST_F(SettingsScreen, TurningEffectsOffStillClicksAndTurningThemOnDoesNot) {
    Settings::getInstance()->setBoolForKey("Effect", true);
    VSettingView* view = OpenSettings();
    // Counted after the screen is open, so sounds made by opening it do not matter.
    int clicks = ClickSounds();
    // Whether a press clicks depends on the setting as it stood before the press: on to off still
    // sounds, off to on stays silent. The count therefore goes +1, +1, and reaches +2 only with
    // the press on shake.
    ASSERT_TRUE(test::click(Switch(view, kSwitches[2])));
    EXPECT_EQ(ClickSounds(), clicks + 1);
    ASSERT_TRUE(test::click(Switch(view, kSwitches[2])));
    EXPECT_EQ(ClickSounds(), clicks + 1);
    // On again: the other switches click.
    ASSERT_TRUE(test::click(Switch(view, kSwitches[1])));
    EXPECT_EQ(ClickSounds(), clicks + 2);
}

TEST_F(SettingsScreen, AutoRebuyAndMaximumBuyInReachTheTableOnlyWhileAtATable) {
    std::vector<bool> raised;
    // The handler writes to the local vector by reference and is registered under this, so it has
    // to be removed before the test returns. A later signal would otherwise write to a vector that
    // is gone.
    VGameModule::Inst()->mTexasUpdateSettingEvent.Add([&](bool b) { raised.push_back(b); }, this);
    VSettingView* view = OpenSettings();
    // Two presses each bring both switches back to where they started, and none of the four may
    // raise the signal away from a table.
    for (int press = 0; press < 2; ++press) {
        ASSERT_TRUE(test::click(Switch(view, kSwitches[3])));
        ASSERT_TRUE(test::click(Switch(view, kSwitches[5])));
    }
    EXPECT_TRUE(raised.empty());
    VLocalPlayer::Inst()->SetState(PlayerState_Game);
    ASSERT_TRUE(test::click(Switch(view, kSwitches[3])));
    ASSERT_TRUE(test::click(Switch(view, kSwitches[5])));
    ASSERT_TRUE(test::click(Switch(view, kSwitches[5])));
    ASSERT_TRUE(test::click(Switch(view, kSwitches[1])));  // vibration: not a table setting
    // One entry for AutoRebuy and two for MaxBuyin. All are true although the presses turned
    // AutoRebuy off, then MaxBuyin off and on again, so the argument is not the switch's new
    // value.
    EXPECT_EQ(raised, (std::vector<bool>{true, true, true}));
    // The default of true makes a missing key fail as well.
    EXPECT_FALSE(Settings::getInstance()->getBoolForKey("AutoRebuy", true));  // pressed three times
    VGameModule::Inst()->mTexasUpdateSettingEvent.Remove(this);
}

// The help text opens at list position 3 and closes again; how the scene file leaves its
// visibility does not matter, and the account switch stays in the list.
TEST_F(SettingsScreen, TheHelpTextOpensAtPositionThreeAndClosesWhateverTheSceneFileSays) {
    const std::string packaged = FileUtils::getInstance()->getStringFromFile(VSettingView::kSceneFile);
    const std::string hidden = "name=\"Panel_help_info\" width=\"840\" height=\"160\" visible=\"false\"";
    // The replacement below needs this exact text; with npos, std::string::replace would throw
    // instead of giving a clear failure.
    ASSERT_NE(packaged.find(hidden), std::string::npos);
    std::string shown = packaged;
    shown.replace(shown.find(hidden), hidden.size(), "name=\"Panel_help_info\" width=\"840\" height=\"160\"");
    FileUtils::getInstance()->createDirectory(folder.path() + "overlay/csb");
    std::ofstream(folder.path() + "overlay/csb/settings.csb") << shown;

    for (bool visibleInFile : {false, true}) {
        SCOPED_TRACE(visibleInFile ? "visible in the file" : "hidden in the file");
        // The first pass uses the fixture's own scene and the packaged file. The second puts the
        // overlay in use, and after the reset the scene and lobby are assigned anew so that it
        // does not work with nodes of the first pass.
        if (visibleInFile) {
            test::resetUi();
            test::useResources(APP_RESOURCES, {folder.path() + "overlay/"});
            scene = test::runEmptyScene();
            lobby = Layer::create();
            scene->addChild(lobby);
        }
        VSettingView* view = OpenSettings();
        ASSERT_NE(view, nullptr);
        ui::ListView* list = List(view);
        ASSERT_EQ(list->getItemCount(), 4u);
        // Opening inserts the help text at index 3 and pushes switch-account from 3 to 4; closing
        // takes it out of the list, not just out of sight, so the count returns to 4. The second
        // round shows that it can be inserted again after being taken out.
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(PressHelp(view));
            ASSERT_EQ(list->getItemCount(), 5u);
            EXPECT_EQ(list->getItem(3)->getName(), "Panel_help_info");
            EXPECT_TRUE(list->getItem(3)->isVisible());
            EXPECT_EQ(list->getItem(4)->getName(), "switch-account");
            EXPECT_EQ(HelpLabel(view), VLocalize::Inst()->GetText("setting_hide"));
            ASSERT_TRUE(PressHelp(view));
            ASSERT_EQ(list->getItemCount(), 4u);
            EXPECT_EQ(list->getItem(3)->getName(), "switch-account");
            EXPECT_EQ(HelpLabel(view), VLocalize::Inst()->GetText("setting_view"));
        }
        view->removeFromParent();
    }
}

TEST_F(SettingsScreen, TheAboutPanelShowsTheVersionAndTheContactTexts) {
    VSettingView* view = OpenSettings();
    ASSERT_NE(view, nullptr);
    const std::string about = std::string(kList) + "/Panel_about/";
    struct Line {
        const char* path;
        std::string text;
    };
    const Line lines[] = {{"Image_bg_1/Label_version", "Version 1"},  // no Java side: version "1"
                          {"Image_bg_2/Label_record_num", VLocalize::Inst()->GetText("setting_record")},
                          {"Image_bg_3/Label_soft_num", VLocalize::Inst()->GetText("setting_soft")},
                          {"Image_bg_4/Label_qq_num", VLocalize::Inst()->GetText("setting_qq")},
                          {"Image_bg_5/Label_sale_num", VLocalize::Inst()->GetText("setting_sale")}};
    for (const Line& line : lines) {
        auto* label = Widget<ui::Text>(view, about + line.path);
        ASSERT_NE(label, nullptr) << line.path;
        EXPECT_EQ(label->getString(), line.text) << line.path;
        // If a lookup gave "unknown", label and expectation would still agree and the check above
        // would pass; this one catches that.
        EXPECT_NE(line.text, "unknown") << line.path;
    }
}

// A version text with stray conversions shows them as they stand instead of reading arguments.
TEST_F(SettingsScreen, AVersionTextWithOtherConversionsIsFilledOnlyAtItsPlaceholder) {
    FileUtils::getInstance()->createDirectory(folder.path() + "overlay/gdf");
    std::ofstream(folder.path() + "overlay/gdf/localize.xml")
        << "<localize><text key=\"setting_version\" text_en=\"%d v%s %s %n 100%%\"/></localize>";
    test::useResources(APP_RESOURCES, {folder.path() + "overlay/"});
    // The texts have to be loaded again after the overlay is in place, or the screen would still
    // use those read before.
    VLocalize::Inst()->Clear();
    ASSERT_TRUE(VLocalize::Inst()->Init());
    VSettingView* view = OpenSettings();
    ASSERT_NE(view, nullptr);
    auto* label = Widget<ui::Text>(view, std::string(kList) + "/Panel_about/Image_bg_1/Label_version");
    ASSERT_NE(label, nullptr);
    // Only the first %s takes the version and %% becomes a single percent sign; %d, the second %s
    // and %n stay as text.
    EXPECT_EQ(label->getString(), "%d v1 %s %n 100%");
}

TEST_F(SettingsScreen, ClosingLeavesNothingBehindAndTheCentreDoesNotClose) {
    Settings::getInstance()->setBoolForKey("Effect", true);
    // Two ways out: the close button, and a tap on the root outside the centre. Each round takes
    // its own snapshot of the lobby before opening.
    for (const char* closer : {"Panel_root/Panel_center/Button_1", "Panel_root"}) {
        SCOPED_TRACE(closer);
        const Leftovers before = Leftovers::Of(lobby);
        VSettingView* view = OpenSettings();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(PressHelp(view));
        Node* help = List(view)->getItem(3);
        // Our own reference keeps the node alive after the screen is gone, so that its count can
        // still be read at the end.
        help->retain();
        ASSERT_TRUE(test::click(Switch(view, kSwitches[1])));
        // A tap on the centre's own background is not a tap on the dim outside.
        ASSERT_TRUE(test::tapAt(Vec2(1000, 690)));
        ASSERT_EQ(Child(VSettingView::kName), view);

        // Taken after the help and shake presses, so the one click expected below belongs to
        // closing.
        const int clicks = ClickSounds();
        if (std::string(closer) == "Panel_root")
            ASSERT_TRUE(test::tapAt(Vec2(40, 40)));
        else
            ASSERT_TRUE(test::click(Widget(view, closer)));
        EXPECT_EQ(ClickSounds(), clicks + 1);
        EXPECT_EQ(Child(VSettingView::kName), nullptr);
        test::stepFrames(2);
        EXPECT_EQ(Leftovers::Of(lobby), before);
        EXPECT_EQ(help->getReferenceCount(), 1);  // only ours: the screen let go of the help text
        help->release();
    }
}

}  // namespace

namespace {

// A scene file without a widget the screen looks up: no screen, and the log names the widget.
TEST_F(ScreensFixture, AScreenWhoseSceneFileLacksAWidgetIsNotCreated) {
    struct Case {
        const char* file;
        const char* element;  // the widget's element as the packaged file writes it
        const char* name;
        // A function, because each screen is created twice: once from the damaged file and once
        // from the packaged one.
        std::function<bool()> create;
    };
    const Case cases[] = {
        {VSettingView::kSceneFile, "<Button name=\"switch-account\"", "switch-account",
         [] { return VSettingView::create() != nullptr; }},
        {VRankListView::kSceneFile, "<ImageView name=\"Image_25\"", "Image_25",
         [] { return VRankListView::create() != nullptr; }},
        {VMailView::kSceneFile, "<Text name=\"Text_4\"", "Text_4",
         [] { return VMailView::create() != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string text = FileUtils::getInstance()->getStringFromFile(c.file);
        const size_t at = text.find(c.element);
        ASSERT_NE(at, std::string::npos);
        std::string renamed = c.element;
        // Only the name changes, so <Button name="switch-account" becomes <Button name="Renamed".
        // The file stays well formed and the widget exists, but a lookup by the old name finds
        // nothing.
        renamed.replace(renamed.find(c.name), std::strlen(c.name), "Renamed");
        text.replace(at, std::strlen(c.element), renamed);
        const std::string overlay = folder.path() + "missing/";
        FileUtils::getInstance()->createDirectory(overlay + "csb");
        std::ofstream(overlay + c.file) << text;
        test::useResources(APP_RESOURCES, {overlay});
        // Cleared before each case, so a line logged earlier cannot satisfy the search below.
        LogRecorder::clear();
        EXPECT_FALSE(c.create());
        const std::string expected = std::string(c.file) + ": no widget \"" + c.name + "\"";
        bool logged = false;
        // rfind with position 0 matches only at the start of a line, so the log may add more after
        // the widget's name.
        for (const std::string& line : LogRecorder::texts()) logged = logged || line.rfind(expected, 0) == 0;
        EXPECT_TRUE(logged) << expected;
        FileUtils::getInstance()->removeFile(overlay + c.file);
        // With the packaged file back in use the same call has to succeed, which ties the failure
        // to the renamed widget and shows that the failed attempt does not block a later one.
        test::useResources(APP_RESOURCES);
        EXPECT_TRUE(c.create());
    }
}

}  // namespace
