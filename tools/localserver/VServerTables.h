#pragma once
// The table server on top of VLocalServer: the room templates, the tables (VServerTable) and the
// packets that reach them: entering, creating, changing and leaving a table, seats, buy-ins and
// auto-rebuy, the actions of a hand, table chat, the owner's lock and chat switch, relief chips. Its
// players are the server's accounts (VServerAccounts, shared with the lobby): buy-ins, rebuys, relief
// and ticket prices move the accounts' own balances, and cash-outs return to them. It hooks into the
// server through its handler, ticker and command seams and the account store's presence, and runs on
// the server's loop thread only.
//
// Commands it adds:
//   table-seed N     tables opened later deal from seed N + their room id (0: random, the default)
//   tables           log one line per table
//   close-table ID   every player leaves that table (SCPPlayerLeave reason 4) and it closes
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "VLocalServer.h"
#include "VServerAccounts.h"
#include "VServerConfig.h"
#include "VServerTable.h"

class VServerTables : private VServerTable::Bank, private VServerAccounts::Presence {
public:
    // The config's starting wealth becomes that of the server's new accounts.
    VServerTables(VLocalServer& server, VServerConfig config);
    ~VServerTables() override;
    VServerTables(const VServerTables&) = delete;
    VServerTables& operator=(const VServerTables&) = delete;

    // All of these run on the server's loop thread (or before Run).
    void SetSeed(uint64_t seed) { mSeed = seed; }
    VServerTable* FindTable(int32_t roomId);
    std::vector<int32_t> RoomIds() const;
    // The gold a bot holds off the tables; -1 when no bot has that id.
    int64_t BotGold(int32_t id) const;

    // Called with every packet a table sends to a client (everything about the table: the hand, seats,
    // chips, chat, the switches, the snapshot on entry and on a status request), with the table's view
    // when the packet was made; views are recorded on every table from now on. The answers to requests
    // (enter, leave, sit-down results) and the account's balance updates go out directly and are not
    // recorded. Called on the loop thread.
    using Recorder = std::function<void(int clientId, const VPacket& packet, const VTableView& view)>;
    void SetRecorder(Recorder recorder);

private:
    using Client = VLocalServer::Client;

    // What the table server keeps of an account besides the account itself.
    struct Player {
        int reliefsTaken = 0;
        bool autoRebuy = true;
        int64_t carry = 0;  // chips to bring to a seat; 0: the room's largest buy-in
        int64_t lastChangeNanos = -1;
        int32_t roomId = 0;  // the table it is at; 0 when none
    };
    struct Bot {
        int32_t id = 0;
        std::string name;
        int8_t sex = 1;
        int64_t gold = 0;
    };

    // Bank.
    int64_t TakeChips(VServerTable& table, int32_t account, int64_t wanted) override;
    void CashOut(VServerTable& table, int32_t account, int64_t chips) override;
    void Busted(VServerTable& table, int32_t account) override;
    // Presence.
    void BeforeSend() override { Flush(); }
    bool AtTable(const VServerAccount& account) const override;
    void SendTable(VServerAccount& account) override;
    void Released(VServerAccount& account, bool closed) override;

    void Register();
    VServerAccount* Session(Client& c);
    Player& PlayerOf(const VServerAccount& a) { return mPlayers[a.Id()]; }
    void Tick();
    void Flush();
    bool Command(const std::vector<std::string>& words, std::string& error);
    template <class X>
    void SendTo(VServerAccount& a, const X& packet) {
        mAccounts.Send(a, packet);  // what the tables queued goes first
    }

    VServerTable* OpenTable(const VRoomRules& room, int32_t owner);
    VServerTable* FindSeatFor(const VRoomRules& room, int32_t exceptRoom);
    void Seat(VServerTable& table, VServerAccount& a, int slot, bool answer);
    void AddBot(VServerTable& table);
    void JoinTable(VServerAccount& a, VServerTable& table);
    void LeaveTable(VServerAccount& a);
    void CloseTable(int32_t roomId, int8_t reason);
    static int64_t BuyIn(int64_t carry, int64_t gold, const VRoomRules& room);
    bool Broke(const VServerAccount& a) const;
    bool PayTickets(VServerAccount& a, int32_t cost);

    VLocalServer& mServer;
    VServerAccounts& mAccounts;
    VServerConfig mConfig;
    uint64_t mSeed = 0;
    int32_t mNextRoomId = 1001;
    std::map<int32_t, Player> mPlayers;  // by account id
    std::map<int32_t, Bot> mBots;        // by id, taken from the account store's ids
    std::map<int32_t, std::unique_ptr<VServerTable>> mTables;
    Recorder mRecorder;
    size_t mNextBotName = 0;
    int mBotsMade = 0;
};
