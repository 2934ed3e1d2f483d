#pragma once
// The lobby module: everything outside the table. It keeps the lobby's cached lists (room and
// sit-and-go templates, mail, leaderboards), sends the lobby's requests and turns the lobby's server
// packets into state changes of the local player and the friend store and into the signals below,
// which the lobby and account screens listen to. Main thread only.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Core/VTimer.h"
#include "VEvent.h"
#include "VLobbyRecords.h"
#include "VPlayerRecords.h"
#include "VSingleton.h"

class VPacket;

class VHallModule {
    V_SINGLETON(VHallModule)

public:
    // ---- signals; references passed to listeners are valid only during the call ----
    VEvent<void()> mOpenHallViewEvent;
    VEvent<void()> mCloseHallViewEvent;
    VEvent<void(const VPlayerData&)> mPlayerDataUpdateEvent;
    VEvent<void(const std::string& text)> mNoticeEvent;
    VEvent<void(const std::string& name)> mPlayerNameUpdateEvent;
    VEvent<void(signed char sex)> mPlayerSexUpdateEvent;
    VEvent<void(const std::string& signature)> mPlayerFieldSignUpdateEvent;
    VEvent<void(long long gold)> mPlayerGoldUpdateEvent;
    VEvent<void(long long diamonds)> mPlayerDiamondUpdateEvent;
    VEvent<void(long long tickets)> mPlayerTicketUpdateEvent;
    VEvent<void(int level, int exp, int expUpgrade)> mPlayerLevelUpdateEvent;
    VEvent<void(int vipLevel, int vipExp, int vipExpUpgrade)> mPlayerVipLevelUpdateEvent;
    VEvent<void(const VGameStatistics&)> mGameStatisticsUpdateEvent;
    VEvent<void(const std::vector<VMail>&)> mMailListEvent;
    VEvent<void(int mailIndex)> mMailReadEvent;
    VEvent<void(int mailIndex)> mMailItemEvent;
    VEvent<void(bool)> mFriendNewEvent;
    VEvent<void(bool)> mMailNewEvent;
    VEvent<void(const std::vector<VFriendList>&)> mFriendListUpdateEvent;
    VEvent<void(const std::vector<VMessageList>&)> mMessageListUpdateEvent;
    VEvent<void(const VFriendList&, int code)> mFriendResponseEvent;  // code: EPlayerCode
    VEvent<void(const std::string& name, const std::string& icon, int playerId, bool isFriend)>
        mSearchFriendEvent;
    VEvent<void(const VPlayerData&, bool isFriend)> mPlayerInfoEvent;
    VEvent<void(int playerId)> mDeleteFriendEvent;
    VEvent<void(signed char code)> mChangeNameResultEvent;
    VEvent<void(signed char code)> mChangeSexResultEvent;
    VEvent<void(signed char code)> mChangeFieldSignResultEvent;
    VEvent<void()> mPlayerIconUpdateEvent;
    VEvent<void()> mOpenRoomEvent;
    VEvent<void()> mOpenSNGMatchEvent;
    VEvent<void(int code)> mGameEnterResponseEvent;
    VEvent<void(const std::vector<VRankData>&, const VRankData& own)> mRankListEvent;
    VEvent<void(const std::vector<VSignAward>&, const std::vector<VItem>&)> mSignAwardListEvent;
    VEvent<void(signed char code)> mSignResultEvent;
    VEvent<void()> mOpenSignViewEvent;
    VEvent<void()> mCloseSignViewEvent;

    // The next room-template list starts a game instead of opening the room list. Written by the
    // screens right before RequestRoomTemplates.
    bool mQuickStart = false;

    // ---- screens ----
    // The player is in the lobby; the first opening also settles the store's unfinished purchases.
    void OpenHallView();
    void CloseHallView();
    void OpenSignView();
    void CloseSignView();

    // ---- state ----
    bool GetHasMessage() const { return mHasMessage; }
    int GetNewMailNum() const { return mNewMailNum; }
    std::vector<VMail>& GetMailList() { return mMailList; }
    const std::string& GetHeadImagePath() const { return mHeadImagePath; }
    void SetHeadImagePath(const std::string& path) { mHeadImagePath = path; }
    const std::vector<VRoomTemplate>& GetRoomTemplates() const { return mRoomTemplates; }
    // The cash-table templates, in the server's order (as the template list brings them).
    void SetRoomTemplates(std::vector<VRoomTemplate> templates) { mRoomTemplates = std::move(templates); }
    const std::vector<VSNGTemplate>& GetSNGTemplates() const { return mSNGTemplates; }

