#pragma once
// The cached friend list and friend-message list (requests and table invitations), with the
// bookkeeping the social screens need. Filled and pruned by the lobby module's handlers; read by the
// screens. Main thread only.
#include <string>
#include <vector>

#include "VLobbyRecords.h"
#include "VSingleton.h"

class VFriend {
    V_SINGLETON(VFriend)

public:
    enum MessageType { Message_FriendRequest = 1, Message_Invitation = 2 };

    std::vector<VFriendList> GetFriendList() const { return mFriends; }
    void SetFriendList(std::vector<VFriendList> friends) { mFriends = std::move(friends); }
    // Appends unless a friend with that Id is cached.
    void AddFriendList(const VFriendList& info);
    bool IsInFriendList(int playerId) const;
    // Removes every friend with that Id; true when one was there.
    bool EraseFromFriendInfo(int playerId);

    std::vector<VMessageList> GetMessageList() const { return mMessages; }
    void SetMessageList(const std::vector<VMessageList>& messages) { mMessages = messages; }
    // Appends unless a message from that sender is cached, whatever its type.
    void AddMessageList(const VMessageList& info);
    // Remove every friend request (resp. invitation) from that sender; true when one was there.
    bool EraseFromMessageInfo(int playerId);
    bool EraseFromInviteInfo(int playerId);
    // Removes the messages at the given positions of the list as it is now and asks the server to
    // delete them ("id,type" pairs joined by "|"). Nothing happens for no positions; positions that
    // match nothing still send the (empty) text, which the server takes as nothing to delete.
    void DeleteMessageInfo(std::vector<int> positions);

    int GetFriendRefreshTime() const { return mFriendRefreshTime; }
    void SetFriendRefreshTime(int seconds) { mFriendRefreshTime = seconds; }
    // The screens' refresh rule: true, with the refresh time moved to now, when the last friend-list
    // request is more than 2 seconds old; false when the cached list is to be shown.
    bool TakeFriendListRefresh(int now);

    bool GetHasRequestMsg() const { return mHasRequestMsg; }
    void SetHasRequestMsg(bool requested) { mHasRequestMsg = requested; }

    // Another account is about to log in: nothing cached for the previous one may reach it.
    void ClearForAccountSwitch();

private:
    VFriend() = default;
    bool EraseMessages(int playerId, int type);

    std::vector<VFriendList> mFriends;
    std::vector<VMessageList> mMessages;
    int mFriendRefreshTime = 0;
    bool mHasRequestMsg = false;
};
