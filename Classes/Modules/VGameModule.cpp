/*
 * Connects the poker table to the server: request methods build and send packets, and handlers
 * registered for the server's packets update the cached state and then raise signals for the
 * screens. Two records carry that state: the snapshot holds the table and its seats, the hand
 * holds the board, pots, street bets and turn. A table snapshot replaces both and opens the table
 * screen; later packets change them piece by piece. Requests leave both records alone, which
 * change once the server answers. Chat requests share one rate limit, and received chat goes into
 * a bounded history that owns the saved voice clips.
 */
#include "Modules/VGameModule.h"

#include <algorithm>
#include <type_traits>

#include "App/VGame.h"
#include "Core/VAudio.h"
#include "Core/VLocalPlayer.h"
#include "Core/VLocalize.h"
#include "Modules/VHallModule.h"
#include "Packets/VHandPackets.h"
#include "Packets/VMailRankPackets.h"
#include "Packets/VPlayerPackets.h"
#include "Packets/VTablePackets.h"
#include "Stage/Director.h"
#include "Stage/Files.h"
#include "Stage/Log.h"
#include "Stage/Scene.h"
#include "Stage/Settings.h"
#include "UI/VLoading.h"
#include "UI/VMessage.h"
#include "UI/VMessageBox.h"

V_SINGLETON_IMPL(VGameModule)

static_assert(std::is_same_v<int32_t, int>, "seat lists are passed on as vectors of int");

namespace {

constexpr const char* kTutorialViewName = "TutorialView";
// The buy-in sent when the lobby module has no template with the requested id.
constexpr int kUnknownTemplateBuyin = 1000;

void Toast(const char* key) {
    VMessage::Show(VLocalize::Inst()->GetText(key), VMessage::kTipColor);
}

// A one-button box whose answer does nothing.
void Box(const char* key) {
    VMessageBox::Show(VLocalize::Inst()->GetText(key), VMessageBox::Single, nullptr);
}

void Send(const VPacket& packet) {
    VGame::Inst()->GetSession()->SendPacket(&packet);
}

// A key that was never stored reads as true, so auto-rebuy and the maximum buy-in apply until the
// player turns them off.
bool SettingsFlag(const char* key) {
    return stage::Settings::getInstance()->getBoolForKey(key, true);
}

std::string WritablePath(const std::string& name) {
    return stage::FileUtils::getInstance()->getWritablePath() + name;
}

// The test for an empty name matters: with it the path would be the writable folder itself.
void DeleteVoiceFile(const MessageData& entry) {
    if (entry.Type == MessageData::VoiceEntry && !entry.VoiceFile.empty())
        stage::FileUtils::getInstance()->removeFile(WritablePath(entry.VoiceFile));
}

// Binds packet type X to a member function. Handlers receive the base packet type, so each one
// casts it itself and leaves early when the type does not match.
template <class X>
void Register(VGameModule* module, void (VGameModule::*handler)(VPacket const*)) {
    VGame::Inst()->GetSession()->GetPacketFactory().RegisterPacket<X>(
        [module, handler](VPacket const* packet) { (module->*handler)(packet); }, module);
}

void LogCard(const char* format, const VCard& card) {
    stage::log(format, static_cast<int>(card.mColor), static_cast<int>(card.mNumber));
}

}  // namespace

// Registration needs the game's session, so it is put off to the start signal instead of being
// done here.
VGameModule::VGameModule() {
    VGame::Inst()->mStartEvent.Add([this] { RegisterPacketHandlers(); }, this);
}

// ---- accessors ----

void VGameModule::SetTableStateType(int state) {
    // A state outside 0 to 7 is ignored and the old one stays. The handlers below set 1 for the
    // countdown, 2 for the deal, 3, 4 and 5 for flop, turn and river, and 6 for the result.
    if (state >= 0 && state <= 7) mSnapshot.StateType = state;
}

// Seats a player and keeps LocalSlot in step with the seat list. The local player is recognised by
// account id, and the slot argument decides the seat, whatever data.Slot holds.
void VGameModule::AddPlayerData(int slot, const VTexasGamePlayerData& data) {
    if (data.Player.Base.AccountId == VLocalPlayer::Inst()->GetAccountId()) {
        mSnapshot.LocalSlot = slot;
        mPlayerState = Table_PlayerState_Seated;
    } else if (slot == mSnapshot.LocalSlot) {
        // Someone else holds the local seat now.
        mSnapshot.LocalSlot = -1;
    }
    // The copy gets the slot argument written into it, because later lookups compare the entry's
    // own Slot.
    VTexasGamePlayerData entry = data;
    entry.Slot = slot;
    // A taken seat is overwritten in place, so this method does not add a second entry for a slot.
    if (VTexasGamePlayerData* existing = GetPlayerData(slot))
        *existing = std::move(entry);
    else
        mSnapshot.Players.push_back(std::move(entry));
}

// Removes the first entry of the slot, the same one GetPlayerData would find. LocalSlot is reset
// even when the seat had no entry, so it does not go on naming an emptied seat.
void VGameModule::DelPlayerData(int slot) {
    auto& players = mSnapshot.Players;
    auto it = std::find_if(players.begin(), players.end(),
                           [slot](const VTexasGamePlayerData& p) { return p.Slot == slot; });
    if (it != players.end()) players.erase(it);
    if (slot == mSnapshot.LocalSlot) mSnapshot.LocalSlot = -1;
}

