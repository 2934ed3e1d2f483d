#pragma once
// The settings, rankings and mail screens as the lobby opens them: added to a layer that plays the
// lobby screen. ScreensFixture runs them on an empty scene over the packaged resources, with the
// lobby module's signals raised by hand; ServerScreens boots the whole app against the local game
// server in-process, logs in as the packaged guest and lets the screens' requests reach the
// server's lobby data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "App/VGame.h"
#include "Core/VAudio.h"
#include "Core/VLocalPlayer.h"
#include "Core/VLocalize.h"
#include "Lobby/VHallView.h"
#include "Lobby/VMailView.h"
#include "Lobby/VRankListView.h"
#include "Lobby/VSettingView.h"
#include "Modules/VGameModule.h"
#include "Modules/VHallModule.h"
#include "Modules/VLoginModule.h"
#include "Stage/ActionManager.h"
#include "Stage/Audio.h"
#include "Stage/Director.h"
#include "Stage/Events.h"
#include "Stage/Scene.h"
#include "Stage/Scheduler.h"
#include "Stage/Settings.h"
#include "Stage/Testing/UITesting.h"
#include "UI/VLoading.h"
#include "VAppAgainstServer.h"
#include "VRawLoginClient.h"

// Click sounds played so far.
inline int ClickSounds() {
    int n = 0;
    for (const std::string& effect : stage::AudioEngine::getInstance()->playedEffects())
        n += effect == VAudio::kClickSound;
    return n;
}

// What a screen may leave behind once it is gone: engine listeners, running actions, queued
// main-thread work, the lobby module's subscribers and the lobby's children.
struct Leftovers {
    size_t listeners, actions, queued, subscribers, children;

    static Leftovers Of(const stage::Node* lobby) {
        stage::Director* d = stage::Director::getInstance();
        const VHallModule* h = VHallModule::Inst();
        return {d->getEventDispatcher()->getListenerCount(),
                d->getActionManager()->getNumberOfRunningActions(),
                d->getScheduler()->pendingMainThreadFunctions(),
                h->mRankListEvent.Size() + h->mPlayerInfoEvent.Size() + h->mMailListEvent.Size() +
                    h->mMailReadEvent.Size() + h->mMailItemEvent.Size(),
                lobby->getChildrenCount()};
    }
    bool operator==(const Leftovers& o) const {
        return listeners == o.listeners && actions == o.actions && queued == o.queued &&
               subscribers == o.subscribers && children == o.children;
    }
};

inline std::ostream& operator<<(std::ostream& os, const Leftovers& l) {
    return os << "{listeners " << l.listeners << ", actions " << l.actions << ", queued " << l.queued
              << ", subscribers " << l.subscribers << ", children " << l.children << "}";
}

// Widgets of a screen by path under its scene file's root (the screen's only child).
template <class T = stage::Node>
T* Widget(stage::Node* screen, const std::string& path) {
    if (!screen || screen->getChildrenCount() == 0) return nullptr;
    return stage::test::find<T>(screen->getChildren()[0], path);
}

// The lobby screen's part, played by a named layer on the running scene, and its buttons: each adds
// its screen to that layer.
class LobbyStandIn {
protected:
    VSettingView* OpenSettings() {
        VSettingView* view = VSettingView::create();
        if (view) lobby->addChild(view);
        return view;
    }
    VRankListView* OpenRankings() {
        VRankListView* view = VRankListView::create();
        if (!view) return nullptr;
        lobby->addChild(view);
        VHallModule::Inst()->RequestRank(ERankType_TotalGold);
        NoAnswerComing();
        return view;
    }
    VMailView* OpenMail() {
        VHallModule* h = VHallModule::Inst();
        if (h->GetNewMailNum() > 0) h->RequestMailList();
        NoAnswerComing();
        VMailView* view = VMailView::create();
        if (!view) return nullptr;
        lobby->addChild(view);
        if (h->GetNewMailNum() < 1) h->mMailListEvent(h->GetMailList());
        return view;
    }

    // Without a server a request's overlay would wait for ever, covering the screens.
    static void NoAnswerComing() {
        if (!VGame::Inst()->GetSession()->IsConnected()) VLoading::Hide();
    }

