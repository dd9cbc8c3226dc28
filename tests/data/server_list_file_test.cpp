/*
 * Covers where a document keeps its server-list file, which bytes it holds and how a missing or
 * damaged one is handled, then how servers are sorted into categories and searched. The file tests
 * fill the lists of one ClanDocument, save, and load into a fresh one, so that nothing can pass
 * through memory. What links the two is the "ServerListFilePath" setting: a successful save writes
 * it and loading starts from it. A test that loads must therefore first save or write the setting
 * itself.
 */
#include "data/categories.h"
#include "data/clan_document.h"
#include "data/server_list_file.h"
#include "platform/settings_store.h"
#include "recording_user_interface.h"
#include "temp_settings.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

// The host name has a default because servers without one are passed over by CTF classification
// and by name search; tests for that pass an empty address.
ClanServer Server(const std::string& name, const std::string& ip = "1.1.1.1", const std::string& port = "26000",
                  const std::string& address = "host.example")
{
    ClanServer s;
    s.m_strName = name;
    s.m_strIP = ip;
    s.m_strPort = port;
    s.m_strAddress = address;
    return s;
}

std::vector<std::string> Names(ServerList& list)
{
    // Keeps the order of the list, so comparisons check the sequence as well as the contents.
    std::vector<std::string> names;
    for (const auto& s : list.Servers())
        names.push_back(s.m_strName);
    return names;
}

TEST(ServerListFile, PathFollowsQuakeDirectory)
{
    test::TempSettings settings;
    ClanDocument doc;
    // Without a Quake directory the file lives in the user's data folder,
    // never in the temporary folder that is emptied at boot.
    const std::string data = settings.Dir() + "/data/tarvik/tkservers.dat";
    EXPECT_EQ(doc.ServerListFilePath(), data);
    doc.m_strQuakeDir = settings.Dir();
    EXPECT_EQ(doc.ServerListFilePath(), settings.Dir() + "/tkservers.dat");
    // A trailing slash must not end up doubled in the path.
    doc.m_strQuakeDir = settings.Dir() + "/";
    EXPECT_EQ(doc.ServerListFilePath(), settings.Dir() + "/tkservers.dat");
    // A Quake directory that does not exist is treated like none at all, and the path falls back
    // to the data folder.
    doc.m_strQuakeDir = settings.Dir() + "/missing";
    EXPECT_EQ(doc.ServerListFilePath(), data);
    {
        // An empty XDG_DATA_HOME counts as unset, as the XDG base directory rules have it, so the
        // path is built from HOME with ".local/share".
        test::ScopedEnv unset("XDG_DATA_HOME", "");
        test::ScopedEnv home("HOME", settings.Dir().c_str());
        EXPECT_EQ(doc.ServerListFilePath(), settings.Dir() + "/.local/share/tarvik/tkservers.dat");
    }
}

// Where the file is written and read back from, with and without a Quake
// directory. The data folder does not exist beforehand.
TEST(ServerListFile, SavedListsComeBackFromQuakeOrDataFolder)
{
    for (const bool quakeDir : {true, false}) {
        SCOPED_TRACE(quakeDir ? "Quake directory" : "no Quake directory");
        // Created inside the loop so that the second round starts without the file and the setting
        // left by the first.
        test::TempSettings settings;
        test::ScopedUserInterface ui;
        const std::string expected =
            quakeDir ? settings.Dir() + "/tkservers.dat" : settings.Dir() + "/data/tarvik/tkservers.dat";
        ClanDocument doc;
        doc.m_strQuakeDir = quakeDir ? settings.Dir() : settings.Dir() + "/gone";
        doc.GetCategoryList(IDS_QW_CTF).AddServer(Server("kept"));
        doc.SaveServerListFile();
        EXPECT_TRUE(ui.ui.messages.empty());
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(expected)));
        // The other candidate place must stay untouched; a copy there could later be read by
        // mistake.
        EXPECT_FALSE(
            QFileInfo::exists(QString::fromStdString(settings.Dir() + (quakeDir ? "/data" : "/tkservers.dat"))));
        EXPECT_EQ(SettingsStore::GetString("ServerListFilePath", "Tarvik"), expected);
        // This document is given no Quake directory, so in the first round it can find the file
        // only through the saved setting.
        ClanDocument later;
        EXPECT_TRUE(later.LoadServerListFile());
        EXPECT_EQ(Names(later.GetCategoryList(IDS_QW_CTF)), std::vector<std::string>{"kept"});
    }
}

