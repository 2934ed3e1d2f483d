#pragma once
// The chat picker over the table screen on the stand-in. The screen is fed the server's packets
// through the table module's handlers (ScreenFixture); the game object's session is connected to a
// loopback peer, so every chat packet the picker sends is read back as it left, and a fence shows
// that nothing left. The recorder's Java calls are stood in for: a recording writes a clip at its
// path. The random source gives 37, so a recording is named "Record_37". The chat rate limit runs
// on the fake wall clock, which starts every test well after the previous one.
#include <memory>
#include <string>
#include <vector>

#include "../table_screen/ScreenFixture.h"
#include "Packets/VTablePackets.h"
#include "Platform/VMediaRecorder.h"
#include "Stage/Events.h"
#include "Stage/Files.h"
#include "Stage/Random.h"
#include "Stage/Scheduler.h"
#include "Table/VChatSelectView.h"
#include "Table/VFace.h"
#include "UI/VMessage.h"
#include "VClock.h"
#include "VSessionPeer.h"

class ChatFixture : public ScreenFixture {
protected:
    static constexpr const char* kClip = "recorded voice";
    static constexpr int kRecordNumber = 37;

    void SetUp() override {
        static int64_t start = 1800000000;
        start += 1000;  // the previous test's chat is long past
        clock = std::make_unique<VFakeClockScope>(start);
        ScreenFixture::SetUp();
        ASSERT_TRUE(VFace::Inst()->Init());
        stage::setRandomSource([](int, int) { return kRecordNumber; });
        VMediaRecorder::SetJavaCalls(
            [this](const std::string& path) {
                recorder.push_back("start " + path);
                stage::FileUtils::getInstance()->writeStringToFile(kClip, path);
            },
            [this] { recorder.push_back("stop"); });
        VMessage::mShownEvent.Add([this](const std::string& text) { toasts.push_back(text); }, this);
        peer = std::make_unique<VSessionPeer>();
        ASSERT_TRUE(peer->Connect());
    }
    void TearDown() override {
        VMessage::mShownEvent.Remove(this);
        ScreenFixture::TearDown();  // the table screen and its picker go
        VMediaRecorder::SetJavaCalls({}, {});
        peer.reset();
        clock.reset();
    }

    // A table of nine with the local player at seat 2 (or watching, for -1) and others at 0 and 5.
    // The friend list counts as fresh, so the table screen asks the server for none.
    void AtTable(int localSlot = 2) {
        VFriend::Inst()->SetFriendRefreshTime(VHelper::GetTime());
        Snapshot(Table(9, localSlot, {0, 5}));
    }

    // The table screen's chat button; the picker it opened, or null.
    VChatSelectView* OpenPicker() {
        auto* button = stage::test::find<stage::ui::Button>(View()->getChildren()[1], "Panel_29/btn_chat");
        EXPECT_NE(button, nullptr);
        if (!button || !stage::test::click(button)) return nullptr;
        return Picker();
    }
    static VChatSelectView* Picker() {
        return View() ? dynamic_cast<VChatSelectView*>(View()->getChildByName(VChatSelectView::kName))
                      : nullptr;
    }
    template <class T = stage::Node>
    static T* Part(VChatSelectView* picker, const std::string& path) {
        return stage::test::find<T>(picker->getChildren()[0], path);
    }
    static stage::ui::Widget* Content(VChatSelectView* picker, const std::string& path) {
        return Part<stage::ui::Widget>(picker, "Panel_3/Panel_1/" + path);
    }
    static stage::ui::Widget* Tab(VChatSelectView* picker, const std::string& name) {
        return Part<stage::ui::Widget>(picker, "Panel_3/Panel_menus/" + name);
    }
    static stage::ui::Widget* RecordButton(VChatSelectView* picker) {
        return Content(picker, "voice_details/btn_voiece_start");
    }
    static std::string VoiceClock(VChatSelectView* picker) {
        return Part<stage::ui::Text>(picker, "Panel_3/Panel_1/voice_details/Text_5")->getString();
    }
    // Taps a quick-text row (a touch that begins and ends on it).
    static void TapRow(stage::ui::Widget* row) { ASSERT_TRUE(stage::test::click(row)); }
    static int Clicks() { return Played(VAudio::kClickSound); }
    static std::string Text(stage::Node* row, const std::string& path) {
        auto* label = stage::test::find<stage::ui::Text>(row, path);
        return label ? label->getString() : "<none>";
    }

    static constexpr const char* kTabButtonNames[] = {"phrase", "history", "voice", "Button_3"};
    static constexpr const char* kHighlightNames[] = {"Image_4", "Image_5", "Image_22", "Image_3"};
    static constexpr const char* kContentNames[] = {"ListView_4", "ListView_6", "voice_details",
                                                    "ListView_3"};
    // Only the chosen tab's button is disabled and only its highlight and content are shown.
    static void ExpectTab(VChatSelectView* picker, int tab) {
        ASSERT_EQ(picker->GetTab(), tab);
        for (int i = 0; i < VChatSelectView::TabCount; ++i) {
            SCOPED_TRACE(kTabButtonNames[i]);
            EXPECT_EQ(Tab(picker, kTabButtonNames[i])->isEnabled(), i != tab);
            EXPECT_EQ(Part(picker, std::string("Panel_3/Panel_menus/") + kHighlightNames[i])->isVisible(),
                      i == tab);
            EXPECT_EQ(Content(picker, kContentNames[i])->isVisible(), i == tab);
        }
    }

    void Voice(bool enabled) {
        VPlayerData me = VLocalPlayer::Inst()->GetData();
        me.Setting.VoiceEnabled = enabled;
        VLocalPlayer::Inst()->SetData(me);
    }

    // ---- what the server would relay ----
    void ChatFromServer(int slot, int index, const std::string& text, int sex = 1) {
        SCPChatText p;
        p.Slot = slot;
        p.TextIndex = index;
        p.Text = text;
        p.Sex = sex;
        M()->HandleChatText(&p);
    }
    void VoiceFromServer(int slot, const std::string& clip, int seconds) {
        SCPChatVoice p;
        p.SetContent(reinterpret_cast<const unsigned char*>(clip.data()), static_cast<int>(clip.size()));
        p.FileName = "theirs.amr";
        p.Slot = slot;
        p.Seconds = seconds;
        M()->HandleChatVoice(&p);
    }

    std::unique_ptr<VFakeClockScope> clock;
    std::unique_ptr<VSessionPeer> peer;
    std::vector<std::string> recorder;
    std::vector<std::string> toasts;
};
