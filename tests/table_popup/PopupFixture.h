#pragma once
// The seat popup on the table screen: the screen of tests/table_screen (fed the server's packets
// through the table module's handlers), with the game object's session connected to a loopback peer
// that reads every request as it went on the wire, the thrown-emoji tables loaded, the VIP levels
// of the shop module (level 0 without thrown emoji, levels 1 and 2 with), the app's services
// installed (the profiles the table screen opens) and every toast and box recorded.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/VGame.h"
#include "Lobby/VPlayerInfoView.h"
#include "Modules/VHallModule.h"
#include "Modules/VMallModule.h"
#include "Packets/VPlayerPackets.h"
#include "Packets/VTablePackets.h"
#include "ScreenFixture.h"
#include "Stage/ClippingNode.h"
#include "Stage/Log.h"
#include "Stage/Testing/TestDriver.h"
#include "Stage/TextMetrics.h"
#include "Table/VEmoji.h"
#include "Table/VGamePlayerInfoView.h"
#include "UI/VMessage.h"
#include "UI/VMessageBox.h"
#include "UI/VTextClamp.h"
#include "VClock.h"
#include "VSessionPeer.h"

// A fake-clock start later than every earlier one in this process: the table module's chat interval
// lives for the process, and a clock set back would hold every chat packet back.
inline int64_t LaterClockStart() {
    static int64_t next = 1800000000;
    return next += 100000;
}

class PopupFixture : public ScreenFixture {
protected:
    static constexpr int kEmojiCost = 10;

    void SetUp() override {
        ScreenFixture::SetUp();
        ASSERT_TRUE(peer.Connect());
        ASSERT_TRUE(VEmoji::Inst()->Init());
        VGame::InstallServices();
        // The Java side measures texts on a device; here the stand-in's text metrics answer.
        SetJavaTextMeasure([](const std::string& text, int width, const std::string&, int size, int& count) {
            count =
                static_cast<int>(stage::TextMetrics::fit(text, static_cast<float>(width), size).utf16Units);
            return true;
        });
        VipLevels({Vip(0, false), Vip(1, true), Vip(2, true)});
        VFriend::Inst()->SetFriendList({});
        VMessage::mShownEvent.Add([this](const std::string& text) { toasts.push_back(text); }, this);
        VMessageBox::mShownEvent.Add([this](const std::string& text) { boxes.push_back(text); }, this);
    }
    void TearDown() override {
        VMessage::mShownEvent.Remove(this);
        VMessageBox::mShownEvent.Remove(this);
        if (HasFailure()) {
            for (const std::string& line : stage::LogRecorder::texts())
                std::printf("log: %s\n", line.c_str());
            for (const std::string& text : toasts) std::printf("toast: %s\n", text.c_str());
            for (const std::string& text : boxes) std::printf("box: %s\n", text.c_str());
        }
        SetJavaTextMeasure(nullptr);
        ScreenFixture::TearDown();
    }

    // ---- the server's data ----
    static VVipLevelTemplate Vip(int level, bool emoji) {
        VVipLevelTemplate t;
        t.Level = level;
        t.EmojiEnabled = emoji;
        return t;
    }
    static void VipLevels(std::vector<VVipLevelTemplate> levels) {
        SCPVipTemplateList p;
        p.Templates = std::move(levels);
        p.EmojiCost = kEmojiCost;
        VMallModule::Inst()->HandleVipTemplateList(&p);
    }
    static void SetVipLevel(int level) { VLocalPlayer::Inst()->SetVipLevel(level); }
    static void MakeFriend(int accountId) {
        VFriendList f;
        f.Id = accountId;
        VFriend::Inst()->AddFriendList(f);
    }
    // A 9-seat table with the local player at `localSlot` (none for -1) and, at seat 3, "Rose"
    // (a girl of level 7, account 103), at seat 5 "Bob" (a boy of level 12, account 105) and at
    // seat 6 "Kim" (sex not given, level 1, account 106).
    VTexasGameTableSnapshot People(int localSlot) {
        VTexasGameTableSnapshot s = Table(9, localSlot, {3, 5, 6});
        for (VTexasGamePlayerData& p : s.Players) {
            VPlayerBaseData& b = p.Player.Base;
            if (p.Slot == 3) b.Name = "Rose", b.Sex = 2, b.Level = 7;
            if (p.Slot == 5) b.Name = "Bob", b.Sex = 1, b.Level = 12;
            if (p.Slot == 6) b.Name = "Kim", b.Sex = 0, b.Level = 1;
        }
        return s;
    }

