/*
 * Fills a list with the online friends and sends an invitation to the one whose button is tapped.
 * init loads the scene once, checks its widgets, subscribes to the friend-list event and then
 * either requests a new list or takes the stored one. Both ways lead to OnFriendUpdate, which
 * rebuilds the rows from a hidden template or closes the view with a message box. A tap goes
 * through Invite, which reads the table's state at that moment and hides the scene root. The room
 * id must be set before a tap, because Invite sends mRoomId as it stands.
 */
#include "Table/VInviteView.h"

#include <algorithm>
#include <new>

#include "Core/VHelper.h"
#include "Core/VLocalPlayer.h"
#include "Core/VLocalize.h"
#include "Modules/VFriend.h"
#include "Modules/VGameModule.h"
#include "Modules/VHallModule.h"
#include "Stage/ClippingNode.h"
#include "Stage/SceneFile/SceneReader.h"
#include "Stage/Sprite.h"
#include "Stage/UI/UI.h"
#include "UI/VMessageBox.h"
#include "UI/VUrlSprite.h"
#include "UI/VWidget.h"

using namespace stage;

namespace {
constexpr const char* kFile = VInviteView::kSceneFile;
constexpr int kSitAndGoTable = 1;

void Box(const char* key) {
    VMessageBox::Show(VLocalize::Inst()->GetText(key), VMessageBox::Single, [](bool) {});
}
}  // namespace

