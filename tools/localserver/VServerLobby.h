#pragma once
// The local server's lobby and shop: players, templates, goods, VIP levels, mail with attachments,
// leaderboards, friends and their messages, the daily sign-in, the lucky wheel and the bank, read
// from a data file (XML, see data/lobby.xml) and kept in memory while the server runs. Mail claims,
// sign-ins, exchanges, purchases and bank moves change that state, so the next request sees the
// change; nothing is written back to the file.
//
// Its players are the server's accounts (VServerAccounts, shared with the table server): the data
// file's players join the account store at Attach, and every purchase, claim, exchange, sign-in, spin
// and bank move changes the account's own balances. The room templates are the table server's.
//
// It answers the packets of a logged-in connection only and takes the account from the session,
// never from a request. A store purchase report is credited only when it names an open order this
// server made for that account and product, with a store order id not seen before; any other
// report is refused and credits nothing.
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "VLobbyRecords.h"
#include "VLocalServer.h"
#include "VPlayerRecords.h"
#include "VServerAccounts.h"

class VServerLobby {
public:
    using Player = VServerAccount;

    struct Rules {
        int32_t exchangeRate = 100;  // gold per diamond
        size_t maxFriends = 50;
        int32_t bankMin = 100;
        bool bankOpen = true;
        int32_t wheelThreshold = 0;  // a spin needs more gold than this
        int32_t wheelSpins = 3;      // spins of a new player
        int32_t emojiCost = 0;
        size_t rankSize = 20;
    };

    // Reads the data file; false with a reason (and nothing changed) when it does not parse. Before
    // Attach.
    bool Load(const std::string& path, std::string* error = nullptr);
    bool LoadText(const std::string& xml, std::string* error = nullptr);

    // Registers the lobby and shop handlers and the login listener on the server and hands the data
    // file's players to its account store. Before Run.
    void Attach(VLocalServer& server);

    // For tests, on the server's thread or while it is not running: the account (after Attach, any of
    // the server's; before, the data file's).
    Player* FindPlayer(const std::string& account);
    Player* FindPlayer(int32_t id);
    const Rules& GetRules() const { return mRules; }

private:
    struct Goods {
        VMallGoods goods;
        int32_t kind = 2;  // what a purchase credits: EItemType, Amount of it
    };
    struct Order {
        std::string account;
        std::string productId;
        bool credited = false;
    };
    using Client = VLocalServer::Client;

    Player* Session(Client& c);
    void Credit(Player& p, int32_t kind, int64_t count);
    VFriendList FriendRecord(const Player& p);
    std::vector<VRankData> Ranking(int8_t kind) const;
    bool IsFriend(const Player& a, int32_t id) const;

    void OnLogin(Client& c);
    void HandleDeleteMessage(Client& c, Player& p, const std::string& text);

    VLocalServer* mServer = nullptr;
    VServerAccounts* mAccounts = nullptr;  // the server's, from Attach on
    Rules mRules;
    std::deque<Player> mLoaded;  // the data file's players until Attach
    std::vector<VSNGTemplate> mSngs;
    std::vector<VVipLevelTemplate> mVips;
    std::vector<Goods> mGoods;
    std::vector<VSignAward> mSignAwards;
    std::vector<VItem> mSignItems;
    std::vector<VLuckDrawAward> mWheel;
    std::map<std::string, Order> mOrders;
    std::set<std::string> mStoreOrdersSeen;
    int mNextOrder = 1;
    size_t mNextWheelAward = 0;
};
