/*
 * Runs the social screen with its three tabs: friends, messages and the search for a player by id.
 * Requests go out through the hall module and the answers come back as events, which init
 * subscribes to and the destructor drops; VFriend holds the stored lists that rows are rebuilt
 * from. The selected state of the tab boxes decides which answers may fill the shared list, so
 * Callback has to run before rows are asked for. Rows are clones of hidden templates, and
 * mMessageRows ties each message row to its message for deleting and accepting. The update methods
 * append, so their callers empty the list first.
 */
#include "Lobby/VSocialView.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "Core/VAudio.h"
#include "Core/VHelper.h"
#include "Core/VLocalPlayer.h"
#include "Core/VLocalize.h"
#include "Lobby/VPlayerInfoView.h"
#include "Modules/VFriend.h"
#include "Modules/VGameModule.h"
#include "Modules/VHallModule.h"
#include "Stage/Actions.h"
#include "Stage/ClippingNode.h"
#include "Stage/SceneFile/SceneReader.h"
#include "Stage/Sprite.h"
#include "Stage/UI/UI.h"
#include "UI/VUrlSprite.h"
#include "UI/VWidget.h"

using namespace stage;

namespace {

constexpr const char* kFile = VSocialView::kSceneFile;
// How far and how long a message panel slides to make room for its tick box. Cancelling slides it
// back by the same constants, so rows return to where they started.
constexpr float kDeleteShift = 60;
constexpr float kDeleteTime = 0.4f;

// A text's width as the label shows it, in whole pixels.
int WidthOf(const Node* node) {
    return static_cast<int>(node->getContentSize().width);
}

template <class T = ui::Widget>
T* Child(Node* parent, const char* name) {
    return VFindWidget<T>(parent, name, kFile);
}

// The friend row, the two message rows and the search row carry these; a scene file without them
// fails the set-up rather than a row later.
bool HasRowWidgets(Node* row, std::initializer_list<const char*> paths) {
    // Goes through the whole list instead of stopping at the first gap, so one run logs each
    // missing path. A null row fails without a log line of its own.
    bool ok = row != nullptr;
    for (const char* path : paths) {
        if (row && !row->getChildByPath(path)) {
            log("%s: no widget \"%s\" under \"%s\"", kFile, path, row->getName().c_str());
            ok = false;
        }
    }
    return ok;
}

// A tab carries two sets of labels, "_s" for selected and "_n" for normal, and exactly one set is
// shown. Labels that a tab lacks are skipped.
void SetSelectedLook(ui::CheckBox* tab, bool selected) {
    if (!tab) return;
    for (const char* name : {"BitmapLabel_s", "BitmapLabel_s_0"})
        if (Node* label = tab->getChildByName(name)) label->setVisible(selected);
    for (const char* name : {"BitmapLabel_n", "BitmapLabel_n_0"})
        if (Node* label = tab->getChildByName(name)) label->setVisible(!selected);
}

// A null node or one that is not a text is left alone, so callers can pass the result of a lookup
// directly.
void SetText(Node* node, const std::string& text) {
    if (auto* label = dynamic_cast<ui::Text*>(node)) label->setString(text);
}

void SetVisible(Node* node, bool visible) {
    if (node) node->setVisible(visible);
}

}  // namespace

