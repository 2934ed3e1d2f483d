/*
 * Answers the lobby's requests: profile changes, mail, friends, rankings, sign-in, the shop, the
 * wheel and the bank. LoadText fills the templates and a waiting list of players; Attach then
 * moves those players into the server's account store and registers one handler per packet, so
 * loading has to come before attaching. A handler first asks Session for the player, checks the
 * request, changes the record and sends its answer. Balance changes go to the store after that
 * answer, so the client sees the result first and the new balance second.
 */
#include "VServerLobby.h"

#include <tinyxml2.h>

#include <algorithm>
#include <climits>
#include <sstream>

#include "Packets/VLoginPackets.h"
#include "Packets/VMailRankPackets.h"
#include "Packets/VPlayerPackets.h"
#include "Packets/VShopPackets.h"
#include "Packets/VTablePackets.h"
#include "VClock.h"

namespace {

using tinyxml2::XMLElement;

constexpr size_t kMaxName = VServerAccounts::kMaxNameBytes;
constexpr size_t kMaxSignature = 128;
constexpr size_t kMaxFeedback = 2000;
// Cancelled orders stay in the player's list, so they count towards this limit too.
constexpr size_t kMaxBankOrders = 100;

// An attribute that is present but empty gives "", not the fallback. The fallback must not be
// null, as a string is built from it.
std::string Text(const XMLElement* e, const char* name, const char* fallback = "") {
    const char* v = e->Attribute(name);
    return v ? v : fallback;
}

// tinyxml2 returns the fallback both for a missing attribute and for one that is not a number, so
// neither stops the load; Int32 and Flag work the same way.
int64_t Int(const XMLElement* e, const char* name, int64_t fallback = 0) {
    return e->Int64Attribute(name, fallback);
}

int32_t Int32(const XMLElement* e, const char* name, int32_t fallback = 0) {
    return e->IntAttribute(name, fallback);
}

bool Flag(const XMLElement* e, const char* name, bool fallback = false) {
    return e->BoolAttribute(name, fallback);
}

// Splits at commas and skips empty parts: "100,,50" gives 100 and 50. A part that does not start
// with a number counts as 0, and a missing attribute gives an empty list.
std::vector<int32_t> IntList(const XMLElement* e, const char* name) {
    std::vector<int32_t> out;
    std::istringstream is(Text(e, name));
    std::string part;
    while (std::getline(is, part, ',')) {
        if (!part.empty()) out.push_back(static_cast<int32_t>(std::strtol(part.c_str(), nullptr, 10)));
    }
    return out;
}

int32_t Now() {
    return static_cast<int32_t>(VClock::NowSeconds());
}

bool IsWebAddress(const std::string& s) {
    return s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0;
}

// a + b, or false when it leaves the 64-bit range.
bool AddChecked(int64_t a, int64_t b, int64_t& out) {
    // The builtin reports overflow as true, hence the negation. On false, out holds the wrapped
    // sum and must not be used.
    return !__builtin_add_overflow(a, b, &out);
}

}  // namespace

// ---- data file ----

bool VServerLobby::Load(const std::string& path, std::string* error) {
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) {
        if (error) *error = "cannot read lobby data " + path + ": " + doc.ErrorStr();
        return false;
    }
    // The parsed file is printed back to text so that files and in-memory texts are read by the
    // same code in LoadText.
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    return LoadText(printer.CStr(), error);
}