// An earlier version left the file in the temporary folder and named it in
// the settings: it is read from there, and the next save moves the lists to
// the data folder, which is read from then on.
TEST(ServerListFile, TemporaryFolderCopyIsReadOnceThenDataFolder)
{
    test::TempSettings settings;
    test::ScopedUserInterface ui;
    const std::string old = settings.Path("tmp-tkservers.dat");
    {
        ClanDocument writer;
        writer.GetCategoryList(IDS_QUAKE_SERVERS).AddServer(Server("from the old version"));
        // The bytes are written directly and not through SaveServerListFile, which would choose
        // its own path and record that in the settings.
        ASSERT_TRUE(Archive::WriteFile(old, writer.StoreServerLists()));
    }
    SettingsStore::WriteString("ServerListFilePath", "Tarvik", old);
    const std::string data = settings.Dir() + "/data/tarvik/tkservers.dat";

    ClanDocument doc;
    EXPECT_TRUE(doc.LoadServerListFile());
    EXPECT_EQ(Names(doc.GetCategoryList(IDS_QUAKE_SERVERS)), std::vector<std::string>{"from the old version"});
    // Added after loading, so the next save has to write the loaded server and the new one
    // together.
    doc.GetCategoryList(IDS_QUAKE_SERVERS).AddServer(Server("added since", "2.2.2.2"));
    doc.SaveServerListFile();
    EXPECT_EQ(SettingsStore::GetString("ServerListFilePath", "Tarvik"), data);

    // The old copy is left alone but no longer read.
    ASSERT_TRUE(Archive::WriteFile(old, std::string(150, '\0')));
    // The old copy now holds 150 zero bytes, which is a valid file with empty lists. Reading it
    // would succeed quietly and give no servers, so the two names below prove that the data
    // folder's file was read.
    ClanDocument next;
    EXPECT_TRUE(next.LoadServerListFile());
    EXPECT_EQ(Names(next.GetCategoryList(IDS_QUAKE_SERVERS)),
              (std::vector<std::string>{"from the old version", "added since"}));

    // When the file the settings name has gone (a reboot emptied the
    // temporary folder), the data folder's copy is read.
    SettingsStore::WriteString("ServerListFilePath", "Tarvik", settings.Path("gone/tkservers.dat"));
    ClanDocument afterBoot;
    EXPECT_TRUE(afterBoot.LoadServerListFile());
    EXPECT_EQ(afterBoot.GetCategoryList(IDS_QUAKE_SERVERS).GetServerCount(), 2);
    // Falling back to another copy is not an error the user hears about.
    EXPECT_TRUE(ui.ui.messages.empty());
}

TEST(ServerListFile, EmptyFileIs150Bytes)
{
    test::TempSettings settings;
    test::ScopedUserInterface ui;
    ClanDocument doc;
    doc.m_strQuakeDir = settings.Dir();
    // This category is not part of the file, so a server in it must leave the bytes the same as
    // for a document without servers.
    doc.GetCategoryList(IDS_FREQUENT_SERVERS).AddServer(Server("not in this file"));
    doc.SaveServerListFile();
    std::string bytes;
    ASSERT_TRUE(Archive::ReadFile(settings.Dir() + "/tkservers.dat", bytes));
    EXPECT_EQ(bytes, std::string(150, '\0'));
    EXPECT_EQ(SettingsStore::GetString("ServerListFilePath", "Tarvik"), settings.Dir() + "/tkservers.dat");
}

