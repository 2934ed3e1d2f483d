// The tutorial's play button against the local server in-process: the app boots and logs in as the
// packaged guest, the lobby's guide button starts the tutorial, the script is played to its end, and
// the play button's quick start lands at a real table of the server, which takes the tutorial away.
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "App/AppDelegate.h"
#include "App/VGame.h"
#include "Core/VDeploySettings.h"
#include "Lobby/VDailyRewardsView.h"
#include "Modules/VLoginModule.h"
#include "TutorialFixture.h"
#include "VLocalServer.h"
#include "VServerConfig.h"
#include "VServerLobby.h"
#include "VServerTables.h"

namespace {

constexpr const char* kSalt = "tutorial-salt-017";  // 17 characters, a test value only
constexpr const char* kGuest = "guid-test-device";  // player 1001 of the packaged lobby data

class TutorialAgainstServer : public ::testing::Test {
protected:
    void SetUp() override {
        stage::test::resetUi();
        stage::test::useResources(APP_RESOURCES);
        VDeploySettings& deploy = VDeploySettings::Inst();
        deploy.Reset();
        deploy.Set(VDeploySettings::kLoginSignSalt, kSalt);
        deploy.Set(VDeploySettings::kServerAddress, "127.0.0.1");
        stage::Settings::getInstance()->setStringForKey("DeviceGuid", kGuest);
        stage::Settings::getInstance()->setStringForKey("DeviceName", "test phone");
        VHallModule::Inst()->mQuickStart = false;

        server = std::make_unique<VLocalServer>(kSalt, [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(mLinesMutex);
            mLines.push_back(line);
        });
        std::string error;
        VServerConfig config;
        ASSERT_TRUE(VLoadServerConfig(VT_LOCALSERVER_ROOMS, config, error)) << error;
        config.timing.turnSeconds = 60;
        config.timing.botSeconds = 0.5;
        tables = std::make_unique<VServerTables>(*server, std::move(config));
        tables->SetSeed(5);
        ASSERT_TRUE(lobbyData.Load(VT_LOBBY_DATA, &error)) << error;
        lobbyData.Attach(*server);
        ASSERT_TRUE(server->Listen(0, &error)) << error;
        deploy.Set(VDeploySettings::kServerPort, std::to_string(server->Port()));
        mThread = std::thread([this] { server->Run(); });

        ASSERT_TRUE(app.launch());
        ASSERT_TRUE(Pump([] { return VGame::Inst()->GetSession()->IsConnected(); }));
        VLoginModule::Inst()->LoginGuest();
        ASSERT_TRUE(
            Pump([] { return VHallView::mControl.GetView() && VLocalPlayer::Inst()->GetAccountId() == 1001; },
                 60));
        // The daily rewards open after the login; they are another screen's.
        Pump([] { return VDailyRewardsView::mControl.GetView() != nullptr; }, 2);
        VHallModule::Inst()->CloseSignView();
        Pump([] { return false; }, 0.1);
    }
    void TearDown() override {
        VGameView::mControl.CloseView();
        VGame::Inst()->Stop();
        server->Stop();
        if (mThread.joinable()) mThread.join();
        tables.reset();
        VDeploySettings::Inst().Reset();
        stage::test::resetUi();
    }

