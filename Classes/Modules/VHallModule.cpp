#include "Modules/VHallModule.h"

#include <algorithm>
#include <cstdint>

#include "App/VGame.h"
#include "Core/VLocalPlayer.h"
#include "Core/VLocalize.h"
#include "Modules/VFriend.h"
#include "Modules/VGameModule.h"
#include "Modules/VStartupModule.h"
#include "Packets/VLoginPackets.h"
#include "Packets/VMailRankPackets.h"
#include "Packets/VPlayerPackets.h"
#include "Packets/VTablePackets.h"
#include "Platform/VBillingManager.h"
#include "Stage/Log.h"
#include "UI/VLoading.h"
#include "UI/VMessage.h"
#include "UI/VMessageBox.h"

V_SINGLETON_IMPL(VHallModule)

namespace {

// The rank cache is served while the last rank request is at most this many whole seconds old.
constexpr long long kRankCacheSeconds = 299;

void Send(const VPacket& packet) {
    VGame::Inst()->GetSession()->SendPacket(&packet);
}

void SendWaiting(const VPacket& packet) {
    VLoading::Show();
    Send(packet);
}

void Toast(const char* key) {
    VMessage::Show(VLocalize::Inst()->GetText(key), VMessage::kTipColor);
}

void Box(const char* key) {
    VMessageBox::Show(VLocalize::Inst()->GetText(key), VMessageBox::Single, nullptr);
}

}  // namespace

VHallModule::VHallModule() {
    VGame::Inst()->mStartEvent.Add([this] { RegisterPacketHandlers(); }, this);
}

// ---- screens ----

void VHallModule::OpenHallView() {
    VLocalPlayer::Inst()->SetState(PlayerState_Hall);
    mOpenHallViewEvent();
    if (!mPendingOrdersChecked) {
        mPendingOrdersChecked = true;
        if (VBillingManager* billing = DModule<VBillingManager>::Instance())
            billing->QueryAndProcessPenddingOrders();
    }
}

void VHallModule::CloseHallView() {
    mCloseHallViewEvent();
}

void VHallModule::OpenSignView() {
    mOpenSignViewEvent();
}

void VHallModule::CloseSignView() {
    mCloseSignViewEvent();
}

// ---- state ----

const VRoomTemplate* VHallModule::GetRoomTplByid(int id) const {
    // The record carries the id unsigned, the requests signed: compare as the wire would carry it.
    for (const VRoomTemplate& t : mRoomTemplates)
        if (static_cast<int32_t>(t.RoomTplId) == id) return &t;
    return nullptr;
}

const VRoomTemplate* VHallModule::GetRoomTplByChip(long long chips) const {
    for (const VRoomTemplate& t : mRoomTemplates)
        if (static_cast<long long>(t.MaxBuyin) >= chips) return &t;
    return nullptr;
}

const VRoomTemplate* VHallModule::GetRoomTpl(int n, int seats) const {
    if (n < 0) return nullptr;
    int seen = 0;
    for (const VRoomTemplate& t : mRoomTemplates) {
        if (t.MaxPlayerNum != seats) continue;
        if (seen++ == n) return &t;
    }
    return nullptr;
}

int VHallModule::GetRoomTplNum(int seats) const {
    return static_cast<int>(
        std::count_if(mRoomTemplates.begin(), mRoomTemplates.end(),
                      [seats](const VRoomTemplate& t) { return t.MaxPlayerNum == seats; }));
}

const VSNGTemplate* VHallModule::GetSNGRoomTpl(int n, int seats, bool diamond) const {
    if (n < 0) return nullptr;
    int seen = 0;
    for (const VSNGTemplate& t : mSNGTemplates) {
        if (t.MaxPlayerNum != seats || (t.DiamondFee > 0) != diamond) continue;
        if (seen++ == n) return &t;
    }
    return nullptr;
}

