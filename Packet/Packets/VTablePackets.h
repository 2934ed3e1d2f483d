#pragma once
// Entering, changing and leaving a table, the cash-table templates, seat vacancies, chips and blinds,
// the owner's lock and chat switches, and the table chat (quick and typed texts, faces, thrown emoji and
// voice clips).
#include <cstdint>
#include <string>
#include <vector>

#include "PacketBase/VPacket.h"
#include "VLobbyRecords.h"
#include "VPlayerRecords.h"

// ---- table entry and room ----

class CSPRoomTemplateList : public VPacketT<CSPRoomTemplateList> {
    V_PACKET(CSPRoomTemplateList, 0x38aa)
    V_FIELDS()
};

class SCPRoomTemplateList : public VPacketT<SCPRoomTemplateList> {
    V_RECEIVED_PACKET(SCPRoomTemplateList, 0xfa08)
    std::vector<VRoomTemplate> Templates;
    V_FIELDS(Templates)
};

// Buyin: the chips brought to the table. The template id is 32-bit signed here although the template
// record carries it unsigned; the wire says so.
class CSPPlayerGameEnter : public VPacketT<CSPPlayerGameEnter> {
    V_PACKET(CSPPlayerGameEnter, 0x4c03)
    int32_t RoomTplId = 0;
    bool AutoRebuy = false;
    int32_t Buyin = 0;
    V_FIELDS(RoomTplId, AutoRebuy, Buyin)
};

// Joins a given table (an accepted invitation).
class CSPPlayerGameEnterEx : public VPacketT<CSPPlayerGameEnterEx> {
    V_PACKET(CSPPlayerGameEnterEx, 0x7564)
    int32_t RoomId = 0;
    V_FIELDS(RoomId)
};

// 0 success; 2 no room available, 3 table full, 4 not enough gold, 5 not enough diamonds, 6 not open.
class SCPPlayerGameEnterResponse : public VPacketT<SCPPlayerGameEnterResponse> {
    V_RECEIVED_PACKET(SCPPlayerGameEnterResponse, 0x37a1)
    int8_t Result = 0;
    V_FIELDS(Result)
};

// Opens a private table of a template.
class CSPPlayerCreateGame : public VPacketT<CSPPlayerCreateGame> {
    V_PACKET(CSPPlayerCreateGame, 0x44b3)
    int32_t RoomTplId = 0;
    bool AutoRebuy = false;
    int32_t Buyin = 0;
    V_FIELDS(RoomTplId, AutoRebuy, Buyin)
};

// 0 success; 2 no room available.
class SCPPlayerCreateGameResponse : public VPacketT<SCPPlayerCreateGameResponse> {
    V_RECEIVED_PACKET(SCPPlayerCreateGameResponse, 0x868a)
    int8_t Result = 0;
    V_FIELDS(Result)
};

class CSPPlayerChangeGame : public VPacketT<CSPPlayerChangeGame> {
    V_PACKET(CSPPlayerChangeGame, 0xa935)
    V_FIELDS()
};

// 2: switched tables too often.
class SCPPlayerChangeGameResponse : public VPacketT<SCPPlayerChangeGameResponse> {
    V_RECEIVED_PACKET(SCPPlayerChangeGameResponse, 0xaa0b)
    int8_t Result = 0;
    V_FIELDS(Result)
};

class CSPPlayerGameLeave : public VPacketT<CSPPlayerGameLeave> {
    V_PACKET(CSPPlayerGameLeave, 0x6605)
    V_FIELDS()
};

// 0 left; anything else refuses the leave.
class SCPPlayerGameLeaveResponse : public VPacketT<SCPPlayerGameLeaveResponse> {
    V_RECEIVED_PACKET(SCPPlayerGameLeaveResponse, 0x7c90)
    int8_t Result = 0;
    V_FIELDS(Result)
};

class SCPOtherPlayerEnter : public VPacketT<SCPOtherPlayerEnter> {
    V_PACKET(SCPOtherPlayerEnter, 0xf616)
    VGamePlayerData Player;
    int32_t Slot = 0;
    V_FIELDS(Player, Slot)
};

// Reason: 1 no chips left, 3 disconnected, 4 table closed.
class SCPPlayerLeave : public VPacketT<SCPPlayerLeave> {
    V_RECEIVED_PACKET(SCPPlayerLeave, 0xb874)
    int32_t Slot = 0;
    int8_t Reason = 0;
    V_FIELDS(Slot, Reason)
};