VSocialView* VSocialView::create() {
    auto* view = new (std::nothrow) VSocialView();
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

// The listeners capture this screen and were added with it as their key. Any that stayed behind
// would be called on a destroyed object. This also runs when init failed before adding them.
VSocialView::~VSocialView() {
    VHallModule* hall = VHallModule::Inst();
    hall->mFriendListUpdateEvent.Remove(this);
    hall->mMessageListUpdateEvent.Remove(this);
    hall->mFriendResponseEvent.Remove(this);
    hall->mPlayerInfoEvent.Remove(this);
    hall->mDeleteFriendEvent.Remove(this);
    hall->mSearchFriendEvent.Remove(this);
}

// Sets the screen up in a fixed order: widgets are bound and checked first, because the listeners
// and the lines below use them without further tests. The friends tab is then selected and the
// friend list requested, and the rows arrive through mFriendListUpdateEvent.
bool VSocialView::init() {
    if (!Layer::init()) return false;
    setName(kName);
    Node* root = SceneReader::createNode(kSceneFile);
    if (!root) return false;
    addChild(root);
    if (!BindWidgets(root)) return false;

    // A whole list answer replaces the rows of its own tab and never lands on another one.
    VHallModule* hall = VHallModule::Inst();
    hall->mFriendListUpdateEvent.Add(
        [this](const std::vector<VFriendList>& friends) {
            if (!IsTabSelected(Tab_Friends)) return;
            ClearList();
            OnFriendUpdate(friends);
        },
        this);
    hall->mMessageListUpdateEvent.Add(
        [this](const std::vector<VMessageList>& messages) {
            if (!IsTabSelected(Tab_Messages)) return;
            ClearList();
            OnMessageUpdate(messages);
        },
        this);
    hall->mFriendResponseEvent.Add([this](const VFriendList& info, int code) { OnAddFriend(info, code); },
                                   this);
    hall->mPlayerInfoEvent.Add(
        [this](const VPlayerData& data, bool isFriend) { OnPlayerData(data, isFriend); }, this);
    hall->mDeleteFriendEvent.Add([this](int playerId) { OnDeleteFriend(playerId); }, this);
    hall->mSearchFriendEvent.Add([this](const std::string& name, const std::string& url, int playerId,
                                        bool isFriend) { OnSearchFriend(name, url, playerId, isFriend); },
                                 this);

    // Must come before the request below: a friend list that arrives while the friends tab is not
    // selected is dropped.
    Callback(mAddFriendTab, mFriendsTab, mMessagesTab, Tab_Friends);
    mFriendTemplate->setVisible(false);
    mRequestTemplate->setVisible(false);
    mInviteTemplate->setVisible(false);
    mDeleteButton->setVisible(false);
    mOkButton->setVisible(false);
    mCancelButton->setVisible(false);
    mSearchPanel->setVisible(false);
    // The template's sprite only marks where avatars go. Its position is kept for AddAvatar and
    // the sprite is removed, so that cloned rows do not carry it beneath the real picture.
    Node* templateSprite = mFriendTemplate->getChildByPath("Panel_photo/Sprite_1");
    mAvatarPosition = templateSprite->getPosition();
    templateSprite->removeFromParent();
    mRangeBar->setVisible(false);
    // Opening always asks for the friend list; the refresh time stays the tabs' business.
    VHallModule::Inst()->RequestUpdateFriendList(OwnId());
    ChangeRange(true);
    ClearList();
    return true;
}

// Finds the widgets, checks them and installs the listeners that last as long as the screen. It
// returns false before installing any listener if something is missing, and init then fails.
bool VSocialView::BindWidgets(Node* root) {
    auto* panelRoot = Child<ui::Layout>(root, "Panel_root");
    auto* center = Child<ui::Layout>(panelRoot, "Panel_center");
    mEmptyPanel = Child<ui::Layout>(center, "Panel_players");
    mTabBar = Child<ui::Layout>(center, "Panel_menus");
    mAddFriendTab = Child<ui::CheckBox>(mTabBar, "Button_Add-friend");
    mFriendsTab = Child<ui::CheckBox>(mTabBar, "Button_friend");
    mMessagesTab = Child<ui::CheckBox>(mTabBar, "Button_message");
    mRangeBar = Child<ui::Layout>(center, "Panel_select");
    auto* rangeToggle = Child(mRangeBar, "Image_alloron_bg");
    auto* close = Child<ui::Button>(center, "Button_3");
    mFriendTemplate = Child(center, "Panel_cell");
    mRequestTemplate = Child(center, "messages_1");
    mInviteTemplate = Child(center, "messages_2");
    mDeleteButton = Child<ui::Button>(center, "Deleting");
    mOkButton = Child<ui::Button>(center, "OK");
    mCancelButton = Child<ui::Button>(center, "Cancel");
    mSearchPanel = Child(center, "ID-search");
    mSearchList = Child<ui::ListView>(mSearchPanel, "ListView_2");
    mSearchTemplate = Child(mSearchPanel, "Panel_40");
    auto* searchButton = Child<ui::Button>(mSearchPanel, "Button_48");
    mSearchField = Child<ui::TextField>(Child(mSearchPanel, "Image_106"), "TextField_8");
    mList = Child<ui::ListView>(center, "ListView_1");

    bool ok = panelRoot && center && mEmptyPanel && mTabBar && mAddFriendTab && mFriendsTab && mMessagesTab &&
              mRangeBar && rangeToggle && close && mFriendTemplate && mRequestTemplate && mInviteTemplate &&
              mDeleteButton && mOkButton && mCancelButton && mSearchPanel && mSearchList && mSearchTemplate &&
              searchButton && mSearchField && mList;
    if (!ok) return false;
    // The row code uses many of these children without a null test, so this check is what it
    // relies on. A widget newly used in a row belongs in the matching list here.
    ok = HasRowWidgets(mEmptyPanel, {"Label_desc", "Label_desc_0", "Label_desc_0_0"}) &&
         HasRowWidgets(mRangeBar, {"Image_select_bg", "Image_select_bg_0"}) &&
         HasRowWidgets(mFriendTemplate, {"Image_bg_cell_n", "Panel_1/Label_name", "off_line", "Label_online",
                                         "Text_1", "Panel_photo", "Panel_photo/Sprite_1", "Text_4",
                                         "Text_9_1", "Text_9_0_0", "Button_2"}) &&
         HasRowWidgets(mRequestTemplate,
                       {"CheckBox_auto", "Panel_cell_msg/Image_bg_cell_n", "Panel_cell_msg/Label_info",
                        "Panel_cell_msg/Text_5", "Panel_cell_msg/Label_info_0", "Panel_cell_msg/Label_online",
                        "Panel_cell_msg/Button_check"}) &&
         HasRowWidgets(mInviteTemplate,
                       {"CheckBox_auto", "Panel_cell_msg_2/Image_bg_cell_n", "Panel_cell_msg_2/Label_online",
                        "Panel_cell_msg_2/off_line", "Panel_cell_msg_2/Panel_1/Label_name",
                        "Panel_cell_msg_2/Label_online_0", "Panel_cell_msg_2/Button_2"}) &&
         HasRowWidgets(mSearchTemplate, {"Image_220", "Image_220_0", "Panel_1/Label_name", "Button_108",
                                         "Panel_photo", "Panel_photo/Image_25"});
    if (!ok) return false;

    // Shared by the close button and the root panel. Removing the screen may destroy it and this
    // listener too, so nothing may follow that call.
    auto closeSelf = [this](Ref*) {
        VAudio::PlayClickedEffect();
        removeFromParent();
    };
    panelRoot->addClickEventListener(closeSelf);
    close->addClickEventListener(closeSelf);
    mFriendsTab->addClickEventListener([this](Ref*) {
        VAudio::PlayClickedEffect();
        OnFriendsTab();
    });
    mMessagesTab->addClickEventListener([this](Ref*) {
        VAudio::PlayClickedEffect();
        OnMessagesTab();
    });
    mAddFriendTab->addClickEventListener([this](Ref*) {
        VAudio::PlayClickedEffect();
        OnAddFriendTab();
    });
    // Switches between all friends and those online. The rows are rebuilt from the stored list,
    // without a request to the server.
    rangeToggle->addClickEventListener([this](Ref*) {
        if (!IsTabSelected(Tab_Friends)) return;
        VAudio::PlayClickedEffect();
        ChangeRange(!mShowAll);
        ClearList();
        OnFriendUpdate(VFriend::Inst()->GetFriendList());
    });
    mDeleteButton->addClickEventListener([this](Ref*) {
        VAudio::PlayClickedEffect();
        OnClickDeleteBtn();
    });

    mList->setScrollBarEnabled(false);
    mList->setClippingEnabled(true);
    // The list clips to a plain rectangle, while the avatars inside its rows are clipped by
    // stencils of their own.
    mList->setClippingType(ui::Layout::ClippingType::SCISSOR);
    return true;
}

// The boxes themselves are the record of the current tab; no separate field exists that could
// disagree with them. Any value other than friends or messages is taken as the add-friend tab.
bool VSocialView::IsTabSelected(ETab tab) const {
    const ui::CheckBox* box = tab == Tab_Friends    ? mFriendsTab
                              : tab == Tab_Messages ? mMessagesTab
                                                    : mAddFriendTab;
    return box && box->isSelected();
}

int VSocialView::OwnId() {
    return VLocalPlayer::Inst()->GetAccountId();
}

// mMessageRows points at rows of this list, so both are emptied together; otherwise its pointers
// would outlive the rows. The search results are a separate list and stay.
void VSocialView::ClearList() {
    mList->removeAllItems();
    mMessageRows.clear();
}

// Clears the three boxes before selecting one, so at most one is selected afterwards. A value that
// is no tab leaves them all unselected. Null boxes are skipped.
void VSocialView::Callback(ui::CheckBox* addFriendTab, ui::CheckBox* friendsTab, ui::CheckBox* messagesTab,
                           int tab) {
    for (ui::CheckBox* box : {addFriendTab, friendsTab, messagesTab}) {
        if (!box) continue;
        box->setSelected(false);
        SetSelectedLook(box, false);
    }
    ui::CheckBox* selected = tab == Tab_Friends     ? friendsTab
                             : tab == Tab_Messages  ? messagesTab
                             : tab == Tab_AddFriend ? addFriendTab
                                                    : nullptr;
    if (!selected) return;
    selected->setSelected(true);
    SetSelectedLook(selected, true);
}

// Uses the middle one of the three labels for the text and hides the other two. The panel itself
// is not shown here; the callers do that.
void VSocialView::OperatorTips(ui::Layout* panel, bool friends) {
    if (!panel) return;
    SetVisible(panel->getChildByName("Label_desc"), false);
    SetVisible(panel->getChildByName("Label_desc_0_0"), false);
    Node* tip = panel->getChildByName("Label_desc_0");
    SetVisible(tip, true);
    SetText(tip, friends ? "No friends yet" : "No messages yet");
}

// Reads the leading number and limits it to the range of int: "12ab" gives 12, "abc" gives 0, and
// "99999999999" gives 2147483647 instead of a wrapped value.
int VSocialView::ParsePlayerId(const std::string& text) {
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, value)));
}