VInviteView* VInviteView::create() {
    auto* view = new (std::nothrow) VInviteView();
    // autorelease is called only after init succeeds, so the failure path still owns the object
    // and can delete it directly.
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

VInviteView::~VInviteView() {
    // The subscription's callback captures this view, so it has to go before the view does; a
    // later friend list would otherwise call into a destroyed object.
    VHallModule::Inst()->mFriendListUpdateEvent.Remove(this);
}

bool VInviteView::IsRunningSitAndGo() {
    VGameModule* game = VGameModule::Inst();
    // The table type alone does not decide: while the state type is 0 the table counts as not
    // running and invitations go through.
    return game->GetSnapshot().GameTableType == kSitAndGoTable && game->GetTableStateType() != 0;
}

bool VInviteView::init() {
    // The scene is loaded on the first run only. Later runs look the widgets up again in the same
    // tree and set them back to their starting state.
    if (!mSceneLoaded) {
        if (!Layer::init()) return false;
        setName(kName);
        Node* root = SceneReader::createNode(kSceneFile);
        if (!root) return false;
        addChild(root);
        mSceneRoot = root;
        mSceneLoaded = true;
    }
    mCenter = VFindWidget<ui::Widget>(VFindWidget(mSceneRoot, "Panel_root", kFile), "Panel_center", kFile);
    mTemplate = VFindWidget<ui::Widget>(mCenter, "Panel_cell", kFile);
    auto* close = VFindWidget<ui::Button>(mCenter, "Button_1", kFile);
    Node* friends = VFindWidget(mCenter, "Button_friend", kFile);
    Node* players = VFindWidget(mCenter, "Button_player", kFile);
    mList = VFindWidget<ui::ListView>(mCenter, "ListView_3", kFile);
    bool ok = mCenter && mTemplate && close && friends && players && mList;
    // Every row is a clone of the template, and OnFriendUpdate uses Panel_1 without a null check,
    // so a missing path has to fail the set-up here.
    for (const char* path :
         {"Panel_1/Label_name", "Label_chips_num", "Button_invite", "Panel_photo/Sprite_1"}) {
        if (mTemplate && !mTemplate->getChildByPath(path)) {
            log("%s: no widget \"%s\" under \"Panel_cell\"", kFile, path);
            ok = false;
        }
    }
    if (!ok) return false;
    mTemplate->setVisible(false);
    mCenter->addClickEventListener([this](Ref*) { HideRoot(); });
    close->addClickEventListener([this](Ref*) { HideRoot(); });
    friends->setVisible(false);
    players->setVisible(false);
    // Stays hidden until OnFriendUpdate has someone to show, so old rows are not on screen while
    // an answer is awaited.
    mSceneRoot->setVisible(false);

    // init runs on every opening; without the flag each run would add one more subscription and
    // one answer would rebuild the list several times.
    if (!mSubscribed) {
        mSubscribed = true;
        VHallModule::Inst()->mFriendListUpdateEvent.Add(
            [this](const std::vector<VFriendList>& list) { OnFriendUpdate(list); }, this);
    }
    // When a refresh is due, the list arrives later through the event; otherwise the stored list
    // is shown before init returns.
    if (VFriend::Inst()->TakeFriendListRefresh(VHelper::GetTime()))
        VHallModule::Inst()->RequestUpdateFriendList(VLocalPlayer::Inst()->GetAccountId());
    else
        OnFriendUpdate(VFriend::Inst()->GetFriendList());
    return true;
}

void VInviteView::HideRoot() {
    if (mSceneRoot) mSceneRoot->setVisible(false);
}

void VInviteView::OnFriendUpdate(std::vector<VFriendList> friends) {
    if (!mSceneRoot) return;
    // none_of is also true for an empty list, so no friends and no online friends end the same
    // way. Returning here keeps the second box from appearing on top.
    if (std::none_of(friends.begin(), friends.end(), [](const VFriendList& f) { return f.Online; })) {
        Box("friend_list_empty");
        HideRoot();
        return;
    }
    if (IsRunningSitAndGo()) {
        Box("friend_SNG");
        HideRoot();
        return;
    }
    mSceneRoot->setVisible(true);
    mList->setVisible(true);
    mList->removeAllItems();
    if (Node* sprite = mTemplate->getChildByPath("Panel_photo/Sprite_1"))
        mAvatarPosition = sprite->getPosition();
    mList->setScrollBarEnabled(false);
    mList->setClippingEnabled(true);
    mList->setClippingType(ui::Layout::ClippingType::SCISSOR);

    for (const VFriendList& f : friends) {
        if (!f.Online) continue;
        ui::Widget* row = mTemplate->clone();
        if (!row) break;
        // Copied for the click callbacks, which run long after the loop reference and the list it
        // points into are gone.
        const int friendId = f.Id;
        row->setTag(friendId);
        Node* nameArea = row->getChildByName("Panel_1");
        if (auto* name = dynamic_cast<ui::Text*>(nameArea->getChildByName("Label_name")))
            name->setStringLimitDisplayWidth(f.Name, static_cast<int>(nameArea->getContentSize().width));
        auto* where = dynamic_cast<ui::Text*>(row->getChildByName("Label_chips_num"));
        auto* invite = dynamic_cast<ui::Button*>(row->getChildByName("Button_invite"));
        if (f.InGame) {
            if (where) where->setString("In Game");
            if (invite) invite->setVisible(false);
        } else {
            if (where) where->setString("In Lobby");
            if (invite) {
                invite->setVisible(true);
                invite->addClickEventListener([this, friendId](Ref*) { Invite(friendId); });
            }
        }
        auto* photo = dynamic_cast<ui::Widget*>(row->getChildByName("Panel_photo"));
        if (photo) {
            photo->addClickEventListener(
                [friendId](Ref*) { VHallModule::Inst()->RequestPlayerDataInfo(friendId); });
            if (Sprite* placeholder = Sprite::create(kDefaultAvatar)) {
                const float width = placeholder->getContentSize().width;
                // Fits the picture to the photo panel, slightly smaller: a 100 wide picture in an
                // 80 wide panel gets 0.8 - 0.02 = 0.78. A width of 0 would divide by zero, so it
                // gets scale 1.
                const float scale = width > 0 ? photo->getContentSize().width / width - 0.02f : 1.0f;
                placeholder->setScale(scale);
                VUrlSprite* avatar = VUrlSprite::create(placeholder);
                ClippingNode* clip = ClippingNode::create();
                if (avatar && clip) {
                    if (Sprite* stencil = Sprite::create(kAvatarMask)) {
                        stencil->setScale(scale);
                        clip->setStencil(stencil);
                    }
                    clip->setAlphaThreshold(0);
                    clip->setPosition(mAvatarPosition);
                    clip->addChild(avatar);
                    photo->addChild(clip, -1);
                    avatar->SetUrlTexture(f.Icon, friendId, false);
                }
            }
        }
        row->setVisible(true);
        mList->pushBackCustomItem(row);
    }
}

void VInviteView::Invite(int friendId) {
    // Asked again here because the table may have started after the rows were built. The root is
    // hidden on both branches, so a refusal closes the list too.
    if (IsRunningSitAndGo()) {
        Box("friend_SNG");
    } else {
        const VTexasGameTableSnapshot& table = VGameModule::Inst()->GetSnapshot();
        VHallModule::Inst()->RequestInviteFriend(friendId, mRoomId, static_cast<long long>(table.BigBlind),
                                                 table.GameTableType);
    }
    HideRoot();
}
