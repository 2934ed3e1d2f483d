/*
 * Builds the table of packet encodings that the golden tests walk through. GoldenCases() returns a
 * new vector on each call, and Golden<X>() makes each entry by pairing one fill function with
 * literal bytes. The same fill serves both directions: encode fills a new X and serialises it,
 * while decodeDiff fills an expected X and compares it with what the bytes decode to. Nothing here
 * asserts; the tests run the two closures and judge the results. In the bytes, numbers are
 * little-endian, and the first two give the packet's total length, head included.
 */
#pragma once
// Every packet encoding the protocol notes give byte for byte, plus a few worked ones. Each case builds
// the packet, and the tests check both directions: encoding gives exactly these bytes, and decoding
// these bytes into a fresh instance gives back every field.
#include <functional>
#include <string>
#include <vector>

#include "VFieldFill.h"
#include "VPacketTestSupport.h"

// One packet in both forms. The closures hide the packet class, so cases of different classes fit
// in one vector and a test can loop over them without knowing X.
struct GoldenCase {
    std::string name;
    uint16_t opcode;
    Bytes bytes;
    std::function<Bytes()> encode;
    // The fields that differ after decoding `bytes` into a fresh instance ("<decode failed>" when it fails).
    std::function<std::vector<std::string>(const Bytes&)> decodeDiff;
};

// X must be named at the call, since it can't be deduced from a lambda passed as a std::function.
// It needs an mOpcode and a default constructor.
template <class X>
GoldenCase Golden(std::string name, std::function<void(X&)> fill, Bytes bytes) {
    GoldenCase c;
    c.name = std::move(name);
    c.opcode = X::mOpcode;
    c.bytes = std::move(bytes);
    // Both closures hold their own copy of fill, because the returned case outlives this call's
    // parameters.
    c.encode = [fill] {
        X packet;
        fill(packet);
        return Encode(packet);
    };
    // Here bytes is the closure's argument, not the case's own field, so a test can pass altered
    // input such as the same packet with one byte more. A field that fill leaves alone has to
    // decode to its default value, or it counts as a difference.
    c.decodeDiff = [fill](const Bytes& bytes) {
        X expected;
        fill(expected);
        X decoded;
        if (!DecodeInto(bytes, decoded)) return std::vector<std::string>{"<decode failed>"};
        return VFieldDiff(expected, decoded);
    };
    return c;
}

// For a packet checked with its default field values, so the fill does nothing. The cases that use
// it are four bytes long: 04 00, then the opcode with its low byte first.
template <class X>
GoldenCase Bare(std::string name, Bytes bytes) {
    return Golden<X>(
        std::move(name), [](X&) {}, std::move(bytes));
}

