#pragma once
// Two ways to drive the reward and help screens on the stand-in:
// - ScreenFixture: the packaged resources on an empty running scene; the tests raise the modules'
//   signals and set the local player themselves.
// - ServerFixture: the whole app booted against the local game server in-process (its packaged
//   lobby data), logged in as the guest; the screens are added to the running scene as the lobby
//   adds them, and every request reaches the server.
// Both measure what a screen leaves behind: listeners, running actions, nodes and signal slots.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Core/VLocalPlayer.h"
#include "Core/VLocalize.h"
#include "Lobby/VDailyRewardsView.h"
#include "Lobby/VHallView.h"
#include "Lobby/VHelpPage.h"
#include "Lobby/VShopOpener.h"
#include "Modules/VExtraModule.h"
#include "Modules/VHallModule.h"
#include "Modules/VLoginModule.h"
#include "Modules/VMallModule.h"
#include "Stage/ActionManager.h"
#include "Stage/Audio.h"
#include "Stage/Director.h"
#include "Stage/Events.h"
#include "Stage/Scene.h"
#include "Stage/Settings.h"
#include "Stage/Testing/TestDriver.h"
#include "Stage/Testing/UITesting.h"
#include "Stage/UI/UI.h"
#include "VAppAgainstServer.h"

// What is registered anywhere a screen could leave something: the dispatcher's listeners, the
// running actions, the running scene's children and the module signals the screens listen to.
struct Footprint {
    size_t listeners = 0, actions = 0, sceneChildren = 0;
    size_t signAwards = 0, signResult = 0, vipList = 0, luckData = 0, luckDraw = 0;

    static Footprint Now() {
        stage::Director* d = stage::Director::getInstance();
        Footprint f;
        f.listeners = d->getEventDispatcher()->getListenerCount();
        f.actions = d->getActionManager()->getNumberOfRunningActions();
        f.sceneChildren = d->getRunningScene() ? d->getRunningScene()->getChildrenCount() : 0;
        f.signAwards = VHallModule::Inst()->mSignAwardListEvent.Size();
        f.signResult = VHallModule::Inst()->mSignResultEvent.Size();
        f.vipList = VMallModule::Inst()->mVipTemplateListEvent.Size();
        f.luckData = VMallModule::Inst()->mLuckDrawDataEvent.Size();
        f.luckDraw = VMallModule::Inst()->mDoLuckDrawResponseEvent.Size();
        return f;
    }
    bool operator==(const Footprint& o) const {
        return listeners == o.listeners && actions == o.actions && sceneChildren == o.sceneChildren &&
               signAwards == o.signAwards && signResult == o.signResult && vipList == o.vipList &&
               luckData == o.luckData && luckDraw == o.luckDraw;
    }
};

inline std::ostream& operator<<(std::ostream& out, const Footprint& f) {
    return out << "listeners " << f.listeners << ", actions " << f.actions << ", scene children "
               << f.sceneChildren << ", signals " << f.signAwards << "/" << f.signResult << "/" << f.vipList
               << "/" << f.luckData << "/" << f.luckDraw;
}

// A stand-in for the shop screen: a named layer, and the tabs the shop module was asked for.
class ShopStandIn {
public:
    static constexpr const char* kName = "ShopStandIn";
    ShopStandIn() {
        VShopOpener::SetCreator([] {
            stage::Layer* shop = stage::Layer::create();
            shop->setName(kName);
            return shop;
        });
        VMallModule::Inst()->mChangeMallTabEvent.Add([this](int tab) { tabs.push_back(tab); }, this);
    }
    ~ShopStandIn() {
        VMallModule::Inst()->mChangeMallTabEvent.Remove(this);
        VShopOpener::SetCreator(nullptr);
    }
    ShopStandIn(const ShopStandIn&) = delete;
    ShopStandIn& operator=(const ShopStandIn&) = delete;
    std::vector<int> tabs;
};

