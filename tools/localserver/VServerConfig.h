#pragma once
// What the table server plays: the cash-room templates, the table's clocks, the players' starting
// wealth, relief chips and ticket prices. Read from the server's data file (data/rooms.xml); every
// value has a default, so a file only names what it changes, but it must list at least one room.
#include <cstdint>
#include <string>
#include <vector>

// One cash-table template.
struct VRoomRules {
    int32_t id = 0;
    int seats = 9;  // 5 or 9
    int32_t bigBlind = 20;
    int32_t minBuyin = 400;
    int32_t maxBuyin = 4000;
    int bots = 5;  // seats a new table fills with bots; at least one seat stays free
};

// The clocks of a table, in seconds of the injectable clock.
struct VTableTiming {
    int turnSeconds = 15;      // to act before the time-out action (check, else fold)
    int countDownSeconds = 3;  // between the count-down and the deal
    int resultSeconds = 6;     // after the result, before the next count-down
    double botSeconds = 1.0;   // a bot's thinking time
    int timeoutsToStand = 2;   // this many time-outs in a row stand the player up; 0: never
};

struct VBotName {
    std::string name;
    int8_t sex = 1;
};

struct VServerConfig {
    std::vector<VRoomRules> rooms;
    VTableTiming timing;
    int64_t startGold = 200000;  // a new account's gold
    int32_t startTickets = 3;
    int32_t reliefGold = 5000;   // relief chips of one claim
    int reliefCount = 3;         // claims allowed per account
    int64_t reliefBelow = 1000;  // gold plus chips at a table below this: broke
    int64_t botGold = 100000000;
    int changeTableSeconds = 5;  // a table change sooner than this after the last one is refused
    int maxTables = 64;
    int32_t ticketsCreate = 1;        // tickets a private table costs
    int32_t ticketsLock = 1;          // ... locking it
    int32_t ticketsChat = 1;          // ... setting its chat switch to 1
    unsigned int voiceBytes = 40940;  // clip plus file name; the relay must stay one packet
    std::vector<VBotName> bots;

    const VRoomRules* FindRoom(int32_t id) const;
};

// False with a reason (element, attribute, value) when the text is not a valid data file.
bool VParseServerConfig(const std::string& xml, VServerConfig& config, std::string& error);
bool VLoadServerConfig(const std::string& path, VServerConfig& config, std::string& error);

// Two rooms (a 9-seat and a 5-seat table) and the defaults, for tests and a missing file.
VServerConfig VDefaultServerConfig();