// Everything is collected in locals and moved to the members at the end, so a failed load leaves
// the earlier data in place. A successful one replaces that data rather than adding to it.
bool VServerLobby::LoadText(const std::string& xml, std::string* error) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.c_str(), xml.size()) != tinyxml2::XML_SUCCESS) {
        if (error) *error = std::string("lobby data does not parse: ") + doc.ErrorStr();
        return false;
    }
    const XMLElement* root = doc.RootElement();
    if (!root || std::string(root->Name()) != "lobby") {
        if (error) *error = "lobby data: the root element must be <lobby>";
        return false;
    }
    Rules rules;
    std::deque<Player> players;
    std::vector<VSNGTemplate> sngs;
    std::vector<VVipLevelTemplate> vips;
    std::vector<Goods> goods;
    std::vector<VSignAward> signAwards;
    std::vector<VItem> signItems;
    std::vector<VLuckDrawAward> wheel;
    std::set<std::string> logins;
    std::set<int32_t> ids;

    for (const XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string tag = e->Name();
        if (tag == "rules") {
            rules.exchangeRate = Int32(e, "exchangeRate", rules.exchangeRate);
            // Clamped before the cast, because a negative number turned into size_t would be a
            // huge limit: "-1" gives 0 friends.
            rules.maxFriends = static_cast<size_t>(std::max<int64_t>(0, Int(e, "maxFriends", 50)));
            rules.bankMin = Int32(e, "bankMin", rules.bankMin);
            rules.bankOpen = Flag(e, "bankOpen", rules.bankOpen);
            rules.wheelThreshold = Int32(e, "wheelThreshold", rules.wheelThreshold);
            rules.wheelSpins = Int32(e, "wheelSpins", rules.wheelSpins);
            rules.emojiCost = Int32(e, "emojiCost", rules.emojiCost);
            // At least 1, so a ranking reply has room for the top row.
            rules.rankSize = static_cast<size_t>(std::max<int64_t>(1, Int(e, "rankSize", 20)));
        } else if (tag == "room") {
            // One list of rooms, the one the tables play: a room here would be a second.
            if (error)
                *error = "lobby data line " + std::to_string(e->GetLineNum()) +
                         ": <room> belongs in the table server's rooms file";
            return false;
        } else if (tag == "sng") {
            VSNGTemplate t;
            t.SngTplId = Int32(e, "id");
            t.GoldFee = Int32(e, "goldFee");
            t.DiamondFee = Int32(e, "diamondFee");
            t.GoldAwards = IntList(e, "goldAwards");
            t.DiamondAwards = IntList(e, "diamondAwards");
            t.MaxPlayerNum = Int32(e, "seats", 9);
            sngs.push_back(t);
        } else if (tag == "vip") {
            VVipLevelTemplate t;
            t.Level = Int32(e, "level");
            t.Price = Int32(e, "price");
            t.StayCost = Int32(e, "stayCost");
            t.RotateNum = Int32(e, "rotateNum");
            t.ExchangeRate = Int32(e, "exchangeRate");
            t.ExchangeBonus = Int32(e, "exchangeBonus");
            t.Days = Int32(e, "days");
            t.EmojiEnabled = Flag(e, "emoji");
            vips.push_back(t);
        } else if (tag == "goods") {
            Goods g;
            g.goods.ProductId = Text(e, "product");
            g.goods.Title = Text(e, "title");
            g.goods.IconName = Text(e, "icon");
            g.goods.Amount = Int32(e, "amount");
            g.goods.PriceText = Text(e, "price");
            // Goods default to kind 2, diamonds, whereas awards and items default to kind 1, gold.
            g.kind = Int32(e, "kind", 2);
            goods.push_back(g);
        } else if (tag == "signAward") {
            VSignAward a;
            a.Kind = Int32(e, "kind", 1);
            a.Count = Int32(e, "count");
            // The order in the file is the order of the days: CSPSign picks an award by its
            // position in this list.
            signAwards.push_back(a);
        } else if (tag == "signItem") {
            VItem i;
            i.Kind = Int32(e, "kind", 1);
            i.Count = Int(e, "count");
            signItems.push_back(i);
        } else if (tag == "wheelAward") {
            VLuckDrawAward a;
            a.AwardId = Int32(e, "id");
            a.Kind = Int32(e, "kind", 1);
            a.Count = Int32(e, "count");
            // The position matters here too, since the wheel hands out its awards in file order.
            wheel.push_back(a);
        } else if (tag == "player") {
            Player p;
            p.account = Text(e, "account");
            VPlayerBaseData& b = p.data.Base;
            b.AccountId = Int32(e, "id");
            // A player without a name is shown under the login account, which is why the account
            // is read first.
            b.Name = Text(e, "name", p.account.c_str());
            b.Icon = Text(e, "icon");
            b.Sex = static_cast<int8_t>(Int32(e, "sex", 1));
            b.Gold = Int(e, "gold");
            b.Diamond = Int(e, "diamond");
            b.Ticket = Int32(e, "ticket");
            b.Level = Int32(e, "level", 1);
            b.Exp = Int32(e, "exp");
            b.ExpUpgrade = Int32(e, "expUpgrade", 100);
            b.VipLevel = Int32(e, "vip");
            b.VipExp = Int32(e, "vipExp");
            b.VipExpUpgrade = Int32(e, "vipExpUpgrade", 100);
            b.FieldSign = Text(e, "sign");
            p.data.Statistics.MaxWin = Int(e, "maxWin");
            p.data.Statistics.WinTimes = Int32(e, "winTimes");
            p.data.Statistics.LoseTimes = Int32(e, "loseTimes");
            p.data.Sign.SignDays = Int32(e, "signDays");
            p.data.Sign.SignedToday = Flag(e, "signedToday");
            p.todayWin = Int(e, "todayWin");
            p.totalWin = Int(e, "totalWin");
            p.lastOnline = Int32(e, "lastOnline");
            // The default is the wheelSpins read so far, so a <rules> element affects the players
            // listed after it and not those before.
            p.spinsLeft = Int32(e, "spins", rules.wheelSpins);
            p.acceptInvites = Flag(e, "acceptInvites", true);
            // Children with a name not handled below are skipped without an error, unlike a
            // misplaced <room> at the top level.
            for (const XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
                const std::string child = c->Name();
                if (child == "friend") {
                    p.friends.push_back(Int32(c, "id"));
                } else if (child == "message") {
                    VMessageList m;
                    m.Id = Int32(c, "id");
                    m.Name = Text(c, "name");
                    m.Time = Int32(c, "time");
                    m.Type = Int32(c, "type", 1);
                    m.BigBlind = Int32(c, "bigBlind");
                    m.TableType = Int32(c, "tableType");
                    // Read as 64 bits and then narrowed, so a room id above 2147483647 still
                    // arrives as the same unsigned number.
                    m.RoomId = static_cast<uint32_t>(Int(c, "roomId"));
                    p.messages.push_back(m);
                } else if (child == "mail") {
                    VMail m;
                    m.MailId = Int(c, "id");
                    m.Title = Text(c, "title");
                    m.Content = Text(c, "content");
                    m.Read = Flag(c, "read");
                    m.Taken = Flag(c, "taken");
                    m.Time = Int32(c, "time");
                    // A mail may hold several items; taking the mail credits them together.
                    for (const XMLElement* i = c->FirstChildElement("item"); i;
                         i = i->NextSiblingElement("item")) {
                        VItem item;
                        item.Kind = Int32(i, "kind", 1);
                        item.Count = Int(i, "count");
                        m.Items.push_back(item);
                    }
                    p.mails.push_back(m);
                } else if (child == "bank") {
                    p.bank.Account = Text(c, "account");
                    p.bank.Name = Text(c, "name");
                    p.bank.Email = Text(c, "email");
                } else if (child == "bankOrder") {
                    VBankExchangeRecord r;
                    r.OrderId = Text(c, "id");
                    r.Amount = Int(c, "amount");
                    r.Time = Int32(c, "time");
                    r.Status = Int32(c, "status");
                    p.bankOrders.push_back(r);
                }
            }
            // Checked here although the store checks it again: here it fails the whole file, while
            // in Attach a refused player is merely left out.
            if (p.account.empty() || b.AccountId <= 0) {
                if (error) *error = "lobby data: a player needs an account and an id above 0";
                return false;
            }
            // The sets cover this file alone. An account the store already knows from elsewhere is
            // found later, when Attach adds the players.
            if (!logins.insert(p.account).second || !ids.insert(b.AccountId).second) {
                if (error)
                    *error = "lobby data line " + std::to_string(e->GetLineNum()) +
                             ": the account or id of player " + std::to_string(b.AccountId) + " comes twice";
                return false;
            }
            players.push_back(std::move(p));
        }
    }
    // Past this point nothing can fail, so the members change together.
    mRules = rules;
    mLoaded = std::move(players);
    mSngs = std::move(sngs);
    mVips = std::move(vips);
    mGoods = std::move(goods);
    mSignAwards = std::move(signAwards);
    mSignItems = std::move(signItems);
    mWheel = std::move(wheel);
    return true;
}