class SCPGamePlayerChipUpdate : public VPacketT<SCPGamePlayerChipUpdate> {
    V_RECEIVED_PACKET(SCPGamePlayerChipUpdate, 0x87ba)
    int32_t Slot = 0;
    int64_t Chip = 0;
    V_FIELDS(Slot, Chip)
};

// The next big blind and the seconds until it applies.
class SCPGameNextBlindsNotify : public VPacketT<SCPGameNextBlindsNotify> {
    V_RECEIVED_PACKET(SCPGameNextBlindsNotify, 0x447f)
    int32_t BigBlind = 0;
    int32_t SecondsLeft = 0;
    V_FIELDS(BigBlind, SecondsLeft)
};

class SCPGameBlindsUpdate : public VPacketT<SCPGameBlindsUpdate> {
    V_RECEIVED_PACKET(SCPGameBlindsUpdate, 0xa81b)
    int32_t BigBlind = 0;
    V_FIELDS(BigBlind)
};

// The requested lock state.
class CSPLockRoom : public VPacketT<CSPLockRoom> {
    V_PACKET(CSPLockRoom, 0x801d)
    bool Locked = false;
    V_FIELDS(Locked)
};

class SCPLockRoomResponse : public VPacketT<SCPLockRoomResponse> {
    V_RECEIVED_PACKET(SCPLockRoomResponse, 0x9688)
    int8_t Result = 0;
    bool Locked = false;
    V_FIELDS(Result, Locked)
};

// The requested value of the table's chat switch.
class CSPEnableChat : public VPacketT<CSPEnableChat> {
    V_PACKET(CSPEnableChat, 0xce46)
    bool ChatFlag = false;
    V_FIELDS(ChatFlag)
};

class SCPEnableChatResponse : public VPacketT<SCPEnableChatResponse> {
    V_RECEIVED_PACKET(SCPEnableChatResponse, 0x78cd)
    int8_t Result = 0;
    bool ChatFlag = false;
    V_FIELDS(Result, ChatFlag)
};

// ---- chat ----

// TextIndex: a quick text 0..7, or -1 for the typed Text (empty for a quick text).
class CSPChatText : public VPacketT<CSPChatText> {
    V_PACKET(CSPChatText, 0x53dc)
    int32_t TextIndex = 0;
    std::string Text;
    V_FIELDS(TextIndex, Text)
};

class SCPChatText : public VPacketT<SCPChatText> {
    V_RECEIVED_PACKET(SCPChatText, 0x9277)
    int32_t Slot = 0;
    int32_t TextIndex = 0;
    std::string Text;
    int32_t Sex = 0;
    V_FIELDS(Slot, TextIndex, Text, Sex)
};

class CSPChatFace : public VPacketT<CSPChatFace> {
    V_PACKET(CSPChatFace, 0xa44a)
    std::string FaceId;
    V_FIELDS(FaceId)
};

class SCPChatFace : public VPacketT<SCPChatFace> {
    V_RECEIVED_PACKET(SCPChatFace, 0x65e1)
    int32_t Slot = 0;
    std::string FaceId;
    V_FIELDS(Slot, FaceId)
};

class CSPEmoji : public VPacketT<CSPEmoji> {
    V_PACKET(CSPEmoji, 0xb145)
    int32_t TargetSlot = 0;
    int32_t EmojiId = 0;
    V_FIELDS(TargetSlot, EmojiId)
};

// Slot: the thrower's seat.
class SCPEmoji : public VPacketT<SCPEmoji> {
    V_RECEIVED_PACKET(SCPEmoji, 0xbb8a)
    int32_t Slot = 0;
    int32_t TargetSlot = 0;
    int32_t EmojiId = 0;
    V_FIELDS(Slot, TargetSlot, EmojiId)
};

// A voice clip travels as an int32 byte count followed by exactly that many bytes; a count of 0 or
// below means no clip. The count is checked against the bytes left before anything is allocated.
inline void VWriteVoiceClip(VByteStream& s, const std::vector<unsigned char>& clip) {
    const int32_t count = static_cast<int32_t>(clip.size());
    s << count;
    if (count > 0) s.Write(clip.data(), static_cast<unsigned int>(count));
}

