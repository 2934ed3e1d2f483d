/*
 * Holds one record per player and ties it to the connection now playing it. The constructor hooks
 * into the server: a login finds or creates the account and binds it by storing the connection's
 * id in clientId, a close sets that back to 0, and a status request is answered from the bound
 * account. Both lookup maps point into mAccounts, so an indexed account must stay at its address.
 * Balance changes go through the Add methods, which refuse a bad result before touching the record
 * and then send the new total.
 */
#include "VServerAccounts.h"

#include <climits>

#include "Packets/VLoginPackets.h"
#include "Packets/VPlayerPackets.h"
#include "Packets/VTablePackets.h"

// Cuts UTF-8 text to at most the given number of bytes. With the bytes 61 C3 A9 and a limit of 2,
// text[2] is the continuation byte A9, so end steps back to 1 and only "a" is left.
std::string VCutText(const std::string& text, size_t bytes) {
    if (text.size() <= bytes) return text;
    size_t end = bytes;
    // Back off over continuation bytes so the cut falls before a character, not inside one.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

VServerAccounts::VServerAccounts(VLocalServer& server) : mServer(server) {
    VPlayerBaseData& b = mStarting.data.Base;
    b.Sex = 1;
    b.Gold = 200000;
    b.Ticket = 3;
    b.ExpUpgrade = 100;
    b.VipExpUpgrade = 100;
    mStarting.spinsLeft = 3;

    server.AddLoginListener(
        [this](Client& c, const CSPLogin& login) { OnLogin(c, login.Request.Account, login.Request.Name); });
    server.AddCloseListener([this](Client& c) { OnClose(c); });
    // The record goes out first, then the status, and the table only after a status of 1, which
    // also implies that mPresence is set.
    server.On<CSPUpdatePlayerStatus>([this](Client& c, const CSPUpdatePlayerStatus&) {
        VServerAccount* a = Session(c);
        if (!a) return;
        SendRecord(*a);
        SCPGameStatus status;
        status.Status = mPresence && mPresence->AtTable(*a) ? 1 : 0;
        Send(*a, status);
        if (status.Status == 1) mPresence->SendTable(*a);
    });
}

// Both keys are checked before Insert, which would otherwise repoint an existing map entry to the
// new account.
bool VServerAccounts::Add(VServerAccount account, std::string* error) {
    const int32_t id = account.Id();
    std::string why;
    if (account.account.empty() || id <= 0)
        why = "an account needs a login account and an id above 0";
    else if (mByLogin.count(account.account))
        why = "the account of player " + std::to_string(id) + " comes twice";
    else if (mById.count(id))
        why = "the id " + std::to_string(id) + " comes twice";
    if (!why.empty()) {
        if (error) *error = why;
        return false;
    }
    // A new account starts unbound, whatever the caller left in this field.
    account.clientId = 0;
    Insert(std::move(account));
    return true;
}

VServerAccount& VServerAccounts::Insert(VServerAccount account) {
    mAccounts.push_back(std::move(account));
    VServerAccount& a = mAccounts.back();
    mByLogin[a.account] = &a;
    mById[a.Id()] = &a;
    // Keeps mNextId above the ids taken: inserting 500 while it is 500 or less makes it 501.
    // INT32_MAX is left out because adding one would overflow.
    if (a.Id() >= mNextId && a.Id() < INT32_MAX) mNextId = a.Id() + 1;
    return a;
}

VServerAccount* VServerAccounts::Find(const std::string& login) {
    auto it = mByLogin.find(login);
    return it == mByLogin.end() ? nullptr : it->second;
}

VServerAccount* VServerAccounts::Find(int32_t id) {
    auto it = mById.find(id);
    return it == mById.end() ? nullptr : it->second;
}

// The id comparison turns away an older connection that is still logged in to an account a newer
// one has taken over.
VServerAccount* VServerAccounts::Session(Client& c) {
    if (!c.loggedIn) return nullptr;
    VServerAccount* a = Find(c.account);
    return a != nullptr && a->clientId == c.id ? a : nullptr;
}

// 0 can mean "no connection" because the server numbers its clients from 1.
VServerAccounts::Client* VServerAccounts::Connection(const VServerAccount& account) {
    return account.clientId == 0 ? nullptr : mServer.FindClient(account.clientId);
}

void VServerAccounts::SendRecord(VServerAccount& account) {
    SCPPlayerData packet;
    packet.Data = account.data;
    Send(account, packet);
}

// An overflow or a negative result returns false with the balance unchanged: 200000 with a delta
// of -200001 would give -1. A delta of 0 on a valid balance succeeds without sending a packet.
bool VServerAccounts::AddGold(VServerAccount& account, int64_t delta) {
    int64_t& gold = account.data.Base.Gold;
    int64_t after = 0;
    if (__builtin_add_overflow(gold, delta, &after) || after < 0) return false;
    if (delta == 0) return true;
    gold = after;
    SCPPlayerGoldUpdate update;
    update.Gold = gold;
    Send(account, update);
    return true;
}

bool VServerAccounts::AddDiamonds(VServerAccount& account, int64_t delta) {
    int64_t& diamonds = account.data.Base.Diamond;
    int64_t after = 0;
    if (__builtin_add_overflow(diamonds, delta, &after) || after < 0) return false;
    if (delta == 0) return true;
    diamonds = after;
    SCPPlayerDiamondUpdate update;
    update.Diamond = diamonds;
    Send(account, update);
    return true;
}

bool VServerAccounts::AddTickets(VServerAccount& account, int64_t delta) {
    int32_t& tickets = account.data.Base.Ticket;
    int64_t after = 0;
    // The sum is made in 64 bits and checked before it is narrowed: 3 tickets plus 2147483645 is
    // one more than INT32_MAX and is refused.
    if (__builtin_add_overflow(static_cast<int64_t>(tickets), delta, &after) || after < 0 ||
        after > INT32_MAX)
        return false;
    if (delta == 0) return true;
    tickets = static_cast<int32_t>(after);
    SCPPlayerTicketUpdate update;
    update.Ticket = tickets;
    Send(account, update);
    return true;
}

// The account is unbound before mPresence is told, so Released sees it without a connection. The
// flag is true when the connection closed and false when it moved to another account.
void VServerAccounts::Release(VServerAccount& account, bool closed) {
    account.clientId = 0;
    if (mPresence) mPresence->Released(account, closed);
}

void VServerAccounts::OnLogin(Client& c, const std::string& login, const std::string& name) {
    // A connection speaks for one account: one it logged in as before lets go.
    for (VServerAccount& other : mAccounts) {
        if (other.clientId == c.id && other.account != login) Release(other, false);
    }
    VServerAccount* a = Find(login);
    if (a == nullptr) {
        VServerAccount fresh = mStarting;
        fresh.account = login;
        // The id must be set before the fallback name and Insert, since both use it.
        fresh.data.Base.AccountId = NewId();
        fresh.data.Base.Name = VCutText(name, kMaxNameBytes);
        if (fresh.data.Base.Name.empty()) fresh.data.Base.Name = "Guest " + std::to_string(fresh.Id());
        a = &Insert(std::move(fresh));
    }
    // A second login of the account takes over its place (a table included); the older connection
    // already heard that it was replaced.
    a->clientId = c.id;
    SendRecord(*a);
}

void VServerAccounts::OnClose(Client& c) {
    for (VServerAccount& a : mAccounts) {
        // Matching on clientId spares an account that was taken over: if client 7 replaced client
        // 4, the close of 4 matches nothing and 7 stays bound.
        if (a.clientId == c.id) Release(a, true);
    }
}
