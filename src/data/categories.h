#pragma once
// Category ids: the string-table ids that name the server lists.

namespace tarvik {

enum CategoryId : int {
    ID_SEARCH_RESULTS = 4,
    ID_FREQUENT = 2,
    IDS_QWORLD_SERVERS = 61447,
    IDS_QUAKE_SERVERS = 61448,
    IDS_HEXEN2_SERVERS = 61449,
    IDS_QUAKE2_SERVERS = 61450,
    IDS_QW_LIMBO = 61451,
    IDS_QUAKE_AMERICA = 61452,
    IDS_HEXEN2_LIMBO = 61453,
    IDS_OTHER_LIMBO = 61454,
    IDS_QW_CTF = 61455,
    IDS_QUAKE_CTF = 61456,
    IDS_HEXEN2_CTF = 61457,
    IDS_OTHER_CTF = 61458,
    IDS_QW_DEATHMATCH = 61459,
    IDS_QUAKE_EUROPE = 61460,
    IDS_HEXEN2_DEATHMATCH = 61461,
    IDS_OTHER_DEATHMATCH = 61462,
    IDS_FREQUENT_SERVERS = 61463,
    IDS_TEAM_FORTRESS = 61470,
    IDS_OTHER_MOD = 61471,
    IDS_QUAKE_AUSTRALIA = 61472,
    IDS_PAINKEEP = 61473,
    // The servers where buddies were last seen: kept in memory only, never
    // in the server-list file.
    ID_BUDDY_SERVERS = 61480,
};

// Number of server lists the clan document holds.
constexpr int kCategoryListCount = 29;

// The place (0..28) of the list that id selects; unknown ids select the
// catch-all place 27.
int CategoryPlace(int id);

// The string-table name of a category id, or nullptr for ids without one.
const char* CategoryName(int id);

// The game (GameKind: GAME_QUAKE, GAME_QUAKEWORLD, GAME_HEXEN2) whose
// servers a category holds by its place in the tree, GAME_NONE for the
// lists of any game (frequent servers, search results, PainKeep, buddies).
int CategoryGame(int id);

} // namespace tarvik
