/*
 * Reads the server's XML data file into a VServerConfig and checks it on the way.
 * VLoadServerConfig reads the bytes and hands them to VParseServerConfig, which walks the elements
 * under the root and gives each known one to an Attributes reader. The readers share one error
 * string: the first failure is written there and stops the number reads after it. Values gather in
 * a local config that replaces the caller's at the very end, so a bad file leaves the caller's
 * config as it was.
 */
#include "VServerConfig.h"

#include <tinyxml2.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace {

constexpr size_t kMaxRooms = 100;

// Reads the attributes of one element into their fields; an attribute it does not know, or a value out
// of range, is an error, so a mistyped name does not pass silently as a default.
class Attributes {
public:
    // Both the element and the error string are held by reference and must outlive the reader. The
    // string has to be empty at the start, because Int and Seconds take a non-empty one as an
    // earlier failure and skip their work.
    Attributes(const tinyxml2::XMLElement& e, std::string& error) : mElement(e), mError(error) {}

    // The name is noted as known before anything else, so Finish accepts it even when the value is
    // bad. A missing attribute leaves the field at its default.
    void Int(const char* name, long long lo, long long hi, const std::function<void(long long)>& set) {
        mKnown.insert(name);
        const char* text = mElement.Attribute(name);
        if (text == nullptr || !mError.empty()) return;
        char* end = nullptr;
        // strtoll sets errno on overflow but does not clear it on success, so an old value would
        // make a good number look bad.
        errno = 0;
        const long long v = std::strtoll(text, &end, 10);
        // The end == text test catches "" and "abc", the *end test catches "20x".
        if (errno != 0 || end == text || *end != '\0' || v < lo || v > hi) {
            Fail(name, text, "a whole number " + std::to_string(lo) + ".." + std::to_string(hi));
            return;
        }
        set(v);
    }
    void Seconds(const char* name, double hi, double& out) {
        mKnown.insert(name);
        const char* text = mElement.Attribute(name);
        if (text == nullptr || !mError.empty()) return;
        char* end = nullptr;
        errno = 0;
        const double v = std::strtod(text, &end);
        // Written as !(v >= 0) so that "nan" is refused too, since a NaN fails that comparison;
        // "inf" falls to the upper limit.
        if (errno != 0 || end == text || *end != '\0' || !(v >= 0) || v > hi) {
            Fail(name, text, "seconds 0.." + std::to_string(static_cast<int>(hi)));
            return;
        }
        out = v;
    }
    void Text(const char* name, std::string& out) {
        mKnown.insert(name);
        if (const char* text = mElement.Attribute(name)) out = text;
    }
    // Must come after the reads of the element, as they fill mKnown; called earlier it would
    // report valid attributes as unknown.
    bool Finish() {
        if (!mError.empty()) return false;
        for (const tinyxml2::XMLAttribute* a = mElement.FirstAttribute(); a; a = a->Next()) {
            if (mKnown.count(a->Name()) == 0) {
                mError = std::string("<") + mElement.Name() + ">: unknown attribute " + a->Name();
                return false;
            }
        }
        return true;
    }

private:
    void Fail(const char* name, const char* text, const std::string& want) {
        std::ostringstream os;
        os << "<" << mElement.Name() << "> line " << mElement.GetLineNum() << ": " << name << "=\"" << text
           << "\" is not " << want;
        mError = os.str();
    }
    const tinyxml2::XMLElement& mElement;
    std::string& mError;
    std::set<std::string> mKnown;
};

// Makes a setter for Int that writes into the field by reference, so the field must live until the
// read is done. The cast narrows without a check: the lo..hi given beside it must fit the field's
// type.
template <class T>
std::function<void(long long)> Into(T& field) {
    return [&field](long long v) { field = static_cast<T>(v); };
}

// Ranges of single attributes are checked first, then the rules between them. Those use the
// defaults for what the file leaves out: big-blind="500" alone fails against the default min-buyin
// of 400, and seats="5" alone fails against the default of 5 bots.
bool ReadRoom(const tinyxml2::XMLElement& e, VRoomRules& room, std::string& error) {
    Attributes a(e, error);
    a.Int("id", 1, 2000000000, Into(room.id));
    a.Int("seats", 5, 9, Into(room.seats));
    a.Int("big-blind", 2, 100000000, Into(room.bigBlind));
    a.Int("min-buyin", 1, 2000000000, Into(room.minBuyin));
    a.Int("max-buyin", 1, 2000000000, Into(room.maxBuyin));
    a.Int("bots", 0, 8, Into(room.bots));
    if (!a.Finish()) return false;
    const std::string where = "<room> line " + std::to_string(e.GetLineNum()) + ": ";
    // The range test does not see a missing attribute, so an absent id, which would stay 0, is
    // caught here.
    if (e.Attribute("id") == nullptr)
        error = where + "needs an id";
    else if (room.seats != 5 && room.seats != 9)
        error = where + "seats must be 5 or 9";
    else if (room.minBuyin < room.bigBlind)
        error = where + "min-buyin is below the big blind";
    else if (room.maxBuyin < room.minBuyin)
        error = where + "max-buyin is below min-buyin";
    else if (room.bots >= room.seats)
        error = where + "bots must leave a seat free";
    return error.empty();
}

}  // namespace

