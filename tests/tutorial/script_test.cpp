// The tutorial's script: the lobby's guide button starts it over the lobby's place, each of its 44
// steps waits for exactly its own button or timer, the all-in needs the slider at its very end, and
// the table shows the scripted hand: chips, pot, board, shown hands and the result.
#include <unistd.h>

#include <filesystem>
#include <map>

#include "Stage/Files.h"
#include "TutorialFixture.h"
#include "VTexasDefine.h"

namespace {

namespace ui = stage::ui;
using stage::Vec2;

class TutorialScript : public TutorialFixture {
protected:
    // A button the player can press: enabled and shown.
    static bool Live(ui::Button* b) { return b->isEnabled() && b->isEffectivelyVisible(); }
};

const std::map<int, std::string> kTips{{0, "TutorialTips_0"},  {1, "TutorialTips_1"},  {4, "TutorialTips_2"},
                                       {5, "TutorialTips_3"},  {14, "TutorialTips_4"}, {19, "TutorialTips_5"},
                                       {26, "TutorialTips_6"}, {31, "TutorialTips_7"}, {34, "TutorialTips_8"},
                                       {43, "TutorialTips_9"}};

TEST_F(TutorialScript, TheGuideButtonClosesTheLobbyAndPutsTheTutorialOnTheScene) {
    VFriend::Inst()->SetFriendRefreshTime(0);  // an old friend list: the tutorial's table asks again
    VTutorialView* t = StartFromLobby();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(VHallView::mControl.GetView(), nullptr);
    EXPECT_EQ(VLocalPlayer::Inst()->GetState(), PlayerState_Guide);
    EXPECT_EQ(t->getParent(), RunningScene());
    EXPECT_EQ(t->GetTable()->getParent(), t);
    EXPECT_EQ(Played(VAudio::kClickSound), 1);
    EXPECT_EQ(Sent(), std::vector<std::string>{"CSPFriendListUpdate"});  // nothing of the button's own

    // The table's controls under the tutorial's mask, with a tip in the box.
    stage::Node* root = t->GetTable()->GetRootPanel();
    EXPECT_TRUE(t->GetMask()->isVisible());
    EXPECT_TRUE(t->GetMask()->isEnabled());
    EXPECT_TRUE(Visible(root, "nd_toturial_tips"));
    EXPECT_FALSE(Visible(root, "Panel_wifi_and_time"));
    EXPECT_TRUE(Visible(root, "btn_return"));
    EXPECT_FALSE(Visible(root, "btn_shop"));
    EXPECT_FALSE(Visible(root, "btn_chat"));
    EXPECT_FALSE(Visible(root, "nd_rise_ex"));
    EXPECT_FALSE(Visible(root, "nd_bottom_button"));
    EXPECT_FALSE(Visible(t->GetTable()->getChildren()[0], "sp_desk/sp_tableInfo"));
    EXPECT_FALSE(t->GetTable()->GetPointer()->isVisible());
    EXPECT_EQ(PotLabel(t), "POT " + VHelper::GetChipNumShow(0));
    EXPECT_EQ(t->GetTipText()->getString(), VLocalize::Inst()->GetText("TutorialTips_0"));
    EXPECT_FALSE(t->GetPlayButton()->isVisible());
    EXPECT_EQ(t->GetTable()->GetPlayerViews().size(), 0u);  // the table fills at step 2
}

TEST_F(TutorialScript, ATutorialThatCannotBeBuiltLeavesTheLobbyOpen) {
    // The table's controls without the tutorial's exit button: a broken asset.
    std::string controls = stage::FileUtils::getInstance()->getStringFromFile(VGameView::kControlsSceneFile);
    const std::string exitButton = "name=\"Button_exit\"";
    ASSERT_NE(controls.find(exitButton), std::string::npos);
    controls.replace(controls.find(exitButton), exitButton.size(), "name=\"Button_gone\"");
    const std::filesystem::path overlay =
        std::filesystem::temp_directory_path() / ("tutorial-overlay-" + std::to_string(::getpid()));
    std::filesystem::create_directories(overlay / "csb");
    ASSERT_TRUE(stage::FileUtils::getInstance()->writeStringToFile(
        controls, (overlay / VGameView::kControlsSceneFile).string()));
    stage::test::useResources(APP_RESOURCES, {overlay.string() + "/"});

    EXPECT_EQ(StartFromLobby(), nullptr);
    EXPECT_EQ(VHallView::mControl.GetView(), lobby);
    EXPECT_EQ(VLocalPlayer::Inst()->GetState(), PlayerState_Hall);
    EXPECT_EQ(RunningScene()->getChildByName(VTutorialView::kName), nullptr);
    stage::test::stepFrames(1);
    EXPECT_EQ(VGameModule::Inst()->mPreFlopEvent.Size(), 0u);  // its table went with it
    std::filesystem::remove_all(overlay);
}

TEST_F(TutorialScript, TheFortyFourStepsRunInOrderEachWaitingForItsOwnButtonOrTimer) {
    VTutorialView* t = StartFromLobby();
    ASSERT_NE(t, nullptr);
    for (int step = 0; step < VTutorialView::kStepCount; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        ASSERT_EQ(Ran(t), step);
        const ScriptStep& s = Script()[static_cast<size_t>(step)];
        EXPECT_EQ(Live(t->GetNextButton()), s.move == Move::Next);
        EXPECT_EQ(Live(t->GetCallButton()), s.move == Move::Call);
        EXPECT_EQ(Live(t->GetRaiseButton()), s.move == Move::Raise);
        EXPECT_FALSE(Live(t->GetConfirmButton()));  // until the slider reaches its end
        EXPECT_TRUE(Live(t->GetExitButton()));
        EXPECT_EQ(t->GetTable()->GetRisePanel()->isVisible(), s.move == Move::Confirm);
        const auto tip = kTips.find(step);
        if (tip != kTips.end()) {
            EXPECT_NE(VLocalize::Inst()->GetText(tip->second), "unknown");
            EXPECT_EQ(t->GetTipText()->getString(), VLocalize::Inst()->GetText(tip->second));
        }

        // The pointer bounces over the button to press, and only then.
        ui::Button* pointed = s.move == Move::Call    ? t->GetCallButton()
                              : s.move == Move::Raise ? t->GetRaiseButton()
                                                      : nullptr;
        EXPECT_EQ(t->GetPointer()->isVisible(), pointed != nullptr);
        if (pointed) {
            const Vec2 at = t->GetPointer()->getPosition();
            const float top = pointed->getPositionY() + pointed->getCustomSize().height;
            EXPECT_FLOAT_EQ(at.x, pointed->getPositionX());
            EXPECT_GE(at.y, top - 0.01f);
            EXPECT_LE(at.y, top + 21.0f);  // the hop of 20 and its height of 1
            EXPECT_TRUE(t->GetTable()->GetBottomPanel()->isVisible());
        }

        // Every other button is dead: a tap on it lands on the mask.
        for (ui::Button* other : {t->GetNextButton(), t->GetCallButton(), t->GetRaiseButton()}) {
            if (Live(other)) continue;
            stage::test::click(other);
            EXPECT_EQ(Ran(t), step);
        }
        if (s.move == Move::End) break;
        if (s.move == Move::Timer) {
            // Not a frame early.
            stage::test::step(s.seconds - 0.05);
            EXPECT_EQ(Ran(t), step);
            stage::test::step(0.05);
            continue;
        }
        const int clicks = Played(VAudio::kClickSound);
        Advance(t);
        if (HasFatalFailure()) return;
        EXPECT_EQ(Played(VAudio::kClickSound), clicks + 1);
    }
    ASSERT_EQ(Ran(t), 43);
    EXPECT_EQ(t->GetStep(), 0);
    EXPECT_FALSE(t->GetNextButton()->isVisible());
    EXPECT_TRUE(t->GetPlayButton()->isVisible());
    EXPECT_TRUE(t->GetExitButton()->isEnabled());

    // Nothing starts the script again.
    stage::test::click(t->GetNextButton());
    stage::test::step(30);
    EXPECT_EQ(t->GetStep(), 0);
    EXPECT_EQ(t->GetTipText()->getString(), VLocalize::Inst()->GetText("TutorialTips_9"));
    EXPECT_EQ(Sent(), std::vector<std::string>{});  // the tutorial needs no server
}

TEST_F(TutorialScript, TheAllInNeedsTheSliderAtItsVeryEnd) {
    VTutorialView* t = StartFromLobby();
    ASSERT_NE(t, nullptr);
    RunTo(t, 36);
    ASSERT_FALSE(HasFatalFailure());
    ui::Slider* slider = t->GetSlider();
    EXPECT_TRUE(t->GetTable()->GetRisePanel()->isVisible());
    EXPECT_EQ(slider->getMaxPercent(), 690);
    EXPECT_EQ(slider->getPercent(), 0);
    EXPECT_FALSE(t->GetConfirmButton()->isEnabled());
    EXPECT_FALSE(t->GetAllInMark()->isVisible());

    ASSERT_TRUE(stage::test::moveSlider(slider, 689));
    EXPECT_FALSE(t->GetConfirmButton()->isEnabled());
    EXPECT_TRUE(slider->isEnabled());
    EXPECT_FALSE(t->GetAllInMark()->isVisible());
    stage::test::click(t->GetConfirmButton());
    EXPECT_EQ(Ran(t), 36);

    ASSERT_TRUE(stage::test::moveSlider(slider, 690));
    EXPECT_TRUE(t->GetConfirmButton()->isEnabled());
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_TRUE(t->GetAllInMark()->isVisible());
    EXPECT_FALSE(stage::test::moveSlider(slider, 100));  // locked at the end
    EXPECT_EQ(slider->getPercent(), 690);

    // The panel's own background and amount button do nothing here.
    stage::test::click(t->GetTable()->GetRootPanel(), "nd_rise_ex/Button_23");
    stage::test::click(t->GetAllInMark());
    EXPECT_EQ(Ran(t), 36);
    EXPECT_TRUE(t->GetTable()->GetRisePanel()->isVisible());

    ASSERT_TRUE(stage::test::click(t->GetConfirmButton()));
    EXPECT_EQ(Ran(t), 37);
    EXPECT_FALSE(t->GetTable()->GetRisePanel()->isVisible());
    EXPECT_EQ(BetShown(t, 0), VHelper::GetChipNumShow(690));
    EXPECT_EQ(ChipsShown(t, 0), "0");
}

TEST_F(TutorialScript, TheMaskKeepsTheTableItselfOutOfReach) {
    VTutorialView* t = StartFromLobby();
    ASSERT_NE(t, nullptr);
    RunTo(t, 6);  // the player's turn, with the table's bottom panel shown
    ASSERT_FALSE(HasFatalFailure());
    int seatClicks = 0;
    VGameModule::Inst()->mOpenGameInfoViewEvent.Add([&](int) { ++seatClicks; }, this);
    stage::Node* root = t->GetTable()->GetRootPanel();
    stage::test::click(root, "nd_bottom_button/nd_operator_btns/btn_rise");
    stage::test::click(Seat(t, 3)->GetSeatRoot()->findDescendantByName("btn_seat"));
    VGameModule::Inst()->mOpenGameInfoViewEvent.Remove(this);
    EXPECT_EQ(seatClicks, 0);
    EXPECT_EQ(Ran(t), 6);
    EXPECT_EQ(Sent(), std::vector<std::string>{});
}

TEST_F(TutorialScript, TheTableShowsTheScriptedHand) {
    VTutorialView* t = StartFromLobby();
    ASSERT_NE(t, nullptr);
    const std::string back = "Card/card_back.png";
    auto chips = [&](long long a, long long b, long long c) {
        return std::vector<std::string>{VHelper::GetChipNumShow(a), VHelper::GetChipNumShow(b),
                                        VHelper::GetChipNumShow(c)};
    };
    auto shown = [&] {
        return std::vector<std::string>{ChipsShown(t, 0), ChipsShown(t, 3), ChipsShown(t, 4)};
    };

    // Three players at a five-seat table, the blinds taken off.
    RunTo(t, 2);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(t->GetTable()->GetPlayerViews().size(), 5u);
    for (int seat = 0; seat < 5; ++seat)
        EXPECT_EQ(Seat(t, seat)->GetPlayerDown(), seat == 0 || seat >= 3) << seat;
    EXPECT_EQ(shown(), chips(1000, 995, 990));

    // The deal: own cards face up, the blinds in front of Joy and Lucy, the dealer button at the player.
    RunTo(t, 4);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(PotLabel(t), "POT " + VHelper::GetChipNumShow(15));
    EXPECT_EQ(BetShown(t, 3), VHelper::GetChipNumShow(5));
    EXPECT_EQ(BetShown(t, 4), VHelper::GetChipNumShow(10));
    EXPECT_EQ(Faces(Seat(t, 0)->GetHoleCards()), Faces({Card(1, 11), Card(3, 7)}));
    EXPECT_EQ(Faces(Seat(t, 3)->GetHoleCards()), (std::vector<std::string>{back, back}));
    EXPECT_TRUE(t->GetTable()->GetBanker()->isVisible());
    stage::Node* dealerSpot = t->GetTable()->GetNodeBanker(0, 0);
    const Vec2 spot = dealerSpot->convertToWorldSpace(Vec2::ZERO);
    const Vec2 button = t->GetTable()->GetBanker()->getParent()->convertToWorldSpace(
        t->GetTable()->GetBanker()->getPosition());
    EXPECT_NEAR(button.x, spot.x, 0.5);
    EXPECT_NEAR(button.y, spot.y, 0.5);

    // Pre-flop: everybody in for 10; the follow amount the player sees is the 10 to call.
    RunTo(t, 6);
    ASSERT_FALSE(HasFatalFailure());
    stage::Node* operators =
        t->GetTable()->GetRootPanel()->getChildByPath("nd_bottom_button/nd_operator_btns");
    EXPECT_EQ(TextAt(operators, "nd_follow_num/Image_111/lb_follow_rise"), "10");
    EXPECT_TRUE(Visible(operators, "btn_follow/BitmapLabel_follow"));
    EXPECT_FALSE(Visible(operators, "btn_follow/BitmapLabel_see"));
    EXPECT_TRUE(Visible(operators, "nd_follow_num"));
    RunTo(t, 12);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(PotLabel(t), "POT " + VHelper::GetChipNumShow(30));
    EXPECT_EQ(shown(), chips(990, 990, 990));

    // The flop, and the street's bets gone to the pot.
    RunTo(t, 14);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Faces(t->GetTable()->GetCommonCards()), Faces({Card(3, 11), Card(1, 2), Card(2, 7)}));
    for (int seat : {0, 3, 4}) EXPECT_EQ(BetShown(t, seat), "") << seat;
    RunTo(t, 22);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(PotLabel(t), "POT " + VHelper::GetChipNumShow(230));
    EXPECT_EQ(shown(), chips(890, 890, 990));
    RunTo(t, 24);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Faces(t->GetTable()->GetCommonCards()),
              Faces({Card(3, 11), Card(1, 2), Card(2, 7), Card(3, 8)}));
    RunTo(t, 31);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(PotLabel(t), "POT " + VHelper::GetChipNumShow(630));
    EXPECT_EQ(Faces(t->GetTable()->GetCommonCards()),
              Faces({Card(3, 11), Card(1, 2), Card(2, 7), Card(3, 8), Card(2, 11)}));

    // The river: Joy bets 300, the player goes all in with 690 and Joy calls.
    RunTo(t, 39);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(PotLabel(t), "POT " + VHelper::GetChipNumShow(2010));
    EXPECT_EQ(shown(), chips(0, 0, 990));
    RunTo(t, 41);
    ASSERT_FALSE(HasFatalFailure());
    stage::test::step(1);  // the cards turn over
    EXPECT_EQ(Faces(Seat(t, 3)->GetHoleCards()), Faces({Card(1, 10), Card(1, 9)}));

    // The result: kings full of nines beat the straight; the player takes the pot of 2010.
    RunTo(t, 42);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(ChipsShown(t, 0), VHelper::GetChipNumShow(2010));
    stage::test::step(3.1);
    EXPECT_EQ(ResultShown(t, 0), "+" + VHelper::GetChipNumShow(1010));
    EXPECT_EQ(ResultShown(t, 3), "-" + VHelper::GetChipNumShow(1000));
    EXPECT_EQ(ResultShown(t, 4), "-" + VHelper::GetChipNumShow(10));
    EXPECT_EQ(HandNameShown(t, 0), ETexasHandType_FullHouse);
    EXPECT_EQ(HandNameShown(t, 3), ETexasHandType_Straight);
    EXPECT_EQ(Played(VGameView::kWinSound), 1);
    RunTo(t, 43);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(t->GetTipText()->getString(), VLocalize::Inst()->GetText("TutorialTips_9"));
    EXPECT_EQ(ChipsShown(t, 0), VHelper::GetChipNumShow(2010));
}

}  // namespace