// ---- players ----

VServerLobby::Player* VServerLobby::FindPlayer(const std::string& account) {
    // Before Attach the players are in mLoaded, afterwards in the store. A pointer taken before
    // Attach does not survive it, because Attach empties mLoaded.
    if (mAccounts) return mAccounts->Find(account);
    for (Player& p : mLoaded)
        if (p.account == account) return &p;
    return nullptr;
}

VServerLobby::Player* VServerLobby::FindPlayer(int32_t id) {
    if (mAccounts) return mAccounts->Find(id);
    for (Player& p : mLoaded)
        if (p.Id() == id) return &p;
    return nullptr;
}

// The player behind a connection, or null when the connection is not logged in or a newer login of
// the same account has replaced it. Handlers return on null without an answer; the first case
// leaves a line in the log.
VServerLobby::Player* VServerLobby::Session(Client& c) {
    if (!c.loggedIn) {
        mServer->Log("#" + std::to_string(c.id) + " is not logged in: request ignored");
        return nullptr;
    }
    return mAccounts->Session(c);
}

// Looks at one side of the friendship. The handlers add and remove both sides together, but a data
// file can list just one.
bool VServerLobby::IsFriend(const Player& a, int32_t id) const {
    return std::find(a.friends.begin(), a.friends.end(), id) != a.friends.end();
}

// A snapshot taken at the time of the call: gold and name are copied, and Online is worked out
// from whether a connection is logged in with that account.
VFriendList VServerLobby::FriendRecord(const Player& p) {
    VFriendList f;
    f.Id = p.data.Base.AccountId;
    f.Name = p.data.Base.Name;
    f.Icon = p.data.Base.Icon;
    f.Gold = p.data.Base.Gold;
    f.LastOnline = p.lastOnline;
    f.Online = mServer->FindLoggedIn(p.account) != nullptr;
    f.InGame = false;
    return f;
}

// Kind 1 gold, 2 diamonds, 3 tickets; other kinds are recorded nowhere. A credit that would overflow
// the balance changes nothing.
void VServerLobby::Credit(Player& p, int32_t kind, int64_t count) {
    // Goes through the store so that the range check and the client's balance update happen in one
    // place. Callers send their own answer first. A count of 0 sends no update.
    if (kind == EItemType_Gold) {
        mAccounts->AddGold(p, count);
    } else if (kind == EItemType_Diamond) {
        mAccounts->AddDiamonds(p, count);
    } else if (kind == EItemType_Kind3) {
        mAccounts->AddTickets(p, count);
    }
}

// Ranks all accounts of the store, whether online or not, and leaves the trimming to the caller,
// who also needs the asking player's own row.
std::vector<VRankData> VServerLobby::Ranking(int8_t kind) const {
    std::vector<const Player*> order;
    for (const Player& p : mAccounts->All()) order.push_back(&p);
    auto amount = [kind](const Player& p) -> int64_t {
        switch (kind) {
            case ERankType_TotalGold:
                return p.data.Base.Gold;
            case ERankType_MaxWin:
                return p.data.Statistics.MaxWin;
            case ERankType_TodayWin:
                return p.todayWin;
            // A kind that is not one of the cases above ranks by the total winnings instead of
            // failing.
            default:
                return p.totalWin;
        }
    };
    // Stable, so equal amounts keep the store's order and a repeated request does not shuffle
    // them. Ties still get separate ranks: 500, 300, 300 become 1, 2, 3.
    std::stable_sort(order.begin(), order.end(),
                     [&](const Player* a, const Player* b) { return amount(*a) > amount(*b); });
    std::vector<VRankData> ranks;
    for (size_t i = 0; i < order.size(); ++i) {
        VRankData r;
        r.Rank = static_cast<int32_t>(i + 1);
        // No earlier ranking is kept, so both ranks are equal and show no movement.
        r.LastRank = r.Rank;
        r.AccountId = order[i]->data.Base.AccountId;
        r.Name = order[i]->data.Base.Name;
        r.Icon = order[i]->data.Base.Icon;
        r.Amount = amount(*order[i]);
        ranks.push_back(r);
    }
    return ranks;
}

// ---- wiring ----

// The record went out from the account store; the lobby adds what waits for the player.
void VServerLobby::OnLogin(Client& c) {
    Player* found = mAccounts->Session(c);
    if (!found) return;
    const Player& p = *found;
    // Counts mails not yet read. One that was read but still has items to take does not raise the
    // notice.
    const auto unread = std::count_if(p.mails.begin(), p.mails.end(), [](const VMail& m) { return !m.Read; });
    if (unread > 0) {
        SCPMailNew notice;
        notice.Count = static_cast<int32_t>(unread);
        mServer->Send(c, notice);
    }
    if (!p.messages.empty()) {
        SCPFriendMessageNotify notice;
        // Says just that something waits; the client fetches the messages with CSPMessageList.
        notice.HasMessages = true;
        mServer->Send(c, notice);
    }
}

