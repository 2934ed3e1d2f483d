// The tutorial's play button against the local server in-process: the app boots and logs in as the
// packaged guest, the lobby's guide button starts the tutorial, the script is played to its end, and
// the play button's quick start lands at a real table of the server, which takes the tutorial away.
#include "TutorialFixture.h"
#include "VAppAgainstServer.h"

namespace {

class TutorialAgainstServer : public VAppAgainstServer {
protected:
    TutorialAgainstServer() {
        options.salt = "tutorial-salt-017";  // 17 characters, a test value only
        options.fakeClockStart = 1800000000;
        options.framesMoveClock = true;
        options.lobbyData = true;
        options.tables = true;
        options.turnSeconds = 60;
        options.botSeconds = 0.5;
        options.seed = 5;
    }
    void SetUp() override {
        VHallModule::Inst()->mQuickStart = false;
        VAppAgainstServer::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(LogInGuestUntil(
            [] { return VHallView::mControl.GetView() && VLocalPlayer::Inst()->GetAccountId() == 1001; },
            60));
        CloseSignPopup();
    }
    void TearDown() override {
        VGameView::mControl.CloseView();
        VAppAgainstServer::TearDown();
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
