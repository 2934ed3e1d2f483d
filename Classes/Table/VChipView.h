#pragma once
// A stack of chips with its amount: a chip picture chosen by the size of the amount, and the amount
// as text. The table's pots and each seat's street bet are chip stacks.
//
// A plain object, not a node: it loads "csb/chips_main_pool_ui.csb" under the node its creator
// gives and drives it. The widgets belong to the scene graph; the object belongs to its creator,
// who deletes it while that tree is still alive.
#include "Stage/Types.h"

namespace stage {
class Node;
namespace ui {
class ImageView;
class Text;
class Widget;
}  // namespace ui
}  // namespace stage

class VChipView {
public:
    static constexpr const char* kSceneFile = "csb/chips_main_pool_ui.csb";
    // Chip pictures "Images/chip0.png" ... "Images/chip17.png".
    static constexpr int kMaxPicture = 17;
    static constexpr int kDefaultUnit = 10;

    // Null when the allocation fails or the scene file or one of its widgets is missing (logged).
    static VChipView* create(stage::Node* parent, int index);
    virtual ~VChipView();
    VChipView(const VChipView&) = delete;
    VChipView& operator=(const VChipView&) = delete;

    // Shows `parent`, loads the stack's scene under it and finds its widgets; false when something
    // is missing.
    bool Init(stage::Node* parent);
    // Shows or hides the stack ("Panel_9") as a whole.
    void Show(bool show);
    // Shows the stack with `amount`: picture amount / unit (a unit of 0 or less means 10), kept
    // within 0 ... 17, and the amount as the table writes chips.
    void SetChipNum(long long amount, int unit);

    int GetIndex() const { return mIndex; }
    // "Panel_9", which the table copies for chip flights.
    stage::ui::Widget* GetRoot() const { return mRoot; }
    // The position of the loaded scene within the parent.
    void setPosition(const stage::Vec2& position);
    stage::Vec2 getPosition() const;

    // The picture number SetChipNum shows for an amount.
    static int PictureNumber(long long amount, int unit);

private:
    explicit VChipView(int index) : mIndex(index) {}

    int mIndex = 0;
    stage::Node* mParent = nullptr;
    stage::Node* mNode = nullptr;
    stage::ui::Widget* mRoot = nullptr;
    stage::ui::Text* mTextChips = nullptr;
    stage::ui::ImageView* mImageChips = nullptr;
};
