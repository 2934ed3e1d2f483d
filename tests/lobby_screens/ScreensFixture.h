/*
 * Gives the screen tests a known start and the means to act and look. SetUp resets the interface,
 * loads texts and effects, connects the peer and fills the local player; a test then opens the
 * lobby, feeds templates to the hall module and works on nodes found by path. What the client
 * sends is read back from the peer, either as decoded packets or as names through Sent. The
 * player, the settings and the modules are shared by the whole process, so SetUp writes the values
 * tests rely on and TearDown closes the lobby.
 */
#pragma once
// The lobby and its dialogs on a running scene over the packaged resources, with the game object's
// session connected to a loopback peer that names every request sent; server answers are fed to
// the modules' handlers as decoded packets.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Core/VLocalPlayer.h"
#include "Core/VLocalize.h"
#include "Lobby/VCreateSNGTableView.h"
#include "Lobby/VCreateTableView.h"
#include "Lobby/VHallView.h"
#include "Lobby/VMallView.h"
#include "Modules/VHallModule.h"
#include "Modules/VMallModule.h"
#include "Stage/Director.h"
#include "Stage/Log.h"
#include "Stage/Scene.h"
#include "Stage/Settings.h"
#include "Stage/Testing/TestDriver.h"
#include "Stage/Testing/UITesting.h"
#include "Stage/UI/UI.h"
#include "Table/VEffect.h"
#include "UI/VLoading.h"
#include "VPacketCatalogue.h"
#include "VSessionPeer.h"

// Every text on the running scene, boxes and toasts included, depth first.
inline void CollectTexts(stage::Node* node, std::vector<std::string>& out) {
    // Null is accepted, so that a missing scene gives an empty list. Visibility is not looked at:
    // a hidden text is collected like a shown one.
    if (!node) return;
    if (auto* text = dynamic_cast<stage::ui::Text*>(node)) out.push_back(text->getString());
    for (stage::Node* child : node->getChildren()) CollectTexts(child, out);
}

// Compares whole strings with the localized text of the key, so a message with values filled in or
// text added around it does not match.
inline bool Shows(const std::string& key) {
    std::vector<std::string> texts;
    CollectTexts(stage::Director::getInstance()->getRunningScene(), texts);
    const std::string& wanted = VLocalize::Inst()->GetText(key);
    for (const std::string& t : texts)
        if (t == wanted) return true;
    return false;
}

inline stage::Scene* RunningScene() {
    return stage::Director::getInstance()->getRunningScene();
}

// The boxes on the running scene ("csb/prompt.csb" instances), oldest first.
inline std::vector<stage::Node*> Boxes() {
    std::vector<stage::Node*> found;
    // A box is known by its label's path, not by name or type. A scene must be running, since it
    // is used without a null check.
    for (stage::Node* child : RunningScene()->getChildren())
        if (stage::test::find(child, "Panel_root/Panel_center/Image_bg/Label")) found.push_back(child);
    return found;
}

inline std::string BoxText(stage::Node* box) {
    auto* label = stage::test::find<stage::ui::Text>(box, "Panel_root/Panel_center/Image_bg/Label");
    // An empty string stands for a missing label as well as for an empty one.
    return label ? label->getString() : "";
}

inline bool AnswerBox(stage::Node* box, bool yes) {
    return stage::test::click(box, std::string("Panel_root/Panel_center/Image_bg/Panel_Both/") +
                                       (yes ? "Button_sure" : "Button_cancel"));
}

// Looks at direct children only and returns the first of the type, or null. A shop opened from a
// dialog is therefore looked up under that dialog, not under the lobby.
template <class T>
T* ChildOf(stage::Node* parent) {
    if (!parent) return nullptr;
    for (stage::Node* child : parent->getChildren())
        if (auto* t = dynamic_cast<T*>(child)) return t;
    return nullptr;
}