// The pointer leads into the seat vector: it holds only until a seat is added or removed or a new
// snapshot arrives, so callers use it at once and do not keep it. An empty seat gives null.
VTexasGamePlayerData* VGameModule::GetPlayerData(int slot) {
    for (VTexasGamePlayerData& p : mSnapshot.Players)
        if (p.Slot == slot) return &p;
    return nullptr;
}

const VTexasGamePlayerData* VGameModule::GetPlayerData(int slot) const {
    for (const VTexasGamePlayerData& p : mSnapshot.Players)
        if (p.Slot == slot) return &p;
    return nullptr;
}

// An empty seat counts as not playing.
bool VGameModule::GetPlayerPlaying(int slot) const {
    const VTexasGamePlayerData* p = GetPlayerData(slot);
    return p && p->Playing;
}

// This setter and the two after it do nothing for a seat without an entry, so a late packet about
// a player who has left creates no seat.
void VGameModule::SetPlayerPlaying(int slot, bool playing) {
    if (VTexasGamePlayerData* p = GetPlayerData(slot)) p->Playing = playing;
}

void VGameModule::SetPlayerFolded(int slot, bool folded) {
    if (VTexasGamePlayerData* p = GetPlayerData(slot)) p->Folded = folded;
}

void VGameModule::SetPlayerChips(int slot, long long chips) {
    if (VTexasGamePlayerData* p = GetPlayerData(slot)) p->SeatChip = chips;
}

// Looks for a counterexample: another seat that is still in the hand and has chips left. With seat
// 1 at 0 chips and seat 2 at 500, both in the hand, the answer is true for slot 2 and false for
// slot 1. When nobody else is in the hand it is true as well.
bool VGameModule::GetAllOtherPayerAllin(int slot) const {
    for (const VTexasGamePlayerData& p : mSnapshot.Players)
        if (p.Slot != slot && p.Playing && !p.Folded && p.SeatChip > 0) return false;
    return true;
}

// An empty seat gives an empty name.
std::string VGameModule::GetPlayerName(int slot) const {
    const VTexasGamePlayerData* p = GetPlayerData(slot);
    return p ? p->Player.Base.Name : std::string();
}

// ---- the table screen ----

void VGameModule::OpenGameView() {
    // Reset before the signal goes out, so a screen opened by it reads fresh values and not those
    // of the last table.
    mPlayerState = Table_PlayerState_None;
    mPlayerBetState = Table_PlayerBetState_None;
    mMaxPlayerNum = 9;
    mLodSlotSelf = 0;
    // A tutorial still lying over the running scene is taken down before the table opens.
    if (stage::Scene* scene = stage::Director::getInstance()->getRunningScene())
        scene->removeChildByName(kTutorialViewName, true);
    mOpenGameViewEvent();
}

void VGameModule::CloseGameView() {
    // The history's voice entries name files that HandleChatVoice wrote to disk; leaving the table
    // removes those files. Text entries pass through without effect.
    for (const MessageData& entry : mMessages) DeleteVoiceFile(entry);
    mCloseGameViewEvent();
}

// ---- requests ----

int VGameModule::BuyinFor(int templateId) const {
    // A template that allows 200 to 2000 gives 2000 with the MaxBuyin setting on and 200 with it
    // off.
    const VRoomTemplate* t = VHallModule::Inst()->GetRoomTplByid(templateId);
    if (!t) return kUnknownTemplateBuyin;
    return SettingsFlag("MaxBuyin") ? t->MaxBuyin : t->MinBuyin;
}

// Asks for a table by room template and sends the player's auto-rebuy choice and buy-in along. The
// table screen does not open here: that happens when the table snapshot arrives.
void VGameModule::MsgEnterGame(int templateId) {
    CSPPlayerGameEnter packet;
    packet.RoomTplId = templateId;
    packet.AutoRebuy = SettingsFlag("AutoRebuy");
    packet.Buyin = BuyinFor(templateId);
    Send(packet);
    stage::log("Send========== CSPPlayerGameEnter RoomTplId = %d", templateId);
}

void VGameModule::MsgCreateGame(int templateId) {
    CSPPlayerCreateGame packet;
    packet.RoomTplId = templateId;
    packet.AutoRebuy = SettingsFlag("AutoRebuy");
    packet.Buyin = BuyinFor(templateId);
    Send(packet);
    stage::log("Send========== CSPPlayerCreateGame RoomTplId = %d", templateId);
}

// Names one room by its id and, unlike the two requests above, sends neither a buy-in nor the
// auto-rebuy choice.
void VGameModule::MsgEnterGameEX(int roomId) {
    CSPPlayerGameEnterEx packet;
    packet.RoomId = roomId;
    Send(packet);
    stage::log("Send========== CSPPlayerGameEnterEx RoomId = %d", roomId);
}

// The seat list is not touched here; HandlePlayerSitDown fills the seat once the server reports
// it.
void VGameModule::MsgPlayerSitDown(int slot) {
    CSPTexasPlayerSitDown packet;
    packet.Slot = slot;
    Send(packet);
    stage::log("Send========== CSPTexasPlayerSitDown Slot = %d", slot);
}

void VGameModule::MsgPlayerStandUp() {
    Send(CSPTexasPlayerStandUp());
    stage::log("Send========== CSPTexasPlayerStandUp");
}

// This and the three betting requests after it change no local state. Street bets and folds move
// when the server's own call, fold and raise packets come back.
void VGameModule::MsgTexasCall() {
    Send(CSPTexasCall());
    stage::log("Send========== CSPTexasCall");
}

