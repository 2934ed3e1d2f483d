#pragma once
// The tutorial started from the lobby's guide button, on a running scene over the packaged resources,
// with the game object's session connected to a loopback peer that names every request sent. The
// script is driven the way a player drives it: clicks on the tip box's, the mask's and the raise
// panel's buttons, and the frame clock for the opponents' timers.
#include <algorithm>
#include <string>
#include <vector>

#include "Core/VAudio.h"
#include "Core/VHelper.h"
#include "Modules/VFriend.h"
#include "Modules/VGameModule.h"
#include "ScreensFixture.h"
#include "Stage/ActionManager.h"
#include "Stage/Audio.h"
#include "Stage/Events.h"
#include "Stage/Sprite.h"
#include "Table/VGameView.h"
#include "Table/VHandView.h"
#include "Table/VPlayerView.h"
#include "Table/VTutorialView.h"
#include "VClock.h"

// How each step moves on to the next: the tip box's next button, the mask's call or raise button,
// the raise panel's confirm (after the slider reached its end), a timer of that many seconds, or
// nothing (the last tip).
enum class Move { Next, Call, Raise, Confirm, Timer, End };
struct ScriptStep {
    Move move;
    double seconds = 0;
};

inline const std::vector<ScriptStep>& Script() {
    static const std::vector<ScriptStep> steps{
        {Move::Next},     {Move::Next},     {Move::Timer, 2}, {Move::Timer, 3},  // 0-3
        {Move::Next},     {Move::Next},     {Move::Call},     {Move::Timer, 2},  // 4-7
        {Move::Timer, 2}, {Move::Timer, 2}, {Move::Timer, 2}, {Move::Timer, 2},  // 8-11
        {Move::Timer, 3}, {Move::Timer, 3}, {Move::Next},     {Move::Timer, 4},  // 12-15
        {Move::Timer, 2}, {Move::Timer, 6}, {Move::Timer, 2}, {Move::Next},      // 16-19
        {Move::Call},     {Move::Timer, 2}, {Move::Timer, 3}, {Move::Timer, 2},  // 20-23
        {Move::Timer, 3}, {Move::Timer, 2}, {Move::Next},     {Move::Call},      // 24-27
        {Move::Timer, 2}, {Move::Timer, 3}, {Move::Timer, 2}, {Move::Next},      // 28-31
        {Move::Timer, 3}, {Move::Timer, 2}, {Move::Next},     {Move::Raise},     // 32-35
        {Move::Confirm},  {Move::Timer, 2}, {Move::Timer, 3}, {Move::Timer, 2},  // 36-39
        {Move::Timer, 3}, {Move::Timer, 5}, {Move::Timer, 5}, {Move::End},       // 40-43
    };
    return steps;
}

inline VCard Card(int colour, int number) {
    return VCard(static_cast<ECardColor>(colour), static_cast<ECardNumber>(number));
}

class TutorialFixture : public ScreensFixture {
protected:
    static constexpr int kRaiseTo = 690;
    const std::string kGuide = "main_scene/Panel_root/Panel_center/Button_guide";

    void SetUp() override {
        ScreensFixture::SetUp();
        if (HasFatalFailure()) return;
        stage::AudioEngine::getInstance()->reset();
        VFriend::Inst()->SetFriendRefreshTime(VHelper::GetTime());  // fresh: the table asks for none
        lobby = OpenLobby();
        ASSERT_NE(lobby, nullptr);
    }

    // The lobby's guide button; the tutorial it put on the scene.
    VTutorialView* StartFromLobby() {
        VHallView* open = VHallView::mControl.GetView();
        if (!open || !stage::test::click(open, kGuide)) return nullptr;
        return Tutorial();
    }
    static VTutorialView* Tutorial() {
        return dynamic_cast<VTutorialView*>(RunningScene()->getChildByName(VTutorialView::kName));
    }

    // The step that ran last (the counter names the next one; 0 after the end).
    static int Ran(VTutorialView* t) { return t->GetStep() == 0 ? 43 : t->GetStep() - 1; }

    // Moves the script on by one step, as the player would.
    static void Advance(VTutorialView* t) {
        const ScriptStep& s = Script()[static_cast<size_t>(Ran(t))];
        switch (s.move) {
            case Move::Next:
                ASSERT_TRUE(stage::test::click(t->GetNextButton()));
                break;
            case Move::Call:
                ASSERT_TRUE(stage::test::click(t->GetCallButton()));
                break;
            case Move::Raise:
                ASSERT_TRUE(stage::test::click(t->GetRaiseButton()));
                break;
            case Move::Confirm:
                ASSERT_TRUE(stage::test::moveSlider(t->GetSlider(), kRaiseTo));
                ASSERT_TRUE(stage::test::click(t->GetConfirmButton()));
                break;
            case Move::Timer:
                stage::test::step(s.seconds);
                break;
            case Move::End:
                FAIL() << "the script has ended";
                break;
        }
    }
    // Drives the script until `step` has just run.
    static void RunTo(VTutorialView* t, int step) {
        for (int guard = 0; Ran(t) != step && guard < VTutorialView::kStepCount; ++guard) {
            Advance(t);
            if (::testing::Test::HasFatalFailure()) return;
        }
        ASSERT_EQ(Ran(t), step);
    }

