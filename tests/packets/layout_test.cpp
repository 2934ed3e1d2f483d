/*
 * Compares the opcode and field list of each packet class that VForEachPacketType visits with a
 * hand-written table. For each class, BodyOf takes the tuple type returned by Fields(), turns its
 * element types into wire names with WireName, and pairs them with the names from FieldNames().
 * The resulting text must equal the table row's body character for character, so type, name and
 * order are checked together. Nothing is encoded here: the check rests on types and strings alone.
 * The table is keyed by class name, and two counts of 148 tie its size to the number of classes
 * visited.
 */
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <typeinfo>

#include "VPacketTestSupport.h"

namespace {

// The wire layout of every class, written out once more: opcode, then body types and field names in wire
// order. The classes derive encoding and decoding from one field list each, so a field in the wrong place or
// of the wrong width (or two same-typed fields swapped) would survive a round trip; this table catches it.
struct Layout {
    // Lookup key, which must match the class's mName exactly. Two rows with one name would
    // collapse into a single map entry.
    const char* name;
    // Compared with mOpcode as a number.
    uint16_t opcode;
    // Must be spelled as BodyOf prints it: type, one space, name, and a comma with one space
    // between fields. A packet without fields has an empty body.
    const char* body;
};

// Rows are found by name, so their order does not matter. A new packet class needs a row here and
// a higher count in both 148 checks below. Where a body is split over several literals the
// compiler joins them with nothing between, so the space at the end of a piece belongs to the
// text: "int32 " followed by "Count" gives "int32 Count".
const Layout kLayouts[] = {
    {"CSPLogin", 0x7844, "VLoginRequest Request"},
    {"SCPLoginResponse", 0xaba6, "int8 Result"},
    {"SCPDisconnect", 0x33db, "int8 Reason"},
    {"SCPGameStatus", 0xb67f, "byte Status"},
    {"SCPNotify", 0xb8f9, "string Text"},
    {"CSPRoomTemplateList", 0x38aa, ""},
    {"SCPRoomTemplateList", 0xfa08, "vector<VRoomTemplate> Templates"},
    {"CSPPlayerGameEnter", 0x4c03, "int32 RoomTplId, bool AutoRebuy, int32 Buyin"},
    {"CSPPlayerGameEnterEx", 0x7564, "int32 RoomId"},
    {"SCPPlayerGameEnterResponse", 0x37a1, "int8 Result"},
    {"CSPPlayerCreateGame", 0x44b3, "int32 RoomTplId, bool AutoRebuy, int32 Buyin"},
    {"SCPPlayerCreateGameResponse", 0x868a, "int8 Result"},
    {"CSPPlayerChangeGame", 0xa935, ""},
    {"SCPPlayerChangeGameResponse", 0xaa0b, "int8 Result"},
    {"CSPPlayerGameLeave", 0x6605, ""},
    {"SCPPlayerGameLeaveResponse", 0x7c90, "int8 Result"},
    {"SCPOtherPlayerEnter", 0xf616, "VGamePlayerData Player, int32 Slot"},
    {"SCPPlayerLeave", 0xb874, "int32 Slot, int8 Reason"},
    {"SCPGamePlayerChipUpdate", 0x87ba, "int32 Slot, int64 Chip"},
    {"SCPGameNextBlindsNotify", 0x447f, "int32 BigBlind, int32 SecondsLeft"},
    {"SCPGameBlindsUpdate", 0xa81b, "int32 BigBlind"},
    {"CSPLockRoom", 0x801d, "bool Locked"},
    {"SCPLockRoomResponse", 0x9688, "int8 Result, bool Locked"},
    {"CSPEnableChat", 0xce46, "bool ChatFlag"},
    {"SCPEnableChatResponse", 0x78cd, "int8 Result, bool ChatFlag"},
    {"CSPChatText", 0x53dc, "int32 TextIndex, string Text"},
    {"SCPChatText", 0x9277, "int32 Slot, int32 TextIndex, string Text, int32 Sex"},
    {"CSPChatFace", 0xa44a, "string FaceId"},
    {"SCPChatFace", 0x65e1, "int32 Slot, string FaceId"},
    {"CSPEmoji", 0xb145, "int32 TargetSlot, int32 EmojiId"},
    {"SCPEmoji", 0xbb8a, "int32 Slot, int32 TargetSlot, int32 EmojiId"},
    {"CSPChatVoice", 0x480a, "clip Content, string FileName, int32 Seconds"},
    {"SCPChatVoice", 0x2a67, "clip Content, string FileName, int32 Slot, int32 Seconds"},
    {"SCPTexasGameTableSnapshot", 0xf2e6, "VTexasGameTableSnapshot Snapshot"},
    {"CSPTexasUpdateSetting", 0x2b8f, "bool AutoRebuy, int32 ChipCarriedSetting"},
    {"SCPTexasUpdateSettingResponse", 0x6e80, "int8 Result"},
    {"CSPTexasPlayerSitDown", 0xe2a7, "int32 Slot"},
    {"SCPTexasPlayerSitDown", 0x0739, "VGamePlayerData Player, int32 Slot"},
    {"SCPTexasPlayerSitDownResponse", 0xc183, "int8 Result, int32 Slot"},
    {"CSPTexasPlayerStandUp", 0xad02, ""},
    {"SCPTexasPlayerStandUp", 0x489c, "int32 Slot, int8 Reason"},
    {"SCPTexasRoundCountDown", 0x13e3, "int32 CountDown"},
    {"SCPTexasPreFlop", 0x8181,
     "int32 DealerSlot, int32 SmallBlindSlot, int32 BigBlindSlot, int32 BigBlind, vector<VCard> HandCards, "
     "vector<int32> PlayingSlots"},
    {"SCPTexasFlopRound", 0x7e41, "vector<VCard> Cards"},
    {"SCPTexasTurnRound", 0xc833, "VCard Card"},
    {"SCPTexasRiverRound", 0xa1bc, "VCard Card"},
    {"SCPTexasPollingMenu", 0xed9c, "int32 Slot, int32 TimeLeft"},
    {"CSPTexasCall", 0xc220, ""},
    {"SCPTexasCall", 0xa04d, "int32 Slot, int64 Bet, int64 BetTotal"},
    {"CSPTexasCheck", 0x791b, ""},
    {"SCPTexasCheck", 0x58ff, "int32 Slot"},
    {"CSPTexasFold", 0xe46c, ""},
    {"SCPTexasFold", 0x8601, "int32 Slot"},
    {"CSPTexasRaise", 0xb3bb, "int64 Bet"},
    {"SCPTexasRaise", 0x925f, "int32 Slot, int64 Bet, int64 BetTotal"},
    {"SCPTexasUpdatePots", 0x4ba0, "vector<int64> Pots"},
    {"SCPTexasPlayerHands", 0x5eab, "vector<VTexasGamePlayerHand> Hands"},
    {"SCPTexasRoundResult", 0x62de,
     "vector<VTexasPotResult> PotResults, vector<VTexasRoundResultItem> Items"},
    {"CSPUpdatePlayerStatus", 0xa259, ""},
    {"SCPPlayerData", 0x59b5, "VPlayerData Data"},
    {"SCPPlayerGoldUpdate", 0x449b, "int64 Gold"},
    {"SCPPlayerDiamondUpdate", 0xf50c, "int64 Diamond"},
    {"SCPPlayerTicketUpdate", 0x82c0, "int32 Ticket"},
    {"SCPPlayerLevelUpdate", 0xb7c3, "int32 Level, int32 Exp, int32 ExpUpgrade"},
    {"SCPPlayerVipLevelUpdate", 0xfd09,
     "int32 VipLevel, int32 VipExp, int32 VipExpUpgrade, int64 Reserved4, int32 Reserved5, int32 Reserved6"},
    {"SCPPlayerGameStatisticsUpdate", 0x1684, "VGameStatistics Statistics"},
    {"CSPChangePlayerName", 0xd326, "string Name"},
    {"SCPChangePlayerNameResponse", 0x6482, "int8 Result"},
    {"CSPChangePlayerIcon", 0x3b62, "string Icon"},
    {"SCPChangePlayerIconResponse", 0x164b, "int8 Result"},
    {"CSPChangePlayerSex", 0x02cd, "int8 Sex"},
    {"SCPChangePlayerSexResponse", 0x1bfd, "int8 Result"},
    {"CSPChangePlayerFieldSign", 0x419f, "string FieldSign"},
    {"SCPChangePlayerFieldSignResponse", 0x74ef, "int8 Result"},
    {"CSPFeedBack", 0x2f3a, "string Text"},
    {"SCPFeedBackResponse", 0xbe11, "int8 Result"},
    {"CSPFriendListUpdate", 0xe1fb, "int32 AccountId"},
    {"SCPFriendListUpdateResponse", 0x069c, "int8 Result, vector<VFriendList> Friends"},
    {"CSPMessageList", 0x9f97, "int32 AccountId"},
    {"SCPMessageListResponse", 0xdb60, "int8 Result, vector<VMessageList> Messages"},
    {"SCPFriendMessageNotify", 0x3001, "bool HasMessages"},
    {"CSPSearchFriend", 0x6f17, "int32 AccountId"},
    {"SCPSearchFriend", 0xe76a, "int8 Result, int32 Id, bool IsFriend, string Name, string Icon"},
    {"CSPFriendRequest", 0xebe0, "int32 AccountId"},
    {"SCPFriendResponse", 0xf554,
     "int8 Result, int32 Id, string Name, int64 Gold, int32 LastOnline, string Reserved6, bool Online"},
    {"CSPDeleteFriend", 0x2ac4, "int32 AccountId"},
    {"SCPDeleteFriendResponse", 0xa42d, "int8 Result, int32 AccountId"},
    {"CSPDeleteMessage", 0xe369, "string Messages"},
    {"CSPRequestPlayerInfo", 0x6dc1, "int32 AccountId"},
    {"SCPPlayerDataResPonse", 0x65d0, "int32 Reserved1, int8 Kind, bool IsFriend, VPlayerData Data"},
    {"CSPInviteFriend", 0x50fe, "int32 FriendId, int32 RoomId, int32 TableType, int64 BigBlind"},
    {"SCPInviteMessage", 0x6b34, "int8 Result, VMessageList Message"},
    {"CSPSetInviteBlock", 0x3493, "bool AcceptInvites"},
    {"CSPVipTemplateList", 0xf2c4, ""},
    {"SCPVipTemplateList", 0x1e3a, "vector<VVipLevelTemplate> Templates, int32 EmojiCost"},
    {"SCPBrokeSupplyNotify", 0xf4e8, "int32 SupplyGold, int32 BrokeSupplyNum, int32 BrokeSupplyMaxNum"},
    {"CSPGetBrokeSupply", 0xe71e, ""},
    {"SCPGetBrokeSupplyResponse", 0x9d9f, "int8 Result"},
    {"CSPMailList", 0xdacb, ""},
    {"SCPMailList", 0x1b60, "vector<VMail> Mails"},
    {"SCPMailNew", 0x799e, "int32 Count"},
    {"CSPMailRead", 0x6177, "int64 MailId"},
    {"SCPMailReadResponse", 0xe136, "int8 Result, int64 MailId"},
    {"CSPMailTakeItem", 0xcf57, "int64 MailId"},
    {"SCPMailTakeItemResponse", 0xd8aa, "int8 Result, int64 MailId"},
    {"CSPRankList", 0x9128, "int8 RankType"},
    {"SCPRankList", 0x5083, "vector<VRankData> Ranks, VRankData Own, int8 RankType"},
    {"CSPSignAwardList", 0x2852, ""},
    {"SCPSignAwardList", 0x45d2, "vector<VSignAward> Awards, vector<VItem> Items, VSignData Sign"},
    {"CSPSign", 0xab2e, ""},
    {"SCPSignResonse", 0xe2ae, "int8 Result"},
    {"CSPSNGTemplates", 0x7790, ""},
    {"SCPSNGTemplates", 0xffed, "vector<VSNGTemplate> Templates"},
    {"CSPPlayerSNGEnter", 0x856f, "int32 SngTplId"},
    {"SCPPlayerSNGEnterResponse", 0xa381, "int8 Result"},
    {"SCPSNGResult", 0x6785, "int32 Rank, int32 GoldAward, int32 DiamondAward"},
    {"CSPLuckDrawData", 0x997f, ""},
    {"SCPLuckDrawData", 0x1102, "vector<VLuckDrawAward> Awards, int32 GoldThreshold, int32 SpinsLeft"},
    {"CSPDoLuckDraw", 0xa654, ""},
    {"SCPDoLuckDrawResponse", 0xbc37, "int8 Result, int32 AwardId"},
    {"CSPMall", 0x47ca, "int32 Type"},
    {"SCPMall", 0x6a35, "vector<VMallGoods> Goods, int32 Reserved2"},
    {"CSPMallBuy", 0x0a7d, "string ProductId, int32 Count"},
    {"SCPMallBuyResponse", 0x6733,
     "int8 Result, string ProductId, int32 Reserved3, string ServerOrderId, string Reserved5"},
    {"CSPPayResultNotify", 0x7590,
     "bool Succeeded, string ServerOrderId, string StoreOrderId, string ProductId, string StoreValue1, "
     "string StoreValue2, string PublicKey"},
    {"SCPPaymentResult", 0x7534,
     "bool Accepted, string OrderRef, string Reserved3, string ProductId, int32 Reserved5, int32 Kind, int32 "
     "Count"},
    {"CSPExchange", 0x915d, "int64 Diamond"},
    {"SCPExchangeResponse", 0x3103, "int8 Result, int64 Reserved2, int64 Reserved3"},
    {"CSPBankInfo", 0xca95, ""},
    {"SCPBankInfo", 0x0b3e,
     "VBankAccountInfo Account, vector<VBankExchangeRecord> Records, int32 MinExchange, bool ExchangeOpen"},
    {"CSPChangeBankAccountInfo", 0xe273, "VBankAccountInfo Account"},
    {"SCPChangeBankAccountInfoResponse", 0x70fb, "int8 Result, VBankAccountInfo Account"},
    {"CSPBankExchange", 0xea48, "int64 Amount"},
    {"SCPBankExchangeResponse", 0x56ee, "int8 Result, VBankExchangeRecord Record"},
    {"CSPCancelBankExchange", 0xd3b6, "string OrderId"},
    {"SCPCancelBankExchangeResponse", 0x4f96, "int8 Result, string OrderId"},
    {"CSPMatchTemplates", 0x8db4, ""},
    {"SCPMatchTemplates", 0xb0bf, "vector<VMatchTemplate> Templates"},
    {"CSPMatchList", 0x90da, ""},
    {"SCPMatchList", 0xf2b7, "vector<VMatchData> Matches, int32 Value"},
    {"CSPPlayerMatchEnter", 0x877f, "int32 MatchId"},
    {"SCPPlayerMatchEnterResponse", 0x61d0, "int8 Result"},
    {"CSPPlayerMatchLeave", 0xad79, ""},
    {"SCPPlayerMatchLeaveResponse", 0x2ae1, "int8 Result"},
    {"SCPMatchUpdateApplyPlayersNum", 0x1537, "int32 PlayerNum"},
    {"SCPMatchWillOpenNotify", 0xf225, "int32 Value1, int32 Value2"},
    {"SCPMatchWait", 0xb216, ""},
    {"SCPMatchResult", 0xf4f7, "vector<VMatchResultItem> Items, VMatchResultItem Extra"},
};

// False for any type that the specialization below does not match, which sends records such as
// VCard to the demangling branch of WireName.
template <class T>
struct IsVector : std::false_type {};
// Leaves the allocator open, so a vector with a custom one is still recognised.
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

// Gives the table's spelling for one C++ field type. The chain is resolved at compile time and the
// discarded branches are not instantiated, which is why a branch may use T::value_type although
// most field types have none.
template <class T>
std::string WireName() {
    // Signed and unsigned bytes are told apart although both take one byte on the wire; a result
    // code changed from int8_t to uint8_t would therefore fail the comparison.
    if constexpr (std::is_same_v<T, int8_t>) {
        return "int8";
    } else if constexpr (std::is_same_v<T, uint8_t>) {
        return "byte";
    } else if constexpr (std::is_same_v<T, bool>) {
        // bool is a type of its own in C++, so it never falls into the byte branch even though it
        // also takes one byte.
        return "bool";
    } else if constexpr (std::is_same_v<T, int32_t>) {
        return "int32";
    } else if constexpr (std::is_same_v<T, uint32_t>) {
        return "uint32";
    } else if constexpr (std::is_same_v<T, int64_t>) {
        return "int64";
    } else if constexpr (std::is_same_v<T, std::string>) {
        return "string";
    } else if constexpr (std::is_same_v<T, std::vector<unsigned char>>) {
        // This test has to come before the general vector branch, which would otherwise name the
        // same type "vector<byte>".
        return "clip";  // the voice clip: an int32 count, then the bytes
    } else if constexpr (IsVector<T>::value) {
        // Recurses on the element type, so std::vector<int64_t> becomes "vector<int64>" and a
        // vector of VCard becomes "vector<VCard>".
        return "vector<" + WireName<typename T::value_type>() + ">";
    } else {
        // Stays zero only if demangling succeeds, and decides below which of the two names is
        // used.
        int status = 0;
        // typeid gives a mangled name on compilers with this ABI, while the table holds source
        // names. With a null output buffer the function allocates the result with malloc, so the
        // caller owns it.
        char* name = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
        // Copies the text into a string before the buffer is released on the next line. If
        // demangling failed, the raw name is kept, and the mismatch then shows which type was
        // meant.
        std::string out = status == 0 ? name : typeid(T).name();
        // Must be free and not delete, because the buffer came from malloc. After a failure the
        // pointer is null, which free accepts.
        std::free(name);
        return out;
    }
}

// "type name, type name, ..." of a class's declared fields.
template <class Tuple>
struct BodyOf;
// Only a std::tuple matches. The primary template is declared without a body, so a Fields() that
// returned anything else would stop the build.
template <class... Ts>
struct BodyOf<std::tuple<Ts...>> {
    // Splits the comma-separated names and joins them with the types by position. For example, the
    // names "Slot, Reason" with the types int32_t and int8_t give "int32 Slot, int8 Reason".
    static std::string Get(const char* fieldNames) {
        std::vector<std::string> names;
        std::string current;
        // The header has no end condition because the terminating zero has to be handled too: it
        // closes the last name, which no comma follows.
        for (const char* p = fieldNames;; ++p) {
            if (*p == ',' || *p == '\0') {
                // An empty input still adds one empty name. That does no harm, since the output
                // loop runs over the types and a packet without fields has none.
                names.push_back(current);
                current.clear();
                if (*p == '\0') break;
            } else if (*p != ' ' && *p != '\n') {
                // Spaces and newlines are dropped, so the spacing inside FieldNames() has no
                // effect on the result.
                current += *p;
            }
        }
        // Fields() may hand out references, possibly to const. The reference is removed first,
        // because a const behind a reference cannot be stripped while the reference is still
        // there.
        const std::vector<std::string> types = {WireName<std::remove_cv_t<std::remove_reference_t<Ts>>>()...};
        std::string out;
        for (size_t i = 0; i < types.size(); ++i) {
            // A type without a matching name gets "?", which occurs in no table row, so a name
            // list that is too short fails the comparison instead of reading past its end.
            out += (i ? ", " : "") + types[i] + " " + (i < names.size() ? names[i] : "?");
        }
        return out;
    }
};

TEST(Layout, EveryClassHasTheOpcodeAndBodyOfTheTable) {
    // Keys are strings, so names are compared by content and not by address. The values point into
    // kLayouts, which outlives the test.
    std::map<std::string, const Layout*> table;
    for (const Layout& layout : kLayouts) table[layout.name] = &layout;
    // A repeated name overwrites the earlier entry and makes the map smaller than the number of
    // rows, so a duplicate is caught here.
    ASSERT_EQ(table.size(), 148u);
    size_t checked = 0;
    VForEachPacketType([&](auto tag) {
        using X = typename decltype(tag)::type;
        // Adds the class name to any failure inside this call, since one generic lambda serves all
        // classes.
        SCOPED_TRACE(X::mName);
        const auto it = table.find(X::mName);
        // ASSERT leaves only the lambda, not the test: a class without a row is reported, the
        // iterator is not dereferenced, and the remaining classes are still checked.
        ASSERT_NE(it, table.end());
        EXPECT_EQ(X::mOpcode, it->second->opcode);
        EXPECT_EQ((BodyOf<decltype(std::declval<X&>().Fields())>::Get(X::FieldNames())), it->second->body);
        ++checked;
    });
    // Reached by adding one for each class that was found, so a class dropped from the visiting
    // list shows here although no single comparison failed.
    EXPECT_EQ(checked, 148u);
}

}  // namespace