void VGameModule::MsgTexasFold() {
    Send(CSPTexasFold());
    stage::log("Send========== CSPTexasFold");
}

void VGameModule::MsgTexasCheck() {
    Send(CSPTexasCheck());
    stage::log("Send========== CSPTexasCheck");
}

void VGameModule::MsgTexasRaise(long long bet) {
    CSPTexasRaise packet;
    packet.Bet = bet;
    Send(packet);
    stage::log("Send========== CSPTexasRaise Bet = %lld", bet);
}

// The loading overlay shown here is hidden by HandleGameLeaveResponse, whether the server agrees
// or refuses.
void VGameModule::MsgLeaveGame() {
    VLoading::Show();
    Send(CSPPlayerGameLeave());
    stage::log("Send========== CSPPlayerGameLeave");
}

void VGameModule::MsgChangeGame() {
    Send(CSPPlayerChangeGame());
    stage::log("Send========== MsgChangeGame");
}

// The chip amounts come from the current table's snapshot and not from a room template, so a
// snapshot must have arrived before this is called. HandleTexasUpdateSetting hides the overlay
// again.
void VGameModule::MsgTexasUpdateSetting() {
    VLoading::Show();
    CSPTexasUpdateSetting packet;
    packet.AutoRebuy = SettingsFlag("AutoRebuy");
    packet.ChipCarriedSetting = SettingsFlag("MaxBuyin") ? mSnapshot.MaxBuyin : mSnapshot.MinBuyin;
    Send(packet);
    stage::log("Send========== MsgTexasUpdateSetting AutoRebuy = %d, ChipCarriedSetting = %d",
               packet.AutoRebuy ? 1 : 0, packet.ChipCarriedSetting);
}

void VGameModule::RequestBrokeSupply() {
    Send(CSPGetBrokeSupply());
}

// Sends a preset line by its index and no text. Like the other chat requests it goes through
// ChatMessageManager, so texts, faces, emojis and voice clips all count against the same interval.
void VGameModule::ChatText(int index) {
    CSPChatText packet;
    packet.TextIndex = index;
    ChatMessageManager(&packet);
}

void VGameModule::ChatText(const std::string& text) {
    CSPChatText packet;
    // Free text travels with index -1, where the overload above sends an index and leaves the text
    // empty.
    packet.TextIndex = -1;
    packet.Text = text;
    ChatMessageManager(&packet);
    stage::log("Send========== CSPChatText");
}

void VGameModule::ChatFace(const std::string& faceId) {
    CSPChatFace packet;
    packet.FaceId = faceId;
    ChatMessageManager(&packet);
    stage::log("Send========== CSPChatFace");
}

void VGameModule::Emoji(int targetSlot, int emojiId) {
    CSPEmoji packet;
    packet.TargetSlot = targetSlot;
    packet.EmojiId = emojiId;
    ChatMessageManager(&packet);
    stage::log("Send========== CSPChatEmoji");
}

void VGameModule::ChatVoice(const std::string& fileName, int seconds) {
    stage::FileUtils* files = stage::FileUtils::getInstance();
    const std::string path = WritablePath(fileName);
    // A clip is sent only if its size can be read, if clip and name together stay within
    // kVoiceClipAndNameLimit, and if the bytes read match the size. An empty file skips the read
    // and goes out as an empty clip.
    const long size = files->getFileSize(path);
    std::vector<uint8_t> clip;
    // A negative size has to be caught first: the next test casts it to unsigned, where it would
    // look like a huge clip.
    if (size < 0) {
        stage::log("ChatVoice: %s cannot be read, nothing sent", fileName.c_str());
    } else if (static_cast<unsigned long>(size) + fileName.size() > kVoiceClipAndNameLimit) {
        // Checked before reading: the server could not relay a larger clip.
        stage::log("ChatVoice: %s is too large to relay (%ld bytes), nothing sent", fileName.c_str(), size);
    } else if (size > 0 && (!files->readBytes(path, static_cast<size_t>(size), clip) ||
                            clip.size() != static_cast<size_t>(size))) {
        stage::log("ChatVoice: %s cannot be read, nothing sent", fileName.c_str());
    } else {
        CSPChatVoice packet;
        packet.SetContent(clip.data(), static_cast<int>(clip.size()));
        packet.FileName = fileName;
        packet.Seconds = seconds;
        ChatMessageManager(&packet);
    }
    stage::log("Send========== CSPChatVoice");
}

// Sends without any test and counts the message. A count of 0 is what lets ChatMessageManager pass
// a message without looking at the timer.
void VGameModule::SendChat(VPacket const* packet) {
    VGame::Inst()->GetSession()->SendPacket(packet);
    ++mChatCount;
}

// The rate limit for all chat. The first message goes out at once and starts the timer; later ones
// are measured from the last message that was sent, so tapping during the wait does not lengthen
// it. A refused message is not queued: the player has to send it again.
void VGameModule::ChatMessageManager(VPacket const* packet) {
    if (mChatCount == 0) {
        mChatTimer.Reset();
        SendChat(packet);
        return;
    }
    const long long elapsed = mChatTimer.ElapsedSeconds();
    // Elapsed time is a whole number of seconds, so no value falls between this branch's upper end
    // of 5 and the 6 of the next one.
    if (elapsed >= kChatIntervalSeconds && elapsed <= 5) {
        SendChat(packet);
        mChatTimer.Reset();
        stage::log("Send========== CSPChatText");
    } else if (elapsed >= 6) {
        // SendChat raises the count straight back to 1, so the message after this one is measured
        // against the timer again.
        mChatCount = 0;
        SendChat(packet);
        mChatTimer.Reset();
    } else {
        // Also a clock set back: the packet is dropped and the timer keeps running.
        Toast("ChatInverval");
    }
}

