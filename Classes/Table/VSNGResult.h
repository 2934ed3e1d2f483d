#pragma once
// How the local player finished a sit-and-go: a title with the finishing place and up to two rewards
// (chips and diamonds). "again" leaves the table (the answer brings the player back to the lobby),
// "exit" only closes the popup. The table screen adds it to itself when the result arrives.
#include <string>

#include "Stage/Scene.h"

namespace stage::ui {
class Button;
class ImageView;
class Text;
class TextBMFont;
class Widget;
}  // namespace stage::ui

class VSNGResult : public stage::Layer {
public:
    static constexpr const char* kSceneFile = "csb/clearing.csb";
    static constexpr const char* kName = "VSNGResult";
    // "Images/item_%d.png" of the reward kinds.
    static constexpr int kGoldItem = 1;
    static constexpr int kDiamondItem = 2;

    // The engine's create pattern; null when the scene file or a widget is missing.
    static VSNGResult* create();
    bool init() override;
    ~VSNGResult() override;

    // The title for `rank` and the rewards in the slots: both when there are both, one centred
    // between the two slot positions when there is one, the no-reward text when there is none.
    void SetResult(int rank, int gold, int diamonds);

private:
    VSNGResult() = default;
    // Fills a slot with a reward kind's picture and its amount text.
    static void FillSlot(stage::ui::Widget* slot, stage::ui::ImageView* picture,
                         stage::ui::TextBMFont* amount, int item, const std::string& text);

    stage::ui::TextBMFont* mTitle = nullptr;
    stage::ui::Button* mAgain = nullptr;
    stage::ui::Text* mNoReward = nullptr;
    stage::ui::Widget* mFirstSlot = nullptr;
    stage::ui::ImageView* mFirstPicture = nullptr;
    stage::ui::TextBMFont* mFirstAmount = nullptr;
    stage::ui::Widget* mSecondSlot = nullptr;
    stage::ui::ImageView* mSecondPicture = nullptr;
    stage::ui::TextBMFont* mSecondAmount = nullptr;
    float mFirstSlotX = 0;  // where the scene file puts the first slot
};
