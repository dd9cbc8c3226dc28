/*
 * Pins down the byte layout of the stored records and the small decisions the records make
 * themselves. Stored runs a record's Serialize on an empty Archive and returns the bytes; Loaded
 * runs the same method on an Archive over given bytes, so one method serves both directions. The
 * layout tests compare with literal bytes, because a round trip alone would not notice two fields
 * swapped in both directions. The later tests need no archive and check result text, game kind,
 * matching and player order.
 */
#include "data/clan_link.h"
#include "data/clan_member.h"
#include "data/clan_server.h"
#include "data/clan_war.h"
#include "data/game_option.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {

// Takes the record by value, so that a temporary such as ClanServer() can be passed and Serialize
// works on a copy.
template <class R>
std::string Stored(R record)
{
    Archive ar;
    record.Serialize(ar);
    return ar.Bytes();
}

template <class R>
R Loaded(const std::string& bytes)
{
    Archive ar(bytes);
    R r;
    r.Serialize(ar);
    // Bytes left over would mean that loading reads fewer fields than storing writes.
    EXPECT_TRUE(ar.AtEnd());
    return r;
}

TEST(Records, DefaultServerBytes)
{
    // A text is stored as a length byte followed by its characters, and an empty one as a single
    // zero. The sum is 1 + 8 + 6 + 7 + 5 = 27 bytes; the length is passed because the literal
    // would otherwise end at its first zero.
    EXPECT_EQ(Stored(ClanServer()),
              std::string("\x00\x07"
                          "0.0.0.0"
                          "\x05"
                          "26000"
                          "\x06"
                          "Server"
                          "\x00\x00\x00\x00\x00",
                          27));
}

TEST(Records, StoredFieldOrder)
{
    // The letters are handed out in stored order, so any two fields that change places change the
    // expected bytes.
    ClanServer s;
    s.m_strSpare1 = "a";
    s.m_strIP = "b";
    s.m_strPort = "c";
    s.m_strName = "d";
    s.m_strAddress = "e";
    s.m_strLocation = "f";
    s.m_strMap = "g";
    s.m_strPlayers = "h";
    s.m_strSpare2 = "i";
    EXPECT_EQ(Stored(s), "\1a\1b\1c\1d\1e\1f\1g\1h\1i");

    ClanMember m;
    m.m_strConnection = "a";
    m.m_strEmail = "b";
    m.m_strName = "c";
    m.m_strRank = "d";
    m.m_strRealName = "e";
    m.m_strComment = "f";
    m.m_strWebUrl = "g";
    m.m_nBottomColor = 3;
    m.m_nTopColor = 4;
    m.m_strSkin = "h";
    // Numbers take four bytes, lowest first, and the bottom colour comes before the top one. Eight
    // texts of two bytes and two numbers make 24.
    EXPECT_EQ(Stored(m), std::string("\1a\1b\1c\1d\1e\1f\1g\3\0\0\0\4\0\0\0\1h", 24));

    ClanWar w;
    w.m_strEnemy = "a";
    w.m_nEnemyFrags = 1;
    w.m_nHomeFrags = 2;
    w.m_strGameType = "b";
    w.m_strComment = "c";
    w.m_strSetting = "d";
    w.m_strLevel = "e";
    EXPECT_EQ(Stored(w), std::string("\1a\1\0\0\0\2\0\0\0\1b\1c\1d\1e", 18));

    ClanLink l;
    EXPECT_EQ(Stored(l), "\x08Web Name\x07http://");

    GameOption g;
    g.m_strPassword = "p";
    g.m_strCustomConfig = "c";
    g.m_bNetGraph = 1;
    g.m_bSpectator = 1;
    // The first two numbers are defaults the test leaves alone: C4 09 is 0x09C4, or 2500, and 3C
    // is 60. Eight numbers and two short texts make 36 bytes.
    EXPECT_EQ(Stored(g),
              std::string("\xC4\x09\0\0"
                          "\x3C\0\0\0"
                          "\0\0\0\0"
                          "\0\0\0\0"
                          "\1p"
                          "\0\0\0\0"
                          "\0\0\0\0"
                          "\1\0\0\0"
                          "\1\0\0\0"
                          "\1c",
                          36));
}

TEST(Records, RoundTripKeepsStoredFieldsOnly)
{
    ClanServer s;
    // A zero and a 0xFF inside the name show that the stored length ends a text, not a terminator.
    s.m_strName = std::string("bin\0\xFF"
                              "ary",
                              7);
    s.m_strMap = "e1m1";
    s.m_strPlayers = "3/8";
    s.m_nPing = 42;
    s.m_nPlayers = 3;
    s.m_rules = {"a=b"};
    s.m_players.resize(2);
    const ClanServer back = Loaded<ClanServer>(Stored(s));
    EXPECT_EQ(back.m_strName, s.m_strName);
    EXPECT_EQ(back.m_strMap, "e1m1");
    EXPECT_EQ(back.m_strPlayers, "3/8");
    // Ping, player count, rules and player list are not stored, so they return with the values of
    // a new record. The text "3/8" is a field of its own and survives while the number 3 does not.
    EXPECT_EQ(back.m_nPing, 9999);
    EXPECT_EQ(back.m_nPlayers, 0);
    EXPECT_TRUE(back.m_rules.empty());
    EXPECT_TRUE(back.m_players.empty());

    ClanMember m;
    // 300 characters do not fit a length of one byte, so this goes through the encoding for longer
    // texts.
    m.m_strName = std::string(300, 'n');
    m.m_nTopColor = 13;
    m.m_nFrags = 7;
    const ClanMember mb = Loaded<ClanMember>(Stored(m));
    EXPECT_EQ(mb.m_strName, m.m_strName);
    EXPECT_EQ(mb.m_nTopColor, 13);
    EXPECT_EQ(mb.m_nFrags, 0);
}

