// Wire layout of the value records: golden bytes written out by hand from the field tables, round trips
// with every field set, truncation and hostile counts.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "VFieldFill.h"
#include "VLobbyRecords.h"
#include "VPlayerRecords.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Little-endian byte builder, independent of the stream under test.
struct Wire {
    // Grows with each call. The methods return the builder itself, so an expected encoding reads
    // from left to right in wire order.
    Bytes b;
    Wire& i8(int8_t v) {
        b.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    // Used for the element count in front of a vector, whereas strings carry a four-byte length.
    Wire& u16(uint16_t v) { return le(v, 2); }
    Wire& i32(int32_t v) { return le(static_cast<uint32_t>(v), 4); }
    Wire& i64(int64_t v) { return le(static_cast<uint64_t>(v), 8); }
    // Writes the length in bytes and then the characters without a terminator, so str("n") gives
    // 01 00 00 00 6E. An empty string is just its four length bytes, which is why some
    // expectations below cover it with zeros(4).
    Wire& str(const std::string& s) {
        i32(static_cast<int32_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Wire& zeros(size_t n) {
        b.insert(b.end(), n, 0);
        return *this;
    }
    Wire& add(const Bytes& more) {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
    // Lets a finished chain be passed wherever Bytes is expected, as in the golden rows and the
    // calls to Decode.
    operator Bytes() const { return b; }

private:
    // Emits the n lowest bytes, lowest first: le(0x1234, 2) gives 34 12. Negative values arrive
    // already converted to unsigned, so i32(-1) becomes four FF bytes.
    Wire& le(uint64_t v, int n) {
        for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
};

// Uses a fresh stream for each record and copies the bytes out before that stream is destroyed.
template <class R>
Bytes Encode(const R& record) {
    VByteStream s;
    s << record;
    return Bytes(s.Contents(), s.Contents() + s.Size());
}

// Success means only that the stream did not run into a failure. Bytes left over are not looked at
// here; the round trip test covers the length by encoding the result again.
template <class R>
bool Decode(const Bytes& bytes, R& out) {
    VByteStream s(bytes.data(), static_cast<unsigned int>(bytes.size()));
    s >> out;
    return !s.Failed();
}

// Two digits and a space for each byte, high half first, so a mismatch is printed as text that can
// be compared by eye.
std::string Hex(const Bytes& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (uint8_t c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
        out += ' ';
    }
    return out;
}

// Default encodings shared by several cases.
const Bytes kDefaultBase = Wire().zeros(4 + 4 + 4 + 1 + 8 + 8 + 4).i32(1).zeros(5 * 4 + 8 + 4 + 4 + 4);
// Starts from the 77 bytes of kDefaultBase and adds 61, giving the 138 that EncodedSizes expects.
// It has to stay below kDefaultBase, since constants in one source file are initialised from top
// to bottom.
const Bytes kDefaultGamePlayer = Wire().add(kDefaultBase).zeros(8 + 46 + 6 + 1);
// 17 bytes, of which only the first is not zero. The default match template contains the same
// block.
const Bytes kDefaultMatchEntry = Wire().i8(4).zeros(16);

// Holds both encodings as finished bytes, so records of different types fit into one table.
struct Golden {
    const char* name;
    Bytes actual;
    Bytes expected;
};

std::vector<Golden> GoldenTable() {
    // The members are set in an order that is not the wire order: LastRank is written last, after
    // both strings and the eight-byte amount.
    VRankData rank;
    rank.Rank = 5;
    rank.LastRank = 9;
    rank.AccountId = 7;

    VLoginRequest login;
    // This byte follows 21 others and defaults to -1, so the two login rows differ in exactly one
    // place.
    login.Reserved7 = 1;

    VMatchResultItem match;
    // On the wire Member1 comes after the other three, so the expected values run 2, 3, 4, 1 with
    // widths of 4, 8, 8 and 4 bytes.
    match.Member1 = 1;
    match.Member2 = 2;
    match.Member3 = 3;
    match.Member4 = 4;

    VTexasPotResult pot;
    pot.Chip = 100;
    // Each winner takes 12 bytes, a 64-bit and then a 32-bit number. With the pot's chips and the
    // count, the record has 8 + 2 + 2 * 12 = 34 bytes.
    pot.Winners = {{60, 2}, {40, 5}};

    VTexasGamePlayerHand hand;
    hand.Slot = 3;
    // A card is written as colour and then number. The ace of spades becomes 3, 12 and the two of
    // diamonds 0, 0, so ranks count from 0 for the two up to 12 for the ace.
    hand.HandCards = {VCard(ECardColor_Spade, ECardNumber_A), VCard(ECardColor_Diamond, ECardNumber_2)};

    // Every number of the snapshot set to its wire position, so a misplaced field shows.
    VTexasGameTableSnapshot table;
    // The order of these pointers is itself the expectation: entry i must be the field at wire
    // position i + 1. Sorting or regrouping them would break the comparison below.
    int32_t* numbers[] = {&table.GameTableType, &table.Reserved2,  &table.BigBlind,     &table.Reserved4,
                          &table.MinBuyin,      &table.MaxBuyin,   &table.Reserved7,    &table.Reserved8,
                          &table.MaxPlayerNum,  &table.RoomId,     &table.StateType,    &table.Reserved12,
                          &table.TurnSlot,      &table.Reserved14, &table.TurnTimeLeft, &table.LocalSlot,
                          &table.DealerSlot,    &table.Reserved18, &table.Reserved19};
    Wire tableBytes;
    for (int i = 0; i < 19; ++i) {
        *numbers[i] = i + 1;
        // Built in the same loop as the values, so GameTableType must appear as 1 and Reserved19
        // as 19.
        tableBytes.i32(i + 1);
    }
    // The three vectors take positions 20 to 22. OwnerId is 23 and TableTime is 26 because the
    // numbering goes on after them, with two single bytes in between.
    table.Pots = {-5};
    table.CommonCards = {VCard(ECardColor_Club, ECardNumber_10)};
    table.OwnerId = 23;
    table.Locked = true;
    table.TableTime = 26;
    // Reads as one pot of -5, no seated players, one card (colour 1, number 8 for the ten of
    // clubs), owner 23, locked, a zero byte and the table time.
    tableBytes.u16(1).i64(-5).u16(0).u16(1).i8(1).i8(8).i32(23).i8(1).i8(0).i32(26);

    VFriendList offline;
    // Both flags are the reverse of their defaults, so writing them in the wrong order would give
    // 1, 0 and not the expected 0, 1.
    offline.Online = false;
    offline.InGame = true;

    // Encoding happens while this list is built. Rows that use named constants repeat a nested
    // record's default bytes, so a change to that record affects several rows at once.
    return {
        {"card colour 2 number 12", Encode(VCard(ECardColor_Heart, ECardNumber_A)), Wire().i8(2).i8(12)},
        {"rank entry, previous place last", Encode(rank),
         Wire().i32(5).i32(7).zeros(4).zeros(4).zeros(8).i32(9)},
        {"default login request", Encode(VLoginRequest{}), Wire().zeros(21).i8(-1).zeros(20)},
        {"login request as sent", Encode(login), Wire().zeros(21).i8(1).zeros(20)},
        {"default player base", Encode(VPlayerBaseData{}), kDefaultBase},
        {"default statistics", Encode(VGameStatistics{}), Wire().zeros(46)},
        {"default setting", Encode(VSetting{}), Wire().zeros(6)},
        {"default sign data", Encode(VSignData{}), Wire().zeros(9)},
        {"default player data", Encode(VPlayerData{}), Wire().add(kDefaultBase).zeros(46 + 9 + 6 + 8)},
        {"default game player", Encode(VGamePlayerData{}), kDefaultGamePlayer},
        {"default seated player", Encode(VTexasGamePlayerData{}),
         Wire().add(kDefaultGamePlayer).i32(-1).zeros(8 + 8 + 1 + 1 + 2)},
        {"default table snapshot", Encode(VTexasGameTableSnapshot{}),
         Wire().zeros(12 * 4).i32(-1).zeros(8).i32(-1).i32(-1).i32(-1).i32(-1).zeros(6).zeros(4 + 1 + 1 + 4)},
        {"table snapshot by field", Encode(table), tableBytes},
        {"default shown hand", Encode(VTexasGamePlayerHand{}), Wire().i32(-1).u16(0)},
        {"shown hand with two cards", Encode(hand), Wire().i32(3).u16(2).i8(3).i8(12).i8(0).i8(0)},
        {"pot with two winners", Encode(pot), Wire().i64(100).u16(2).i64(60).i32(2).i64(40).i32(5)},
        {"default round result", Encode(VTexasRoundResultItem{}), Wire().zeros(4 + 8 + 8 + 2 + 2)},
        {"default sit-and-go template", Encode(VSNGTemplate{}),
         Wire().zeros(12).u16(0).u16(0).i32(-1).zeros(5 * 4)},
        {"default goods", Encode(VMallGoods{}),
         Wire().str("").i32(-1).str("").str("").str("").i32(-1).i32(0).i32(0).str("")},
        {"default friend is online", Encode(VFriendList{}), Wire().zeros(4 + 4 + 4 + 8 + 4).i8(1).i8(0)},
        {"friend offline in a game", Encode(offline), Wire().zeros(4 + 4 + 4 + 8 + 4).i8(0).i8(1)},
        {"default match entry", Encode(VMatchEntryData{}), kDefaultMatchEntry},
        {"default match template", Encode(VMatchTemplate{}),
         Wire().i32(0).str("").add(kDefaultMatchEntry).zeros(7 * 4).u16(0).i32(-1).zeros(4 * 4)},
        {"default match", Encode(VMatchData{}), Wire().i32(0).str("").i32(-1).i32(-1).zeros(3 * 4)},
        {"match result, second member first", Encode(match), Wire().i32(2).i64(3).i64(4).i32(1)},
    };
}

TEST(RecordWire, GoldenBytes) {
    for (const Golden& g : GoldenTable()) {
        SCOPED_TRACE(g.name);
        EXPECT_EQ(Hex(g.actual), Hex(g.expected));
    }
}

TEST(RecordWire, EncodedSizes) {
    // Sizes are checked apart from contents, so a field of the wrong width is reported as a plain
    // number against the record's name.
    struct Size {
        const char* name;
        size_t actual;
        size_t expected;
    };
    // Records with strings or vectors at their defaults; fixed-size records with every field set.
    const Size sizes[] = {
        {"VPlayerBaseData", Encode(VPlayerBaseData{}).size(), 77},
        {"VGameStatistics", Encode(VGameStatistics{}).size(), 46},
        {"VPlayerData", Encode(VPlayerData{}).size(), 146},
        {"VGamePlayerData", Encode(VGamePlayerData{}).size(), 138},
        {"VTexasGamePlayerData", Encode(VTexasGamePlayerData{}).size(), 162},
        {"VTexasGameTableSnapshot", Encode(VTexasGameTableSnapshot{}).size(), 92},
        {"VLoginRequest", Encode(VLoginRequest{}).size(), 42},
        {"VSetting", Encode(VFieldFiller::Filled<VSetting>()).size(), 6},
        {"VSignData", Encode(VFieldFiller::Filled<VSignData>()).size(), 9},
        {"VPotItem", Encode(VFieldFiller::Filled<VPotItem>()).size(), 12},
        {"VVipLevelTemplate", Encode(VFieldFiller::Filled<VVipLevelTemplate>()).size(), 34},
        {"VItem", Encode(VFieldFiller::Filled<VItem>()).size(), 12},
        {"VLuckDrawAward", Encode(VFieldFiller::Filled<VLuckDrawAward>()).size(), 16},
        {"VSignAward", Encode(VFieldFiller::Filled<VSignAward>()).size(), 9},
    };
    for (const Size& s : sizes) EXPECT_EQ(s.actual, s.expected) << s.name;
}

// Records whose member order differs from the wire order decode each value into the right member.
TEST(RecordWire, ReorderedMembersDecode) {
    VRankData rank;
    // The values are all different, so a number decoded into the wrong member cannot pass by
    // chance. The 9 at the end belongs to LastRank, although Rank is the first value read.
    ASSERT_TRUE(Decode(Wire().i32(5).i32(7).str("n").str("i").i64(-3).i32(9), rank));
    EXPECT_EQ(rank.Rank, 5);
    EXPECT_EQ(rank.AccountId, 7);
    EXPECT_EQ(rank.Name, "n");
    EXPECT_EQ(rank.Icon, "i");
    EXPECT_EQ(rank.Amount, -3);
    EXPECT_EQ(rank.LastRank, 9);

    VMatchResultItem match;
    // The first value goes to Member2 and the last to Member1, the reverse direction of the golden
    // row for this record.
    ASSERT_TRUE(Decode(Wire().i32(11).i64(12).i64(13).i32(14), match));
    EXPECT_EQ(match.Member2, 11);
    EXPECT_EQ(match.Member3, 12);
    EXPECT_EQ(match.Member4, 13);
    EXPECT_EQ(match.Member1, 14);
}

TEST(RecordDefaults, TableSnapshotHelpers) {
    VTexasGameTableSnapshot snapshot;
    EXPECT_FALSE(snapshot.IsGamePlaying());
    EXPECT_TRUE(snapshot.IsLocalPlayer(-1));  // unseated: only the "no seat" value matches
    EXPECT_FALSE(snapshot.IsLocalPlayer(0));

    snapshot.LocalSlot = 3;
    EXPECT_TRUE(snapshot.IsLocalPlayer(3));
    EXPECT_FALSE(snapshot.IsLocalPlayer(-1));
    // Three states that must count as playing, whereas the default state checked above must not.
    for (int state : {1, 6, 7}) {
        snapshot.StateType = state;
        EXPECT_TRUE(snapshot.IsGamePlaying()) << state;
    }
}

template <class R>
class RecordRoundTrip : public ::testing::Test {};

using AllRecords =
    ::testing::Types<VPlayerBaseData, VGameStatistics, VSetting, VSignData, VPlayerData, VGamePlayerData,
                     VTexasGamePlayerData, VTexasGameTableSnapshot, VTexasRoundResultItem, VPotItem,
                     VTexasPotResult, VTexasGamePlayerHand, VRoomTemplate, VSNGTemplate, VVipLevelTemplate,
                     VMallGoods, VItem, VMail, VRankData, VFriendList, VMessageList, VBankAccountInfo,
                     VBankExchangeRecord, VLuckDrawAward, VSignAward, VLoginRequest, VMatchEntryData,
                     VMatchTemplate, VMatchData, VMatchResultItem>;
// Runs each typed test below once for every record in AllRecords. A new record gets both tests by
// being added to that list.
TYPED_TEST_SUITE(RecordRoundTrip, AllRecords);

// Every field distinct and non-default, so a dropped, swapped or mis-sized field shows up by name.
TYPED_TEST(RecordRoundTrip, EveryFieldSurvives) {
    const TypeParam sent = VFieldFiller::Filled<TypeParam>();
    // A field left at its default would look right after decoding even if it had never been
    // written, so the filler is checked first. The message may index the list because it is
    // evaluated only on failure, when there is at least one entry.
    ASSERT_TRUE(VFieldSame(sent, TypeParam{}).empty())
        << "filler left a default: " << VFieldSame(sent, TypeParam{})[0];

    const Bytes bytes = Encode(sent);
    TypeParam received;
    ASSERT_TRUE(Decode(bytes, received));
    // Reports each differing field by its path, where the equality check that follows can only say
    // that something differs.
    for (const std::string& path : VFieldDiff(sent, received)) ADD_FAILURE() << "field differs: " << path;
    EXPECT_TRUE(sent == received);
    EXPECT_EQ(Encode(received), bytes);

    const TypeParam copy = received;  // copies are deep and equal
    EXPECT_TRUE(copy == sent);
}

TYPED_TEST(RecordRoundTrip, EveryTruncatedPrefixFails) {
    const Bytes bytes = Encode(VFieldFiller::Filled<TypeParam>());
    // Starts with no bytes at all and stops one short of the full encoding, so the cut falls at
    // each possible place, including inside a number, a length or a string.
    for (size_t n = 0; n < bytes.size(); ++n) {
        TypeParam received;
        EXPECT_FALSE(Decode(Bytes(bytes.begin(), bytes.begin() + n), received)) << "prefix " << n;
    }
}

// Same-typed neighbours must get different values, or a swapped pair would go unnoticed.
TEST(RecordFiller, SameTypedFieldsGetDistinctValues) {
    // Its fields can all be converted to a 64-bit integer, which lets a single set hold them
    // whatever their width.
    const VRoomTemplate room = VFieldFiller::Filled<VRoomTemplate>();
    std::set<int64_t> values;
    size_t count = 0;
    // The fold inserts and counts each field in turn. A repeated value is counted but not stored
    // again, so the set ends up smaller than the count.
    std::apply([&](const auto&... field) { ((values.insert(static_cast<int64_t>(field)), ++count), ...); },
               room.Fields());
    EXPECT_EQ(values.size(), count);

    const VGameStatistics stats = VFieldFiller::Filled<VGameStatistics>();
    // Two different cards are needed for the round trip to notice elements that are decoded in the
    // wrong order.
    ASSERT_EQ(stats.BestHand.size(), 2u);
    EXPECT_TRUE(stats.BestHand[0].IsValid());
    EXPECT_TRUE(stats.BestHand[1].IsValid());
    EXPECT_FALSE(stats.BestHand[0] == stats.BestHand[1]);
}

// Bytes only, without a type: the loop below picks the record to decode them into.
struct Hostile {
    const char* name;
    Bytes bytes;
};

TEST(RecordHostileInput, HugeCountsFailWithoutLargeAllocation) {
    // 76 bytes. The cases that begin with it reach the snapshot's vector counts with all the
    // numbers already read.
    const Bytes head = Wire().zeros(19 * 4);  // the snapshot's numbers before its vectors
    const Hostile cases[] = {
        {"best hand of 65535 cards", Wire().u16(0xFFFF).i8(2).i8(12).i8(1).i8(3)},
        {"65535 pots", Wire().add(head).u16(0xFFFF).zeros(3)},
        {"65535 seated players", Wire().add(head).u16(0).u16(0xFFFF).zeros(10)},
        {"65535 community cards", Wire().add(head).u16(0).u16(0).u16(0xFFFF).i8(1).i8(1)},
    };
    for (const Hostile& h : cases) {
        SCOPED_TRACE(h.name);
        VGameStatistics stats;
        VTexasGameTableSnapshot snapshot;
        // The length selects the record. The best hand case has 6 bytes, fewer than the 76 of
        // head, and goes to the statistics; the others have 81, 90 and 84 bytes and go to the
        // snapshot. The record that is not used stays empty and passes its capacity checks
        // trivially.
        const bool ok = h.bytes.size() < head.size() ? Decode(h.bytes, stats) : Decode(h.bytes, snapshot);
        EXPECT_FALSE(ok);
        // The reservation is bounded by the bytes that were there, not by the count.
        EXPECT_LE(stats.BestHand.capacity(), h.bytes.size());
        // With 81 bytes of input a capacity of 65535 would fail here, so trusting the count before
        // looking at the remaining bytes is caught even though decoding fails either way.
        EXPECT_LE(snapshot.Pots.capacity(), h.bytes.size());
        EXPECT_LE(snapshot.Players.capacity(), h.bytes.size());
        EXPECT_LE(snapshot.CommonCards.capacity(), h.bytes.size());
    }

    VBankAccountInfo account;
    EXPECT_FALSE(Decode(Wire().i32(-1).i8('A'), account));  // string length 0xFFFFFFFF over one byte
    // The failed read must leave the string empty, without the one byte that was available.
    EXPECT_TRUE(account.Account.empty());
}

TEST(RecordHostileInput, AnyNonZeroBoolByteIsTrue) {
    VSetting setting;
    // The six bytes are a flag, a 32-bit number and a second flag. The flags arrive as 2 and 255,
    // and both have to be read as true.
    ASSERT_TRUE(Decode(Wire().i8(2).i32(0).i8(static_cast<int8_t>(0xFF)), setting));
    EXPECT_TRUE(setting.Reserved1);
    EXPECT_TRUE(setting.VoiceEnabled);
    EXPECT_EQ(Hex(Encode(setting)), Hex(Wire().i8(1).i32(0).i8(1)));  // re-encoded as 1

    VFriendList friendEntry;
    // The 24 zero bytes cover everything before the two flags. Online is then 0 and InGame is 2,
    // so a zero byte is shown to stay false next to one that becomes true.
    ASSERT_TRUE(Decode(Wire().zeros(24).i8(0).i8(2), friendEntry));
    EXPECT_FALSE(friendEntry.Online);
    EXPECT_TRUE(friendEntry.InGame);
}

}  // namespace
