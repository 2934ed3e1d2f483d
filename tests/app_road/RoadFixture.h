#pragma once
// A fresh app over the packaged resources, a temporary writable folder with a stored device identity,
// test deployment settings and, on demand, the local game server on its own thread.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "App/AppDelegate.h"
#include "App/VGame.h"
#include "Core/VDeploySettings.h"
#include "Core/VLocalize.h"
#include "Stage/Director.h"
#include "Stage/Scene.h"
#include "Stage/Settings.h"
#include "Stage/Testing/UITesting.h"
#include "VLocalServer.h"

class RoadFixture : public ::testing::Test {
protected:
    static constexpr const char* kSalt = "test-salt-0123456";  // 17 characters
    static constexpr const char* kDeviceGuid = "guid-test-device";
    static constexpr const char* kDeviceName = "test phone";

    void SetUp() override {
        stage::test::resetUi();
        stage::test::useResources(APP_RESOURCES);
        VDeploySettings& deploy = VDeploySettings::Inst();
        deploy.Reset();
        deploy.Set(VDeploySettings::kLoginSignSalt, kSalt);
        deploy.Set(VDeploySettings::kServerAddress, "127.0.0.1");
        SeedIdentity();
    }

    void TearDown() override {
        VGame::Inst()->Stop();
        StopServer();
        VDeploySettings::Inst().Reset();
        // Whatever the app left on the scene goes before the process ends.
        stage::test::resetUi();
    }

    static void SeedIdentity() {
        stage::Settings::getInstance()->setStringForKey("DeviceGuid", kDeviceGuid);
        stage::Settings::getInstance()->setStringForKey("DeviceName", kDeviceName);
    }

    // The local server on a free port, which the deployment settings then name.
    void StartServer() {
        server = std::make_unique<VLocalServer>(kSalt, [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(mLinesMutex);
            mLines.push_back(line);
        });
        std::string error;
        ASSERT_TRUE(server->Listen(0, &error)) << error;
        VDeploySettings::Inst().Set(VDeploySettings::kServerPort, std::to_string(server->Port()));
        mServerThread = std::thread([this] { server->Run(); });
    }
    void StopServer() {
        if (!server) return;
        server->Stop();
        if (mServerThread.joinable()) mServerThread.join();
        server.reset();
    }
    std::vector<std::string> ServerLines() {
        std::lock_guard<std::mutex> lock(mLinesMutex);
        return mLines;
    }
    int CountServer(const std::string& needle) {
        int n = 0;
        for (const std::string& line : ServerLines())
            if (line.find(needle) != std::string::npos) ++n;
        return n;
    }

    bool Launch() { return app.launch(); }

    // Frames of 25 ms until `done` holds; the wait is for the network threads, bounded in real time.
    template <class F>
    bool PumpUntil(F done, double realSeconds = 10) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (std::chrono::steady_clock::now() < end) {
            stage::Director::getInstance()->step(0.025f);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Frames for a while of real time, for "nothing more happens" checks.
    void PumpFor(double realSeconds) {
        PumpUntil([] { return false; }, realSeconds);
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

    stage::test::TempWritableFolder folder;
    AppDelegate app;
    std::unique_ptr<VLocalServer> server;

private:
    std::mutex mLinesMutex;
    std::vector<std::string> mLines;
    std::thread mServerThread;
};
