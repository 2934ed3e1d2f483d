/*
 * Shows a stack of chips as a picture and a text inside a parent node given by the caller. create
 * loads the scene through Init, and SetChipNum then picks the picture and the text for an amount.
 * The parent is shown while the stack exists and hidden by the destructor, so it must outlive this
 * object.
 */
#include "Table/VChipView.h"

#include <new>
#include <string>

#include "Core/VHelper.h"
#include "Stage/Log.h"
#include "Stage/SceneFile/SceneReader.h"
#include "Stage/UI/UI.h"
#include "UI/VWidget.h"

using namespace stage;

VChipView* VChipView::create(Node* parent, int index) {
    auto* view = new (std::nothrow) VChipView(index);
    if (!view) return nullptr;
    if (!view->Init(parent)) {
        delete view;
        return nullptr;
    }
    return view;
}

VChipView::~VChipView() {
    if (mParent) mParent->setVisible(false);
}

bool VChipView::Init(Node* parent) {
    if (!parent) {
        log("%s: no parent for the chip stack %d", kSceneFile, mIndex);
        return false;
    }
    Node* node = SceneReader::createNode(kSceneFile);
    if (!node) return false;
    auto* root = VFindWidget<ui::Widget>(node, "Panel_9", kSceneFile);
    auto* text = VFindWidget<ui::Text>(root, "Text_chips", kSceneFile);
    auto* image = VFindWidget<ui::ImageView>(root, "Image_chips", kSceneFile);
    if (!root || !text || !image) return false;  // the tree is autoreleased
    // Set only once all widgets are found, so deleting a view that failed leaves the parent's
    // visibility alone.
    mParent = parent;
    mParent->setVisible(true);
    mParent->addChild(node);
    mNode = node;
    mRoot = root;
    mTextChips = text;
    mImageChips = image;
    return true;
}

void VChipView::Show(bool show) {
    if (mRoot) mRoot->setVisible(show);
}

// Whole units in the amount, limited to the pictures there are: 250 with a unit of 100 gives 2.
// The limit is applied before the cast, so a huge amount cannot overflow the int.
int VChipView::PictureNumber(long long amount, int unit) {
    const long long u = unit <= 0 ? kDefaultUnit : unit;
    const long long n = amount / u;
    if (n < 0) return 0;  // no negative amounts are expected; show the smallest stack
    return n > kMaxPicture ? kMaxPicture : static_cast<int>(n);
}

void VChipView::SetChipNum(long long amount, int unit) {
    Show(true);
    if (mImageChips)
        mImageChips->loadTexture("Images/chip" + std::to_string(PictureNumber(amount, unit)) + ".png");
    if (mTextChips) mTextChips->setString(VHelper::GetChipNumShow(amount));
}

void VChipView::setPosition(const Vec2& position) {
    if (mNode) mNode->setPosition(position);
}

Vec2 VChipView::getPosition() const {
    return mNode ? mNode->getPosition() : Vec2();
}