// Asks for the opposite of the snapshot's flag. Switching it on needs at least one ticket,
// switching it off needs none. The snapshot keeps its old value until HandleEnableChat receives a
// success, so a second press before that asks for the same thing again.
void VGameModule::SetEnableChat() {
    const bool wanted = !mSnapshot.ChatFlag;
    if (wanted && VLocalPlayer::Inst()->GetTicket() < 1) {
        Toast("TicketTips");
        return;
    }
    CSPEnableChat packet;
    packet.ChatFlag = wanted;
    Send(packet);
    stage::log("Send========== CSPEnableChat  Enabled = %d", wanted ? 1 : 0);
}

// Works like SetEnableChat: locking needs a ticket, unlocking does not, and the snapshot's Locked
// changes in HandleRoomLock.
void VGameModule::SetRoomLock() {
    const bool wanted = !mSnapshot.Locked;
    if (wanted && VLocalPlayer::Inst()->GetTicket() < 1) {
        Toast("TicketTips");
        return;
    }
    CSPLockRoom packet;
    packet.Locked = wanted;
    Send(packet);
    stage::log("Send========== CSPLockRoom Locked = %d", wanted ? 1 : 0);
}

// ---- handlers ----

void VGameModule::RegisterPacketHandlers() {
    // A packet type gets its handler only through this list, so a new handler needs its own line
    // here. The order of the lines carries no meaning.
    Register<SCPPlayerGameEnterResponse>(this, &VGameModule::HandleGameEnterResponse);
    Register<SCPPlayerCreateGameResponse>(this, &VGameModule::HandleCreateGameResponse);
    Register<SCPPlayerGameLeaveResponse>(this, &VGameModule::HandleGameLeaveResponse);
    Register<SCPChatText>(this, &VGameModule::HandleChatText);
    Register<SCPChatFace>(this, &VGameModule::HandleChatFace);
    Register<SCPEmoji>(this, &VGameModule::HandleEmoji);
    Register<SCPChatVoice>(this, &VGameModule::HandleChatVoice);
    Register<SCPEnableChatResponse>(this, &VGameModule::HandleEnableChat);
    Register<SCPLockRoomResponse>(this, &VGameModule::HandleRoomLock);
    Register<SCPGamePlayerChipUpdate>(this, &VGameModule::HandlePlayerChipUpdate);
    Register<SCPGameNextBlindsNotify>(this, &VGameModule::HandleGameNextBlindsNotify);
    Register<SCPGameBlindsUpdate>(this, &VGameModule::HandleGameBlindsUpdate);
    Register<SCPTexasUpdateSettingResponse>(this, &VGameModule::HandleTexasUpdateSetting);
    Register<SCPTexasGameTableSnapshot>(this, &VGameModule::HandleGameTableSnapshot);
    Register<SCPTexasPlayerSitDown>(this, &VGameModule::HandlePlayerSitDown);
    Register<SCPTexasPlayerStandUp>(this, &VGameModule::HandlePlayerStandUp);
    Register<SCPTexasRoundCountDown>(this, &VGameModule::HandleRoundCountDown);
    Register<SCPTexasPreFlop>(this, &VGameModule::HandlePreFlop);
    Register<SCPTexasFlopRound>(this, &VGameModule::HandleFlopRound);
    Register<SCPTexasTurnRound>(this, &VGameModule::HandleTurnRound);
    Register<SCPTexasRiverRound>(this, &VGameModule::HandleRiverRound);
    Register<SCPTexasPollingMenu>(this, &VGameModule::HandlePollingMenu);
    Register<SCPTexasCall>(this, &VGameModule::HandleTexasCall);
    Register<SCPTexasFold>(this, &VGameModule::HandleTexasFold);
    Register<SCPTexasCheck>(this, &VGameModule::HandleTexasCheck);
    Register<SCPTexasRaise>(this, &VGameModule::HandleTexasRaise);
    Register<SCPTexasUpdatePots>(this, &VGameModule::HandleUpdatePots);
    Register<SCPTexasPlayerHands>(this, &VGameModule::HandleTexasPlayerHands);
    Register<SCPTexasRoundResult>(this, &VGameModule::HandleRoundResult);
    Register<SCPPlayerLeave>(this, &VGameModule::HandlePlayerLeave);
    Register<SCPSNGResult>(this, &VGameModule::HandleSNGResult);
    Register<SCPGetBrokeSupplyResponse>(this, &VGameModule::HandleBrokeSupplyResponse);
    Register<SCPBrokeSupplyNotify>(this, &VGameModule::HandleBrokeSupplyNotify);
    Register<SCPPlayerChangeGameResponse>(this, &VGameModule::HandleChangeTableResponse);
}

void VGameModule::HandleGameEnterResponse(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPPlayerGameEnterResponse*>(packet);
    if (!p) return;
    stage::log("Send========== SCPPlayerGameEnterResponse");
    VLoading::Hide();
    // Only a failure is passed on, for the lobby to report. On success nothing more happens here,
    // because the table opens with the snapshot packet.
    if (p->Result != 0) VHallModule::Inst()->mGameEnterResponseEvent(static_cast<int>(p->Result));
}