// ---- tabs ----

void VSocialView::OnFriendsTab() {
    // Touching the tab that is already open only restores its look; the rows stay and nothing is
    // requested.
    if (IsTabSelected(Tab_Friends)) {
        Callback(mAddFriendTab, mFriendsTab, mMessagesTab, Tab_Friends);
        return;
    }
    Callback(mAddFriendTab, mFriendsTab, mMessagesTab, Tab_Friends);
    mList->setVisible(true);
    mSearchPanel->setVisible(false);
    mDeleteButton->setVisible(false);
    mOkButton->setVisible(false);
    mCancelButton->setVisible(false);
    ClearList();
    // VFriend decides from the current time whether a refresh is due. If it is, the rows come
    // later with the update event; if not, the stored list is shown at once.
    if (VFriend::Inst()->TakeFriendListRefresh(VHelper::GetTime()))
        VHallModule::Inst()->RequestUpdateFriendList(OwnId());
    else
        OnFriendUpdate(VFriend::Inst()->GetFriendList());
    ChangeRange(true);
    mDeleteButton->setVisible(false);
}

// Switches the shared list over to messages. The buttons of a delete mode that was left open are
// hidden, and the list is emptied because the fill below only appends.
void VSocialView::OnMessagesTab() {
    if (IsTabSelected(Tab_Messages)) {
        Callback(mAddFriendTab, mFriendsTab, mMessagesTab, Tab_Messages);
        return;
    }
    Callback(mAddFriendTab, mFriendsTab, mMessagesTab, Tab_Messages);
    mList->setVisible(true);
    mSearchPanel->setVisible(false);
    mDeleteButton->setVisible(false);
    mOkButton->setVisible(false);
    mCancelButton->setVisible(false);
    ClearList();
    ShowStoredOrFetchMessages();
}

