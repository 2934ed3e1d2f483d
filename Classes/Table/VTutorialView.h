#pragma once
// The tutorial: one scripted hand of hold'em played on a table screen of its own, with no server.
// The lobby's guide button puts it on the running scene (named kName). It covers the table's controls
// with the tutorial mask, which carries its own call, raise and exit buttons and a tip box, and walks
// through kStepCount steps: tips the player confirms, opponents' actions on timers, and the player's
// own decisions, where a bouncing pointer shows the button to press. At the end the player starts a
// real game through the lobby's quick start, or leaves.
//
// Every timer is an action on this layer, so a pending step dies with it; the exit button works at
// every step. The table module removes the layer (by name) when a real table opens.
#include <string>
#include <vector>

#include "Stage/Scene.h"
#include "Stage/Types.h"
#include "VCard.h"

namespace stage {
class Sprite;
namespace ui {
class Button;
class Slider;
class Text;
class TextBMFont;
class Widget;
}  // namespace ui
}  // namespace stage

class VGameView;

class VTutorialView : public stage::Layer {
public:
    static constexpr const char* kName = "TutorialView";
    static constexpr const char* kPointerImage = "Images/down.png";
    static constexpr int kStepCount = 44;

    // The scripted table: room 1, type 0, big blind 10, five seats; the local player deals.
    static constexpr int kRoomId = 1;
    static constexpr int kTableType = 0;
    static constexpr int kBigBlind = 10;
    static constexpr int kSeatCount = 5;
    static constexpr int kLocalSeat = 0;
    static constexpr int kJoySeat = 3;
    static constexpr int kLucySeat = 4;
    static constexpr long long kStartChips = 1000;
    // The own turn's countdown ring, in milliseconds; it runs out without consequence.
    static constexpr int kTurnMillis = 10000;

    // The engine's create pattern; null when the table or one of the tutorial's widgets is missing.
    static VTutorialView* create();
    bool init() override;
    ~VTutorialView() override;

    // Runs the step the counter names, then counts on.
    void NextStep();

    // ---- the script's operations on the table; each schedules the next step after its delay ----
    void InitPlayer();
    void SendHanders();
    // The seat's turn; an opponent's ends after `delay` seconds, the player's with a button.
    void WaitBet(int seat, float delay);
    // A call of `amount` (the street total `total` afterwards); an amount of 0 is a check.
    void Bet(int seat, long long amount, long long total);
    void Fold(int seat);
    void ChipInpot(long long amount);
    void FlopRound(const std::vector<VCard>& cards);
    void TurnRound(const VCard& card);
    void RiverRound(const VCard& card);
    void ShowPlayerHands();
    void Settlement();
    // Both blinds as plain bets, without the deal; the script does not use it.
    void Blindbet();

    // ---- the tutorial's own widgets ----
    void ShowTips(const std::string& key);
    void ShowTipPointer(const stage::Vec2& position);
    void ShowBottomButton(long long amount);
    void ShowSlider(int maximum);

    // ---- for the table screen's owner and for tests ----
    VGameView* GetTable() const { return mTable; }
    int GetStep() const { return mStep; }
    stage::Sprite* GetPointer() const { return mPointer; }
    stage::ui::Widget* GetMask() const { return mMask; }
    stage::ui::Button* GetNextButton() const { return mNextButton; }
    stage::ui::Button* GetPlayButton() const { return mPlayButton; }
    stage::ui::Button* GetExitButton() const { return mExitButton; }
    stage::ui::Button* GetCallButton() const { return mCallButton; }
    stage::ui::Button* GetRaiseButton() const { return mRaiseButton; }
    stage::ui::Button* GetConfirmButton() const { return mConfirmButton; }
    stage::ui::Slider* GetSlider() const { return mSlider; }
    stage::ui::Text* GetTipText() const { return mTipText; }
    stage::ui::Widget* GetAllInMark() const { return mAllInMark; }

private:
    VTutorialView() = default;
    bool FindWidgets();
    void BindWidgets();
    void StartPointer();
    // The pointer over a button, which becomes pressable.
    void PointAt(stage::ui::Button* button);
    // The next step after `seconds`, on this layer (it stops with the layer).
    void NextStepAfter(float seconds);
    void Exit();
    void OnSliderChanged();

    VGameView* mTable = nullptr;
    int mStep = 0;
    stage::ui::Widget* mMask = nullptr;
    stage::ui::Widget* mTips = nullptr;
    stage::ui::Text* mTipText = nullptr;
    stage::ui::Button* mNextButton = nullptr;
    stage::ui::Button* mPlayButton = nullptr;
    stage::ui::TextBMFont* mNextLabel = nullptr;
    stage::ui::Button* mExitButton = nullptr;
    stage::ui::Button* mCallButton = nullptr;
    stage::ui::Button* mRaiseButton = nullptr;
    stage::ui::Widget* mRisePanel = nullptr;
    stage::ui::Slider* mSlider = nullptr;
    stage::ui::Button* mBetButton = nullptr;
    stage::ui::Text* mBetLabel = nullptr;
    stage::ui::Widget* mAllInMark = nullptr;
    stage::ui::Button* mConfirmButton = nullptr;
    stage::Sprite* mPointer = nullptr;
    stage::ui::Widget* mBottomPanel = nullptr;
    stage::ui::TextBMFont* mFollowLabel = nullptr;
    stage::ui::TextBMFont* mSeeLabel = nullptr;
    stage::ui::Widget* mFollowNumber = nullptr;
    stage::ui::TextBMFont* mFollowAmount = nullptr;
};
