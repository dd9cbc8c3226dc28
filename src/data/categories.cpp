/*
 * Maps category ids to three things by plain switches: the index of the server list, the display
 * name and the game. ClanDocument uses the index to reach its lists. The three switches are
 * separate, so a new id has to be considered in each of them.
 */
#include "data/categories.h"

#include "data/clan_server.h"

namespace tarvik {

// The result is used directly as an index into the document's lists, so it has to stay below
// kCategoryListCount. No case returns 16, 20, 21, 25 or 26.
int CategoryPlace(int id)
{
    switch (id) {
    case IDS_QUAKE_SERVERS: return 0;
    case IDS_QUAKE2_SERVERS: return 1;
    case IDS_QWORLD_SERVERS: return 2;
    case IDS_HEXEN2_SERVERS: return 3;
    case ID_SEARCH_RESULTS: return 4;
    // Two ids share this list: servers added under one are found under the other.
    case ID_FREQUENT:
    case IDS_FREQUENT_SERVERS: return 5;
    case IDS_QW_LIMBO: return 6;
    case IDS_QW_DEATHMATCH: return 7;
    case IDS_QW_CTF: return 8;
    case IDS_TEAM_FORTRESS: return 9;
    case IDS_OTHER_MOD: return 10;
    case IDS_QUAKE_AMERICA: return 12;
    case IDS_QUAKE_EUROPE: return 13;
    case IDS_QUAKE_CTF: return 14;
    case IDS_QUAKE_AUSTRALIA: return 15;
    case IDS_HEXEN2_LIMBO: return 17;
    case IDS_HEXEN2_DEATHMATCH: return 18;
    case IDS_HEXEN2_CTF: return 19;
    case IDS_OTHER_LIMBO: return 22;
    case IDS_OTHER_DEATHMATCH: return 23;
    case IDS_OTHER_CTF: return 24;
    case IDS_PAINKEEP: return 28;
    case ID_BUDDY_SERVERS: return 11;
    // An unknown id still gets a valid index, so callers need no range check.
    default: return 27;
    }
}

// Names are not unique: three ids give "Limbo" and four give "Capture the Flag", so a name cannot
// be turned back into an id.
const char* CategoryName(int id)
{
    switch (id) {
    case IDS_QWORLD_SERVERS: return "QWorld Servers";
    case IDS_QUAKE_SERVERS: return "Quake Servers";
    case IDS_HEXEN2_SERVERS: return "Hexen II Servers";
    case IDS_QUAKE2_SERVERS: return "Quake II Servers";
    case IDS_QW_LIMBO:
    case IDS_HEXEN2_LIMBO:
    case IDS_OTHER_LIMBO: return "Limbo";
    case IDS_QUAKE_AMERICA: return "North/South America";
    case IDS_QW_CTF:
    case IDS_QUAKE_CTF:
    case IDS_HEXEN2_CTF:
    case IDS_OTHER_CTF: return "Capture the Flag";
    case IDS_QW_DEATHMATCH:
    case IDS_HEXEN2_DEATHMATCH:
    case IDS_OTHER_DEATHMATCH: return "Death Match";
    case IDS_QUAKE_EUROPE: return "Europe/Asia Servers";
    case IDS_FREQUENT_SERVERS: return "Frequent Servers";
    case IDS_TEAM_FORTRESS: return "Team Fortress";
    case IDS_OTHER_MOD: return "Other Mod";
    case IDS_QUAKE_AUSTRALIA: return "Australia Servers ";
    case IDS_PAINKEEP: return "PainKeep Mod";
    case ID_BUDDY_SERVERS: return "Buddies";
    // ID_SEARCH_RESULTS and ID_FREQUENT end up here, so a caller has to check for nullptr before
    // using the name.
    default: return nullptr;
    }
}

int CategoryGame(int id)
{
    switch (id) {
    case IDS_QWORLD_SERVERS:
    case IDS_QW_LIMBO:
    case IDS_QW_DEATHMATCH:
    case IDS_QW_CTF:
    case IDS_TEAM_FORTRESS:
    // IDS_OTHER_MOD counts as QuakeWorld, while the other three IDS_OTHER ids have no case and
    // give GAME_NONE.
    case IDS_OTHER_MOD: return GAME_QUAKEWORLD;
    case IDS_QUAKE_SERVERS:
    case IDS_QUAKE_CTF:
    case IDS_QUAKE_AMERICA:
    case IDS_QUAKE_EUROPE:
    case IDS_QUAKE_AUSTRALIA: return GAME_QUAKE;
    case IDS_HEXEN2_SERVERS:
    case IDS_HEXEN2_LIMBO:
    case IDS_HEXEN2_DEATHMATCH:
    case IDS_HEXEN2_CTF: return GAME_HEXEN2;
    default: return GAME_NONE;
    }
}

} // namespace tarvik