int VHallModule::GetSNGTplNum(int seats, bool diamond) const {
    return static_cast<int>(std::count_if(
        mSNGTemplates.begin(), mSNGTemplates.end(),
        [&](const VSNGTemplate& t) { return t.MaxPlayerNum == seats && (t.DiamondFee > 0) == diamond; }));
}

int VHallModule::FindMail(long long mailId) const {
    for (size_t i = 0; i < mMailList.size(); ++i)
        if (mMailList[i].MailId == mailId) return static_cast<int>(i);
    return -1;
}

void VHallModule::ClearForAccountSwitch() {
    mMailList.clear();
    mNewMailNum = 1;
    mRankCache.clear();
    mOwnRank.clear();
    mHasMessage = false;
}

// ---- requests ----

void VHallModule::RequestUpdatePlayerStatus() {
    Send(CSPUpdatePlayerStatus());
}

void VHallModule::RequestChangePlayerName(const std::string& name) {
    CSPChangePlayerName packet;
    packet.Name = name;
    SendWaiting(packet);
}

void VHallModule::RequestChangePlayerSex(signed char sex) {
    CSPChangePlayerSex packet;
    packet.Sex = sex;
    SendWaiting(packet);
}

void VHallModule::RequestChangePlayerFieldSign(const std::string& signature) {
    CSPChangePlayerFieldSign packet;
    packet.FieldSign = signature;
    SendWaiting(packet);
}

void VHallModule::RequestChangePlayerIcon(const std::string& address) {
    // Every viewer of the profile fetches this address: only a web address is offered.
    if (address.rfind("http://", 0) != 0 && address.rfind("https://", 0) != 0) {
        stage::log("icon change refused: not an http or https address");
        return;
    }
    CSPChangePlayerIcon packet;
    packet.Icon = address;
    SendWaiting(packet);
}

void VHallModule::FeedBack(const std::string& text) {
    CSPFeedBack packet;
    packet.Text = text;
    SendWaiting(packet);
}

void VHallModule::RequestRank(ERankType kind) {
    auto cached = mRankCache.find(kind);
    // A clock set back reads negative: still inside the cache's age.
    if (cached != mRankCache.end() && mRankTimer.ElapsedSeconds() <= kRankCacheSeconds) {
        mRankListEvent(cached->second, mOwnRank[kind]);
        return;
    }
    VLoading::Show();
    mRankTimer.Reset();
    CSPRankList packet;
    packet.RankType = kind;
    Send(packet);
}

void VHallModule::RequestRoomTemplates() {
    SendWaiting(CSPRoomTemplateList());
}

void VHallModule::RequestSNGTemplates() {
    SendWaiting(CSPSNGTemplates());
}

void VHallModule::RequestPlayerSNGEnter(int templateId) {
    CSPPlayerSNGEnter packet;
    packet.SngTplId = templateId;
    SendWaiting(packet);
}

void VHallModule::RequestMailList() {
    SendWaiting(CSPMailList());
}

void VHallModule::RequestMailRead(int index) {
    if (index < 0 || static_cast<size_t>(index) >= mMailList.size()) return;
    CSPMailRead packet;
    packet.MailId = mMailList[static_cast<size_t>(index)].MailId;
    SendWaiting(packet);
}

void VHallModule::RequestMailItem(int index) {
    if (index < 0 || static_cast<size_t>(index) >= mMailList.size()) return;
    CSPMailTakeItem packet;
    packet.MailId = mMailList[static_cast<size_t>(index)].MailId;
    SendWaiting(packet);
}

void VHallModule::RequestSearchForFriend(int playerId) {
    CSPSearchFriend packet;
    packet.AccountId = playerId;
    SendWaiting(packet);
}

void VHallModule::RequestSign() {
    Send(CSPSign());
}

void VHallModule::RequestDailyAwardData() {
    Send(CSPSignAwardList());
}

void VHallModule::RequestUpdateFriendList(int accountId) {
    CSPFriendListUpdate packet;
    packet.AccountId = accountId;
    SendWaiting(packet);
}

