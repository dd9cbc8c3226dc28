// Buddies: which names a buddy list matches, and when a refresh announces a
// buddy on a server.

#include "data/buddy_tracker.h"
#include "data/clan_document.h"
#include "data/clan_server.h"
#include "temp_settings.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace {

// A star matches any run of characters, an empty one included; brackets are ordinary characters.
// The empty pattern matches only the empty name. In the last case the name has no b, so trying
// every way to share the letters among the stars would take exponential time.
TEST(BuddyList, PatternsMatchWholeNamesIgnoringCase)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"Ace", "ace", true},
        {"Ace", "Ace2", false},
        {"ace*", "AceOfBase", true},
        {"*ace", "MyAce", true},
        {"*ace*", "xAcEx", true},
        {"a*e", "ae", true},
        {"a*e", "abcdef", false},
        {"*", "", true},
        {"", "", true},
        {"", "x", false},
        {"**x**", "x", true},
        {"[TK]*", "[tk]Ripper", true},
        {"*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false}, // no blow-up
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuddyList::PatternMatches(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

TEST(BuddyList, TextAndSettingsKeepPatternsOnePerLine)
{
    test::TempSettings settings;
    // Spaces around a pattern and the carriage return are dropped, and blank lines give no
    // pattern.
    const BuddyList list = BuddyList::FromText("  Ace \n\n*tk*\r\nZed");
    EXPECT_EQ(list.Patterns(), (std::vector<std::string>{"Ace", "*tk*", "Zed"}));
    ASSERT_TRUE(list.Save());
    EXPECT_EQ(BuddyList::Load().Patterns(), list.Patterns());
    EXPECT_TRUE(BuddyList::FromText("\n \n").Empty());
}

TEST(BuddyList, MembersMatchByTheirNicknameInsideAName)
{
    ClanDocument doc;
    ClanMember member;
    member.m_strName = " Razor ";
    doc.AddMember(member);
    BuddyList list(std::vector<std::string>{"ace"});
    list.AddMembers(doc);
    // The member's name is trimmed and lowercased and may stand anywhere in the player's name,
    // while the plain pattern "ace" must match the whole name. Match returns the buddy's text, not
    // the name that was seen, and an empty string when nobody matches.
    EXPECT_EQ(list.Match("[TK]RaZoR"), "razor");
    EXPECT_EQ(list.Match("ACE"), "ace");
    EXPECT_EQ(list.Match("Bob"), "");
}

// The address is the same for every server built here, so the tracker sees successive answers of
// one server. The player text follows from the list: two names give "2/16".
ClanServer Server(const std::string& name, std::vector<std::string> players)
{
    ClanServer s;
    s.m_strIP = "10.0.0.1";
    s.m_strPort = "27500";
    s.m_strName = name;
    s.m_strMap = "dm6";
    s.m_strPlayers = std::to_string(players.size()) + "/16";
    for (const std::string& p : players) {
        ClanMember m;
        m.m_strName = p;
        s.m_players.push_back(m);
    }
    return s;
}

// The calls build on one another: each Update compares the new answer with what the tracker kept
// from earlier ones, so their order matters.
TEST(BuddyTracker, AnnouncesOncePerBuddyAndServerUntilTheBuddyLeaves)
{
    const BuddyList buddies(std::vector<std::string>{"Ace", "Zed"});
    BuddyTracker tracker;

    auto first = tracker.Update(buddies, Server("QW Deathmatch Pub", {"Ace", "Bob"}));
    // Bob is on the server too but is no buddy, so there is one announcement.
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].Message(), "Ace is playing on QW Deathmatch Pub \u2014 dm6, 2/16");
    EXPECT_EQ(tracker.PlayingCount(), 1);

    EXPECT_TRUE(tracker.Update(buddies, Server("QW Deathmatch Pub", {"Ace", "Bob"})).empty());
    // A lost answer is no proof that he left.
    EXPECT_TRUE(tracker.Update(buddies, Server("TIMEOUT", {})).empty());
    EXPECT_EQ(tracker.PlayingCount(), 1);

    // Ace was announced before and stays quiet; only Zed is new.
    auto second = tracker.Update(buddies, Server("QW Deathmatch Pub", {"Ace", "Zed"}));
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].player, "Zed");
    // Two buddies play there, yet the server is listed once, by address and port.
    EXPECT_EQ(tracker.ServersWithBuddies(), std::vector<std::string>{"10.0.0.1:27500"});

    // This answer does list players, and Ace and Zed are not among them, so both are forgotten.
    EXPECT_TRUE(tracker.Update(buddies, Server("QW Deathmatch Pub", {"Bob"})).empty());
    EXPECT_EQ(tracker.PlayingCount(), 0);
    EXPECT_TRUE(tracker.ServersWithBuddies().empty());
    // Having left, Ace is announced again when he returns, here in lower case.
    EXPECT_EQ(tracker.Update(buddies, Server("QW Deathmatch Pub", {"ace"})).size(), 1u);
}

TEST(BuddyTracker, MatchesTheReadableName)
{
    // A stand-in for the game's character table: high bytes read as their low half.
    BuddyTracker tracker([](const std::string& s) {
        std::string out;
        for (char c : s)
            out += char(static_cast<unsigned char>(c) & 0x7F);
        return out;
    });
    const BuddyList buddies(std::vector<std::string>{"Ace"});
    // Without their top bit, C1, E3 and E5 become 41, 63 and 65, which spells "Ace". The raw bytes
    // would not match the pattern.
    const auto found = tracker.Update(buddies, Server("Pub", {"\xC1\xE3\xE5"}));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].player, "Ace");
}

} // namespace
} // namespace tarvik