class ScreensFixture : public ::testing::Test {
public:
    // The two builders are public and static so that plain functions outside the fixture can make
    // template lists with them. Fields without a parameter keep the defaults of the template type.
    static VRoomTemplate Room(uint32_t id, int seats, int bigBlind, int minBuyin, int maxBuyin) {
        VRoomTemplate t;
        t.RoomTplId = id;
        t.MaxPlayerNum = seats;
        t.BigBlind = bigBlind;
        t.MinBuyin = minBuyin;
        t.MaxBuyin = maxBuyin;
        return t;
    }
    static VSNGTemplate Sng(int id, int seats, int goldFee, int diamondFee, std::vector<int32_t> gold,
                            std::vector<int32_t> diamonds) {
        VSNGTemplate t;
        t.SngTplId = id;
        t.MaxPlayerNum = seats;
        t.GoldFee = goldFee;
        t.DiamondFee = diamondFee;
        t.GoldAwards = std::move(gold);
        t.DiamondAwards = std::move(diamonds);
        return t;
    }

protected:
    void SetUp() override {
        stage::test::resetUi();
        stage::test::useResources(APP_RESOURCES);
        stage::test::runEmptyScene();
        ASSERT_TRUE(VLocalize::Inst()->Init());
        ASSERT_TRUE(VEffect::Inst()->Init());
        ASSERT_TRUE(peer.Connect());
        VPlayerData me;
        // These balances decide which buttons the dialogs offer: 30000 gold, for instance, covers
        // a minimum buy-in of 20000 but not a fee of 50000. Tests that need the other case change
        // them afterwards.
        me.Base.AccountId = 1001;
        me.Base.Name = "Guest 1001";
        me.Base.Gold = 30000;
        me.Base.Diamond = 500;
        me.Base.Ticket = 2;
        me.Base.Level = 3;
        me.Base.Exp = 40;
        me.Base.ExpUpgrade = 300;
        me.Base.VipLevel = 1;
        VLocalPlayer::Inst()->SetData(me);
        VLocalPlayer::Inst()->SetState(PlayerState_Hall);
        VHallModule::Inst()->mQuickStart = false;
        stage::Settings::getInstance()->setBoolForKey("Music", true);
        stage::Settings::getInstance()->setBoolForKey("Effect", true);
        // Cleared last, so that a failing test prints what was logged after the set-up and not
        // lines from it or from earlier tests.
        stage::LogRecorder::clear();
    }
    void TearDown() override {
        if (HasFailure())
            for (const std::string& line : stage::LogRecorder::texts())
                std::printf("log: %s\n", line.c_str());
        VHallModule::Inst()->CloseHallView();
        stage::test::resetUi();
    }

    // The lobby as the module opens it.
    VHallView* OpenLobby() {
        VHallModule::Inst()->OpenHallView();
        VHallView* lobby = VHallView::mControl.GetView();
        Sent();  // the invitation switch it sends when it opens
        return lobby;
    }

    // The names of the requests sent since the last look, in order.
    std::vector<std::string> Sent() {
        std::vector<std::string> names;
        static const unsigned char kFence[] = {6, 0, 0xEE, 0xFE, 0x5A, 0xA5};
        VGame::Inst()->GetSession()->Send(kFence, sizeof(kFence));
        for (;;) {
            const auto bytes = peer.NextPacket();
            // Stops at the marker or when no packet comes, so a lost connection ends the loop too.
            if (!bytes || *bytes == VSessionPeer::Bytes(kFence, kFence + sizeof(kFence))) break;
            // The opcode is in bytes 2 and 3, low byte first; the marker's EE FE would read as
            // 0xFEEE. An opcode the catalogue doesn't know stays "?" in the list, so the number of
            // names still equals the number of packets.
            const unsigned opcode = (*bytes)[2] | ((*bytes)[3] << 8);
            std::string name = "?";
            for (const VPacketInfo& info : kVPacketCatalogue)
                if (info.opcode == opcode) name = info.name;
            names.push_back(name);
        }
        return names;
    }

    static void GiveRoomTemplates(const std::vector<VRoomTemplate>& templates) {
        SCPRoomTemplateList list;
        list.Templates = templates;
        VHallModule::Inst()->HandleRoomTemplateList(&list);
    }
    static void GiveSngTemplates(const std::vector<VSNGTemplate>& templates) {
        SCPSNGTemplates list;
        list.Templates = templates;
        VHallModule::Inst()->HandleSNGTemplates(&list);
    }

    template <class T = stage::Node>
    static T* At(stage::Node* root, const std::string& path) {
        return stage::test::find<T>(root, path);
    }
    // Tries the three text types in turn. A wrong path or type gives a marker with the path in it,
    // so the failed comparison names the node, and a missing node can't pass for an empty label.
    static std::string TextAt(stage::Node* root, const std::string& path) {
        if (auto* t = At<stage::ui::Text>(root, path)) return t->getString();
        if (auto* b = At<stage::ui::TextBMFont>(root, path)) return b->getString();
        if (auto* f = At<stage::ui::TextField>(root, path)) return f->getString();
        return "<missing " + path + ">";
    }
    // A missing node counts as not visible, so a false result does not tell hidden from absent.
    static bool Visible(stage::Node* root, const std::string& path) {
        stage::Node* n = At(root, path);
        return n && n->isVisible();
    }

    // Declared before the peer, so it is created first and removed last.
    stage::test::TempWritableFolder folder;
    VSessionPeer peer;
};