inline bool VReadVoiceClip(VByteStream& s, std::vector<unsigned char>& clip) {
    int32_t count = 0;
    if (!s.Read(count)) return false;
    if (count <= 0) {
        std::vector<unsigned char>().swap(clip);
        return true;
    }
    const unsigned char* bytes = s.ReadView(static_cast<unsigned int>(count));
    if (bytes == nullptr) return false;
    clip.assign(bytes, bytes + count);
    return true;
}

// The packet owns its clip (a byte vector), so copies and moves are safe and the clip goes with the
// packet.
template <class X>
class VVoiceClipOwner {
public:
    // Copies the bytes before the old clip is let go, so data may point into the packet's own clip.
    void SetContent(const void* data, int size) {
        auto& clip = static_cast<X&>(*this).Content;
        if (size >= 1 && data != nullptr) {
            const auto* bytes = static_cast<const unsigned char*>(data);
            std::vector<unsigned char> copy(bytes, bytes + size);
            clip.swap(copy);
        } else {
            std::vector<unsigned char>().swap(clip);
        }
    }
    // Null when there is no clip; valid until the packet is destroyed or SetContent is called again.
    const unsigned char* GetContent() const {
        const auto& clip = static_cast<const X&>(*this).Content;
        return clip.empty() ? nullptr : clip.data();
    }
    int GetContentSize() const { return static_cast<int>(static_cast<const X&>(*this).Content.size()); }
};

// The server relays a clip inside an SCPChatVoice whose other parts take 20 bytes, and drops a
// message above 40960 bytes; a clip and file name above this limit are therefore not worth sending.
inline constexpr unsigned int kVoiceClipAndNameLimit = 40940;

class CSPChatVoice : public VPacketT<CSPChatVoice>, public VVoiceClipOwner<CSPChatVoice> {
    V_PACKET(CSPChatVoice, 0x480a)
    std::vector<unsigned char> Content;
    std::string FileName;  // without its folder
    int32_t Seconds = 0;
    V_FIELDS(Content, FileName, Seconds)

    bool FitsRelay() const { return Content.size() + FileName.size() <= kVoiceClipAndNameLimit; }

    void WriteBody(VByteStream& s) const {
        VWriteVoiceClip(s, Content);
        s << FileName << Seconds;
    }
    bool ReadBody(VByteStream& s) {
        if (!VReadVoiceClip(s, Content)) return false;
        s >> FileName >> Seconds;
        return !s.Failed();
    }
};

class SCPChatVoice : public VPacketT<SCPChatVoice>, public VVoiceClipOwner<SCPChatVoice> {
    V_RECEIVED_PACKET(SCPChatVoice, 0x2a67)
    std::vector<unsigned char> Content;
    std::string FileName;
    int32_t Slot = -1;
    int32_t Seconds = 0;
    V_FIELDS(Content, FileName, Slot, Seconds)

    void WriteBody(VByteStream& s) const {
        VWriteVoiceClip(s, Content);
        s << FileName << Slot << Seconds;
    }
    bool ReadBody(VByteStream& s) {
        if (!VReadVoiceClip(s, Content)) return false;
        s >> FileName >> Slot >> Seconds;
        return !s.Failed();
    }
};

#define V_TABLE_PACKETS(P)         \
    P(CSPRoomTemplateList)         \
    P(SCPRoomTemplateList)         \
    P(CSPPlayerGameEnter)          \
    P(CSPPlayerGameEnterEx)        \
    P(SCPPlayerGameEnterResponse)  \
    P(CSPPlayerCreateGame)         \
    P(SCPPlayerCreateGameResponse) \
    P(CSPPlayerChangeGame)         \
    P(SCPPlayerChangeGameResponse) \
    P(CSPPlayerGameLeave)          \
    P(SCPPlayerGameLeaveResponse)  \
    P(SCPOtherPlayerEnter)         \
    P(SCPPlayerLeave)              \
    P(SCPGamePlayerChipUpdate)     \
    P(SCPGameNextBlindsNotify)     \
    P(SCPGameBlindsUpdate)         \
    P(CSPLockRoom)                 \
    P(SCPLockRoomResponse)         \
    P(CSPEnableChat)               \
    P(SCPEnableChatResponse)       \
    P(CSPChatText)                 \
    P(SCPChatText)                 \
    P(CSPChatFace)                 \
    P(SCPChatFace)                 \
    P(CSPEmoji)                    \
    P(SCPEmoji)                    \
    P(CSPChatVoice)                \
    P(SCPChatVoice)
