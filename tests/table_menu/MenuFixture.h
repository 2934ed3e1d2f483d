#pragma once
// The table screen of ScreenFixture with the app's services installed (the settings and shop makers,
// the relief-chips popup), the face and emoji tables loaded, the refresh timer at 0 and the wall
// clock frozen. Tests that check requests connect the game object's session to a loopback peer.
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "App/VGame.h"
#include "Modules/VMallModule.h"
#include "Packets/VMailRankPackets.h"
#include "ScreenFixture.h"
#include "Stage/Log.h"
#include "Table/VEmoji.h"
#include "Table/VFace.h"
#include "VClock.h"
#include "VSessionPeer.h"

class MenuFixture : public ScreenFixture {
protected:
    static constexpr int64_t kStartTime = 1800000000;

    void SetUp() override {
        clock = std::make_unique<VFakeClockScope>(kStartTime);
        ScreenFixture::SetUp();
        ASSERT_TRUE(VFace::Inst()->Init());
        ASSERT_TRUE(VEmoji::Inst()->Init());
        VGame::InstallServices();
        VGameView::ResetClockTimer();
        M()->SetPlayerState(Table_PlayerState_None);
        VMallModule::Inst()->mChangeMallTabEvent.Add([this](int tab) { tabs.push_back(tab); }, this);
    }
    void TearDown() override {
        VMallModule::Inst()->mChangeMallTabEvent.Remove(this);
        peer.reset();
        ScreenFixture::TearDown();
        clock.reset();
    }

    // The session connected to a loopback peer that reads what it sends.
    void ConnectPeer() {
        peer = std::make_unique<VSessionPeer>();
        ASSERT_TRUE(peer->Connect());
    }
    // True when the next request on the wire is an X.
    template <class X>
    bool Sent() {
        X packet;
        return peer->Next(packet);
    }
    bool NothingSent() { return peer->NothingSentBeforeFence(); }

    // A cash table of 9 with the local player at 3 and others at 0 and 5.
    static VTexasGameTableSnapshot CashTable() { return Table(9, 3, {0, 5}); }
    // The local seat's entry plays the current hand.
    static void InTheHand(VTexasGameTableSnapshot& s) {
        for (VTexasGamePlayerData& p : s.Players)
            if (p.Slot == s.LocalSlot) p.Playing = true;
        s.StateType = 3;
    }

    // ---- the controls ----
    static stage::Node* Controls() { return View()->GetRootPanel(); }
    static stage::ui::Button* Button(const std::string& name) {
        return stage::test::find<stage::ui::Button>(Controls(), name);
    }
    static void OpenMenu() { stage::test::click(Button("btn_menu")); }
    // A menu entry, wherever it is now (the list or the parking place).
    static stage::ui::Button* Entry(const std::string& name) {
        return dynamic_cast<stage::ui::Button*>(View()->GetMenu()->findDescendantByName(name));
    }
    static void ClickEntry(const std::string& name) { stage::test::click(Entry(name)); }
    static std::vector<std::string> MenuNames() {
        std::vector<std::string> names;
        for (stage::ui::Widget* item : View()->GetMenuList()->getItems()) names.push_back(item->getName());
        return names;
    }
    static bool Shown(stage::Node* parent, const std::string& name) {
        stage::Node* child = parent ? parent->getChildByName(name) : nullptr;
        return child && child->isVisible();
    }
    static int Clicks() { return Played(VAudio::kClickSound); }

    std::unique_ptr<VFakeClockScope> clock;
    std::unique_ptr<VSessionPeer> peer;
    std::vector<int> tabs;
};
