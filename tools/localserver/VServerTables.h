#pragma once
// The table server on top of VLocalServer: accounts with gold and tickets, the room templates, the
// tables (VServerTable) and the packets that reach them: entering, creating, changing and leaving a
// table, seats, buy-ins and auto-rebuy, the actions of a hand, table chat, the owner's lock and chat
// switch, relief chips. It hooks into the server through its handler, login, close, ticker and
// command seams and runs on the server's loop thread only.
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
#include "VServerConfig.h"
#include "VServerTable.h"

class VServerTables : private VServerTable::Bank {
public:
    struct Account {
        int32_t id = 0;
        std::string account;  // the login account
        std::string name;
        int8_t sex = 1;
        int64_t gold = 0;
        int32_t tickets = 0;
        int reliefsTaken = 0;
        bool autoRebuy = true;
        int64_t carry = 0;  // chips to bring to a seat; 0: the room's largest buy-in
        int64_t lastChangeNanos = -1;
        int clientId = 0;    // its connection; 0 when none (bots)
        int32_t roomId = 0;  // the table it is at; 0 when none
        bool bot = false;
    };

    VServerTables(VLocalServer& server, VServerConfig config);
    ~VServerTables() override;
    VServerTables(const VServerTables&) = delete;
    VServerTables& operator=(const VServerTables&) = delete;

    // All of these run on the server's loop thread (or before Run).
    void SetSeed(uint64_t seed) { mSeed = seed; }
    VServerTable* FindTable(int32_t roomId);
    std::vector<int32_t> RoomIds() const;
    const Account* FindAccount(const std::string& login) const;
    const Account* FindAccountById(int32_t id) const;

    // Called with every packet a table sends to a client (everything about the table: the hand, seats,
    // chips, chat, the switches, the snapshot on entry and on a status request), with the table's view
    // when the packet was made; views are recorded on every table from now on. The answers to requests
    // (enter, leave, sit-down results, gold and ticket updates) go out directly and are not recorded.
    // Called on the loop thread.
    using Recorder = std::function<void(int clientId, const VPacket& packet, const VTableView& view)>;
    void SetRecorder(Recorder recorder);

private:
    using Client = VLocalServer::Client;

    // Bank.
    int64_t TakeChips(VServerTable& table, int32_t account, int64_t wanted) override;
    void CashOut(VServerTable& table, int32_t account, int64_t chips) override;
    void Busted(VServerTable& table, int32_t account) override;

    void Register();
    Account* Player(Client& c);
    Account* ById(int32_t id);
    void OnLogin(Client& c, const std::string& login, const std::string& name);
    void OnClose(Client& c);
    void Tick();
    void Flush();
    bool Command(const std::vector<std::string>& words, std::string& error);
    template <class X>
    void SendTo(Account& a, const X& packet);

    VServerTable* OpenTable(const VRoomRules& room, int32_t owner);
    VServerTable* FindSeatFor(const VRoomRules& room, int32_t exceptRoom);
    void Seat(VServerTable& table, Account& a, int slot, bool answer);
    void AddBot(VServerTable& table);
    void JoinTable(Account& a, VServerTable& table);
    void LeaveTable(Account& a);
    void CloseTable(int32_t roomId, int8_t reason);
    int64_t BuyIn(const Account& a, const VRoomRules& room) const;
    bool Broke(const Account& a) const;
    int32_t TicketsAfter(Account& a, int32_t cost);
    VGamePlayerData PlayerRecord(const Account& a) const;

    VLocalServer& mServer;
    VServerConfig mConfig;
    uint64_t mSeed = 0;
    int32_t mNextAccountId = 10001;
    int32_t mNextBotId = 900001;
    int32_t mNextRoomId = 1001;
    std::map<std::string, std::unique_ptr<Account>> mAccounts;  // by login account
    std::map<int32_t, Account*> mById;
    std::vector<std::unique_ptr<Account>> mBots;
    std::map<int32_t, std::unique_ptr<VServerTable>> mTables;
    Recorder mRecorder;
    size_t mNextBotName = 0;
};