namespace reward_test {

inline stage::Scene* RunningScene() {
    return stage::Director::getInstance()->getRunningScene();
}
inline const std::string& Text(const char* key) {
    return VLocalize::Inst()->GetText(key);
}

// The string of a plain or bitmap-font label; "<none>" when there is no label there.
inline std::string LabelText(stage::Node* root, const std::string& path) {
    stage::Node* node = root ? root->getChildByPath(path) : nullptr;
    if (auto* t = dynamic_cast<stage::ui::Text*>(node)) return t->getString();
    if (auto* b = dynamic_cast<stage::ui::TextBMFont*>(node)) return b->getString();
    return "<none>";
}
inline bool Shown(stage::Node* root, const std::string& path) {
    stage::Node* node = root ? root->getChildByPath(path) : nullptr;
    return node && node->isVisible();
}

// The message boxes on the running scene, oldest first, and their parts.
constexpr const char* kBoxLabel = "Panel_root/Panel_center/Image_bg/Label";
inline std::vector<stage::Node*> Boxes() {
    std::vector<stage::Node*> found;
    if (!RunningScene()) return found;
    for (stage::Node* child : RunningScene()->getChildren())
        if (stage::test::find<stage::ui::Text>(child, kBoxLabel)) found.push_back(child);
    return found;
}
inline std::string BoxText(stage::Node* box) {
    return LabelText(box, kBoxLabel);
}
inline bool BoxIsSingle(stage::Node* box) {
    return Shown(box, "Panel_root/Panel_center/Image_bg/Panel_Single");
}
inline bool AnswerBox(stage::Node* box, bool yes) {
    if (BoxIsSingle(box))
        return stage::test::click(box, "Panel_root/Panel_center/Image_bg/Panel_Single/Button_sure_single");
    return stage::test::click(box, std::string("Panel_root/Panel_center/Image_bg/Panel_Both/") +
                                       (yes ? "Button_sure" : "Button_cancel"));
}

// The reward popups ("csb/congratulations.csb") on the running scene, oldest first, as
// "<picture> <amount>", e.g. "Images/item_big_1.png X1500".
inline std::vector<std::string> RewardPopups() {
    std::vector<std::string> found;
    if (!RunningScene()) return found;
    for (stage::Node* child : RunningScene()->getChildren()) {
        auto* image = stage::test::find<stage::ui::ImageView>(child, "Panel_1/Image_6");
        if (!image || child->getName() != "congratulations") continue;
        found.push_back(image->getRenderFile() + " " + LabelText(child, "Panel_1/BitmapFontLabel_1"));
    }
    return found;
}

// The scene's child of that class and name, or null.
template <class T>
T* OnScene(const char* name) {
    return RunningScene() ? dynamic_cast<T*>(RunningScene()->getChildByName(name)) : nullptr;
}

inline size_t ClickSounds() {
    size_t n = 0;
    for (const std::string& path : stage::AudioEngine::getInstance()->playedEffects())
        n += path == "sound/ui_button.mp3";
    return n;
}

// The view controls' screens go before the engine is reset, which would free them behind the
// controls' backs.
inline void CloseControlledScreens() {
    if (VDailyRewardsView::mControl.GetView()) VDailyRewardsView::mControl.CloseView();
    if (VHelpPage::mControl.GetView()) VHelpPage::mControl.CloseView();
}

}  // namespace reward_test

class ScreenFixture : public ::testing::Test {
protected:
    void SetUp() override {
        stage::test::resetUi();
        // These dialogs are opened on a stand-in lobby layer: the real lobby screen stays shut.
        VHallModule::Inst()->mOpenHallViewEvent.Remove(&VHallView::mControl);
        VHallModule::Inst()->mCloseHallViewEvent.Remove(&VHallView::mControl);
        stage::test::useResources(APP_RESOURCES);
        scene = stage::test::runEmptyScene();
        ASSERT_TRUE(VLocalize::Inst()->Init());
        stage::Settings::getInstance()->setBoolForKey("Effect", true);
        VLocalPlayer::Inst()->SetData(VPlayerData());
        VLocalPlayer::Inst()->SetState(PlayerState_Hall);
        stage::test::stepFrames(1);  // the scene's own autoreleased objects settle
        before = Footprint::Now();
    }
    void TearDown() override {
        reward_test::CloseControlledScreens();
        VLocalPlayer::Inst()->SetData(VPlayerData());
        stage::test::resetUi();
    }
    // Frames until the pool has let go of what the screen dropped.
    static Footprint Settled() {
        stage::test::stepFrames(2);
        return Footprint::Now();
    }

    stage::test::TempWritableFolder folder;
    stage::Scene* scene = nullptr;
    Footprint before;
};

class ServerFixture : public VAppAgainstServer {
protected:
    static constexpr const char* kSalt = "reward-test-salt1";
    static constexpr const char* kGuest = "guid-test-device";  // player 1001 of the packaged lobby data

    ServerFixture() {
        options.salt = kSalt;
        options.deviceGuid = kGuest;
        options.lobbyData = true;
    }
    void SetUp() override {
        // These dialogs are opened on a stand-in lobby layer: the real lobby screen stays shut.
        VHallModule::Inst()->mOpenHallViewEvent.Remove(&VHallView::mControl);
        VHallModule::Inst()->mCloseHallViewEvent.Remove(&VHallView::mControl);
        VAppAgainstServer::SetUp();
        if (HasFatalFailure()) return;
        // The launch wrote the first-run settings; the click sound is on.
        stage::Settings::getInstance()->setBoolForKey("Effect", true);
    }
    void TearDown() override {
        reward_test::CloseControlledScreens();
        VAppAgainstServer::TearDown();
    }

    // Logs in as the guest and waits for the player data and the sign-in award list, which the
    // lobby module asks for by itself for a player who has not signed today.
    void LoginGuest() {
        ASSERT_TRUE(LogInPackagedGuest(kLoginPatience));
        PumpFor(0.1);
    }

    // A login under a sanitizer on a loaded machine can take a while; the bound only catches a hang.
    static constexpr double kLoginPatience = 60;
    // Until the server has logged `count` packets of that name from the client and every answer
    // is in (the waiting overlay is gone), then a little longer for what follows in the burst.
    bool PumpUntilReceived(const std::string& packet, int count) {
        const bool got = Pump([&] { return Received(packet) >= count && !Waiting(); });
        PumpFor(0.1);
        return got;
    }
    // How many packets of exactly that name the server received.
    int Received(const std::string& packet) {
        int n = 0;
        for (const std::string& line : Lines()) {
            if (line.compare(0, 5, "recv ") != 0) continue;
            const size_t name = line.find(' ', 5);
            if (name == std::string::npos) continue;
            const size_t end = line.find_first_of(" :{(", name + 1);
            n += line.compare(name + 1, end == std::string::npos ? std::string::npos : end - name - 1,
                              packet) == 0;
        }
        return n;
    }
};
