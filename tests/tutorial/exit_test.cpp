// Leaving the tutorial: the exit button works at every step, also while a step's timer or the table's
// own delayed steps are pending; it leaves no screen, timer, listener or signal behind and reopens the
// lobby with the local player in the lobby state. A second run plays exactly as the first.
#include "TutorialFixture.h"

namespace {

class TutorialExit : public TutorialFixture {
protected:
    // Leaves through the mask's exit button and checks what is left.
    void ExitAndCheck(VTutorialView* t, const Holdings& before) {
        const int clicks = Played(VAudio::kClickSound);
        ASSERT_TRUE(stage::test::click(t->GetExitButton()));
        EXPECT_EQ(Played(VAudio::kClickSound), clicks + 1);
        EXPECT_EQ(RunningScene()->getChildByName(VTutorialView::kName), nullptr);
        ASSERT_NE(VHallView::mControl.GetView(), nullptr);
        EXPECT_EQ(VLocalPlayer::Inst()->GetState(), PlayerState_Hall);
        // The lobby saw the lobby state as it opened: its music plays.
        EXPECT_EQ(stage::AudioEngine::getInstance()->getCurrentMusic(), VAudio::kHallMusic);
        // The reopened lobby's switch is all that is sent.
        EXPECT_EQ(Sent(), std::vector<std::string>{"CSPSetInviteBlock"});
        stage::test::stepFrames(2);
        EXPECT_EQ(Hold(), before) << "before " << before.Text() << "; after " << Hold().Text();
        // A pending step died with the layer.
        stage::test::step(12);
        EXPECT_EQ(Hold(), before) << "before " << before.Text() << "; after " << Hold().Text();
        EXPECT_EQ(VLocalPlayer::Inst()->GetState(), PlayerState_Hall);
    }

    // One line per step of a whole run: the step, the pot, the seats' chips and bets, the board and
    // which of the tutorial's buttons are live.
    std::vector<std::string> Trace(VTutorialView* t) {
        std::vector<std::string> lines;
        for (int guard = 0; guard < VTutorialView::kStepCount; ++guard) {
            std::string line = std::to_string(Ran(t)) + " " + PotLabel(t);
            for (VPlayerView* seat : t->GetTable()->GetPlayerViews())
                line += " | " + std::to_string(seat->GetSlot()) + ":" + ChipsShown(t, seat->GetSlot()) + "/" +
                        BetShown(t, seat->GetSlot()) + "/" + std::to_string(seat->GetPlayerDown());
            for (const std::string& card : Faces(t->GetTable()->GetCommonCards())) line += " " + card;
            line += " next=" + std::to_string(t->GetNextButton()->isEnabled()) +
                    " call=" + std::to_string(t->GetCallButton()->isEnabled()) +
                    " raise=" + std::to_string(t->GetRaiseButton()->isEnabled());
            lines.push_back(line);
            if (Ran(t) == 43) break;
            Advance(t);
            if (HasFatalFailure()) break;
        }
        return lines;
    }
};

TEST_F(TutorialExit, TheExitButtonLeavesNothingBehindAtAnyStep) {
    struct Case {
        int step;       // the step that just ran
        double waited;  // seconds into its timer (or the table's delayed steps)
        const char* what;
    };
    const Case cases[] = {
        {0, 0, "the first tip"},
        {2, 1.0, "the sit-down, its timer pending"},
        {3, 0.05, "the deal in flight"},
        {6, 0, "the player's turn, the countdown ring running"},
        {13, 0.2, "the flop in flight"},
        {18, 1.0, "a fold, its timer pending"},
        {36, 0, "the raise panel open"},
        {40, 0.1, "the chips flying to the pot"},
        {42, 2.5, "the result's pay-out and reset pending"},
        {43, 0, "the last tip"},
    };
    const Holdings before = Hold();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("at step ") + std::to_string(c.step) + ": " + c.what);
        VTutorialView* t = StartFromLobby();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(VLocalPlayer::Inst()->GetState(), PlayerState_Guide);
        RunTo(t, c.step);
        ASSERT_FALSE(HasFatalFailure());
        if (c.waited > 0) stage::test::step(c.waited);
        ASSERT_EQ(Ran(t), c.step);
        ExitAndCheck(t, before);
        ASSERT_FALSE(HasFatalFailure());
    }
}

TEST_F(TutorialExit, ASecondRunPlaysAsTheFirst) {
    VTutorialView* t = StartFromLobby();
    ASSERT_NE(t, nullptr);
    const std::vector<std::string> first = Trace(t);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(first.size(), static_cast<size_t>(VTutorialView::kStepCount));
    ASSERT_TRUE(stage::test::click(t->GetExitButton()));
    Sent();

    t = StartFromLobby();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Ran(t), 0);
    EXPECT_EQ(Trace(t), first);
}

}  // namespace