    // Pointers into lists that the next answer replaces: not to be kept across a packet.
    const VRoomTemplate* GetRoomTplByid(int id) const;
    // The first template, in list order, whose MaxBuyin is at least `chips`.
    const VRoomTemplate* GetRoomTplByChip(long long chips) const;
    // The n-th (from 0) template with that seat count.
    const VRoomTemplate* GetRoomTpl(int n, int seats) const;
    int GetRoomTplNum(int seats) const;
    // The n-th sit-and-go template with that seat count whose diamond fee is above 0 exactly when
    // `diamond` is true.
    const VSNGTemplate* GetSNGRoomTpl(int n, int seats, bool diamond) const;
    int GetSNGTplNum(int seats, bool diamond) const;
    int GetSNGTplNum() const { return static_cast<int>(mSNGTemplates.size()); }

    // Another account is about to log in: its mail, leaderboards and friend-message flag are not the
    // previous one's.
    void ClearForAccountSwitch();

    // ---- requests (dropped by the session while not connected) ----
    void RequestUpdatePlayerStatus();
    void RequestChangePlayerName(const std::string& name);
    void RequestChangePlayerSex(signed char sex);
    void RequestChangePlayerFieldSign(const std::string& signature);
    // Only an http:// or https:// address is sent.
    void RequestChangePlayerIcon(const std::string& address);
    void FeedBack(const std::string& text);
    // Served from the cache while the last rank request of any kind is under 300 seconds old.
    void RequestRank(ERankType kind);
    void RequestRoomTemplates();
    void RequestSNGTemplates();
    void RequestPlayerSNGEnter(int templateId);
    void RequestMailList();
    // Nothing for an index outside the mail list.
    void RequestMailRead(int index);
    void RequestMailItem(int index);
    void RequestSearchForFriend(int playerId);
    void RequestSign();
    void RequestDailyAwardData();
    void RequestUpdateFriendList(int accountId);
    void RequestUpdateMessageList(int accountId);
    void RequestInviteFriend(int friendId, int roomId, long long bigBlind, int tableType);
    void RequestFriend(int playerId);
    void RequestPlayerDataInfo(int playerId);
    void RequestDeleteFriend(int playerId);
    void RequestDeleteMessage(const std::string& text);
    // True: table invitations are accepted.
    void SetCanBeInvite(bool accept);

    // ---- packet handlers, registered on the game's start in this order ----
    void RegisterPacketHandlers();
    void HandlePlayerData(VPacket const* packet);
    void HandlePlayerGoldUpdate(VPacket const* packet);
    void HandlePlayerDiamondUpdate(VPacket const* packet);
    void HandlePlayerTicketUpdate(VPacket const* packet);
    void HandlePlayerLevelUpdate(VPacket const* packet);
    void HandlePlayerVipLevelUpdate(VPacket const* packet);
    void HandleChangePlayerName(VPacket const* packet);
    void HandleChangePlayerSex(VPacket const* packet);
    void HandleChangePlayerFieldSign(VPacket const* packet);
    void HandleChangePlayerIcon(VPacket const* packet);
    void HandlePlayerGameStatisticsUpdate(VPacket const* packet);
    void HandleInvite(VPacket const* packet);
    void HandleFriendMessageNotify(VPacket const* packet);
    void HandleFriendListUpdate(VPacket const* packet);
    void HandleFriendResponse(VPacket const* packet);
    void HandleMessageListUpdate(VPacket const* packet);
    void HandlePlayerInfoResponse(VPacket const* packet);
    void HandleSearch(VPacket const* packet);
    void HandleDeletePlayer(VPacket const* packet);
    void HandleNotice(VPacket const* packet);
    void HandleDisconnect(VPacket const* packet);
    void HandleFeedBackResponse(VPacket const* packet);
    void HandleRoomTemplateList(VPacket const* packet);
    void HandleGameStatus(VPacket const* packet);
    void HandleMailList(VPacket const* packet);
    void HandleMailNew(VPacket const* packet);
    void HandleMailRead(VPacket const* packet);
    void HandleMailItem(VPacket const* packet);
    void HandleSNGTemplates(VPacket const* packet);
    void HandlePlayerSNGEnterResponse(VPacket const* packet);
    void HandleRankList(VPacket const* packet);
    void HandleDailyAward(VPacket const* packet);
    void HandleSign(VPacket const* packet);

private:
    VHallModule();
    // The index of the first cached mail with that id, or -1.
    int FindMail(long long mailId) const;

    std::vector<VRoomTemplate> mRoomTemplates;
    std::vector<VSNGTemplate> mSNGTemplates;
    int mNewMailNum = 1;  // 1 at start: the first press of the mail button asks for the list
    std::vector<VMail> mMailList;
    std::string mHeadImagePath;
    std::map<ERankType, std::vector<VRankData>> mRankCache;
    std::map<ERankType, VRankData> mOwnRank;
    VTimer mRankTimer;
    bool mHasMessage = false;
    bool mPendingOrdersChecked = false;
};