    // Frames of 25 ms, the fake clock moving with them, until `done` holds; the wait is for the
    // network threads, bounded in real time.
    template <class F>
    bool Pump(F done, double realSeconds = 10) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (std::chrono::steady_clock::now() < end) {
            VClock::AdvanceSeconds(0.025);
            stage::Director::getInstance()->step(0.025f);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    int Count(const std::string& needle) {
        std::lock_guard<std::mutex> lock(mLinesMutex);
        int n = 0;
        for (const std::string& line : mLines) n += line.find(needle) != std::string::npos;
        return n;
    }
    static VTutorialView* Tutorial() {
        return dynamic_cast<VTutorialView*>(RunningScene()->getChildByName(VTutorialView::kName));
    }
    // The script played to its end on the frame clock alone: it needs no server, and the session's
    // clock stands still meanwhile, so no heartbeat falls due.
    static bool PlayToTheEnd(VTutorialView* t) {
        for (int guard = 0; guard < VTutorialView::kStepCount && !t->GetPlayButton()->isVisible(); ++guard) {
            const int ran = t->GetStep() - 1;
            const ScriptStep& s = Script()[static_cast<size_t>(ran)];
            bool ok = true;
            switch (s.move) {
                case Move::Next:
                    ok = stage::test::click(t->GetNextButton());
                    break;
                case Move::Call:
                    ok = stage::test::click(t->GetCallButton());
                    break;
                case Move::Raise:
                    ok = stage::test::click(t->GetRaiseButton());
                    break;
                case Move::Confirm:
                    ok = stage::test::moveSlider(t->GetSlider(), 690) &&
                         stage::test::click(t->GetConfirmButton());
                    break;
                case Move::Timer:
                    stage::test::step(s.seconds);
                    break;
                case Move::End:
                    ok = false;
                    break;
            }
            if (!ok) return false;
        }
        return t->GetPlayButton()->isVisible();
    }

    VFakeClockScope clock{1800000000};
    stage::test::TempWritableFolder folder;
    AppDelegate app;
    std::unique_ptr<VLocalServer> server;
    std::unique_ptr<VServerTables> tables;
    VServerLobby lobbyData;

private:
    std::mutex mLinesMutex;
    std::vector<std::string> mLines;
    std::thread mThread;
};

TEST_F(TutorialAgainstServer, ThePlayButtonEndsAtARealTableWhichTakesTheTutorialAway) {
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        VHallView* lobby = VHallView::mControl.GetView();
        ASSERT_NE(lobby, nullptr);
        ASSERT_TRUE(stage::test::click(lobby, "main_scene/Panel_root/Panel_center/Button_guide"));
        VTutorialView* t = Tutorial();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(VHallView::mControl.GetView(), nullptr);
        EXPECT_EQ(VLocalPlayer::Inst()->GetState(), PlayerState_Guide);
        ASSERT_TRUE(PlayToTheEnd(t));
        if (run == 2) {
            // The second time the player leaves instead, back to the lobby.
            ASSERT_TRUE(stage::test::click(t->GetExitButton()));
            EXPECT_EQ(Tutorial(), nullptr);
            EXPECT_NE(VHallView::mControl.GetView(), nullptr);
            EXPECT_EQ(VLocalPlayer::Inst()->GetState(), PlayerState_Hall);
            continue;
        }

        const int enters = Count("CSPPlayerGameEnter");
        ASSERT_TRUE(stage::test::click(t->GetPlayButton()));
        EXPECT_TRUE(VHallModule::Inst()->mQuickStart);
        ASSERT_TRUE(Pump([] { return VGameView::mControl.GetView() != nullptr; }));
        EXPECT_EQ(Tutorial(), nullptr);  // t is gone
        EXPECT_EQ(Count("CSPRoomTemplateList"), 1);
        EXPECT_EQ(Count("CSPPlayerGameEnter"), enters + 1);
        EXPECT_EQ(VLocalPlayer::Inst()->GetState(), PlayerState_Game);
        EXPECT_EQ(VHallView::mControl.GetView(), nullptr);
        // Only the real table's screen listens to the table module now.
        EXPECT_EQ(VGameModule::Inst()->mPreFlopEvent.Size(), 1u);
        VGameView* table = VGameView::mControl.GetView();
        EXPECT_EQ(table->getParent(), RunningScene());
        EXPECT_GE(table->GetPlayerViews().size(), 5u);

        // Back to the lobby through the server, for the second run.
        VGameModule::Inst()->MsgLeaveGame();
        ASSERT_TRUE(Pump([] { return VHallView::mControl.GetView() != nullptr; }));
        EXPECT_EQ(VGameView::mControl.GetView(), nullptr);
        EXPECT_EQ(VLocalPlayer::Inst()->GetState(), PlayerState_Hall);
    }
}

}  // namespace
