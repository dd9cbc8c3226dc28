// Result formatting, address helpers, the ICMP holder and the QuakeWorld
// status parser, checked on fixed inputs.

#include "query/address_lookup.h"
#include "query/pinger.h"
#include "query/quakeworld_protocol.h"
#include "query/result_format.h"
#include "recording_user_interface.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace {

// Runs each helper on fixed inputs and compares the result with exact expected text. The plain
// helpers loop over local tables, so a new case there is usually just a new row. Status replies go
// through a parameterised test instead: each row is parsed into a fresh entry, whose lists are
// flattened to strings and compared in order. The ICMP opener is set through a static call and
// would outlive its test, so that test puts the old one back.
TEST(PlayerNameText, TranslatesQuakeCharacters)
{
    // A hex escape takes every hex digit that follows it, so "\x10" and "clan" are separate
    // literals; joined, the c would become part of the escape. Rows that give a length do so to
    // fix the byte count, without which the string holding a zero byte would end at that byte.
    struct Case {
        std::string raw;
        std::string shown;
    } cases[] = {
        {"Plain Name", "Plain Name"},
        {std::string("\x92\x93\x94\x95\x96\x97\x98\x99\x9a\x9b"), "0123456789"},
        {std::string("\x12\x13\x1b"), "019"},
        {std::string("\x10"
                     "clan"
                     "\x11"),
         "[clan]"},
        {std::string("\x90"
                     "x"
                     "\x91"),
         "[x]"},
        {std::string("a\nb\x0c"
                     "c\r"),
         "a]b]c]"},
        {std::string("\xc1\xe2\xa0"), "Ab "}, // high half: top bit cleared
        {std::string("\x01\x7f\x80\x9c x", 6), "#<(. x"}, // no byte is dropped
        {std::string("z\0z", 3), "z.z"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlayerNameText(c.raw), c.shown) << c.shown;
    // A missing name shows as a question mark, while a long one is cut: 400 characters go in and
    // 255 come out.
    EXPECT_EQ(PlayerNameText(std::optional<std::string>()), "?");
    EXPECT_EQ(PlayerNameText(std::string(400, 'a')).size(), 255u);
}

// Defaults are matched as text, not as numbers: sv_gravity 800 is left out but 800.0 stays. An
// empty value also stays, as "fraglimit=". Four of the seven rules remain, in their original
// order.
TEST(RuleTexts, LeavesOutQuakeDefaultsOnly)
{
    const std::vector<QueryRule> rules = {
        {"sv_gravity", "800"}, {"sv_gravity", "800.0"}, {"teamplay", "1"}, {"noexit", "0"},
        {"deathmatch", "1"},   {"sv_maxspeed", "320"},  {"fraglimit", ""},
    };
    const std::vector<std::string> quake = {"sv_gravity=800.0", "teamplay=1", "deathmatch=1", "fraglimit="};
    EXPECT_EQ(RuleTexts(rules, QUERY_QUAKE), quake);
    EXPECT_EQ(RuleTexts(rules, QUERY_HEXEN2), quake);
    // QuakeWorld has no defaults filtered, so even sv_gravity=800 is kept and still comes first.
    EXPECT_EQ(RuleTexts(rules, QUERY_QUAKEWORLD).size(), rules.size());
    EXPECT_EQ(RuleTexts(rules, QUERY_QUAKEWORLD).front(), "sv_gravity=800");
}

TEST(DisplayHelpers, PlayTimePingAndColour)
{
    // Leading units that are zero become blanks, which keeps the columns aligned: 3725 is 3600 +
    // 120 + 5 and fills nine characters, and 45 with seconds is padded to the same nine. Without
    // seconds the minutes are shown even when zero, in six characters.
    struct Time {
        int seconds;
        bool withSeconds;
        const char* text;
    } times[] = {
        {3725, true, " 1h 2m 5s"},  {3725, false, " 1h 2m"}, {45, false, "    0m"},   {45, true, "      45s"},
        {0, false, "    0m"},       {0, true, "       0s"},  {60, true, "    1m 0s"}, {7200, false, " 2h 0m"},
        {360000, false, "100h 0m"}, // a hundred hours widens the field instead of losing a digit
    };
    for (const auto& t : times)
        EXPECT_EQ(PlayTimeText(t.seconds, t.withSeconds), t.text) << t.seconds << " " << t.withSeconds;

    // The unit changes at 10000 ms and again at 1000000 ms, and fractions are dropped, not
    // rounded: 999999 ms gives 999s, and 1000000 ms is 16.67 minutes but gives 16m.
    struct Ping {
        int ms;
        const char* text;
    } pings[] = {{0, "0ms"}, {9999, "9999ms"}, {10000, "10s"}, {999999, "999s"}, {1000000, "16m"}};
    for (const auto& p : pings)
        EXPECT_EQ(PingText(p.ms), p.text);

    EXPECT_STREQ(ColourName(29), "Blue");
    EXPECT_STREQ(ColourName(4), "Red");
}

TEST(AddressHelpers, SplitHostPort)
{
    struct Case {
        std::string in, host, port;
    } cases[] = {
        {"quake.example.net:27500", "quake.example.net", "27500"},
        {"quake.example.net", "quake.example.net", ""},
        {"a:b:c", "a", "c"},
        {"host:", "host", ""},
    };
    for (const auto& c : cases) {
        // The split shortens its argument to the host and returns the port, so it works on a copy
        // and must run before the host is compared. With several colons the host ends at the first
        // and the port starts after the last: "a:b:c" loses its b.
        std::string text = c.in;
        EXPECT_EQ(SplitHostPort(text), c.port) << c.in;
        EXPECT_EQ(text, c.host) << c.in;
    }
}

TEST(AddressHelpers, LookupsInBothDirections)
{
    // A valid address is its own answer, whether or not it has a reverse name.
    EXPECT_EQ(HostToAddress("192.0.2.7"), "192.0.2.7");
    EXPECT_EQ(HostToAddress("127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(HostToAddress("localhost"), "127.0.0.1");
    // The .invalid domain is reserved and never resolves, so this takes the failure path, whose
    // answer is the all-zero address and not an empty string.
    EXPECT_EQ(HostToAddress("unresolvable-xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx.invalid"),
              "0.0.0.0");
    EXPECT_EQ(AddressToHost("localhost"), "0.0.0.0"); // a name is not looked up
    EXPECT_EQ(AddressToHost("127.0.0.1"), "localhost");
    EXPECT_EQ(LookupErrorText(11001), "host not found");
    EXPECT_EQ(LookupErrorText(11004), "no address");
    // A code without wording of its own comes back as its decimal digits.
    EXPECT_EQ(LookupErrorText(10061), "10061");
}

TEST(Pinger, MissingServiceIsSaidOnce)
{
    test::ScopedUserInterface ui;
    // The setter returns the opener it replaces, which is kept for restoring later.
    auto previous = Pinger::SetOpenerForTesting([](IcmpSocket&, int& err) {
        err = EACCES;
        return false;
    });
    {
        Pinger ping;
        EXPECT_FALSE(ping.HasService());
    }
    // With an opener that succeeds, a second pinger must add no message, so the count below stays
    // at one.
    Pinger::SetOpenerForTesting([](IcmpSocket&, int&) { return true; });
    {
        Pinger ping;
    }
    // Restored before the ASSERT, which returns from the test on failure and would leave the fake
    // opener in place for later tests.
    Pinger::SetOpenerForTesting(previous);
    ASSERT_EQ(ui.ui.messages.size(), 1u);
    EXPECT_EQ(ui.ui.messages[0].text, "Unable to locate ICMP.DLL!");
    EXPECT_EQ(ui.ui.messages[0].caption, "Ping");
    EXPECT_TRUE(ui.ui.messages[0].flags & MB_ICONERROR);
}

// ---- QuakeWorld status replies ----

struct QwCase {
    const char* what;
    std::string reply;
    // Empty optional when the reply has no hostname key.
    std::optional<std::string> status;
    std::string map;
    int maxPlayers;
    // Hostname, map and maxclients fill their own fields and are not repeated here.
    std::vector<std::string> rules; // "name=value" in list order
    // Time is in seconds although the reply gives minutes: 3 on the wire is expected as 180.
    std::vector<std::string> players; // "number name skin frags time ping shirt/pants" in list order
    // Every row expects no error, so damaged replies just yield fewer fields or players.
    std::optional<std::string> error;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of QwCase.
// Failures then show the label instead of a dump of the raw bytes.
void PrintTo(const QwCase& c, std::ostream* os)
{
    *os << c.what;
}

QueryEntry Parse(const std::string& reply)
{
    QueryEntry e;
    e.kind = QUERY_QUAKEWORLD;
    std::string buf = reply;
    // The added zero lies outside the length passed on, so an empty reply still has a valid
    // pointer but a size of 0.
    buf.push_back('\0');
    ParseQuakeWorldStatus(e, reinterpret_cast<const unsigned char*>(buf.data()), reply.size());
    return e;
}

const std::string kHeader("\xff\xff\xff\xffn", 5);

class QuakeWorldStatus : public testing::TestWithParam<QwCase> { };

TEST_P(QuakeWorldStatus, Parses)
{
    const QwCase& c = GetParam();
    const QueryEntry e = Parse(c.reply);
    EXPECT_EQ(e.status, c.status);
    EXPECT_EQ(e.map.value_or(""), c.map);
    EXPECT_EQ(e.maxPlayers, c.maxPlayers);
    std::vector<std::string> rules;
    for (const auto& r : e.ruleList)
        rules.push_back(r.name + "=" + r.value);
    EXPECT_EQ(rules, c.rules);
    std::vector<std::string> players;
    // A dash marks an absent name or skin, while an empty quoted one leaves two spaces in a row,
    // as in "2 two  -1 0 999 0/1".
    for (const auto& p : e.playerList)
        players.push_back(std::to_string(p.number) + " " + p.name.value_or("-") + " " + p.skin.value_or("-") + " "
                          + std::to_string(p.frags) + " " + std::to_string(p.time) + " " + std::to_string(p.ping) + " "
                          + std::to_string(p.shirt) + "/" + std::to_string(p.pants));
    EXPECT_EQ(players, c.players);
    // Dropped player lines must not be counted.
    EXPECT_EQ(e.players, static_cast<int>(e.playerList.size()));
    EXPECT_EQ(e.errorText, c.error);
}

// Both lists come out in reverse order of the reply. A bad player line costs only itself, and
// reading goes on at the next line. Clamping must also cover the minutes-to-seconds step:
// 99999999999 minutes ends at 2147483647, not at a wrapped value.
INSTANTIATE_TEST_SUITE_P(
    Replies, QuakeWorldStatus,
    testing::Values(
        QwCase{"name map and size only",
               kHeader + "\\hostname\\My Server\\map\\dm6\\maxclients\\8\n",
               "My Server",
               "dm6",
               8,
               {},
               {},
               std::nullopt},
        QwCase{"no hostname", kHeader + "\\map\\dm6\\maxclients\\8\n", std::nullopt, "dm6", 8, {}, {}, std::nullopt},
        QwCase{"rules and players come out reversed",
               kHeader + "\\a\\1\\hostname\\S\\b\\2\n1 5 3 40 \"one\" \"base\" 4 13\n2 -1 0 999 \"two\" \"\" 0 1\n",
               "S",
               "",
               0,
               {"b=2", "a=1"},
               {"2 two  -1 0 999 0/1", "1 one base 5 180 40 4/13"},
               std::nullopt},
        QwCase{"real server spacing",
               kHeader + "\\hostname\\S\n4 0 0 999   \"Tester\"   \"\"   4 12\n",
               "S",
               "",
               0,
               {},
               {"4 Tester  0 0 999 4/12"},
               std::nullopt},
        QwCase{"text after the colours is stepped over",
               kHeader + "\\hostname\\S\n1 2 3 4 \"a\" \"s\" 5 6 \"team\" extra\n7 0 0 0 \"b\" \"t\" 1 1\n",
               "S",
               "",
               0,
               {},
               {"7 b t 0 0 0 1/1", "1 a s 2 180 4 5/6"},
               std::nullopt},
        QwCase{"a line of three numbers costs only that player",
               kHeader + "\\hostname\\S\n1 2 3 4 \"a\" \"s\" 5 6\n9 8 7 \"bad\" \"s\" 1 1\n2 2 2 2 \"c\" \"s\" 1 1\n",
               "S",
               "",
               0,
               {},
               {"2 c s 2 120 2 1/1", "1 a s 2 180 4 5/6"},
               std::nullopt},
        QwCase{"unclosed name drops the player",
               kHeader + "\\hostname\\S\n1 2 3 4 \"never closed\n",
               "S",
               "",
               0,
               {},
               {},
               std::nullopt},
        QwCase{"odd header is read anyway", "junk!\\hostname\\S\\map\\e1m1\n", "S", "e1m1", 0, {}, {}, std::nullopt},
        QwCase{"key without end stops", kHeader + "\\hostname\\S\\dangling", "S", "", 0, {}, {}, std::nullopt},
        QwCase{"value ends at the line, not at a later backslash",
               kHeader + "\\hostname\\S\\map\\e1m2\n1 0 0 0 \"a\\b\" \"s\" 1 2\n",
               "S",
               "e1m2",
               0,
               {},
               {"1 a\\b s 0 0 0 1/2"},
               std::nullopt},
        QwCase{"huge numbers are clamped",
               kHeader
                   + "\\hostname\\S\\maxclients\\99999999999999\n"
                     "1 99999999999999 99999999999 0 \"a\" \"s\" 1 2\n",
               "S",
               "",
               2147483647,
               {},
               {"1 a s 2147483647 2147483647 0 1/2"},
               std::nullopt},
        QwCase{"empty reply", std::string(), std::nullopt, "", 0, {}, {}, std::nullopt}),
    [](const testing::TestParamInfo<QwCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names and needs them
        // unique, so labels must still differ once other characters become underscores. The cast
        // matters because isalnum is undefined for negative char values.
        std::string n;
        for (const char c : std::string(info.param.what))
            n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return n;
    });

} // namespace
} // namespace tarvik
