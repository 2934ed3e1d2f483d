#pragma once
// The server's accounts: the one place that knows who a player is and what the player owns. The lobby
// (VServerLobby) and the table server (VServerTables) both keep their players here, so an account has
// one id, one record and one gold, diamond and ticket balance whichever of them moves it.
//
// A server has exactly one store (VLocalServer::Accounts() makes it on first use). It hooks into the
// server's logins and closes:
//   - after an accepted login it finds the account (or opens it, with the starting wealth and the
//     login's name), makes the connection the one that speaks for it and sends its record
//     (SCPPlayerData) once; a second login of the account takes over, and a connection that spoke for
//     another account lets that one go;
//   - CSPUpdatePlayerStatus answers the record, SCPGameStatus (1 at a table) and, at a table, the table
//     as it stands (through the presence the table server installs).
// Balances change only through AddGold, AddDiamonds and AddTickets: a change that would leave the
// balance below 0 or outside its type is refused whole, and every change that happens reaches the
// client at once as SCPPlayerGoldUpdate, SCPPlayerDiamondUpdate or SCPPlayerTicketUpdate.
//
// Runs on the server's loop thread only (or before Run).
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "VLobbyRecords.h"
#include "VLocalServer.h"
#include "VPlayerRecords.h"

struct VServerAccount {
    std::string account;  // the login account
    // The record SCPPlayerData carries: id, name, sex, icon, gold, diamonds, tickets, levels,
    // statistics, sign-in. The balances in it change only through VServerAccounts.
    VPlayerData data;
    int clientId = 0;  // the connection that speaks for the account; 0 when none

    // The lobby's: friends, their messages, mail, the bank, winnings, the wheel, invitations.
    std::vector<int32_t> friends;        // account ids
    std::vector<VMessageList> messages;  // requests and invitations waiting for this player
    std::vector<VMail> mails;
    VBankAccountInfo bank;
    std::vector<VBankExchangeRecord> bankOrders;
    int64_t todayWin = 0;
    int64_t totalWin = 0;
    int32_t lastOnline = 0;
    int32_t spinsLeft = 0;
    bool acceptInvites = true;

    int32_t Id() const { return data.Base.AccountId; }
};

class VServerAccounts {
public:
    using Client = VLocalServer::Client;

    // Names are cut to this many bytes (at a character boundary); a change beyond it is refused.
    static constexpr size_t kMaxNameBytes = 32;
    static constexpr int32_t kFirstNewId = 10001;

    // Where an account is besides the lobby; the table server installs it.
    class Presence {
    public:
        virtual ~Presence() = default;
        // Sends what is queued for clients, so the store's packets go out after it.
        virtual void BeforeSend() = 0;
        virtual bool AtTable(const VServerAccount& account) const = 0;
        // The table the account is at, as it stands (for a status request).
        virtual void SendTable(VServerAccount& account) = 0;
        // The account's connection went: it closed (closed true) or logged in as another account.
        // The account's clientId is already 0.
        virtual void Released(VServerAccount& account, bool closed) = 0;
    };

    // Registers the login and close listeners and the status request on the server.
    explicit VServerAccounts(VLocalServer& server);
    VServerAccounts(const VServerAccounts&) = delete;
    VServerAccounts& operator=(const VServerAccounts&) = delete;

    // What a new account starts with; its id, login account and name are filled in at its first
    // login. The table server sets the gold and tickets, the lobby the wheel's spins.
    VServerAccount& Starting() { return mStarting; }

    // An account known before any login (the lobby's data file). False with a reason, and nothing
    // added, when its id is not above 0, its login account is empty, or either is taken.
    bool Add(VServerAccount account, std::string* error = nullptr);
    VServerAccount* Find(const std::string& login);
    VServerAccount* Find(int32_t id);
    std::deque<VServerAccount>& All() { return mAccounts; }
    const std::deque<VServerAccount>& All() const { return mAccounts; }
    // A fresh id that no account has nor will have (for the bots' seats).
    int32_t NewId() { return mNextId++; }

    // The account a logged-in connection speaks for, or null (not logged in, or replaced by a newer
    // login of its account).
    VServerAccount* Session(Client& c);
    // The connection that speaks for the account, or null.
    Client* Connection(const VServerAccount& account);

    // Balances: false, and nothing changed or sent, when the new value would be below 0 or out of the
    // type's range. A change of 0 changes and sends nothing.
    bool AddGold(VServerAccount& account, int64_t delta);
    bool AddDiamonds(VServerAccount& account, int64_t delta);
    bool AddTickets(VServerAccount& account, int64_t delta);

    // The record, to the account's connection.
    void SendRecord(VServerAccount& account);
    // A packet to the account's connection, after what is queued for clients.
    template <class X>
    void Send(VServerAccount& account, const X& packet) {
        if (mPresence) mPresence->BeforeSend();
        if (Client* c = Connection(account)) mServer.Send(*c, packet);
    }

    void SetPresence(Presence* presence) { mPresence = presence; }

private:
    void OnLogin(Client& c, const std::string& login, const std::string& name);
    void OnClose(Client& c);
    void Release(VServerAccount& account, bool closed);
    VServerAccount& Insert(VServerAccount account);

    VLocalServer& mServer;
    std::deque<VServerAccount> mAccounts;  // stable addresses as accounts are added
    std::map<std::string, VServerAccount*> mByLogin;
    std::map<int32_t, VServerAccount*> mById;
    VServerAccount mStarting;
    int32_t mNextId = kFirstNewId;
    Presence* mPresence = nullptr;
};

// The text cut to at most `bytes` bytes without splitting a UTF-8 character.
std::string VCutText(const std::string& text, size_t bytes);
