#pragma once
// Inviting friends to the table: the online friends, each "In Lobby" with an invite button or
// "In Game" without one. One invitation per opening; a running sit-and-go refuses invitations.
//
// The table screen creates it once, sets the room id and adds it as a child; every later opening
// sets the room id again and re-runs the set-up, which then only refreshes the friend list (from
// the server at most every 2 seconds, else from the friend store). Closing hides the scene root;
// the view stays until the table screen goes. While it exists, every friend-list answer refills
// and shows it.
#include <vector>

#include "Stage/Scene.h"
#include "Stage/Types.h"
#include "VLobbyRecords.h"

namespace stage::ui {
class ListView;
class Widget;
}  // namespace stage::ui

class VInviteView : public stage::Layer {
public:
    static constexpr const char* kSceneFile = "csb/invite.csb";
    static constexpr const char* kName = "VInviteView";
    static constexpr const char* kDefaultAvatar = "Images/youxizhuomian-qiepian_morentouxiang.jpg";
    static constexpr const char* kAvatarMask = "Images/mask.png";

    static VInviteView* create();
    ~VInviteView() override;
    // The set-up, re-run on every opening.
    bool init() override;

    void SetRoomId(int roomId) { mRoomId = roomId; }
    int GetRoomId() const { return mRoomId; }
    void OnFriendUpdate(std::vector<VFriendList> friends);

    stage::Node* GetSceneRoot() const { return mSceneRoot; }

    // A running sit-and-go table, which nobody can join.
    static bool IsRunningSitAndGo();

private:
    VInviteView() = default;
    void Invite(int friendId);
    void HideRoot();

    stage::ui::Widget* mCenter = nullptr;
    stage::Node* mSceneRoot = nullptr;
    stage::ui::Widget* mTemplate = nullptr;
    stage::Vec2 mAvatarPosition;
    int mRoomId = 0;
    bool mSceneLoaded = false;
    bool mSubscribed = false;
    stage::ui::ListView* mList = nullptr;
};