TEST(ServerListFile, SaveAndLoadEveryListInItsPlace)
{
    test::TempSettings settings;
    test::ScopedUserInterface ui;
    ClanDocument doc;
    doc.m_strQuakeDir = settings.Dir();
    // Places in the file order with id 0 belong to no category. Each other list gets one server
    // named after its own id, so a list that lands in the wrong place is recognised by name.
    for (const auto& e : ServerListFileOrder())
        if (e.id)
            doc.GetCategoryList(e.id).AddServer(Server(std::to_string(e.id)));
    doc.SaveServerListFile();

    // The file lists them in file order.
    std::string bytes;
    ASSERT_TRUE(Archive::ReadFile(settings.Dir() + "/tkservers.dat", bytes));
    Archive ar(bytes);
    // The lists follow one another without a break, and each Serialize goes on where the one
    // before it stopped. A place without a category still takes up an empty list; skipping it
    // would shift all that follow.
    for (const auto& e : ServerListFileOrder()) {
        ServerList list;
        list.Serialize(ar);
        EXPECT_EQ(list.GetServerCount(), e.id ? 1 : 0);
        if (e.id) {
            EXPECT_EQ(list.GetServer(0).m_strName, std::to_string(e.id));
        }
    }
    EXPECT_TRUE(ar.AtEnd());

    ClanDocument other;
    // Loading must leave this list as it stands, because it is filled by classification; the
    // server put in beforehand has to survive.
    other.GetCategoryList(IDS_PAINKEEP).AddServer(Server("rebuilt by classification"));
    EXPECT_TRUE(other.LoadServerListFile());
    for (const auto& e : ServerListFileOrder()) {
        if (e.id && e.id != IDS_PAINKEEP) {
            EXPECT_EQ(Names(other.GetCategoryList(e.id)), std::vector<std::string>{std::to_string(e.id)});
        }
    }
    EXPECT_EQ(Names(other.GetCategoryList(IDS_PAINKEEP)), std::vector<std::string>{"rebuilt by classification"});
    EXPECT_TRUE(ui.ui.messages.empty());
}

TEST(ServerListFile, UnwritablePathIsReported)
{
    test::TempSettings settings;
    test::ScopedUserInterface ui;
    ClanDocument doc;
    // A directory named like the file makes the write fail.
    doc.m_strQuakeDir = settings.Dir();
    QDir().mkpath(QString::fromStdString(settings.Dir() + "/tkservers.dat"));
    doc.SaveServerListFile();
    EXPECT_EQ(ui.ui.MessageTexts(), std::vector<std::string>{"Unable to open selected file."});
    // A failed save leaves the setting empty, so a later load is not sent to a file that was never
    // written.
    EXPECT_EQ(SettingsStore::GetString("ServerListFilePath", "Tarvik"), "");
}

TEST(ServerListFile, DamagedFileKeepsListsAndClanFileStillOpens)
{
    test::TempSettings settings;
    test::ScopedUserInterface ui;
    ClanDocument writer;
    writer.m_strQuakeDir = settings.Dir();
    writer.GetCategoryList(IDS_QUAKE_SERVERS).AddServer(Server("new"));
    writer.GetCategoryList(IDS_OTHER_CTF).AddServer(Server("new ctf"));
    writer.SaveServerListFile();
    writer.m_strClanName = "Clan";
    const std::string clan = settings.Path("clan.cla");
    // The clan file is stored apart from the list file, which is why damage to the one need not
    // stop the other from opening.
    ASSERT_TRUE(writer.OnSaveDocument(clan));

    std::string good;
    ASSERT_TRUE(Archive::ReadFile(settings.Dir() + "/tkservers.dat", good));
    std::string absurd = good;
    // Overwrites the first four bytes in place. Read lowest byte first they give 0x0FFFFFFF, or
    // 268,435,455, while the file keeps its length. The other two samples are cut short, one near
    // the end and one after 7 bytes.
    absurd.replace(0, 4, std::string("\xFF\xFF\xFF\x0F", 4));
    for (const std::string& bad : {good.substr(0, good.size() - 40), good.substr(0, 7), absurd}) {
        ASSERT_TRUE(Archive::WriteFile(settings.Dir() + "/tkservers.dat", bad));
        ClanDocument doc;
        doc.GetCategoryList(IDS_QUAKE_SERVERS).AddServer(Server("old"));
        // Cleared in each round, so that the single message expected below comes from this opening
        // alone.
        ui.ui.messages.clear();
        EXPECT_TRUE(doc.OnOpenDocument(clan));
        EXPECT_EQ(doc.m_strClanName, "Clan");
        // Neither "new" nor "new ctf" may show up: a damaged file is taken over not in part but
        // not at all, and the list from before stays.
        EXPECT_EQ(Names(doc.GetCategoryList(IDS_QUAKE_SERVERS)), std::vector<std::string>{"old"});
        EXPECT_EQ(doc.GetCategoryList(IDS_OTHER_CTF).GetServerCount(), 0);
        ASSERT_EQ(ui.ui.messages.size(), 1u);
        EXPECT_NE(ui.ui.messages[0].text.find("damaged"), std::string::npos);
    }
}