// Binds the lobby to a server. The handlers registered below capture this object, so it must live
// as long as the server can deliver packets to them.
void VServerLobby::Attach(VLocalServer& server) {
    mServer = &server;
    // The store is made here if nothing has asked for it yet, and its constructor registers its
    // own login listener. That puts it ahead of the lobby's listener added below, which relies on
    // the session the store sets up.
    mAccounts = &server.Accounts();
    // Applies to accounts opened at a first login from now on; loaded players already carry their
    // own number of spins.
    mAccounts->Starting().spinsLeft = mRules.wheelSpins;
    for (Player& p : mLoaded) {
        std::string error;
        // A player whose id or account the store already has is logged and dropped, and the rest
        // still go in.
        if (!mAccounts->Add(std::move(p), &error)) server.Log("lobby data: player left out: " + error);
    }
    // The entries have been moved from, and FindPlayer now asks the store.
    mLoaded.clear();
    server.AddLoginListener([this](Client& c, const CSPLogin&) { OnLogin(c); });

    // -- the player's own record (the status request is the account store's) --
    server.On<CSPChangePlayerName>([this](Client& c, const CSPChangePlayerName& r) {
        Player* p = Session(c);
        if (!p) return;
        SCPChangePlayerNameResponse answer;
        // Counted in bytes: 32 pass and 33 are refused. A long name is not shortened here, so the
        // player keeps the old one.
        answer.Result = (r.Name.empty() || r.Name.size() > kMaxName) ? 1 : 0;
        if (answer.Result == 0) p->data.Base.Name = r.Name;
        mServer->Send(c, answer);
    });
    server.On<CSPChangePlayerSex>([this](Client& c, const CSPChangePlayerSex& r) {
        Player* p = Session(c);
        if (!p) return;
        SCPChangePlayerSexResponse answer;
        answer.Result = (r.Sex == 1 || r.Sex == 2) ? 0 : 1;
        if (answer.Result == 0) p->data.Base.Sex = r.Sex;
        mServer->Send(c, answer);
    });
    server.On<CSPChangePlayerFieldSign>([this](Client& c, const CSPChangePlayerFieldSign& r) {
        Player* p = Session(c);
        if (!p) return;
        SCPChangePlayerFieldSignResponse answer;
        // An empty text is accepted and clears the signature.
        answer.Result = r.FieldSign.size() > kMaxSignature ? 1 : 0;
        if (answer.Result == 0) p->data.Base.FieldSign = r.FieldSign;
        mServer->Send(c, answer);
    });
    server.On<CSPChangePlayerIcon>([this](Client& c, const CSPChangePlayerIcon& r) {
        Player* p = Session(c);
        if (!p) return;
        SCPChangePlayerIconResponse answer;
        answer.Result = IsWebAddress(r.Icon) ? 0 : 1;
        if (answer.Result == 0) p->data.Base.Icon = r.Icon;
        mServer->Send(c, answer);
    });
    server.On<CSPFeedBack>([this](Client& c, const CSPFeedBack& r) {
        if (!Session(c)) return;
        SCPFeedBackResponse answer;
        // The answer reports whether the length is acceptable; the text itself is not kept.
        answer.Result = (r.Text.empty() || r.Text.size() > kMaxFeedback) ? 1 : 0;
        mServer->Send(c, answer);
    });

    // -- templates (the cash rooms are the table server's) --
    server.On<CSPSNGTemplates>([this](Client& c, const CSPSNGTemplates&) {
        if (!Session(c)) return;
        SCPSNGTemplates answer;
        answer.Templates = mSngs;
        mServer->Send(c, answer);
    });
    server.On<CSPPlayerSNGEnter>([this](Client& c, const CSPPlayerSNGEnter& r) {
        Player* p = Session(c);
        if (!p) return;
        const auto it = std::find_if(mSngs.begin(), mSngs.end(),
                                     [&](const VSNGTemplate& t) { return t.SngTplId == r.SngTplId; });
        SCPPlayerSNGEnterResponse answer;
        // The code for a short balance follows the template, not the balance that falls short:
        // with a diamond fee it is 5, even when gold is missing, and without one it is 4.
        if (it == mSngs.end())
            answer.Result = 1;
        else if (p->data.Base.Gold < it->GoldFee || p->data.Base.Diamond < it->DiamondFee)
            answer.Result = it->DiamondFee > 0 ? 5 : 4;
        else
            answer.Result = 0;
        mServer->Send(c, answer);
    });

    // -- mail --
    server.On<CSPMailList>([this](Client& c, const CSPMailList&) {
        Player* p = Session(c);
        if (!p) return;
        SCPMailList answer;
        answer.Mails = p->mails;
        mServer->Send(c, answer);
    });
    server.On<CSPMailRead>([this](Client& c, const CSPMailRead& r) {
        Player* p = Session(c);
        if (!p) return;
        SCPMailReadResponse answer;
        answer.MailId = r.MailId;
        // Stays 1 when no mail has the id. Reading a mail a second time succeeds again and changes
        // nothing.
        answer.Result = 1;
        for (VMail& m : p->mails) {
            if (m.MailId != r.MailId) continue;
            m.Read = true;
            answer.Result = 0;
            break;
        }
        mServer->Send(c, answer);
    });
    server.On<CSPMailTakeItem>([this](Client& c, const CSPMailTakeItem& r) {
        Player* p = Session(c);
        if (!p) return;
        SCPMailTakeItemResponse answer;
        answer.MailId = r.MailId;
        answer.Result = 1;  // no such mail, nothing attached, or already taken
        VMail* mail = nullptr;
        for (VMail& m : p->mails)
            if (m.MailId == r.MailId) mail = &m;
        // Marked as taken before anything is credited, so a repeated request finds Taken set and
        // pays nothing.
        if (mail && !mail->Taken && !mail->Items.empty()) {
            mail->Taken = true;
            mail->Read = true;
            answer.Result = 0;
        }
        mServer->Send(c, answer);
        // A result of 0 is set where mail was found, so the pointer is not null here. Each item
        // may send its own balance update after the answer.
        if (answer.Result == 0)
            for (const VItem& item : mail->Items) Credit(*p, item.Kind, item.Count);
    });

    // -- leaderboards and sign-in --
    server.On<CSPRankList>([this](Client& c, const CSPRankList& r) {
        Player* p = Session(c);
        if (!p) return;
        const std::vector<VRankData> all = Ranking(r.RankType);
        SCPRankList answer;
        answer.RankType = r.RankType;
        // The list is cut to rankSize, and min keeps the end inside a shorter list.
        answer.Ranks.assign(all.begin(),
                            all.begin() + static_cast<long>(std::min(all.size(), mRules.rankSize)));
        // Searches the full ranking, since the player may be below the cut: with 30 accounts and a
        // rankSize of 20, someone in place 27 gets 20 rows plus an own row of rank 27.
        for (const VRankData& e : all)
            if (e.AccountId == p->data.Base.AccountId) answer.Own = e;
        mServer->Send(c, answer);
    });
    server.On<CSPSignAwardList>([this](Client& c, const CSPSignAwardList&) {
        Player* p = Session(c);
        if (!p) return;
        SCPSignAwardList answer;
        answer.Awards = mSignAwards;
        answer.Items = mSignItems;
        answer.Sign = p->data.Sign;
        mServer->Send(c, answer);
    });
    server.On<CSPSign>([this](Client& c, const CSPSign&) {
        Player* p = Session(c);
        if (!p) return;
        SCPSignResonse answer;
        VSignData& sign = p->data.Sign;
        // Refusing an empty award list also keeps the modulo below from dividing by zero.
        answer.Result = (sign.SignedToday || mSignAwards.empty()) ? 1 : 0;
        mServer->Send(c, answer);
        if (answer.Result != 0) return;
        // The day comes from the count before this sign-in and wraps round: with 7 awards,
        // SignDays 6 takes the seventh and SignDays 7 the first again. The max guards against a
        // negative count from the data file.
        const size_t day = static_cast<size_t>(std::max(0, sign.SignDays)) % mSignAwards.size();
        sign.SignedToday = true;
        // Stops at the type's limit, as going past it would be undefined for a signed number.
        if (sign.SignDays < INT32_MAX) ++sign.SignDays;
        Credit(*p, mSignAwards[day].Kind, mSignAwards[day].Count);
        // The last award of a round brings the extra items as well: with 7 awards that is the day
        // with index 6.
        if (day + 1 == mSignAwards.size())
            for (const VItem& item : mSignItems) Credit(*p, item.Kind, item.Count);
    });

    // -- friends --
    server.On<CSPFriendListUpdate>([this](Client& c, const CSPFriendListUpdate&) {
        Player* p = Session(c);
        if (!p) return;
        // The session's own list, whatever account id the request names.
        SCPFriendListUpdateResponse answer;
        // A friend id without an account, possible in a data file, is left out of the reply but
        // stays in the player's list.
        for (int32_t id : p->friends)
            if (const Player* f = FindPlayer(id)) answer.Friends.push_back(FriendRecord(*f));
        mServer->Send(c, answer);
    });
    server.On<CSPMessageList>([this](Client& c, const CSPMessageList&) {
        Player* p = Session(c);
        if (!p) return;
        SCPMessageListResponse answer;
        answer.Messages = p->messages;
        mServer->Send(c, answer);
    });
    server.On<CSPSearchFriend>([this](Client& c, const CSPSearchFriend& r) {
        Player* p = Session(c);
        if (!p) return;
        SCPSearchFriend answer;
        answer.Id = r.AccountId;
        const Player* found = FindPlayer(r.AccountId);
        // Tested before the lookup result is used, because a player's own id does find an account.
        if (r.AccountId == p->data.Base.AccountId) {
            answer.Result = 5;
        } else if (!found) {
            answer.Result = 2;
        } else {
            answer.Result = 0;
            answer.IsFriend = IsFriend(*p, r.AccountId);
            answer.Name = found->data.Base.Name;
            answer.Icon = found->data.Base.Icon;
        }
        mServer->Send(c, answer);
    });
    server.On<CSPFriendRequest>([this](Client& c, const CSPFriendRequest& r) {
        Player* p = Session(c);
        if (!p) return;
        Player* other = FindPlayer(r.AccountId);
        SCPFriendResponse answer;
        answer.Id = r.AccountId;
        // The tests run from the most specific to the most general: self, unknown, already a
        // friend, list full. Asking an existing friend therefore gets the proper code even when a
        // list is full.
        if (r.AccountId == p->data.Base.AccountId) {
            answer.Result = EPlayerCode_Self;
        } else if (!other) {
            answer.Result = 2;  // no such player: a code the client ignores
        } else if (IsFriend(*p, r.AccountId)) {
            answer.Result = EPlayerCode_AlreadyFriend;
            answer.Name = other->data.Base.Name;
        } else if (p->friends.size() >= mRules.maxFriends || other->friends.size() >= mRules.maxFriends) {
            answer.Result = EPlayerCode_FriendListFull;
            answer.Name = other->data.Base.Name;
        } else {
            // Set for three outcomes: a new request, one that is still waiting, and one that
            // accepts the other player's earlier request. The client gets the same code for each.
            answer.Result = EPlayerCode_RequestSent;
            answer.Name = other->data.Base.Name;
            answer.Gold = other->data.Base.Gold;
            answer.LastOnline = other->lastOnline;
            answer.Online = mServer->FindLoggedIn(other->account) != nullptr;
            // Looks in the asking player's own messages for a request (type 1) from the other one.
            // If A asked B before, B asking A finds it here.
            auto asked = std::find_if(p->messages.begin(), p->messages.end(), [&](const VMessageList& m) {
                return m.Id == r.AccountId && m.Type == 1;
            });
            if (asked != p->messages.end()) {
                // The other player asked first: this accepts.
                p->messages.erase(asked);
                // Both lists gain an entry, and there was room in each: the limit was tested above
                // for both players.
                p->friends.push_back(other->data.Base.AccountId);
                other->friends.push_back(p->data.Base.AccountId);
            } else {
                // Asking again while the first request still waits adds no second message and
                // sends no second notice.
                const bool pending = std::any_of(
                    other->messages.begin(), other->messages.end(),
                    [&](const VMessageList& m) { return m.Id == p->data.Base.AccountId && m.Type == 1; });
                if (!pending) {
                    VMessageList request;
                    request.Id = p->data.Base.AccountId;
                    request.Name = p->data.Base.Name;
                    request.Time = Now();
                    request.Type = 1;
                    // Stored before the notice, so a player who is offline finds the request at
                    // the next login through OnLogin.
                    other->messages.push_back(request);
                    if (Client* target = mServer->FindLoggedIn(other->account)) {
                        SCPFriendResponse arrived;
                        // Code 11 goes to the player who was asked; the one who asked gets the
                        // answer sent at the end.
                        arrived.Result = 11;
                        arrived.Id = p->data.Base.AccountId;
                        arrived.Name = p->data.Base.Name;
                        arrived.Gold = p->data.Base.Gold;
                        arrived.Online = true;
                        mServer->Send(*target, arrived);
                    }
                }
            }
        }
        mServer->Send(c, answer);
    });
    server.On<CSPDeleteFriend>([this](Client& c, const CSPDeleteFriend& r) {
        Player* p = Session(c);
        if (!p) return;
        SCPDeleteFriendResponse answer;
        answer.AccountId = r.AccountId;
        answer.Result = IsFriend(*p, r.AccountId) ? 0 : 1;
        if (answer.Result == 0) {
            // Removes every copy of the id, so a list that named the friend twice in the data file
            // comes out right.
            p->friends.erase(std::remove(p->friends.begin(), p->friends.end(), r.AccountId),
                             p->friends.end());
            // The other side may have no account when the id came from a data file; the player's
            // own entry is removed regardless.
            if (Player* other = FindPlayer(r.AccountId)) {
                const int32_t self = p->data.Base.AccountId;
                other->friends.erase(std::remove(other->friends.begin(), other->friends.end(), self),
                                     other->friends.end());
            }
        }
        mServer->Send(c, answer);
    });
    server.On<CSPDeleteMessage>([this](Client& c, const CSPDeleteMessage& r) {
        if (Player* p = Session(c)) HandleDeleteMessage(c, *p, r.Messages);
    });
    server.On<CSPRequestPlayerInfo>([this](Client& c, const CSPRequestPlayerInfo& r) {
        Player* p = Session(c);
        if (!p) return;
        SCPPlayerDataResPonse answer;
        answer.Reserved1 = r.AccountId;
        // For an unknown id the answer goes out with Kind and Data at their defaults and the
        // requested id in Reserved1.
        if (const Player* other = FindPlayer(r.AccountId)) {
            answer.Kind = 10;
            answer.IsFriend = IsFriend(*p, r.AccountId);
            answer.Data = other->data;
        }
        mServer->Send(c, answer);
    });
    server.On<CSPInviteFriend>([this](Client& c, const CSPInviteFriend& r) {
        Player* p = Session(c);
        if (!p) return;
        SCPInviteMessage answer;
        Player* other = FindPlayer(r.FriendId);
        // Null both for an unknown id and for a friend who is offline, since an invitation needs a
        // connection to deliver it.
        Client* target = other ? mServer->FindLoggedIn(other->account) : nullptr;
        if (!other || !IsFriend(*p, r.FriendId) || !target) {
            // One code covers three cases: no such player, not a friend, or not online.
            answer.Result = 6;
        } else if (!other->acceptInvites) {
            answer.Result = 8;
        } else {
            VMessageList invitation;
            invitation.Id = p->data.Base.AccountId;
            invitation.Name = p->data.Base.Name;
            invitation.Time = Now();
            invitation.Type = 2;
            // The request's number is clamped to what the message can hold rather than wrapped:
            // 3000000000 becomes 2147483647.
            invitation.BigBlind =
                static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, r.BigBlind)));
            invitation.TableType = r.TableType;
            invitation.RoomId = static_cast<uint32_t>(r.RoomId);
            auto& box = other->messages;
            // A new invitation replaces the earlier one from the same player, so repeated
            // invitations do not pile up. Friend requests, type 1, are kept.
            box.erase(
                std::remove_if(box.begin(), box.end(),
                               [&](const VMessageList& m) { return m.Id == invitation.Id && m.Type == 2; }),
                box.end());
            box.push_back(invitation);
            SCPInviteMessage delivered;
            // The invited player receives 9 with the message, the inviting player 0 without it.
            delivered.Result = 9;
            delivered.Message = invitation;
            mServer->Send(*target, delivered);
            answer.Result = 0;
        }
        mServer->Send(c, answer);
    });
    server.On<CSPSetInviteBlock>([this](Client& c, const CSPSetInviteBlock& r) {
        if (Player* p = Session(c)) p->acceptInvites = r.AcceptInvites;
    });

    // -- shop --
    server.On<CSPMall>([this](Client& c, const CSPMall&) {
        if (!Session(c)) return;
        SCPMall answer;
        for (const Goods& g : mGoods) answer.Goods.push_back(g.goods);
        mServer->Send(c, answer);
    });
    server.On<CSPMallBuy>([this](Client& c, const CSPMallBuy& r) {
        if (!Session(c)) return;
        SCPMallBuyResponse answer;
        answer.ProductId = r.ProductId;
        answer.Reserved3 = r.Count;
        // The product is looked up before an order is opened, and an order covers exactly one
        // piece.
        const bool known = std::any_of(mGoods.begin(), mGoods.end(),
                                       [&](const Goods& g) { return g.goods.ProductId == r.ProductId; });
        if (!known || r.Count != 1) {
            answer.Result = 1;
        } else {
            // Purchases and bank orders draw on the same counter; the bank's ids carry a "B" in
            // front. With the counter at 5, a purchase gets "5" and a bank order after it "B6".
            answer.ServerOrderId = std::to_string(mNextOrder++);
            // Remembers who ordered what. Nothing is credited yet; that waits for the payment
            // report, which is compared with this entry.
            mOrders[answer.ServerOrderId] = Order{c.account, r.ProductId, false};
            answer.Result = 0;
        }
        mServer->Send(c, answer);
    });
    server.On<CSPPayResultNotify>([this](Client& c, const CSPPayResultNotify& r) {
        Player* p = Session(c);
        if (!p) return;
        SCPPaymentResult answer;
        answer.OrderRef = r.ServerOrderId;
        answer.ProductId = r.ProductId;
        auto order = mOrders.find(r.ServerOrderId);
        const auto goods = std::find_if(mGoods.begin(), mGoods.end(),
                                        [&](const Goods& g) { return g.goods.ProductId == r.ProductId; });
        // The first test that fails gives the reason. The order matters: the tests on
        // order->second come after the one that rules out a missing order.
        std::string refusal;
        if (!r.Succeeded)
            refusal = "the store did not complete it";
        else if (order == mOrders.end())
            refusal = "no such order";
        else if (order->second.account != c.account)
            refusal = "the order is another account's";
        else if (order->second.productId != r.ProductId || goods == mGoods.end())
            refusal = "the product is not the order's";
        else if (order->second.credited)
            refusal = "the order is already credited";
        else if (r.StoreOrderId.empty() || mStoreOrdersSeen.count(r.StoreOrderId))
            refusal = "the store order is missing or already used";
        if (!refusal.empty()) {
            // The reason goes to the log, while the client just learns that the report was not
            // accepted.
            mServer->Log("purchase report refused: " + refusal);
            answer.Accepted = false;
            mServer->Send(c, answer);
            return;
        }
        // Both marks are set before the credit. The first stops a second report for this order,
        // the second stops one store order from paying for two of the server's orders.
        order->second.credited = true;
        mStoreOrdersSeen.insert(r.StoreOrderId);
        answer.Accepted = true;
        // Kind and amount come from the goods list, not from the client's report.
        answer.Kind = goods->kind;
        answer.Count = goods->goods.Amount;
        mServer->Send(c, answer);
        Credit(*p, goods->kind, goods->goods.Amount);
    });
    server.On<CSPVipTemplateList>([this](Client& c, const CSPVipTemplateList&) {
        if (!Session(c)) return;
        SCPVipTemplateList answer;
        answer.Templates = mVips;
        answer.EmojiCost = mRules.emojiCost;
        mServer->Send(c, answer);
    });
    server.On<CSPExchange>([this](Client& c, const CSPExchange& r) {
        Player* p = Session(c);
        if (!p) return;
        VPlayerBaseData& b = p->data.Base;
        SCPExchangeResponse answer;
        int64_t gold = 0;
        int64_t total = 0;
        // The tests run left to right and later ones use earlier results: the product is stored in
        // gold, then added to the balance. At a rate of 100, 5 diamonds give 500 gold. An overflow
        // in either step refuses the exchange before a balance has changed.
        if (r.Diamond <= 0 || r.Diamond > b.Diamond ||
            __builtin_mul_overflow(r.Diamond, mRules.exchangeRate, &gold) ||
            !AddChecked(b.Gold, gold, total)) {
            answer.Result = 1;
            mServer->Send(c, answer);
            return;
        }
        answer.Result = 0;
        answer.Reserved2 = gold;
        // The diamonds that will remain, worked out here because the answer leaves before the
        // store changes the balance.
        answer.Reserved3 = b.Diamond - r.Diamond;
        mServer->Send(c, answer);
        // Both were checked above: neither is refused.
        mAccounts->AddGold(*p, gold);
        mAccounts->AddDiamonds(*p, -r.Diamond);
    });
    server.On<CSPLuckDrawData>([this](Client& c, const CSPLuckDrawData&) {
        Player* p = Session(c);
        if (!p) return;
        SCPLuckDrawData answer;
        answer.Awards = mWheel;
        answer.GoldThreshold = mRules.wheelThreshold;
        answer.SpinsLeft = p->spinsLeft;
        mServer->Send(c, answer);
    });
    server.On<CSPDoLuckDraw>([this](Client& c, const CSPDoLuckDraw&) {
        Player* p = Session(c);
        if (!p) return;
        SCPDoLuckDrawResponse answer;
        // The checks run in this order: no awards at all, no spins left, too little gold. The gold
        // must lie above the threshold: at a threshold of 1000, a balance of 1000 gets code 2 and
        // 1001 may spin.
        if (mWheel.empty())
            answer.Result = 1;
        else if (p->spinsLeft <= 0)
            answer.Result = 3;
        else if (p->data.Base.Gold <= mRules.wheelThreshold)
            answer.Result = 2;
        if (answer.Result != 0) {
            mServer->Send(c, answer);
            return;
        }
        // Awards come in turn, not at random, and the position is shared by all players: with 3
        // awards the spins give the first, second, third and then the first again. The check for
        // an empty wheel above keeps the modulo valid.
        const VLuckDrawAward award = mWheel[mNextWheelAward++ % mWheel.size()];
        // The spin is used up before the answer and the credit go out.
        --p->spinsLeft;
        answer.AwardId = award.AwardId;
        mServer->Send(c, answer);
        Credit(*p, award.Kind, award.Count);
    });

    // -- bank --
    server.On<CSPBankInfo>([this](Client& c, const CSPBankInfo&) {
        Player* p = Session(c);
        if (!p) return;
        SCPBankInfo answer;
        answer.Account = p->bank;
        answer.Records = p->bankOrders;
        answer.MinExchange = mRules.bankMin;
        answer.ExchangeOpen = mRules.bankOpen;
        mServer->Send(c, answer);
    });
    server.On<CSPChangeBankAccountInfo>([this](Client& c, const CSPChangeBankAccountInfo& r) {
        Player* p = Session(c);
        if (!p) return;
        SCPChangeBankAccountInfoResponse answer;
        // Lengths are in bytes, and the e-mail needs nothing more than an '@'. The name may be
        // empty, the account may not.
        const bool valid = !r.Account.Account.empty() && r.Account.Account.size() <= 64 &&
                           r.Account.Name.size() <= 64 && r.Account.Email.find('@') != std::string::npos &&
                           r.Account.Email.size() <= 128;
        answer.Result = valid ? 0 : 1;
        if (valid) p->bank = r.Account;
        // Filled in after the change, so a refused request returns the details that still stand.
        answer.Account = p->bank;
        mServer->Send(c, answer);
    });
    server.On<CSPBankExchange>([this](Client& c, const CSPBankExchange& r) {
        Player* p = Session(c);
        if (!p) return;
        SCPBankExchangeResponse answer;
        VPlayerBaseData& b = p->data.Base;
        // The test for an amount above 0 is needed beside the minimum, as a data file may set
        // bankMin to 0 or below, and a negative amount would add diamonds further down.
        if (!mRules.bankOpen || r.Amount < mRules.bankMin || r.Amount <= 0 || r.Amount > b.Diamond ||
            p->bankOrders.size() >= kMaxBankOrders) {
            answer.Result = 1;
            mServer->Send(c, answer);
            return;
        }
        VBankExchangeRecord record;
        record.OrderId = "B" + std::to_string(mNextOrder++);
        record.Amount = r.Amount;
        record.Time = Now();
        // Status 0 marks an open order, the state that CSPCancelBankExchange requires.
        record.Status = 0;
        p->bankOrders.push_back(record);
        answer.Result = 0;
        answer.Record = record;
        mServer->Send(c, answer);
        // The diamonds leave the balance when the order is made, not when it is settled, so they
        // cannot be spent twice. The amount was checked against the balance above.
        mAccounts->AddDiamonds(*p, -r.Amount);
    });
    server.On<CSPCancelBankExchange>([this](Client& c, const CSPCancelBankExchange& r) {
        Player* p = Session(c);
        if (!p) return;
        SCPCancelBankExchangeResponse answer;
        answer.OrderId = r.OrderId;
        answer.Result = 1;
        int64_t back = 0;
        for (VBankExchangeRecord& record : p->bankOrders) {
            // Passes over other orders and those no longer open, so cancelling the same order
            // twice returns the diamonds once.
            if (record.OrderId != r.OrderId || record.Status != 0) continue;
            int64_t after = 0;
            // When the returned diamonds would overflow the balance, the order stays open and the
            // answer stays 1, so the amount is not lost.
            if (!AddChecked(p->data.Base.Diamond, record.Amount, after)) break;
            record.Status = 3;  // cancelled; the diamonds return
            // Kept for after the loop, because the credit follows the answer.
            back = record.Amount;
            answer.Result = 0;
            break;
        }
        mServer->Send(c, answer);
        if (answer.Result == 0) mAccounts->AddDiamonds(*p, back);
    });
}

// "id,type" pairs joined by "|"; anything else in the text is skipped.
void VServerLobby::HandleDeleteMessage(Client&, Player& p, const std::string& text) {
    // "12,1|30,2" deletes the friend request from player 12 and the invitation from player 30.
    std::istringstream is(text);
    std::string pair;
    while (std::getline(is, pair, '|')) {
        const size_t comma = pair.find(',');
        if (comma == std::string::npos) continue;
        char* end = nullptr;
        const long id = std::strtol(pair.c_str(), &end, 10);
        // The number must end exactly at the comma, which skips a pair such as "12x,1".
        if (end != pair.c_str() + comma) continue;
        const long type = std::strtol(pair.c_str() + comma + 1, &end, 10);
        // The type must run to the end of the pair: in "5,1,7" it stops at the second comma and
        // the pair is skipped.
        if (*end != '\0') continue;
        // Id and type must both match, so deleting an invitation leaves a friend request from the
        // same player. A pair that matches nothing changes nothing.
        p.messages.erase(std::remove_if(p.messages.begin(), p.messages.end(),
                                        [&](const VMessageList& m) { return m.Id == id && m.Type == type; }),
                         p.messages.end());
    }
}
