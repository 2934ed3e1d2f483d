// Every lobby and shop handler: the state it leaves, the signals it raises, the box or toast it
// shows and whether it hides the waiting overlay, in a table of cases; then bad server input.
#include <climits>

#include "LobbyFixture.h"
#include "Modules/VFriend.h"
#include "Modules/VGameModule.h"
#include "Modules/VStartupModule.h"
#include "Packets/VLoginPackets.h"
#include "Packets/VMailRankPackets.h"
#include "Packets/VPlayerPackets.h"
#include "Packets/VShopPackets.h"
#include "Packets/VTablePackets.h"
#include "Stage/Log.h"

namespace {

// The name of the screen that the sign-in view signals open.
constexpr const char* kSignInPopup = "VDailyRewardsView";

// One row of a table. Rows are not independent: Run clears the scene and the trace between them
// but not the modules, so a row may build on what the rows above it left. Moving, removing or
// inserting a row can therefore break those below.
struct HandlerCase {
    const char* what;
    // Runs before the trace is emptied and the overlay goes up, so signals raised here do not
    // count against the row.
    std::function<void()> arrange;  // may be null
    std::function<void()> act;      // builds the packet and hands it to the handler
    // The whole trace of the act as one exact string, with several signals joined by "; " in the
    // order they were raised, as in "mailNew 0; mailList 2". An extra or reordered signal fails
    // the row.
    const char* signals;
    // Run puts the overlay up before the act, so false means that the handler must leave it
    // standing, not that it was never there.
    bool hides;                   // the waiting overlay is gone afterwards
    // With null, Run goes further and counts the scene's children, so an unexpected box fails the
    // row. With a key, it looks for that text and does not count.
    const char* shows;            // a localisation key shown as a box or toast, or null
    // Runs last, after the trace has been taken and the scene examined, and is the place for
    // module state and sent packets.
    std::function<void()> check;  // may be null
};

// Turns a hall handler and a packet filler into an act. X has to be named by the caller, because
// the fillers are generic lambdas from which no packet type can be deduced.
template <class X>
std::function<void()> Give(void (VHallModule::*handler)(VPacket const*), std::function<void(X&)> fill) {
    // Both are captured by value, because the closure runs long after Give has returned and its
    // parameters are gone.
    return [handler, fill] {
        // The packet is built afresh at each run and dies when the closure ends. A row's check
        // therefore sees what the module kept, not the packet itself.
        X packet;
        fill(packet);
        (VHallModule::Inst()->*handler)(&packet);
    };
}

// The same as Give for the shop module. A separate template is needed because a pointer to member
// is tied to its class, and the singleton called differs too.
template <class X>
std::function<void()> GiveShop(void (VMallModule::*handler)(VPacket const*), std::function<void(X&)> fill) {
    return [handler, fill] {
        X packet;
        fill(packet);
        (VMallModule::Inst()->*handler)(&packet);
    };
}

// Makes a message whose name follows from its id, so Message(7, 1) is named "m7". The friend rows
// tell messages apart by id and type.
VMessageList Message(int id, int type) {
    VMessageList m;
    m.Id = id;
    m.Type = type;
    m.Name = "m" + std::to_string(id);
    return m;
}

void SetState(PlayerState s) {
    VLocalPlayer::Inst()->SetState(s);
}

// Hands the hall module two mails in a fixed order: 11 at index 0 and 5000000000 at index 1. The
// rows for reading and claiming rely on those positions.
void Mails() {
    SCPMailList list;
    // The second id does not fit in 32 bits. Cut down to 32 bits it would become 705032704, and
    // the row that reads this mail would find no match.
    for (int64_t id : {11LL, 5000000000LL}) {
        VMail m;
        m.MailId = id;
        m.Items.resize(1);
        list.Mails.push_back(m);
    }
    VHallModule::Inst()->HandleMailList(&list);
}

// Fixture for all the tests below. Only some of them use the table runner; the others call the
// handlers directly and share just the trace and the peer.
class Handlers : public LobbyFixture {
protected:
    // Plays the rows in order on one set of modules. The expectations do not stop the loop, so a
    // failing row is reported under its name and the rows after it still run, possibly on state it
    // left wrong.
    void Run(const std::vector<HandlerCase>& cases) {
        for (const HandlerCase& c : cases) {
            SCOPED_TRACE(c.what);
            // Removes boxes, toasts and popups left by the row before, which would otherwise
            // satisfy Shows or upset the count of children. It has to come before the overlay is
            // shown, since that sits on the scene as well.
            ClearScene();
            if (c.arrange) c.arrange();
            // The result is dropped on purpose: this empties the trace of whatever the arrange
            // step raised.
            trace.Take();
            // Shown for every row, after arrange, so that both outcomes can be told apart: a
            // handler that hides it and one that leaves it.
            VLoading::Show();
            c.act();
            EXPECT_EQ(trace.Take(), c.signals);
            // Compared in both directions: a handler that hides the overlay when the row says it
            // stays fails just like one that forgets to hide it.
            EXPECT_EQ(!Waiting(), c.hides);
            if (c.shows) {
                EXPECT_TRUE(Shows(c.shows)) << c.shows;
            }
            if (!c.shows) {
                // Only the overlay (when kept) is on the scene: no box, no toast. The sign-in
                // popup is the screen a case may open; the case checks it.
                stage::Scene* scene = stage::Director::getInstance()->getRunningScene();
                size_t others = 0;
                // Each comparison adds 0 or 1, so this counts the children other than the sign-in
                // popup. A kept overlay gives 1 and a hidden one 0. In the award list row the
                // popup is open and the overlay gone, which still gives 0.
                for (stage::Node* child : scene->getChildren()) others += child->getName() != kSignInPopup;
                EXPECT_EQ(others, c.hides ? 0u : 1u);
            }
            if (c.check) c.check();
        }
    }
    // Collects the signals as text. Take returns what has gathered since the last call and starts
    // again from nothing.
    SignalTrace trace;
    // The far end of the session, where tests read what the client sent. Tests that look at sent
    // packets call Connect first.
    VSessionPeer peer;
};

// The two icon rows belong together: the first sets the uploaded address and the second expects to
// find it still there. The rows for player data depend on the state that their own arrange step
// sets.
TEST_F(Handlers, PlayerRecordHandlersKeepTheLocalPlayerAndAnnounceIt) {
    VHallModule* h = VHallModule::Inst();
    VLocalPlayer* me = VLocalPlayer::Inst();
    using H = VHallModule;
    // Needed before the rows run, because the first one expects the handler to send a request and
    // the peer to receive it.
    ASSERT_TRUE(peer.Connect());
    Run({
        {"player data in the lobby, not signed today: asks for the awards",
         [] { SetState(PlayerState_Hall); },
         Give<SCPPlayerData>(&H::HandlePlayerData,
                             [](auto& p) {
                                 p.Data.Base.Name = "Ann";
                                 p.Data.Base.Gold = 7;
                             }),
         "playerData Ann", false, nullptr,
         [&] {
             EXPECT_EQ(me->GetGold(), 7);
             // The awards request carries no values of its own here, so the bytes of a
             // default-constructed packet are what must arrive.
             CSPSignAwardList expected;
             const auto got = peer.NextPacket();
             // Stops before the dereference below when nothing was sent. Inside a lambda it leaves
             // just the lambda, so the remaining rows still run.
             ASSERT_TRUE(got);
             EXPECT_EQ(*got, BytesOf(expected));
         }},
        {"player data at a table never asks", [] { SetState(PlayerState_Game); },
         Give<SCPPlayerData>(&H::HandlePlayerData, [](auto& p) { p.Data.Base.Name = "Bea"; }),
         "playerData Bea", false, nullptr, [&] { EXPECT_TRUE(peer.NothingSentBeforeFence()); }},
        {"player data in the lobby, signed today: does not ask", [] { SetState(PlayerState_Hall); },
         Give<SCPPlayerData>(&H::HandlePlayerData,
                             [](auto& p) {
                                 p.Data.Base.Name = "Cy";
                                 // The one difference from the first row that matters: same lobby
                                 // state, but already signed, so no request may reach the peer.
                                 p.Data.Sign.SignedToday = true;
                             }),
         "playerData Cy", false, nullptr, [&] { EXPECT_TRUE(peer.NothingSentBeforeFence()); }},
        {"gold", nullptr,
         Give<SCPPlayerGoldUpdate>(&H::HandlePlayerGoldUpdate, [](auto& p) { p.Gold = 9000000000LL; }),
         "gold 9000000000", false, nullptr, [&] { EXPECT_EQ(me->GetGold(), 9000000000LL); }},
        {"diamonds", nullptr,
         Give<SCPPlayerDiamondUpdate>(&H::HandlePlayerDiamondUpdate, [](auto& p) { p.Diamond = 12; }),
         "diamond 12", false, nullptr, [&] { EXPECT_EQ(me->GetDiamond(), 12); }},
        {"tickets", nullptr,
         Give<SCPPlayerTicketUpdate>(&H::HandlePlayerTicketUpdate, [](auto& p) { p.Ticket = 3; }), "ticket 3",
         false, nullptr, [&] { EXPECT_EQ(me->GetTicket(), 3); }},
        {"level", nullptr,
         Give<SCPPlayerLevelUpdate>(&H::HandlePlayerLevelUpdate,
                                    [](auto& p) {
                                        // Three different values, so that "level 4 5 6" also
                                        // proves the order in which level, experience and upgrade
                                        // threshold are passed on.
                                        p.Level = 4;
                                        p.Exp = 5;
                                        p.ExpUpgrade = 6;
                                    }),
         "level 4 5 6", false, nullptr, [&] { EXPECT_EQ(me->GetLevel(), 4); }},
        {"vip level: the further values are not used", nullptr,
         Give<SCPPlayerVipLevelUpdate>(&H::HandlePlayerVipLevelUpdate,
                                       [](auto& p) {
                                           p.VipLevel = 2;
                                           p.VipExp = 30;
                                           p.VipExpUpgrade = 100;
                                           // Set to a value found nowhere in the expected signal,
                                           // so the row fails if this field is passed on in place
                                           // of one of the three real ones.
                                           p.Reserved4 = 99;
                                       }),
         "vip 2 30 100", false, nullptr, [&] { EXPECT_EQ(me->GetVipExpUpgrade(), 100); }},
        {"statistics", nullptr,
         Give<SCPPlayerGameStatisticsUpdate>(&H::HandlePlayerGameStatisticsUpdate,
                                             [](auto& p) { p.Statistics.WinTimes = 8; }),
         "statistics 8", false, nullptr, [&] { EXPECT_EQ(me->GetData().Statistics.WinTimes, 8); }},
        {"name result", nullptr,
         Give<SCPChangePlayerNameResponse>(&H::HandleChangePlayerName, [](auto& p) { p.Result = 3; }),
         "nameResult 3", true, nullptr, nullptr},
        {"sex result", nullptr,
         Give<SCPChangePlayerSexResponse>(&H::HandleChangePlayerSex, [](auto& p) { p.Result = 0; }),
         "sexResult 0", true, nullptr, nullptr},
        {"signature result", nullptr,
         Give<SCPChangePlayerFieldSignResponse>(&H::HandleChangePlayerFieldSign,
                                                [](auto& p) { p.Result = -1; }),
         "signResult -1", true, nullptr, nullptr},
        {"icon refused keeps the uploaded address", [h] { h->SetHeadImagePath("https://s/1.jpg"); },
         Give<SCPChangePlayerIconResponse>(&H::HandleChangePlayerIcon, [](auto& p) { p.Result = 1; }), "",
         true, nullptr, [&] { EXPECT_EQ(h->GetHeadImagePath(), "https://s/1.jpg"); }},
        {"icon accepted", nullptr,
         Give<SCPChangePlayerIconResponse>(&H::HandleChangePlayerIcon, [](auto& p) { p.Result = 0; }), "icon",
         true, "headimage_put_ok",
         [&] {
             // The address comes from the arrange step of the refused row above. On acceptance it
             // moves to the player's icon and the pending upload address is emptied, so the same
             // upload cannot be applied twice.
             EXPECT_EQ(me->GetIcon(), "https://s/1.jpg");
             EXPECT_EQ(h->GetHeadImagePath(), "");
         }},
        {"notice", nullptr, Give<SCPNotify>(&H::HandleNotice, [](auto& p) { p.Text = "Tonight: freeroll"; }),
         "notice Tonight: freeroll", false, nullptr, nullptr},
        {"feedback received", nullptr,
         Give<SCPFeedBackResponse>(&H::HandleFeedBackResponse, [](auto& p) { p.Result = 0; }), "", true,
         "feed_back_success", nullptr},
        {"feedback refused", nullptr,
         Give<SCPFeedBackResponse>(&H::HandleFeedBackResponse, [](auto& p) { p.Result = 2; }), "", true,
         "feed_back_fail", nullptr},
    });
}

// One continuous story. The message list grows from "7/1" to "7/1 8/2" and then "7/1 8/2 13/1",
// and friend 12 is added, survives a refused delete and is then deleted. Each row's expected ids
// include what the earlier rows left.
TEST_F(Handlers, FriendHandlersKeepTheFriendStoreAndShowTheirBoxes) {
    VFriend* friends = VFriend::Inst();
    VHallModule* h = VHallModule::Inst();
    using H = VHallModule;
    // Writes the messages as id/type pairs in list order, each followed by a space. One comparison
    // thus covers content, order and duplicates.
    auto ids = [friends] {
        std::string s;
        for (const auto& m : friends->GetMessageList())
            s += std::to_string(m.Id) + "/" + std::to_string(m.Type) + " ";
        return s;
    };
    Run({
        {"message flag", nullptr,
         Give<SCPFriendMessageNotify>(&H::HandleFriendMessageNotify, [](auto& p) { p.HasMessages = true; }),
         "friendNew 1", false, nullptr, [h] { EXPECT_TRUE(h->GetHasMessage()); }},
        {"friend list refused changes nothing", [friends] { friends->SetFriendList({}); },
         Give<SCPFriendListUpdateResponse>(&H::HandleFriendListUpdate,
                                           [](auto& p) {
                                               p.Result = 1;
                                               // The refused answer still carries two friends,
                                               // while arrange has emptied the store. If the
                                               // handler ignored the result code, the store would
                                               // hold two entries afterwards.
                                               p.Friends.resize(2);
                                           }),
         "", true, nullptr, [friends] { EXPECT_TRUE(friends->GetFriendList().empty()); }},
        {"friend list", nullptr,
         Give<SCPFriendListUpdateResponse>(&H::HandleFriendListUpdate, [](auto& p) { p.Friends.resize(2); }),
         "friendList 2", true, nullptr, [friends] { EXPECT_EQ(friends->GetFriendList().size(), 2u); }},
        {"message list", nullptr,
         Give<SCPMessageListResponse>(&H::HandleMessageListUpdate,
                                      [](auto& p) { p.Messages = {Message(7, 1)}; }),
         "messageList 1", true, nullptr, [&] { EXPECT_EQ(ids(), "7/1 "); }},
        {"message list refused", nullptr,
         Give<SCPMessageListResponse>(&H::HandleMessageListUpdate, [](auto& p) { p.Result = 3; }), "", true,
         nullptr, [&] { EXPECT_EQ(ids(), "7/1 "); }},
        {"invitation from a player with a friend request: not added", nullptr,
         Give<SCPInviteMessage>(&H::HandleInvite,
                                [](auto& p) {
                                    // Code 9 is an invitation that has come in, unlike the other
                                    // codes below, which answer one that was sent.
                                    p.Result = 9;
                                    // Id 7 already has a message of type 1 from the message list
                                    // row. The invitation has type 2, so the match is on the
                                    // player's id and not on id and type together.
                                    p.Message = Message(7, 2);
                                }),
         "", true, nullptr, [&] { EXPECT_EQ(ids(), "7/1 "); }},
        {"invitation from another player: added", nullptr,
         Give<SCPInviteMessage>(&H::HandleInvite,
                                [](auto& p) {
                                    p.Result = 9;
                                    // No message from id 8 exists yet, so this one is appended
                                    // behind 7.
                                    p.Message = Message(8, 2);
                                }),
         "", true, nullptr, [&] { EXPECT_EQ(ids(), "7/1 8/2 "); }},
        {"invitation sent", nullptr, Give<SCPInviteMessage>(&H::HandleInvite, [](auto& p) { p.Result = 0; }),
         "", true, "friend_invite_success", nullptr},
        {"friend offline", nullptr, Give<SCPInviteMessage>(&H::HandleInvite, [](auto& p) { p.Result = 6; }),
         "", true, "friend_offline", nullptr},
        {"friend blocks invitations", nullptr,
         Give<SCPInviteMessage>(&H::HandleInvite, [](auto& p) { p.Result = 8; }), "", true,
         "friend_invite_block", nullptr},
        {"invite code unknown", nullptr,
         Give<SCPInviteMessage>(&H::HandleInvite, [](auto& p) { p.Result = 42; }), "", true, nullptr,
         nullptr},
        {"already a friend: only the name", nullptr,
         Give<SCPFriendResponse>(&H::HandleFriendResponse,
                                 [](auto& p) {
                                     p.Result = 3;
                                     // The id is filled in so that the row can show it is left
                                     // out: the signal reads "3 0 Al", with the name from the
                                     // packet but the id still 0.
                                     p.Id = 9;
                                     p.Name = "Al";
                                 }),
         "friendResponse 3 0 Al", true, "friend_exist", nullptr},
        {"friend list full", nullptr,
         Give<SCPFriendResponse>(&H::HandleFriendResponse,
                                 [](auto& p) {
                                     p.Result = 4;
                                     // As with code 3, the 9 must not appear in the signal.
                                     p.Id = 9;
                                     p.Name = "Al";
                                 }),
         "friendResponse 4 0 Al", true, "friend_full", nullptr},
        {"oneself: a default record", nullptr,
         Give<SCPFriendResponse>(&H::HandleFriendResponse,
                                 [](auto& p) {
                                     p.Result = 5;
                                     // With code 5 not even the name is taken over, so "Me" is
                                     // absent from the expected signal and the id is 0.
                                     p.Name = "Me";
                                 }),
         "friendResponse 5 0 ", true, "friend_self", nullptr},
        {"request sent: added to the friends", nullptr,
         Give<SCPFriendResponse>(&H::HandleFriendResponse,
                                 [](auto& p) {
                                     // Of the answers to a friend request tested here, this is the
                                     // one that stores a friend. The signal carries the real id,
                                     // 12, and the delete rows below need this entry.
                                     p.Result = 10;
                                     p.Id = 12;
                                     p.Name = "Bo";
                                     // Larger than 32 bits can hold, so a narrowing copy into the
                                     // friend record would show in the check.
                                     p.Gold = 5000000000LL;
                                     p.LastOnline = 44;
                                     // Text that must not turn up in the stored record. The check
                                     // on the icon would catch it being copied there.
                                     p.Reserved6 = "ignored";
                                     p.Online = true;
                                 }),
         "friendResponse 10 12 Bo", true, "send_friend_request",
         [friends] {
             // Must come before the next line, since back() on an empty list is undefined. The new
             // friend is expected at the end of the list.
             ASSERT_TRUE(friends->IsInFriendList(12));
             const VFriendList f = friends->GetFriendList().back();
             EXPECT_EQ(f.Gold, 5000000000LL);
             EXPECT_EQ(f.LastOnline, 44);
             EXPECT_TRUE(f.Online);
             EXPECT_EQ(f.Icon, "");
         }},
        {"a request arrived: a message, no box, no signal", nullptr,
         Give<SCPFriendResponse>(&H::HandleFriendResponse,
                                 [](auto& p) {
                                     // Code 11 is a request from someone else. It becomes a
                                     // message of type 1 under the sender's id, which is where
                                     // "13/1" comes from, and the sender is not announced through
                                     // friendResponse.
                                     p.Result = 11;
                                     p.Id = 13;
                                     p.Name = "Cy";
                                 }),
         "", true, nullptr, [&] { EXPECT_EQ(ids(), "7/1 8/2 13/1 "); }},
        {"friend response code unknown", nullptr,
         Give<SCPFriendResponse>(&H::HandleFriendResponse, [](auto& p) { p.Result = 0; }), "", true, nullptr,
         nullptr},
        {"player info kind 10", nullptr,
         Give<SCPPlayerDataResPonse>(&H::HandlePlayerInfoResponse,
                                     [](auto& p) {
                                         // The kind decides whether the answer is announced at
                                         // all: 10 raises playerInfo with the name and the friend
                                         // flag, while kind 2 in the next row just hides the
                                         // overlay.
                                         p.Kind = 10;
                                         p.IsFriend = true;
                                         p.Data.Base.Name = "Dee";
                                     }),
         "playerInfo Dee 1", true, nullptr, nullptr},
        {"player info other kind", nullptr,
         Give<SCPPlayerDataResPonse>(&H::HandlePlayerInfoResponse, [](auto& p) { p.Kind = 2; }), "", true,
         nullptr, nullptr},
        {"search found", nullptr,
         Give<SCPSearchFriend>(&H::HandleSearch,
                               [](auto& p) {
                                   // All four values must reach the signal, which prints them as
                                   // name, icon, id and friend flag rather than in the order set
                                   // here.
                                   p.Id = 55;
                                   p.Name = "Eve";
                                   p.Icon = "http://i";
                                   p.IsFriend = true;
                               }),
         "search Eve http://i 55 1", true, nullptr, nullptr},
        {"search: no such player", nullptr,
         Give<SCPSearchFriend>(&H::HandleSearch, [](auto& p) { p.Result = 2; }), "", true, "player_unexist",
         nullptr},
        {"search: oneself", nullptr, Give<SCPSearchFriend>(&H::HandleSearch, [](auto& p) { p.Result = 5; }),
         "", true, "friend_self", nullptr},
        {"delete refused keeps everything, overlay included", nullptr,
         Give<SCPDeleteFriendResponse>(&H::HandleDeletePlayer,
                                       [](auto& p) {
                                           p.Result = 1;
                                           // Friend 12 exists from the request row, so a handler
                                           // that ignored the refusal would remove it and fail the
                                           // check. It must still be there for the next row to
                                           // delete.
                                           p.AccountId = 12;
                                       }),
         "", false, nullptr, [friends] { EXPECT_TRUE(friends->IsInFriendList(12)); }},
        {"delete: the friend and its requests go", [friends] { friends->AddMessageList(Message(12, 1)); },
         Give<SCPDeleteFriendResponse>(&H::HandleDeletePlayer, [](auto& p) { p.AccountId = 12; }),
         "deleteFriend 12", true, nullptr,
         [&] {
             EXPECT_FALSE(friends->IsInFriendList(12));
             // Arrange had appended a request from 12. It is gone together with the friend, while
             // the messages of other players keep their order.
             EXPECT_EQ(ids(), "7/1 8/2 13/1 ");
         }},
    });
}

// Also a sequence: the mail list row supplies the mails that the read and claim rows use, and the
// award list row supplies the sign-in data that the two sign rows start from.
TEST_F(Handlers, MailTemplateRankAndSignHandlers) {
    VHallModule* h = VHallModule::Inst();
    VLocalPlayer* me = VLocalPlayer::Inst();
    using H = VHallModule;
    Run({
        {"new mail", nullptr, Give<SCPMailNew>(&H::HandleMailNew, [](auto& p) { p.Count = 3; }), "mailNew 1",
         true, nullptr, [h] { EXPECT_EQ(h->GetNewMailNum(), 3); }},
        {"no new mail: count kept, no signal", nullptr,
         Give<SCPMailNew>(&H::HandleMailNew, [](auto& p) { p.Count = 0; }), "", true, nullptr,
         [h] { EXPECT_EQ(h->GetNewMailNum(), 0); }},
        {"mail list", nullptr, [] { Mails(); }, "mailNew 0; mailList 2", true, nullptr,
         [h] {
             // The count was already 0 from the row before, yet the list still raises "mailNew 0"
             // ahead of "mailList 2". Receiving the list resets the new-mail mark unconditionally
             // here.
             EXPECT_EQ(h->GetNewMailNum(), 0);
             EXPECT_EQ(h->GetMailList().size(), 2u);
         }},
        {"mail read, whatever the code", nullptr,
         Give<SCPMailReadResponse>(&H::HandleMailRead,
                                   [](auto& p) {
                                       // A nonzero code does not stop the mail from being marked
                                       // as read, in contrast to claiming, where it does.
                                       p.Result = 1;
                                       p.MailId = 5000000000LL;
                                   }),
         "mailRead 1", true, nullptr, [h] { EXPECT_TRUE(h->GetMailList()[1].Read); }},
        {"mail read of an unknown mail", nullptr,
         Give<SCPMailReadResponse>(&H::HandleMailRead, [](auto& p) { p.MailId = 12; }), "", true, nullptr,
         nullptr},
        {"mail claim refused: nothing taken, no toast", nullptr,
         Give<SCPMailTakeItemResponse>(&H::HandleMailItem,
                                       [](auto& p) {
                                           // The mail exists, so the refusal alone has to keep it
                                           // unclaimed. The accepted row further down claims this
                                           // same mail.
                                           p.Result = 1;
                                           p.MailId = 11;
                                       }),
         "", true, nullptr, [h] { EXPECT_FALSE(h->GetMailList()[0].Taken); }},
        {"mail claim with a negative code", nullptr,
         Give<SCPMailTakeItemResponse>(&H::HandleMailItem,
                                       [](auto& p) {
                                           // A negative code is a refusal as well. A test for
                                           // "greater than 0" would let -3 through and mark the
                                           // items as taken.
                                           p.Result = -3;
                                           p.MailId = 11;
                                       }),
         "", true, nullptr, [h] { EXPECT_FALSE(h->GetMailList()[0].Taken); }},
        {"mail claim accepted", nullptr,
         Give<SCPMailTakeItemResponse>(&H::HandleMailItem, [](auto& p) { p.MailId = 11; }), "mailItem 0",
         true, "mail_receive_item_success", [h] { EXPECT_TRUE(h->GetMailList()[0].Taken); }},
        {"mail claim of an unknown mail", nullptr,
         Give<SCPMailTakeItemResponse>(&H::HandleMailItem, [](auto& p) { p.MailId = 99; }), "", true, nullptr,
         nullptr},
        {"room templates open the room list", [h] { h->mQuickStart = false; },
         Give<SCPRoomTemplateList>(&H::HandleRoomTemplateList, [](auto& p) { p.Templates.resize(2); }),
         "openRoom", true, nullptr, [h] { EXPECT_EQ(h->GetRoomTemplates().size(), 2u); }},
        {"sit-and-go templates", nullptr,
         Give<SCPSNGTemplates>(&H::HandleSNGTemplates, [](auto& p) { p.Templates.resize(4); }), "openSNG",
         true, nullptr, [h] { EXPECT_EQ(h->GetSNGTplNum(), 4); }},
        {"sit-and-go entry answer only hides", nullptr,
         Give<SCPPlayerSNGEnterResponse>(&H::HandlePlayerSNGEnterResponse, [](auto& p) { p.Result = 4; }), "",
         true, nullptr, nullptr},
        {"rank list", nullptr,
         Give<SCPRankList>(&H::HandleRankList,
                           [](auto& p) {
                               // The kind does not appear in the signal, which gives the number of
                               // entries, 5, and the player's own rank, 9.
                               p.RankType = 2;
                               p.Ranks.resize(5);
                               p.Own.Rank = 9;
                           }),
         "rank 5 own 9", true, nullptr, nullptr},
        {"award list opens the sign-in screen and takes the sign-in data", nullptr,
         Give<SCPSignAwardList>(&H::HandleDailyAward,
                                [](auto& p) {
                                    p.Awards.resize(7);
                                    p.Items.resize(1);
                                    // Starting point for the sign rows: a refused sign must leave
                                    // 2 days, and an accepted one must make it 3.
                                    p.Sign.SignDays = 2;
                                    p.Sign.Reserved2 = 5;
                                    p.Sign.SignedToday = false;
                                }),
         "openSign; signAwards 7 1", true, nullptr,
         [me] {
             EXPECT_EQ(me->GetSignData().SignDays, 2);
             EXPECT_EQ(me->GetSignData().Reserved2, 5);
             stage::Scene* scene = stage::Director::getInstance()->getRunningScene();
             // Run leaves this popup out of its count, so its presence has to be confirmed here.
             // It is looked up by the same name that Run uses.
             EXPECT_NE(scene->getChildByName(kSignInPopup), nullptr);
         }},
        {"sign refused keeps the data, overlay included", nullptr,
         Give<SCPSignResonse>(&H::HandleSign, [](auto& p) { p.Result = 1; }), "sign 1", false, nullptr,
         [me] {
             // Refusal still raises "sign 1", so listeners hear of it, but neither the day count
             // nor the flag may move.
             EXPECT_EQ(me->GetSignData().SignDays, 2);
             EXPECT_FALSE(me->GetSignData().SignedToday);
         }},
        {"sign accepted", nullptr, Give<SCPSignResonse>(&H::HandleSign, [](auto& p) { p.Result = 0; }),
         "sign 0", false, nullptr,
         [me] {
             // One more than the 2 from the award list row. Setting the flag and raising the count
             // happen together.
             EXPECT_EQ(me->GetSignData().SignDays, 3);
             EXPECT_TRUE(me->GetSignData().SignedToday);
         }},
    });
}

// The rule: take the first template whose MaxBuyin is at least a third of the gold, otherwise send
// id 1. With 3000 gold the third is 1000, so 500 is passed over and 1000 matches exactly, giving
// table 20. With 9000 the third is 3000, above all three, giving 1.
TEST_F(Handlers, QuickStartEntersTheFirstTableWorthAThirdOfTheGold) {
    ASSERT_TRUE(peer.Connect());
    VHallModule* h = VHallModule::Inst();
    struct Case {
        long long gold;
        int32_t expectedId;
    };
    // The last two cases test the arithmetic. A third of 9000000000 is 3000000000, which in 32
    // signed bits would turn negative and wrongly match table 10; the right answer is 1. With -30
    // the third is -10, and the first table, 10, already reaches it.
    for (const Case& c : {Case{3000, 20}, Case{9000, 1}, Case{3000000000LL * 3, 1}, Case{-30, 10}}) {
        VLocalPlayer::Inst()->SetGold(c.gold);
        // Selects the branch that enters a table straight from the template list instead of
        // raising openRoom.
        h->mQuickStart = true;
        SCPRoomTemplateList list;
        int32_t id = 10;
        // Builds tables 10, 20 and 30 in rising order of MaxBuyin. The order matters, as the first
        // match wins.
        for (int32_t max : {500, 1000, 2000}) {
            VRoomTemplate t;
            t.RoomTplId = static_cast<uint32_t>(id);
            t.MaxBuyin = max;
            list.Templates.push_back(t);
            id += 10;
        }
        // Starts from an empty trace, so the check after the handler covers the handler call and
        // nothing before it.
        trace.Take();
        h->HandleRoomTemplateList(&list);
        EXPECT_EQ(trace.Take(), "") << "a quick start never opens the room list";
        CSPPlayerGameEnter enter;
        // Takes one request per list. It has to stop the test on failure, because later rounds
        // would otherwise be compared with the wrong packet.
        ASSERT_TRUE(peer.Next(enter)) << c.gold;
        EXPECT_EQ(enter.RoomTplId, c.expectedId) << c.gold;
    }
    EXPECT_TRUE(h->mQuickStart);  // kept until a screen writes it again
}

// Leaving takes two conditions: the player is at a table and the status is anything but 1. Status
// 1 at a table and status 0 in the lobby both do nothing, while 2 and 0 at a table close it.
TEST_F(Handlers, GameStatusReturnsFromATableWithTheLobbyStateAlreadySet) {
    VHallModule* h = VHallModule::Inst();
    std::vector<std::string> seen;
    // Reads the state at the moment the signal arrives, not after the handler has returned. A
    // handler that raised the signal first and set the state later would be caught here.
    h->mOpenHallViewEvent.Add(
        [&] { seen.push_back("hall in state " + std::to_string(VLocalPlayer::Inst()->GetState())); }, this);
    VGameModule::Inst()->mCloseGameViewEvent.Add([&] { seen.push_back("table closed"); }, this);
    struct Case {
        PlayerState state;
        uint8_t status;
        // Either none or both: closing the table and opening the lobby are expected as a pair.
        size_t events;
    };
    for (const Case& c : {Case{PlayerState_Game, 1, 0}, Case{PlayerState_Hall, 0, 0},
                          Case{PlayerState_Game, 2, 2}, Case{PlayerState_Game, 0, 2}}) {
        seen.clear();
        SetState(c.state);
        SCPGameStatus status;
        status.Status = c.status;
        h->HandleGameStatus(&status);
        // Stops the test before seen is indexed below, where a missing event would mean reading
        // past the end.
        ASSERT_EQ(seen.size(), c.events) << int(c.status);
        if (c.events) {
            // The table has to close before the lobby opens.
            EXPECT_EQ(seen[0], "table closed");
            EXPECT_EQ(seen[1], "hall in state 1");
        }
    }
    // The callbacks refer to the local vector seen, while the modules outlive the test. They are
    // removed by the key they were added with, so that no later signal reaches a dead variable.
    h->mOpenHallViewEvent.Remove(this);
    VGameModule::Inst()->mCloseGameViewEvent.Remove(this);
}

// The bank rows depend on their order: the bank information row stores account "DE1" and switches
// exchanging off, and the next row proves that another account answer leaves "DE1" in place.
TEST_F(Handlers, ShopHandlersKeepTheShopStateAndRaiseItsSignals) {
    VMallModule* m = VMallModule::Inst();
    using M = VMallModule;
    EXPECT_TRUE(m->GetEnabledBankExchange());  // until the first bank information says otherwise
    Run({
        {"vip templates", nullptr,
         GiveShop<SCPVipTemplateList>(&M::HandleVipTemplateList,
                                      [](auto& p) {
                                          p.Templates.resize(3);
                                          // Levels are set so that a lookup has something to find.
                                          // Level 7 is in no template and must give null instead
                                          // of the nearest one.
                                          p.Templates[1].Level = 1;
                                          p.Templates[2].Level = 2;
                                          p.EmojiCost = 15;
                                      }),
         "vipTemplates 3 15", true, nullptr,
         [m] {
             EXPECT_EQ(m->GetEmojiCost(), 15);
             ASSERT_NE(m->GetVipLevelTemplateByLevel(2), nullptr);
             EXPECT_EQ(m->GetVipLevelTemplateByLevel(2)->Level, 2);
             EXPECT_EQ(m->GetVipLevelTemplateByLevel(7), nullptr);
         }},
        {"exchange done", nullptr, GiveShop<SCPExchangeResponse>(&M::HandleExchangeResponse, [](auto&) {}),
         "", true, "exchange_ok", nullptr},
        {"exchange refused", nullptr,
         GiveShop<SCPExchangeResponse>(&M::HandleExchangeResponse, [](auto& p) { p.Result = 1; }), "", true,
         "exchange_no_diamond", nullptr},
        {"wheel", nullptr,
         GiveShop<SCPLuckDrawData>(&M::HandleLuckDrawData,
                                   [](auto& p) {
                                       // The signal gives the number of awards instead of their
                                       // content, then the threshold and the spins left.
                                       p.Awards.resize(8);
                                       p.GoldThreshold = 5000;
                                       p.SpinsLeft = 2;
                                   }),
         "wheel 8 5000 2", true, nullptr, nullptr},
        {"spin", nullptr,
         GiveShop<SCPDoLuckDrawResponse>(&M::HandleDoLuckDrawResponse,
                                         [](auto& p) {
                                             // A nonzero code is passed on with the award id, not
                                             // swallowed as it is in the buy and exchange answers.
                                             p.Result = 3;
                                             p.AwardId = 4;
                                         }),
         "spin 3 4", true, nullptr, nullptr},
        {"goods", nullptr, GiveShop<SCPMall>(&M::HandleMall, [](auto& p) { p.Goods.resize(4); }), "mall 4",
         true, nullptr, nullptr},
        {"buy refused", nullptr,
         GiveShop<SCPMallBuyResponse>(&M::HandleMallBuy, [](auto& p) { p.Result = 3; }), "", true, nullptr,
         nullptr},
        {"bank information", nullptr,
         GiveShop<SCPBankInfo>(&M::HandleBankInfoResponse,
                               [](auto& p) {
                                   p.Account.Account = "DE1";
                                   p.Records.resize(2);
                                   p.Records[1].OrderId = "B2";
                                   // The minimum and the open flag are kept by the module and read
                                   // back below; the signal itself carries no values.
                                   p.MinExchange = 100;
                                   p.ExchangeOpen = false;
                               }),
         "bankInfo", true, nullptr,
         [m] {
             EXPECT_EQ(m->GetBankAccountInfo().Account, "DE1");
             EXPECT_EQ(m->GetBankExchangeRecord().size(), 2u);
             EXPECT_EQ(m->GetExchangeDiamondMin(), 100);
             // Turns round the default checked at the top of the test, which is why that check has
             // to stand before Run.
             EXPECT_FALSE(m->GetEnabledBankExchange());
         }},
        {"bank account answer is not taken", nullptr,
         GiveShop<SCPChangeBankAccountInfoResponse>(&M::HandleChangeBankAccountInfoResponse,
                                                    [](auto& p) { p.Account.Account = "XX"; }),
         "", true, nullptr, [m] { EXPECT_EQ(m->GetBankAccountInfo().Account, "DE1"); }},
        {"cash out", nullptr,
         GiveShop<SCPBankExchangeResponse>(&M::HandleBankExchangeResponse,
                                           [](auto& p) {
                                               p.Result = 0;
                                               p.Record.OrderId = "B3";
                                           }),
         "bankExchange 0 B3", true, nullptr, nullptr},
        {"cancel refused", nullptr,
         GiveShop<SCPCancelBankExchangeResponse>(&M::HandleCancelBankExchangeResponse,
                                                 [](auto& p) {
                                                     // The order id is that of a record from the bank
                                                     // information, so the missing signal is due to the
                                                     // code and not to an unknown order. The next row
                                                     // leaves the code at its default, which counts as
                                                     // success.
                                                     p.Result = 1;
                                                     p.OrderId = "B2";
                                                 }),
         "", true, nullptr, nullptr},
        {"cancel done", nullptr,
         GiveShop<SCPCancelBankExchangeResponse>(&M::HandleCancelBankExchangeResponse,
                                                 [](auto& p) { p.OrderId = "B2"; }),
         "bankCancel B2", true, nullptr, nullptr},
    });
}

// Handlers take the base packet type, so the compiler cannot catch a wrong pairing and each
// handler has to check the type itself.
TEST_F(Handlers, AHandlerGivenAnotherPacketChangesNothing) {
    // What the factory hands over when a registration goes wrong: the cast fails and nothing happens.
    SCPNotify other;
    // Notices have a handler of their own, which is left out of the list below because it would
    // rightly accept this packet.
    other.Text = "x";
    VHallModule* h = VHallModule::Inst();
    using H = VHallModule;
    // The pointers can share one list because the handlers have the same signature. A new handler
    // can be covered by adding it here, unless it is the one for notices.
    for (auto handler :
         {&H::HandlePlayerData, &H::HandlePlayerGoldUpdate, &H::HandleMailList, &H::HandleMailItem,
          &H::HandleRankList, &H::HandleSign, &H::HandleRoomTemplateList, &H::HandleFriendResponse,
          &H::HandleDisconnect, &H::HandleGameStatus, &H::HandleDailyAward})
        (h->*handler)(&other);
    VMallModule* m = VMallModule::Inst();
    for (auto handler : {&VMallModule::HandleVipTemplateList, &VMallModule::HandleMallBuy,
                         &VMallModule::HandlePaymentResult, &VMallModule::HandleBankInfoResponse})
        (m->*handler)(&other);
    EXPECT_EQ(trace.Take(), "");
    // Compares the whole record with a default one, so a change to any compared field shows. It
    // relies on the test starting with an untouched player.
    EXPECT_TRUE(VLocalPlayer::Inst()->GetData() == VPlayerData());
}

// The trace is not emptied between the blocks here but read at two points, so each expected string
// lists all signals since the previous reading, including those of handlers called for their
// state.
TEST_F(Handlers, HostileServerValuesTakeTheFallbacks) {
    VHallModule* h = VHallModule::Inst();
    // Unknown template ids and empty lists: the accessors answer null and 0.
    SCPRoomTemplateList empty;
    // An empty list still replaces the templates and still raises openRoom, which is the first of
    // the two in the trace below.
    h->HandleRoomTemplateList(&empty);
    EXPECT_EQ(h->GetRoomTplByid(1), nullptr);
    EXPECT_EQ(h->GetRoomTplByChip(0), nullptr);
    EXPECT_EQ(h->GetRoomTpl(0, 9), nullptr);
    EXPECT_EQ(h->GetRoomTplNum(9), 0);
    SCPRoomTemplateList odd;
    odd.Templates.resize(3);
    odd.Templates[0].RoomTplId = 0xFFFFFFFFu;  // read back as -1 by the signed requests
    odd.Templates[0].MaxPlayerNum = 9;
    // A negative seat count must neither match 9 nor be taken for 5, so this entry is skipped by
    // both lookups below.
    odd.Templates[1].MaxPlayerNum = -5;
    odd.Templates[2].MaxPlayerNum = 9;
    h->HandleRoomTemplateList(&odd);
    // Compared by address: the accessor has to point into the stored list, not at a copy. The -1
    // matches because it has the same 32 bits as 0xFFFFFFFF.
    EXPECT_EQ(h->GetRoomTplByid(-1), &h->GetRoomTemplates()[0]);
    // The index counts the templates with that seat number, not positions in the full list. Number
    // 0 is entry 0 and number 1 is entry 2, because entry 1 has -5 seats.
    EXPECT_EQ(h->GetRoomTpl(1, 9), &h->GetRoomTemplates()[2]);
    EXPECT_EQ(h->GetRoomTpl(-1, 9), nullptr);
    // Two templates have 9 seats, so index 2 is the first one past the end.
    EXPECT_EQ(h->GetRoomTpl(2, 9), nullptr);
    EXPECT_EQ(h->GetRoomTpl(0, 5), nullptr);
    EXPECT_EQ(h->GetRoomTplNum(5), 0);

    SCPSNGTemplates sngs;
    sngs.Templates.resize(3);
    sngs.Templates[0].MaxPlayerNum = 9;
    sngs.Templates[1].MaxPlayerNum = 9;
    sngs.Templates[1].DiamondFee = 10;
    sngs.Templates[2].MaxPlayerNum = 9;
    sngs.Templates[2].DiamondFee = -10;  // not above 0: a gold tournament
    h->HandleSNGTemplates(&sngs);
    // Entries 0 and 2 count as gold, the first with its default fee and the last with -10, which
    // leaves entry 1 as the single diamond tournament.
    EXPECT_EQ(h->GetSNGTplNum(9, false), 2);
    EXPECT_EQ(h->GetSNGTplNum(9, true), 1);
    // Again an index within the filtered entries: gold number 1 is entry 2, since the diamond
    // entry between them is skipped.
    EXPECT_EQ(h->GetSNGRoomTpl(1, 9, false), &h->GetSNGTemplates()[2]);
    // There is one diamond tournament, at index 0, so index 1 has nothing to return even though
    // the same index works for gold.
    EXPECT_EQ(h->GetSNGRoomTpl(1, 9, true), nullptr);
    EXPECT_EQ(h->GetSNGRoomTpl(-3, 9, true), nullptr);

    // Counts at the edges of their range.
    SCPMailNew negative;
    // The lowest value is stored as it came. As with 0, it raises no mailNew, which the trace
    // below confirms by listing nothing for it.
    negative.Count = INT32_MIN;
    h->HandleMailNew(&negative);
    EXPECT_EQ(h->GetNewMailNum(), INT32_MIN);
    EXPECT_EQ(trace.Take(), "openRoom; openRoom; openSNG");
    // An accepted sign normally adds a day. At the top of the range, adding 1 would be signed
    // overflow, which is undefined, so the count has to stay where it is.
    VLocalPlayer::Inst()->GetSignData().SignDays = INT32_MAX;
    // Left at its default result, which is the accepted case: it shows up as "sign 0" in the next
    // reading of the trace.
    SCPSignResonse signed0;
    h->HandleSign(&signed0);
    EXPECT_EQ(VLocalPlayer::Inst()->GetSignData().SignDays, INT32_MAX);

    // A rank kind the client never asks for is kept apart and harms nothing.
    SCPRankList strange;
    strange.RankType = -7;
    strange.Ranks.resize(2);
    h->HandleRankList(&strange);
    // The first entry belongs to the sign above, not to the ranks. The unknown kind is still
    // announced, with its two entries and the default own rank 0.
    EXPECT_EQ(trace.Take(), "sign 0; rank 2 own 0");

    // A reward kind out of range shows the notice without a picture.
    SCPPaymentResult paid;
    paid.Accepted = true;
    paid.Kind = 77;
    paid.Count = -1;
    // Nothing about the outcome is compared. The block passes if the call returns with an unknown
    // kind and a negative count.
    VMallModule::Inst()->HandlePaymentResult(&paid);
    SUCCEED();
}

// Covers both halves of the duplicate login: what happens when the packet arrives, which is just
// the box, and what happens once its button is pressed.
TEST_F(Handlers, TheDuplicateLoginBoxEmptiesTheConnectionCallbacksAndReturnsToTheStartup) {
    int connected = 0;
    VClientSession* session = VGame::Inst()->GetSession();
    // Installed before the disconnect, so that the end of the test can show that this very
    // callback has been taken away.
    session->SetConnectedCallback([&] { ++connected; });
    VHallModule* h = VHallModule::Inst();
    SCPDisconnect other;
    // Reason 1 shows nothing. The packet further down keeps the default reason, and that is the
    // one which means a login elsewhere.
    other.Reason = 1;
    h->HandleDisconnect(&other);
    EXPECT_TRUE(SceneTexts().empty());

    // All three signals write to one list, so their order across the three modules can be compared
    // at once.
    std::vector<std::string> order;
    h->mCloseHallViewEvent.Add([&] { order.push_back("hall"); }, this);
    VGameModule::Inst()->mCloseGameViewEvent.Add([&] { order.push_back("table"); }, this);
    VStartupModule::Inst()->mOpenStartupViewEvent.Add([&] { order.push_back("startup"); }, this);
    SCPDisconnect elsewhere;
    h->HandleDisconnect(&elsewhere);
    EXPECT_TRUE(Shows("duplicate_login"));
    // The views stay open while the box waits for the player; closing starts with the click.
    EXPECT_TRUE(order.empty());
    stage::Scene* scene = stage::Director::getInstance()->getRunningScene();
    // Makes sure that the box is the sole child, since the click below addresses it by index 0.
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    ASSERT_TRUE(stage::test::click(scene->getChildren()[0],
                                   "Panel_root/Panel_center/Image_bg/Panel_Single/Button_sure_single"));
    // Both views are told to close before the startup view opens. The handler does not first ask
    // which of them is showing, as neither was opened in this test.
    EXPECT_EQ(order, (std::vector<std::string>{"hall", "table", "startup"}));
    EXPECT_EQ(VLocalPlayer::Inst()->GetState(), PlayerState_Startup);

    // A later connection outcome is no longer answered.
    ASSERT_TRUE(peer.Connect());
    // The connection outcome is delivered during Update, so without this call the counter would
    // stay 0 even with the callback still installed.
    session->Update();
    EXPECT_EQ(connected, 0);
    // These callbacks refer to the local order list and must go before the test ends, because the
    // modules live on.
    h->mCloseHallViewEvent.Remove(this);
    VGameModule::Inst()->mCloseGameViewEvent.Remove(this);
    VStartupModule::Inst()->mOpenStartupViewEvent.Remove(this);
}

}  // namespace
