/*
 * Keeps the friend and message caches free of duplicates and prunes them by player id, by message
 * type or by position. Most changes stay local; deleting messages by position also tells the
 * server. Both caches and the refresh time belong to one account and are dropped together on a
 * switch.
 */
#include "Modules/VFriend.h"

#include <algorithm>

#include "App/VGame.h"
#include "Packets/VPlayerPackets.h"

V_SINGLETON_IMPL(VFriend)

void VFriend::AddFriendList(const VFriendList& info) {
    if (!IsInFriendList(info.Id)) mFriends.push_back(info);
}

bool VFriend::IsInFriendList(int playerId) const {
    return std::any_of(mFriends.begin(), mFriends.end(),
                       [playerId](const VFriendList& f) { return f.Id == playerId; });
}

bool VFriend::EraseFromFriendInfo(int playerId) {
    // remove_if tells nothing about what it dropped, so the sizes before and after answer whether
    // the player was there.
    const size_t before = mFriends.size();
    mFriends.erase(std::remove_if(mFriends.begin(), mFriends.end(),
                                  [playerId](const VFriendList& f) { return f.Id == playerId; }),
                   mFriends.end());
    return mFriends.size() != before;
}

void VFriend::AddMessageList(const VMessageList& info) {
    const bool cached = std::any_of(mMessages.begin(), mMessages.end(),
                                    [&info](const VMessageList& m) { return m.Id == info.Id; });
    if (!cached) mMessages.push_back(info);
}

bool VFriend::EraseMessages(int playerId, int type) {
    const size_t before = mMessages.size();
    mMessages.erase(std::remove_if(mMessages.begin(), mMessages.end(),
                                   [&](const VMessageList& m) { return m.Id == playerId && m.Type == type; }),
                    mMessages.end());
    return mMessages.size() != before;
}

bool VFriend::EraseFromMessageInfo(int playerId) {
    return EraseMessages(playerId, Message_FriendRequest);
}

bool VFriend::EraseFromInviteInfo(int playerId) {
    return EraseMessages(playerId, Message_Invitation);
}

// With messages (7,1), (8,2), (9,1) and positions 2 and 0, the text is "7,1|9,1" and only (8,2)
// stays. The outer loop walks the list, so the order of the positions and repeats among them make
// no difference.
void VFriend::DeleteMessageInfo(std::vector<int> positions) {
    if (positions.empty()) return;
    std::string text;
    std::vector<VMessageList> kept;
    kept.reserve(mMessages.size());
    // Positions count the list as it was on entry, removed messages included.
    for (size_t i = 0; i < mMessages.size(); ++i) {
        // The sign is tested before the cast, since a negative position would become a huge
        // unsigned one.
        const bool taken = std::any_of(positions.begin(), positions.end(),
                                       [i](int p) { return p >= 0 && static_cast<size_t>(p) == i; });
        if (!taken) {
            // The message is moved out, and the continue keeps the lines below from reading it
            // afterwards.
            kept.push_back(std::move(mMessages[i]));
            continue;
        }
        if (!text.empty()) text += '|';
        text += std::to_string(mMessages[i].Id) + ',' + std::to_string(mMessages[i].Type);
    }
    mMessages = std::move(kept);

    CSPDeleteMessage request;
    request.Messages = text;
    VGame::Inst()->GetSession()->SendPacket(&request);
}

// With the last refresh at 100, a call at 102 returns false and one at 103 returns true and stores
// 103.
bool VFriend::TakeFriendListRefresh(int now) {
    // In 64 bits: a refresh time from a clock set far back must not wrap the difference.
    if (static_cast<long long>(now) - mFriendRefreshTime <= 2) return false;
    mFriendRefreshTime = now;
    return true;
}

// A refresh time of 0 lets the next account ask for its own list straight away instead of waiting
// out the previous one's interval.
void VFriend::ClearForAccountSwitch() {
    mFriends.clear();
    mMessages.clear();
    mFriendRefreshTime = 0;
    mHasRequestMsg = false;
}
