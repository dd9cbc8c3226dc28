#pragma once
// Which servers of a list the window shows: a search text and the filter
// bar's choices. The filter only hides rows; the lists, the files and what a
// refresh asks never change with it. Its state is kept in the settings store
// (section "Filter").

#include <string>
#include <vector>

namespace tarvik {

class ClanServer;

struct ServerFilter {
    std::string search; // matched case-insensitively on readable texts
    bool hideEmpty = false; // no players
    bool hideFull = false; // no free slot
    bool hideNoAnswer = false; // "TIMEOUT" and "DOWN"
    int maxPing = 0; // 0: any ping
    int game = 0; // 0 any, or GAME_QUAKE, GAME_QUAKEWORLD, GAME_HEXEN2 (by the port)
    std::string mod; // empty: any; otherwise the mod name exactly (case-insensitive)
    std::string country; // empty: any; "--" servers without a country; else an ISO code

    bool Active() const;
    // country: the server's ISO code, or empty when it has none.
    bool Matches(const ClanServer& server, const std::string& country) const;

    static ServerFilter Load();
    void Store() const;

    bool operator==(const ServerFilter&) const = default;
};

// The server's mod as its rules name it: the game directory ("*gamedir",
// "gamedir" or "game") or else its game type ("gametype"); empty when the
// rules name none.
std::string ModOf(const ClanServer& server);

// Whether search (already trimmed) is found in the server's readable name,
// map, address, host name or one of its players' readable names.
bool SearchMatches(const ClanServer& server, const std::string& search);

// The distinct mods of servers, sorted, for the filter bar's chooser.
std::vector<std::string> ModsOf(const std::vector<ClanServer>& servers);

} // namespace tarvik
