#pragma once
// What a server row of the main list shows, and the one place that turns a
// server entry into that row's texts, picture and sort values. The refresh
// builds its row writes with it, the main list's model asks it for every
// cell it paints, and the record dialogs preview a row with it.

#include "data/clan_server.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvik {

// Columns of a server row.
enum ServerColumn : int {
    kServerNameColumn = 0,
    kServerAddrColumn = 1,
    kPingColumn = 2,
    kIpAddrColumn = 3,
    kPortColumn = 4,
    kLocationColumn = 5,
    kMapColumn = 6,
    kPlayersColumn = 7,
    kServerColumnCount = 8,
};

// A value a column sorts by. A row without the cell (None) sorts below
// every row that has it; a number sorts above a text without one (in a
// number column); numbers by value, texts by their bytes as unsigned.
// A text in the game's character set (quake) compares by its readable
// form (data/quake_text.h), so a brown name sorts among the plain ones.
struct SortValue {
    enum Kind : unsigned char { None, Text, Number } kind = None;
    double number = 0;
    std::string_view text;
    bool quake = false;

    static SortValue Of(std::string_view t) { return {Text, 0, t, false}; }
    static SortValue Of(double n) { return {Number, n, {}, false}; }
    static SortValue OfQuake(std::string_view t) { return {Text, 0, t, true}; }
};
// a < b in the rule above.
bool SortLess(const SortValue& a, const SortValue& b);

// The number a shown text starts with, in the text's own unit: "%dms",
// "%ds" and "%dm" pings become milliseconds, "3/16" gives 3. Nothing for a
// text that does not start with a digit or a sign and digit.
std::optional<double> LeadingNumber(std::string_view text);
// A number column's value of a text: its leading number, or the text.
SortValue NumberOrText(std::string_view text);

// The shown part of a server entry (no players or rules): small enough to
// keep one per row of a 20,000-server category.
struct ServerRow {
    std::string name;
    std::string address;
    std::string ip;
    std::string port;
    std::string location;
    std::string map;
    std::string players;
    int ping = 9999;
    int picture = 0;
    bool details = false; // map and players are shown
    // What the filter bar asks about a row besides its cells: the player
    // counts, the mod its rules name (ModOf) and the players' stored names.
    int playerCount = 0;
    int maxPlayers = 0;
    std::string mod;
    std::vector<std::string> playerNames;
    // The ISO code of the server's country, set by the window from its
    // country lookup (never stored). The location column shows it when the
    // stored location is empty.
    std::string country;

    // Map and players are shown only for a measured ping (below 9000).
    static ServerRow Of(const ClanServer& server, int picture);
    // The same, map and players left out whatever the ping (the row a
    // Property edit leaves).
    static ServerRow Brief(const ClanServer& server, int picture);
};

class ServerRowFormatter {
public:
    static constexpr int kColumnCount = kServerColumnCount;
    // A cell's text; nothing for a cell the row does not have.
    static std::optional<std::string> Text(const ServerRow& row, int column);
    static int Picture(const ServerRow& row) { return row.picture; }
    static SortValue SortValueOf(const ServerRow& row, int column);
    // Every cell, "" for the missing ones.
    static std::array<std::string, kServerColumnCount> Texts(const ServerRow& row);
};

// The eight texts of a server row: name, host name, ping text, IP, port,
// location, and map and players only when the ping is below 9000.
std::array<std::string, kServerColumnCount> ServerRowTexts(const ClanServer& server);

} // namespace tarvik