// The message list comes from the server once per process; the lobby module keeps the store up to
// date afterwards.
void VSocialView::ShowStoredOrFetchMessages() {
    VFriend* store = VFriend::Inst();
    if (store->GetHasRequestMsg()) {
        OnMessageUpdate(store->GetMessageList());
    } else {
        // Set before the answer is there, so coming back to the tab while the request is still
        // under way does not send a second one.
        store->SetHasRequestMsg(true);
        VHallModule::Inst()->RequestUpdateMessageList(OwnId());
    }
}

// The search has a panel and a list of its own, so the shared list, the empty text, the range bar
// and the delete buttons are all hidden. Each visit starts with an empty field and no results.
void VSocialView::OnAddFriendTab() {
    if (IsTabSelected(Tab_AddFriend)) {
        Callback(mAddFriendTab, mFriendsTab, mMessagesTab, Tab_AddFriend);
        return;
    }
    Callback(mAddFriendTab, mFriendsTab, mMessagesTab, Tab_AddFriend);
    mList->setVisible(false);
    mEmptyPanel->setVisible(false);
    mRangeBar->setVisible(false);
    mDeleteButton->setVisible(false);
    mOkButton->setVisible(false);
    mCancelButton->setVisible(false);
    mSearchPanel->setVisible(true);
    mSearchList->removeAllItems();
    mSearchTemplate->setVisible(false);
    mSearchField->setString("");
    auto* search = dynamic_cast<ui::Button*>(mSearchPanel->getChildByName("Button_48"));
    search->addClickEventListener([this](Ref*) {
        VAudio::PlayClickedEffect();
        // The old result goes before the field is looked at, so searching with an empty field just
        // clears the list. Text without a leading number is searched for as id 0.
        mSearchList->removeAllItems();
        const std::string text = mSearchField->getString();
        if (text.empty()) return;
        VHallModule::Inst()->RequestSearchForFriend(ParsePlayerId(text));
    });
}

// Records the range and shows the matching half of the bar, but leaves the rows alone: a caller
// that wants them to follow must rebuild them. It also makes the bar visible, so it belongs to the
// friends tab.
void VSocialView::ChangeRange(bool showAll) {
    mShowAll = showAll;
    mRangeBar->setVisible(true);
    SetVisible(mRangeBar->getChildByName("Image_select_bg"), showAll);
    SetVisible(mRangeBar->getChildByName("Image_select_bg_0"), !showAll);
}

// ---- rows ----

void VSocialView::AddAvatar(Node* photo, const Vec2& position, float areaWidth, const std::string& url,
                            int playerId) {
    Sprite* placeholder = Sprite::create(kDefaultAvatar);
    if (!placeholder) return;
    const float width = placeholder->getContentSize().width;
    // Fits the picture to the area and takes a little off, so it stays inside the frame: a picture
    // 200 wide in an area of 100 gets 0.5 - 0.02 = 0.48 and is drawn 96 wide. A picture without
    // width keeps its own scale, which avoids a division by zero.
    const float scale = width > 0 ? areaWidth / width - 0.02f : 1.0f;
    placeholder->setScale(scale);
    VUrlSprite* avatar = VUrlSprite::create(placeholder);
    ClippingNode* clip = ClippingNode::create();
    if (!avatar || !clip) return;
    if (Sprite* stencil = Sprite::create(kAvatarMask)) {
        // The mask takes the picture's scale so that the two shrink together.
        stencil->setScale(scale);
        clip->setStencil(stencil);
    }
    clip->setAlphaThreshold(0);
    clip->setPosition(position);
    clip->addChild(avatar);
    // The order of -1 puts the avatar behind the panel's children of order 0 or more, such as a
    // frame.
    photo->addChild(clip, -1);
    avatar->SetUrlTexture(url, playerId, false);
}

