#pragma once
// The app booted over the packaged resources and logged in as the packaged guest (player 1001)
// against the local server in-process, its lobby data read from the packaged data file; a test may
// add to that data before Boot. Screens are added to a layer on the running scene, as the lobby
// or the table adds them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Core/VLocalPlayer.h"
#include "Core/VLocalize.h"
#include "Lobby/VHallView.h"
#include "Modules/VFriend.h"
#include "Modules/VGameModule.h"
#include "Modules/VHallModule.h"
#include "Modules/VLoginModule.h"
#include "Modules/VMallModule.h"
#include "Packets/VTablePackets.h"
#include "Stage/ActionManager.h"
#include "Stage/Director.h"
#include "Stage/Events.h"
#include "Stage/Scene.h"
#include "Stage/Settings.h"
#include "Stage/Testing/UITesting.h"
#include "Table/VGameView.h"
#include "UI/VLoading.h"
#include "UI/VMessage.h"
#include "UI/VMessageBox.h"
#include "VAppAgainstServer.h"
#include "VRawLoginClient.h"

class ScreensFixture : public VAppAgainstServer {
protected:
    static constexpr const char* kSalt = "screen-test-salt1";  // 17 characters
    static constexpr const char* kGuest = "guid-test-device";  // player 1001 of the packaged data
    static constexpr int kGuestId = 1001;

    ScreensFixture() {
        options.salt = kSalt;
        options.deviceGuid = kGuest;
        // The Java side measures texts on a device; here the stand-in's text metrics answer.
        options.measureTexts = true;
        options.lobbyData = true;
        options.startServer = false;  // Boot starts it, once the test has added to the lobby data
    }

    void SetUp() override {
        // These screens are opened on a stand-in layer: the real lobby and table screens stay shut.
        VHallModule::Inst()->mOpenHallViewEvent.Remove(&VHallView::mControl);
        VHallModule::Inst()->mCloseHallViewEvent.Remove(&VHallView::mControl);
        VGameModule::Inst()->mOpenGameViewEvent.Remove(&VGameView::mControl);
        VGameModule::Inst()->mCloseGameViewEvent.Remove(&VGameView::mControl);
        VAppAgainstServer::SetUp();
        if (HasFatalFailure()) return;
        VMessageBox::mShownEvent.Add([this](const std::string& text) { boxes.push_back(text); }, this);
        VMessage::mShownEvent.Add([this](const std::string& text) { toasts.push_back(text); }, this);
    }
    void TearDown() override {
        VMessageBox::mShownEvent.Remove(this);
        VMessage::mShownEvent.Remove(this);
        VAppAgainstServer::TearDown();
    }

    // A waiting message for the guest, added to the server's data before Boot.
    void AddMessage(int senderId, const std::string& name, int type, int roomId = 0, int bigBlind = 0,
                    int tableType = 0) {
        VMessageList m;
        m.Id = senderId;
        m.Name = name;
        m.Time = 1700000400;
        m.Type = type;
        m.RoomId = static_cast<uint32_t>(roomId);
        m.BigBlind = bigBlind;
        m.TableType = tableType;
        lobby.FindPlayer(kGuestId)->messages.push_back(m);
    }

    // Starts the server, boots the app and logs in as the guest; the lobby's first answers are in.
    void Boot() {
        StartServer();
        if (HasFatalFailure()) return;
        LaunchAndConnect();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(LogInPackagedGuest(kLoginPatience));
        // Whatever the login showed is not the screens' business: the overlay, and the daily
        // sign-in popup the lobby opens after a login.
        Scene()->removeChildByName(VLoading::kName);
        VHallModule::Inst()->CloseSignView();
        PumpFor(0.05);
        boxes.clear();
        toasts.clear();
        opener = stage::Layer::create();
        Scene()->addChild(opener);
    }
    // Joining a table is the table server's: here it is only logged.
    void WireServer() override {
        server->On<CSPPlayerGameEnterEx>([](VLocalServer::Client&, const CSPPlayerGameEnterEx&) {});
    }

    // A login under a sanitizer on a loaded machine can take a while; the bound only catches a hang.
    static constexpr double kLoginPatience = 60;
    // Pumps until the server has logged `needle` `times` times, then a little more for the answer.
    bool PumpUntilServer(const std::string& needle, int times = 1) {
        const bool seen = Pump([&] { return Count(needle) >= times; });
        PumpFor(0.1);
        return seen;
    }

    std::string ServerLog() {
        std::string all;
        for (const std::string& line : Lines()) all += line + "\n";
        return all;
    }

    // Answers the newest box on the scene with its (first) button; false when there is none.
    static bool AnswerBox() {
        const auto& children = Scene()->getChildren();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            if ((*it)->getName() != "prompt") continue;
            stage::Node* bg = stage::test::find(*it, "Panel_root/Panel_center/Image_bg");
            stage::Node* single = stage::test::find(bg, "Panel_Single");
            return single && single->isVisible() ? stage::test::click(single, "Button_sure_single")
                                                 : stage::test::click(bg, "Panel_Both/Button_sure");
        }
        return false;
    }

    static stage::Scene* Scene() { return stage::Director::getInstance()->getRunningScene(); }
    static std::string Text(const char* key) { return VLocalize::Inst()->GetText(key); }

    // What the engine holds for screens: listeners, running actions, the lobby module's signals.
    struct Holdings {
        size_t listeners = 0;
        size_t actions = 0;
        size_t signals = 0;
        size_t sceneChildren = 0;
        size_t openerChildren = 0;
        std::string Text() const {
            return "listeners " + std::to_string(listeners) + ", actions " + std::to_string(actions) +
                   ", signals " + std::to_string(signals) + ", scene children " +
                   std::to_string(sceneChildren) + ", opener children " + std::to_string(openerChildren);
        }
    };
    Holdings Hold() const {
        stage::Director* d = stage::Director::getInstance();
        VHallModule* h = VHallModule::Inst();
        Holdings now;
        now.listeners = d->getEventDispatcher()->getListenerCount();
        now.actions = d->getActionManager()->getNumberOfRunningActions();
        now.signals = h->mFriendListUpdateEvent.Size() + h->mMessageListUpdateEvent.Size() +
                      h->mFriendResponseEvent.Size() + h->mPlayerInfoEvent.Size() +
                      h->mDeleteFriendEvent.Size() + h->mSearchFriendEvent.Size() +
                      h->mChangeNameResultEvent.Size() + h->mChangeSexResultEvent.Size() +
                      h->mChangeFieldSignResultEvent.Size() + h->mPlayerIconUpdateEvent.Size();
        now.sceneChildren = Scene()->getChildren().size();
        now.openerChildren = opener ? opener->getChildren().size() : 0;
        return now;
    }

    VServerLobby& lobby = lobbyData;
    stage::Layer* opener = nullptr;
    std::vector<std::string> boxes;
    std::vector<std::string> toasts;
};

// A second client, logged in with a correct signature and then only listening, so that its player
// is online.
using RawClient = VRawLoginClient;
