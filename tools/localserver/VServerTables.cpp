/*
 * Keeps the open tables by room id and stands between them, the clients and the gold. A packet
 * handler resolves the sender to an account, finds its table through the room id stored in the
 * player's record, and calls the table, which queues what it has to say; Flush then sends the
 * queued packets to the connected accounts. The tables call back here as their Bank when chips are
 * bought or cashed out, so gold leaves an account or a bot before it becomes chips and returns
 * when the seat is given up. A ticker advances the tables' clocks between requests. A table whose
 * last human leaves is erased, so its queue has to be flushed first and table pointers looked up
 * again afterwards.
 */
#include "VServerTables.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "Packets/VHandPackets.h"
#include "Packets/VPlayerPackets.h"
#include "Packets/VTablePackets.h"
#include "VClock.h"

namespace {

// Measures a packet by writing it to a scratch stream. The chat handlers compare the result with
// kVMaxPacketLength before they relay.
template <class X>
unsigned int EncodedSize(const X& packet) {
    VByteStream s;
    packet.toStream(s);
    return s.Size();
}

// Accepts a decimal number only when it fills the whole string and lies in lo..hi. "12x" stops at
// the x and is refused, and errno catches values too big for a long long. On failure out keeps its
// old value.
bool ParseWhole(const std::string& text, long long lo, long long hi, long long& out) {
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // An empty string needs its own test: strtoll leaves end on the terminator, so the check of
    // *end alone would let it through as 0.
    if (text.empty() || errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

}  // namespace

VServerTables::VServerTables(VLocalServer& server, VServerConfig config)
    : mServer(server), mAccounts(server.Accounts()), mConfig(std::move(config)) {
    // Read from mConfig, since the parameter has been moved from by now.
    mAccounts.Starting().data.Base.Gold = mConfig.startGold;
    mAccounts.Starting().data.Base.Ticket = mConfig.startTickets;
    mAccounts.SetPresence(this);
    Register();
}

VServerTables::~VServerTables() {
    // Unregisters this object, so the accounts do not keep a pointer to it once it is gone.
    mAccounts.SetPresence(nullptr);
}

// Null when no such table is open. Handlers pass a player's roomId straight in, where 0 means at
// no table, and rely on getting null back. The pointer holds until the table is erased from
// mTables.
VServerTable* VServerTables::FindTable(int32_t roomId) {
    auto it = mTables.find(roomId);
    return it == mTables.end() ? nullptr : it->second.get();
}

// Gold the bot holds away from the table; chips in front of it were already subtracted. -1 means
// no such bot, as 0 is a possible balance.
int64_t VServerTables::BotGold(int32_t id) const {
    auto bot = mBots.find(id);
    return bot == mBots.end() ? -1 : bot->second.gold;
}

std::vector<int32_t> VServerTables::RoomIds() const {
    std::vector<int32_t> ids;
    for (const auto& t : mTables) ids.push_back(t.first);
    return ids;
}

void VServerTables::SetRecorder(Recorder recorder) {
    mRecorder = std::move(recorder);
    // Tables already open are switched here, later ones in OpenTable. An empty recorder turns the
    // recording off.
    for (auto& t : mTables) t.second->RecordViews(static_cast<bool>(mRecorder));
}

// ---- plumbing ----

VServerAccount* VServerTables::Session(Client& c) {
    // The handlers take the null as the end of the request: they return without sending an answer.
    if (!c.loggedIn) {
        mServer.Log("table request from #" + std::to_string(c.id) + " before a login: ignored");
        return nullptr;
    }
    return mAccounts.Session(c);
}

// Empties the outbox of every table, not just the one the current request touched, so one call at
// the end of a handler is enough.
void VServerTables::Flush() {
    for (auto& entry : mTables) {
        VServerTable& table = *entry.second;
        if (!table.HasMessages()) continue;
        for (const VTableMessage& m : table.TakeMessages()) {
            VServerAccount* a = mAccounts.Find(m.account);
            Client* c = a ? mAccounts.Connection(*a) : nullptr;
            // A message for an account without a connection is dropped, not kept for later;
            // SendTable gives a full snapshot instead.
            if (c == nullptr) continue;
            // The view is there only if recording was on when the packet was made, so packets
            // queued earlier are sent without being recorded.
            if (mRecorder && m.view) mRecorder(c->id, *m.packet, *m.view);
            mServer.Send(*c, *m.packet, *m.text);
        }
    }
}

void VServerTables::Tick() {
    // Advance may call back into TakeChips, CashOut and Busted. None of them adds or erases a
    // table, which keeps this loop over mTables valid; a callback that did so would break it.
    for (auto& entry : mTables) entry.second->Advance();
    Flush();
}

// Needs both a room id in the player's record and an open table under that id, so a stale id does
// not count.
bool VServerTables::AtTable(const VServerAccount& account) const {
    auto p = mPlayers.find(account.Id());
    return p != mPlayers.end() && p->second.roomId != 0 && mTables.count(p->second.roomId) != 0;
}

void VServerTables::SendTable(VServerAccount& account) {
    VServerTable* t = FindTable(PlayerOf(account).roomId);
    if (t == nullptr) return;
    // The whole table again, as it stands mid-hand.
    SCPTexasGameTableSnapshot snapshot;
    snapshot.Snapshot = t->Snapshot(account.Id());
    // Goes through the table's outbox rather than straight to the client, so it keeps its place
    // among packets the table has already queued.
    t->PostTo(account.Id(), snapshot);
    Flush();
}

// Takes an account off its table. With closed false it is an ordinary leave; with closed true the
// others at the table are also told that the seat's player disconnected.
void VServerTables::Released(VServerAccount& a, bool closed) {
    Player& p = PlayerOf(a);
    if (!closed) {
        LeaveTable(a);
        return;
    }
    if (p.roomId == 0) return;
    const int32_t room = p.roomId;
    if (VServerTable* t = FindTable(room)) {
        // The seat has to be read before Leave, which stands the player up; afterwards SeatOf
        // would give -1.
        const int slot = t->SeatOf(a.Id());
        t->Leave(a.Id());
        // Posted after Leave, so it reaches only those who remain. Somebody who was just watching
        // has no slot and goes without this packet.
        if (slot >= 0) {
            SCPPlayerLeave gone;
            gone.Slot = slot;
            gone.Reason = 3;  // disconnected
            t->PostAll(gone);
        }
    }
    p.roomId = 0;
    Flush();
    // Members are humans only, so a table where just bots are left is erased too. This comes after
    // Flush because the outbox goes with the table.
    VServerTable* t = FindTable(room);
    if (t && t->Members().empty()) mTables.erase(room);
}

// ---- money ----

int64_t VServerTables::TakeChips(VServerTable&, int32_t account, int64_t wanted) {
    if (wanted <= 0) return 0;
    auto bot = mBots.find(account);
    // Bots have their gold in mBots and not in an account. A short balance gives a part: wanted
    // 2000 with 500 left takes 500.
    if (bot != mBots.end()) {
        const int64_t got = std::min(wanted, bot->second.gold);
        bot->second.gold -= got;
        return got;
    }
    VServerAccount* a = mAccounts.Find(account);
    if (a == nullptr) return 0;
    const int64_t got = std::min(wanted, a->data.Base.Gold);
    // Chips are reported only when the debit went through; otherwise the table would play with
    // chips nobody paid for.
    return got > 0 && mAccounts.AddGold(*a, -got) ? got : 0;
}

// The reverse of TakeChips: the chips of a seat that is given up go back to the bot's gold or to
// the account.
void VServerTables::CashOut(VServerTable&, int32_t account, int64_t chips) {
    if (chips <= 0) return;
    auto bot = mBots.find(account);
    if (bot != mBots.end()) {
        bot->second.gold += chips;
        return;
    }
    VServerAccount* a = mAccounts.Find(account);
    if (a != nullptr && !mAccounts.AddGold(*a, chips)) {
        mServer.Log("cash-out of " + std::to_string(chips) + " to " + std::to_string(account) +
                    " refused: the gold would overflow");
    }
}

void VServerTables::Busted(VServerTable& table, int32_t account) {
    VServerAccount* a = mAccounts.Find(account);
    if (a == nullptr) return;
    // Offered before the stand-up, so the client knows relief is coming when it loses the seat.
    const Player& p = PlayerOf(*a);
    // This is only the offer. The relief is counted and paid when the client asks for it with
    // CSPGetBrokeSupply, which repeats both tests.
    if (Broke(*a) && p.reliefsTaken < mConfig.reliefCount) {
        SCPBrokeSupplyNotify offer;
        offer.SupplyGold = mConfig.reliefGold;
        offer.BrokeSupplyNum = p.reliefsTaken;
        offer.BrokeSupplyMaxNum = mConfig.reliefCount;
        table.PostTo(account, offer);
    }
}

// Compares gold and table chips together with reliefBelow, so a player whose gold is 0 but who has
// 5000 chips in front of him counts as having 5000.
bool VServerTables::Broke(const VServerAccount& a) const {
    int64_t chips = 0;
    auto p = mPlayers.find(a.Id());
    if (p != mPlayers.end() && p->second.roomId != 0) {
        auto it = mTables.find(p->second.roomId);
        if (it != mTables.end()) {
            const VTableView v = it->second->View();
            for (const VTableSeatView& s : v.seats) {
                // The view still lists a seat that was left during the hand. Its player has stood
                // up, so its chips are not counted as his.
                if (s.player.accountId == a.Id() && !s.left) chips = s.chips;
            }
        }
    }
    return a.data.Base.Gold + chips < mConfig.reliefBelow;
}

// Chips to bring to a table: the wish, or the maximum when carry is 0 or less, held within the
// room's limits and then cut to the gold at hand. With limits 1000 and 4000, carry 6000 and gold
// 2500, the wish becomes 4000 and the result 2500. With gold 800 the result is 800, below the
// minimum, so callers must compare it with minBuyin.
int64_t VServerTables::BuyIn(int64_t carry, int64_t gold, const VRoomRules& room) {
    int64_t want = carry > 0 ? carry : room.maxBuyin;
    want = std::max<int64_t>(room.minBuyin, std::min<int64_t>(room.maxBuyin, want));
    return std::min(want, gold);
}

// ---- tables ----

VServerTable* VServerTables::OpenTable(const VRoomRules& room, int32_t owner) {
    // Null is the answer at the table limit, and callers have to handle it.
    if (static_cast<int>(mTables.size()) >= mConfig.maxTables) return nullptr;
    const int32_t id = mNextRoomId++;
    // Seed 0 is passed on as 0 because the table then picks a random one. Otherwise the id is
    // added, so tables differ but can be repeated: seed 100 gives table 1001 the seed 1101.
    const uint64_t seed = mSeed == 0 ? 0 : mSeed + static_cast<uint64_t>(id);
    auto table = std::make_unique<VServerTable>(id, room, mConfig.timing, seed, static_cast<Bank*>(this));
    table->RecordViews(static_cast<bool>(mRecorder));
    table->SetOwnerId(owner);
    table->SetSettledHook([this](const VServerTable& settled, int64_t potTotal) {
        mServer.Log(VSettledHandLine(settled, potTotal));
    });
    // Taken before the move, which leaves the unique_ptr empty. The table itself stays where it is
    // on the heap, so the reference remains good.
    VServerTable& t = *table;
    mTables[id] = std::move(table);
    for (int i = 0; i < room.bots; ++i) AddBot(t);
    mServer.Log("table " + std::to_string(id) + " opened: room " + std::to_string(room.id) + ", " +
                std::to_string(room.seats) + " seats, " + std::to_string(room.bots) + " bots" +
                (owner != 0 ? ", owner " + std::to_string(owner) : std::string()));
    return &t;
}

void VServerTables::AddBot(VServerTable& table) {
    const int slot = table.FirstFreeSeat();
    if (slot < 0) return;
    Bot bot;
    bot.id = mAccounts.NewId();
    bot.gold = mConfig.botGold;
    ++mBotsMade;
    if (!mConfig.bots.empty()) {
        // Names are handed out in turn and start over after the last, so with more bots than names
        // some share one.
        const VBotName& n = mConfig.bots[mNextBotName++ % mConfig.bots.size()];
        bot.name = n.name;
        bot.sex = n.sex;
    } else {
        bot.name = "Bot " + std::to_string(mBotsMade);
    }
    const VRoomRules& room = table.Room();
    const int64_t chips = BuyIn(0, bot.gold, room);
    // A bot that cannot pay the minimum is never stored or seated, though its id and name are used
    // up.
    if (chips < room.minBuyin) return;
    bot.gold -= chips;
    VTablePlayer p;
    p.accountId = bot.id;
    p.name = bot.name;
    p.sex = bot.sex;
    p.bot = true;
    // Stored before it sits down, since the table knows it by id only and its later rebuys look
    // the gold up in mBots.
    Bot& kept = mBots[bot.id] = bot;
    // A refused sit-down leaves the chips with the caller, so they go back to the stored copy. A
    // seated bot rebuys up to the room's maximum.
    if (table.SitDown(p, slot, chips, true, room.maxBuyin) != VServerTable::kSitOk) kept.gold += chips;
}

// Finds an unlocked table of the same room template with a free seat, or opens a new one with its
// bots. Tables with an owner are passed over even when unlocked; they are entered by room id. Null
// means that none fits and the table limit is reached.
VServerTable* VServerTables::FindSeatFor(const VRoomRules& room, int32_t exceptRoom) {
    for (auto& entry : mTables) {
        VServerTable& t = *entry.second;
        if (t.RoomId() == exceptRoom || t.Room().id != room.id || t.OwnerId() != 0 || t.Locked()) continue;
        if (t.FreeSeatCount() > 0) return &t;
    }
    return OpenTable(room, 0);
}

// Makes the account a watcher and queues its snapshot; sitting down is a separate request. It does
// not flush, so the caller must.
void VServerTables::JoinTable(VServerAccount& a, VServerTable& table) {
    PlayerOf(a).roomId = table.RoomId();
    table.Join(a.Id());
    SCPTexasGameTableSnapshot snapshot;
    snapshot.Snapshot = table.Snapshot(a.Id());
    table.PostTo(a.Id(), snapshot);
}

// Does nothing for a player at no table, so handlers call it without asking first. It may erase
// the table, after which pointers to it are invalid.
void VServerTables::LeaveTable(VServerAccount& a) {
    Player& p = PlayerOf(a);
    if (p.roomId == 0) return;
    const int32_t room = p.roomId;
    p.roomId = 0;
    VServerTable* t = FindTable(room);
    if (t == nullptr) return;
    t->Leave(a.Id());
    // Before the erase below, or the packets still in the table's outbox would be lost with it.
    Flush();
    if (t->Members().empty()) {
        mServer.Log("table " + std::to_string(room) + " closed: nobody left");
        mTables.erase(room);
    }
}

void VServerTables::CloseTable(int32_t roomId, int8_t reason) {
    VServerTable* t = FindTable(roomId);
    if (t == nullptr) return;
    // A copy, because Leave changes the table's own member list while the second loop runs.
    const std::vector<int32_t> members = t->Members();
    // Everybody is told first, while the seats are still held and SeatOf gives each one's own
    // slot. Only then do they leave, which returns their chips.
    for (int32_t id : members) {
        SCPPlayerLeave gone;
        gone.Slot = t->SeatOf(id);
        gone.Reason = reason;
        t->PostTo(id, gone);
    }
    for (int32_t id : members) {
        t->Leave(id);
        auto p = mPlayers.find(id);
        if (p != mPlayers.end()) p->second.roomId = 0;
    }
    Flush();
    mTables.erase(roomId);
    mServer.Log("table " + std::to_string(roomId) + " closed on command");
}

// Moves gold into a seat. The slot is checked before the money, so a bad or taken seat costs
// nothing. With answer false the result is not sent to the client.
void VServerTables::Seat(VServerTable& table, VServerAccount& a, int slot, bool answer) {
    const VRoomRules& room = table.Room();
    const Player& player = PlayerOf(a);
    SCPTexasPlayerSitDownResponse response;
    response.Slot = slot;
    if (slot < 0 || slot >= room.seats || table.SeatOf(a.Id()) >= 0) {
        response.Result = VServerTable::kSitRefused;
    } else if (!table.SeatFree(slot)) {
        response.Result = VServerTable::kSitTaken;
    } else {
        const int64_t chips = BuyIn(player.carry, a.data.Base.Gold, room);
        // The order matters: the account is charged only when the chips reach the minimum.
        if (chips < room.minBuyin || !mAccounts.AddGold(a, -chips)) {
            response.Result = VServerTable::kSitNoChips;
        } else {
            VTablePlayer p;
            p.accountId = a.Id();
            p.name = a.data.Base.Name;
            p.icon = a.data.Base.Icon;
            p.sex = a.data.Base.Sex;
            p.vipLevel = a.data.Base.VipLevel;
            // The rebuy target is what the player actually sat down with. With carry 3000 but only
            // 2500 gold, he sits with 2500 and rebuys to 2500 until a new setting arrives.
            const int64_t rebuyTo = std::max<int64_t>(room.minBuyin, std::min<int64_t>(room.maxBuyin, chips));
            response.Result = table.SitDown(p, slot, chips, player.autoRebuy, rebuyTo);
            // The gold was taken before the table was asked, so a refusal has to give it back.
            if (response.Result != VServerTable::kSitOk) mAccounts.AddGold(a, chips);
        }
    }
    if (answer) SendTo(a, response);
}

// A cost of 0 or less is free and leaves the account alone. The handlers compare the balance with
// the cost beforehand and do not look at the result.
bool VServerTables::PayTickets(VServerAccount& a, int32_t cost) {
    return cost <= 0 || mAccounts.AddTickets(a, -static_cast<int64_t>(cost));
}

// ---- packets ----

void VServerTables::Register() {
    // Count-downs, bots and time-outs move only through this ticker; without it a table would
    // stand still between requests.
    mServer.AddTicker([this] { Tick(); });
    mServer.AddCommand("table-seed",
                       [this](const std::vector<std::string>& w, std::string& e) { return Command(w, e); });
    mServer.AddCommand("tables",
                       [this](const std::vector<std::string>& w, std::string& e) { return Command(w, e); });
    mServer.AddCommand("close-table",
                       [this](const std::vector<std::string>& w, std::string& e) { return Command(w, e); });

    mServer.On<CSPRoomTemplateList>([this](Client& c, const CSPRoomTemplateList&) {
        VServerAccount* a = Session(c);
        if (!a) return;
        SCPRoomTemplateList list;
        // Lists the configured rooms, whether or not a table of that kind is open.
        for (const VRoomRules& r : mConfig.rooms) {
            VRoomTemplate t;
            t.RoomTplId = static_cast<uint32_t>(r.id);
            t.BigBlind = r.bigBlind;
            t.MinBuyin = r.minBuyin;
            t.MaxBuyin = r.maxBuyin;
            t.MaxPlayerNum = r.seats;
            list.Templates.push_back(t);
        }
        SendTo(*a, list);
    });

    mServer.On<CSPPlayerGameEnter>([this](Client& c, const CSPPlayerGameEnter& p) {
        VServerAccount* a = Session(c);
        if (!a) return;
        SCPPlayerGameEnterResponse answer;
        const VRoomRules* room = mConfig.FindRoom(p.RoomTplId);
        // Tested before anything is changed, so an unknown template leaves the player at his
        // present table.
        if (room == nullptr) {
            answer.Result = 1;
            SendTo(*a, answer);
            return;
        }
        PlayerOf(*a).autoRebuy = p.AutoRebuy;
        PlayerOf(*a).carry = p.Buyin;
        // Leaving comes before the gold check because it cashes out the seat: a player with 200
        // gold and 3000 chips is then judged by 3200. If the entry fails after this point, he is
        // at no table.
        LeaveTable(*a);
        VServerTable* t = nullptr;
        if (a->data.Base.Gold < room->minBuyin) {
            answer.Result = 4;
        } else if ((t = FindSeatFor(*room, 0)) == nullptr) {
            answer.Result = 2;
        }
        // Sent before JoinTable queues the snapshot. On a refusal t is null and only the answer
        // goes out.
        SendTo(*a, answer);
        if (t) JoinTable(*a, *t);
        Flush();
    });

    mServer.On<CSPPlayerGameEnterEx>([this](Client& c, const CSPPlayerGameEnterEx& p) {
        VServerAccount* a = Session(c);
        if (!a) return;
        SCPPlayerGameEnterResponse answer;
        VServerTable* t = FindTable(p.RoomId);
        // Each refusal in this chain keeps the player where he is, as LeaveTable runs only in the
        // last branch. A lock does not stop the owner, but a full table turns everybody away, even
        // those who would just watch. Gold is not checked until somebody sits down.
        if (t == nullptr) {
            answer.Result = 2;
        } else if (PlayerOf(*a).roomId == p.RoomId) {
            answer.Result = 0;  // already there: the snapshot again
        } else if (t->Locked() && t->OwnerId() != a->Id()) {
            answer.Result = 6;
        } else if (t->FreeSeatCount() == 0) {
            answer.Result = 3;
        } else {
            LeaveTable(*a);
            t = FindTable(p.RoomId);  // leaving may have closed tables, never this one (it has players)
        }
        SendTo(*a, answer);
        if (answer.Result == 0 && t) JoinTable(*a, *t);
        Flush();
    });

    mServer.On<CSPPlayerCreateGame>([this](Client& c, const CSPPlayerCreateGame& p) {
        VServerAccount* a = Session(c);
        if (!a) return;
        SCPPlayerCreateGameResponse answer;
        const VRoomRules* room = mConfig.FindRoom(p.RoomTplId);
        // Judged by gold alone while the player is still at his old table, so chips in front of
        // him do not count here.
        if (room == nullptr || a->data.Base.Ticket < mConfig.ticketsCreate ||
            a->data.Base.Gold < room->minBuyin) {
            answer.Result = 1;
        } else if (static_cast<int>(mTables.size()) >= mConfig.maxTables) {
            answer.Result = 2;
        }
        if (answer.Result != 0) {
            SendTo(*a, answer);
            return;
        }
        PlayerOf(*a).autoRebuy = p.AutoRebuy;
        PlayerOf(*a).carry = p.Buyin;
        LeaveTable(*a);
        VServerTable* t = OpenTable(*room, a->Id());
        if (t == nullptr) {
            answer.Result = 2;
            SendTo(*a, answer);
            return;
        }
        // Paid only once the table exists, so a failed opening costs no tickets.
        PayTickets(*a, mConfig.ticketsCreate);
        SendTo(*a, answer);
        JoinTable(*a, *t);
        Flush();
    });

    mServer.On<CSPPlayerChangeGame>([this](Client& c, const CSPPlayerChangeGame&) {
        VServerAccount* a = Session(c);
        if (!a) return;
        Player& me = PlayerOf(*a);
        SCPPlayerChangeGameResponse answer;
        VServerTable* current = FindTable(me.roomId);
        const int64_t now = VClock::NowNanos();
        if (current == nullptr) {
            answer.Result = 1;
            SendTo(*a, answer);
            return;
        }
        // A negative time means the player has not changed tables yet. With a wait of 5 seconds
        // after a change at second 10, a request at 14 is refused and one at 15 goes through.
        if (me.lastChangeNanos >= 0 &&
            now - me.lastChangeNanos < static_cast<int64_t>(mConfig.changeTableSeconds) * 1000000000) {
            answer.Result = 2;
            SendTo(*a, answer);
            return;
        }
        const VRoomRules room = current->Room();
        const int32_t from = current->RoomId();
        // The new table is found before the old one is left, so a failed search does not cost the
        // player his seat.
        VServerTable* next = FindSeatFor(room, from);
        if (next == nullptr) {
            answer.Result = 1;
            SendTo(*a, answer);
            return;
        }
        // The id is kept and looked up again below, because leaving can erase a table.
        const int32_t to = next->RoomId();
        LeaveTable(*a);
        // Only a completed change starts the wait; refused requests do not prolong it.
        me.lastChangeNanos = now;
        SendTo(*a, answer);
        if (VServerTable* t = FindTable(to)) JoinTable(*a, *t);
        Flush();
    });

    mServer.On<CSPPlayerGameLeave>([this](Client& c, const CSPPlayerGameLeave&) {
        VServerAccount* a = Session(c);
        if (!a) return;
        // LeaveTable flushes by itself, so no Flush follows. The answer is sent even if the player
        // was at no table.
        LeaveTable(*a);
        SendTo(*a, SCPPlayerGameLeaveResponse());
    });

    mServer.On<CSPTexasPlayerSitDown>([this](Client& c, const CSPTexasPlayerSitDown& p) {
        VServerAccount* a = Session(c);
        if (!a) return;
        VServerTable* t = FindTable(PlayerOf(*a).roomId);
        if (t == nullptr) {
            SCPTexasPlayerSitDownResponse answer;
            answer.Result = VServerTable::kSitRefused;
            answer.Slot = p.Slot;
            SendTo(*a, answer);
            return;
        }
        Seat(*t, *a, p.Slot, true);
        Flush();
    });

    mServer.On<CSPTexasPlayerStandUp>([this](Client& c, const CSPTexasPlayerStandUp&) {
        VServerAccount* a = Session(c);
        if (!a) return;
        VServerTable* t = FindTable(PlayerOf(*a).roomId);
        // A refused stand-up is only logged; the client gets no answer packet.
        if (t == nullptr || !t->StandUp(a->Id(), VServerTable::kStandAsked)) {
            mServer.Log("stand-up of #" + std::to_string(c.id) + " refused: not seated");
        }
        Flush();
    });

    mServer.On<CSPTexasUpdateSetting>([this](Client& c, const CSPTexasUpdateSetting& p) {
        VServerAccount* a = Session(c);
        if (!a) return;
        Player& me = PlayerOf(*a);
        // Remembered for the next sit-down and also applied to the present table, with the target
        // held within that room's limits.
        me.autoRebuy = p.AutoRebuy;
        me.carry = p.ChipCarriedSetting;
        if (VServerTable* t = FindTable(me.roomId)) {
            const VRoomRules& room = t->Room();
            const int64_t to = std::max<int64_t>(room.minBuyin, std::min<int64_t>(room.maxBuyin, me.carry));
            t->SetRebuy(a->Id(), me.autoRebuy, to);
        }
        SendTo(*a, SCPTexasUpdateSettingResponse());
    });

    // Common path of the four betting requests. The table decides whether the move is allowed; a
    // refusal goes to the log with the table's reason and not to the client. The name serves the
    // log only.
    auto act = [this](Client& c, VTableAction action, int64_t amount, const char* name) {
        VServerAccount* a = Session(c);
        if (!a) return;
        VServerTable* t = FindTable(PlayerOf(*a).roomId);
        std::string why;
        if (t == nullptr) why = "not at a table";
        if (t == nullptr || !t->Act(a->Id(), action, amount, &why))
            mServer.Log(std::string(name) + " of #" + std::to_string(c.id) + " refused: " + why);
        Flush();
    };
    mServer.On<CSPTexasCall>(
        [act](Client& c, const CSPTexasCall&) { act(c, VTableAction::Call, 0, "call"); });
    mServer.On<CSPTexasCheck>(
        [act](Client& c, const CSPTexasCheck&) { act(c, VTableAction::Check, 0, "check"); });
    mServer.On<CSPTexasFold>(
        [act](Client& c, const CSPTexasFold&) { act(c, VTableAction::Fold, 0, "fold"); });
    // Bet is the amount the highest bet goes up by, not the new total: with a highest bet of 100,
    // a Bet of 50 makes it 150.
    mServer.On<CSPTexasRaise>(
        [act](Client& c, const CSPTexasRaise& p) { act(c, VTableAction::Raise, p.Bet, "raise"); });

    // Chat: from a seat only, while the table's chat switch is on; the relay goes to everybody at the
    // table, the sender included, and must stay one packet.
    auto chatSeat = [this](Client& c, const char* what, VServerAccount*& a, VServerTable*& t) {
        // Fills in the caller's account and table and returns the sender's slot. -1 means the
        // request is finished and, where there is a reason, already logged; from 0 up, both
        // pointers are set.
        a = Session(c);
        if (!a) return -1;
        t = FindTable(PlayerOf(*a).roomId);
        const int slot = t ? t->SeatOf(a->Id()) : -1;
        std::string why;
        if (t == nullptr)
            why = "not at a table";
        else if (slot < 0)
            why = "not seated";
        else if (!t->ChatFlag())
            why = "the table's chat is switched off";
        if (!why.empty()) {
            mServer.Log(std::string(what) + " of #" + std::to_string(c.id) + " dropped: " + why);
            return -1;
        }
        return slot;
    };
    mServer.On<CSPChatText>([this, chatSeat](Client& c, const CSPChatText& p) {
        VServerAccount* a = nullptr;
        VServerTable* t = nullptr;
        const int slot = chatSeat(c, "chat text", a, t);
        if (slot < 0) return;
        // -1 marks free text, 0 to 7 a quick text.
        if (p.TextIndex < -1 || p.TextIndex > 7) {
            mServer.Log("chat text of #" + std::to_string(c.id) + " dropped: no quick text " +
                        std::to_string(p.TextIndex));
            return;
        }
        SCPChatText relay;
        relay.Slot = slot;
        relay.TextIndex = p.TextIndex;
        // Text sent along with a quick-text index is not passed on.
        if (p.TextIndex == -1) relay.Text = p.Text;
        relay.Sex = a->data.Base.Sex;
        // The relay is measured, not the request, since the two do not carry the same fields.
        if (EncodedSize(relay) > kVMaxPacketLength) {
            mServer.Log("chat text of #" + std::to_string(c.id) + " dropped: too long to relay");
            return;
        }
        t->PostAll(relay);
        Flush();
    });
    mServer.On<CSPChatFace>([this, chatSeat](Client& c, const CSPChatFace& p) {
        VServerAccount* a = nullptr;
        VServerTable* t = nullptr;
        const int slot = chatSeat(c, "face", a, t);
        if (slot < 0) return;
        SCPChatFace relay;
        relay.Slot = slot;
        relay.FaceId = p.FaceId;
        if (EncodedSize(relay) > kVMaxPacketLength) {
            mServer.Log("face of #" + std::to_string(c.id) + " dropped: too long to relay");
            return;
        }
        t->PostAll(relay);
        Flush();
    });
    mServer.On<CSPEmoji>([this, chatSeat](Client& c, const CSPEmoji& p) {
        VServerAccount* a = nullptr;
        VServerTable* t = nullptr;
        const int slot = chatSeat(c, "emoji", a, t);
        if (slot < 0) return;
        // Only the range is checked, so the target may be an empty seat or the sender's own.
        if (p.TargetSlot < 0 || p.TargetSlot >= t->Room().seats) {
            mServer.Log("emoji of #" + std::to_string(c.id) + " dropped: no seat " +
                        std::to_string(p.TargetSlot));
            return;
        }
        SCPEmoji relay;
        relay.Slot = slot;
        relay.TargetSlot = p.TargetSlot;
        relay.EmojiId = p.EmojiId;
        t->PostAll(relay);
        Flush();
    });
    mServer.On<CSPChatVoice>([this, chatSeat](Client& c, const CSPChatVoice& p) {
        VServerAccount* a = nullptr;
        VServerTable* t = nullptr;
        const int slot = chatSeat(c, "voice clip", a, t);
        if (slot < 0) return;
        const size_t size = p.Content.size() + p.FileName.size();
        // The cap covers clip and file name together: with a cap of 60000, a clip of 59990 bytes
        // and a name of 20 are dropped. FitsRelay has to agree as well.
        if (size > mConfig.voiceBytes || !p.FitsRelay()) {
            mServer.Log("voice clip of #" + std::to_string(c.id) + " dropped: " + std::to_string(size) +
                        " bytes of clip and name, the cap is " + std::to_string(mConfig.voiceBytes));
            return;
        }
        SCPChatVoice relay;
        relay.Content = p.Content;
        relay.FileName = p.FileName;
        relay.Slot = slot;
        relay.Seconds = p.Seconds;
        t->PostAll(relay);
        Flush();
    });

    // The owner's switches: the new value goes to everybody at the table; a refusal to the owner only.
    mServer.On<CSPLockRoom>([this](Client& c, const CSPLockRoom& p) {
        VServerAccount* a = Session(c);
        if (!a) return;
        VServerTable* t = FindTable(PlayerOf(*a).roomId);
        SCPLockRoomResponse answer;
        // A refusal carries the unchanged switch, or false when there is no table.
        answer.Locked = t ? t->Locked() : false;
        if (t == nullptr || t->OwnerId() != a->Id()) {
            answer.Result = 1;
        } else if (p.Locked && !t->Locked() && a->data.Base.Ticket < mConfig.ticketsLock) {
            answer.Result = 2;
        }
        if (answer.Result != 0) {
            SendTo(*a, answer);
            return;
        }
        // Has to come before SetLocked, as the test needs the old state to tell whether there is
        // something to pay.
        if (p.Locked && !t->Locked()) PayTickets(*a, mConfig.ticketsLock);
        t->SetLocked(p.Locked);
        answer.Locked = p.Locked;
        t->PostAll(answer);
        Flush();
    });
    mServer.On<CSPEnableChat>([this](Client& c, const CSPEnableChat& p) {
        VServerAccount* a = Session(c);
        if (!a) return;
        VServerTable* t = FindTable(PlayerOf(*a).roomId);
        SCPEnableChatResponse answer;
        answer.ChatFlag = t ? t->ChatFlag() : false;
        if (t == nullptr || t->OwnerId() != a->Id()) {
            answer.Result = 1;
        } else if (p.ChatFlag && !t->ChatFlag() && a->data.Base.Ticket < mConfig.ticketsChat) {
            answer.Result = 2;
        }
        if (answer.Result != 0) {
            SendTo(*a, answer);
            return;
        }
        // Paid before SetChatFlag for the same reason as the lock: afterwards the old value is
        // gone.
        if (p.ChatFlag && !t->ChatFlag()) PayTickets(*a, mConfig.ticketsChat);
        t->SetChatFlag(p.ChatFlag);
        answer.ChatFlag = p.ChatFlag;
        t->PostAll(answer);
        Flush();
    });

    mServer.On<CSPGetBrokeSupply>([this](Client& c, const CSPGetBrokeSupply&) {
        VServerAccount* a = Session(c);
        if (!a) return;
        SCPGetBrokeSupplyResponse answer;
        Player& p = PlayerOf(*a);
        // Adding the gold comes last in the chain, so it happens only when the player is broke and
        // has reliefs left. The count goes up only if the gold was really added.
        if (!Broke(*a) || p.reliefsTaken >= mConfig.reliefCount ||
            !mAccounts.AddGold(*a, mConfig.reliefGold)) {
            answer.Result = 1;
        } else {
            ++p.reliefsTaken;
        }
        SendTo(*a, answer);
    });
}

// Serves all three registered commands and needs at least one word in w. A known command with
// wrong arguments falls through to the usage text.
bool VServerTables::Command(const std::vector<std::string>& w, std::string& error) {
    long long n = 0;
    if (w[0] == "table-seed" && w.size() == 2 && ParseWhole(w[1], 0, 1LL << 62, n)) {
        // Affects tables opened from now on; those already open keep their decks. 0 goes back to
        // random seeds.
        mSeed = static_cast<uint64_t>(n);
        return true;
    }
    if (w[0] == "tables" && w.size() == 1) {
        if (mTables.empty()) mServer.Log("tables: none");
        for (auto& entry : mTables) {
            const VTableView v = entry.second->View();
            std::ostringstream os;
            // "seated" also counts seats left during the running hand, and "watching" counts all
            // humans at the table, the seated ones included.
            os << "table " << v.roomId << ": room " << entry.second->Room().id << " state " << v.state
               << " hand " << v.handNumber << " seated " << v.seats.size() << "/" << v.seatCount
               << " watching " << entry.second->Members().size() << " chips " << v.ChipsOnTable();
            mServer.Log(os.str());
        }
        return true;
    }
    // The upper limit makes the casts to int32_t below exact.
    if (w[0] == "close-table" && w.size() == 2 && ParseWhole(w[1], 1, INT32_MAX, n)) {
        // Looked up first because CloseTable returns silently for an unknown id, and the command
        // should report it.
        if (FindTable(static_cast<int32_t>(n)) == nullptr) {
            error = "no table " + w[1];
            return false;
        }
        CloseTable(static_cast<int32_t>(n), 4);
        return true;
    }
    error = "usage: table-seed N | tables | close-table ID";
    return false;
}