// Appends one row per friend by cloning the template. It works on its own copy of the list and
// does nothing unless the friends tab is selected. The caller must have emptied the list, or the
// rows would double.
void VSocialView::OnFriendUpdate(std::vector<VFriendList> friends) {
    if (!IsTabSelected(Tab_Friends)) return;
    if (friends.empty()) {
        mEmptyPanel->setVisible(true);
        OperatorTips(mEmptyPanel, true);
        return;
    }
    mEmptyPanel->setVisible(false);
    for (const VFriendList& f : friends) {
        // An id of 0 marks the end of the list, so nothing behind it is shown.
        if (f.Id == 0) break;
        // This stops at the first offline friend instead of skipping it, which relies on online
        // friends coming first in the list.
        if (!mShowAll && !f.Online) break;
        ui::Widget* row = mFriendTemplate->clone();
        if (!row) break;
        row->setVisible(true);
        // The tag is the player's id. SelectedItemEvent asks for the profile by it, and
        // OnDeleteFriend finds the row by it.
        row->setTag(f.Id);
        Node* highlight = row->getChildByName("Image_bg_cell_n");
        highlight->setTag(f.Id);
        highlight->setVisible(false);
        row->addTouchEventListener(
            [this](Ref* sender, ui::TouchEventType type) { SelectedItemEvent(sender, type); });
        auto* name = dynamic_cast<ui::Text*>(row->getChildByPath("Panel_1/Label_name"));
        // The width is read before the text is replaced, so the label's size in the template is
        // the limit for the name.
        if (name) name->setStringLimitDisplayWidth(f.Name, WidthOf(name));
        for (const char* hidden : {"Text_4", "Text_9_1", "Text_9_0_0", "Button_2"})
            row->getChildByName(hidden)->setVisible(false);
        auto* photo = dynamic_cast<ui::Widget*>(row->getChildByName("Panel_photo"));
        // Copied for the listener, because `f` refers to a list that is gone once this method
        // returns.
        const int id = f.Id;
        if (photo)
            photo->addClickEventListener([id](Ref*) { VHallModule::Inst()->RequestPlayerDataInfo(id); });
        Node* state = row->getChildByName("off_line");
        Node* lastOnline = row->getChildByName("Label_online");
        if (f.Online) {
            SetText(state, "ONLINE");
            lastOnline->setVisible(false);
        } else {
            SetText(state, "OFFLINE");
            SetText(lastOnline, VHelper::TransferTime(f.LastOnline));
        }
        SetText(row->getChildByName("Text_1"), VHelper::GetChipNumShow(f.Gold));
        if (photo) AddAvatar(photo, mAvatarPosition, photo->getContentSize().width, f.Icon, f.Id);
        mList->pushBackCustomItem(row);
    }
}

