#include <gtest/gtest.h>

#include "VFieldFill.h"
#include "VPacketTestSupport.h"

namespace {

// Every class, every field given a distinct non-default value: encoding and decoding into a fresh
// instance gives back every field (a swapped pair of same-typed fields or a wrong width shows here),
// consumes exactly the encoded bytes and re-encodes to the same bytes.
TEST(RoundTrip, EveryClassGivesBackEveryField) {
    size_t classes = 0;
    VForEachPacketType([&](auto tag) {
        using X = typename decltype(tag)::type;
        SCOPED_TRACE(X::mName);
        ++classes;
        const X sent = VFieldFiller::Filled<X>();
        EXPECT_EQ(VFieldSame(sent, X()), std::vector<std::string>{}) << "fields left at their defaults";

        const Bytes bytes = Encode(sent);
        ASSERT_GE(bytes.size(), 4u);
        EXPECT_EQ(bytes[0] | (bytes[1] << 8), static_cast<int>(bytes.size()));
        EXPECT_EQ(bytes[2] | (bytes[3] << 8), X::mOpcode);

        X received;
        VByteStream view(bytes.data(), static_cast<unsigned int>(bytes.size()));
        ASSERT_TRUE(received.FromStream(view));
        EXPECT_EQ(view.Remaining(), 0u);
        EXPECT_EQ(VFieldDiff(sent, received), std::vector<std::string>{});
        EXPECT_TRUE(sent == received);
        EXPECT_EQ(Encode(received), bytes);
    });
    EXPECT_EQ(classes, 148u);
}

TEST(RoundTrip, PacketsWrittenOneAfterAnotherEachCarryTheirOwnLength) {
    VByteStream s;
    SCPTexasCheck check;
    check.Slot = 4;
    SCPNotify notify;
    notify.Text = "hello";
    check.toStream(s);
    notify.toStream(s);
    const Bytes bytes(s.Contents(), s.Contents() + s.Size());
    EXPECT_EQ(ToHex(bytes), ToHex(Concat({Encode(check), Encode(notify)})));
}

TEST(RoundTrip, DefaultsOfPacketsWithSpecialStart) {
    SCPChatVoice voice;
    EXPECT_EQ(voice.Slot, -1);
    EXPECT_EQ(voice.Seconds, 0);
    EXPECT_EQ(voice.GetContentSize(), 0);
    EXPECT_EQ(voice.GetContent(), nullptr);
    CSPLogin login;
    EXPECT_EQ(login.Request.Reserved7, -1);
    SCPTexasGameTableSnapshot snapshot;
    EXPECT_EQ(snapshot.Snapshot.LocalSlot, -1);
    SCPPlayerData data;
    EXPECT_EQ(data.Data.Base.Level, 1);
}

}  // namespace