// Null when no room has the id. The pointer goes into the rooms vector and is good until that
// vector changes.
const VRoomRules* VServerConfig::FindRoom(int32_t id) const {
    for (const VRoomRules& r : rooms) {
        if (r.id == id) return &r;
    }
    return nullptr;
}

bool VParseServerConfig(const std::string& xml, VServerConfig& config, std::string& error) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        error = std::string("not XML: ") + doc.ErrorStr();
        return false;
    }
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (root == nullptr || std::string(root->Name()) != "localserver") {
        error = "the root element must be <localserver>";
        return false;
    }
    VServerConfig c;
    std::set<int32_t> ids;
    // A leftover text from an earlier call would make the readers below skip their attributes.
    error.clear();
    for (const tinyxml2::XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string name = e->Name();
        Attributes a(*e, error);
        if (name == "room") {
            VRoomRules room;
            if (!ReadRoom(*e, room, error)) return false;
            // Ids must be unique because FindRoom returns the first match and would hide a second
            // room.
            if (!ids.insert(room.id).second) {
                error = "<room> line " + std::to_string(e->GetLineNum()) + ": id " + std::to_string(room.id) +
                        " comes twice";
                return false;
            }
            c.rooms.push_back(room);
            continue;
        } else if (name == "player") {
            // The settings elements write straight into the config, so when one is repeated the
            // later value wins; <room> and <bot> add to their lists instead.
            a.Int("gold", 0, 1000000000000LL, Into(c.startGold));
            a.Int("tickets", 0, 1000000, Into(c.startTickets));
        } else if (name == "relief") {
            a.Int("gold", 1, 1000000000, Into(c.reliefGold));
            a.Int("count", 0, 1000, Into(c.reliefCount));
            a.Int("below", 0, 1000000000000LL, Into(c.reliefBelow));
        } else if (name == "timing") {
            a.Int("turn", 1, 3600, Into(c.timing.turnSeconds));
            a.Int("countdown", 0, 3600, Into(c.timing.countDownSeconds));
            a.Int("result", 0, 3600, Into(c.timing.resultSeconds));
            a.Seconds("bot", 3600, c.timing.botSeconds);
            a.Int("timeouts-to-stand", 0, 100, Into(c.timing.timeoutsToStand));
            a.Int("change-table", 0, 3600, Into(c.changeTableSeconds));
        } else if (name == "tables") {
            a.Int("max", 1, 10000, Into(c.maxTables));
            a.Int("ticket-create", 0, 1000, Into(c.ticketsCreate));
            a.Int("ticket-lock", 0, 1000, Into(c.ticketsLock));
            a.Int("ticket-chat", 0, 1000, Into(c.ticketsChat));
            a.Int("voice-bytes", 0, 40940, Into(c.voiceBytes));
            a.Int("bot-gold", 0, 1000000000000LL, Into(c.botGold));
        } else if (name == "bot") {
            VBotName bot;
            a.Text("name", bot.name);
            a.Int("sex", 1, 2, Into(bot.sex));
            if (!a.Finish()) return false;
            // The length counts bytes, so a name in a multi-byte script reaches the limit with
            // fewer characters.
            if (bot.name.empty() || bot.name.size() > 32) {
                error = "<bot> line " + std::to_string(e->GetLineNum()) + ": a name of 1..32 bytes";
                return false;
            }
            c.bots.push_back(bot);
            continue;
        } else {
            error = "unknown element <" + name + "> at line " + std::to_string(e->GetLineNum());
            return false;
        }
        // Closes the settings elements; <room> and <bot> have made this check themselves and moved
        // on.
        if (!a.Finish()) return false;
    }
    if (c.rooms.empty()) {
        error = "no <room> listed";
        return false;
    }
    // The template list goes to the client in one packet.
    if (c.rooms.size() > kMaxRooms) {
        error = "more than " + std::to_string(kMaxRooms) + " rooms";
        return false;
    }
    config = std::move(c);
    return true;
}

bool VLoadServerConfig(const std::string& path, VServerConfig& config, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!VParseServerConfig(text, config, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

// These rooms do not pass through ReadRoom, so a change must keep its rules by hand. Both allow
// buy-ins of 20 to 200 big blinds (400 / 20 and 4000 / 20) and leave 4 and 2 seats free of bots.
VServerConfig VDefaultServerConfig() {
    VServerConfig c;
    VRoomRules nine;
    nine.id = 1;
    nine.seats = 9;
    nine.bigBlind = 20;
    nine.minBuyin = 400;
    nine.maxBuyin = 4000;
    nine.bots = 5;
    VRoomRules five;
    five.id = 2;
    five.seats = 5;
    five.bigBlind = 100;
    five.minBuyin = 2000;
    five.maxBuyin = 20000;
    five.bots = 3;
    c.rooms = {nine, five};
    return c;
}
