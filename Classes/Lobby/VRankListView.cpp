/*
 * Shows the rankings: four tabs, a list and the local player's own row. A tab press sends a
 * request to the lobby module, whose answer arrives in OnRankListUpdate; that method sizes the
 * list and fills each row through InitFriendsRankView. The own row is also the template the list
 * rows are cloned from, so a change to its parts affects both. A row keeps its player's id as its
 * node tag: a tap on a list row requests that player's data, and the answer opens the profile
 * through an opener that has to be installed beforehand.
 */
#include "Lobby/VRankListView.h"

#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <utility>

#include "Core/VAudio.h"
#include "Core/VHelper.h"
#include "Modules/VHallModule.h"
#include "Stage/ClippingNode.h"
#include "Stage/Log.h"
#include "Stage/SceneFile/SceneReader.h"
#include "Stage/Sprite.h"
#include "Stage/UI/UI.h"
#include "UI/VUrlSprite.h"
#include "UI/VWidget.h"

using namespace stage;

namespace {

VRankListView::ProfileOpener& Opener() {
    static VRankListView::ProfileOpener opener;
    return opener;
}

// A null `other` asks for the local player's own profile. Without an installed opener only a log
// line is written, since calling an empty std::function would throw.
void OpenProfile(Node* parent, const VPlayerData* other, bool isFriend) {
    if (Opener())
        Opener()(parent, other, isFriend);
    else
        log("rankings: no profile screen to open");
}

template <class T = Node>
T* Part(Node* row, const char* name) {
    return dynamic_cast<T*>(row->getChildByName(name));
}

void Show(Node* node, bool visible) {
    if (node) node->setVisible(visible);
}

}  // namespace

void VRankListView::SetProfileOpener(ProfileOpener opener) {
    Opener() = std::move(opener);
}