void VHallModule::RequestUpdateMessageList(int accountId) {
    CSPMessageList packet;
    packet.AccountId = accountId;
    SendWaiting(packet);
}

void VHallModule::RequestInviteFriend(int friendId, int roomId, long long bigBlind, int tableType) {
    CSPInviteFriend packet;
    packet.FriendId = friendId;
    packet.RoomId = roomId;
    packet.TableType = tableType;
    packet.BigBlind = bigBlind;
    SendWaiting(packet);
}

void VHallModule::RequestFriend(int playerId) {
    CSPFriendRequest packet;
    packet.AccountId = playerId;
    SendWaiting(packet);
}

void VHallModule::RequestPlayerDataInfo(int playerId) {
    CSPRequestPlayerInfo packet;
    packet.AccountId = playerId;
    SendWaiting(packet);
}

void VHallModule::RequestDeleteFriend(int playerId) {
    CSPDeleteFriend packet;
    packet.AccountId = playerId;
    Send(packet);
}

void VHallModule::RequestDeleteMessage(const std::string& text) {
    CSPDeleteMessage packet;
    packet.Messages = text;
    Send(packet);
}

void VHallModule::SetCanBeInvite(bool accept) {
    CSPSetInviteBlock packet;
    packet.AcceptInvites = accept;
    Send(packet);
}

// ---- handlers ----

void VHallModule::RegisterPacketHandlers() {
    VPacketFactory& f = VGame::Inst()->GetSession()->GetPacketFactory();
    f.RegisterPacket<SCPPlayerData>([this](VPacket const* p) { HandlePlayerData(p); }, this);
    f.RegisterPacket<SCPPlayerGoldUpdate>([this](VPacket const* p) { HandlePlayerGoldUpdate(p); }, this);
    f.RegisterPacket<SCPPlayerDiamondUpdate>([this](VPacket const* p) { HandlePlayerDiamondUpdate(p); },
                                             this);
    f.RegisterPacket<SCPPlayerTicketUpdate>([this](VPacket const* p) { HandlePlayerTicketUpdate(p); }, this);
    f.RegisterPacket<SCPPlayerLevelUpdate>([this](VPacket const* p) { HandlePlayerLevelUpdate(p); }, this);
    f.RegisterPacket<SCPPlayerVipLevelUpdate>([this](VPacket const* p) { HandlePlayerVipLevelUpdate(p); },
                                              this);
    f.RegisterPacket<SCPChangePlayerNameResponse>([this](VPacket const* p) { HandleChangePlayerName(p); },
                                                  this);
    f.RegisterPacket<SCPChangePlayerSexResponse>([this](VPacket const* p) { HandleChangePlayerSex(p); },
                                                 this);
    f.RegisterPacket<SCPChangePlayerFieldSignResponse>(
        [this](VPacket const* p) { HandleChangePlayerFieldSign(p); }, this);
    f.RegisterPacket<SCPChangePlayerIconResponse>([this](VPacket const* p) { HandleChangePlayerIcon(p); },
                                                  this);
    f.RegisterPacket<SCPPlayerGameStatisticsUpdate>(
        [this](VPacket const* p) { HandlePlayerGameStatisticsUpdate(p); }, this);
    f.RegisterPacket<SCPInviteMessage>([this](VPacket const* p) { HandleInvite(p); }, this);
    f.RegisterPacket<SCPFriendMessageNotify>([this](VPacket const* p) { HandleFriendMessageNotify(p); },
                                             this);
    f.RegisterPacket<SCPFriendListUpdateResponse>([this](VPacket const* p) { HandleFriendListUpdate(p); },
                                                  this);
    f.RegisterPacket<SCPFriendResponse>([this](VPacket const* p) { HandleFriendResponse(p); }, this);
    f.RegisterPacket<SCPMessageListResponse>([this](VPacket const* p) { HandleMessageListUpdate(p); }, this);
    f.RegisterPacket<SCPPlayerDataResPonse>([this](VPacket const* p) { HandlePlayerInfoResponse(p); }, this);
    f.RegisterPacket<SCPSearchFriend>([this](VPacket const* p) { HandleSearch(p); }, this);
    f.RegisterPacket<SCPDeleteFriendResponse>([this](VPacket const* p) { HandleDeletePlayer(p); }, this);
    f.RegisterPacket<SCPNotify>([this](VPacket const* p) { HandleNotice(p); }, this);
    f.RegisterPacket<SCPDisconnect>([this](VPacket const* p) { HandleDisconnect(p); }, this);
    f.RegisterPacket<SCPFeedBackResponse>([this](VPacket const* p) { HandleFeedBackResponse(p); }, this);
    f.RegisterPacket<SCPRoomTemplateList>([this](VPacket const* p) { HandleRoomTemplateList(p); }, this);
    f.RegisterPacket<SCPGameStatus>([this](VPacket const* p) { HandleGameStatus(p); }, this);
    f.RegisterPacket<SCPMailList>([this](VPacket const* p) { HandleMailList(p); }, this);
    f.RegisterPacket<SCPMailNew>([this](VPacket const* p) { HandleMailNew(p); }, this);
    f.RegisterPacket<SCPMailReadResponse>([this](VPacket const* p) { HandleMailRead(p); }, this);
    f.RegisterPacket<SCPMailTakeItemResponse>([this](VPacket const* p) { HandleMailItem(p); }, this);
    f.RegisterPacket<SCPSNGTemplates>([this](VPacket const* p) { HandleSNGTemplates(p); }, this);
    f.RegisterPacket<SCPPlayerSNGEnterResponse>([this](VPacket const* p) { HandlePlayerSNGEnterResponse(p); },
                                                this);
    f.RegisterPacket<SCPRankList>([this](VPacket const* p) { HandleRankList(p); }, this);
    f.RegisterPacket<SCPSignAwardList>([this](VPacket const* p) { HandleDailyAward(p); }, this);
    f.RegisterPacket<SCPSignResonse>([this](VPacket const* p) { HandleSign(p); }, this);
}

