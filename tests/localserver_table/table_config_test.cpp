// The table server's data file.
#include <gtest/gtest.h>

#include "VServerConfig.h"

namespace {

// Reads the real data file through the path in VT_LOCALSERVER_ROOMS, so an edit to the rooms is
// checked too: big blind <= min buy-in <= max buy-in, and fewer bots than seats.
TEST(ServerConfig, TheShippedDataFileHasFiveAndNineSeatRoomsWithSaneBuyIns) {
    VServerConfig config;
    std::string error;
    ASSERT_TRUE(VLoadServerConfig(VT_LOCALSERVER_ROOMS, config, error)) << error;
    bool five = false, nine = false;
    for (const VRoomRules& r : config.rooms) {
        five = five || r.seats == 5;
        nine = nine || r.seats == 9;
        EXPECT_LE(r.bigBlind, r.minBuyin);
        EXPECT_LE(r.minBuyin, r.maxBuyin);
        EXPECT_LT(r.bots, r.seats);
        // Compares addresses: the lookup must return the entry inside config.rooms. Two rooms with
        // one id would fail here, since one lookup cannot return both.
        EXPECT_EQ(config.FindRoom(r.id), &r);
    }
    EXPECT_TRUE(five);
    EXPECT_TRUE(nine);
    EXPECT_FALSE(config.bots.empty());
}

TEST(ServerConfig, ValuesLeftOutKeepTheirDefaults) {
    VServerConfig config;
    std::string error;
    ASSERT_TRUE(VParseServerConfig(
        R"(<localserver><timing turn="7"/><room id="9" seats="5" bots="2"/></localserver>)", config, error))
        << error;
    ASSERT_EQ(config.rooms.size(), 1u);
    EXPECT_EQ(config.rooms[0].seats, 5);
    // Defaults are taken from newly built objects, not written as numbers, so changing a default
    // does not break this test.
    EXPECT_EQ(config.rooms[0].bigBlind, VRoomRules().bigBlind);
    EXPECT_EQ(config.timing.turnSeconds, 7);
    EXPECT_EQ(config.timing.countDownSeconds, VTableTiming().countDownSeconds);
    EXPECT_EQ(config.startGold, VServerConfig().startGold);
}

TEST(ServerConfig, ABadFileIsRefusedWithAReasonAndLeavesTheConfigAlone) {
    // Each reason is a fragment the message must contain. The values sit close to what is allowed:
    // 5 bots on 5 seats leave no seat free, a buy-in of 40 is below a blind of 50, and "2O" ends
    // in a letter, so a number must be digits to its end.
    const struct {
        const char* xml;
        const char* reason;
    } cases[] = {
        {"<localserver>", "not XML"},
        {"<rooms/>", "<localserver>"},
        {"<localserver/>", "no <room>"},
        {R"(<localserver><room seats="9"/></localserver>)", "needs an id"},
        {R"(<localserver><room id="1" seats="6"/></localserver>)", "5 or 9"},
        {R"(<localserver><room id="1" seats="10"/></localserver>)", "seats"},
        {R"(<localserver><room id="1" big-blind="50" min-buyin="40"/></localserver>)", "below the big blind"},
        {R"(<localserver><room id="1" min-buyin="500" max-buyin="400"/></localserver>)", "below min-buyin"},
        {R"(<localserver><room id="1" seats="5" bots="5"/></localserver>)", "seat free"},
        {R"(<localserver><room id="1"/><room id="1"/></localserver>)", "twice"},
        {R"(<localserver><room id="1" bigblind="20"/></localserver>)", "unknown attribute bigblind"},
        {R"(<localserver><room id="1" big-blind="2O"/></localserver>)", "big-blind"},
        {R"(<localserver><room id="1" big-blind="-20"/></localserver>)", "big-blind"},
        {R"(<localserver><room id="1"/><timing bot="-1"/></localserver>)", "bot"},
        {R"(<localserver><room id="1"/><tables voice-bytes="40941"/></localserver>)", "voice-bytes"},
        {R"(<localserver><room id="1"/><table/></localserver>)", "unknown element <table>"},
        {R"(<localserver><room id="1"/><bot name=""/></localserver>)", "name"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.xml);
        // Starts from the two default rooms. Finding two afterwards shows that the failed parse
        // has not put its own rooms, or none, in their place.
        VServerConfig config = VDefaultServerConfig();
        std::string error;
        EXPECT_FALSE(VParseServerConfig(tc.xml, config, error));
        EXPECT_NE(error.find(tc.reason), std::string::npos) << error;
        EXPECT_EQ(config.rooms.size(), 2u);
    }
    std::string many = "<localserver>";
    // 101 rooms with different ids, so it is the limit on rooms that refuses them and not the
    // check for an id used twice.
    for (int i = 1; i <= 101; ++i) many += "<room id=\"" + std::to_string(i) + "\"/>";
    many += "</localserver>";
    VServerConfig config;
    std::string error;
    EXPECT_FALSE(VParseServerConfig(many, config, error));
    EXPECT_NE(error.find("more than 100 rooms"), std::string::npos) << error;
    // A file that cannot be opened gets a reason of its own, apart from the parser's messages.
    EXPECT_FALSE(VLoadServerConfig("/nonexistent/rooms.xml", config, error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}

}  // namespace