// Result 2 means no room was available and gets its own text; other non-zero results share the
// general one. Success stays silent, as with entering a table.
void VGameModule::HandleCreateGameResponse(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPPlayerCreateGameResponse*>(packet);
    if (!p) return;
    stage::log("Send========== SCPPlayerCreateGameResponse");
    VLoading::Hide();
    if (p->Result == 2)
        Toast("game_enter_no_room");
    else if (p->Result != 0)
        Toast("game_enter_fail");
}

void VGameModule::HandleGameLeaveResponse(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPPlayerGameLeaveResponse*>(packet);
    if (!p) return;
    stage::log("Send========== SCPPlayerGameLeaveResponse");
    VLoading::Hide();
    // A granted leave closes the table first, which also deletes the saved voice clips, and only
    // then opens the lobby.
    if (p->Result == 0) {
        CloseGameView();
        // The lobby reads the state when it opens (its music), so the state comes first.
        VLocalPlayer::Inst()->SetState(PlayerState_Hall);
        VHallModule::Inst()->mOpenHallViewEvent();
        return;
    }
    // When the leave is refused, the player is offered to quit the whole app. Answering no leaves
    // the table open as it was.
    VMessageBox::Show(VLocalize::Inst()->GetText("exit_game_confirm"), VMessageBox::Both, [](bool yes) {
        if (yes) stage::Director::getInstance()->end();
    });
}

// Called before each new entry, so that the history does not pass kMaxMessages. The oldest entry
// goes first, and its clip is deleted while the entry still holds the file name; afterwards
// nothing would point to the file any more.
void VGameModule::TrimHistory() {
    if (mMessages.size() < kMaxMessages) return;
    DeleteVoiceFile(mMessages.front());
    mMessages.erase(mMessages.begin());
}

void VGameModule::HandleChatText(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPChatText*>(packet);
    if (!p) return;
    stage::log("Send========== SCPChatText");
    TrimHistory();
    MessageData entry;
    entry.Type = MessageData::TextEntry;
    entry.TextIndex = p->TextIndex;
    entry.Text = p->Text;
    // The name is looked up now and stored with the text, because the sender may have left the
    // seat by the time the history is read. An empty seat gives an empty name.
    entry.Name = GetPlayerName(p->Slot);
    entry.Slot = p->Slot;
    entry.Sex = p->Sex;
    // Copied before the entry is moved into the history, since the signal below still needs it.
    const std::string name = entry.Name;
    mMessages.push_back(std::move(entry));
    mChatTextEvent(p->Slot, name, p->TextIndex, p->Text, p->Sex);
}

void VGameModule::HandleChatFace(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPChatFace*>(packet);
    if (!p) return;
    stage::log("Send========== SCPChatFace");
    mChatFaceEvent(p->Slot, p->FaceId);
}

void VGameModule::HandleEmoji(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPEmoji*>(packet);
    if (!p) return;
    stage::log("Send========== SCPEmoji");
    mEmojiEvent(p->Slot, p->TargetSlot, p->EmojiId);
}

void VGameModule::HandleChatVoice(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPChatVoice*>(packet);
    if (!p) return;
    stage::log("Send========== SCPChatVoice");
    // Makes room first, which may delete the oldest entry's clip from disk.
    TrimHistory();
    // The sender's file name is only a label: the clip is saved under a name made here, so no peer
    // decides which file of the writable folder is written or later deleted.
    const std::string fileName = kVoiceFilePrefix + std::to_string(++mVoiceCount);
    // The count raised for the name gives each clip its own file, so a new clip does not overwrite
    // one the history still points to.
    const std::string path = WritablePath(fileName);
    MessageData entry;
    entry.Type = MessageData::VoiceEntry;
    entry.Slot = p->Slot;
    entry.VoiceFile = fileName;
    entry.VoiceSeconds = p->Seconds;
    mMessages.push_back(std::move(entry));
    if (!stage::FileUtils::getInstance()->writeDataToFile(p->Content, path)) stage::log("save file error.");
    VAudio::PlayRecord(path);
    mChatVoiceEvent(p->Slot, path, p->Seconds);
}

void VGameModule::HandleEnableChat(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPEnableChatResponse*>(packet);
    if (!p) return;
    stage::log("Get========== SCPEnableChatResponse ErrorCode = %d", static_cast<int>(p->Result));
    // A refusal changes nothing: the flag stays, and neither the message nor the signal goes out.
    if (p->Result != 0) return;
    mSnapshot.ChatFlag = p->ChatFlag;
    // The flag reads the other way round from the method's name: true picks the "unenablechat"
    // text and false the "enablechat" one.
    Toast(p->ChatFlag ? "unenablechat" : "enablechat");
    mEnableChatEvent(p->ChatFlag);
}

void VGameModule::HandleRoomLock(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPLockRoomResponse*>(packet);
    if (!p) return;
    stage::log("Get========== SCPLockRoomResponse Locked = %d", p->Locked ? 1 : 0);
    if (p->Result != 0) return;
    mSnapshot.Locked = p->Locked;
    Toast(p->Locked ? "lockroom" : "unlockroom");
    mRoomLockEvent(p->Locked);
}

void VGameModule::HandlePlayerChipUpdate(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPGamePlayerChipUpdate*>(packet);
    if (!p) return;
    const long long chips = p->Chip;
    stage::log("Get========== SCPGamePlayerChipUpdate Slot = %d Chip = %lld", p->Slot, chips);
    // The signal precedes the update, so a listener that looks the seat up still finds the old
    // stack and can work out the difference. Swapping the two lines would take that away.
    mPlayerChipUpdateEvent(p->Slot, chips);
    SetPlayerChips(p->Slot, chips);
}

