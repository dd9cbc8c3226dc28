/*
 * Exercises ServerList through its public calls (look-up by address, update in place, removal,
 * merging of answers, removal of twins, storing) and then the mapping from category ids to the
 * lists of a ClanDocument. The tests build small lists, change them and compare the names in list
 * order, so a wrong order fails as surely as a wrong entry. An address is the IP and port
 * together, matched without regard to case. Indexes outside the list are expected to do no harm.
 * Archive works in both directions: a fresh one is written to, one built from bytes is read from.
 */
#include "data/categories.h"
#include "data/clan_document.h"
#include "data/server_list.h"

#include <gtest/gtest.h>
#include <set>

using namespace tarvik;

namespace {

// Fields other than address and name keep ClanServer's defaults, so a record made here has no
// players and no rules, which the StoreAnswer test relies on.
ClanServer Server(const std::string& ip, const std::string& port, const std::string& name = "Server")
{
    ClanServer s;
    s.m_strIP = ip;
    s.m_strPort = port;
    s.m_strName = name;
    return s;
}

// Keeps list order, so a comparison checks positions as well as membership.
std::vector<std::string> Names(const ServerList& list)
{
    std::vector<std::string> names;
    for (const auto& s : list.Servers())
        names.push_back(s.m_strName);
    return names;
}

TEST(ServerList, FindUpdateAndGet)
{
    ServerList list;
    list.AddServer(Server("1.2.3.4", "26000", "a"));
    list.AddServer(Server("host.EXAMPLE", "26000", "b"));
    // The result is an index, with -1 for no match. IP and port must both agree, so 26001 on a
    // known IP finds nothing.
    EXPECT_EQ(list.FindServer("1.2.3.4", "26000"), 0);
    EXPECT_EQ(list.FindServer("1.2.3.4", "26001"), -1);
    EXPECT_EQ(list.FindServer("HOST.example", "26000"), 1);

    // Updating never adds: an unknown address gives false and leaves the list as it was, while a
    // known one is overwritten at its old position.
    EXPECT_FALSE(list.UpdateServer(Server("9.9.9.9", "1", "new")));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(list.UpdateServer(Server("1.2.3.4", "26000", "renamed")));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"renamed", "b"}));

    // Two entries make 2 the first index past the end. GetServer answers that, and -1, with a
    // placeholder record instead of failing.
    const ClanServer none = list.GetServer(2);
    EXPECT_EQ(none.m_strName, "Server");
    EXPECT_EQ(none.m_strIP, "0.0.0.0");
    EXPECT_EQ(none.m_strPort, "26000");
    EXPECT_EQ(none.m_nPing, 9999);
    EXPECT_EQ(list.GetServer(-1).m_strName, "Server");

    list.RemoveServerAt(5); // out of range: nothing
    // SetServer must not grow the list to reach index 7, so the count stays at two.
    list.SetServer(7, Server("x", "y"));
    EXPECT_EQ(list.GetServerCount(), 2);
    list.RemoveServer("HOST.EXAMPLE", "26000");
    EXPECT_EQ(Names(list), (std::vector<std::string>{"renamed"}));
}

// An answer stored over a server keeps the players and rules it did not
// carry (the refresh asks with records that have none), and takes those it did.
TEST(ServerList, StoreAnswerKeepsWhatTheAnswerLacks)
{
    ClanServer stored = Server("1.2.3.4", "26000", "old");
    stored.m_players.resize(2);
    stored.m_players[0].m_strName = "alice";
    stored.m_rules = {"deathmatch=1"};
    // A true flag keeps the stored players or rules. A false one lets the answer's own replace
    // them even when empty, so the second row goes from two players to none.
    struct Case {
        bool keepPlayers, keepRules;
        std::size_t players;
        std::vector<std::string> rules;
    } cases[] = {{true, true, 2, {"deathmatch=1"}}, {false, true, 0, {"deathmatch=1"}}, {false, false, 0, {}}};
    for (const auto& c : cases) {
        ServerList list;
        list.AddServer(stored);
        ClanServer answer = Server("1.2.3.4", "26000", "new");
        EXPECT_TRUE(list.StoreAnswer(answer, c.keepPlayers, c.keepRules));
        const ClanServer now = list.GetServer(0);
        EXPECT_EQ(now.m_strName, "new");
        EXPECT_EQ(now.m_players.size(), c.players);
        EXPECT_EQ(now.m_rules, c.rules);
        // StoreAnswer also changes its argument: in the first row the answer goes in without
        // players and comes back with the stored two.
        EXPECT_EQ(answer, now) << "the caller's record shows what was stored";
    }
    ServerList list;
    ClanServer missing = Server("9.9.9.9", "1");
    EXPECT_FALSE(list.StoreAnswer(missing, true, true));
    EXPECT_EQ(list.GetServerCount(), 0);
}