// Appends one row per message and puts the screen into normal mode, with the delete button shown
// if there are messages. Friend requests and invitations use different templates whose panels and
// labels have different names, so each branch picks its widgets and the common part below fills
// them.
void VSocialView::OnMessageUpdate(std::vector<VMessageList> messages) {
    if (!IsTabSelected(Tab_Messages)) return;
    mRangeBar->setVisible(false);
    // New rows are laid out as in normal mode.
    mOkButton->setVisible(false);
    mCancelButton->setVisible(false);
    if (messages.empty()) {
        mEmptyPanel->setVisible(true);
        mDeleteButton->setVisible(false);
        OperatorTips(mEmptyPanel, false);
        return;
    }
    mDeleteButton->setVisible(true);
    mEmptyPanel->setVisible(false);
    for (const VMessageList& m : messages) {
        if (m.Id == 0) break;
        // Other types get no row, so the position of a row may differ from the position of its
        // message in the store. Suppose the second of three messages is skipped: the second row
        // then stands for the third message.
        if (m.Type != VFriend::Message_FriendRequest && m.Type != VFriend::Message_Invitation) continue;
        ui::Widget* row = nullptr;
        ui::Widget* panel = nullptr;
        ui::Widget* nameLabel = nullptr;
        Node* timeLabel = nullptr;
        const int senderId = m.Id;
        if (m.Type == VFriend::Message_FriendRequest) {
            row = mRequestTemplate->clone();
            if (!row) break;
            // The tag means different things in the two kinds of row: the sender here, the room in
            // an invitation. Code that needs the message behind a row should use mMessageRows
            // instead.
            row->setTag(senderId);
            row->getChildByName("CheckBox_auto")->setVisible(false);
            panel = dynamic_cast<ui::Widget*>(row->getChildByName("Panel_cell_msg"));
            panel->getChildByName("Label_info")->setVisible(false);
            SetText(panel->getChildByName("Text_5"), "add you as friend. ");
            nameLabel = dynamic_cast<ui::Widget*>(panel->getChildByName("Label_info_0"));
            timeLabel = panel->getChildByName("Label_online");
            auto* accept = dynamic_cast<ui::Button*>(panel->getChildByName("Button_check"));
            accept->setTitleText("Accept");
            // The row is not removed here. It goes when the answer arrives and OnAddFriend
            // rebuilds the list.
            accept->addClickEventListener([senderId](Ref*) { VHallModule::Inst()->RequestFriend(senderId); });
        } else {
            row = mInviteTemplate->clone();
            if (!row) break;
            const int roomId = static_cast<int>(m.RoomId);
            row->setTag(roomId);
            row->getChildByName("CheckBox_auto")->setVisible(false);
            panel = dynamic_cast<ui::Widget*>(row->getChildByName("Panel_cell_msg_2"));
            // The message carries only the big blind, and the small one is taken as half of it:
            // 200 is shown as the chip texts of 100 and 200.
            SetText(panel->getChildByName("Label_online"),
                    VHelper::GetChipNumShow(m.BigBlind / 2) + "/" + VHelper::GetChipNumShow(m.BigBlind));
            char key[32];
            // Makes the key of the localised text, so type 3 looks up "table_type_3". The prefix
            // has 11 characters and a 32-bit int needs at most 11 more, which fits with the
            // closing zero.
            std::snprintf(key, sizeof key, "table_type_%d", m.TableType);
            SetText(panel->getChildByName("off_line"), VLocalize::Inst()->GetText(key));
            nameLabel = dynamic_cast<ui::Widget*>(panel->getChildByPath("Panel_1/Label_name"));
            timeLabel = panel->getChildByName("Label_online_0");
            auto* accept = dynamic_cast<ui::Button*>(panel->getChildByName("Button_2"));
            accept->setTitleText("Accept");
            // The row holds this button, so the plain pointer is valid for as long as the button
            // can be touched. The ids are copied because the message itself does not outlive this
            // method.
            accept->addClickEventListener([this, row, senderId, roomId](Ref*) {
                VAudio::PlayClickedEffect();
                AcceptInvitation(row, senderId, roomId);
            });
        }
        row->setVisible(true);
        panel->setVisible(true);
        panel->getChildByName("Image_bg_cell_n")->setVisible(false);
        SetText(timeLabel, VHelper::TransferTime(m.Time));
        if (auto* name = dynamic_cast<ui::Text*>(nameLabel))
            name->setStringLimitDisplayWidth(m.Name, WidthOf(name));
        if (nameLabel) {
            nameLabel->setTag(senderId);
            nameLabel->addClickEventListener(
                [senderId](Ref*) { VHallModule::Inst()->RequestPlayerDataInfo(senderId); });
        }
        mList->pushBackCustomItem(row);
        // Keeps a copy of the message beside its row. OnConfirmDelete compares it with the stored
        // messages, and AcceptInvitation reads the sender and the type from it.
        mMessageRows.emplace_back(row, m);
    }
}

// Gives the sliding part of a message row of either kind, or null if the row has neither panel.
ui::Widget* VSocialView::MessagePanel(Node* row) {
    if (!row) return nullptr;
    Node* panel = row->getChildByName("Panel_cell_msg");
    if (!panel) panel = row->getChildByName("Panel_cell_msg_2");
    return dynamic_cast<ui::Widget*>(panel);
}

// Serves both friend rows and search rows, whose highlights have different names; the first one
// found is used. The row lights up while touched, and letting go on it requests the profile of the
// player in its tag. The answer comes back through OnPlayerData.
void VSocialView::SelectedItemEvent(Ref* sender, ui::TouchEventType type) {
    auto* row = dynamic_cast<Node*>(sender);
    if (!row) return;
    Node* highlight = row->getChildByName("Image_bg_cell_n");
    if (!highlight) highlight = row->getChildByName("Image_220");
    switch (type) {
        case ui::TouchEventType::BEGAN:
            SetVisible(highlight, true);
            break;
        case ui::TouchEventType::ENDED:
            SetVisible(highlight, false);
            VAudio::PlayClickedEffect();
            VHallModule::Inst()->RequestPlayerDataInfo(row->getTag());
            break;
        case ui::TouchEventType::CANCELED:
            SetVisible(highlight, false);
            break;
        case ui::TouchEventType::MOVED:
            break;
    }
}

// ---- delete mode ----