void VGameModule::HandleGameNextBlindsNotify(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPGameNextBlindsNotify*>(packet);
    if (!p) return;
    stage::log("Get========== SCPGameNextBlindsNotify");
    mNextBlindsNotifyEvent(p->BigBlind, p->SecondsLeft);
}

void VGameModule::HandleGameBlindsUpdate(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPGameBlindsUpdate*>(packet);
    if (!p) return;
    stage::log("Get========== SCPGameBlindsUpdate");
    // The small blind in the message is the whole-number half of the big one: 50 reads as 25/50,
    // and 25 reads as 12/25.
    mBlindsUpdateEvent(p->BigBlind);
    // "<text> <small blind>/<big blind>"
    VMessage::Show(VLocalize::Inst()->GetText("game_blind_up") + " " + std::to_string(p->BigBlind / 2) + "/" +
                       std::to_string(p->BigBlind),
                   VMessage::kTipColor);
}

void VGameModule::HandleTexasUpdateSetting(VPacket const* packet) {
    // The packet's content is not used; the cast only confirms its type before the overlay from
    // MsgTexasUpdateSetting is hidden.
    if (!dynamic_cast<const SCPTexasUpdateSettingResponse*>(packet)) return;
    stage::log("Get========== SCPTexasUpdateSettingResponse");
    VLoading::Hide();
}

// Rebuilds the running hand for a player who joins or returns in the middle of it. It starts from
// an empty hand, so nothing from the previous table survives, and reads mSnapshot, which therefore
// must be replaced before the call.
void VGameModule::ResetHandFromSnapshot() {
    const VTexasGameTableSnapshot& s = mSnapshot;
    mHand = VTableHand();
    mHand.DealerSlot = s.DealerSlot;
    mHand.BigBlind = s.BigBlind;
    mHand.TurnSlot = s.TurnSlot;
    mHand.TurnTimeLeft = s.TurnTimeLeft;
    mHand.CommonCards = s.CommonCards;
    mHand.Pots.assign(s.Pots.begin(), s.Pots.end());
    for (const VTexasGamePlayerData& p : s.Players) {
        // Addresses are compared, not contents. With two entries for seat 3 the lookup returns the
        // first, so the second is skipped and neither overwrites the bet nor lists the seat twice
        // among the dealt ones.
        if (GetPlayerData(p.Slot) != &p) continue;  // a later duplicate of a seat is never looked up
        mHand.SetStreetBet(p.Slot, p.StreetBet);
        if (p.Playing) mHand.DealtSlots.push_back(p.Slot);
        if (p.Slot == s.LocalSlot) mHand.HoleCards = p.HandCards;
    }
}

void VGameModule::HandleGameTableSnapshot(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPTexasGameTableSnapshot*>(packet);
    if (!p) return;
    // The order of the steps counts: the state is replaced first, then the old screens close, then
    // the table opens, and the data signal comes last. A screen that reads this module while it
    // opens therefore already finds the new table.
    mSnapshot = p->Snapshot;
    ResetHandFromSnapshot();
    // A player who is already at a table has that one closed first, so a second snapshot does not
    // leave two table screens behind.
    if (VLocalPlayer::Inst()->GetState() == PlayerState_Game) CloseGameView();
    VHallModule::Inst()->CloseHallView();
    OpenGameView();
    // Sent after OpenGameView so that the screen opened by it can receive the data.
    mTableSnapshotEvent(p->Snapshot);
    stage::log("Get========== SCPTexasGameTableSnapshot RoomId = %d StateType = %d", mSnapshot.RoomId,
               mSnapshot.StateType);
}

void VGameModule::HandlePlayerSitDown(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPTexasPlayerSitDown*>(packet);
    if (!p) return;
    stage::log("Get========== SCPTexasPlayerSitDown");
    // Only seats a table can have are kept, so a server cannot grow the seat list without bound.
    if (p->Slot >= 0 && p->Slot < VTableHand::kMaxSeats) {
        VTexasGamePlayerData entry;
        entry.Player = p->Player;
        entry.Slot = p->Slot;
        entry.SeatChip = p->Player.Chip;  // the chips brought are the seat's stack
        // Stored before the signal goes out, so listeners can look the new player up by slot. If
        // it is the local player, LocalSlot is set by then too.
        AddPlayerData(p->Slot, entry);
    }
    mPlayerSitDownEvent(p->Player, p->Slot, 0.5f);
    stage::log("Get========== SCPTexasPlayerSitDown Slot = %d", p->Slot);
}

void VGameModule::HandlePlayerStandUp(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPTexasPlayerStandUp*>(packet);
    if (!p) return;
    stage::log("Get========== SCPTexasPlayerStandUp");
    // The seat is emptied before the signal, so a listener that looks it up finds nobody. If the
    // local player stood up, LocalSlot is already -1 by then and can no longer be compared with
    // the slot in the signal.
    DelPlayerData(p->Slot);
    mPlayerStandUpEvent(p->Slot, static_cast<signed char>(p->Reason));
    stage::log("Get========== SCPTexasPlayerStandUp Slot = %d", p->Slot);
}

void VGameModule::HandleRoundCountDown(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPTexasRoundCountDown*>(packet);
    if (!p) return;
    stage::log("Get========== SCPTexasRoundCountDown");
    SetTableStateType(1);
    mRoundCountDownEvent(p->CountDown);
}