    stage::Node* Child(const char* name) const { return lobby->getChildByName(name); }

    stage::Scene* scene = nullptr;
    stage::Layer* lobby = nullptr;
};

class ScreensFixture : public ::testing::Test, public LobbyStandIn {
protected:
    void SetUp() override {
        stage::test::resetUi();
        stage::test::useResources(APP_RESOURCES);
        // These screens are opened on a stand-in lobby layer: the real lobby screen stays shut.
        VHallModule::Inst()->mOpenHallViewEvent.Remove(&VHallView::mControl);
        VHallModule::Inst()->mCloseHallViewEvent.Remove(&VHallView::mControl);
        scene = stage::test::runEmptyScene();
        ASSERT_TRUE(VLocalize::Inst()->Init());
        lobby = stage::Layer::create();
        lobby->setName("VHallView");
        scene->addChild(lobby);
        VLocalPlayer::Inst()->SetState(PlayerState_Hall);
    }
    void TearDown() override {
        VRankListView::SetProfileOpener(nullptr);
        stage::test::resetUi();
    }

    stage::test::TempWritableFolder folder;
};

// A connection of its own to the local server: another player's phone.
using OtherPhone = VRawLoginClient;

class ServerScreens : public VAppAgainstServer, public LobbyStandIn {
protected:
    static constexpr const char* kSalt = "screen-test-salt1";  // 17 characters
    static constexpr const char* kGuest = "guid-test-device";  // player 1001 of the lobby data

    ServerScreens() {
        options.salt = kSalt;
        options.deviceGuid = kGuest;
        options.storePublicKey = "MIIBtestkey";
        // The Java side's measure of what fits, as the app's bitmap class answers it.
        options.measureTexts = true;
        options.lobbyData = true;
    }
    void SetUp() override {
        // These screens are opened on a stand-in lobby layer: the real lobby screen stays shut.
        VHallModule::Inst()->mOpenHallViewEvent.Remove(&VHallView::mControl);
        VHallModule::Inst()->mCloseHallViewEvent.Remove(&VHallView::mControl);
        VHallModule::Inst()->mOpenHallViewEvent.Add([this] { OpenLobby(); }, this);
        VHallModule::Inst()->mCloseHallViewEvent.Add([this] { CloseLobby(); }, this);
        VAppAgainstServer::SetUp();
        if (HasFatalFailure()) return;
        scene = RunningScene();
        ASSERT_TRUE(scene);
        ASSERT_TRUE(VLocalize::Inst()->Init());
    }
    void TearDown() override {
        VHallModule::Inst()->mOpenHallViewEvent.Remove(this);
        VHallModule::Inst()->mCloseHallViewEvent.Remove(this);
        VRankListView::SetProfileOpener(nullptr);
        VAppAgainstServer::TearDown();
    }

    // The lobby screen's part: opened and closed by the lobby module's signals.
    void OpenLobby() {
        if (lobby) return;
        lobby = stage::Layer::create();
        lobby->setName("VHallView");
        scene->addChild(lobby);
    }
    void CloseLobby() {
        if (!lobby) return;
        stage::Layer* closing = lobby;
        lobby = nullptr;
        closing->removeFromParent();
    }

    stage::Node* StartupScreen() const { return scene->getChildByName("VStartupView"); }

    // The guest button of the start-up screen, then the lobby with the player's data.
    bool LoginAsGuest(int accountId) {
        if (!stage::test::click(StartupScreen(), "login_ui/Panel_1/Panel_facebook_login/Button_quick_start"))
            return false;
        if (!Pump([&] { return lobby && VLocalPlayer::Inst()->GetAccountId() == accountId && !Waiting(); },
                  60) ||
            !Settle())
            return false;
        // The daily sign-in popup the lobby opens after a login is not these screens' business.
        VHallModule::Inst()->CloseSignView();
        return Settle();
    }

    // A little longer, for whatever follows an answer in the same burst.
    bool Settle() {
        PumpFor(0.1);
        return true;
    }
    // Until the server has seen `needle` `count` times and the client waits for nothing.
    bool Await(const std::string& needle, int count = 1) {
        return Pump([&] { return Count(needle) >= count && !Waiting(); }) && Settle();
    }
};