void VSocialView::OnClickDeleteBtn() {
    mDeleteButton->setVisible(false);
    mOkButton->setVisible(true);
    mCancelButton->setVisible(true);
    for (ui::Widget* row : mList->getItems()) {
        if (ui::Widget* panel = MessagePanel(row))
            panel->runAction(MoveBy::create(kDeleteTime, Vec2(kDeleteShift, 0)));
        auto* tick = dynamic_cast<ui::CheckBox*>(row->getChildByName("CheckBox_auto"));
        if (!tick) continue;
        tick->setSelected(false);
        // The tick is shown and enabled only after the fade time, when the callback runs. The
        // action runs on the tick itself, so the captured pointer is valid then.
        tick->runAction(Sequence::create(FadeIn::create(kDeleteTime), CallFunc::create([tick] {
                                             tick->setVisible(true);
                                             tick->setEnabled(true);
                                         })));
    }
    // Delete mode can be entered many times, but OK and Cancel get their listeners just once per
    // screen.
    if (mDeleteListeners) return;
    mDeleteListeners = true;
    mOkButton->addClickEventListener([this](Ref*) {
        VAudio::PlayClickedEffect();
        OnConfirmDelete();
    });
    mCancelButton->addClickEventListener([this](Ref*) {
        VAudio::PlayClickedEffect();
        OnCancelDelete();
    });
}

void VSocialView::OnConfirmDelete() {
    // Each ticked row names its message; the store's position of that message is what the delete
    // request counts, whatever rows were taken out or skipped before it.
    const std::vector<VMessageList> stored = VFriend::Inst()->GetMessageList();
    // Keeps two equal messages apart. If the store holds A, B, A and both rows of A are ticked,
    // the first takes position 0 and the second finds that taken and gets 2; without this both
    // would give 0.
    std::vector<bool> taken(stored.size(), false);
    std::vector<int> positions;
    for (ui::Widget* row : mList->getItems()) {
        auto* tick = dynamic_cast<ui::CheckBox*>(row->getChildByName("CheckBox_auto"));
        if (!tick || !tick->isSelected()) continue;
        auto shown = std::find_if(mMessageRows.begin(), mMessageRows.end(),
                                  [row](const auto& entry) { return entry.first == row; });
        // A row without a known message cannot be matched to the store, so it is left out of the
        // deletion.
        if (shown == mMessageRows.end()) continue;
        for (size_t i = 0; i < stored.size(); ++i) {
            if (!taken[i] && stored[i] == shown->second) {
                taken[i] = true;
                positions.push_back(static_cast<int>(i));
                break;
            }
        }
    }
    // The matches are collected in row order; sorting hands the store its positions in ascending
    // order whatever the rows' order was.
    std::sort(positions.begin(), positions.end());
    VFriend::Inst()->DeleteMessageInfo(positions);
    ClearList();
    mDeleteButton->setVisible(true);
    mOkButton->setVisible(false);
    mCancelButton->setVisible(false);
    // The rows are built again from what the store holds after the deletion, which also brings the
    // slid panels back. With nothing ticked the same messages simply return in normal mode.
    OnMessageUpdate(VFriend::Inst()->GetMessageList());
}

// Leaves delete mode without touching the store. It mirrors OnClickDeleteBtn: panels slide back by
// the same distance, ticks fade out, and the callback then hides and disables them.
void VSocialView::OnCancelDelete() {
    for (ui::Widget* row : mList->getItems()) {
        if (ui::Widget* panel = MessagePanel(row))
            panel->runAction(MoveBy::create(kDeleteTime, Vec2(-kDeleteShift, 0)));
        auto* tick = dynamic_cast<ui::CheckBox*>(row->getChildByName("CheckBox_auto"));
        if (!tick) continue;
        tick->runAction(Sequence::create(FadeOut::create(kDeleteTime), CallFunc::create([tick] {
                                             tick->setVisible(false);
                                             tick->setEnabled(false);
                                         })));
        tick->setSelected(false);
    }
    mDeleteButton->setVisible(true);
    mOkButton->setVisible(false);
    mCancelButton->setVisible(false);
}

// ---- answers ----

void VSocialView::AcceptInvitation(ui::Widget* row, int senderId, int roomId) {
    VFriend::Inst()->EraseFromInviteInfo(senderId);
    // The store dropped every invitation of that sender: so do the rows, whole, so that each row
    // left still stands for a message of the store.
    std::vector<ui::Widget*> gone{row};
    for (const auto& entry : mMessageRows)
        if (entry.second.Id == senderId && entry.second.Type == VFriend::Message_Invitation &&
            entry.first != row)
            gone.push_back(const_cast<ui::Widget*>(entry.first));
    for (ui::Widget* r : gone) {
        // The pair goes before the row, so that mMessageRows never points at a row that has been
        // removed from the list.
        mMessageRows.erase(std::remove_if(mMessageRows.begin(), mMessageRows.end(),
                                          [r](const auto& entry) { return entry.first == r; }),
                           mMessageRows.end());
        // Looked up anew for each row, since every removal shifts the rows behind it.
        const long index = mList->getIndex(r);
        if (index >= 0) mList->removeItem(index);
    }
    if (VFriend::Inst()->GetMessageList().empty() || mList->getItemCount() == 0) {
        mEmptyPanel->setVisible(true);
        mDeleteButton->setVisible(false);
        mOkButton->setVisible(false);
        mCancelButton->setVisible(false);
        OperatorTips(mEmptyPanel, false);
    }
    // Last on purpose: the screen's rows and buttons are settled before the table is asked for.
    // The room id is a parameter held by value, so it does not depend on the removed row or its
    // listener.
    VGameModule::Inst()->MsgEnterGameEX(roomId);
}