void VHallModule::HandlePlayerData(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPPlayerData*>(packet);
    if (!p) return;
    VLocalPlayer* player = VLocalPlayer::Inst();
    player->SetData(p->Data);
    mPlayerDataUpdateEvent(player->GetData());
    if (player->GetState() != PlayerState_Game && !p->Data.Sign.SignedToday) RequestDailyAwardData();
}

void VHallModule::HandlePlayerGoldUpdate(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPPlayerGoldUpdate*>(packet);
    if (!p) return;
    VLocalPlayer::Inst()->SetGold(p->Gold);
    mPlayerGoldUpdateEvent(VLocalPlayer::Inst()->GetGold());
}

void VHallModule::HandlePlayerDiamondUpdate(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPPlayerDiamondUpdate*>(packet);
    if (!p) return;
    VLocalPlayer::Inst()->SetDiamond(p->Diamond);
    mPlayerDiamondUpdateEvent(VLocalPlayer::Inst()->GetDiamond());
}

void VHallModule::HandlePlayerTicketUpdate(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPPlayerTicketUpdate*>(packet);
    if (!p) return;
    VLocalPlayer::Inst()->SetTicket(p->Ticket);
    mPlayerTicketUpdateEvent(static_cast<long long>(VLocalPlayer::Inst()->GetTicket()));
}

void VHallModule::HandlePlayerLevelUpdate(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPPlayerLevelUpdate*>(packet);
    if (!p) return;
    VLocalPlayer* player = VLocalPlayer::Inst();
    player->SetLevel(p->Level);
    player->SetExp(p->Exp);
    player->SetExpUpgrade(p->ExpUpgrade);
    mPlayerLevelUpdateEvent(p->Level, p->Exp, p->ExpUpgrade);
}