// Finding by address stays right through every change of the list: each
// step is followed by a look-up of every address against a plain search.
TEST(ServerList, FindFollowsEveryChange)
{
    ServerList list;
    // A plain copy of what the list should hold. Each change below has to be made to both before
    // check() runs, or the two drift apart.
    std::vector<ClanServer> reference;
    auto check = [&](const char* step) {
        const std::vector<std::pair<std::string, std::string>> asked{{"10.0.0.1", "26000"},
                                                                     {"10.0.0.2", "27500"},
                                                                     {"HOST.example", "26000"},
                                                                     {"10.0.0.9", "1"},
                                                                     {"host.EXAMPLE", "26000"}};
        for (const auto& [ip, port] : asked) {
            // The search stops at the first match, so among twins the lowest index is the right
            // answer.
            int expected = -1;
            for (std::size_t i = 0; i < reference.size() && expected < 0; ++i)
                if (EqualNoCase(reference[i].m_strIP, ip) && EqualNoCase(reference[i].m_strPort, port))
                    expected = int(i);
            EXPECT_EQ(list.FindServer(ip, port), expected) << step << " " << ip << ":" << port;
        }
    };
    for (const auto& s : {Server("10.0.0.1", "26000", "a"), Server("host.example", "26000", "b"),
                          Server("10.0.0.2", "27500", "c"), Server("10.0.0.1", "26000", "twin")}) {
        list.AddServer(s);
        reference.push_back(s);
        check("add");
    }
    list.RemoveServerAt(0); // the twin becomes the first of its address
    reference.erase(reference.begin());
    check("remove");
    list.SetServer(0, Server("10.0.0.9", "1", "moved"));
    reference[0] = Server("10.0.0.9", "1", "moved");
    check("set");
    EXPECT_TRUE(list.UpdateServer(Server("10.0.0.2", "27500", "answered")));
    reference[1] = Server("10.0.0.2", "27500", "answered");
    check("update");
    // The new twin goes to the end and is removed again because index 1 already has its address,
    // so the reference needs no change.
    list.AddServer(Server("10.0.0.2", "27500", "twin 2"));
    list.RemoveDuplicateServers();
    check("duplicates");
    list.RemoveServer("10.0.0.9", "1");
    reference.erase(reference.begin());
    check("remove by address");
    ServerList other;
    // The look-up has to move along with the entries: the source forgets the address and the
    // target finds it at 0.
    other.TakeContentsFrom(list);
    EXPECT_EQ(list.FindServer("10.0.0.2", "27500"), -1);
    EXPECT_EQ(other.FindServer("10.0.0.2", "27500"), 0);
    list.RemoveAllServers();
    reference.clear();
    check("clear");
}

// Of the six entries those at 2, 4 and 5 go, as their address came earlier. "other-port" stays
// because its port differs, and "A.B" counts as "a.b".
TEST(ServerList, RemoveDuplicatesKeepsFirstAndOrder)
{
    ServerList list;
    list.AddServer(Server("a.b", "1", "first-a"));
    list.AddServer(Server("c.d", "1", "first-c"));
    list.AddServer(Server("A.B", "1", "second-a"));
    list.AddServer(Server("a.b", "2", "other-port"));
    list.AddServer(Server("c.d", "1", "second-c"));
    list.AddServer(Server("a.b", "1", "third-a"));
    EXPECT_EQ(list.CountServer(Server("a.b", "1")), 3);
    list.RemoveDuplicateServers();
    EXPECT_EQ(Names(list), (std::vector<std::string>{"first-a", "first-c", "other-port"}));
}

TEST(ServerList, StoredForm)
{
    ServerList empty;
    Archive ar;
    empty.Serialize(ar);
    EXPECT_EQ(ar.Bytes(), std::string(6, '\0'));

    ServerList list;
    list.AddServer(Server("1.2.3.4", "27500", "qw"));
    list.AddServer(Server("5.6.7.8", "26000", "nq"));
    Archive out;
    list.Serialize(out);
    ServerList back;
    back.AddServer(Server("old", "1")); // loading replaces
    Archive in(out.Bytes());
    back.Serialize(in);
    // Loading must use up exactly the bytes that storing wrote, or whatever follows the list in an
    // archive would be read from the wrong place.
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(Names(back), (std::vector<std::string>{"qw", "nq"}));
}

TEST(ServerList, DamagedListLeavesContents)
{
    ServerList list;
    list.AddServer(Server("1.2.3.4", "1", "kept"));
    // The lengths are given because the bytes contain zeros, at which a plain C string would end.
    // The last literal is split so that "\7" and the following "0" are not read as one octal
    // escape.
    for (const std::string& bytes : {std::string("\x02\0\0\0\0", 5), std::string("\xFF\xFF\xFF\x7F", 4),
                                     std::string("\x01\0\0\0"
                                                 "\0\7"
                                                 "0.0.0.0",
                                                 13)}) {
        Archive in(bytes);
        // A load that fails halfway must not have touched the list, so the old contents can be
        // given up only once the new ones are complete.
        EXPECT_THROW(list.Serialize(in), ArchiveException);
        EXPECT_EQ(Names(list), (std::vector<std::string>{"kept"}));
    }
}

TEST(Categories, GetCategoryListMapsIds)
{
    ClanDocument doc;
    // Addresses are compared, not contents, since two different empty lists would look alike. The
    // small number and the named id must reach the same list object.
    EXPECT_EQ(&doc.GetCategoryList(2), &doc.GetCategoryList(IDS_FREQUENT_SERVERS));
    EXPECT_EQ(&doc.GetCategoryList(61465), &doc.GetCategoryList(0));
    // An id that is not known still gets a list, the one that 61464 names.
    EXPECT_EQ(&doc.GetCategoryList(61464), &doc.GetCategoryList(12345));
    EXPECT_NE(&doc.GetCategoryList(IDS_QW_CTF), &doc.GetCategoryList(IDS_QUAKE_CTF));
    EXPECT_NE(&doc.GetCategoryList(ID_SEARCH_RESULTS), &doc.GetCategoryList(0));
    // Every named id has a place of its own.
    std::set<ServerList*> lists;
    // Ids without a name are skipped. The set holds list addresses, so two named ids sharing a
    // list would bring the count below 21.
    for (int id = 61447; id <= 61473; ++id)
        if (CategoryName(id))
            lists.insert(&doc.GetCategoryList(id));
    EXPECT_EQ(lists.size(), 21u);
    EXPECT_STREQ(CategoryName(IDS_QUAKE_AUSTRALIA), "Australia Servers ");
}

} // namespace