TEST(Records, WarResultText)
{
    // One frag either side of a draw is enough to change the result.
    struct {
        int home, enemy;
        const char* text;
    } cases[] = {{10, 10, "Tie"}, {11, 10, "Victory"}, {9, 10, "Lost"}};
    for (const auto& c : cases) {
        ClanWar w;
        w.m_nHomeFrags = c.home;
        w.m_nEnemyFrags = c.enemy;
        EXPECT_STREQ(w.ResultText(), c.text) << c.home << ":" << c.enemy;
    }
}

TEST(Records, GameKindOfPortComparesText)
{
    // Ports compare as text, character by character. "3000" counts as kind 2 along with "27500"
    // and "28000" because '3' sorts after '2', although the number is far lower. "2600" is a mere
    // beginning of "26000", sorts before it and gives 0, as does the empty port.
    struct {
        const char* port;
        int kind;
    } cases[] = {
        {"27000", 4}, {"26900", 5}, {"26999", 5}, {"27500", 2}, {"28000", 2}, {"3000", 2}, {"26000", 1},
        {"26799", 1}, {"26500", 1}, {"26800", 0}, {"27100", 0}, {"", 0},      {"2600", 0},
    };
    for (const auto& c : cases) {
        ClanServer s;
        s.m_strPort = c.port;
        EXPECT_EQ(s.GameKindOfPort(), c.kind) << c.port;
    }
}

TEST(Records, NameOrAddressContains)
{
    ClanServer s;
    s.m_strName = "The PainKeep Arena";
    s.m_strAddress = "quake.example.org";
    // The searched text is trimmed and compared without regard to case.
    EXPECT_TRUE(s.NameOrAddressContains(" PAIN "));
    EXPECT_TRUE(s.NameOrAddressContains("EXAMPLE"));
    EXPECT_FALSE(s.NameOrAddressContains("ctf"));
    // Without a host address the server never matches, even though its name still contains "pain".
    s.m_strAddress.clear();
    EXPECT_FALSE(s.NameOrAddressContains(" PAIN "));
}

TEST(Records, HasPlayerLikeAndSameEndpoint)
{
    ClanServer s;
    ClanMember p;
    p.m_strName = "xXfReDXx";
    s.m_players.push_back(p);
    EXPECT_TRUE(s.HasPlayerLike("fred"));
    EXPECT_FALSE(s.HasPlayerLike("bob"));

    ClanServer a, b;
    a.m_strIP = "1.2.3.4";
    b.m_strIP = "1.2.3.4";
    EXPECT_TRUE(a.SameEndpoint(b));
    // Up to here both had the default port; the same IP with another port is a different endpoint.
    b.m_strPort = "26001";
    EXPECT_FALSE(a.SameEndpoint(b));
}

TEST(Records, PlayerLessByKey)
{
    ClanMember a, b;
    a.m_strName = "Zed";
    b.m_strName = "abe"; // 'Z' < 'a' byte-wise
    a.m_nFrags = 5;
    b.m_nFrags = 9;
    a.m_nPing = 80;
    b.m_nPing = 20;
    a.m_nTime = 10;
    b.m_nTime = 30;
    a.m_nTopColor = 4;
    b.m_nTopColor = 0; // "Red" > "White"? no: 'R' < 'W'
    // Together with the top colours this tells names from numbers: 4 is above 0 but "Red" sorts
    // before "White", and 0 is below 1 but "White" sorts after "Brown".
    a.m_nBottomColor = 0;
    b.m_nBottomColor = 1; // "White" > "Brown"
    a.m_nNumber = 3;
    b.m_nNumber = 1;
    struct {
        int key;
        bool aLess;
        bool bLess;
    } cases[] = {
        {1, true, false}, {2, false, true}, {3, false, true}, {4, true, false},
        {5, true, false}, {6, false, true}, {0, false, true}, {7, false, true},
    };
    for (const auto& c : cases) {
        // The sort key lives in the records, so both must carry the same one. Comparing both ways
        // round shows that exactly one of the two comes first for every key listed.
        a.m_nSortKey = b.m_nSortKey = c.key;
        EXPECT_EQ(a.PlayerLess(b), c.aLess) << "key " << c.key;
        EXPECT_EQ(b.PlayerLess(a), c.bLess) << "key " << c.key;
    }
}

} // namespace