void VHallModule::HandlePlayerVipLevelUpdate(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPPlayerVipLevelUpdate*>(packet);
    if (!p) return;
    VLocalPlayer* player = VLocalPlayer::Inst();
    player->SetVipLevel(p->VipLevel);
    player->SetVipExp(p->VipExp);
    player->SetVipExpUpgrade(p->VipExpUpgrade);
    mPlayerVipLevelUpdateEvent(p->VipLevel, p->VipExp, p->VipExpUpgrade);
}

void VHallModule::HandleChangePlayerName(VPacket const* packet) {
    VLoading::Hide();
    if (const auto* p = dynamic_cast<const SCPChangePlayerNameResponse*>(packet))
        mChangeNameResultEvent(p->Result);
}

void VHallModule::HandleChangePlayerSex(VPacket const* packet) {
    VLoading::Hide();
    if (const auto* p = dynamic_cast<const SCPChangePlayerSexResponse*>(packet))
        mChangeSexResultEvent(p->Result);
}

void VHallModule::HandleChangePlayerFieldSign(VPacket const* packet) {
    VLoading::Hide();
    if (const auto* p = dynamic_cast<const SCPChangePlayerFieldSignResponse*>(packet))
        mChangeFieldSignResultEvent(p->Result);
}

void VHallModule::HandleChangePlayerIcon(VPacket const* packet) {
    VLoading::Hide();
    const auto* p = dynamic_cast<const SCPChangePlayerIconResponse*>(packet);
    if (!p || p->Result != 0) return;
    VLocalPlayer::Inst()->SetIcon(mHeadImagePath);
    mHeadImagePath.clear();
    Toast("headimage_put_ok");
    mPlayerIconUpdateEvent();
}

void VHallModule::HandlePlayerGameStatisticsUpdate(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPPlayerGameStatisticsUpdate*>(packet);
    if (!p) return;
    VLocalPlayer::Inst()->SetGameStatistics(p->Statistics);
    mGameStatisticsUpdateEvent(p->Statistics);
}

void VHallModule::HandleInvite(VPacket const* packet) {
    VLoading::Hide();
    const auto* p = dynamic_cast<const SCPInviteMessage*>(packet);
    if (!p) return;
    switch (p->Result) {
        case 6:
            Box("friend_offline");
            break;
        case 0:
            Box("friend_invite_success");
            break;
        case 8:
            Box("friend_invite_block");
            break;
        case 9: {
            const std::vector<VMessageList> cached = VFriend::Inst()->GetMessageList();
            const bool known = std::any_of(cached.begin(), cached.end(), [p](const VMessageList& m) {
                return m.Id == p->Message.Id && m.Type == p->Message.Type;
            });
            if (!known) VFriend::Inst()->AddMessageList(p->Message);
            break;
        }
        default:
            break;
    }
}

void VHallModule::HandleFriendMessageNotify(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPFriendMessageNotify*>(packet);
    if (!p) return;
    mHasMessage = p->HasMessages;
    mFriendNewEvent(mHasMessage);
}

void VHallModule::HandleFriendListUpdate(VPacket const* packet) {
    VLoading::Hide();
    const auto* p = dynamic_cast<const SCPFriendListUpdateResponse*>(packet);
    if (!p || p->Result != 0) return;
    VFriend::Inst()->SetFriendList(p->Friends);
    mFriendListUpdateEvent(p->Friends);
}