VRankListView* VRankListView::create() {
    auto* view = new (std::nothrow) VRankListView();
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

// Subscribed here and not in init, so the destructor's Remove calls have their match even when
// init fails and create deletes the view.
VRankListView::VRankListView() {
    VHallModule* hall = VHallModule::Inst();
    hall->mRankListEvent.Add([this](const std::vector<VRankData>& entries,
                                    const VRankData& own) { OnRankListUpdate(entries, own); },
                             this);
    hall->mPlayerInfoEvent.Add(
        [this](const VPlayerData& data, bool isFriend) { OnPlayerData(data, isFriend); }, this);
}

VRankListView::~VRankListView() {
    VHallModule* hall = VHallModule::Inst();
    hall->mRankListEvent.Remove(this);
    hall->mPlayerInfoEvent.Remove(this);
}

bool VRankListView::init() {
    if (!Layer::init()) return false;
    setName(kName);
    // The badges are frames of the screen's own atlas; adding it again changes nothing.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kBadgeAtlas, kBadgeTexture);
    Node* root = SceneReader::createNode(kSceneFile);
    if (!root) return false;
    addChild(root);

    mOwnRow = VFindWidget<ui::Widget>(root, "Panel_cell", kSceneFile);
    mList = VFindWidget<ui::ListView>(root, "ListView_1", kSceneFile);
    Node* panelRoot = VFindWidget(root, "Panel_root", kSceneFile);
    auto* center = VFindWidget<ui::Widget>(panelRoot, "Panel_center", kSceneFile);
    auto* closeButton = VFindWidget<ui::Button>(center, "Button_7", kSceneFile);
    Node* menus = VFindWidget(center, "Panel_menus", kSceneFile);
    if (!mOwnRow || !mList || !center || !closeButton || !menus) return false;

    // Checked up front because the code below uses some of these parts without a null test, and
    // InitFriendsRankView gives up on a row that lacks a label or arrow it fills.
    const char* rowParts[] = {"Image_74", "Image_bg_other",     "Panel_1",    "Text_2",     "Text_39",
                              "Image_up", "BitmapLabel_not_in", "Image_down", "Panel_photo"};
    for (const char* name : rowParts)
        if (!VFindWidget<ui::Widget>(mOwnRow, name, kSceneFile)) return false;
    auto* rank = VFindWidget<ui::TextBMFont>(mOwnRow, "BitmapLabel_rank", kSceneFile);
    auto* name = VFindWidget<ui::Text>(VFindWidget(mOwnRow, "Panel_1", kSceneFile), "Label_name", kSceneFile);
    auto* photo = VFindWidget<ui::Widget>(mOwnRow, "Panel_photo", kSceneFile);
    auto* face = VFindWidget<ui::Widget>(photo, "Image_25", kSceneFile);
    if (!rank || !name || !face) return false;
    // The scene's own values, kept because an unranked player's row changes the rank label's scale
    // and x; InitFriendsRankView goes back to them each time it fills a row.
    mRankScale = rank->getScale();
    mRankX = rank->getPositionX();
    mNameWidth = static_cast<int>(name->getContentSize().width);
    mAvatarPosition = face->getPosition();
    mAvatarWidth = face->getContentSize().width;

    Part(mOwnRow, "Image_74")->setVisible(false);
    mOwnRow->addTouchEventListener(
        [this](Ref* row, ui::TouchEventType type) { MyPanelCellEvent(row, type); });
    // The inner panels must not take touches themselves, so that a touch on the name or the photo
    // counts for the whole row.
    Part<ui::Widget>(mOwnRow, "Panel_1")->setTouchEnabled(false);
    photo->setTouchEnabled(false);
    AddAvatar(mOwnRow);

    mList->setBounceEnabled(true);
    mList->setScrollBarEnabled(false);
    mList->setClippingType(ui::Layout::ClippingType::SCISSOR);
    mList->setClippingEnabled(true);

    auto close = [this](Ref*) {
        VAudio::PlayClickedEffect();
        removeFromParent();
    };
    center->addClickEventListener(close);
    closeButton->addClickEventListener(close);

    // The index in this array is sent as the ERankType of the request, so the order of the names
    // has to follow that enum.
    const char* tabNames[] = {"Button_total_chips", "Button_max_win", "Button_today_win", "Button_total_win"};
    for (int i = 0; i < 4; ++i) {
        mTabs[i] = VFindWidget<ui::CheckBox>(menus, tabNames[i], kSceneFile);
        if (!mTabs[i] || !VFindWidget(mTabs[i], "BitmapLabel_s", kSceneFile) ||
            !VFindWidget(mTabs[i], "BitmapLabel_n", kSceneFile))
            return false;
    }
    for (int i = 0; i < 4; ++i) {
        mTabs[i]->addClickEventListener([this, i](Ref*) {
            VAudio::PlayClickedEffect();
            mCurrentTab = i;
            ButtonChange(mTabs[0], mTabs[1], mTabs[2], mTabs[3], mCurrentTab);
            VHallModule::Inst()->RequestRank(static_cast<ERankType>(mCurrentTab));
        });
    }
    // Marks the starting tab without requesting its list; rows appear when the lobby module raises
    // its ranking event.
    mCurrentTab = ERankType_TotalGold;
    ButtonChange(mTabs[0], mTabs[1], mTabs[2], mTabs[3], mCurrentTab);
    return true;
}

// Clears all four and then marks one, so at most one stays selected; a type outside 0 to 3 leaves
// none.
void VRankListView::ButtonChange(ui::CheckBox* b0, ui::CheckBox* b1, ui::CheckBox* b2, ui::CheckBox* b3,
                                 int type) {
    ui::CheckBox* tabs[] = {b0, b1, b2, b3};
    auto look = [](ui::CheckBox* tab, bool selected) {
        tab->setSelected(selected);
        Show(tab->getChildByName("BitmapLabel_s"), selected);
        Show(tab->getChildByName("BitmapLabel_n"), !selected);
    };
    for (ui::CheckBox* tab : tabs)
        if (tab) look(tab, false);
    if (type >= 0 && type < 4 && tabs[type]) look(tabs[type], true);
}

// The node names set here are the path by which InitFriendsRankView finds the avatar again. When
// the avatar cannot be built the row goes without one, which that method allows for. A face 60
// wide and a picture 120 wide give a scale of 0.5 - 0.02 = 0.48, drawn 57.6 wide.
void VRankListView::AddAvatar(Node* row) {
    auto* photo = Part(row, "Panel_photo");
    Sprite* placeholder = Sprite::create(kDefaultAvatar);
    if (!photo || !placeholder) return;
    const float pictureWidth = placeholder->getContentSize().width;
    const float s = pictureWidth > 0 ? mAvatarWidth / pictureWidth - 0.02f : 1.0f;
    placeholder->setScale(s);
    VUrlSprite* avatar = VUrlSprite::create(placeholder);
    Sprite* stencil = Sprite::create(kAvatarMask);
    ClippingNode* clip = ClippingNode::create();
    if (!avatar || !clip) return;
    avatar->setName("PlayerIcon");
    if (stencil) stencil->setScale(s);
    clip->setName("Clipping");
    clip->setStencil(stencil);
    clip->setAlphaThreshold(0);
    clip->setPosition(mAvatarPosition);
    clip->addChild(avatar);
    photo->addChild(clip, -1);
}

// Adjusts the number of rows and reuses the others: with 10 rows, 12 entries add two clones and 7
// entries remove the last three.
void VRankListView::OnRankListUpdate(const std::vector<VRankData>& entries, const VRankData& own) {
    const size_t n = entries.size();
    size_t m = mList->getItemCount();
    for (; m < n; ++m) {
        ui::Widget* row = mOwnRow->clone();
        if (!row) break;
        Show(Part(row, "Image_bg_other"), false);
        row->addTouchEventListener([this](Ref* r, ui::TouchEventType type) { SelectedItemEvent(r, type); });
        AddAvatar(row);
        mList->pushBackCustomItem(row);
    }
    for (; m > n; --m) mList->removeLastItem();

    // Position 0 keeps the own row free of a badge, so it shows its rank as a number even at rank
    // 1.
    InitFriendsRankView(mOwnRow, own, 0);
    // The item count bounds the loop as well, because a failed clone can leave fewer rows than
    // entries.
    for (size_t k = 0; k < n && k < mList->getItemCount(); ++k)
        InitFriendsRankView(mList->getItem(static_cast<long>(k)), entries[k], static_cast<int>(k + 1));
}

void VRankListView::InitFriendsRankView(Node* row, const VRankData& data, int position) {
    if (!row) return;
    // Read before the tag is overwritten, to tell below whether the row passes to another player.
    // The tag is also what SelectedItemEvent sends as the player id.
    const int previousPlayer = row->getTag();
    row->setTag(data.AccountId);

    auto* rank = Part<ui::TextBMFont>(row, "BitmapLabel_rank");
    auto* notIn = Part(row, "BitmapLabel_not_in");
    auto* change = Part<ui::Text>(row, "Text_39");
    auto* up = Part(row, "Image_up");
    auto* down = Part(row, "Image_down");
    auto* amount = Part<ui::Text>(row, "Text_2");
    auto* panel = Part(row, "Panel_1");
    auto* name = panel ? Part<ui::Text>(panel, "Label_name") : nullptr;
    if (!rank || !notIn || !change || !up || !down || !amount || !name) return;

    // A reused row starts from the scene's look: no badge, the rank label where the file puts it.
    row->removeChildByName(kBadgeName);
    rank->setScale(mRankScale);
    rank->setPositionX(mRankX);
    rank->setVisible(true);
    bool badged = false;
    // The badge follows the place in the list, not data.Rank. If its sprite cannot be made,
    // `badged` stays false and the number is shown instead.
    if (position >= 1 && position <= 3) {
        char frame[64];
        std::snprintf(frame, sizeof(frame), kBadgeFrame, position);
        if (Sprite* badge = Sprite::createWithSpriteFrameName(frame)) {
            badge->setName(kBadgeName);
            badge->setPosition(rank->getPosition());
            row->addChild(badge);
            rank->setVisible(false);
            badged = true;
        }
    }
    if (!badged) rank->setString(std::to_string(data.Rank));

    name->setStringLimitDisplayWidth(data.Name, mNameWidth);
    // Positive means climbed, as a smaller rank is better: from 8 to 5 gives 3 and the up arrow,
    // from 5 to 8 gives -3, shown as 3 with the down arrow. Equal ranks hide both the number and
    // the arrows.
    const long long moved = static_cast<long long>(data.LastRank) - data.Rank;
    change->setString(std::to_string(moved < 0 ? -moved : moved));
    amount->setString(VHelper::GetChipNumShow(data.Amount));

    // A rank below 1 stands for a player outside the ranking: this replaces the number set above
    // and hides the movement, which has no meaning without a rank.
    if (data.Rank < 1) {
        rank->setString(kUnranked);
        rank->setScale(kUnrankedScale);
        rank->setPositionX(kUnrankedX);
        notIn->setVisible(false);
        change->setVisible(false);
        up->setVisible(false);
        down->setVisible(false);
    } else {
        notIn->setVisible(false);
        change->setVisible(moved != 0);
        up->setVisible(moved >= 1);
        down->setVisible(moved < 0);
    }

    Node* photo = Part(row, "Panel_photo");
    Node* clip = photo ? photo->getChildByName("Clipping") : nullptr;
    auto* avatar = clip ? dynamic_cast<VUrlSprite*>(clip->getChildByName("PlayerIcon")) : nullptr;
    if (avatar) {
        // Another player's row: not the face of whoever held the row before.
        if (previousPlayer != data.AccountId) avatar->SetPicture(kDefaultAvatar);
        avatar->SetUrlTexture(data.Icon, data.AccountId, false);
    }
}

void VRankListView::Highlight(Ref* row, bool on) {
    if (auto* node = dynamic_cast<Node*>(row)) Show(node->getChildByName("Image_74"), on);
}

void VRankListView::SelectedItemEvent(Ref* row, ui::TouchEventType type) {
    switch (type) {
        case ui::TouchEventType::BEGAN:
            Highlight(row, true);
            break;
        case ui::TouchEventType::ENDED:
            Highlight(row, false);
            VAudio::PlayClickedEffect();
            // The profile is not opened here: the answer comes to OnPlayerData, which opens it.
            if (auto* node = dynamic_cast<Node*>(row))
                VHallModule::Inst()->RequestPlayerDataInfo(node->getTag());
            break;
        case ui::TouchEventType::CANCELED:
            Highlight(row, false);
            break;
        default:
            break;
    }
}

void VRankListView::MyPanelCellEvent(Ref* row, ui::TouchEventType type) {
    switch (type) {
        case ui::TouchEventType::BEGAN:
            Highlight(row, true);
            break;
        case ui::TouchEventType::ENDED:
            Highlight(row, false);
            VAudio::PlayClickedEffect();
            OpenProfile(this, nullptr, false);
            break;
        case ui::TouchEventType::CANCELED:
            Highlight(row, false);
            break;
        default:
            break;
    }
}

void VRankListView::OnPlayerData(const VPlayerData& data, bool isFriend) {
    // The opener gets a pointer to this local copy, valid only during the call; whatever it wants
    // to keep it has to copy.
    const VPlayerData copy = data;
    OpenProfile(this, &copy, isFriend);
}
