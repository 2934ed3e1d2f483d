#pragma once
// The cash-table dialog: picks a room template of the lobby module's cached list by seat count (5
// or 9) and stakes (the slider's position is the template's index among those of that seat count),
// then enters a table of it or creates a private one. Reads the cache on every refresh.
#include "Stage/Scene.h"
#include "Stage/UI/Slider.h"

namespace stage {
class Node;
namespace ui {
class Button;
class CheckBox;
class ImageView;
class Text;
}  // namespace ui
}  // namespace stage
struct VRoomTemplate;

class VCreateTableView : public stage::Layer {
public:
    static constexpr const char* kSceneFile = "csb/table.csb";
    static constexpr const char* kName = "VCreateTableView";
    static constexpr int kSliderStartMaximum = 10;

    static VCreateTableView* create();
    bool init() override;

    void SetRoomTemplate();
    void OnSliderCallback(stage::Ref* sender, stage::ui::Slider::EventType event);

    int GetSeatCount() const { return mSeats; }

    // Where the arrow under a slider points: the slider's x plus its width times
    // (percent - maximum / 2) / maximum; the slider's x itself for a maximum of 0 or less.
    static float ArrowX(float sliderX, float sliderWidth, int percent, int maximum);

private:
    VCreateTableView() = default;
    bool BindWidgets(stage::Node* root);
    const VRoomTemplate* Current() const;
    void ShowStakes(const VRoomTemplate& t);
    void MoveArrow();
    void UpdateStepButtons();
    void StepTo(int percent);
    void ToggleSeats();
    void OnBuy();
    void OnEnter();
    void OnCreate();

    int mSeats = 5;
    stage::ui::CheckBox* mAutoRebuy = nullptr;
    stage::ui::CheckBox* mMaxBuyin = nullptr;
    stage::ui::Button* mBuy = nullptr;
    stage::ui::Button* mEnter = nullptr;
    stage::ui::Button* mCreate = nullptr;
    stage::ui::Text* mBlind = nullptr;
    stage::ui::Text* mChips = nullptr;
    stage::ui::Text* mBuyin = nullptr;
    stage::ui::Slider* mSlider = nullptr;
    stage::ui::ImageView* mArrow = nullptr;
    stage::ui::Button* mPlus = nullptr;
    stage::ui::Button* mMinus = nullptr;
    stage::Node* mNum5 = nullptr;
    stage::Node* mNum9 = nullptr;
};