void VHallModule::HandleFriendResponse(VPacket const* packet) {
    VLoading::Hide();
    const auto* p = dynamic_cast<const SCPFriendResponse*>(packet);
    if (!p) return;
    VFriendList record;
    switch (p->Result) {
        case EPlayerCode_AlreadyFriend:
            Box("friend_exist");
            record.Name = p->Name;
            mFriendResponseEvent(record, EPlayerCode_AlreadyFriend);
            break;
        case EPlayerCode_FriendListFull:
            Box("friend_full");
            record.Name = p->Name;
            mFriendResponseEvent(record, EPlayerCode_FriendListFull);
            break;
        case EPlayerCode_Self:
            Box("friend_self");
            mFriendResponseEvent(record, EPlayerCode_Self);
            break;
        case EPlayerCode_RequestSent:
            Box("send_friend_request");
            record.Id = p->Id;
            record.Name = p->Name;
            record.Gold = p->Gold;
            record.LastOnline = p->LastOnline;
            record.Online = p->Online;
            VFriend::Inst()->AddFriendList(record);
            mFriendResponseEvent(record, EPlayerCode_RequestSent);
            break;
        case 11: {  // a friend request from that player arrived
            VMessageList message;
            message.Id = p->Id;
            message.Name = p->Name;
            message.Type = VFriend::Message_FriendRequest;
            VFriend::Inst()->AddMessageList(message);
            break;
        }
        default:
            break;
    }
}

void VHallModule::HandleMessageListUpdate(VPacket const* packet) {
    VLoading::Hide();
    const auto* p = dynamic_cast<const SCPMessageListResponse*>(packet);
    if (!p || p->Result != 0) return;
    VFriend::Inst()->SetMessageList(p->Messages);
    mMessageListUpdateEvent(p->Messages);
}

void VHallModule::HandlePlayerInfoResponse(VPacket const* packet) {
    VLoading::Hide();
    const auto* p = dynamic_cast<const SCPPlayerDataResPonse*>(packet);
    if (p && p->Kind == 10) mPlayerInfoEvent(p->Data, p->IsFriend);
}

void VHallModule::HandleSearch(VPacket const* packet) {
    VLoading::Hide();
    const auto* p = dynamic_cast<const SCPSearchFriend*>(packet);
    if (!p) return;
    switch (p->Result) {
        case 2:
            Box("player_unexist");
            break;
        case 5:
            Box("friend_self");
            break;
        case 0:
            mSearchFriendEvent(p->Name, p->Icon, p->Id, p->IsFriend);
            break;
        default:
            break;
    }
}

void VHallModule::HandleDeletePlayer(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPDeleteFriendResponse*>(packet);
    if (!p || p->Result != 0) return;
    VFriend::Inst()->EraseFromFriendInfo(p->AccountId);
    VFriend::Inst()->EraseFromMessageInfo(p->AccountId);
    VLoading::Hide();
    mDeleteFriendEvent(p->AccountId);
}

void VHallModule::HandleNotice(VPacket const* packet) {
    if (const auto* p = dynamic_cast<const SCPNotify*>(packet)) mNoticeEvent(p->Text);
}

void VHallModule::HandleDisconnect(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPDisconnect*>(packet);
    if (!p || p->Reason != 0) return;
    // The account is in use elsewhere: this session is not to log in again by itself.
    VClientSession* session = VGame::Inst()->GetSession();
    session->SetConnectedCallback({});
    session->SetConnectFailedCallback({});
    session->SetConnectionLostCallback({});
    VMessageBox::Show(VLocalize::Inst()->GetText("duplicate_login"), VMessageBox::Single, [](bool) {
        VHallModule::Inst()->CloseHallView();
        VGameModule::Inst()->CloseGameView();
        VStartupModule::Inst()->OpenStartupView();
    });
}

void VHallModule::HandleFeedBackResponse(VPacket const* packet) {
    VLoading::Hide();
    const auto* p = dynamic_cast<const SCPFeedBackResponse*>(packet);
    if (!p) return;
    Toast(p->Result != 0 ? "feed_back_fail" : "feed_back_success");
}

