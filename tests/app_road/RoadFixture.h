#pragma once
// A fresh app over the packaged resources, a temporary writable folder with a stored device identity,
// test deployment settings and, on demand, the local game server on its own thread (StartServer).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "App/VGame.h"
#include "Core/VLocalize.h"
#include "Stage/Director.h"
#include "Stage/Scene.h"
#include "Stage/Settings.h"
#include "Stage/Testing/UITesting.h"
#include "VAppAgainstServer.h"

class RoadFixture : public VAppAgainstServer {
protected:
    static constexpr const char* kSalt = "test-salt-0123456";  // 17 characters
    static constexpr const char* kDeviceGuid = "guid-test-device";
    static constexpr const char* kDeviceName = "test phone";

    RoadFixture() {
        options.salt = kSalt;
        options.deviceGuid = kDeviceGuid;
        options.deviceName = kDeviceName;
        options.startServer = false;  // a test starts it (StartServer) and launches the app itself
    }

    static void SeedIdentity() {
        stage::Settings::getInstance()->setStringForKey("DeviceGuid", kDeviceGuid);
        stage::Settings::getInstance()->setStringForKey("DeviceName", kDeviceName);
    }

    std::vector<std::string> ServerLines() { return Lines(); }
    int CountServer(const std::string& needle) { return Count(needle); }

    bool Launch() { return app.launch(); }

    // Frames of 25 ms until `done` holds; the wait is for the network threads, bounded in real time.
    template <class F>
    bool PumpUntil(F done, double realSeconds = 10) {
        return Pump(std::move(done), realSeconds);
    }

    static stage::Scene* Scene() { return stage::Director::getInstance()->getRunningScene(); }
    static stage::Node* SceneChild(const char* name) {
        return Scene() ? Scene()->getChildByName(name) : nullptr;
    }
    static bool Connected() { return VGame::Inst()->GetSession()->IsConnected(); }

    // The boxes (and the quit prompt) on the running scene, oldest first.
    static std::vector<stage::Node*> Prompts() {
        std::vector<stage::Node*> found;
        if (!Scene()) return found;
        for (stage::Node* child : Scene()->getChildren())
            if (child->getChildByName("Panel_root")) found.push_back(child);
        return found;
    }
    static std::string LabelOf(stage::Node* prompt) {
        auto* label = stage::test::find<stage::ui::Text>(prompt, "Panel_root/Panel_center/Image_bg/Label");
        return label ? label->getString() : "<no label>";
    }
    static bool IsSingle(stage::Node* prompt) {
        auto* single = stage::test::find(prompt, "Panel_root/Panel_center/Image_bg/Panel_Single");
        return single && single->isVisible();
    }
    static bool Answer(stage::Node* prompt, const std::string& button) {
        const std::string panel = button == "Button_sure_single" ? "Panel_Single/" : "Panel_Both/";
        return stage::test::click(prompt, "Panel_root/Panel_center/Image_bg/" + panel + button);
    }
    static std::string Text(const char* key) { return VLocalize::Inst()->GetText(key); }

    static bool ClickGuest() {
        return stage::test::click(SceneChild("VStartupView"),
                                  "login_ui/Panel_1/Panel_facebook_login/Button_quick_start");
    }
};