// Brings the open tab up to date after an answer to a friend request. The messages tab drops that
// player's entry and rebuilds its rows; the search tab clears its field and hides the add button
// of that player's row. On the friends tab nothing changes here.
void VSocialView::OnAddFriend(const VFriendList& info, int /*code: the lobby module shows its message*/) {
    if (IsTabSelected(Tab_Messages)) {
        VFriend::Inst()->EraseFromMessageInfo(info.Id);
        // Needed before the refill, which only appends.
        ClearList();
        ShowStoredOrFetchMessages();
    } else if (IsTabSelected(Tab_AddFriend)) {
        mSearchField->setString("");
        for (ui::Widget* row : mSearchList->getItems())
            if (row->getTag() == info.Id) SetVisible(row->getChildByName("Button_108"), false);
    }
}

void VSocialView::OnDeleteFriend(int playerId) {
    if (IsTabSelected(Tab_Friends)) {
        for (ui::Widget* row : mList->getItems()) {
            if (row->getTag() != playerId) continue;
            mList->removeItem(mList->getIndex(row));
            // This asks the store and not the list of rows, so the empty text depends on the
            // friend having left the store before this event.
            if (VFriend::Inst()->GetFriendList().empty()) {
                mEmptyPanel->setVisible(true);
                OperatorTips(mEmptyPanel, true);
            }
            // Removing the row changes the list this loop walks over, so the loop must end here.
            break;
        }
    } else if (IsTabSelected(Tab_AddFriend)) {
        mSearchField->setString("");
        for (ui::Widget* row : mSearchList->getItems())
            if (row->getTag() == playerId) SetVisible(row->getChildByName("Button_108"), true);
    }
}

// Shows the player found as the only row of the search list, replacing an earlier result. The row
// is built like a friend row, with the player's id as its tag, so it shares SelectedItemEvent.
void VSocialView::OnSearchFriend(const std::string& name, const std::string& avatarUrl, int playerId,
                                 bool isFriend) {
    mSearchList->removeAllItems();
    mSearchList->setVisible(true);
    ui::Widget* row = mSearchTemplate->clone();
    if (!row) return;
    row->setVisible(true);
    row->setTag(playerId);
    Node* highlight = row->getChildByName("Image_220");
    highlight->setTag(playerId);
    highlight->setVisible(false);
    row->getChildByName("Image_220_0")->setVisible(true);
    row->addTouchEventListener(
        [this](Ref* sender, ui::TouchEventType type) { SelectedItemEvent(sender, type); });
    if (auto* label = dynamic_cast<ui::Text*>(row->getChildByPath("Panel_1/Label_name")))
        label->setStringLimitDisplayWidth(name, WidthOf(label));
    auto* add = dynamic_cast<ui::Button*>(row->getChildByName("Button_108"));
    // Hidden by default and shown again below for a player who is not yet a friend.
    add->setVisible(false);
    auto* photo = dynamic_cast<ui::Widget*>(row->getChildByName("Panel_photo"));
    if (photo)
        photo->addClickEventListener(
            [playerId](Ref*) { VHallModule::Inst()->RequestPlayerDataInfo(playerId); });
    if (!isFriend) {
        add->setVisible(true);
        // Only sends the request; the button disappears when OnAddFriend receives the answer.
        add->addClickEventListener([playerId](Ref*) {
            VAudio::PlayClickedEffect();
            VHallModule::Inst()->RequestFriend(playerId);
        });
    }
    if (photo) {
        // In this template a child image marks the avatar's place and size, where friend rows use
        // the position saved by init and the width of the panel.
        Node* area = photo->getChildByName("Image_25");
        AddAvatar(photo, area->getPosition(), area->getContentSize().width, avatarUrl, playerId);
    }
    mSearchList->pushBackCustomItem(row);
}

// Receives the answer to the profile requests made by rows, photos and names. The profile is
// filled before it is added, and as a child of this screen it closes together with it.
void VSocialView::OnPlayerData(const VPlayerData& data, bool isFriend) {
    VPlayerInfoView* profile = VPlayerInfoView::create();
    if (!profile) return;
    profile->SetSelf(false);
    profile->ChangeToOtherInfo(data, isFriend);
    addChild(profile);
}