void VHallModule::HandleRoomTemplateList(VPacket const* packet) {
    VLoading::Hide();
    const auto* p = dynamic_cast<const SCPRoomTemplateList*>(packet);
    if (!p) return;
    SetRoomTemplates(p->Templates);
    if (!mQuickStart) {
        mOpenRoomEvent();
        return;
    }
    const VRoomTemplate* tpl = GetRoomTplByChip(VLocalPlayer::Inst()->GetGold() / 3);
    VGameModule::Inst()->MsgEnterGame(tpl ? static_cast<int32_t>(tpl->RoomTplId) : 1);
}

void VHallModule::HandleGameStatus(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPGameStatus*>(packet);
    if (!p || p->IsAtTable()) return;
    if (VLocalPlayer::Inst()->GetState() != PlayerState_Game) return;
    VGameModule::Inst()->CloseGameView();
    // The lobby's listeners read the state when it opens.
    VLocalPlayer::Inst()->SetState(PlayerState_Hall);
    mOpenHallViewEvent();
}

void VHallModule::HandleMailList(VPacket const* packet) {
    VLoading::Hide();
    const auto* p = dynamic_cast<const SCPMailList*>(packet);
    if (!p) return;
    mNewMailNum = 0;
    mMailNewEvent(false);
    mMailList = p->Mails;
    mMailListEvent(p->Mails);
}

void VHallModule::HandleMailNew(VPacket const* packet) {
    VLoading::Hide();
    const auto* p = dynamic_cast<const SCPMailNew*>(packet);
    if (!p) return;
    mNewMailNum = p->Count;
    if (mNewMailNum > 0) mMailNewEvent(true);
}

void VHallModule::HandleMailRead(VPacket const* packet) {
    VLoading::Hide();
    const auto* p = dynamic_cast<const SCPMailReadResponse*>(packet);
    if (!p) return;
    const int index = FindMail(p->MailId);
    if (index < 0) return;
    mMailList[static_cast<size_t>(index)].Read = true;
    mMailReadEvent(index);
}

void VHallModule::HandleMailItem(VPacket const* packet) {
    VLoading::Hide();
    const auto* p = dynamic_cast<const SCPMailTakeItemResponse*>(packet);
    // A refused claim credits nothing, so the attachments are still there.
    if (!p || p->Result != 0) return;
    const int index = FindMail(p->MailId);
    if (index < 0) return;
    Toast("mail_receive_item_success");
    mMailList[static_cast<size_t>(index)].Taken = true;
    mMailItemEvent(index);
}

void VHallModule::HandleSNGTemplates(VPacket const* packet) {
    VLoading::Hide();
    const auto* p = dynamic_cast<const SCPSNGTemplates*>(packet);
    if (!p) return;
    mSNGTemplates = p->Templates;
    mOpenSNGMatchEvent();
}

void VHallModule::HandlePlayerSNGEnterResponse(VPacket const*) {
    VLoading::Hide();  // on success the table snapshot follows
}

void VHallModule::HandleRankList(VPacket const* packet) {
    VLoading::Hide();
    const auto* p = dynamic_cast<const SCPRankList*>(packet);
    if (!p) return;
    const ERankType kind = static_cast<ERankType>(p->RankType);
    mRankCache[kind] = p->Ranks;
    mOwnRank[kind] = p->Own;
    mRankListEvent(mRankCache[kind], mOwnRank[kind]);
}

void VHallModule::HandleDailyAward(VPacket const* packet) {
    VLoading::Hide();
    const auto* p = dynamic_cast<const SCPSignAwardList*>(packet);
    if (!p) return;
    OpenSignView();
    VLocalPlayer::Inst()->GetSignData() = p->Sign;
    mSignAwardListEvent(p->Awards, p->Items);
}

void VHallModule::HandleSign(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPSignResonse*>(packet);
    if (!p) return;
    if (p->Result == 0) {
        VSignData& sign = VLocalPlayer::Inst()->GetSignData();
        sign.SignedToday = true;
        if (sign.SignDays < INT32_MAX) sign.SignDays += 1;
    }
    mSignResultEvent(p->Result);
}