TEST(Classification, CtfAndPainKeep)
{
    ClanDocument doc;
    ServerList& quake = doc.GetCategoryList(IDS_QUAKE_SERVERS);
    quake.AddServer(Server("PAIN and CtF", "1.1.1.1"));
    // Matches by neither name nor host. The next server has a fitting name but no host and stays
    // out, while the one after it gets in through its host "ctf.example" alone.
    quake.AddServer(Server("plain dm", "2.2.2.2"));
    quake.AddServer(Server("ctf without host", "3.3.3.3", "26000", ""));
    quake.AddServer(Server("dm", "4.4.4.4", "26000", "ctf.example"));
    doc.GetCategoryList(IDS_OTHER_MOD).AddServer(Server("painkeep mod", "5.5.5.5"));
    // The same endpoint as the first server, in another list; the PainKeep list must take it only
    // once.
    doc.GetCategoryList(IDS_OTHER_MOD).AddServer(Server("PAIN and CtF", "1.1.1.1"));

    doc.ClassifyCtf();
    // Running the classification again must not add the servers a second time.
    doc.ClassifyCtf();
    EXPECT_EQ(Names(doc.GetCategoryList(IDS_QUAKE_CTF)), (std::vector<std::string>{"PAIN and CtF", "dm"}));
    doc.ClassifyPainKeep();
    doc.ClassifyPainKeep();
    EXPECT_EQ(Names(doc.GetCategoryList(IDS_PAINKEEP)), (std::vector<std::string>{"PAIN and CtF", "painkeep mod"}));
}

TEST(Searches, PlayerAndNameAcrossListsWithoutDuplicates)
{
    ClanDocument doc;
    ClanServer withFred = Server("fred's place", "1.1.1.1");
    ClanMember p;
    p.m_strName = "xfReDx";
    withFred.m_players.push_back(p);
    doc.GetCategoryList(IDS_QUAKE_SERVERS).AddServer(withFred);
    // The same server in two searched lists must count as one result.
    doc.GetCategoryList(ID_FREQUENT).AddServer(withFred);
    doc.GetCategoryList(IDS_OTHER_MOD).AddServer(Server("Fred Arena", "2.2.2.2", "27500"));
    // The name would match, but the CTF list is not among those searched, probably-missing results
    // here are intended.
    doc.GetCategoryList(IDS_QUAKE_CTF).AddServer(Server("fred not searched here", "3.3.3.3"));
    doc.GetCategoryList(IDS_QW_LIMBO).AddServer(Server("fred without host", "4.4.4.4", "27500", ""));
    // Left over from an imagined earlier search; each new search has to replace the results and
    // not add to them.
    doc.GetCategoryList(ID_SEARCH_RESULTS).AddServer(Server("stale result"));

    // The player search looks at players and not at server names, so "Fred Arena" is not found.
    // The name search below finds it but leaves out the server without a host.
    EXPECT_EQ(doc.FindServersWithPlayer("  Fred "), 1);
    EXPECT_EQ(Names(doc.GetCategoryList(ID_SEARCH_RESULTS)), std::vector<std::string>{"fred's place"});
    EXPECT_EQ(doc.FindServersNamed(" FRED"), 2);
    EXPECT_EQ(Names(doc.GetCategoryList(ID_SEARCH_RESULTS)), (std::vector<std::string>{"fred's place", "Fred Arena"}));
    EXPECT_EQ(doc.FindServersNamed("nobody"), 0);
}

} // namespace
