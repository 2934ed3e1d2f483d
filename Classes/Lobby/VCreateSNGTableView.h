#pragma once
// The sit-and-go dialog: picks a sit-and-go template of the lobby module's cached list by seat count
// (5 or 9) and entry kind (chips only, or with a diamond fee), then signs the player up. The
// slider's position is the template's index among those of that seat count and kind.
#include "Stage/Scene.h"
#include "Stage/UI/Slider.h"

namespace stage {
class Node;
namespace ui {
class Button;
class ImageView;
class Text;
class TextBMFont;
class Layout;
}  // namespace ui
}  // namespace stage
struct VSNGTemplate;

class VCreateSNGTableView : public stage::Layer {
public:
    static constexpr const char* kSceneFile = "csb/sign-up_02.csb";
    static constexpr const char* kName = "VCreateSNGTableView";

    static VCreateSNGTableView* create();
    bool init() override;

    void OnUpdateSNGRoomTemplate();
    void OnSliderCallback(stage::Ref* sender, stage::ui::Slider::EventType event);

    int GetSeatCount() const { return mSeats; }
    bool GetDiamondKind() const { return mDiamondKind; }

private:
    VCreateSNGTableView() = default;
    bool BindWidgets(stage::Node* root);
    const VSNGTemplate* Current() const;
    void MoveArrow();
    void UpdateStepButtons();
    void StepTo(int percent);
    void ToggleSeats();
    void ToggleKind();
    void OnBuy();
    void OnSignUp();

    int mSeats = 5;
    bool mDiamondKind = false;
    stage::ui::Text* mDiamonds = nullptr;
    stage::ui::Text* mChips = nullptr;
    stage::ui::Layout* mDiamondPanel = nullptr;
    stage::ui::TextBMFont* mDiamondLabels[4] = {};
    stage::ui::TextBMFont* mGoldLabels[4] = {};
    stage::ui::Layout* mLowerPanel = nullptr;
    stage::ui::ImageView* mArrow = nullptr;
    stage::ui::Button* mBuy = nullptr;
    stage::ui::Button* mGo = nullptr;
    stage::ui::Slider* mSlider = nullptr;
    stage::ui::Button* mPlus = nullptr;
    stage::ui::Button* mMinus = nullptr;
    stage::ui::Layout* mKindPanel = nullptr;
    stage::Node* mSeatNum5 = nullptr;
    stage::Node* mSeatNum9 = nullptr;
    stage::Node* mKindNum5 = nullptr;
    stage::Node* mKindNum9 = nullptr;
};
