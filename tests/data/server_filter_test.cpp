// The filter bar's rules: a table of servers and filter settings, and the
// settings kept between starts.

#include "data/clan_server.h"
#include "data/server_filter.h"
#include "temp_settings.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace {

// IP, host and map are the same for every server made here. A search for one of them must
// therefore find all servers, while name, port, counts, ping, rules and players tell them apart.
ClanServer Make(const std::string& name, const std::string& port, int players, int maxPlayers, int ping,
                std::vector<std::string> rules = {}, std::vector<std::string> playerNames = {})
{
    ClanServer s;
    s.m_strName = name;
    s.m_strIP = "10.1.2.3";
    s.m_strPort = port;
    s.m_strAddress = "dm.example.org";
    s.m_strMap = "dm6";
    s.m_nPlayers = players;
    s.m_nMaxPlayers = maxPlayers;
    s.m_nPing = ping;
    s.m_rules = std::move(rules);
    for (const std::string& n : playerNames) {
        ClanMember m;
        m.m_strName = n;
        s.m_players.push_back(m);
    }
    return s;
}

// The servers every case is tried on, by letter.
const std::vector<std::pair<char, ClanServer>>& Servers()
{
    // Built once and shared by all cases. Their order is the order of letters in each expected
    // string. a is empty, b is full with 2 of 2, c and f carry ping 9999 and stand for servers
    // that gave no answer; the ports spread the servers over the games.
    static const std::vector<std::pair<char, ClanServer>> servers{
        {'a', Make("QW Pub", "27500", 0, 16, 40, {"*gamedir=qw"})},
        {'b', Make("KTX Duel", "27501", 2, 2, 25, {"*gamedir=ktx"}, {"Ace", "\xDA\xE5\xE4"})}, // brown "Zed"
        {'c', Make("TIMEOUT", "27502", 0, 0, 9999)},
        {'d', Make("Quake CTF", "26000", 5, 16, 120, {"gamedir=ctf"})},
        {'e', Make("Hexen \x92\x94 Arena", "26900", 1, 8, 80, {"gametype=coop"})}, // gold "02"
        {'f', Make("DOWN", "26001", 0, 0, 9999)},
    };
    return servers;
}

std::string CountryOf(char letter)
{
    // c, e and f get an empty country, which is what the filter value "--" selects.
    return letter == 'a' || letter == 'b' ? "SE" : letter == 'd' ? "DE" : "";
}

// The letters in shown must stand in the order of Servers(), since the test appends them in that
// order.
struct FilterCase {
    const char* label;
    ServerFilter filter;
    std::string shown;
};

void PrintTo(const FilterCase& c, std::ostream* os)
{
    *os << c.label;
}

class FilterRows : public ::testing::TestWithParam<FilterCase> { };

TEST_P(FilterRows, ShowExactlyTheseServers)
{
    // Comparing the whole string catches a server wrongly hidden as well as one wrongly shown, and
    // the failure names both by letter.
    std::string shown;
    for (const auto& [letter, server] : Servers())
        if (GetParam().filter.Matches(server, CountryOf(letter)))
            shown += letter;
    EXPECT_EQ(shown, GetParam().shown);
}

// Lets a table row set a few fields of an otherwise default filter in place. The parameter is a
// plain function pointer, so the lambdas passed in cannot capture anything.
ServerFilter With(void (*set)(ServerFilter&))
{
    ServerFilter f;
    set(f);
    return f;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FilterRows,
    ::testing::Values(FilterCase{"NoFilter", {}, "abcdef"},
                      FilterCase{"SearchName", With([](ServerFilter& f) { f.search = "  pub "; }), "a"},
                      FilterCase{"SearchMapMatchesAll", With([](ServerFilter& f) { f.search = "DM6"; }), "abcdef"},
                      FilterCase{"SearchReadableServerName", With([](ServerFilter& f) { f.search = "02 arena"; }), "e"},
                      FilterCase{"SearchReadablePlayer", With([](ServerFilter& f) { f.search = "zed"; }), "b"},
                      FilterCase{"SearchAddress", With([](ServerFilter& f) { f.search = "3:26000"; }), "d"},
                      FilterCase{"SearchHost", With([](ServerFilter& f) { f.search = "EXAMPLE.org"; }), "abcdef"},
                      FilterCase{"HideEmpty", With([](ServerFilter& f) { f.hideEmpty = true; }), "bcdef"},
                      FilterCase{"HideFull", With([](ServerFilter& f) { f.hideFull = true; }), "acdef"},
                      FilterCase{"HideNoAnswer", With([](ServerFilter& f) { f.hideNoAnswer = true; }), "abde"},
                      FilterCase{"MaxPing", With([](ServerFilter& f) { f.maxPing = 80; }), "abe"},
                      FilterCase{"QuakeWorldOnly", With([](ServerFilter& f) { f.game = GAME_QUAKEWORLD; }), "abc"},
                      FilterCase{"HexenOnly", With([](ServerFilter& f) { f.game = GAME_HEXEN2; }), "e"},
                      FilterCase{"ModByGameDir", With([](ServerFilter& f) { f.mod = "KTX"; }), "b"},
                      FilterCase{"ModByGameType", With([](ServerFilter& f) { f.mod = "coop"; }), "e"},
                      FilterCase{"Country", With([](ServerFilter& f) { f.country = "se"; }), "ab"},
                      FilterCase{"NoCountry", With([](ServerFilter& f) { f.country = "--"; }), "cef"},
                      FilterCase{"Combined", With([](ServerFilter& f) {
                                     // Each setting is needed for the result: the game leaves a, b
                                     // and c, hiding empty servers drops a, and hiding those
                                     // without an answer drops c.
                                     f.hideEmpty = true;
                                     f.hideNoAnswer = true;
                                     f.game = GAME_QUAKEWORLD;
                                 }),
                                 "b"}));

TEST(ServerFilter, ActiveOnlyWhenSomethingIsSetAndKeptInSettings)
{
    test::TempSettings settings;
    EXPECT_FALSE(ServerFilter{}.Active());
    // A search of nothing but spaces counts as no search.
    EXPECT_FALSE(With([](ServerFilter& f) { f.search = "   "; }).Active());
    ServerFilter f;
    // The values differ from those of a new filter, so one that Store or Load lost would break the
    // equality below.
    f.search = "pub";
    f.hideFull = true;
    f.maxPing = 100;
    f.game = GAME_QUAKE;
    f.mod = "ctf";
    f.country = "DE";
    EXPECT_TRUE(f.Active());
    f.Store();
    EXPECT_EQ(ServerFilter::Load(), f);
}

TEST(ServerFilter, ModsArePickedFromTheRulesOnce)
{
    std::vector<ClanServer> servers;
    for (const auto& [letter, server] : Servers())
        servers.push_back(server);
    // A second server with the mod of b: "ktx" must still be listed once.
    servers.push_back(Make("x", "27500", 0, 8, 10, {"*gamedir=ktx"}));
    // The names come from "*gamedir", "gamedir" and "gametype" rules alike and are sorted, not in
    // server order. Servers without rules add nothing.
    EXPECT_EQ(ModsOf(servers), (std::vector<std::string>{"coop", "ctf", "ktx", "qw"}));
}

} // namespace
} // namespace tarvik