// A new case needs a name no other case has and a length field counted over the whole packet. The
// name also becomes part of a seed file's name, and the corpus test fails until that file exists.
inline std::vector<GoldenCase> GoldenCases() {
    // 392 is 0x188, so the text's own length goes out as 88 01 00 00.
    const std::string key(392, 'K');  // stands for the store's base64 public key
    Bytes keyBytes(key.begin(), key.end());
    std::vector<GoldenCase> cases = {
        // the head and the smallest bodies
        Golden<SCPMailNew>(
            "one_int32_body", [](SCPMailNew& p) { p.Count = 7; }, Hex("08 00 9E 79 07 00 00 00")),

        // login and session
        Golden<SCPNotify>(
            "notify_empty", [](SCPNotify&) {}, Hex("08 00 F9 B8 00 00 00 00")),
        Golden<SCPDisconnect>(
            "disconnect_0", [](SCPDisconnect& p) { p.Reason = 0; }, Hex("05 00 DB 33 00")),
        Golden<SCPGameStatus>(
            "game_status_1", [](SCPGameStatus& p) { p.Status = 1; }, Hex("05 00 7F B6 01")),
        Golden<CSPLogin>(
            "login_default", [](CSPLogin& p) { p.Request.Reserved7 = 1; },
            Concat({Hex("2E 00 44 78"), Hex("00"), Hex("00 00 00 00  00 00 00 00"), Hex("00 00 00 00"),
                    Hex("00 00 00 00  00 00 00 00"), Hex("01"), Hex("00 00 00 00"),
                    Hex("00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00")})),

        // table entry and chat
        Bare<CSPPlayerGameLeave>("game_leave", Hex("04 00 05 66")),
        Bare<CSPPlayerChangeGame>("change_game", Hex("04 00 35 A9")),
        Bare<CSPRoomTemplateList>("room_template_list", Hex("04 00 AA 38")),
        Golden<CSPEmoji>(
            "emoji",
            [](CSPEmoji& p) {
                // Two 32-bit fields follow the head, so the length is 4 + 4 + 4 = 12 (0x0C).
                p.TargetSlot = 3;
                p.EmojiId = 7;
            },
            Hex("0C 00 45 B1, 03 00 00 00, 07 00 00 00")),
        Golden<CSPChatText>(
            "chat_quick_text", [](CSPChatText& p) { p.TextIndex = 2; },
            Hex("0C 00 DC 53, 02 00 00 00, 00 00 00 00")),
        Golden<CSPChatText>(
            "chat_typed_text",
            [](CSPChatText& p) {
                // Typed text goes with index -1, sent as FF FF FF FF, and then a 32-bit length of
                // 2 and the bytes 68 69. The quick-text case above leaves Text empty, which still
                // costs the four length bytes.
                p.TextIndex = -1;
                p.Text = "hi";
            },
            Hex("0E 00 DC 53, FF FF FF FF, 02 00 00 00, 68 69")),
        Golden<CSPChatVoice>(
            "voice_three_bytes",
            [](CSPChatVoice& p) {
                const unsigned char clip[] = {0xAA, 0xBB, 0xCC};
                // The clip goes out as a 32-bit count and its raw bytes, ahead of the file name: 4
                // + 4 + 3 + 5 + 4 = 20 (0x14).
                p.SetContent(clip, 3);
                p.FileName = "r";
                p.Seconds = 2;
            },
            Hex("14 00 0A 48, 03 00 00 00, AA BB CC, 01 00 00 00 72, 02 00 00 00")),
        Golden<CSPChatVoice>(
            "voice_cleared",
            [](CSPChatVoice& p) {
                const unsigned char clip[] = {0xAA, 0xBB, 0xCC};
                p.SetContent(clip, 3);
                // A size of 0 must drop the three bytes set just before: the count goes out as 0
                // with no clip bytes after it, and the length falls from 20 to 17 (0x11).
                p.SetContent(clip, 0);
                p.FileName = "r";
                p.Seconds = 2;
            },
            Hex("11 00 0A 48, 00 00 00 00, 01 00 00 00 72, 02 00 00 00")),
        Golden<SCPChatVoice>(
            "voice_received_no_clip",
            [](SCPChatVoice& p) {
                p.FileName = "v";
                // Slot sits between the name and the seconds, which makes this packet four bytes
                // longer than the cleared one above, 21 against 17.
                p.Slot = 3;
                p.Seconds = 4;
            },
            Hex("15 00 67 2A, 00 00 00 00, 01 00 00 00 76, 03 00 00 00, 04 00 00 00")),

        // hand flow
        Bare<CSPTexasCall>("call", Hex("04 00 20 C2")),
        Bare<CSPTexasCheck>("check", Hex("04 00 1B 79")),
        Bare<CSPTexasFold>("fold", Hex("04 00 6C E4")),
        Bare<CSPTexasPlayerStandUp>("stand_up", Hex("04 00 02 AD")),
        Golden<CSPTexasRaise>(
            "raise_500", [](CSPTexasRaise& p) { p.Bet = 500; }, Hex("0C 00 BB B3, F4 01 00 00 00 00 00 00")),
        Golden<CSPTexasUpdateSetting>(
            "update_setting",
            [](CSPTexasUpdateSetting& p) {
                // The bool takes one byte and the setting four, with no padding between: 4 + 1 + 4
                // = 9. 2000 is 0x7D0, sent as D0 07 00 00.
                p.AutoRebuy = true;
                p.ChipCarriedSetting = 2000;
            },
            Hex("09 00 8F 2B, 01, D0 07 00 00")),
        Golden<SCPTexasTurnRound>(
            "turn_king_of_hearts",
            [](SCPTexasTurnRound& p) { p.Card = VCard(ECardColor_Heart, ECardNumber_K); },
            Hex("06 00 33 C8 02 0B")),
        Golden<SCPTexasFlopRound>(
            "flop_no_cards", [](SCPTexasFlopRound&) {}, Hex("06 00 41 7E 00 00")),
        Golden<SCPTexasRoundResult>(
            "round_result_two_pots",
            [](SCPTexasRoundResult& p) {
                // A pot is a 64-bit chip, a 16-bit winner count, then a 64-bit amount and a 32-bit
                // number per winner. With one winner that is 8 + 2 + 8 + 4 = 22 bytes, so the
                // packet is 4 + 2 + 22 + 22 + 2 = 52 (0x34).
                VTexasPotResult main;
                main.Chip = 300;
                main.Winners.push_back(VPotItem{300, 2});
                VTexasPotResult side;
                side.Chip = 100;
                side.Winners.push_back(VPotItem{100, 5});
                // Pots are encoded in list order, so 300 (2C 01) has to come before 100 (64).
                p.PotResults = {main, side};
            },
            Hex("34 00 DE 62, 02 00,"
                "2C 01 00 00 00 00 00 00, 01 00, 2C 01 00 00 00 00 00 00, 02 00 00 00,"
                "64 00 00 00 00 00 00 00, 01 00, 64 00 00 00 00 00 00 00, 05 00 00 00,"
                "00 00")),

        // player, friends and VIP
        Bare<CSPUpdatePlayerStatus>("update_player_status", Hex("04 00 59 A2")),
        Bare<CSPVipTemplateList>("vip_template_list", Hex("04 00 C4 F2")),
        Bare<CSPGetBrokeSupply>("get_broke_supply", Hex("04 00 1E E7")),
        Golden<CSPChangePlayerSex>(
            "sex_girl", [](CSPChangePlayerSex& p) { p.Sex = 2; }, Hex("05 00 CD 02 02")),
        Golden<CSPFriendRequest>(
            "friend_request_258", [](CSPFriendRequest& p) { p.AccountId = 258; },
            Hex("08 00 E0 EB 02 01 00 00")),
        Golden<CSPInviteFriend>(
            "invite_friend",
            [](CSPInviteFriend& p) {
                p.FriendId = 5;
                p.RoomId = 9;
                p.TableType = 0;
                // BigBlind is 64 bits wide and the three fields before it 32 bits each: 4 + 3 * 4
                // + 8 = 24 (0x18).
                p.BigBlind = 20;
            },
            Hex("18 00 FE 50, 05 00 00 00, 09 00 00 00, 00 00 00 00, 14 00 00 00 00 00 00 00")),
        Golden<CSPDeleteMessage>(
            "delete_two_messages", [](CSPDeleteMessage& p) { p.Messages = "12,1|40,2"; },
            Hex("11 00 69 E3, 09 00 00 00, 31 32 2C 31 7C 34 30 2C 32")),

        Golden<SCPSearchFriend>(
            "search_not_found",
            [](SCPSearchFriend& p) {
                // Result takes a single byte and Id four; the nine zero bytes after them are the
                // fields left at their defaults.
                p.Result = 2;
                p.Id = 9;
            },
            Hex("12 00 6A E7, 02, 09 00 00 00, 00, 00 00 00 00, 00 00 00 00")),

        // mail, rank, sign-in, sit-and-go, lucky wheel
        Bare<CSPMailList>("mail_list", Hex("04 00 CB DA")),
        Bare<CSPSignAwardList>("sign_award_list", Hex("04 00 52 28")),
        Bare<CSPSign>("sign", Hex("04 00 2E AB")),
        Bare<CSPSNGTemplates>("sng_templates", Hex("04 00 90 77")),
        Bare<CSPLuckDrawData>("luck_draw_data", Hex("04 00 7F 99")),
        Bare<CSPDoLuckDraw>("do_luck_draw", Hex("04 00 54 A6")),
        Golden<CSPRankList>(
            "rank_today", [](CSPRankList& p) { p.RankType = 2; }, Hex("05 00 28 91 02")),
        Golden<CSPMailRead>(
            "mail_read_2_32_plus_1", [](CSPMailRead& p) { p.MailId = 4294967297LL; },
            Hex("0C 00 77 61, 01 00 00 00, 01 00 00 00")),
        Golden<SCPSignAwardList>(
            "sign_award_list_empty",
            [](SCPSignAwardList& p) {
                // SignDays follows four zero bytes of unset fields, and SignedToday is the
                // packet's last byte.
                p.Sign.SignDays = 3;
                p.Sign.SignedToday = true;
            },
            Hex("11 00 D2 45, 00 00, 00 00, 03 00 00 00, 00 00 00 00, 01")),

        // shop and bank
        Golden<CSPMall>(
            "mall", [](CSPMall& p) { p.Type = 1; }, Hex("08 00 CA 47 01 00 00 00")),
        Bare<CSPBankInfo>("bank_info", Hex("04 00 95 CA")),
        Golden<CSPExchange>(
            "exchange_10", [](CSPExchange& p) { p.Diamond = 10; },
            Hex("0C 00 5D 91, 0A 00 00 00 00 00 00 00")),
        Golden<CSPPayResultNotify>(
            "pay_result_notify",
            [key](CSPPayResultNotify& p) {
                // After this one byte come 20 zero bytes of unset fields, then the key: 4 + 1 + 20
                // + 4 + 392 = 421, which is 0x1A5 and goes out as A5 01.
                p.Succeeded = true;
                p.PublicKey = key;
            },
            Concat({Hex("A5 01 90 75, 01"), Bytes(20, 0), Hex("88 01 00 00"), keyBytes})),
        Golden<CSPCancelBankExchange>(
            "cancel_bank_exchange", [](CSPCancelBankExchange& p) { p.OrderId = "A1"; },
            Hex("0A 00 B6 D3, 02 00 00 00, 41 31")),
        Golden<SCPBankInfo>(
            "bank_info_answer",
            [](SCPBankInfo& p) {
                // Fourteen zero bytes of unset fields come before this value, sent as 64 00 00 00.
                p.MinExchange = 100;
                p.ExchangeOpen = true;
            },
            Concat({Hex("17 00 3E 0B"), Bytes(12, 0), Hex("00 00, 64 00 00 00, 01")})),

        // match
        Bare<CSPMatchTemplates>("match_templates", Hex("04 00 B4 8D")),
        Bare<CSPMatchList>("match_list", Hex("04 00 DA 90")),
        Bare<CSPPlayerMatchLeave>("match_leave", Hex("04 00 79 AD")),
    };
    return cases;
}
