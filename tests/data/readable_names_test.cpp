// Names in the game's character set: the hunter finds them by their readable
// form, the war page shows a level readable, and the files keep the bytes.

#include "data/categories.h"
#include "data/clan_document.h"
#include "recording_user_interface.h"
#include "temp_settings.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {

// Gold "[TK]", brown "Duel", gold "24", then "/7"; every special code.
const std::string kGoldName = "\x10TK\x11 \xc4\xf5\xe5\xec \x94\x96/7";
const std::string kBrownPlayer = "\xd2\xe1\xe9\xec\xfa"; // brown "Railz"

std::string AllBytes()
{
    std::string all;
    for (int b = 1; b < 256; ++b) // the archive's texts hold any byte; 0 too
        all += char(b);
    return all + '\0';
}

ClanServer Server(const std::string& name, const std::string& ip)
{
    ClanServer s;
    s.m_strName = name;
    s.m_strIP = ip;
    s.m_strAddress = "host.example";
    s.m_strMap = "dm\x94"; // "dm2" with a gold digit
    return s;
}

std::vector<std::string> Names(ServerList& list)
{
    std::vector<std::string> names;
    for (const auto& s : list.Servers())
        names.push_back(s.m_strName);
    return names;
}

TEST(ReadableNames, HunterFindsCodedNamesByWhatTheyShow)
{
    ClanDocument doc;
    ClanServer gold = Server(kGoldName, "1.1.1.1");
    ClanMember railz;
    railz.m_strName = kBrownPlayer;
    gold.m_players.push_back(railz);
    doc.GetCategoryList(IDS_QUAKE_SERVERS).AddServer(gold);
    doc.GetCategoryList(IDS_QUAKE_SERVERS).AddServer(Server("Caf\xe9 Quake", "2.2.2.2"));

    const struct {
        const char* find;
        int found;
    } named[] = {
        {"[tk] duel 24/7", 1}, {"  DUEL ", 1}, {"24/7", 1}, {"caf\xe9", 1}, // the bytes as typed still match
        {"cafi", 1}, // and the way the game shows them
        {"duel 25", 0},
    };
    for (const auto& c : named) {
        EXPECT_EQ(doc.FindServersNamed(c.find), c.found) << c.find;
    }
    EXPECT_EQ(doc.FindServersNamed("[tk]"), 1);
    EXPECT_EQ(Names(doc.GetCategoryList(ID_SEARCH_RESULTS)), std::vector<std::string>{kGoldName});
    EXPECT_EQ(doc.FindServersWithPlayer("railz"), 1);
    EXPECT_EQ(doc.FindServersWithPlayer("rails"), 0);
}

TEST(ReadableNames, WarPageShowsTheLevelReadable)
{
    test::TempSettings dir;
    ClanDocument doc;
    ClanWar w;
    w.m_strLevel = "dm\x94\x1d\x1f";
    doc.AddWar(w);
    const std::string path = dir.Path("w.html");
    ASSERT_TRUE(doc.WriteWarPageTo(path));
    std::string page;
    ASSERT_TRUE(Archive::ReadFile(path, page));
    EXPECT_NE(page.find("<P ALIGN=\"CENTER\">dm2&lt;&gt;</P>"), std::string::npos) << page;
    EXPECT_EQ(doc.GetWar(0).m_strLevel, "dm\x94\x1d\x1f");
}

// Searching, exporting and saving show names readable but store the bytes:
// the clan file and the server-list file give back every byte.
TEST(ReadableNames, SavedFilesKeepEveryByte)
{
    test::TempSettings dir;
    test::ScopedUserInterface ui;
    ClanDocument doc;
    doc.m_strQuakeDir = dir.Dir();
    ClanServer s = Server(AllBytes(), "1.1.1.1");
    s.m_strMap = AllBytes().substr(100);
    doc.GetCategoryList(IDS_QUAKE_SERVERS).AddServer(s);
    doc.GetCategoryList(ID_FREQUENT).AddServer(s);
    ClanWar w;
    w.m_strLevel = AllBytes();
    doc.AddWar(w);

    doc.FindServersNamed("x");
    ASSERT_TRUE(doc.WriteWarPageTo(dir.Path("w.html")));
    doc.SaveServerListFile();
    ASSERT_TRUE(doc.OnSaveDocument(dir.Path("clan.cla")));

    ClanDocument other;
    other.m_strQuakeDir = dir.Dir();
    ASSERT_TRUE(other.OnOpenDocument(dir.Path("clan.cla")));
    for (const auto id : {IDS_QUAKE_SERVERS, ID_FREQUENT}) {
        ServerList& list = other.GetCategoryList(id);
        ASSERT_EQ(list.GetServerCount(), 1) << id;
        EXPECT_EQ(list.GetServer(0).m_strName, AllBytes()) << id;
        EXPECT_EQ(list.GetServer(0).m_strMap, AllBytes().substr(100)) << id;
    }
    ASSERT_EQ(other.GetWarCount(), 1);
    EXPECT_EQ(other.GetWar(0).m_strLevel, AllBytes());
    EXPECT_TRUE(ui.ui.messages.empty());
}

} // namespace
