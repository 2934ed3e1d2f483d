// The local player and friend stores.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Core/VLocalPlayer.h"
#include "Modules/VFriend.h"
#include "Modules/VLoginModule.h"
#include "Packets/VPlayerPackets.h"
#include "VSessionPeer.h"

namespace {

// Builds a message from the two values these tests tell messages apart by. The name follows from
// the id, so 7 gives "p7", and nothing else is set.
VMessageList Message(int id, int type) {
    VMessageList m;
    m.Id = id;
    m.Type = type;
    m.Name = "p" + std::to_string(id);
    return m;
}

// The name defaults to empty because most checks look at the id alone. It is passed where a test
// has to show which of two entries with the same id was kept.
VFriendList Friend(int id, const std::string& name = "") {
    VFriendList f;
    f.Id = id;
    f.Name = name;
    return f;
}

// Reduces a message list to its ids in list order, so one comparison checks content, count and
// order together.
std::vector<int> Ids(const std::vector<VMessageList>& list) {
    std::vector<int> ids;
    for (const auto& m : list) ids.push_back(m.Id);
    return ids;
}

// The first three expectations read the process-wide player before anything is set, so they hold
// only if no earlier code in the same process has changed it.
TEST(LocalPlayer, StartsWithDefaultsAndEachSetterReachesItsField) {
    VLocalPlayer* p = VLocalPlayer::Inst();
    EXPECT_TRUE(p->GetData() == VPlayerData());
    EXPECT_EQ(p->GetState(), PlayerState_Startup);
    EXPECT_FALSE(p->GetBrokeSupplyFlag());

    p->SetName("Ann");
    p->SetIcon("http://x/1.jpg");
    p->SetSex(2);
    p->SetFieldSign("hi");
    // Five billion does not fit in 32 bits, so a narrower type on the way to the field or back
    // would change the value. The negative diamond count below does the same for an unsigned type.
    p->SetGold(5000000000LL);
    p->SetDiamond(-3);
    p->SetTicket(4);
    p->SetLevel(5);
    p->SetExp(6);
    p->SetExpUpgrade(7);
    p->SetVipLevel(8);
    p->SetVipExp(9);
    p->SetVipExpUpgrade(10);
    // Each setter above was given a different value, so comparing the whole record also catches a
    // setter that writes to a neighbouring field.
    VPlayerBaseData expected;
    expected.Name = "Ann";
    expected.Icon = "http://x/1.jpg";
    expected.Sex = 2;
    expected.FieldSign = "hi";
    expected.Gold = 5000000000LL;
    expected.Diamond = -3;
    expected.Ticket = 4;
    expected.Level = 5;
    expected.Exp = 6;
    expected.ExpUpgrade = 7;
    expected.VipLevel = 8;
    expected.VipExp = 9;
    expected.VipExpUpgrade = 10;
    EXPECT_TRUE(p->GetData().Base == expected);
    EXPECT_EQ(p->GetGold(), 5000000000LL);
    EXPECT_EQ(p->GetVipExpUpgrade(), 10);

    // Both getters are used as assignment targets: they must return references into the stored
    // data, because a copy would lose the change that the next two checks look for.
    p->GetSignData().SignDays = 3;
    p->GetBrokeSupplyFlag() = true;
    EXPECT_EQ(p->GetData().Sign.SignDays, 3);
    EXPECT_TRUE(p->GetBrokeSupplyFlag());

    // New full data from the server replaces the whole record, flags and state stay.
    p->SetState(PlayerState_Game);
    // Only the account id is filled in. The name reading back as empty is what proves that SetData
    // replaces the record and does not merge it into the old one.
    VPlayerData fresh;
    fresh.Base.AccountId = 42;
    p->SetData(fresh);
    EXPECT_EQ(p->GetAccountId(), 42);
    EXPECT_EQ(p->GetName(), "");
    EXPECT_EQ(p->GetState(), PlayerState_Game);
    EXPECT_TRUE(p->GetBrokeSupplyFlag());
}

// Adding and setting follow different rules: AddFriendList skips an id that is already present,
// while SetFriendList takes the given list as it is, repeats included.
TEST(FriendStore, FriendsAreUniqueByIdAndEraseRemovesEveryCopy) {
    VFriend* f = VFriend::Inst();
    f->AddFriendList(Friend(1, "a"));
    f->AddFriendList(Friend(1, "again"));
    f->AddFriendList(Friend(2, "b"));
    ASSERT_EQ(f->GetFriendList().size(), 2u);
    // The first entry wins: the second friend with id 1 is dropped and does not update the stored
    // name.
    EXPECT_EQ(f->GetFriendList()[0].Name, "a");
    EXPECT_TRUE(f->IsInFriendList(2));

    // A list from the server may hold repeats; erasing takes them all.
    f->SetFriendList({Friend(3), Friend(4), Friend(3)});
    EXPECT_FALSE(f->IsInFriendList(1));
    // The result tells whether anything was removed. One call takes both copies of 3 out of {3, 4,
    // 3}, so the same call repeated below returns false and only friend 4 is left.
    EXPECT_TRUE(f->EraseFromFriendInfo(3));
    EXPECT_FALSE(f->IsInFriendList(3));
    EXPECT_FALSE(f->EraseFromFriendInfo(3));
    EXPECT_EQ(f->GetFriendList().size(), 1u);
}

// Adding looks at the sender's id alone, while the two erase methods pick different entries of the
// same sender.
TEST(FriendStore, MessagesAreUniqueBySenderAndErasedByType) {
    VFriend* f = VFriend::Inst();
    f->AddMessageList(Message(7, 1));
    f->AddMessageList(Message(7, 2));  // same sender, other type: still a duplicate
    ASSERT_EQ(f->GetMessageList().size(), 1u);
    EXPECT_EQ(f->GetMessageList()[0].Type, 1);

    // Setting the list does not filter it, which is how sender 7 can have an entry of each type
    // here.
    f->SetMessageList({Message(7, 1), Message(7, 2), Message(8, 1)});
    EXPECT_TRUE(f->EraseFromInviteInfo(7));
    // Only the type 1 entry of sender 7 is gone. The 7 still listed is its type 2 entry, and the
    // type 1 entry of sender 8 is untouched.
    EXPECT_EQ(Ids(f->GetMessageList()), (std::vector<int>{7, 8}));
    EXPECT_FALSE(f->EraseFromInviteInfo(7));
    EXPECT_TRUE(f->EraseFromMessageInfo(7));
    EXPECT_FALSE(f->EraseFromMessageInfo(7));
    EXPECT_EQ(Ids(f->GetMessageList()), (std::vector<int>{8}));
}

// Positions refer to the list as it was before any removal. For {0, 2} on 7, 8, 9 that means 7 and
// 9; if the list shifted after each removal, position 2 would already lie past the end. The
// request text joins "id,type" pairs with '|' in list order, whatever the order of the positions.
TEST(FriendStore, DeleteMessagesByPositionOfTheListOnEntry) {
    const struct {
        const char* name;
        std::vector<int> positions;
        // The optional keeps two outcomes apart: a request whose text is empty, and no request.
        std::optional<std::string> sent;  // nothing: no request at all
        std::vector<int> left;
    } cases[] = {
        {"first and last", {0, 2}, "7,1|9,1", {8}},
        {"positions in any order", {2, 0}, "7,1|9,1", {8}},
        {"a position twice, out-of-range ones ignored", {-1, 1, 1, 3, 100}, "8,2", {7, 9}},
        {"nothing matches: an empty text is still sent", {5}, "", {7, 8, 9}},
        {"all", {0, 1, 2}, "7,1|8,2|9,1", {}},
        {"no positions: nothing happens", {}, std::nullopt, {7, 8, 9}},
    };
    {
        // The peer lives only in this block, so the call after it runs with the connection gone.
        VSessionPeer server;
        ASSERT_TRUE(server.Connect());
        for (const auto& tc : cases) {
            SCOPED_TRACE(tc.name);
            VFriend::Inst()->SetMessageList({Message(7, 1), Message(8, 2), Message(9, 1)});
            VFriend::Inst()->DeleteMessageInfo(tc.positions);
            if (tc.sent) {
                CSPDeleteMessage got;
                ASSERT_TRUE(server.Next(got));
                EXPECT_EQ(got.Messages, *tc.sent);
            }
            // The expected request has been read by now, so this catches a second one, for example
            // for a repeated position. In the row without positions it shows that nothing was
            // sent.
            EXPECT_TRUE(server.NothingSentBeforeFence());
            EXPECT_EQ(Ids(VFriend::Inst()->GetMessageList()), tc.left);
        }
    }
    // Without a connection the cache still changes and nothing breaks.
    VFriend::Inst()->DeleteMessageInfo({0});
    // The last row of the table left 7, 8 and 9 in the store, so deleting position 0 leaves 8 and
    // 9.
    EXPECT_EQ(Ids(VFriend::Inst()->GetMessageList()), (std::vector<int>{8, 9}));
}

// The limit is strict: 1002 is exactly 2 seconds after 1000 and is refused, 1003 is 3 seconds
// after and is accepted. A refusal leaves the stored time alone, so repeated asking does not push
// the next refresh further away.
TEST(FriendStore, FriendListIsRefreshedOnlyMoreThanTwoSecondsAfterTheLastRequest) {
    VFriend* f = VFriend::Inst();
    EXPECT_TRUE(f->TakeFriendListRefresh(1000));
    EXPECT_EQ(f->GetFriendRefreshTime(), 1000);
    EXPECT_FALSE(f->TakeFriendListRefresh(1002));
    EXPECT_EQ(f->GetFriendRefreshTime(), 1000);
    EXPECT_TRUE(f->TakeFriendListRefresh(1003));
    EXPECT_EQ(f->GetFriendRefreshTime(), 1003);
    // A refresh time far ahead (clock set back) does not wrap into a refresh.
    f->SetFriendRefreshTime(2147483647);
    // The smallest int is written as a subtraction because 2147483648 is not an int literal. The
    // true difference between the two times is -4294967295, which does not fit in 32 bits either.
    EXPECT_FALSE(f->TakeFriendListRefresh(-2147483647 - 1));
}

TEST(FriendStore, AccountSwitchLeavesNothingOfThePreviousAccount) {
    VFriend* f = VFriend::Inst();
    f->SetFriendList({Friend(1)});
    f->SetMessageList({Message(2, 2)});
    f->SetFriendRefreshTime(500);
    f->SetHasRequestMsg(true);
    f->ClearForAccountSwitch();
    EXPECT_TRUE(f->GetFriendList().empty());
    EXPECT_TRUE(f->GetMessageList().empty());
    // The next account's friends screen asks the server again for both lists.
    EXPECT_EQ(f->GetFriendRefreshTime(), 0);
    EXPECT_FALSE(f->GetHasRequestMsg());
    // Had the old time of 500 survived, a clock of 3 would be refused. Measured from 0 it is the
    // first whole second past the limit.
    EXPECT_TRUE(f->TakeFriendListRefresh(3));
}

// Fills the same four pieces of state as the test above, but reaches the clearing through the
// login module, so it also covers the call from there into the store.
TEST(FriendStore, SwitchingAccountThroughTheLoginModuleClearsTheStore) {
    VFriend* f = VFriend::Inst();
    f->SetFriendList({Friend(1)});
    f->SetMessageList({Message(2, 1)});
    f->SetFriendRefreshTime(500);
    f->SetHasRequestMsg(true);
    // A first login that is merely marked again keeps the caches...
    VLoginModule::Inst()->SetLoginOne(false);
    EXPECT_EQ(f->GetFriendList().size(), 1u);
    // ...the switch of account does not.
    VLoginModule::Inst()->SetLoginOne(true);
    EXPECT_TRUE(f->GetFriendList().empty());
    EXPECT_TRUE(f->GetMessageList().empty());
    EXPECT_EQ(f->GetFriendRefreshTime(), 0);
    EXPECT_FALSE(f->GetHasRequestMsg());
}

}  // namespace