    // ---- the popup as the player sees it ----
    static VGamePlayerInfoView* Popup() { return View()->GetGamePlayerInfoView(); }
    static stage::ui::Widget* Root() { return View()->GetPlayerInfoNode(); }
    static bool PopupShown() { return Root()->isEffectivelyVisible(); }
    static stage::Node* InPopup(const std::string& path) {
        return stage::test::find(Root(), "Panel_19/" + path);
    }
    template <class T>
    static T* InPopupAs(const std::string& path) {
        return dynamic_cast<T*>(InPopup(path));
    }
    // A click on the seat, as the player makes it (through the seat's button).
    static bool ClickSeat(int seat) {
        return stage::test::click(SeatView(seat)->GetSeatRoot(), "Panel_2/btn_seat");
    }
    // A click on the popup's background, beside its dialog (the dialog takes its own clicks).
    static bool ClickBeside() { return stage::test::tapAt(stage::Vec2(100, 100)); }
    static std::vector<stage::ui::Widget*> StripItems() {
        std::vector<stage::ui::Widget*> items;
        for (stage::Node* child : Popup()->GetEmojiStrip()->getChildren())
            if (auto* w = dynamic_cast<stage::ui::Widget*>(child)) items.push_back(w);
        return items;
    }
    // The strip item of that emoji (its tag), or null.
    static stage::ui::Widget* Item(int emojiId) {
        for (stage::ui::Widget* item : StripItems())
            if (item->getTag() == emojiId) return item;
        return nullptr;
    }
    static bool LookedLocked(stage::ui::Widget* item) {
        return item->getChildByName("Image_63")->isVisible() &&
               item->getChildByName("Image_20")->getOpacity() == VGamePlayerInfoView::kLockedIconOpacity &&
               !item->isTouchEnabled();
    }
    static bool LookedUsable(stage::ui::Widget* item) {
        return !item->getChildByName("Image_63")->isVisible() &&
               item->getChildByName("Image_20")->getOpacity() == 255 && item->isTouchEnabled();
    }
    static std::string NameShown() { return InPopupAs<stage::ui::Text>("Panel_2/Text_2")->getString(); }
    static std::string LevelShown() { return InPopupAs<stage::ui::Text>("Label_level")->getString(); }
    static bool BoyShown() { return InPopup("Image_sex_select_bg/Image_boy_select")->isVisible(); }
    static bool GirlShown() { return InPopup("Image_sex_select_bg/Image_girl_select")->isVisible(); }
    static stage::ui::Button* FriendButton() { return InPopupAs<stage::ui::Button>("Button_15"); }
    // The profiles added to the table screen, oldest first.
    static std::vector<VPlayerInfoView*> Profiles() {
        std::vector<VPlayerInfoView*> found;
        for (stage::Node* child : View()->getChildren())
            if (auto* p = dynamic_cast<VPlayerInfoView*>(child)) found.push_back(p);
        return found;
    }

    // ---- the wire ----
    // The next request the session sent, as bytes.
    std::optional<VSessionPeer::Bytes> NextRequest() { return peer.NextPacket(); }
    static VSessionPeer::Bytes Wire(const VPacket& p) { return VSessionPeer::Encode(p); }
    static VSessionPeer::Bytes EmojiRequest(int target, int emojiId) {
        CSPEmoji p;
        p.TargetSlot = target;
        p.EmojiId = emojiId;
        return Wire(p);
    }
    // Past the table module's chat interval, so that the next chat packet leaves at once.
    static void PastChatInterval() { VClock::AdvanceSeconds(10); }

    VFakeClockScope clock{LaterClockStart()};
    VSessionPeer peer;
    std::vector<std::string> toasts;
    std::vector<std::string> boxes;
};
