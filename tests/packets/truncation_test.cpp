#include <gtest/gtest.h>

#include "VFieldFill.h"
#include "VPacketTestSupport.h"

namespace {

// Each proper prefix of a filled packet's encoding fails to decode. Received classes go through a
// factory as the session uses it, and their handler must never see a packet from a prefix; the whole
// encoding then reaches it once, with every field.
TEST(Truncation, EveryPrefixFailsAndReachesNoHandler) {
    VPacketFactory factory;
    int calls = 0;
    const VPacket* last = nullptr;
    VRegisterReceivedPackets(
        factory,
        [&](const VPacket* p) {
            ++calls;
            last = p;
        },
        &factory);

    VForEachPacketType([&](auto tag) {
        using X = typename decltype(tag)::type;
        SCOPED_TRACE(X::mName);
        const X sent = VFieldFiller::Filled<X>();
        const Bytes bytes = Encode(sent);
        for (size_t length = 0; length < bytes.size(); ++length) {
            X direct;
            EXPECT_FALSE(DecodeInto(bytes, direct, length)) << "prefix of " << length << " bytes";
            if constexpr (VHasCreatePacketV<X>) {
                EXPECT_FALSE(factory.Dispatch(X::mOpcode, bytes.data(), length));
                EXPECT_EQ(calls, 0) << "prefix of " << length << " bytes";
            }
        }
        if constexpr (VHasCreatePacketV<X>) {
            int checker = 0;
            last = nullptr;
            calls = 0;
            factory.GetPacketItem(X::mOpcode)
                ->handlers.Add(
                    [&](const VPacket* p) {
                        const X* got = dynamic_cast<const X*>(p);
                        ASSERT_NE(got, nullptr);
                        EXPECT_EQ(VFieldDiff(sent, *got), std::vector<std::string>{});
                    },
                    &checker);
            EXPECT_TRUE(factory.Dispatch(X::mOpcode, bytes.data(), bytes.size()));
            EXPECT_EQ(calls, 1);
            EXPECT_NE(last, nullptr);
            factory.GetPacketItem(X::mOpcode)->handlers.Remove(&checker);
            calls = 0;
        }
    });
}

}  // namespace