void VGameModule::HandlePreFlop(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPTexasPreFlop*>(packet);
    if (!p) return;
    stage::log("Get========== SCPTexasPreFlop");
    for (const VCard& card : p->HandCards)
        LogCard("Get========== SCPTexasPreFlop HandColor = %d HandNumber = %d", card);
    SetTableStateType(2);
    // A new hand: the blinds are in front of their seats as the table shows them.
    mHand = VTableHand();
    // Fields not set here keep the values of a fresh VTableHand, so no board, pots or shown hands
    // carry over from the last hand.
    mHand.DealerSlot = p->DealerSlot;
    mHand.SmallBlindSlot = p->SmallBlindSlot;
    mHand.BigBlindSlot = p->BigBlindSlot;
    mHand.BigBlind = p->BigBlind;
    mHand.DealtSlots = p->PlayingSlots;
    mHand.HoleCards = p->HandCards;
    // A seat short of a blind puts in all it has: the deal comes before the blinds' chip updates, so
    // the seat still shows the chips it had. A seat that shows none is taken to post the blind.
    const auto blind = [this](int slot, long long amount) {
        const VTexasGamePlayerData* seat = GetPlayerData(slot);
        const long long chips = seat ? static_cast<long long>(seat->SeatChip) : 0;
        // With a blind of 100, a seat showing 30 chips bets 30 and one showing 500 bets 100. A
        // seat showing 0, or one without an entry, is entered with the full 100.
        mHand.SetStreetBet(slot, chips > 0 && chips < amount ? chips : amount);
    };
    // The small blind is the whole-number half of the big one, as in the message of
    // HandleGameBlindsUpdate. Both calls come after the hand was reset, which would have wiped
    // their bets.
    blind(p->SmallBlindSlot, p->BigBlind / 2);
    blind(p->BigBlindSlot, p->BigBlind);
    // Listeners tell the three seats apart by position alone: dealer, small blind, big blind.
    const std::vector<int> blindSlots = {p->DealerSlot, p->SmallBlindSlot, p->BigBlindSlot};
    mPreFlopEvent(p->HandCards, p->PlayingSlots, blindSlots, static_cast<int>(p->BigBlind));
}

void VGameModule::HandleFlopRound(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPTexasFlopRound*>(packet);
    if (!p) return;
    SetTableStateType(3);
    // The board is replaced and not extended, so a repeated flop packet does not double the cards.
    // The street bets are cleared with it, since they count for one betting round only.
    mHand.CommonCards = p->Cards;
    mHand.ClearStreetBets();
    mFlopRoundEvent(p->Cards);
    for (const VCard& card : p->Cards)
        LogCard("Get========== SCPTexasFlopRound HandColor = %d HandNumber = %d", card);
}

void VGameModule::HandleTurnRound(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPTexasTurnRound*>(packet);
    if (!p) return;
    SetTableStateType(4);
    // The turn is the fourth card of the board whatever came before it.
    mHand.CommonCards.resize(3);
    // The resize has left exactly three cards: blank ones stand in for a flop that never arrived,
    // and the fourth card of a repeated turn packet is cut off before it is added again.
    mHand.CommonCards.push_back(p->Card);
    mHand.ClearStreetBets();
    mTurnRoundEvent(p->Card);
    LogCard("Get========== SCPTexasTurnRound HandColor = %d HandNumber = %d", p->Card);
}

void VGameModule::HandleRiverRound(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPTexasRiverRound*>(packet);
    if (!p) return;
    SetTableStateType(5);
    // As on the turn, but with four cards kept or padded, so the river card is the fifth.
    mHand.CommonCards.resize(4);
    mHand.CommonCards.push_back(p->Card);
    mHand.ClearStreetBets();
    mRiverRoundEvent(p->Card);
    LogCard("Get========== HandleRiverRound HandColor = %d HandNumber = %d", p->Card);
}

void VGameModule::HandlePollingMenu(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPTexasPollingMenu*>(packet);
    if (!p) return;
    stage::log("Get========== SCPTexasPollingMenu Slot= %d TimeLeft = %d", p->Slot, p->TimeLeft);
    // Records whose turn it is and for how long. HandleUpdatePots and HandleRoundResult set the
    // seat back to -1 when nobody is to act.
    mHand.TurnSlot = p->Slot;
    mHand.TurnTimeLeft = p->TimeLeft;
    mPollingMenuEvent(p->Slot, p->TimeLeft);
}

void VGameModule::HandleTexasCall(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPTexasCall*>(packet);
    if (!p) return;
    stage::log("Get========== SCPTexasCall Slot= %d", p->Slot);
    // BetTotal is kept as the seat's bet on this street, replacing the earlier figure and not
    // adding to it; Bet is only passed on. The seat's stack is left alone, since that comes with
    // the chip update.
    mHand.SetStreetBet(p->Slot, p->BetTotal);
    mTexasCallEvent(p->Slot, static_cast<long long>(p->Bet), static_cast<long long>(p->BetTotal));
}

void VGameModule::HandleTexasFold(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPTexasFold*>(packet);
    if (!p) return;
    stage::log("Get========== SCPTexasFold Slot= %d", p->Slot);
    // Set before the signal. From here on GetAllOtherPayerAllin no longer counts this seat as one
    // that can still bet.
    SetPlayerFolded(p->Slot, true);
    mTexasFoldEvent(p->Slot);
}