    // ---- what the table shows ----
    static VPlayerView* Seat(VTutorialView* t, int seat) { return t->GetTable()->GetPlayerView(seat); }
    static std::string ChipsShown(VTutorialView* t, int seat) {
        auto* label = dynamic_cast<stage::ui::TextBMFont*>(
            Seat(t, seat)->GetSeatRoot()->findDescendantByName("BitmapFontLabel_2"));
        return label ? label->getString() : "<none>";
    }
    static std::string ResultShown(VTutorialView* t, int seat) {
        stage::Node* result = Seat(t, seat)->GetSeatRoot()->findDescendantByName("nd_RoundResult");
        if (!result || !result->isVisible()) return "";
        auto* label =
            dynamic_cast<stage::ui::TextBMFont*>(result->getChildByName("BitmapFontLabel_RoundResult"));
        return label ? label->getString() : "<none>";
    }
    // The street bet in front of a seat, "" when none.
    static std::string BetShown(VTutorialView* t, int seat) {
        stage::ui::Widget* stack = Seat(t, seat)->GetBackgroundBet();
        if (!stack || !stack->isVisible()) return "";
        auto* text = dynamic_cast<stage::ui::Text*>(stack->getChildByName("Text_chips"));
        return text ? text->getString() : "<none>";
    }
    // The hand name shown for a seat (its hand type), -1 when none.
    static int HandNameShown(VTutorialView* t, int seat) {
        stage::Node* panel = Seat(t, seat)->GetSeatRoot()->findDescendantByName("Panel_card_type");
        if (!panel || !panel->isVisible()) return -1;
        for (int i = 0; i < 10; ++i) {
            stage::Node* name = panel->findDescendantByName("cardtype_" + std::to_string(i));
            if (name && name->isVisible()) return i;
        }
        return -1;
    }
    static std::string PotLabel(VTutorialView* t) { return t->GetTable()->GetPotLabel()->getString(); }
    // The visible cards of a row, as pictures.
    static std::vector<std::string> Faces(VHandView* row) {
        std::vector<std::string> out;
        for (stage::Sprite* s : row->GetCards())
            if (s->isVisible()) out.push_back(s->getTextureName());
        return out;
    }
    static std::vector<std::string> Faces(const std::vector<VCard>& cards) {
        std::vector<std::string> out;
        for (const VCard& c : cards) out.push_back(VHelper::GetCardResName(c));
        return out;
    }
    static int Played(const std::string& path) {
        const auto all = stage::AudioEngine::getInstance()->playedEffects();
        return static_cast<int>(std::count(all.begin(), all.end(), path));
    }

    // ---- what the app holds ----
    struct Holdings {
        size_t listeners = 0;
        size_t actions = 0;
        size_t signals = 0;
        size_t sceneChildren = 0;
        bool operator==(const Holdings& o) const {
            return listeners == o.listeners && actions == o.actions && signals == o.signals &&
                   sceneChildren == o.sceneChildren;
        }
        std::string Text() const {
            return "listeners " + std::to_string(listeners) + ", actions " + std::to_string(actions) +
                   ", signals " + std::to_string(signals) + ", scene children " +
                   std::to_string(sceneChildren);
        }
    };
    static Holdings Hold() {
        stage::Director* d = stage::Director::getInstance();
        VGameModule* m = VGameModule::Inst();
        VHallModule* h = VHallModule::Inst();
        Holdings now;
        now.listeners = d->getEventDispatcher()->getListenerCount();
        now.actions = d->getActionManager()->getNumberOfRunningActions();
        now.signals = m->mTableSnapshotEvent.Size() + m->mPlayerSitDownEvent.Size() +
                      m->mPreFlopEvent.Size() + m->mRoundResultEvent.Size() +
                      m->mPlayerChipUpdateEvent.Size() + m->mOpenMallViewEvent.Size() +
                      h->mNoticeEvent.Size() + h->mPlayerInfoEvent.Size() + h->mPlayerDataUpdateEvent.Size() +
                      h->mOpenRoomEvent.Size();
        now.sceneChildren = RunningScene()->getChildrenCount();
        return now;
    }

    VFakeClockScope clock{1800000000};  // "now" stands still: the friend list stays fresh
    VHallView* lobby = nullptr;
};