void VGameModule::HandleTexasCheck(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPTexasCheck*>(packet);
    if (!p) return;
    stage::log("Get========== SCPTexasCheck Slot = %d", p->Slot);
    // A check moves no chips, so only the signal goes out and the hand stays as it is.
    mTexasCheckEvent(p->Slot);
}

void VGameModule::HandleTexasRaise(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPTexasRaise*>(packet);
    if (!p) return;
    const long long bet = p->Bet;
    const long long total = p->BetTotal;
    stage::log("Get========== SCPTexasRaise Slot = %d Bet = %lld BetTotal = %lld", p->Slot, bet, total);
    // Handled like a call: the total replaces the seat's street bet, and the stack waits for its
    // own packet.
    mHand.SetStreetBet(p->Slot, total);
    mTexasRaiseEvent(p->Slot, bet, total);
}

void VGameModule::HandleUpdatePots(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPTexasUpdatePots*>(packet);
    if (!p) return;
    stage::log("Get========== SCPTexasUpdatePots num = %d", static_cast<int>(p->Pots.size()));
    const std::vector<long long> pots(p->Pots.begin(), p->Pots.end());
    // The pots are replaced as a whole. Pots of 0 and 300 count as a sweep and clear the street
    // bets further down, while an empty list or one of zeros leaves the bets in front of their
    // seats.
    mHand.Pots = pots;
    // The betting round is over: nobody is to act until the next turn is given.
    mHand.TurnSlot = -1;
    // The street bets went into these pots (the table sweeps them when there is something in a pot).
    if (std::any_of(pots.begin(), pots.end(), [](long long pot) { return pot > 0; })) mHand.ClearStreetBets();
    mUpdatePotsEvent(pots);
}

void VGameModule::HandleTexasPlayerHands(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPTexasPlayerHands*>(packet);
    if (!p) return;
    // Replaces whatever hands were shown before, and does so ahead of the signal, so listeners and
    // later readers of the hand see the same cards.
    mHand.ShownHands = p->Hands;
    mPlayerHandsEvent(p->Hands);
    for (const VTexasGamePlayerHand& hand : p->Hands)
        for (const VCard& card : hand.HandCards)
            stage::log("Get========== SCPTexasPlayerHands Slot = %d HandColor = %d HandNumber = %d",
                       hand.Slot, static_cast<int>(card.mColor), static_cast<int>(card.mNumber));
}

void VGameModule::HandleRoundResult(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPTexasRoundResult*>(packet);
    if (!p) return;
    stage::log("Get========== SCPTexasRoundResult");
    SetTableStateType(6);
    mHand.TurnSlot = -1;
    // The result pays the pots out: the winners' chips come with their chip updates.
    mHand.Pots.clear();
    // The hand's pots are already empty at this point, so a listener has to take the amounts from
    // the results passed here.
    mRoundResultEvent(p->Items, p->PotResults);
}

void VGameModule::HandlePlayerLeave(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPPlayerLeave*>(packet);
    if (!p) return;
    stage::log("Get========== SCPPlayerLeave Slot = %d", p->Slot);
    // This test has to come before DelPlayerData, which sets LocalSlot to -1 for the local
    // player's seat. Only the local player is told why the seat was lost; reasons other than 1, 3
    // and 4 are passed over in silence, and so are other players' reasons.
    if (p->Slot == mSnapshot.LocalSlot) {
        switch (p->Reason) {
            case 3:
                Toast("leave_disconnect");
                break;
            case 4:
                Toast("leave_room_destory");
                break;
            case 1:
                Toast("leave_no_chip");
                break;
            default:
                break;
        }
    }
    // The seat is empty now: lookups must not find the player who left.
    DelPlayerData(p->Slot);
    mPlayerLeaveEvent(p->Slot);
}

void VGameModule::HandleSNGResult(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPSNGResult*>(packet);
    if (!p) return;
    stage::log("Get========== SCPSNGResult GoldAward = %d, DiamondAward = %d", p->GoldAward, p->DiamondAward);
    VLoading::Hide();
    // The rank and the awards go straight to the listeners; nothing is added to the player's own
    // balance here.
    mSNGResultEvent(p->Rank, p->GoldAward, p->DiamondAward);
}

void VGameModule::HandleBrokeSupplyResponse(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPGetBrokeSupplyResponse*>(packet);
    if (!p) return;
    // Only a success raises the signal. A failure is shown in a box, and listeners do not hear of
    // it.
    if (p->Result == 0) {
        mBrokeSupplyResponseEvent();
        Box("mail_receive_item_success");
    } else {
        Box("receive_item_fail");
    }
}

void VGameModule::HandleBrokeSupplyNotify(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPBrokeSupplyNotify*>(packet);
    if (!p) return;
    stage::log("Get========== SCPBrokeSupplyNotify");
    mBrokeSupplyNotifyEvent(p->SupplyGold, p->BrokeSupplyNum, p->BrokeSupplyMaxNum);
    stage::log(
        "Get========== SCPBrokeSupplyNotify SupplyGold = %d BrokeSupplyNum = %d BrokeSupplyMaxNum = %d",
        p->SupplyGold, p->BrokeSupplyNum, p->BrokeSupplyMaxNum);
}

void VGameModule::HandleChangeTableResponse(VPacket const* packet) {
    const auto* p = dynamic_cast<const SCPPlayerChangeGameResponse*>(packet);
    if (!p) return;
    // Other results bring no message here.
    if (p->Result == 2) Toast("switch_too_frequently");
}
